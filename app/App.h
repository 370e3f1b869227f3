#pragma once

namespace td::app {
// Parses the command line and runs the game or one of its commands; returns the exit status.
int run(int argc, char** argv);
// `run` for the process itself: when the game's run is over, a signal that arrives while the
// process exits still ends it with 128 + the signal (everything is written by then).
int runProcess(int argc, char** argv);
}
