#pragma once
// A map's thumbnail: the editor camera framed on the map's bounds, rendered off-screen
// (with a window or headless) into a square picture without the editor's panels.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/render/Image.h"

namespace td {

class ScreenshotHandle : public Component {
    TD_COMPONENT(ScreenshotHandle, Component)
public:
    static inline ScreenshotHandle* instance = nullptr;
    Ref<GameObject> canvas;  // the editor's panels (the capture never draws them)
    Ref<GameObject> bg;      // the background shown for the capture, hidden after it
    int32_t levelCurrent = 0;

    static void reflect(TypeBuilder<ScreenshotHandle>& t);
    void awake() override;
    void onDestroy() override;

    // Renders map `level`'s thumbnail of width x height pixels framing the rectangle and
    // returns it (empty when nothing could be rendered); the caller saves it, as PNG, with
    // the rest of the save. The camera is put back as it was.
    Image ScreenShot(int32_t width, int32_t height, int32_t level, float boundXmin, float boundXmax,
                           float boundYmin, float boundYmax);
    // The half-height that fits the whole rectangle into a width x height picture.
    static float captureSize(int32_t width, int32_t height, float boundXmin, float boundXmax, float boundYmin,
                             float boundYmax);
};

}  // namespace td
