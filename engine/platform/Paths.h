#pragma once
// Where the game keeps its data (preferences, saved maps, logs) and where it reads
// its content from. Both folders can be moved for players, tests and CI. Folder and
// variable names come from the application's name (app_info; APP stands for its
// folder name in capitals below).
#include <filesystem>

namespace td {

class Paths {
public:
    // The persistent data folder, created on demand. In order: the --data-dir
    // override, env APP_DATA_DIR, $XDG_DATA_HOME/<folder>, ~/.local/share/<folder>.
    static std::filesystem::path dataDir();
    // The content folder: env APP_CONTENT_DIR, else the source tree's content/
    // (compile-time TD_CONTENT_DIR) when it exists, else "content" beside the executable.
    static std::filesystem::path contentDir();

    // Both are absolute (a relative folder given is taken from the working folder at once).
    // --data-dir DIR. An empty path clears the override.
    static void setDataDirOverride(const std::filesystem::path& dir);
    static const std::filesystem::path& dataDirOverride();
};

}  // namespace td
