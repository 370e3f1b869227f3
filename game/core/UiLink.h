#pragma once
// The few widget calls the launch core makes on objects it is handed by the scene
// (label texts, replaying a label's tweens, showing and hiding). Safe on nullptr.
#include <string>

#include "engine/base/World.h"

namespace td::ui_link {

// The object's label (its own or the first below it).
void setText(GameObject* label, const std::string& text);
std::string text(GameObject* label);
// Resets every tween of the object to its start and plays it forward.
void replayTween(GameObject* obj);
void show(GameObject* obj, bool on);

}  // namespace td::ui_link
