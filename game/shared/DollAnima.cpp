/*
 * Builds the state name the animator plays from a pose set and an index, and answers how many
 * poses a set has. awake copies the fixed table into a dictionary and takes the animator from the
 * same object unless one is already set. The queries read that dictionary, so they know no set
 * before awake has run.
 */
#include "game/shared/DollAnima.h"

#include "engine/base/Log.h"

namespace td {

TD_REGISTER_COMPONENT(DollAnima)

const std::vector<std::pair<std::string, int32_t>>& DollAnima::poseSets() {
    static const std::vector<std::pair<std::string, int32_t>> sets = {
        {"NoVehicle", 3},  {"Bicycle", 1},    {"Ball", 2},       {"SportBike", 3},
        {"Cannon", 1},     {"FashionCar", 3}, {"ArmoredCar", 3}, {"UFO", 3},
        {"SchoolBus", 3},  {"Motorbike", 2},  {"OldCar", 2},     {"FireworksMissile", 2}};
    return sets;
}

void DollAnima::awake() {
    poseDictionary.clear();
    for (auto& [prefix, count] : poseSets()) poseDictionary[prefix] = count;
    if (!anima) anima.reset(getComponent<DollAnimator>());
}

void DollAnima::playPose(const std::string& poseName, int32_t index) {
    // A doll made before any pose set was chosen has no prefix yet: it stands at rest.
    if (poseName.empty()) return;
    // The set "Ball" with index 1 plays "Ball1"; the index is not checked against the set's count
    // here.
    if (anima) anima->play(poseName + std::to_string(index));
}

bool DollAnima::checkHasPose(const std::string& poseName, int32_t index) const {
    auto it = poseDictionary.find(poseName);
    if (it == poseDictionary.end()) {
        log::info("no pose name!");
        return false;
    }
    // Indices count from 0: "Ball" has 2 poses, so 0 and 1 pass while 2 and -1 fail.
    return index >= 0 && index < it->second;
}

int32_t DollAnima::getMaxPose(const std::string& poseName) const {
    auto it = poseDictionary.find(poseName);
    return it == poseDictionary.end() ? -1 : it->second;
}

void DollAnima::disable() {
    if (anima) anima->setEnabled(false);
}

}  // namespace td
