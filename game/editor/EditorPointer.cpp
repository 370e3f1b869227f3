/*
 * Turns the gesture layer's single pointer into a phase, a screen or map point and the objects
 * under it, and matches the names of those objects against word lists. It is stateless except for
 * the camera permission, kept in `isZoom` of a live PinchAndZoom and in a file-level flag, plus a
 * count of palette drags. While that count is above zero, a request to allow camera input is
 * stored as a refusal.
 */
#include "game/editor/EditorPointer.h"

#include <array>

#include "engine/platform/Gestures.h"
#include "engine/render/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/UiHit.h"
#include "engine/ui/WorldPick.h"
#include "game/editor/PinchAndZoom.h"

namespace td {

namespace {
constexpr std::array<std::string_view, 13> kUiWords = {
    "Item",          "Ragling",          "Button_Tab", "Button_Realize", "Button_Delete",
    "Button_Duplicate", "Button_Rotate", "PanelMapname", "PanelName",   "Scale",
    "Rotate",        "PanelBonusItem",   "SliderChangeOrtho"};
constexpr std::array<std::string_view, 12> kDollWords = {
    "Item",          "Ragling",       "Button_Tab", "Button_Realize", "Button_Delete", "Button_Duplicate",
    "Button_Rotate", "PanelMapname",  "PanelName",  "Scale",          "Rotate",        "SliderChangeOrtho"};
constexpr std::array<std::string_view, 8> kCameraWords = {
    "Item", "Ragling", "Button_Tab", "Button_Rotate", "Button_Realize", "Button_Delete", "Button_Duplicate",
    "SliderChangeOrtho"};

bool gCameraInput = true;  // used while no editor camera component is in the scene
int gListHolds = 0;        // palette lists being dragged
}  // namespace

EditorPhase EditorPointer::phase() {
    switch (Gestures::pointer().phase) {
        case PointerPhase::Pressed: return EditorPhase::Pressed;
        case PointerPhase::Held: return EditorPhase::Held;
        case PointerPhase::Released:
        case PointerPhase::Canceled: return EditorPhase::Released;
        case PointerPhase::None: break;
    }
    return EditorPhase::None;
}

Vec2 EditorPointer::screen() { return Gestures::pointer().position; }

Vec3 EditorPointer::worldPointAt(Vec2 s) {
    Camera* cam = Camera::main();
    // With no main camera the pixel coordinates pass through as world coordinates, so callers get
    // a point rather than an error.
    if (!cam) return {s.x, s.y, 0};
    const Vec2 w = cam->screenToWorld(s);
    return {w.x, w.y, 0};
}

Vec3 EditorPointer::worldPoint() { return worldPointAt(screen()); }

std::vector<GameObject*> EditorPointer::objectsUnder() {
    // The dialog test looks at the last widget, so it must run before colliders are appended to
    // the same list.
    std::vector<GameObject*> out = UiHit::widgetsUnder(screen());
    // A modal dialog swallows the press: nothing of the map beneath answers.
    if (!out.empty())
        if (const Dialog* d = out.back()->getComponent<Dialog>(); d && d->enabled() && d->modal) return out;
    if (const Camera* cam = Camera::main())
        for (Collider* c : pickColliders(*cam, screen()))
            if (c && c->gameObject()) out.push_back(c->gameObject());
    return out;
}

std::vector<std::string> EditorPointer::namesOf(const std::vector<GameObject*>& objects) {
    std::vector<std::string> names;
    names.reserve(objects.size());
    // A null object yields an empty name, so names[i] still belongs to objects[i]; an empty name
    // matches none of the words.
    for (GameObject* g : objects) names.push_back(g ? g->name : std::string());
    return names;
}

bool EditorPointer::contains(std::string_view name, std::span<const std::string_view> words) {
    for (std::string_view w : words)
        if (name.find(w) != std::string_view::npos) return true;
    return false;
}

bool EditorPointer::anyContains(const std::vector<std::string>& names, std::span<const std::string_view> words) {
    for (const std::string& n : names)
        if (contains(n, words)) return true;
    return false;
}

std::span<const std::string_view> EditorPointer::uiWords() { return kUiWords; }
std::span<const std::string_view> EditorPointer::dollWords() { return kDollWords; }
std::span<const std::string_view> EditorPointer::cameraWords() { return kCameraWords; }

bool EditorPointer::cameraInput() {
    if (PinchAndZoom* p = PinchAndZoom::instance) return p->isZoom;
    return gCameraInput;
}

void EditorPointer::setCameraInput(bool allowed) {
    // The result goes to both stores, so the fallback flag is right if the camera component later
    // disappears.
    if (gListHolds > 0) allowed = false;
    if (PinchAndZoom* p = PinchAndZoom::instance) p->isZoom = allowed;
    gCameraInput = allowed;
}

void EditorPointer::holdCameraForList(bool hold) {
    // This only counts; the flag changes at the next setCameraInput. After two holds and one
    // release the count is 1, so setCameraInput(true) still stores false. A surplus release stops
    // at 0.
    gListHolds += hold ? 1 : -1;
    if (gListHolds < 0) gListHolds = 0;
}

}  // namespace td
