#pragma once
// A text label drawn in its widget's rect. Sizes are in canvas units (the 1920 x 1080
// reference) and scale with the canvas.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiEvents.h"

namespace td {

class Label : public Component, public UiDrawable {
    TD_COMPONENT(Label, Component)
public:
    std::string text;
    float fontSize = 40;
    Color color = Color::white();
    TextStyle::Align align = TextStyle::Center;
    TextStyle::VAlign valign = TextStyle::Middle;
    bool wrap = false;
    float outline = 0;  // canvas units
    Color outlineColor = Color::black();
    bool shadow = false;
    // A single line wider than its rect is drawn smaller (down to half size), so captions in
    // longer languages stay inside their buttons.
    bool shrinkToFit = true;

    static void reflect(TypeBuilder<Label>& t);

    void setText(std::string t) { text = std::move(t); }
    const std::string& getText() const { return text; }
    // The style as drawn at `pixelsPerUnit`.
    TextStyle style(float pixelsPerUnit = 1) const;
    // The style as drawn at `pixelsPerUnit` into a rect `boxWidth` pixels wide.
    TextStyle fittedStyle(float pixelsPerUnit, float boxWidth) const;
    // The laid-out size of the text in canvas units (wrapped to the rect when wrapping).
    Vec2 preferredSize() const;
    // Resizes the widget to fit the text (plus `padding` on every side).
    void fitToText(Vec2 padding = {0, 0});

    void drawUi(const UiDrawContext& ctx) override;

private:
    // One line's width at canvas scale, measured again only when the text or size changes.
    mutable std::string measuredText_;
    mutable float measuredSize_ = -1;
    mutable float measuredWidth_ = 0;
};

// The widget's own Label, or the first one below it (a button's caption).
Label* findLabel(GameObject* g);

}  // namespace td
