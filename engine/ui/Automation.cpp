/*
 * Plays a scripted scenario against the running game and writes the world out as JSON. Starting
 * one parses the text and hands the steps to a single Runner, which the World then calls at the
 * beginning of each frame. Steps act by injecting input, loading scenes or moving clocks, and they
 * look at the result through conditions evaluated on live objects. Input needs frames to take
 * effect, so steps are split into phases with a settling wait between them. A scenario that passes
 * or fails records its outcome and asks the World to quit, and the outcome stays readable until
 * another start or stop.
 */
#include "engine/ui/Automation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scenario.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiHit.h"
#include "engine/ui/Widget.h"

namespace td {

namespace fs = std::filesystem;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A name in double quotes, as messages show it.
std::string q(const std::string& s) { return "\"" + s + "\""; }

// By name or by path; a path may start at any active object, not only a root.
GameObject* findTarget(const std::string& nameOrPath) {
    // The whole string is tried first. Failing that, "Panel/Ok" is split at its first slash and
    // "Ok" is looked up under live objects named "Panel"; a string with no slash or a leading one
    // gives null.
    if (GameObject* g = findObject(nameOrPath)) return g;
    size_t slash = nameOrPath.find('/');
    if (slash == std::string::npos || slash == 0) return nullptr;
    std::string first = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
    GameObject* found = nullptr;
    World::get().forEachLiveObject([&](GameObject* g) {
        // Once a match is set the remaining visits do nothing, so the first one wins. Inactive
        // objects and those about to be destroyed are passed over at both ends of the path.
        if (found || g->name != first || !g->activeInHierarchy() || g->destroyPending()) return;
        if (GameObject* c = g->find(rest); c && c->activeInHierarchy() && !c->destroyPending()) found = c;
    });
    return found;
}

// References are written as paths, a component's with its type beside it, instead of the object's
// contents. That keeps the dump finite when objects refer to each other. Anything else, null
// included, becomes JSON null.
RefContext dumpRefs() {
    RefContext ctx;
    ctx.write = [](const Object* o) -> Json {
        if (auto* g = dynamic_cast<const GameObject*>(o)) return g->path();
        if (auto* c = dynamic_cast<const Component*>(o))
            return Json{{"object", c->gameObject()->path()}, {"type", c->typeName()}};
        return nullptr;
    };
    return ctx;
}

// Recurses through the children, so one call writes a whole subtree. Position, rotation and scale
// are local to the parent; objects and components waiting for destruction are left out.
OrderedJson dumpObject(const GameObject* g, const RefContext& ctx) {
    OrderedJson n;
    n["name"] = g->name;
    n["tag"] = g->tag;
    n["layer"] = g->layer;
    n["active"] = g->activeSelf();
    n["activeInHierarchy"] = g->activeInHierarchy();
    const Transform* t = g->transform();
    Vec3 p = t->localPosition(), s = t->localScale();
    n["position"] = {p.x, p.y, p.z};
    n["rotation"] = t->localEulerZ();
    n["scale"] = {s.x, s.y, s.z};
    // A widget without a canvas gets no screenRect or shown entry, so readers of the dump must
    // allow for their absence.
    if (const Widget* w = g->getComponent<Widget>(); w && w->canvas()) {
        Rect r = w->screenRect();
        n["screenRect"] = {r.x, r.y, r.w, r.h};
        n["shown"] = w->isShown();
    }
    OrderedJson comps = OrderedJson::array();
    for (const auto& c : g->components()) {
        // The Transform is skipped here because its pose has been written above.
        if (c.get() == t || c->destroyPending()) continue;
        OrderedJson cj;
        cj["type"] = c->typeName();
        cj["enabled"] = c->enabled();
        OrderedJson fields = OrderedJson::object();
        for (const FieldInfo* f : c->typeInfo().fields()) {
            Json v = f->toJson(*c, ctx);
            // toJson yields a Json, while the dump is built of OrderedJson, so the value is
            // converted by way of its text.
            fields[f->name] = OrderedJson::parse(v.dump());
        }
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    n["components"] = std::move(comps);
    OrderedJson kids = OrderedJson::array();
    for (const Transform* k : t->children())
        if (!k->gameObject()->destroyPending()) kids.push_back(dumpObject(k->gameObject(), ctx));
    n["children"] = std::move(kids);
    return n;
}

// Resolves a file name of a scenario inside the output folder; refuses names that would leave it.
bool outputPath(const std::string& outputDir, const std::string& name, fs::path& out, std::string& err) {
    fs::path rel(name);
    // The root name and root directory are tested as well because on Windows "C:file" and "/file"
    // are not absolute, yet joining either to the output folder would lose part or all of that
    // folder.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        err = "the file name " + q(name) + " must be relative (it is written under the output folder)";
        return false;
    }
    // One ".." part is enough to refuse the name, even where the path would end inside the folder,
    // as in "a/../b.png".
    for (const auto& part : rel)
        if (part == "..") {
            err = "the file name " + q(name) + " must not climb out of the output folder";
            return false;
        }
    out = outputDir.empty() ? rel : fs::path(outputDir) / rel;
    std::error_code ec;
    // Makes missing parent folders, so a scenario may name "shots/one.png" without preparing
    // "shots". A folder that exists already is no error.
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    if (ec) {
        err = "cannot create the folder " + q(out.parent_path().string()) + ": " + ec.message();
        return false;
    }
    return true;
}

// Writes to a neighbouring ".tmp" file and renames it over the target, so a failed write leaves
// any earlier file at `path` as it was. The temporary sits in the same folder because a rename
// cannot cross file systems.
bool writeWhole(const fs::path& path, const std::string& text, std::string& err) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The stream lives in its own block so that it is closed before the rename; Windows can
        // refuse to rename a file that is still open.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        // Flushed before the check, since a full disk may show up only when the buffer is written.
        f.flush();
        if (!f) {
            err = "cannot write " + q(path.string());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        err = "cannot write " + q(path.string());
        return false;
    }
    return true;
}

