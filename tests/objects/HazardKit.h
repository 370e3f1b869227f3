#pragma once
// Fixtures for the hazards: a gameplay scene without gravity (so velocities after a
// push are the push alone), a loose doll of separate bodies, plain bodies and walls,
// and a recorder of the hazard events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreTestKit.h"
#include "engine/physics/Physics.h"
#include "game/core/Doll.h"
#include "game/core/DollPart.h"
#include "game/objects/Prop.h"

namespace td::hazardtest {

using coretest::GameplayScene;

inline void step(int n = 1) {
    for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
}

// A doll of unjoined parts so each part's velocity shows only what pushed it.
// `parts` are (name, x, y); every part is a 0.4 box of mass 1.
struct PartAt {
    const char* name;
    float x, y;
};

inline std::string looseDollJson(const std::vector<PartAt>& parts, int minDamage = 0) {
    std::string kids;
    for (const PartAt& p : parts) {
        if (!kids.empty()) kids += ",";
        kids += R"({"name": ")" + std::string(p.name) + R"(", "layer": 8, "position": [)" + std::to_string(p.x) + "," +
                std::to_string(p.y) + R"(], "components": [{"type": "Rigidbody", "mass": 1, "angularDrag": 0},
                {"type": "BoxCollider", "size": [0.4, 0.4]}],
                "children": [{"name": "Skin"}, {"name": "rrr"}, {"name": "Stump"}, {"name": "bone", "active": false}]})";
    }
    return R"({"name": "LooseDoll", "components": [{"type": "Doll", "minDamage": )" + std::to_string(minDamage) +
           R"(, "partBreakForce": 100000, "partJointBreakForce": 100000, "pushStart": "PushStart", "pushEnd": "PushEnd"},
             {"type": "DollAnimator", "blendTime": 0}, {"type": "DollAnima"}],
           "children": [)" + kids + R"(, {"name": "PushStart"}, {"name": "PushEnd", "position": [1, 1]}]})";
}

// A gameplay scene, no gravity, in SIMULATING, with the loose doll (if any) made by the controller.
struct HazardScene {
    GameplayScene scene{false};
    Doll* doll = nullptr;

    // Without parts the doll is a lone hip far below, out of every hazard's way.
    explicit HazardScene(const std::vector<PartAt>& parts = {{"Hip", 0, -200}}, int minDamage = 0) {
        Physics::gravity = Vec3(0);
        coretest::registerJson("Dolls/Doll0", looseDollJson(parts, minDamage));
        coretest::registerLevel();  // an empty level, not the first level's dressing
        GameplayScene::frame();
        doll = scene.gc->currentDoll.get();
        if (doll) doll->transform()->setPosition({0, 0, 0});
        scene.gc->setState(GAMESTATE::SIMULATING);
        step();
        // The pose player moved the parts; put them back where the test wants them.
        for (const PartAt& p : parts)
            if (DollPart* dp = part(p.name)) {
                dp->transform()->setPosition({p.x, p.y, 0});
                dp->transform()->setRotation(Quat(1, 0, 0, 0));
                if (dp->rigidbody) {
                    dp->rigidbody->setVelocity(Vec3(0));
                    dp->rigidbody->setAngularVelocity(0);
                }
            }
        step();
    }
    DollPart* part(const char* n) const { return doll ? doll->getPart(n) : nullptr; }
};

// A dynamic box of the given mass (or a static one with mass 0).
inline GameObject* box(const std::string& name, Vec3 at, Vec2 size = {1, 1}, float mass = 1) {
    GameObject* g = createObject(name);
    g->transform()->setPosition(at);
    if (mass > 0) g->addComponent<Rigidbody>()->setMass(mass);
    g->addComponent<BoxCollider>()->size = Vec3(size, 1);
    return g;
}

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
