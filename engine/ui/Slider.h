#pragma once
// A slider: a value in [minValue, maxValue] set by pressing or dragging along the
// widget's rect. A fill sprite shows the share, a handle (a child) sits at the value.
#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/ui/UiEvents.h"

namespace td {

class UiSprite;

class Slider : public Component, public UiPointerHandler {
    TD_COMPONENT(Slider, Component)
public:
    enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = LeftToRight;
    bool touchable = true;
    Ref<UiSprite> fill;      // its fill amount follows the value
    Ref<GameObject> handle;  // a child placed along the rect at the value

    Event<float> onValueChanged;

    static void reflect(TypeBuilder<Slider>& t);

    float value() const { return value_; }
    // Clamped to the range (and rounded for whole numbers); raises onValueChanged on a change.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);
    // The normalised value a screen point along the rect stands for.
    float normalizedAt(Vec2 screen) const;
    // The value `v` becomes once clamped and rounded (for the current range).
    float constrain(float v) const;

    void awake() override;
    void start() override;
    void lateUpdate() override;

    bool acceptsPress() const override { return true; }
    bool acceptsDrag() const override { return true; }
    bool isTouchable() const override { return touchable; }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

private:
    void refreshVisuals();
    float value_ = 0;
    bool valueSet_ = false;

public:
    // Reflected as "value" (a template sets it without a change notice).
    float getValue() const { return value_; }
    void setValueProperty(float v) { setValueWithoutNotify(v); }
};

}  // namespace td
