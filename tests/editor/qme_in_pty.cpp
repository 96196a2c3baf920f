// The real qme started in a pseudo-terminal on a file of a test folder. Kept
// apart from the in-process harness, which the fuzz programs link without the
// editor binary or the terminal emulator.
#include "editor_harness.h"
#include "pty_harness.h"

bool start_qme_in(PtyRun& run, const TempDir& dir, const std::string& name) {
    forget_journals();
    PtyOptions options;
    options.cwd = dir.path;
    return pty_start(run, {QME_BINARY, name}, options) && pty_wait_text(run, "QM Editor");
}
