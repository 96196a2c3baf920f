// The one definition of the installer's run-wide state. A static record, so it
// is all zero bytes when the program starts; the flow fills it in step by step.
#include "installer_state.h"

InstallerState installer;
