#pragma once
// Fixtures for the vehicles and kits: a scene with the game clock, the particle
// manager and a stand-in launch that accepts scores, templates made from JSON text,
// and a code-made doll of free bodies (no joints) for the launches that push the rider.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/assets/Prefab.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/shared/Doll.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/Launch.h"

namespace td::objtest {

// The launch as the vehicles see it: SIMULATING unless told otherwise.
class TestLaunch : public Launch {
public:
    GAMESTATE state = GAMESTATE::SIMULATING;
    GAMESTATE State() const override { return state; }
    void endGame(EndReason) override { state = GAMESTATE::POSTGAME; }
    void startCountEndGame() override {}
    void stopCountEndgame() override {}
    void vehicleReleased() override {}
};

inline void useTempPrefs() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("td-objects-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    if (Prefs::filePath().empty() || Prefs::filePath().parent_path() != dir) Prefs::open(dir);
    Prefs::deleteAll();
}

struct Scene {
    TestLaunch launch;
    GameTimeManager* time = nullptr;
    GameParticlesManager* particles = nullptr;

    Scene() {
        World::get().reset();
        World::get().newScene("Objects");
        useTempPrefs();
        Physics::gravity = Vec3(0, -20, 0);
        time = createObject("Time")->addComponent<GameTimeManager>();
        GameObject* pm = createObject("Particles");
        particles = pm->addComponent<GameParticlesManager>();
        GameObject* gears = createObject("GearsTemplate");
        gears->setActive(false);
        particles->gearParticlePrefab.reset(gears);
        // The scene's launch, owned by an object of the scene as a controller would be.
        World::get().activeScene()->install<Launch>(*createObject("Launch"), &launch);
    }
    ~Scene() {
        World::get().reset();
    }
    static void frame(double dt = 1.0 / 60.0) { World::get().frame(dt); }
    static void run(double seconds, double dt = 1.0 / 60.0) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) World::get().frame(dt);
    }
    static void setSound(bool on) {
        if (PlayerPersistentData* p = PlayerPersistentData::instance()) p->setSound(on);
        else Prefs::setInt(prefkey::Sound, on ? 1 : 0);
    }
};

// A copy of a template given as JSON text, awake in the scene.
inline GameObject* make(const std::string& json, const std::string& name = "Test") {
    GameObject* t = Prefab::fromText(json, name);
    EXPECT_NE(t, nullptr) << json;
    if (!t) return nullptr;
    return instantiate(t);
}

// A doll of named free bodies far from everything, gravity off: pushes read as velocities.
inline Doll* freeDoll(Vec3 at = {0, 50, 0}) {
    return make(R"({"name": "Doll", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) +
                R"(], "components": [{"type": "Doll"}], "children": [
        {"name": "Hip", "rotation": 30, "components": [{"type": "Rigidbody", "mass": 2, "useGravity": false},
                                      {"type": "BoxCollider", "size": [0.5, 0.3]}]},
        {"name": "Chest", "position": [0, 0.8], "components": [{"type": "Rigidbody", "mass": 1, "useGravity": false},
                                      {"type": "BoxCollider", "size": [0.5, 0.5]}]}]})")
        ->getComponent<Doll>();
}

}  // namespace td::objtest
