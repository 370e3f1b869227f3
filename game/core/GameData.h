#pragma once
// Process-wide values that tell the gameplay scene what to play, and the saved-map
// facade it reads. The map files themselves belong to the editor; until the editor
// lands, GetLevelEditor() reads no saved maps (as with a fresh installation).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace td {

enum class GameMode : int32_t { NORMAL = 0, EDITOR = 1 };

struct GameData {
    static inline GameMode gameMode = GameMode::NORMAL;
};

// One saved map record (the fields the gameplay scene reads).
struct LevelEditor {
    int32_t id = 0;
    bool isDelete = false;
    std::string name;
    int64_t bestScore = 0;
    int32_t doll = 0;
    bool canPlay = false;
    Vec3 posDoll{0, 20, 0};
    Vec3 posCamera{0, 20, -10};
};

struct GameDataEditorMode {
    static inline int32_t id_level_current = 0;
    static inline bool isBackToLevelCurrent = false;
    // The pose sets a played editor map draws from, in the editor's order.
    static inline const std::vector<std::string> prefixPoseNotDefault = {
        "ArmoredCar", "Ball", "Bicycle", "Canon", "FashionCar", "FireworksMissile",
        "Motorbike", "NoVehicle", "OldCar", "SchoolBus", "SportBike", "UFO"};
    static std::vector<LevelEditor> GetLevelEditor();
};

}  // namespace td
