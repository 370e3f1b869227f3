/*
 * Adds up the real and physics time of finished frames and about four times a second turns the
 * averages into one line of text, which an overlay callback draws. The callback reads the object's
 * own text and shown flag, so the destructor has to remove it, and the renderer must outlive the
 * object.
 */
#include "app/FrameStats.h"

#include <box2d/box2d.h>

#include <chrono>
#include <cstdio>

#include "engine/base/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"

namespace td::app {

FrameStats::FrameStats(Renderer* renderer, bool shown) : renderer_(renderer), shown_(shown) {
    if (!renderer_) return;
    overlay_ = renderer_->addOverlay(1 << 20, [this](Renderer& r) {
        // Until the first refresh the text is empty and nothing is drawn.
        if (!shown_ || text_.empty()) return;
        const Rect box{8, 8, 760, 34};
        r.drawRect(box, Color{0, 0, 0, 0.55f});
        TextStyle s;
        s.size = 22;
        s.color = Color{0.85f, 1, 0.6f, 1};
        s.align = TextStyle::Left;
        r.drawText(text_, Rect{box.x + 10, box.y, box.w - 20, box.h}, s);
    });
}

FrameStats::~FrameStats() {
    if (renderer_ && overlay_ >= 0) renderer_->removeOverlay(overlay_);
}

void FrameStats::frameDone(double seconds) {
    // Box2D times each step itself; the steps of this frame count at the last one's cost.
    const int64_t steps = World::get().physicsStepCount();
    // Counting from zero keeps the difference positive: 3 steps after 500 seen give 3, not -497.
    if (steps < stepsSeen_) stepsSeen_ = 0;  // the world was reset
    const int64_t stepped = steps - stepsSeen_;
    stepsSeen_ = steps;
    // Box2D's profile is in milliseconds, the sum in seconds: 2 steps at 1.5 ms add 0.003.
    if (stepped > 0)
        physicsSum_ += static_cast<double>(stepped) * PhysicsWorld::get().world().GetProfile().step / 1000.0;
    frameSum_ += seconds;
    ++frames_;
    const auto now = std::chrono::steady_clock::now();
    if (frames_ == 1 && since_ == 0) last_ = now;
    since_ = std::chrono::duration<double>(now - last_).count();
    if (since_ < 0.25 || !shown_) return;
    last_ = now;
    char line[200];
    std::snprintf(line, sizeof line, "frame %.2f ms   physics %.2f ms   draw calls %d   bodies %zu   %.0f fps",
                  frameSum_ / frames_ * 1000, physicsSum_ / frames_ * 1000,
                  renderer_ ? renderer_->drawCallsLastFrame() : 0,
                  PhysicsWorld::get().bodyCount(), frames_ / since_);
    text_ = line;
    frameSum_ = physicsSum_ = since_ = 0;
    frames_ = 0;
}

}  // namespace td::app
