#include "app/App.h"
#include "engine/base/AppInfo.h"

int main(int argc, char** argv) {
    // The engine's folders and variables are named after the game.
    td::app_info::set("Tumbledoll", "tumbledoll");
    return td::app::runProcess(argc, argv);
}
