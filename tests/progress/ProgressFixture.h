#pragma once
// A private preference store in a scratch folder, a fresh scene and English texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/World.h"
#include "engine/platform/Prefs.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangPack.h"
#include "game/progress/PlayerPersistentData.h"

namespace td::testing_progress {

class ProgressTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("td-progress-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(Prefs::open(dir));
        setLanguageOverride(Language::EN);
        World::get().newScene("Test");
    }
    void TearDown() override {
        World::get().reset();
        setLanguageOverride(std::nullopt);
        Prefs::close();
        std::filesystem::remove_all(dir);
    }

    PlayerPersistentData* store() { return PlayerPersistentData::ensure(); }
    // The catalogue object as the app makes it (content/ loaded).
    GameFlowData* flow() {
        if (auto* f = GameFlowData::instance()) return f;
        return createObject("GameFlowData")->addComponent<GameFlowData>();
    }
    // A catalogue object with no catalogue content (tests fill what they need).
    GameFlowData* emptyFlow() {
        GameObject* g = createObject("GameFlowData");
        g->setActive(false);
        auto* f = g->addComponent<GameFlowData>();
        f->catalogue.clear();
        g->setActive(true);
        return f;
    }
};

}  // namespace td::testing_progress
