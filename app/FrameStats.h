#pragma once
// The frame-time overlay: frame time, the physics part of it, draw calls and bodies, in the
// top-left corner, refreshed four times a second (averages over that time). F3 shows and
// hides it; --stats starts with it shown.
#include <chrono>
#include <cstdint>
#include <string>

namespace td {
class Renderer;
}

namespace td::app {

class FrameStats {
public:
    FrameStats(Renderer* renderer, bool shown);
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    void toggle() { shown_ = !shown_; }
    bool shown() const { return shown_; }
    // After each frame: its real seconds.
    void frameDone(double seconds);
    const std::string& text() const { return text_; }

private:
    Renderer* renderer_;
    int overlay_ = -1;
    bool shown_;
    double frameSum_ = 0, physicsSum_ = 0, since_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    int frames_ = 0;
    int64_t stepsSeen_ = 0;
    std::string text_;
};

}  // namespace td::app