// Shown, and its centre on the screen and inside every clipping viewport above it.
bool onScreen(const Widget* w) {
    if (!w->isShown()) return false;
    Vec2 c = w->screenCenter(), screen = Canvas::screenSize();
    if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) return false;
    // The climb starts at the parent, so a scroll view does not count as clipping itself. Just the
    // centre is tested: a widget half scrolled away counts as on screen while its centre is
    // visible.
    for (Transform* t = w->transform()->parent(); t; t = t->parent()) {
        const ScrollView* sv = t->gameObject()->getComponent<ScrollView>();
        const Widget* vw = t->gameObject()->getComponent<Widget>();
        if (sv && sv->enabled() && sv->clip && vw && !vw->containsScreenPoint(c)) return false;
    }
    return true;
}

// The pose of an object, which the Transform holds outside reflection.
bool transformField(const Transform& t, const std::string& name, Json& out) {
    auto vec = [](Vec3 v) { return Json::array({v.x, v.y, v.z}); };
    // Plain "position" means the local one, as in the dump; the world position has a name of its
    // own.
    if (name == "position" || name == "localPosition") out = vec(t.localPosition());
    else if (name == "worldPosition") out = vec(t.position());
    else if (name == "rotation" || name == "localRotation") out = t.localEulerZ();
    else if (name == "scale" || name == "localScale") out = vec(t.localScale());
    else return false;
    return true;
}

// The verdict on a condition, with a description of what was there instead, which goes into the
// failure message of the step.
struct Eval {
    bool ok = false;
    std::string found;
};

