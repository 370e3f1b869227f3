#pragma once
// The editor's hand-over values (which saved map the gameplay scene plays) and the
// saved-map facade it reads. The map files themselves belong to the editor; until
// the editor lands, GetLevelEditor() reads no saved maps (as with a fresh installation).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "game/shared/GameData.h"

namespace td {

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
    static inline const std::vector<std::string>& prefixPoseNotDefault = GameData::prefixPoseNotDefault;
    static std::vector<LevelEditor> GetLevelEditor();
    // Writes one saved map's record back. Until the editor's map files exist there is no
    // record to write (GetLevelEditor() lists none), so this only logs.
    static void WriteLevelEditor(const LevelEditor& level);
};

}  // namespace td
