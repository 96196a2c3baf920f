// The signals that ask the installer to stop (SIGTERM, SIGINT, SIGHUP) and
// the one of a file-size limit. A stop signal is only noted; the run acts on
// it at its next input check or copied block, so that it ends in its own way
// and never leaves a file half written. SIGXFSZ is ignored, so that a write
// past the limit fails and is reported like a full disk.
#pragma once

// Installs the handlers, keeping the actions they replace. A stop signal that
// the parent set to be ignored (nohup) stays ignored.
void host_catch_signals();
// Puts the replaced actions back and forgets a noted signal.
void host_release_signals();

// The stop signal that came since host_catch_signals, or 0.
int host_stop_signal();
// "SIGTERM", "SIGINT", "SIGHUP", or "a signal".
const char* host_signal_name(int sig);
