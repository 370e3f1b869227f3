/*
 * Gives an empty list of saved maps and answers a write with one log line naming the map.
 */
#include "game/editor/GameDataEditorMode.h"

#include <string>

#include "engine/base/Log.h"

namespace td {

std::vector<LevelEditor> GameDataEditorMode::GetLevelEditor() { return {}; }

void GameDataEditorMode::WriteLevelEditor(const LevelEditor& level) {
    log::info("Saved maps are not stored yet: map " + std::to_string(level.id) + " not written");
}

}  // namespace td
