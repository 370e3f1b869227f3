/*
 * Sets up the world the hazard tests run in and makes the bodies they throw about. Building a
 * HazardScene starts a new scene, resets the progress link and the preferences, turns gravity off,
 * adds the time manager and the test launch and, if parts are asked for, spawns a doll from
 * generated JSON. Tests add their own objects after that, since the constructor replaces the
 * scene. Gravity is global and zeroed there, so a test that wants some sets it after the
 * constructor.
 */
#include "HazardKit.h"

#include <unistd.h>

#include <filesystem>

#include "engine/assets/Prefab.h"
#include "engine/platform/Prefs.h"
#include "game/shared/ProgressLink.h"

namespace td::hazardtest {

TD_REGISTER_COMPONENT(TestLaunch)

void useTempPrefs() {
    // Made once per process; the process id in the name keeps test programs running side by side
    // out of each other's store.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("td-hazard-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    if (Prefs::filePath().empty() || Prefs::filePath().parent_path() != dir) Prefs::open(dir);
    Prefs::deleteAll();
}

GameObject* fromJson(const std::string& json, const std::string& path) {
    GameObject* t = Prefab::fromText(json, path);
    EXPECT_NE(t, nullptr) << path;
    return t ? instantiate(t) : nullptr;
}

namespace {
// The list must not be empty: PushStart is appended after a comma, so without parts the children
// array would open with a comma and fail to parse.
std::string looseDollJson(const std::vector<PartAt>& parts, int minDamage) {
    std::string kids;
    for (const PartAt& p : parts) {
        if (!kids.empty()) kids += ",";
        kids += R"({"name": ")" + std::string(p.name) + R"(", "layer": 8, "position": [)" + std::to_string(p.x) + "," +
                std::to_string(p.y) + R"(], "components": [{"type": "Rigidbody", "mass": 1, "angularDrag": 0},
                {"type": "BoxCollider", "size": [0.4, 0.4]}],
                "children": [{"name": "Skin"}, {"name": "rrr"}, {"name": "Stump"}, {"name": "bone", "active": false}]})";
    }
    return R"({"name": "Doll", "components": [{"type": "Doll", "minDamage": )" + std::to_string(minDamage) +
           R"(, "partBreakForce": 100000, "partJointBreakForce": 100000, "pushStart": "PushStart", "pushEnd": "PushEnd"}],
           "children": [)" + kids + R"(, {"name": "PushStart"}, {"name": "PushEnd", "position": [1, 1]}]})";
}
}  // namespace

HazardScene::HazardScene(const std::vector<PartAt>& parts, int minDamage) {
    World::get().newScene("Hazards");
    progress_link::resetForTests();
    useTempPrefs();
    Physics::gravity = Vec3(0);
    time = createObject("Time")->addComponent<GameTimeManager>();
    launch = createObject("Launch")->addComponent<TestLaunch>();
    launch->onShake = [this](float d, float s) {
        lastShakeDuration = d;
        lastShakeStrength = s;
    };
    if (!parts.empty()) {
        GameObject* d = fromJson(looseDollJson(parts, minDamage), "Dolls/Loose");
        doll = d ? d->getComponent<Doll>() : nullptr;
    }
    step();
    // The parts have been through a step by now, so each is put back at its asked place, unturned
    // and at rest, before a test measures it.
    for (const PartAt& p : parts)
        if (DollPart* dp = part(p.name)) {
            dp->partDamageMulti = p.multi;
            dp->transform()->setPosition({p.x, p.y, 0});
            dp->transform()->setRotation(Quat(1, 0, 0, 0));
            if (dp->rigidbody) {
                dp->rigidbody->setVelocity(Vec3(0));
                dp->rigidbody->setAngularVelocity(0);
            }
        }
    step();
}

HazardScene::~HazardScene() = default;

GameObject* box(const std::string& name, Vec3 at, Vec2 size, float mass) {
    GameObject* g = createObject(name);
    g->transform()->setPosition(at);
    if (mass > 0) g->addComponent<Rigidbody>()->setMass(mass);
    g->addComponent<BoxCollider>()->size = Vec3(size, 1);
    return g;
}

}  // namespace td::hazardtest
