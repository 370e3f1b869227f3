#pragma once
// Rains meteors over a stretch of the level while a launch runs: several independent
// streams, each at its own steady pace drawn once. A shower with `activeSeconds` stops
// that many game seconds into a launch: one that rains for ever keeps knocking a doll that
// has come to rest, and the launch could then only end at its time limit.
#include <cstdint>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class MeteorShower : public Component {
    TD_COMPONENT(MeteorShower, Component)
public:
    Ref<GameObject> meteorPrefab;
    float boundLeft = 0;
    float boundRight = 0;
    int32_t numSpawn = 0;
    float activeSeconds = 0;  // 0: the whole launch

    // More streams than this are refused (a typo of 1000 would bury the level).
    static constexpr int32_t kMaxStreams = 32;
    static constexpr int32_t kMaxReady = 256, kUnendingReady = 8;

    void start() override;
    void spawnMeteor();

    static void reflect(TypeBuilder<MeteorShower>& t);

private:
    // Meteors copied at set-up, inactive, as many as the streams can drop in `activeSeconds`
    // (a few per stream for a shower without an end): a falling rock costs no copying.
    std::vector<Ref<GameObject>> ready_;
    void prepareMeteors(int32_t count);
    bool usable_ = false;
    double launchStart_ = -1;  // game time the running launch was first seen; -1: none running
};

}  // namespace td
