#pragma once
// Process-wide values handed from one scene to the next: which mode the gameplay
// scene plays in, and the pose sets a played editor map draws its doll poses from.
#include <cstdint>
#include <string>
#include <vector>

namespace td {

enum class GameMode : int32_t { NORMAL = 0, EDITOR = 1 };

struct GameData {
    static inline GameMode gameMode = GameMode::NORMAL;
    // A replay file the gameplay scene plays when it opens (the level list's "watch the
    // best"), instead of a game of the player's; taken (emptied) by the scene.
    static inline std::string watchReplay;
    // The pose sets a played editor map draws from, in the editor's order. The cannon's
    // set is spelt as the pose library and the cannon's template spell it, "Cannon".
    static inline const std::vector<std::string> prefixPoseNotDefault = {
        "ArmoredCar", "Ball", "Bicycle", "Cannon", "FashionCar", "FireworksMissile",
        "Motorbike", "NoVehicle", "OldCar", "SchoolBus", "SportBike", "UFO"};
};

}  // namespace td
