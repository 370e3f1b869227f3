#include "game/editor/GameDataEditorMode.h"

namespace td {

std::vector<LevelEditor> GameDataEditorMode::GetLevelEditor() { return {}; }

}  // namespace td
