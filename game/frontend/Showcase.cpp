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
#include "engine/ui/UiHit.h"
#include "game/frontend/ShowcaseUi.h"

namespace td {

// Flies its object along a figure of eight and turns it to face where it goes.
class ShowcaseFlyer : public Component {
    TD_COMPONENT(ShowcaseFlyer, Component)
public:
    Vec2 center{6.3f, 4.45f};
    Vec2 radius{2.7f, 0.45f};
    float speed = 0.9f;  // radians of the path per second
    static void reflect(TypeBuilder<ShowcaseFlyer>& t) {
        t.field("center", &ShowcaseFlyer::center).field("radius", &ShowcaseFlyer::radius).field("speed", &ShowcaseFlyer::speed);
    }
    void update() override {
        const float a = static_cast<float>(Time::time()) * speed;
        const Vec2 p = center + Vec2(std::sin(a) * radius.x, std::sin(2 * a) * radius.y);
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
        invoke([this] { showNext(); }, 0.2f, interval);
    }

private:
    void showNext() {
        static const char* const kEffects[] = {"Effects/Explosion", "Effects/Blood", "Effects/Gears",
                                               "Effects/Dust", "Effects/MeteorDust", "Effects/SmallExplosion"};
        const char* path = kEffects[next_++ % 6];
        if (GameObject* templ = Resources::load(path)) {
            GameObject* fx = instantiate(templ, transform()->position(), rotationZ(0));
            for (ParticleSystem* p : fx->getComponentsInChildren<ParticleSystem>()) {
                p->size *= scale;
                p->speed *= scale;
            }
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
    static void reflect(TypeBuilder<ShowcaseGestureView>& t) { t.field("readout", &ShowcaseGestureView::readout); }
    void start() override {
        if (GameObject* r = readout ? nullptr : findObject("GestureReadout")) readout = r->getComponent<Label>();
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

namespace {

GameObject* place(Scene& scene, const std::string& name, Vec3 pos) {
    GameObject* g = createObject(name, &scene);
    g->transform()->setPosition(pos);
    return g;
}

SpriteRenderer* spriteAt(Scene& scene, const std::string& sprite, Vec2 pos, float height, int order = 0) {
    GameObject* g = place(scene, sprite, {pos.x, pos.y, 0});
    auto* s = g->addComponent<SpriteRenderer>();
    s->sprite = sprite;
    s->sortingOrder = order;
    // Keep the sprite's own proportions at the asked height.
    const Vec2 natural = s->localSize();
    if (natural.y > 0) s->size = natural * (height / natural.y);
    return s;
}

TextRenderer* textAt(Scene& scene, const std::string& name, const std::string& text, Vec2 pos, float size, Color c) {
    GameObject* g = place(scene, name, {pos.x, pos.y, 0});
    auto* t = g->addComponent<TextRenderer>();
    t->text = text;
    t->size = size;
    t->color = c;
    t->outline = size * 0.07f;
    t->outlineColor = Color(0.1f, 0.12f, 0.18f, 1);
    t->sortingOrder = 40;
    return t;
}

}  // namespace

Camera* addShowcaseCamera(Scene& scene) {
    GameObject* g = place(scene, "Main Camera", {0, 0, -10});
    g->tag = "MainCamera";
    auto* cam = g->addComponent<Camera>();
    cam->orthographicSize = 5.4f;  // 100 pixels per unit at 1080 lines
    cam->backgroundColor = Color(0.53f, 0.81f, 0.98f, 1);
    return cam;
}

void addShowcaseBackdrop(Scene& scene) {
    // The map editor's grid: one textured quad per cell.
    GameObject* grid = place(scene, "Grid", {0, 0, 5});
    auto* mesh = grid->addComponent<MeshRenderer>();
    mesh->buildGrid(24, 14, 1);
    mesh->sprite = "grid_cell";
    mesh->sortingOrder = -100;
    // A sunset wash over the lower sky, by vertex colours.
    GameObject* glow = place(scene, "Glow", {0, -2.5f, 4});
    auto* g = glow->addComponent<MeshRenderer>();
    g->vertices = {{-12, 3, 0}, {12, 3, 0}, {12, -3, 0}, {-12, -3, 0}};
    g->colors = {{1, 1, 1, 0}, {1, 1, 1, 0}, {1, 0.85f, 0.55f, 0.55f}, {1, 0.75f, 0.5f, 0.55f}};
    g->triangles = {0, 1, 2, 0, 2, 3};
    g->sortingOrder = -90;
    // Level ground, in the one dark grey every level uses.
    auto* ground = spriteAt(scene, "rounded", {0, -5.2f}, 1);
    ground->gameObject()->name = "Ground";
    ground->size = {22, 1.2f};
    ground->color = Color(75 / 255.0f, 76 / 255.0f, 78 / 255.0f, 1);
}

void addShowcaseSprites(Scene& scene) {
    // A shelf along the ground: toggles, price buttons, icons.
    const char* shelf[] = {"btn_tieng_bat", "btn_tieng_tat", "btn_oc_sen", "ocsen", "coin", "star", "lock", "trophy", "gift"};
    float x = -9.0f;
    for (const char* name : shelf) {
        SpriteRenderer* s = spriteAt(scene, name, {x, -4.05f}, 0.9f, 10);
        x += s->size.x + 0.15f;
    }
    // The four price and reward buttons, two by two, up in the sky.
    const char* buttons[] = {"btn_xanh", "btn_xam", "btn_xanh_duong", "btn_honfg"};
    for (int i = 0; i < 4; ++i) spriteAt(scene, buttons[i], {-2.6f + (i % 2) * 1.5f, 4.95f - (i / 2) * 0.6f}, 0.5f, 10);
    // A gear turning above the power bar.
    SpriteRenderer* gear = spriteAt(scene, "gear", {0.3f, -3.65f}, 1.0f, 5);
    gear->gameObject()->addComponent<ShowcaseSpinner>()->degreesPerSecond = -60;
    // A power bar, filled, as the launch button shows it.
    GameObject* bar = place(scene, "PowerBar", {0.3f, -4.6f, 0});
    auto* frame = bar->addComponent<SpriteRenderer>();
    frame->sprite = "bar_frame";
    frame->size = {1.8f, 0.4f};
    frame->sortingOrder = 10;
    GameObject* fillObj = place(scene, "PowerFill", {0.3f, -4.6f, 0});
    auto* fill = fillObj->addComponent<SpriteRenderer>();
    fill->sprite = "bar";
    fill->size = {1.65f, 0.27f};
    fill->color = Color(1, 0.42f, 0.16f, 1);
    fill->filled = true;
    fill->fillAmount = 0.7f;
    fill->sortingOrder = 11;
}

void addShowcaseTexts(Scene& scene) {
    textAt(scene, "LatinText", "Tumbledoll", {4.8f, -4.15f}, 0.55f, Color(1, 0.85f, 0.2f, 1));
    textAt(scene, "CyrillicText", "Кукла летит!", {1.9f, 4.75f}, 0.5f, Color::white());
    textAt(scene, "ChineseText", "布娃娃飞起来了", {1.9f, 4.05f}, 0.5f, Color(1, 0.6f, 0.75f, 1));
}

void addShowcaseEffects(Scene& scene) {
    // A fountain of sparks that never stops, and the game's effects one by one beside it.
    GameObject* fountain = place(scene, "Fountain", {8.6f, -4.5f, 0});
    fountain->setActive(false);
    auto* p = fountain->addComponent<ParticleSystem>();
    p->looping = true;
    p->duration = 1;
    p->rateOverTime = 60;
    p->lifetime = {0.8f, 1.3f};
    p->speed = {5, 8};
    p->spread = 25;
    p->gravity = 0.45f;
    p->size = {0.12f, 0.22f};
    p->sprite = "circle";
    p->startColors = {Color(1, 0.9f, 0.3f, 1), Color(1, 0.5f, 0.2f, 1), Color(0.4f, 0.8f, 1, 1)};
    p->colorOverLife = {Color::white(), Color::white(), Color(1, 1, 1, 0)};
    p->sizeOverLife = {1, 0.4f};
    p->simulationSpace = ParticleSystem::World;
    p->sortingOrder = 30;
    fountain->setActive(true);

    place(scene, "Effects", {2.6f, -3.9f, 0})->addComponent<ShowcaseEffects>();
}

void addShowcaseTrail(Scene& scene) {
    GameObject* rocket = place(scene, "Rocket", {6.3f, 4.45f, 0});
    rocket->addComponent<ShowcaseFlyer>();
    auto* trail = rocket->addComponent<TrailRenderer>();
    trail->time = 0.8f;
    trail->startWidth = 0.32f;
    trail->endWidth = 0.02f;
    trail->startColor = Color(1, 0.85f, 0.35f, 1);
    trail->endColor = Color(1, 0.3f, 0.1f, 0);
    trail->minVertexDistance = 0.05f;
    trail->sortingOrder = 19;
    // The rocket itself: a body, a nose and fins, facing +x.
    auto part = [&](const char* name, const char* sprite, Vec2 at, Vec2 size, Color c, int order) {
        GameObject* g = createObject(name, &scene);
        g->transform()->setParent(rocket->transform(), false);
        g->transform()->setLocalPosition({at.x, at.y, 0});
        auto* s = g->addComponent<SpriteRenderer>();
        s->sprite = sprite;
        s->size = size;
        s->color = c;
        s->sortingOrder = order;
        return g;
    };
    part("Fins", "triangle", {-0.22f, 0}, {0.42f, 0.5f}, Color(0.91f, 0.25f, 0.18f, 1), 20)
        ->transform()->setLocalEulerZ(-90);
    part("Body", "rounded", {0, 0}, {0.7f, 0.26f}, Color(0.93f, 0.95f, 0.97f, 1), 21);
    part("Nose", "circle", {0.33f, 0}, {0.26f, 0.26f}, Color(0.91f, 0.25f, 0.18f, 1), 22);
}

void buildShowcase(Scene& scene) {
    GameObject* cam = addShowcaseCamera(scene)->gameObject();
    cam->addComponent<CameraGestures>();
    cam->addComponent<ShowcaseGestureView>();
    addShowcaseBackdrop(scene);
    addShowcaseSprites(scene);
    addShowcaseTexts(scene);
    addShowcaseEffects(scene);
    addShowcaseTrail(scene);
    addShowcaseUi(scene);
}

void registerShowcaseScene() { World::registerScene("showcase", buildShowcase); }

namespace {
// The game's objects are linked whole, so the scene is there wherever the game is.
[[maybe_unused]] const bool registered = (registerShowcaseScene(), true);
}  // namespace

}  // namespace td
