#pragma once
// Who the engine runs for. The application names itself once at start-up, before
// folders, the preference store or the window are used; the engine spells its
// folders and environment variables from that name and never from its own.
#include <string>
#include <string_view>

namespace td::app_info {

// `title` is shown to players (the window's title); `folder` names the data folder
// and, in capitals, starts the variables that move the folders: folder "mygame"
// reads MYGAME_DATA_DIR and MYGAME_CONTENT_DIR. Until set: "App" and "app".
void set(std::string title, std::string folder);
const std::string& title();
const std::string& folder();
// The variable `folder` in capitals + "_" + suffix, e.g. envName("DATA_DIR").
std::string envName(std::string_view suffix);

}  // namespace td::app_info
