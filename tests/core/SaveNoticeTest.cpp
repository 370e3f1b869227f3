// The save notice: told once, in the player's language, when progress cannot be saved;
// held values written once the store takes them again; the backup copied after a
// launch's results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CoreTestKit.h"
#include "engine/platform/Paths.h"
#include "game/core/SaveNotice.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/LangPack.h"

namespace fs = std::filesystem;

namespace td {
namespace {

// Only names a path and clears whatever an earlier run left there; nothing is created. The caller
// decides whether it becomes a plain file or a folder. The process id keeps test processes running
// side by side out of each other's way.
fs::path scratchDir(const char* name) {
    fs::path d = fs::temp_directory_path() / (std::string("td-notice-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

TEST(SaveNoticeTest, CannotSaveIsToldOnceInThePlayersLanguage) {
    const fs::path dir = scratchDir("fail");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // store tries to open a folder at the same path.
    std::ofstream(dir) << "a file where the data folder should be";
    setLanguageOverride(Language::DE);
    World::get().newScene("Gameplay");
    createObject("GameFlowData")->addComponent<GameFlowData>();
    SaveNotice* notice = SaveNotice::ensure();
    // With no wait between retries, a single frame after the path is freed is enough to write the
    // held value. The setting outlives the test, so it is put back below.
    Prefs::setRetryInterval(0);
    Prefs::open(dir);
    EXPECT_FALSE(Prefs::setInt("Coin", 120));
    coretest::GameplayScene::frame();

    const std::string german = langText(langkey::savefailing);
    ASSERT_FALSE(german.empty());
    // A word from the German sentence is looked for, because comparing with langText alone would
    // also pass if both sides fell back to another language.
    EXPECT_NE(german.find("gespeichert"), std::string::npos) << german;
    EXPECT_EQ(notice->shownText(), german);
    coretest::GameplayScene::run(notice->showSeconds + notice->fadeSeconds + 0.2);
    EXPECT_EQ(notice->shownText(), "");

    // Later failures are not told again; the value waits and is written once it can be.
    EXPECT_FALSE(Prefs::setInt("Coin", 130));
    coretest::GameplayScene::frame();
    EXPECT_EQ(notice->shownText(), "");
    fs::remove(dir);
    coretest::GameplayScene::frame();  // the notice keeps retrying
    EXPECT_EQ(Prefs::pendingCount(), 0u);
    // Closing and opening again makes the value come from disk, not from memory. It is 130, not
    // 120: the later held value replaced the earlier one.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::getInt("Coin"), 130);
    Prefs::close();
    Prefs::setRetryInterval(2000);
    setLanguageOverride(std::nullopt);
    fs::remove_all(dir);
}

TEST(SaveNoticeTest, BackupIsTakenOnceWhenALaunchEnds) {
    coretest::registerLevel();
    coretest::GameplayScene scene;
    SaveNotice* notice = SaveNotice::ensure();
    // The error_code overload keeps a backup that does not exist yet from throwing.
    std::error_code ec;
    fs::remove(Prefs::backupPath(), ec);
    Prefs::setInt("Coin", 77);
    coretest::GameplayScene::run(0.2);
    // A stored value and some running time take no backup; only the end of a launch does.
    EXPECT_EQ(notice->backupsAfterLaunch(), 0);
    scene.gc->endGame();
    coretest::GameplayScene::frame();
    // The second frame in the ended state must not copy again, so the count stays at 1.
    coretest::GameplayScene::frame();
    EXPECT_EQ(notice->backupsAfterLaunch(), 1);
    ASSERT_TRUE(fs::exists(Prefs::backupPath()));
    // Leaving the ended state is what lets the next endGame count as a new launch and raise the
    // count to 2.
    scene.gc->resetSimulate();
    coretest::GameplayScene::frame();
    scene.gc->endGame();
    coretest::GameplayScene::frame();
    EXPECT_EQ(notice->backupsAfterLaunch(), 2);
}

}  // namespace
}  // namespace td

namespace td {
namespace {

TEST(SaveNoticeTest, ASetAsideMapFileIsToldOnceWithItsName) {
    const fs::path dir = scratchDir("maps");
    fs::create_directories(dir);
    Paths::setDataDirOverride(dir);
    GameDataEditorMode::resetForTests();
    setLanguageOverride(Language::EN);
    World::get().newScene("Gameplay");
    createObject("GameFlowData")->addComponent<GameFlowData>();
    SaveNotice* notice = SaveNotice::ensure();
    // One file is cut off in the middle and the other is no JSON at all; both must read as empty
    // maps.
    std::ofstream(dir / "LevelEditorMap4.json") << "{\"Items\":[";
    std::ofstream(dir / "LevelEditor.json") << "not json";
    EXPECT_TRUE(GameDataEditorMode::GetLevelEditorMap(4).empty());
    EXPECT_TRUE(GameDataEditorMode::GetLevelEditor().empty());
    coretest::GameplayScene::frame();
    // Both files fail before the next frame, so one notice names them together, in the order they
    // were read.
    EXPECT_NE(notice->shownText().find("LevelEditorMap4.json, LevelEditor.json"), std::string::npos)
        << notice->shownText();
    coretest::GameplayScene::run(notice->showSeconds + notice->fadeSeconds + 0.2);
    // Read after the first notice has faded, a further file must not bring up a second one.
    std::ofstream(dir / "LevelEditorMap5.json") << "[]";
    GameDataEditorMode::GetLevelEditorMap(5);
    coretest::GameplayScene::frame();
    EXPECT_EQ(notice->shownText(), "");
    setLanguageOverride(std::nullopt);
    Paths::setDataDirOverride({});
    GameDataEditorMode::resetForTests();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace td
