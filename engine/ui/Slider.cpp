/*
 * Turns presses and drags on a widget into a number within a range, and mirrors that number in a
 * fill sprite and a handle. Pointer events pass through normalizedAt to a share from 0 to 1, then
 * through setNormalizedValue and setValue to the stored value_. Data loading and start take the
 * quiet path, setValueWithoutNotify, which raises no event. Both paths meet in constrain and
 * refreshVisuals, so the limits and the drawing follow the same rules.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSprite.h"

namespace td {

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction)
        .field("touchable", &Slider::touchable)
        .field("fill", &Slider::fill)
        .field("handle", &Slider::handle)
        .property("value", &Slider::getValue, &Slider::setValueProperty);
}
TD_REGISTER_COMPONENT(Slider)

float Slider::constrain(float v) const {
    // Works on local copies, so a reversed range still clamps while minValue and maxValue keep
    // their order for normalizedValue.
    float lo = finiteOr(minValue, 0), hi = finiteOr(maxValue, 1);
    if (lo > hi) std::swap(lo, hi);
    if (!std::isfinite(v)) v = value_;
    v = std::clamp(v, lo, hi);
    // Rounding can leave a fractional range, so the result is clamped again to the whole numbers
    // inside it: with 0.5 to 3.2, 0.5 rounds to 0 and becomes 1. A range holding no whole number,
    // such as 0.2 to 0.8, skips rounding.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi))
        v = std::clamp(static_cast<float>(roundHalfEven(v)), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::setValueWithoutNotify(float v) {
    if (!std::isfinite(v)) return;
    value_ = constrain(v);
    valueSet_ = true;
    refreshVisuals();
}

void Slider::setValue(float v) {
    if (!std::isfinite(v)) return;
    float before = value_;
    bool wasSet = valueSet_;
    setValueWithoutNotify(v);
    // The first assignment notifies even when it equals the initial 0.
    if (!wasSet || value_ != before) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    float lo = finiteOr(minValue, 0), hi = finiteOr(maxValue, 1);
    // An empty range would divide by zero. A reversed one works: from 10 to 0, the value 10 gives
    // share 0.
    if (std::fabs(hi - lo) < 1e-12f) return 0;
    return std::clamp((value_ - lo) / (hi - lo), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    float lo = finiteOr(minValue, 0), hi = finiteOr(maxValue, 1);
    setValue(lo + (hi - lo) * std::clamp(t, 0.0f, 1.0f));
}

float Slider::normalizedAt(Vec2 screen) const {
    UiNode n;
    Canvas* c = nullptr;
    // Without a usable rect or transform the current share is returned, so a press leaves the
    // slider about where it was.
    if (!ui::resolveNode(gameObject(), n, &c)) return normalizedValue();
    Affine2 inv;
    if (!ui::invert(ui::nodeToScreen(n, *c), inv)) return normalizedValue();
    Vec2 p = inv.apply(screen);
    Vec2 lo = n.localMin(), size = n.size;
    bool alongX = direction == LeftToRight || direction == RightToLeft;
    float len = alongX ? size.x : size.y;
    if (!(len > 0)) return normalizedValue();
    float t = alongX ? (p.x - lo.x) / len : (p.y - lo.y) / len;
    // The share is measured from the low edge of the rect, so the two reversed directions flip it.
    if (direction == RightToLeft || direction == TopToBottom) t = 1 - t;
    return std::clamp(finiteOr(t, 0), 0.0f, 1.0f);
}

void Slider::awake() {
    if (!getComponent<Widget>()) gameObject()->addComponent<Widget>();
}

void Slider::start() {
    // A value set before start is kept; otherwise the slider begins at minValue without an event.
    if (!valueSet_) setValueWithoutNotify(minValue);
    refreshVisuals();
}

// Repeated each frame because the range, direction and rect can change without going through
// setValue.
void Slider::lateUpdate() { refreshVisuals(); }

void Slider::refreshVisuals() {
    float t = normalizedValue();
    if (UiSprite* f = fill.get()) {
        f->fillAmount = t;
        f->fillMethod = (direction == LeftToRight || direction == RightToLeft) ? FillMethod::Horizontal : FillMethod::Vertical;
    }
    GameObject* h = handle.get();
    Widget* self = getComponent<Widget>();
    // The position below is in this widget's space, so a handle that is not a direct child is left
    // alone.
    if (!h || !self || h->transform()->parent() != transform()) return;
    Widget* hw = h->getComponent<Widget>();
    if (!hw) return;
    // Along the rect of this widget, relative to its pivot.
    Vec2 size = self->rectSize();
    // With pivot 0.5 and width 200 the low edge is -100, so a share of 0.25 puts the handle at
    // -50. The other axis keeps its position.
    Vec2 lo = -self->pivot * size;
    bool alongX = direction == LeftToRight || direction == RightToLeft;
    float u = (direction == RightToLeft || direction == TopToBottom) ? 1 - t : t;
    Vec2 p = hw->positionInParent();
    if (alongX) p.x = lo.x + u * size.x;
    else p.y = lo.y + u * size.y;
    hw->setPositionInParent(p);
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (touchable) setNormalizedValue(normalizedAt(e.screen));
}
void Slider::onDrag(const PointerEvent& e) {
    if (touchable) setNormalizedValue(normalizedAt(e.screen));
}

}  // namespace td
