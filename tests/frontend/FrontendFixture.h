#pragma once
// A private preference store, a fresh scene, English texts and the front end's clock back
// on the device; frames of real time at a chosen time scale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Prefs.h"
#include "game/frontend/FrontClock.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangPack.h"
#include "game/progress/PlayerPersistentData.h"

namespace td::testing_frontend {

class FrontendTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        static int counter = 0;
        dir = std::filesystem::temp_directory_path() /
              ("td-frontend-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(Prefs::open(dir));
        setLanguageOverride(Language::EN);
        FrontClock::reset();
        World::get().newScene("Test");
    }
    void TearDown() override {
        World::get().reset();
        FrontClock::reset();
        setLanguageOverride(std::nullopt);
        Prefs::close();
        std::filesystem::remove_all(dir);
    }

    PlayerPersistentData* store() { return PlayerPersistentData::ensure(); }
    GameFlowData* flow() {
        if (auto* f = GameFlowData::instance()) return f;
        return createObject("GameFlowData")->addComponent<GameFlowData>();
    }
    // `n` frames of 1/60 s of real time each.
    static void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) World::get().frame(dt);
    }
    // Runs frames until `done` or `limit` real seconds passed; false on the limit.
    template <class F>
    static bool runUntil(F done, double limit, double dt = 1.0 / 60) {
        for (double t = 0; t < limit; t += dt) {
            if (done()) return true;
            World::get().frame(dt);
        }
        return done();
    }
};

}  // namespace td::testing_frontend
