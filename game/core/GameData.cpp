/*
 * Answers every request for saved editor maps with an empty list.
 */
#include "game/core/GameData.h"

namespace td {

std::vector<LevelEditor> GameDataEditorMode::GetLevelEditor() { return {}; }

}  // namespace td
