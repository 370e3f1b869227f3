/*
 * Keeps a list of the enabled cameras and converts between world units and output pixels. Cameras
 * enter the list in onEnable and leave it in onDisable or the destructor, so the raw pointers
 * there don't outlive their objects. The conversions build on one another: the pixel size gives
 * pixelRect, its height gives pixelsPerUnit, and both feed worldToScreenMatrix, which the point
 * conversions and visibleBounds use. A target size set on the camera therefore changes every
 * result here.
 */
#include "engine/render/Camera.h"

#include <algorithm>

namespace td {

TD_REGISTER_COMPONENT(Camera)

namespace {
std::vector<Camera*>& registry() {
    static std::vector<Camera*> v;
    return v;
}
uint64_t nextSeq = 1;
}  // namespace

void Camera::onEnable() {
    // The number is given once and kept through later disabling, so toggling a camera doesn't
    // change its place among cameras of equal depth. Zero means not numbered yet.
    if (!seq_) seq_ = nextSeq++;
    auto& v = registry();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Camera::onDisable() { std::erase(registry(), this); }

Camera::~Camera() { std::erase(registry(), this); }

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    allCameras(out);
    return out;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : registry())
        if (c->isActiveAndEnabled() && !c->destroyPending() && !c->gameObject()->destroyPending()) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->seq_ < b->seq_;
    });
}

Camera* Camera::main() {
    auto all = allCameras();
    // The list is sorted, so if several cameras carry the tag, the one of lowest depth wins.
    for (Camera* c : all)
        if (c->gameObject()->compareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

int Camera::pixelWidth() const {
    if (targetW_ > 0) return targetW_;
    if (Renderer* r = Renderer::current()) return r->width();
    return 1920;
}

int Camera::pixelHeight() const {
    if (targetH_ > 0) return targetH_;
    if (Renderer* r = Renderer::current()) return r->height();
    return 1080;
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    const Vec2 p = glm::clamp(Vec2(finiteOr(viewportPosition.x, 0), finiteOr(viewportPosition.y, 0)), Vec2(0), Vec2(1));
    Vec2 s = glm::clamp(Vec2(finiteOr(viewportSize.x, 1), finiteOr(viewportSize.y, 1)), Vec2(0), Vec2(1));
    // The size is cut to what remains beyond the position, which keeps the viewport inside the
    // output: position 0.75 with size 0.5 leaves 0.25.
    s = glm::min(s, Vec2(1) - p);
    return {p.x * w, p.y * h, s.x * w, s.y * h};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.h > 0 ? r.w / r.h : 1.0f;
}

float Camera::pixelsPerUnit() const {
    // The sign is dropped and zero becomes 1e-4, so the division below stays finite. Size 5 in a
    // viewport 1080 pixels high gives 1080 / 10 = 108 pixels per unit.
    const float size = std::isfinite(orthographicSize) ? std::max(std::abs(orthographicSize), 1e-4f) : 5.0f;
    const Rect r = pixelRect();
    return std::max(r.h, 1.0f) / (2.0f * size);
}

Affine2 Camera::worldToScreenMatrix() const {
    const Rect r = pixelRect();
    const float ppu = pixelsPerUnit();
    Vec3 pos = transform()->position();
    if (!isFinite(pos)) pos = Vec3(0);
    const float rot = finiteOr(transform()->eulerZ(), 0);
    // Read from right to left: move the camera to the origin, undo its rotation, scale with y
    // flipped, then shift to the viewport's centre. In a full 1920 x 1080 view at 108 pixels per
    // unit, with an unrotated camera at the origin, world (1, 1) lands on (1068, 432).
    return Affine2::translate({r.x + r.w * 0.5f, r.y + r.h * 0.5f}) * Affine2::scale({ppu, -ppu}) *
           Affine2::rotate(-rot) * Affine2::translate({-pos.x, -pos.y});
}

Vec2 Camera::worldToScreen(Vec2 world) const { return worldToScreenMatrix().apply(world); }
Vec2 Camera::screenToWorld(Vec2 screen) const { return worldToScreenMatrix().inverse().apply(screen); }

Vec3 Camera::worldToScreen(const Vec3& world) const {
    const Vec2 s = worldToScreen(Vec2(world));
    return {s.x, s.y, world.z - transform()->position().z};
}

Vec3 Camera::screenToWorld(const Vec3& screen) const {
    const Vec2 w = screenToWorld(Vec2(screen));
    return {w.x, w.y, transform()->position().z + screen.z};
}

void Camera::visibleBounds(Vec2& lo, Vec2& hi) const {
    const Rect r = pixelRect();
    const Affine2 inv = worldToScreenMatrix().inverse();
    lo = Vec2(1e30f);
    hi = Vec2(-1e30f);
    // Under a rotated camera any corner may be the extreme one, so the box is grown over all four.
    for (Vec2 c : {Vec2(r.x, r.y), Vec2(r.x + r.w, r.y), Vec2(r.x, r.y + r.h), Vec2(r.x + r.w, r.y + r.h)}) {
        const Vec2 w = inv.apply(c);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
}

}  // namespace td
