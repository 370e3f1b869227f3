#pragma once
// A scratch data folder of its own per test (saved maps land there) with a private
// preference store, and small file helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/World.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SaveQueue.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/MapGallery.h"

namespace td::editortest {

class EditorTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("td-editor-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Paths::setDataDirOverride(dir);
        ASSERT_TRUE(Prefs::open(dir));
        Prefs::deleteAll();
        GameDataEditorMode::resetForTests();
        GameDataEditorMode::id_level_current = 0;
        GameDataEditorMode::isBackToLevelCurrent = false;
    }
    void TearDown() override {
        SaveQueue::get().shutdown();  // a test that turned it on and failed midway
        World::get().reset();
        Prefs::close();
        Paths::setDataDirOverride({});
        GameDataEditorMode::resetForTests();
        std::filesystem::remove_all(dir);
    }

    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    // Names of the files in the folder that start with `prefix`.
    std::vector<std::string> filesStarting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The editor scene's gallery makes a new map through its name dialog (blank: "No Name") and
// opens it on the palette; the frames after are the caller's.
inline void openNewMapFromGallery() {
    UIGirdLevel* g = UIGirdLevel::instance;
    ASSERT_NE(g, nullptr);
    g->OnClickNewLevel();
    World::get().frame(1.0 / 60.0);
    auto* dialog = g->panelNameLevel ? g->panelNameLevel->getComponent<UIPanelName>() : nullptr;
    ASSERT_NE(dialog, nullptr);
    dialog->OnClickYesButton();
}

}  // namespace td::editortest
