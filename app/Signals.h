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
// The run has written everything and is leaving: a signal from now on ends the process at
// once with 128 + its number (the default action would report death by the signal, as if
// the run had not ended cleanly). The watchdog is disarmed.
void leaving();

}  // namespace td::app::signals
