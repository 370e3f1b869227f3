#pragma once
// An orthographic camera looking along +z at the game's plane.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/render/Affine.h"
#include "engine/render/Renderer.h"

namespace td {

class Camera : public Component {
    TD_COMPONENT(Camera, Component)
public:
    enum ClearFlags { SolidColor = 0, Nothing = 1 };

    float orthographicSize = 5;  // half the visible height, world units
    float depth = 0;             // cameras draw lowest depth first
    Color backgroundColor{0.53f, 0.81f, 0.98f, 1};
    ClearFlags clearFlags = SolidColor;
    Vec2 viewportPosition{0, 0};  // 0..1 of the output, from the top-left
    Vec2 viewportSize{1, 1};
    int cullingMask = -1;         // layers drawn (bit per layer)

    static void reflect(TypeBuilder<Camera>& t) {
        t.field("orthographicSize", &Camera::orthographicSize)
            .field("depth", &Camera::depth)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("clearFlags", &Camera::clearFlags)
            .field("viewportPosition", &Camera::viewportPosition)
            .field("viewportSize", &Camera::viewportSize)
            .field("cullingMask", &Camera::cullingMask);
    }

    // The camera tagged "MainCamera", else the enabled camera of lowest depth; null if none.
    static Camera* main();
    // Enabled cameras in drawing order (depth, then creation).
    static std::vector<Camera*> allCameras();
    static void allCameras(std::vector<Camera*>& out);  // the same into `out` (kept storage)

    // The output this camera draws into: the current renderer, unless set (captures, tests).
    void setTargetSize(int w, int h) {
        targetW_ = w;
        targetH_ = h;
    }
    int targetWidthOverride() const { return targetW_; }
    int targetHeightOverride() const { return targetH_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The viewport in output pixels.
    Rect pixelRect() const;
    float aspect() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;

    // Screen pixels (origin top-left, y down); z is the distance in front of the camera.
    Vec3 worldToScreen(const Vec3& world) const;
    Vec3 screenToWorld(const Vec3& screen) const;
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 screen) const;
    // World (x, y) to screen pixels.
    Affine2 worldToScreenMatrix() const;
    // The world rectangle the camera sees (min, max), ignoring rotation.
    void visibleBounds(Vec2& lo, Vec2& hi) const;

    void onEnable() override;
    void onDisable() override;
    ~Camera() override;

private:
    int targetW_ = 0, targetH_ = 0;
    uint64_t seq_ = 0;
};

}  // namespace td
