#pragma once
// The few widget calls the launch core makes (label texts, replaying a label's tween),
// in one place while the UI toolkit lands. Every call is safe on nullptr.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

// Holds a caption until the toolkit's label takes over.
class CaptionText : public Component {
    TD_COMPONENT(CaptionText, Component)
public:
    std::string text;
    int tweenPlays = 0;
    static void reflect(TypeBuilder<CaptionText>& t) { t.field("text", &CaptionText::text); }
};

namespace ui_link {
void setText(GameObject* label, const std::string& text);
std::string text(const GameObject* label);
// Resets the label's tween to its start and plays it forward.
void replayTween(GameObject* label);
int tweenPlays(const GameObject* label);
void show(GameObject* obj, bool on);
bool shown(const GameObject* obj);
}  // namespace ui_link

}  // namespace td
