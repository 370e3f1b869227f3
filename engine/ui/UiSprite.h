#pragma once
// A picture from the sprite library (by name) stretched over its widget's rect, tinted,
// optionally drawn only in part (a fill amount for bars and radial timers).
#include <string>

#include "engine/base/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiEvents.h"

namespace td {

class UiSprite : public Component, public UiDrawable {
    TD_COMPONENT(UiSprite, Component)
public:
    std::string sprite;
    Color color = Color::white();
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;

    static void reflect(TypeBuilder<UiSprite>& t);

    void setSprite(std::string name) { sprite = std::move(name); }
    // The sprite's own size at the 1920 x 1080 reference (zero for an unknown name).
    Vec2 naturalSize() const;
    // Sizes the widget to the sprite's own size.
    void setNativeSize();
    void setWidth(float w);
    void setHeight(float h);
    float width() const;
    float height() const;

    void drawUi(const UiDrawContext& ctx) override;
};

// A plain coloured rectangle (panel backgrounds, bars), no sprite needed.
class UiRect : public Component, public UiDrawable {
    TD_COMPONENT(UiRect, Component)
public:
    Color color = Color::white();
    static void reflect(TypeBuilder<UiRect>& t);
    void drawUi(const UiDrawContext& ctx) override;
};

}  // namespace td
