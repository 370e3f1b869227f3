#include "engine/platform/Paths.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/base/AppInfo.h"
#include "engine/base/Log.h"

namespace td {
namespace fs = std::filesystem;

namespace {

// Built on first use, so it can be called during static initialisation too. Empty means no
// override.
fs::path& overrideDir() {
    static fs::path dir;
    return dir;
}

// An unset and an empty variable mean the same: not given.
const char* envOrNull(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return (v && *v) ? v : nullptr;
}

// Relative folders are taken from the working folder once, when given: a file:// address or a
// path handed to a worker must mean the same folder whatever happens later.
fs::path madeAbsolute(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

fs::path chooseDataDirRaw() {
    if (!overrideDir().empty()) return overrideDir();
    const std::string& folder = app_info::folder();
    if (const char* v = envOrNull(app_info::envName("DATA_DIR"))) return fs::path(v);
    if (const char* v = envOrNull("XDG_DATA_HOME")) return fs::path(v) / folder;
    if (const char* v = envOrNull("HOME")) return fs::path(v) / ".local" / "share" / folder;
    // No home (a service account, or a phone): the platform's own per-app folder.
    if (char* pref = SDL_GetPrefPath("", folder.c_str())) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    return fs::path(folder + "-data");
}

fs::path chooseDataDir() { return madeAbsolute(chooseDataDirRaw()); }

}  // namespace

fs::path Paths::dataDir() {
    fs::path dir = chooseDataDir();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        // The folder is returned even when it could not be created, so callers must expect opening
        // files in it to fail.
        if (ec) log::errorOnce("Cannot create data folder " + dir.string() + ": " + ec.message());
    }
    return dir;
}

fs::path Paths::contentDir() {
    if (const char* v = envOrNull(app_info::envName("CONTENT_DIR"))) return madeAbsolute(fs::path(v));
    std::error_code ec;
#ifdef TD_CONTENT_DIR
    {
        fs::path built(TD_CONTENT_DIR);
        if (fs::is_directory(built, ec)) return built;
    }
#endif
    if (char* base = SDL_GetBasePath()) {
        fs::path p = fs::path(base) / "content";
        SDL_free(base);
        return p;
    }
    return madeAbsolute(fs::path("content"));
}

void Paths::setDataDirOverride(const fs::path& dir) { overrideDir() = dir.empty() ? dir : madeAbsolute(dir); }

const fs::path& Paths::dataDirOverride() { return overrideDir(); }

}  // namespace td
