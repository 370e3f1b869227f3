#include "app/App.h"
#include "app/Signals.h"
#include "engine/base/AppInfo.h"

int main(int argc, char** argv) {
    // The engine's folders and variables are named after the game.
    td::app_info::set("Tumbledoll", "tumbledoll");
    const int status = td::app::run(argc, argv);
    // Everything is written: a signal while the process unwinds (static destructors, a
    // sanitizer's leak check) still ends it with 128 + its number, not as if killed mid-run.
    td::app::signals::leaving();
    return status;
}
