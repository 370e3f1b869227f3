/*
 * Drops copies of a meteor prefab at random points along a level line through the object's
 * position. start checks the fields, gives each stream its own repeating timer and stocks inactive
 * copies in ready_. The timers keep ticking between launches; spawnMeteor drops nothing unless the
 * launch is simulating, and it uses up the stock before it makes a fresh copy.
 */
#include "game/objects/MeteorShower.h"

#include <algorithm>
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
    // Old timers go first, or a repeated start would double the streams.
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
    int32_t meteors = 0;
    for (int32_t i = 0; i < streams; ++i) {
        const float every = Random::range(0.25f, 0.75f);
        invoke([this] { spawnMeteor(); }, 1.0f, every);
        const bool ends = std::isfinite(activeSeconds) && activeSeconds > 0;
        // The + 1 allows for a drop at both ends of the window: 10 seconds at one every 0.5 gives
        // 20 + 1 = 21. Capping at 600 seconds keeps the cast and the sum far inside int32_t.
        meteors += ends ? static_cast<int32_t>(std::min(activeSeconds, 600.0f) / every) + 1 : kUnendingReady;
    }
    prepareMeteors(std::min(meteors, kMaxReady));
}

void MeteorShower::prepareMeteors(int32_t count) {
    for (auto& r : ready_)
        if (r) destroy(r.get());
    ready_.clear();
    // Each copy wakes once here and is put to sleep at once (no step runs between), so its
    // body, colliders and trail have their storage before it falls.
    for (int32_t i = 0; i < count; ++i) {
        GameObject* m = instantiate(meteorPrefab.get(), transform()->position(), Quat(1, 0, 0, 0));
        m->setActive(false);
        ready_.emplace_back(m);
    }
}

void MeteorShower::spawnMeteor() {
    const Launch* launch = launchOf(*this);
    if (!launch || launch->State() != GAMESTATE::SIMULATING) {
        // Forgetting the start gives the next launch a full window, counted from the first tick
        // that finds it simulating.
        launchStart_ = -1;
        return;
    }
    if (launchStart_ < 0) launchStart_ = Time::time();
    if (std::isfinite(activeSeconds) && activeSeconds > 0 && Time::time() - launchStart_ > activeSeconds) return;
    if (!usable_ || !meteorPrefab) return;
    const Vec3 at = transform()->position();
    const float lo = std::min(boundLeft, boundRight), hi = std::max(boundLeft, boundRight);
    const Vec3 p{at.x + Random::range(lo, hi), at.y, 0};
    GameObject* m = nullptr;
    // Null entries are popped and passed over, so m stays null only once the stock has run out.
    while (!m && !ready_.empty()) {
        m = ready_.back().get();
        ready_.pop_back();
    }
    if (m) {
        // Placed while still inactive, so that it starts falling from the drop point and not from
        // where it was stocked.
        m->transform()->setPosition(p);
        m->transform()->setRotation(Quat(1, 0, 0, 0));
        m->setActive(true);
    } else {
        m = instantiate(meteorPrefab.get(), p, Quat(1, 0, 0, 0));
    }
    // A copy leaves ready_ for good, so it is scaled once and the factors never compound.
    m->transform()->setLocalScale(m->transform()->localScale() * Random::range(0.75f, 1.0f));
}

}  // namespace td
