#pragma once
// Engine time. Game time advances at the time scale; real time does not; physics
// runs at a fixed step of game time. Inside fixedUpdate, deltaTime() is the step.
#include <cstdint>

namespace td {

class Time {
public:
    static float timeScale() { return timeScale_; }
    // Negative or non-finite scales are refused (left as they were).
    static void setTimeScale(float s);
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
    static inline float fixedDeltaTime_ = 1.0f / 60.0f;
    static inline float maximumDeltaTime_ = 1.0f / 3.0f;
    static inline double time_ = 0, fixedTime_ = 0, unscaledTime_ = 0;
    static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    static inline int64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
    static inline int targetFrameRate_ = 60;
};

}  // namespace td