// Looks once at the present state and never waits; WaitUntil repeats the call. `negate` is applied
// at the end, so the early returns for an absent object, label, component or field are false even
// for a negated condition.
Eval evaluate(const ScenarioCondition& c) {
    using K = ScenarioCondition::Kind;
    Eval e;
    if (c.kind == K::Scene) {
        // Scene conditions are settled before findTarget because they name no object. With no
        // active scene the name compares as an empty string.
        Scene* s = World::get().activeScene();
        std::string name = s ? s->name() : std::string();
        Json expected = c.value;
        if ((c.op == "==" || c.op == "!=") && expected.is_string()) {
            // Scene names are looked up ignoring case, so they compare that way too.
            e.ok = scenarioCompare(Json(lower(name)), c.op, Json(lower(expected.get<std::string>())));
        } else {
            // Other operators, and expected values that are not strings, see the name with its
            // case kept.
            e.ok = scenarioCompare(Json(name), c.op, expected);
        }
        e.found = "the active scene is " + q(name);
        if (c.negate) e.ok = !e.ok;
        return e;
    }
    GameObject* g = findTarget(c.target.name);
    switch (c.kind) {
        case K::Exists:
        case K::Missing:
            e.ok = (g != nullptr) == (c.kind == K::Exists);
            e.found = g ? "an active object " + q(g->path()) + " exists" : "no active object named " + q(c.target.name);
            break;
        case K::Shown:
        case K::Hidden: {
            bool shown = false;
            if (g) {
                const Widget* w = g->getComponent<Widget>();
                // A widget on a canvas must really be visible on the screen, while any other
                // object needs only to be active. An object that is not found counts as hidden, so
                // Hidden holds for it.
                shown = w && w->canvas() ? onScreen(w) : g->activeInHierarchy();
            }
            e.ok = shown == (c.kind == K::Shown);
            e.found = !g ? "no active object named " + q(c.target.name) : q(c.target.name) + (shown ? " is shown" : " is hidden");
            break;
        }
        case K::Text: {
            if (!g) return {false, "no active object named " + q(c.target.name)};
            std::string text;
            // The text field is asked first, so its own text is compared and not that of a label
            // findLabel might come upon.
            if (const TextField* tf = g->getComponent<TextField>()) text = tf->getText();
            else if (const Label* l = findLabel(g)) text = l->text;
            else return {false, q(c.target.name) + " has no label"};
            e.ok = scenarioCompare(Json(text), c.op, c.value);
            e.found = "found " + q(text);
            break;
        }
        case K::Field: {
            if (!g) return {false, "no active object named " + q(c.target.name)};
            const TypeInfo* want = ComponentRegistry::find(c.component);
            const Component* comp = nullptr;
            // Takes the first live component that is of the wanted type or derived from it, so
            // naming a base class works. An unregistered type name matches nothing.
            for (const auto& x : g->components())
                if (want && !x->destroyPending() && x->typeInfo().isA(*want)) {
                    comp = x.get();
                    break;
                }
            if (!comp) return {false, q(c.target.name) + " has no " + c.component};
            const FieldInfo* f = nullptr;
            for (const FieldInfo* fi : comp->typeInfo().fields())
                if (fi->name == c.field) f = fi;
            // Reflected fields come first; a Transform's pose is not among them and is read
            // through transformField.
            Json v;
            if (f) {
                v = f->toJson(*comp, dumpRefs());
            } else if (auto* t = dynamic_cast<const Transform*>(comp); t && transformField(*t, c.field, v)) {
            } else {
                return {false, c.component + " has no field " + q(c.field)};
            }
            e.ok = scenarioCompare(v, c.op, c.value);
            e.found = "found " + v.dump();
            break;
        }
        case K::Scene: break;
    }
    if (c.negate) e.ok = !e.ok;
    return e;
}

// Steps through a scenario a frame at a time. `index` is the current step and `phase` how far it
// has got; run() does one phase and its Result tells tick() whether to go on, come back next frame
// or stop.
class Runner : public EngineSystem {
public:
    std::string name;
    std::vector<ScenarioStep> steps;
    Automation::Options options;
    bool active = false, failedRun = false;
    std::string failure;
    // Real time, so slowing or stopping the game clock does not stretch the time limit.
    double startReal = 0;
    // Seconds WaitUntil allows when the step gives no timeout. SetTimeout changes it for the steps
    // after it, and begin() puts it back to 10.
    double defaultTimeout = 10;

    // Resets what an earlier run left behind. Clearing `begun` makes tick() start the phase and
    // the step clocks afresh, and the pointer begins at the middle of the screen for steps that
    // name no target.
    void begin(std::vector<ScenarioStep> s) {
        steps = std::move(s);
        index = 0;
        active = true;
        failedRun = false;
        failure.clear();
        startReal = Time::unscaledTime();
        defaultTimeout = 10;
        begun = false;
        lastPointer = Canvas::screenSize() * 0.5f;
        fingers.clear();
        World::get().addSystem(this);
    }

    // Fingers a scenario left on the screen are taken off, so nothing stays pressed after it.
    void liftFingers() {
        for (const auto& [id, pos] : fingers) Input::injectTouchCancel(id);
        fingers.clear();
    }

    void frameBegin() override { tick(); }

    // Ends the run from anywhere. Clearing `active` stops the loop in tick(), and the message is
    // kept for Automation::failure(). A step that calls it must return Result::Fail straight
    // after.
    void fail(const std::string& where, const std::string& message) {
        failedRun = true;
        active = false;
        failure = name + where + ": " + message;
        liftFingers();
        log::error("scenario failed: " + failure);
        World::get().requestQuit();
    }
    void failStep(const ScenarioStep& s, const std::string& message) {
        fail(" line " + std::to_string(s.line) + " (" + s.text + ")", message);
    }
    void finish() {
        active = false;
        liftFingers();
        log::info("scenario passed: " + name);
        World::get().requestQuit();
    }

private:
    // Done moves on to the next step within the same frame, Wait calls the same step again in a
    // later frame, and Fail follows a call to failStep.
    enum class Result { Done, Wait, Fail };
    size_t index = 0;
    bool begun = false;
    int phase = 0;
    // The step clocks start once per step and serve timeouts; the phase clocks restart at each
    // phase and time holds and movements.
    double stepReal = 0, stepGame = 0, phaseReal = 0, phaseGame = 0;
    int64_t stepFrame = 0;
    // Injected input is applied at the start of the next frame and acted on during it, so a
    // step that injected something waits until the frame after that.
    int64_t settleUntil = 0;
    // from and to are fixed when a step begins and reused by its later phases, so a target that
    // moves meanwhile does not bend the gesture. lastPointer outlives the step and is what a step
    // without a target uses.
    Vec2 from{0, 0}, to{0, 0}, lastPointer{0, 0};
    // Fingers the scenario holds on the screen, by id, where they are.
    std::map<int, Vec2> fingers;
    int stepFingers[2] = {0, 1};  // the fingers a tap, drag or pinch step uses

