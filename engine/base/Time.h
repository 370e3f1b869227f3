#pragma once
// Engine time. Game time advances at the time scale; real time does not; physics
// runs at a fixed step of game time. Inside fixedUpdate, deltaTime() is the step.
#include <cstdint>

namespace td {

class Time {
public:
    // The scale game time runs at: 0 while a hold is on, else the scale last set.
    static float timeScale() { return holds_ > 0 ? 0.0f : timeScale_; }
    // The scale last set, whether or not a hold stops time now.
    static float scaleAsSet() { return timeScale_; }
    // Negative or non-finite scales are refused (left as they were).
    static void setTimeScale(float s);
    // A hold stops game time without touching the scale the game set: an advert holds it
    // while it shows, so a pause (scale 0) made meanwhile is still there when it lets go,
    // and slow motion is still slow. Holds count; a release without a hold does nothing.
    static void hold() { ++holds_; }
    static void release() {
        if (holds_ > 0) --holds_;
    }
    static int holds() { return holds_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static void setFixedDeltaTime(float dt);
    static double time() { return inFixedStep_ ? fixedTime_ : time_; }
    static double fixedTime() { return fixedTime_; }
    static double unscaledTime() { return unscaledTime_; }
    static double realtimeSinceStartup() { return unscaledTime_; }
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static int64_t frameCount() { return frameCount_; }
    static bool inFixedStep() { return inFixedStep_; }
    static int targetFrameRate() { return targetFrameRate_; }
    static void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Longest game-time frame; caps the number of physics steps after a stall.
    static float maximumDeltaTime() { return maximumDeltaTime_; }
    static void setMaximumDeltaTime(float dt);

    static void reset();

private:
    friend class World;
    static inline float timeScale_ = 1.0f;
    static inline int holds_ = 0;
    static inline float fixedDeltaTime_ = 1.0f / 60.0f;
    static inline float maximumDeltaTime_ = 1.0f / 3.0f;
    static inline double time_ = 0, fixedTime_ = 0, unscaledTime_ = 0;
    static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    static inline int64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
    static inline int targetFrameRate_ = 60;
};

}  // namespace td
