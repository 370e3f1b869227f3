#pragma once

namespace td::game {
// The version shown in --help and the menu.
const char* version();
}
