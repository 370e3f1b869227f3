/*
 * Keeps the version as one literal, valid for the program's whole life.
 */
#include "game/shared/Version.h"

namespace td::game {
const char* version() { return "0.1.0"; }
}
