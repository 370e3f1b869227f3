#pragma once
// "Save clip" on the results: the launch replayed at full speed and silent behind a progress
// bar, its view drawn off-screen every other step (30 frames a second of the launch as it
// played) into an animated WebP in `<data folder>/clips/`, then the results again with a
// note saying where the file went. The component sits on the clip's progress panel.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/core/ReplayRecord.h"

namespace td {

class AnimatedWebpWriter;
class EndgameUIController;
class Label;
class UiSprite;

class LaunchClip : public Component {
    TD_COMPONENT(LaunchClip, Component)
public:
    Ref<UiSprite> fill;
    Ref<Label> percent;
    Ref<EndgameUIController> results;
    // The clip's width in pixels (its height follows the screen) and frames a second.
    int32_t width = 640;
    int32_t fps = 30;

    static void reflect(TypeBuilder<LaunchClip>& t);
    void onDestroy() override;

    // Films the replay of `r` (the launch just seen).
    void start(const ReplayRecord& r);
    // Stops filming; the replay runs on to its end unseen and nothing is written.
    void cancel();
    bool running() const { return writer_ != nullptr; }
    // The file the last clip went to ("" when it failed or was cancelled).
    const std::string& lastPath() const { return lastPath_; }

    // The clip's file name for a launch: "<level or map>-<date>-<time>.webp".
    static std::string fileName(const ReplayRecord& r);

private:
    void frame(int64_t step);
    void ended();
    void release();
    void showProgress(double share);

    std::unique_ptr<AnimatedWebpWriter> writer_;
    int w_ = 0, h_ = 0;
    int64_t launch_ = 0, end_ = 1;
    int64_t frames_ = 0;
    std::string path_, lastPath_;
};

}  // namespace td
