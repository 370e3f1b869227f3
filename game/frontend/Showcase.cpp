#include "game/frontend/Showcase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/base/Reflect.h"
#include "engine/base/Time.h"
#include "engine/platform/Gestures.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Text.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/CameraGestures.h"
#include "engine/ui/SceneFile.h"

namespace td {

// Flies its object along a figure of eight and turns it to face where it goes.
class ShowcaseFlyer : public Component {
    TD_COMPONENT(ShowcaseFlyer, Component)
public:
    // With these defaults the path spans x from 3.6 to 9.0 and y from 4.0 to 4.9.
    Vec2 center{6.3f, 4.45f};
    Vec2 radius{2.7f, 0.45f};
    float speed = 0.9f;  // radians of the path per second
    static void reflect(TypeBuilder<ShowcaseFlyer>& t) {
        t.field("center", &ShowcaseFlyer::center).field("radius", &ShowcaseFlyer::radius).field("speed", &ShowcaseFlyer::speed);
    }
    void update() override {
        // The angle comes from the total time, not from a running sum, so changing speed in
        // mid-flight makes the object jump along its path. At 0.9 one full figure takes about 7
        // seconds.
        const float a = static_cast<float>(Time::time()) * speed;
        // The vertical sine runs at twice the horizontal rate, which crosses the path over itself
        // at the center: a = 0 and a = pi both give the center, a = pi/2 the right-hand end.
        const Vec2 p = center + Vec2(std::sin(a) * radius.x, std::sin(2 * a) * radius.y);
        // The derivative of the path by a. The factor speed is left out because only the direction
        // is used, which holds for a positive speed. At a = 0 it is (2.7, 0.9), a heading of about
        // 18 degrees.
        const Vec2 v(std::cos(a) * radius.x, 2 * std::cos(2 * a) * radius.y);
        transform()->setPosition({p.x, p.y, 0});
        transform()->setEulerZ(std::atan2(v.y, v.x) * kRad2Deg);
    }
};
TD_REGISTER_COMPONENT(ShowcaseFlyer)

// Turns its object at a constant rate.
class ShowcaseSpinner : public Component {
    TD_COMPONENT(ShowcaseSpinner, Component)
public:
    float degreesPerSecond = 90;
    static void reflect(TypeBuilder<ShowcaseSpinner>& t) { t.field("degreesPerSecond", &ShowcaseSpinner::degreesPerSecond); }
    void update() override { transform()->setEulerZ(transform()->localEulerZ() + degreesPerSecond * Time::deltaTime()); }
};
TD_REGISTER_COMPONENT(ShowcaseSpinner)

// Shows the game's effect prefabs one after another at its position.
class ShowcaseEffects : public Component {
    TD_COMPONENT(ShowcaseEffects, Component)
public:
    float interval = 1.4f;
    float scale = 0.55f;  // the effects are sized for a zoomed-out gameplay camera
    static void reflect(TypeBuilder<ShowcaseEffects>& t) {
        t.field("interval", &ShowcaseEffects::interval).field("scale", &ShowcaseEffects::scale);
    }
    void start() override {
        // The interval is read once, here; changing the field later does not alter the running
        // timer.
        invoke([this] { showNext(); }, 0.2f, interval);
    }

private:
    void showNext() {
        static const char* const kEffects[] = {"Effects/Explosion", "Effects/Blood", "Effects/Gears",
                                               "Effects/Dust", "Effects/MeteorDust", "Effects/SmallExplosion"};
        // The 6 must match the length of kEffects. The counter moves on before the load, so a
        // prefab that fails to load costs one turn and the next call tries the following one.
        const char* path = kEffects[next_++ % 6];
        if (GameObject* templ = Resources::load(path)) {
            GameObject* fx = instantiate(templ, transform()->position(), rotationZ(0));
            for (ParticleSystem* p : fx->getComponentsInChildren<ParticleSystem>()) {
                // Size and speed shrink together, so the burst keeps its shape at a smaller scale.
                // The change is made on the spawned copy, after instantiate.
                p->size *= scale;
                p->speed *= scale;
            }
            // Lifetime and interval overlap: at 1.4 s between spawns and 3 s of life, up to three
            // effects are alive together.
            destroy(fx, 3.0f);
        }
    }
    int next_ = 0;
};
TD_REGISTER_COMPONENT(ShowcaseEffects)

// Pinches and drags on the open sky move the camera (CameraGestures on the same object, as
// the map editor's view moves); this writes what the last gesture did under the title.
class ShowcaseGestureView : public Component {
    TD_COMPONENT(ShowcaseGestureView, Component)
public:
    Ref<Label> readout;
    static void reflect(TypeBuilder<ShowcaseGestureView>& t) { t.field("readout", &ShowcaseGestureView::readout).required(); }
    void start() override {
        if (auto* view = getComponent<CameraGestures>())
            view->OnGesture.subscribe(this, [this](const GestureEvent& e) { tell(e); });
    }

private:
    static constexpr float kHome = 5.4f;  // the half-height the scene starts with

    void tell(const GestureEvent& e) {
        switch (e.type) {
            case GestureType::DragEnd:
                say("Dragged " + std::to_string(static_cast<int>(std::lround(glm::length(e.delta)))) + " px");
                break;
            case GestureType::Tap: say("Tap"); break;
            case GestureType::Hold: say("Hold"); break;
            case GestureType::Pinch:
                if (auto* cam = getComponent<Camera>()) {
                    char buf[48];
                    std::snprintf(buf, sizeof buf, "Zoom %d%%", static_cast<int>(std::lround(kHome / cam->orthographicSize * 100)));
                    say(buf);
                }
                break;
            default: break;
        }
    }
    void say(const std::string& text) {
        if (Label* l = readout.get()) l->text = text;
    }
};
TD_REGISTER_COMPONENT(ShowcaseGestureView)


void registerShowcaseScene() { SceneFile::registerScene("Showcase"); }

}  // namespace td
