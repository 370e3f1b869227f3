#include "game/objects/MeteorShower.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "game/objects/Meteor.h"
#include "game/objects/Prop.h"
#include "game/shared/Launch.h"

namespace td {

TD_REGISTER_COMPONENT(MeteorShower)

void MeteorShower::reflect(TypeBuilder<MeteorShower>& t) {
    t.field("meteorPrefab", &MeteorShower::meteorPrefab)
        .field("boundLeft", &MeteorShower::boundLeft)
        .field("boundRight", &MeteorShower::boundRight)
        .field("numSpawn", &MeteorShower::numSpawn)
        .field("activeSeconds", &MeteorShower::activeSeconds);
}

void MeteorShower::start() {
    cancelInvokes();
    usable_ = hazard::checkPresent(this, "meteorPrefab", bool(meteorPrefab)) &&
              hazard::checkPresent(this, "meteorPrefab with a Meteor", meteorPrefab->getComponent<Meteor>() != nullptr) &&
              std::isfinite(boundLeft) && std::isfinite(boundRight);
    if (!usable_) return;
    int32_t streams = numSpawn;
    if (streams < 0 || streams > kMaxStreams) {
        log::error(hazard::nameOf(this) + ": numSpawn " + std::to_string(numSpawn) + " is not usable; it does nothing");
        return;
    }
    for (int32_t i = 0; i < streams; ++i) invoke([this] { spawnMeteor(); }, 1.0f, Random::range(0.25f, 0.75f));
}

void MeteorShower::spawnMeteor() {
    const Launch* launch = launchOf(*this);
    if (!launch || launch->State() != GAMESTATE::SIMULATING) {
        launchStart_ = -1;
        return;
    }
    if (launchStart_ < 0) launchStart_ = Time::time();
    if (std::isfinite(activeSeconds) && activeSeconds > 0 && Time::time() - launchStart_ > activeSeconds) return;
    if (!usable_ || !meteorPrefab) return;
    const Vec3 at = transform()->position();
    const float lo = std::min(boundLeft, boundRight), hi = std::max(boundLeft, boundRight);
    const Vec3 p{at.x + Random::range(lo, hi), at.y, 0};
    GameObject* m = instantiate(meteorPrefab.get(), p, Quat(1, 0, 0, 0));
    m->transform()->setLocalScale(m->transform()->localScale() * Random::range(0.75f, 1.0f));
}

}  // namespace td
