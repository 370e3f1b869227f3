#include "game/editor/ScreenshotHandle.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"

namespace td {

TD_REGISTER_COMPONENT(ScreenshotHandle)

void ScreenshotHandle::reflect(TypeBuilder<ScreenshotHandle>& t) {
    t.field("canvas", &ScreenshotHandle::canvas).field("bg", &ScreenshotHandle::bg).field("levelCurrent", &ScreenshotHandle::levelCurrent);
}

void ScreenshotHandle::awake() {
    if (!instance) instance = this;
}

void ScreenshotHandle::onDestroy() {
    if (instance == this) instance = nullptr;
}

float ScreenshotHandle::captureSize(int32_t width, int32_t height, float boundXmin, float boundXmax, float boundYmin,
                                    float boundYmax) {
    const float w = boundXmax - boundXmin, h = boundYmax - boundYmin;
    const float picture = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    float size = (h > 0 && w / h <= picture) ? h / 2 : w * static_cast<float>(height) / static_cast<float>(width) / 2;
    // An empty rectangle (a map with nothing placed) still shows something around the origin.
    if (!std::isfinite(size) || size < 1) size = std::max(std::isfinite(size) ? size : 0.0f, 1.0f);
    return size;
}

Image ScreenshotHandle::ScreenShot(int32_t width, int32_t height, int32_t level, float boundXmin, float boundXmax,
                                   float boundYmin, float boundYmax) {
    // The capture draws the camera's own renderers, never the screen's canvas, so the canvas
    // stays as it is (hiding and showing it would rebuild the whole interface for nothing).
    levelCurrent = level;
    Image picture;
    Camera* cam = Camera::main();
    if (cam && width > 0 && height > 0) {
        Transform* t = cam->transform();
        const float oldSize = cam->orthographicSize;
        const Vec3 oldPos = t->position();
        t->setPosition({(boundXmin + boundXmax) / 2, (boundYmin + boundYmax) / 2, oldPos.z});
        cam->orthographicSize = captureSize(width, height, boundXmin, boundXmax, boundYmin, boundYmax);
        picture = captureCamera(*cam, width, height);
        cam->orthographicSize = oldSize;
        t->setPosition(oldPos);
    }
    if (picture.empty()) log::error("Map " + std::to_string(level) + ": no thumbnail could be rendered");
    if (bg) bg->setActive(false);
    return picture;
}

}  // namespace td
