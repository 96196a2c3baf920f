// A static record, which is what makes it zero at program start; the flow
// fills it in step by step.
#include "installer_state.h"

InstallerState installer;
