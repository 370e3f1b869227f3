#pragma once
// Base of everything a camera draws in the world (sprites, particles, trails, meshes,
// world text). Drawn in order of sortingOrder, then depth (farther z first), then
// creation order.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/render/Affine.h"
#include "engine/render/Renderer.h"

namespace td {

class Camera;

struct RenderContext {
    Renderer& renderer;
    Camera* camera;         // null when an object is drawn on its own (pictures of templates)
    Affine2 worldToScreen;  // world (x, y) to output pixels
    float pixelsPerUnit;    // screen pixels per world unit
    Vec2 viewLo, viewHi;    // world rectangle in view
};

class Drawable : public Component {
    TD_COMPONENT(Drawable, Component)
public:
    int sortingOrder = 0;

    static void reflect(TypeBuilder<Drawable>& t) { t.field("sortingOrder", &Drawable::sortingOrder); }

    virtual void draw(RenderContext& ctx) = 0;
    // World bounds for culling; false means "always draw".
    virtual bool worldBounds(Vec2& /*lo*/, Vec2& /*hi*/) const { return false; }
    // Distance along the view (world z of the object).
    float sortDepth() const;
    uint64_t sequence() const { return seq_; }

    // Enabled drawables of live, active objects, in registration order.
    static const std::vector<Drawable*>& all();

    void onEnable() override;
    void onDisable() override;
    ~Drawable() override;

private:
    uint64_t seq_ = 0;
};

// Fills `out` with what the camera sees, in drawing order.
void collectDrawables(const Camera& cam, std::vector<Drawable*>& out);

}  // namespace td
