#pragma once
// SDL start-up and the per-frame event pump shared by the window and headless runs.
#include <cstdint>
#include <optional>

namespace td {

namespace platform {
// Starts SDL subsystems (SDL counts nested starts). Logs and returns false on failure.
bool initSdl(uint32_t subsystems);
void quitSdl(uint32_t subsystems);
// Monotonic real seconds since an arbitrary origin.
double realSeconds();
}  // namespace platform

// Whether the app is in the background: minimised, hidden, without focus or sent to the
// background by the system. Reports a change once, with the real seconds spent away.
class AppPauseTracker {
public:
    enum class Signal { FocusLost, FocusGained, Minimized, Restored, Hidden, Shown, EnterBackground, EnterForeground };
    struct Notice {
        bool paused;
        double secondsAway;  // 0 when pausing
    };
    std::optional<Notice> signal(Signal s, double nowSeconds);
    bool paused() const { return paused_; }

private:
    bool focused_ = true, minimized_ = false, hidden_ = false, background_ = false;
    bool paused_ = false;
    double pausedAt_ = 0;
};

// Polls every pending SDL event: input goes to Input, window events to the current
// Window, quit requests to World::requestQuit(), background and return to
// World::notifyApplicationPause(). Returns false once a quit has been requested.
bool pumpEvents();

}  // namespace td