    // The lowest finger ids not held, for the helper steps.
    void pickFingers() {
        // With fingers 0 and 2 held by the scenario this picks 1 and 3, so helper gestures do not
        // disturb them.
        int n = 0;
        for (int id = 0; n < 2; ++id)
            if (!fingers.count(id)) stepFingers[n++] = id;
    }
    // The two fingers of a pinch about `centre`, `distance` apart side by side.
    void placePinch(Vec2 centre, float distance, bool begin) {
        // A distance of 100 about (300, 200) puts the fingers at (250, 200) and (350, 200).
        const Vec2 half(distance * 0.5f, 0);
        const Vec2 p[2] = {centre - half, centre + half};
        for (int i = 0; i < 2; ++i) {
            if (begin) Input::injectTouchBegin(stepFingers[i], p[i]);
            else Input::injectTouchMove(stepFingers[i], p[i]);
        }
    }
    // The end point of a drag step: a target that need not take touches (a drop on empty space).
    bool dragTarget(const ScenarioStep& s, std::string& err) {
        // The offset is relative to `from`, so the start has to be resolved before this is called.
        if (s.by) {
            to = from + *s.by;
            return true;
        }
        // resolve() also insists that the widget takes touches. When it refuses, the centre of a
        // shown widget will still do; otherwise its message in `err` stands.
        if (resolve(s.b, to, err)) return true;
        GameObject* g = s.b.kind == ScenarioTarget::Kind::Object ? findTarget(s.b.name) : nullptr;
        Widget* w = g ? g->getComponent<Widget>() : nullptr;
        if (!w || !w->isShown()) return false;
        to = w->screenCenter();
        return true;
    }
    // Share of a timed movement done, 0 to 1.
    float progress(double seconds) const {
        // A movement of zero seconds is complete at once, which also avoids the division. Real
        // time is used, so a paused game can still be dragged.
        double t = seconds > 0 ? (Time::unscaledTime() - phaseReal) / seconds : 1.0;
        return static_cast<float>(std::clamp(t, 0.0, 1.0));
    }

    // Input injected in frame 10 is applied in frame 11, so the next phase runs in frame 12.
    void settle() { settleUntil = Time::frameCount() + 2; }

    void tick() {
        if (!active) return;
        // Checked before the step runs, so a step that would wait for ever is still cut off, and
        // the message names the step it was stuck in.
        if (Time::unscaledTime() - startReal > options.timeLimit) {
            const ScenarioStep* s = index < steps.size() ? &steps[index] : nullptr;
            std::string msg = "the scenario ran longer than its limit of " + std::to_string(static_cast<int>(options.timeLimit)) + " s";
            if (s) failStep(*s, msg);
            else fail("", msg);
            return;
        }
        // Steps that finish at once run on in the same frame; the guard stops a runaway loop.
        for (int guard = 0; guard < 10000 && active; ++guard) {
            // Tested inside the loop, so the scenario finishes in the same frame as its last step.
            if (index >= steps.size()) {
                finish();
                return;
            }
            ScenarioStep& s = steps[index];
            // First visit to this step: the phase goes back to 0 and both pairs of clocks start
            // now, which is why run() can rely on phase 0 for its set-up.
            if (!begun) {
                begun = true;
                phase = 0;
                stepReal = phaseReal = Time::unscaledTime();
                stepGame = phaseGame = Time::time();
                stepFrame = Time::frameCount();
            }
            // Earlier input is still on its way; running the step now would let it see the state
            // from before that input.
            if (Time::frameCount() < settleUntil) return;
            Result r = run(s);
            if (r != Result::Done) return;
            ++index;
            begun = false;
        }
    }

    // Pass false when nothing was injected and no wait is needed. The phase clock starts here, not
    // when settling ends, so the settling frames count towards a timed hold or movement.
    void nextPhase(bool settleFirst = true) {
        if (settleFirst) settle();
        ++phase;
        phaseReal = Time::unscaledTime();
        phaseGame = Time::time();
    }

