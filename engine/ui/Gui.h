#pragma once
// Immediate-mode GUI, for use inside Component::onGUI(): each call draws at once and
// answers whether it was clicked (pressed inside and released inside).
//
//   void onGUI() override {
//       if (Gui::button(promoTexture, {10, 10, 200, 120})) openLink();
//   }
#include <string_view>

#include "engine/render/Renderer.h"

struct SDL_Texture;

namespace td {

class Gui {
public:
    // A button drawn from a texture (the caller's) or a sprite of the sprite library, at a
    // rect in screen pixels (origin top-left). True on the frame it is clicked.
    static bool button(SDL_Texture* texture, const Rect& r);
    static bool button(std::string_view sprite, const Rect& r);
    // A caption-only button (a plain rounded look), for tools and debug panels.
    static bool textButton(std::string_view caption, const Rect& r);

    // Whether a GUI button drawn this frame or the last covers the point; the canvas UI
    // leaves such presses to the GUI.
    static bool blocks(Vec2 screen);
    static void reset();

private:
    static bool control(const Rect& r, bool& held);
};

}  // namespace td
