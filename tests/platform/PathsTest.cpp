// Where the data and content folders come from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/base/AppInfo.h"
#include "engine/platform/Paths.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/platform/Web.h"

namespace fs = std::filesystem;
using td::Paths;

namespace {

// Sets or clears environment variables for one test and puts them back after.
class EnvGuard {
public:
    // Only the first call for a name saves its value, so setting the same variable twice still
    // restores what the process started with. A null value clears the variable.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            // Copied into a string before the change below, because a later setenv or unsetenv may
            // invalidate the pointer getenv returned.
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvGuard() {
        // A stored nullopt means the variable was not set at all, which is kept apart from one set
        // to an empty string.
        for (auto& [k, v] : saved_) {
            if (v) ::setenv(k.c_str(), v->c_str(), 1);
            else ::unsetenv(k.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Paths, DataFolderFollowsOverrideThenEnvironment) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("td-paths-" + std::to_string(::getpid()));
    fs::remove_all(root);
    struct Case {
        const char* override_;
        const char* dataDir;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        {"ovr", "env", "xdg", "home", root / "ovr"},
        {nullptr, "env", "xdg", "home", root / "env"},
        {nullptr, "", "xdg", "home", root / "xdg" / "tumbledoll"},  // empty means unset
        {nullptr, nullptr, "xdg", "home", root / "xdg" / "tumbledoll"},
        {nullptr, nullptr, nullptr, "home", root / "home" / ".local" / "share" / "tumbledoll"},
    };
    // Keeps three states apart: nullptr gives nullopt (variable cleared), "" stays an empty string
    // (set but empty), and "env" becomes root/env.
    auto under = [&](const char* v) -> std::optional<std::string> {
        if (!v) return std::nullopt;
        return *v ? (root / v).string() : std::string();
    };
    for (const Case& c : cases) {
        EnvGuard env;
        auto d = under(c.dataDir), x = under(c.xdg), h = under(c.home);
        env.set("TUMBLEDOLL_DATA_DIR", d ? d->c_str() : nullptr);
        env.set("XDG_DATA_HOME", x ? x->c_str() : nullptr);
        env.set("HOME", h ? h->c_str() : nullptr);
        // Cases without an override pass an empty path, which drops the "ovr" left by the first
        // case; otherwise it would win over their variables too.
        Paths::setDataDirOverride(c.override_ ? root / c.override_ : fs::path());
        fs::path got = Paths::dataDir();
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(fs::is_directory(got));  // created on demand
    }
    // The override belongs to the process, not to this test, so it is cleared for the tests that
    // follow.
    Paths::setDataDirOverride({});
    fs::remove_all(root);
}

TEST(Paths, RelativeFoldersAreMadeAbsoluteWhenGiven) {
    const fs::path root = fs::temp_directory_path() / ("td-paths-rel-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "work");
    // The working folder is shared by the whole process, so it is remembered here and put back at
    // the end.
    const fs::path before = fs::current_path();
    fs::current_path(root / "work");
    {
        EnvGuard env;
        env.set("TUMBLEDOLL_CONTENT_DIR", "../content");
        // Paths compare by their text, so this passes only if ".." was folded away:
        // root/work/../content must come back as root/content.
        EXPECT_EQ(Paths::contentDir(), root / "content");
        env.set("TUMBLEDOLL_DATA_DIR", "./from-env");
        EXPECT_EQ(Paths::dataDir(), root / "work" / "from-env");
        Paths::setDataDirOverride("saves/../data");
        // The remote settings' default address is a file in it: a relative path would make
        // "file://data/remote_config.json", a file on a host named "data".
        const std::string url = td::LocalRemoteConfig("", 1).url();
        EXPECT_EQ(url, td::web::fileUrl((root / "work" / "data" / "remote_config.json").string()));
        // Three slashes mean an empty host part followed by an absolute path.
        EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
        // Taken from the working folder when given, not when used.
        fs::current_path(root);
        EXPECT_EQ(Paths::dataDir(), root / "work" / "data");
    }
    Paths::setDataDirOverride({});
    fs::current_path(before);
    fs::remove_all(root);
}

TEST(Paths, ContentFolderFromEnvironmentOrSourceTree) {
    EnvGuard env;
    env.set("TUMBLEDOLL_CONTENT_DIR", "/some/where/content");
    EXPECT_EQ(Paths::contentDir(), fs::path("/some/where/content"));
    env.set("TUMBLEDOLL_CONTENT_DIR", nullptr);
    // With the variable cleared, the folder compiled in as TD_CONTENT_DIR is the fallback.
    EXPECT_EQ(Paths::contentDir(), fs::path(TD_CONTENT_DIR));
}

TEST(Paths, FolderAndVariablesAreNamedAfterTheApplication) {
    fs::path root = fs::temp_directory_path() / ("td-paths-name-" + std::to_string(::getpid()));
    fs::remove_all(root);
    EnvGuard env;
    env.set("TUMBLEDOLL_DATA_DIR", (root / "tumbledoll-env").c_str());
    // Cleared in case the caller's environment has it, as it would win over XDG_DATA_HOME in the
    // first check below.
    env.set("OTHER_GAME_DATA_DIR", nullptr);
    env.set("XDG_DATA_HOME", (root / "xdg").c_str());
    td::app_info::set("Other Game", "other-game");
    EXPECT_EQ(td::app_info::envName("DATA_DIR"), "OTHER_GAME_DATA_DIR");
    EXPECT_EQ(Paths::dataDir(), root / "xdg" / "other-game");  // the old name's variable is not read
    env.set("OTHER_GAME_DATA_DIR", (root / "other-env").c_str());
    EXPECT_EQ(Paths::dataDir(), root / "other-env");
    env.set("OTHER_GAME_CONTENT_DIR", "/other/content");
    EXPECT_EQ(Paths::contentDir(), fs::path("/other/content"));
    // EnvGuard restores only environment variables; the application's name is put back by hand, or
    // later tests would look for OTHER_GAME_ variables.
    td::app_info::set("Tumbledoll", "tumbledoll");
    fs::remove_all(root);
}

}  // namespace