    // Turns a target into a screen point or explains in `err` why it cannot. For objects this is
    // strict: a point the player could not touch is a failure, so a tap does not silently land on
    // something else.
    bool resolve(const ScenarioTarget& t, Vec2& out, std::string& err) {
        Vec2 screen = Canvas::screenSize();
        if (t.kind == ScenarioTarget::Kind::None) {
            out = lastPointer;
            return true;
        }
        if (t.kind == ScenarioTarget::Kind::Point) {
            // Each axis may be a share of the screen by itself: x = 0.5 on a 1920 wide screen is
            // 960, while y may be given in pixels.
            out = {t.percentX ? t.point.x * screen.x : t.point.x, t.percentY ? t.point.y * screen.y : t.point.y};
            return true;
        }
        GameObject* g = findTarget(t.name);
        if (!g) {
            err = "no active object named " + q(t.name);
            return false;
        }
        if (Widget* w = g->getComponent<Widget>(); w && w->canvas()) {
            if (!w->isShown()) {
                err = q(t.name) + " is hidden";
                return false;
            }
            out = w->screenCenter();
            // Being shown is not enough, since another widget may lie on top; the hit test tells
            // what a touch there would really reach.
            GameObject* top = UiHit::topmost(out);
            if (!top) {
                err = "nothing at the centre of " + q(t.name) + " takes touches";
                return false;
            }
            // The hit may be a part inside the target or something that contains it, such as the
            // button around a label. A widget outside that line of parents means the target is
            // covered.
            if (!top->transform()->isChildOf(g->transform()) && !g->transform()->isChildOf(top->transform())) {
                err = q(t.name) + " is covered by " + q(top->path());
                return false;
            }
            return true;
        }
        // An object that is no widget on a canvas is aimed at through the main camera, by its x
        // and y. Here the point must lie on the screen, but nothing checks whether a widget covers
        // it.
        Camera* cam = Camera::main();
        if (!cam) {
            err = "no camera shows " + q(t.name) + " (it is not a widget either)";
            return false;
        }
        Vec3 p = g->transform()->position();
        out = cam->worldToScreen(Vec2(p.x, p.y));
        if (!isFinite(out) || out.x < 0 || out.y < 0 || out.x > screen.x || out.y > screen.y) {
            err = q(t.name) + " is off the screen";
            return false;
        }
        return true;
    }

    // Measured from the start of the phase. The tiny allowance keeps rounding in the summed frame
    // times from costing an extra frame.
    bool elapsed(ScenarioStep::Clock clock, double seconds) const {
        if (clock == ScenarioStep::Clock::Game) return Time::time() - phaseGame >= seconds - 1e-9;
        return Time::unscaledTime() - phaseReal >= seconds - 1e-9;
    }

