/*
 * Holds the application's title and folder name in one function-local static, created on first use
 * so other statics may ask early.
 */
#include "engine/base/AppInfo.h"

#include <cctype>

namespace td::app_info {

namespace {
struct Names {
    std::string title = "App";
    std::string folder = "app";
};
Names& names() {
    static Names n;
    return n;
}
}  // namespace

void set(std::string title, std::string folder) {
    names().title = std::move(title);
    names().folder = std::move(folder);
}

const std::string& title() { return names().title; }
const std::string& folder() { return names().folder; }

// Characters other than letters and digits become underscores: folder "my-game" with "DATA_DIR"
// gives MY_GAME_DATA_DIR.
std::string envName(std::string_view suffix) {
    std::string name;
    for (char c : names().folder)
        name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '_';
    name += '_';
    name += suffix;
    return name;
}

}  // namespace td::app_info
