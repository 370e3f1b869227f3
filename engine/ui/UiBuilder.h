#pragma once
// Building UI in code (scenes are built by code): each helper makes one object with a
// widget at `pos` (anchored position, canvas units) of `size` under `parent`, sets up the
// component and, where it has parts, their children. Sprite names come from the sprite
// library.
#include <string>

#include "engine/base/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"

namespace td::ui {

// A root object with a Canvas, in `scene` (the active scene when null).
Canvas* makeCanvas(const std::string& name, int sortingOrder = 0, Scene* scene = nullptr);
// An empty widget (a panel or a group).
Widget* makeWidget(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size);
// Anchors a widget to a point of its parent (0,0 bottom-left .. 1,1 top-right), pivot there too.
void anchor(Widget* w, Vec2 at);

Label* makeLabel(GameObject* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
                 float fontSize = 40, Color color = Color::white());
// A size of zero takes the sprite's own size.
UiSprite* makeSprite(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                     Vec2 size = {0, 0}, Color color = Color::white());
UiRect* makeRect(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Color color);
// A sprite button with a centred caption (a child Label named "Caption"; none when empty).
Button* makeButton(GameObject* parent, const std::string& name, const std::string& sprite, const std::string& caption,
                   Vec2 pos, Vec2 size, float fontSize = 44);
Grid* makeGrid(GameObject* parent, const std::string& name, Vec2 pos, Vec2 cellSize, int columns);
// A clipped scroll view with its content (a Grid named "Content" at the viewport's top-left).
ScrollView* makeScrollView(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, Vec2 cellSize,
                           int columns, bool vertical = true);
// A horizontal slider: a track, a fill and a round handle.
Slider* makeSlider(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, float minValue, float maxValue,
                   float value);
// A text field on a light panel, text left-aligned, with a grey placeholder.
TextField* makeTextField(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size,
                         const std::string& placeholder, int maxLength = 0, float fontSize = 44);
// A modal dialog panel with a title, hidden until shown; it drops in from above (a
// position tween, 0.3 s) whenever it is shown.
Dialog* makeDialog(GameObject* parent, const std::string& name, Vec2 size, const std::string& title);

}  // namespace td::ui
