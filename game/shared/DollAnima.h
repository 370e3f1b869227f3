#pragma once
// The doll's pose player: knows the twelve pose sets and how many poses each has,
// and asks the animator to play prefix + index.
#include <map>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/shared/DollAnimator.h"

namespace td {

class DollAnima : public Component {
    TD_COMPONENT(DollAnima, Component)
public:
    Ref<DollAnimator> anima;
    std::map<std::string, int32_t> poseDictionary;

    void awake() override;

    void playPose(const std::string& poseName, int32_t index);
    bool checkHasPose(const std::string& poseName, int32_t index) const;
    int32_t getMaxPose(const std::string& poseName) const;
    void disable();

    // The twelve pose sets, in the order the game lists them.
    static const std::vector<std::pair<std::string, int32_t>>& poseSets();
};

}  // namespace td
