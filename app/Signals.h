#pragma once
// SIGTERM and SIGINT end a run cleanly: the handler only records the signal; the frame
// loop reads it, finishes the frame, writes what is pending and exits with 128 + the
// signal's number. The handler is installed first thing in the process, so a signal in
// the first moments of start-up ends it the same way (before any window opens). A second
// signal, or a run that has not ended 2 s after the first, ends the process at once with
// that status.
namespace td::app::signals {

void install();
// The signal received (0 when none).
int received();
// Back to the default actions (the watchdog is disarmed).
void uninstall();
// The run is over and everything is written: a signal from now until the process is gone
// (destructors, the sanitizer's leak check) ends it at once with 128 + the signal, not by
// the default action.
void finishing();

}  // namespace td::app::signals
