#pragma once

namespace td::app {
// Parses the command line and runs the game or one of its commands; returns the exit status.
int run(int argc, char** argv);
}
