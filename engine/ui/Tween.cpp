/*
 * Moves a factor between 0 and 1 over time, bends it with a curve and hands the result to a
 * subclass that sets a position, scale, rotation or alpha. update handles the delay, advances the
 * factor in the current direction and applies the style at the ends; sample stores the factor and
 * calls apply. The factor itself is kept before easing, so play can turn a tween round midway
 * without a jump. A Once tween disables itself at its end and then raises onFinished.
 */
#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/ui/Widget.h"

namespace td {

void Tween::reflect(TypeBuilder<Tween>& t) {
    t.field("duration", &Tween::duration)
        .field("delay", &Tween::delay)
        .field("curve", &Tween::curve)
        .field("curveKeys", &Tween::curveKeys)
        .field("style", &Tween::style)
        .field("realTime", &Tween::realTime);
}
TD_REGISTER_COMPONENT(Tween)

float Tween::evaluate(TweenCurve c, float t) {
    // The input is held to 0..1, but the result is not: the Back curves leave that range on
    // purpose.
    t = std::clamp(finiteOr(t, 0), 0.0f, 1.0f);
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    switch (c) {
        case TweenCurve::Linear: return t;
        case TweenCurve::EaseIn: return t * t;
        case TweenCurve::EaseOut: return 1 - (1 - t) * (1 - t);
        // Two half parabolas meeting at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        case TweenCurve::EaseInOut: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        // Pulls back first: at t = 0.5 the result is about -0.088.
        case TweenCurve::BackIn: return c3 * t * t * t - c1 * t * t;
        case TweenCurve::BackOut: {
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        // Four parabolas that meet at height 1. Each later one is shifted to its own lowest point:
        // the second bottoms out at 0.75 when t is 1.5 / 2.75 and is back at 1 when t is 2 / 2.75.
        case TweenCurve::BounceOut: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    // Reached for a curve value outside the cases above, which then acts as linear.
    return t;
}

float Tween::evaluate(float t) const {
    // Any keys replace the named curve. Their x is time and their y the result, which may lie
    // outside 0..1.
    if (curveKeys.empty()) return evaluate(curve, t);
    t = std::clamp(finiteOr(t, 0), 0.0f, 1.0f);
    // Keys in the order given; a time before the first or after the last holds that key.
    if (t <= curveKeys.front().x) return finiteOr(curveKeys.front().y, 0);
    for (size_t i = 1; i < curveKeys.size(); ++i) {
        const Vec2 &a = curveKeys[i - 1], &b = curveKeys[i];
        if (t <= b.x) {
            float span = b.x - a.x;
            // Keys (0.5, 1) and (1, 0) at t = 0.75 give u = 0.5 and so 0.5. Keys at nearly the
            // same time would divide by almost nothing, so the later key's value is taken.
            float u = span > 1e-6f ? (t - a.x) / span : 1.0f;
            return finiteOr(a.y + (b.y - a.y) * u, 0);
        }
    }
    return finiteOr(curveKeys.back().y, 1);
}

void Tween::sample(float f) {
    factor_ = std::clamp(finiteOr(f, 0), 0.0f, 1.0f);
    apply(evaluate(factor_));
}

void Tween::resetToBeginning() {
    // Makes the next update wait out the delay again. Direction and enabled state stay as they
    // are.
    started_ = false;
    sample(0);
}

void Tween::resetToEnd() {
    started_ = false;
    sample(1);
}

void Tween::play(bool forward) {
    // Continues from the current factor; for a run from the start, call resetToBeginning first, or
    // resetToEnd before playing backwards.
    direction_ = forward ? 1 : -1;
    setEnabled(true);
}

void Tween::update() {
    float dt = realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // The delay is read on the first update after a reset, so changes made before then count.
    if (!started_) {
        started_ = true;
        delayLeft_ = std::max(0.0f, finiteOr(delay, 0));
    }
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The part of the frame beyond the delay goes into the motion: with 0.1 left and a frame
        // of 0.15, the tween advances by 0.05.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }

    // A zero, negative or non-finite duration covers the whole way in one update.
    float step = duration > 0 && std::isfinite(duration) ? dt / duration : 1.0f;
    float f = factor_ + static_cast<float>(direction_) * step;
    bool finished = false;
    switch (style) {
        case TweenStyle::Once:
            // A hair short of the end counts as there: sums of frame times rarely land exactly.
            if (direction_ > 0 ? f >= 1 - 1e-5f : f <= 1e-5f) {
                f = direction_ > 0 ? 1.0f : 0.0f;
                finished = true;
            }
            f = std::clamp(f, 0.0f, 1.0f);
            break;
        case TweenStyle::Loop:
            // Keeps the overshoot so the loop runs evenly: 1.25 becomes 0.25, and -0.25 when
            // playing backwards becomes 0.75. Exactly 1 is left, so the end value can show.
            if (f > 1 || f < 0) f -= std::floor(f);
            break;
        case TweenStyle::PingPong:
            // Reflect at the ends; a long frame cannot carry it past the other end.
            if (f > 1) {
                // 1.2 turns into 0.8, now heading back; a jump to 3.5 stops at 0.
                f = std::max(0.0f, 2 - f);
                direction_ = -direction_;
            } else if (f < 0) {
                f = std::min(1.0f, -f);
                direction_ = -direction_;
            }
            break;
    }
    // Applied before the finish below, so listeners see the target at its end value.
    sample(f);
    if (finished) {
        // Disabled first, so that a listener may start it again.
        setEnabled(false);
        onFinished.invoke();
    }
}

// The classes from here on supply the end points and an apply that blends them without clamping,
// so an overshooting curve carries the target past to: from 0 to 10, a result of 1.1 gives 11.
void TweenPosition::reflect(TypeBuilder<TweenPosition>& t) { t.field("from", &TweenPosition::from).field("to", &TweenPosition::to); }
TD_REGISTER_COMPONENT(TweenPosition)
void TweenPosition::apply(float e) { transform()->setLocalPosition(from + (to - from) * e); }

void TweenScale::reflect(TypeBuilder<TweenScale>& t) { t.field("from", &TweenScale::from).field("to", &TweenScale::to); }
TD_REGISTER_COMPONENT(TweenScale)
void TweenScale::apply(float e) { transform()->setLocalScale(from + (to - from) * e); }

// The angle is blended as a plain number, not by the shortest way: 350 to 10 turns back through
// 180.
void TweenRotation::reflect(TypeBuilder<TweenRotation>& t) { t.field("from", &TweenRotation::from).field("to", &TweenRotation::to); }
TD_REGISTER_COMPONENT(TweenRotation)
void TweenRotation::apply(float e) { transform()->setLocalEulerZ(from + (to - from) * e); }

void TweenAlpha::reflect(TypeBuilder<TweenAlpha>& t) { t.field("from", &TweenAlpha::from).field("to", &TweenAlpha::to); }
TD_REGISTER_COMPONENT(TweenAlpha)
void TweenAlpha::apply(float e) {
    Widget* w = getComponent<Widget>();
    if (!w) {
        log::errorOnce("TweenAlpha on " + gameObject()->name + " has no Widget to fade");
        return;
    }
    // Clamped here, unlike the other tweens, because an overshooting curve would give an alpha
    // outside 0..1.
    w->alpha = std::clamp(from + (to - from) * e, 0.0f, 1.0f);
}

namespace ui {
namespace {
// T needs from, to and duration members. A null object yields null, so callers must check the
// result before using it.
template <class T, class V>
T* addTween(GameObject* g, V from, V to, float duration) {
    if (!g) return nullptr;
    T* t = g->addComponent<T>();
    t->from = from;
    t->to = to;
    t->duration = duration;
    // Left disabled so the caller can set curve, delay or listeners first; play starts it.
    t->setEnabled(false);
    return t;
}
}  // namespace
TweenPosition* addTweenPosition(GameObject* g, Vec3 from, Vec3 to, float d) { return addTween<TweenPosition>(g, from, to, d); }
TweenScale* addTweenScale(GameObject* g, Vec3 from, Vec3 to, float d) { return addTween<TweenScale>(g, from, to, d); }
TweenRotation* addTweenRotation(GameObject* g, float from, float to, float d) { return addTween<TweenRotation>(g, from, to, d); }
TweenAlpha* addTweenAlpha(GameObject* g, float from, float to, float d) { return addTween<TweenAlpha>(g, from, to, d); }
}  // namespace ui

}  // namespace td
