#pragma once
// Tweens: a value of the object (local position, scale, rotation, alpha) moved from
// `from` to `to` over `duration` seconds after `delay`, shaped by a curve, in game time
// (stops at time scale 0) or real time.
//
// A tween plays while it is enabled: playForward()/playReverse() enable it, and it
// disables itself when a one-shot play reaches its end (then onFinished is raised). An
// enabled tween in a template plays on its own when the object starts; templates whose
// tweens are started by code set "enabled": false. Several tweens may sit on one object.
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

enum class TweenCurve { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BackIn = 4, BackOut = 5, BounceOut = 6 };
enum class TweenStyle { Once = 0, Loop = 1, PingPong = 2 };

class Tween : public Component {
    TD_COMPONENT(Tween, Component)
public:
    float duration = 1;
    float delay = 0;
    TweenCurve curve = TweenCurve::Linear;
    // When set, a piecewise linear curve through these (time, value) points, times in 0..1.
    std::vector<Vec2> curveKeys;
    TweenStyle style = TweenStyle::Once;
    // Counts real seconds (menus that must not slow down with the game).
    bool realTime = false;

    Event<> onFinished;

    static void reflect(TypeBuilder<Tween>& t);

    // Back to the start (the `from` value, applied at once); the delay counts again.
    void resetToBeginning();
    // Jumps to the end (the `to` value).
    void resetToEnd();
    void playForward() { play(true); }
    void playReverse() { play(false); }
    void play(bool forward);
    // Stops where it is.
    void stop() { setEnabled(false); }

    // 0 at `from`, 1 at `to`.
    float factor() const { return factor_; }
    // Applies the value at `f` (0..1) without playing.
    void sample(float f);
    int direction() const { return direction_; }
    bool isPlaying() const { return enabled(); }

    // The curve's value at t in 0..1.
    static float evaluate(TweenCurve c, float t);
    float evaluate(float t) const;

    void update() override;

protected:
    // Applies the eased value: lerp(from, to, e).
    virtual void apply(float e) = 0;

private:
    float factor_ = 0;
    int direction_ = 1;
    bool started_ = false;
    float delayLeft_ = 0;
};

class TweenPosition : public Tween {
    TD_COMPONENT(TweenPosition, Tween)
public:
    Vec3 from{0, 0, 0}, to{0, 0, 0};
    static void reflect(TypeBuilder<TweenPosition>& t);

protected:
    void apply(float e) override;
};

class TweenScale : public Tween {
    TD_COMPONENT(TweenScale, Tween)
public:
    Vec3 from{1, 1, 1}, to{1, 1, 1};
    static void reflect(TypeBuilder<TweenScale>& t);

protected:
    void apply(float e) override;
};

// Degrees about z; 0 to 180 turns counter-clockwise, 180 back to 0 turns back.
class TweenRotation : public Tween {
    TD_COMPONENT(TweenRotation, Tween)
public:
    float from = 0, to = 0;
    static void reflect(TypeBuilder<TweenRotation>& t);

protected:
    void apply(float e) override;
};

// The alpha of the object's widget (and so of its whole subtree).
class TweenAlpha : public Tween {
    TD_COMPONENT(TweenAlpha, Tween)
public:
    float from = 1, to = 1;
    static void reflect(TypeBuilder<TweenAlpha>& t);

protected:
    void apply(float e) override;
};

namespace ui {
// Adds a tween that waits to be played (disabled), with its ends and duration.
TweenPosition* addTweenPosition(GameObject* g, Vec3 from, Vec3 to, float duration);
TweenScale* addTweenScale(GameObject* g, Vec3 from, Vec3 to, float duration);
TweenRotation* addTweenRotation(GameObject* g, float from, float to, float duration);
TweenAlpha* addTweenAlpha(GameObject* g, float from, float to, float duration);
}  // namespace ui

}  // namespace td
