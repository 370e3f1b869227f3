#pragma once
// Fixtures for the hazards: a scene with a stand-in launch (its state set by the test),
// the time manager, no gravity (so velocities after a push are the push alone), a loose
// doll of separate bodies, plain bodies and walls, and a recorder of the hazard events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/World.h"
#include "engine/physics/Physics.h"
#include "game/objects/Prop.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/Launch.h"

namespace td::hazardtest {

// The launch as the hazards and the doll see it; the test sets its state.
class TestLaunch : public Component, public Launch {
    TD_COMPONENT(TestLaunch, Component)
public:
    GAMESTATE state = GAMESTATE::SIMULATING;
    GAMESTATE State() const override { return state; }
    void endGame(EndReason) override {}
    void startCountEndGame() override {}
    void stopCountEndgame() override {}
    void vehicleReleased() override {}
    // The blasts' camera shakes, as the controller's camera would take them.
    std::function<void(float, float)> onShake;
    void shake(float duration, float strength) override {
        if (onShake) onShake(duration, strength);
    }
    void awake() override { gameObject()->scene()->install<Launch>(*this, this); }
};

inline void step(int n = 1) {
    for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
}
inline void run(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }

// A fresh preference store of this test process's own, never the player's.
void useTempPrefs();
GameObject* fromJson(const std::string& json, const std::string& path = "Test/Object");

// A doll of unjoined parts, so each part's velocity shows only what pushed it; every
// part is a 0.4 box of mass 1.
struct PartAt {
    const char* name;
    float x, y;
    float multi = 1;
};

struct HazardScene {
    TestLaunch* launch = nullptr;
    GameTimeManager* time = nullptr;
    Doll* doll = nullptr;
    std::vector<std::pair<std::string, std::string>> shakes;  // "duration strength"
    float lastShakeStrength = 0, lastShakeDuration = 0;

    // Without parts there is no doll.
    explicit HazardScene(const std::vector<PartAt>& parts = {}, int minDamage = 0);
    ~HazardScene();
    DollPart* part(const char* n) const { return doll ? doll->getPart(n) : nullptr; }
};

// A dynamic box of the given mass (or a static one with mass 0).
GameObject* box(const std::string& name, Vec3 at, Vec2 size = {1, 1}, float mass = 1);

// Records the hazard events while it lives.
struct EventLog {
    std::vector<std::string> blasts, hits, stuck;
    Subscription a = hazard::OnBlast.subscribe([this](const std::string& n, Vec3) { blasts.push_back(n); });
    Subscription b = hazard::OnHazardHit.subscribe([this](const std::string& h, const std::string& p, int32_t d) {
        hits.push_back(h + " " + p + " " + std::to_string(d));
    });
    Subscription c = hazard::OnArrowStuck.subscribe([this](const std::string& a, const std::string& into) {
        stuck.push_back(a + " " + into);
    });
};

}  // namespace td::hazardtest