    // Does one phase of the step and is called again until it returns Done. Phase 0 resolves
    // targets and injects the first event; after each injection nextPhase() and Wait give the game
    // time to react. Failing returns use the comma operator to report the error and yield
    // Result::Fail in one statement.
    Result run(ScenarioStep& s) {
        using V = ScenarioStep::Verb;
        std::string err;
        switch (s.verb) {
            case V::Tap:
                // Press and release fall in separate phases, so the game sees the pointer down for
                // at least a frame. The release reuses the stored point even if the target has
                // moved.
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    Input::injectPress(from);
                    lastPointer = from;
                    nextPhase();
                    return Result::Wait;
                }
                if (phase == 1) {
                    Input::injectRelease(from);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::Press:
            case V::Release:
            case V::Move:
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    // Single events for building gestures by hand: a Press leaves the pointer down
                    // until some later step releases it.
                    if (s.verb == V::Press) Input::injectPress(from);
                    else if (s.verb == V::Release) Input::injectRelease(from);
                    else Input::injectMove(from);
                    lastPointer = from;
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::Drag: {
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    if (!dragTarget(s, err)) return failStep(s, err), Result::Fail;
                    Input::injectPress(from);
                    lastPointer = from;
                    nextPhase();
                    return Result::Wait;
                }
                if (phase == 1) {
                    double t = s.seconds > 0 ? (Time::unscaledTime() - phaseReal) / s.seconds : 1.0;
                    t = std::clamp(t, 0.0, 1.0);
                    lastPointer = from + (to - from) * static_cast<float>(t);
                    Input::injectMove(lastPointer);
                    // The last move, at the end point, settles before the release, so whatever
                    // follows the pointer has arrived by the time it is let go.
                    if (t >= 1) nextPhase();
                    return Result::Wait;
                }
                if (phase == 2) {
                    Input::injectRelease(to);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            }
            case V::FingerDown:
                if (phase == 0) {
                    // A second touch begin for the same id would make the record of held fingers
                    // wrong, so the step fails instead.
                    if (fingers.count(s.finger)) return failStep(s, "finger " + std::to_string(s.finger) + " is already down"), Result::Fail;
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    Input::injectTouchBegin(s.finger, from);
                    fingers[s.finger] = from;
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::FingerMove:
                if (phase == 0) {
                    auto it = fingers.find(s.finger);
                    if (it == fingers.end()) return failStep(s, "finger " + std::to_string(s.finger) + " is not down"), Result::Fail;
                    if (!resolve(s.a, to, err)) return failStep(s, err), Result::Fail;
                    from = it->second;
                    // Nothing has been injected yet, so there is no settling and control runs on
                    // into phase 1 in the same call.
                    nextPhase(false);
                }
                if (phase == 1) {
                    const float t = progress(s.seconds);
                    // At the end `to` itself is used, free of rounding in the interpolation.
                    const Vec2 at = t >= 1 ? to : from + (to - from) * t;
                    fingers[s.finger] = at;
                    Input::injectTouchMove(s.finger, at);
                    if (t >= 1) nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::FingerUp:
                if (phase == 0) {
                    auto it = fingers.find(s.finger);
                    if (it == fingers.end()) return failStep(s, "finger " + std::to_string(s.finger) + " is not down"), Result::Fail;
                    Vec2 at = it->second;
                    // The check for None comes first because resolve() would answer it with
                    // lastPointer, while a finger without a target lifts from where it is.
                    if (s.a.kind != ScenarioTarget::Kind::None && !resolve(s.a, at, err)) return failStep(s, err), Result::Fail;
                    Input::injectTouchEnd(s.finger, at);
                    fingers.erase(it);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::FingerTap:
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    pickFingers();
                    Input::injectTouchBegin(stepFingers[0], from);
                    // Recorded like a finger the script put down itself, so that liftFingers()
                    // takes it off if the time limit ends the run in mid-tap.
                    fingers[stepFingers[0]] = from;
                    nextPhase();
                    return Result::Wait;
                }
                if (phase == 1) {
                    Input::injectTouchEnd(stepFingers[0], from);
                    fingers.erase(stepFingers[0]);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::FingerDrag:
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    if (!dragTarget(s, err)) return failStep(s, err), Result::Fail;
                    pickFingers();
                    Input::injectTouchBegin(stepFingers[0], from);
                    fingers[stepFingers[0]] = from;
                    nextPhase();
                    return Result::Wait;
                }
                if (phase == 1) {
                    const float t = progress(s.seconds);
                    const Vec2 at = t >= 1 ? to : from + (to - from) * t;
                    fingers[stepFingers[0]] = at;
                    Input::injectTouchMove(stepFingers[0], at);
                    if (t >= 1) nextPhase();
                    return Result::Wait;
                }
                if (phase == 2) {
                    Input::injectTouchEnd(stepFingers[0], to);
                    fingers.erase(stepFingers[0]);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::Pinch: {
                // `by` moves the centre of the pinch while the distance changes; without it the
                // pinch stays in place.
                const Vec2 pan = s.by.value_or(Vec2(0, 0));
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    pickFingers();
                    placePinch(from, static_cast<float>(s.fromDistance), true);
                    // Both are stored at the centre, not at their real places: for a pinch the
                    // entries just mark the ids as held, and lifting them by cancel needs no
                    // position.
                    fingers[stepFingers[0]] = fingers[stepFingers[1]] = from;
                    nextPhase();
                    return Result::Wait;
                }
                if (phase == 1) {
                    float t = progress(s.seconds);
                    // From 100 to 300 pixels the fingers are 200 apart halfway, with half of the
                    // pan done.
                    float d = static_cast<float>(s.fromDistance + (s.toDistance - s.fromDistance) * t);
                    placePinch(from + pan * t, d, false);
                    if (t >= 1) nextPhase();
                    return Result::Wait;
                }
                if (phase == 2) {
                    // Worked out from the step's own end values, so the fingers lift exactly at
                    // the final distance.
                    const Vec2 c = from + pan, half(static_cast<float>(s.toDistance) * 0.5f, 0);
                    Input::injectTouchEnd(stepFingers[0], c - half);
                    Input::injectTouchEnd(stepFingers[1], c + half);
                    fingers.erase(stepFingers[0]);
                    fingers.erase(stepFingers[1]);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            }
            case V::Hold:
                // Without a target this is a plain wait and the pointer is not pressed. It still
                // follows the step's clock, so a hold in game time lasts longer in slow motion.
                if (s.a.kind == ScenarioTarget::Kind::None) return elapsed(s.clock, s.seconds) ? Result::Done : Result::Wait;
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    Input::injectPress(from);
                    lastPointer = from;
                    nextPhase();
                    return Result::Wait;
                }
                if (phase == 1) {
                    if (!elapsed(s.clock, s.seconds)) return Result::Wait;
                    Input::injectRelease(from);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::Scroll:
                if (phase == 0) {
                    if (!resolve(s.a, from, err)) return failStep(s, err), Result::Fail;
                    // The pointer moves first so that the wheel turns over the target. The amount
                    // to scroll travels in `seconds`.
                    Input::injectMove(from);
                    Input::injectWheel({0, static_cast<float>(s.seconds)});
                    lastPointer = from;
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::Key:
                if (phase == 0) {
                    // Down and up are separate phases for the same reason as in a tap: the key has
                    // to be seen held before it is let go.
                    Input::injectKeyDown(s.key);
                    nextPhase();
                    return Result::Wait;
                }
                if (phase == 1) {
                    Input::injectKeyUp(s.key);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::Type:
                if (phase == 0) {
                    Input::injectText(s.str);
                    nextPhase();
                    return Result::Wait;
                }
                return Result::Done;
            case V::Wait:
                // Frames are counted from the one in which the step began, so a wait of zero
                // frames is over at once.
                if (s.clock == ScenarioStep::Clock::Frames)
                    return Time::frameCount() - stepFrame >= static_cast<int64_t>(s.seconds) ? Result::Done : Result::Wait;
                return elapsed(s.clock, s.seconds) ? Result::Done : Result::Wait;
            case V::WaitUntil: {
                Eval e = evaluate(s.cond);
                // Tested before the timeout, so a condition that comes true in the very last frame
                // still passes.
                if (e.ok) return Result::Done;
                double timeout = s.timeout.value_or(defaultTimeout);
                if (Time::unscaledTime() - stepReal >= timeout) {
                    std::ostringstream m;
                    m << "timed out after " << timeout << " s; " << e.found;
                    failStep(s, m.str());
                    return Result::Fail;
                }
                return Result::Wait;
            }
            case V::Assert: {
                Eval e = evaluate(s.cond);
                // One look and no waiting; a state that needs time to arrive calls for WaitUntil
                // beforehand.
                if (!e.ok) return failStep(s, "the assertion is false; " + e.found), Result::Fail;
                return Result::Done;
            }
            case V::Screenshot: {
                fs::path p;
                if (!outputPath(options.outputDir, s.str, p, err)) return failStep(s, err), Result::Fail;
                Renderer* r = Renderer::current();
                if (!r) return failStep(s, "there is no renderer to take a screenshot from"), Result::Fail;
                // The request is made in phase 0 alone. On the second visit the frame is read
                // whatever its state, and an empty picture fails the step instead of asking again.
                if (phase == 0 && !r->frameIsCurrent()) {
                    // A renderer that draws on request draws this frame for the picture.
                    r->requestFrame();
                    nextPhase();
                    return Result::Wait;
                }
                Image img = r->readFrame();
                if (img.empty()) return failStep(s, "the renderer has no frame to save yet"), Result::Fail;
                if (!img.savePNG(p.string())) return failStep(s, "cannot write " + q(p.string())), Result::Fail;
                log::info("screenshot " + p.string());
                return Result::Done;
            }
            case V::Dump: {
                fs::path p;
                if (!outputPath(options.outputDir, s.str, p, err)) return failStep(s, err), Result::Fail;
                if (!writeWhole(p, Automation::dumpWorld().dump(2) + "\n", err)) return failStep(s, err), Result::Fail;
                log::info("dump " + p.string());
                return Result::Done;
            }
            case V::Load: {
                if (phase == 0) {
                    // Checked first, so a misspelt name fails at once and not after the whole
                    // timeout.
                    if (!World::hasScene(s.str)) return failStep(s, "no scene named " + q(s.str)), Result::Fail;
                    World::get().loadScene(s.str);
                    nextPhase();
                    return Result::Wait;
                }
                Scene* a = World::get().activeScene();
                if (a && lower(a->name()) == lower(s.str)) return Result::Done;
                // Loading gets at least 30 s unless the step sets its own timeout: a default of 10
                // gives 30, a default of 60 gives 60.
                double timeout = s.timeout.value_or(std::max(defaultTimeout, 30.0));
                if (Time::unscaledTime() - stepReal >= timeout) {
                    failStep(s, "the scene did not load within " + std::to_string(static_cast<int>(timeout)) + " s; the active scene is " +
                                    q(a ? a->name() : std::string()));
                    return Result::Fail;
                }
                return Result::Wait;
            }
            case V::Log:
                // Goes to standard output with the scenario's name as well as to the log, so it
                // can be followed from a console.
                std::cout << name << ": " << s.str << "\n";
                log::info(s.str);
                return Result::Done;
            case V::TimeScale:
                // `seconds` carries the factor here. Steps timed on the game clock slow down with
                // it; timeouts and movements run on real time and do not.
                Time::setTimeScale(static_cast<float>(s.seconds));
                return Result::Done;
            case V::SetTimeout:
                defaultTimeout = s.seconds;
                return Result::Done;
            case V::SetLimit:
                // The limit counts from the start of the scenario, not from this step, so a value
                // below the time already spent fails the run at the next frame.
                options.timeLimit = s.seconds;
                return Result::Done;
            case V::ClockSet:
                // The clock belongs to the game, which supplies these hooks; a hook left unset
                // fails the step instead of skipping it. A false return means the text was not
                // accepted as a date or time.
                if (!Automation::onClockSet) return failStep(s, "the game has no clock to set"), Result::Fail;
                if (!Automation::onClockSet(s.str)) return failStep(s, "no such date or time " + q(s.str)), Result::Fail;
                return Result::Done;
            case V::ClockAdvance:
                if (!Automation::onClockAdvance) return failStep(s, "the game has no clock to move"), Result::Fail;
                Automation::onClockAdvance(s.seconds);
                return Result::Done;
            case V::Quit:
                finish();
                // finish() has already cleared `active`. Wait leaves `index` on this step, and the
                // steps after it are not run.
                return Result::Wait;
        }
        return Result::Done;
    }
};

// One runner for the whole process, so one scenario at a time. Being static, it outlives its
// registration with the World, which is given its address.
Runner& runner() {
    static Runner r;
    return r;
}

}  // namespace

bool Automation::startText(std::string_view text, const std::string& name, const Options& options) {
    Runner& r = runner();
    r.active = false;
    // Name and options are set before parsing because fail() puts the name in its message.
    r.name = name;
    r.options = options;
    ScenarioParse parsed = parseScenario(text);
    if (!parsed.ok()) {
        // A parse error counts as a failed run: it is kept for failure() and the World is asked to
        // quit, just as for a failing step.
        r.fail(" line " + std::to_string(parsed.errorLine), parsed.error);
        return false;
    }
    // Nothing runs yet; the first step is taken at the next frameBegin().
    r.begin(std::move(parsed.steps));
    log::info("scenario started: " + name);
    return true;
}

bool Automation::start(const std::string& path, const Options& options) {
    // A scenario is a few hundred lines; anything far larger, or no regular file, is refused.
    std::string text, why;
    // 4u << 20 is 4 MiB, the largest file accepted. The path then serves as the scenario's name in
    // messages.
    if (!json_read::readText(path, text, why, 4u << 20)) {
        Runner& r = runner();
        r.name = path;
        r.fail("", "the scenario file " + why);
        return false;
    }
    return startText(text, path, options);
}

bool Automation::running() { return runner().active; }
bool Automation::failed() { return runner().failedRun; }
const std::string& Automation::failure() { return runner().failure; }
// Drops the run without asking the World to quit. It also clears the outcome, so failed() and
// failure() have to be read before this call.
void Automation::stop() {
    Runner& r = runner();
    r.active = false;
    r.failedRun = false;
    r.failure.clear();
    World::get().removeSystem(&r);
}

OrderedJson Automation::dumpWorld() {
    RefContext ctx = dumpRefs();
    OrderedJson scenes = OrderedJson::array();
    std::vector<Scene*> list = World::get().loadedScenes();
    // The persistent scene is added by hand at the end, so objects kept there appear in the dump
    // as well.
    list.push_back(World::get().persistentScene());
    for (Scene* s : list) {
        OrderedJson sj;
        sj["name"] = s->name();
        sj["active"] = s == World::get().activeScene();
        OrderedJson objs = OrderedJson::array();
        // Each root brings its whole subtree with it through dumpObject.
        for (GameObject* root : s->rootObjects())
            if (!root->destroyPending()) objs.push_back(dumpObject(root, ctx));
        sj["objects"] = std::move(objs);
        scenes.push_back(std::move(sj));
    }
    OrderedJson out;
    out["frame"] = Time::frameCount();
    out["time"] = Time::time();
    out["scenes"] = std::move(scenes);
    return out;
}

}  // namespace td
