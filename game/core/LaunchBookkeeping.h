#pragma once
// What the end of a launch records beyond the launch itself: the level's mission
// progress, and on prepared levels the achievements and the run's launch count.
// Saved editor maps count toward the mission only.
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Doll;
class Level;
class Vehicle;

class LaunchBookkeeping : public Component {
    TD_COMPONENT(LaunchBookkeeping, Component)
public:
    // Before the results open: the level's mission counts the launch.
    void countMission(Level* level, int64_t totalScore, bool hasVehicle);
    // After the results open (NORMAL mode only): achievements 0 to 6, in id order, then
    // one more launch this run.
    void countLaunch(const Doll* doll, const Vehicle* vehicle, int64_t totalScore);
};

}  // namespace td
