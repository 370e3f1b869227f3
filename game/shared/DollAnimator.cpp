/*
 * Blends the ragdoll's named parts from the angles they hold to those of a named pose. Pose
 * libraries are JSON documents parsed once per process; playing a state copies its angles into a
 * bone list gathered from the hierarchy, and the per-frame update then interpolates between stored
 * numbers only. A play made before the hinges are built is remembered and first shown from update
 * once they are, since turning the parts earlier would shift the pose their angles are measured
 * from.
 */
#include "game/shared/DollAnimator.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/Joint.h"

namespace td {

TD_REGISTER_COMPONENT(DollAnimator)

namespace {
// One exact, case-sensitive list decides both which keys a library may use and which objects
// become bones, so a new part name must be added here for either to accept it.
bool isPartName(const std::string& n) {
    static const char* names[] = {"Head",      "Hip",      "Spine",    "Chest",   "RightArm",
                                  "RightHand", "LeftArm",  "LeftHand", "RightLeg", "RightKnee",
                                  "LeftLeg",   "LeftKnee", "LeftFoot", "RightFoot"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* s) { return n == s; });
}

// Shortest turn from a to b, in degrees.
float angleLerp(float a, float b, float t) {
    // From 170 to -170 the raw difference of -340 wraps to 20, so halfway is 180 and not 0. The
    // result may pass 180, which is why play wraps the starting angles again.
    const float d = wrapAngle180(b - a);
    return a + d * t;
}
}  // namespace

// ---------------- PoseLibrary ----------------

bool PoseLibrary::parse(const std::string& text, std::string& err) {
    // Clearing here and again on each later error makes a parse all or nothing: a malformed
    // document leaves no states rather than a mix of old and new ones.
    states_.clear();
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("states") || !doc["states"].is_object()) {
        err = "expects an object with \"states\"";
        return false;
    }
    for (auto& [name, s] : doc["states"].items()) {
        if (!s.is_object()) {
            err = "/states/" + name + ": expects an object";
            states_.clear();
            return false;
        }
        PoseState st;
        for (auto& [key, v] : s.items()) {
            if (key == "hip") {
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
                    err = "/states/" + name + "/hip: expects [x, y]";
                    states_.clear();
                    return false;
                }
                st.hipOffset = {finiteOr(v[0].get<float>(), 0), finiteOr(v[1].get<float>(), 0)};
            } else if (isPartName(key) && v.is_number()) {
                st.angles[key] = finiteOr(v.get<float>(), 0);
            } else {
                err = "/states/" + name + "/" + key + ": expects a part name with an angle";
                states_.clear();
                return false;
            }
        }
        states_[name] = std::move(st);
    }
    return true;
}

const PoseLibrary& PoseLibrary::get(const std::string& name) {
    static std::map<std::string, PoseLibrary> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    // The entry is made before the file is read, so a failed load stays cached as an empty library
    // and is neither retried nor logged again. Map nodes do not move, which keeps earlier
    // references valid as libraries are added.
    PoseLibrary& lib = cache[name];
    const std::string path = "poses/" + name + ".json";
    auto text = Resources::loadText(path);
    std::string err;
    if (!text) {
        log::error(path + ": missing pose library");
    } else if (!lib.parse(*text, err)) {
        log::error(path + ": " + err);
    }
    return lib;
}

const PoseState* PoseLibrary::find(const std::string& state) const {
    auto it = states_.find(state);
    return it == states_.end() ? nullptr : &it->second;
}

std::vector<std::string> PoseLibrary::stateNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : states_) out.push_back(n);
    return out;
}

// ---------------- DollAnimator ----------------

void DollAnimator::awake() { collect(); }

void DollAnimator::collect() {
    bones_.clear();
    std::vector<Transform*> stack{transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* g = t->gameObject();
        if (t != transform() && isPartName(g->name)) {
            Bone b;
            b.obj.reset(g);
            b.name = g->name;
            // Hip offsets are measured from this position, so the bones have to be gathered before
            // a pose has moved them.
            b.restPosition = t->localPosition();
            b.from = wrapAngle180(t->localEulerZ());
            bones_.push_back(std::move(b));
        }
        const auto& kids = t->children();
        // Pushed in reverse so that the stack hands the children back in hierarchy order.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
    }
    collected_ = true;
}

bool DollAnimator::play(const std::string& state) {
    if (!enabled()) return false;  // switched off at the launch, for good
    const PoseState* s = PoseLibrary::get(library).find(state);
    if (!s) {
        log::errorOnce("Pose state not found: " + state);
        return false;
    }
    if (!collected_) collect();
    // Starting from the angles shown now lets a play that interrupts a blend carry on without a
    // jump.
    for (Bone& b : bones_)
        if (b.obj) b.from = wrapAngle180(b.obj->transform()->localEulerZ());
    for (Bone& b : bones_)
        if (b.obj && b.name == "Hip") hipFrom_ = Vec2(b.obj->transform()->localPosition() - b.restPosition);
    // The state's angles are read here, once: the blend then only interpolates (the library
    // is parsed once per process and never copied).
    for (Bone& b : bones_) {
        auto it = s->angles.find(b.name);
        b.to = it == s->angles.end() ? 0.0f : it->second;
    }
    targetHip_ = s->hipOffset;
    current_ = state;
    blend_ = blendTime > 0 ? 0.0f : 1.0f;
    pending_ = !jointsReady();
    if (!pending_) apply(blend_);
    return true;
}

bool DollAnimator::jointsReady() {
    if (jointsReady_) return true;
    // A single unbuilt hinge holds back the whole doll. Once true, the answer is kept and the
    // hierarchy is not searched again.
    for (HingeJoint* h : gameObject()->getComponentsInChildren<HingeJoint>())
        if (!h->isBuilt()) return false;
    jointsReady_ = true;
    return true;
}

void DollAnimator::snap() {
    blend_ = 1;
    apply(1);
}

void DollAnimator::apply(float t) {
    for (Bone& b : bones_) {
        if (!b.obj) continue;
        Transform* tr = b.obj->transform();
        tr->setLocalEulerZ(angleLerp(b.from, b.to, t));
        if (b.name == "Hip") {
            const Vec2 off = hipFrom_ + (targetHip_ - hipFrom_) * t;
            tr->setLocalPosition(b.restPosition + Vec3(off, 0));
        }
    }
}

void DollAnimator::update() {
    if (current_.empty()) return;
    if (pending_) {
        if (!jointsReady()) return;
        pending_ = false;
        apply(blend_);
    }
    if (blend_ >= 1) return;
    const float dt = Time::unscaledDeltaTime();
    // Unscaled time keeps the blend's pace during slow motion. With a blendTime of 0.15 and frames
    // of 0.05 s the fraction goes through about 0.33 and 0.67 to 1, where update stops writing
    // transforms.
    blend_ = std::min(1.0f, blend_ + (blendTime > 0 ? dt / blendTime : 1.0f));
    apply(blend_);
}

}  // namespace td
