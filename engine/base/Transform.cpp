/*
 * Keeps the parent and child links and works out world poses on demand by walking up the parents;
 * no world value is stored here. World setters convert into the parent's space and pass through
 * the local setters, which refuse non-finite input and call touch(). Relinking has to keep
 * parent_, the children_ lists and the watchedBelow_ counts of the ancestors in agreement.
 */
#include "engine/base/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/base/Reflect.h"

namespace td {

const TypeInfo& Transform::staticType() {
    static const TypeInfo& info = ComponentRegistry::define<Transform>("Transform");
    return info;
}
[[maybe_unused]] static const bool td_registered_Transform = (Transform::staticType(), true);

Transform* Transform::getChild(int i) const {
    return i >= 0 && i < static_cast<int>(children_.size()) ? children_[static_cast<size_t>(i)] : nullptr;
}

// Empty and "." parts are skipped, so "a//./b" equals "a/b" and an empty path returns this
// transform. The first matching sibling wins with no backtracking: if two children are named "a",
// only the first is searched for "b".
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part && !c->gameObject()->destroyPending()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
    if (!parent_) {
        auto roots = gameObject()->scene()->rootObjects();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    // Taken out before the clamp, so the index counts the remaining siblings: with three children,
    // index 5 becomes 2, the end.
    s.erase(std::find(s.begin(), s.end(), this));
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as its own child here, which also lets setParent refuse itself as parent.
bool Transform::isChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::setParent(Transform* np, bool worldPositionStays) {
    if (np == parent_) return;
    if (np && np->isChildOf(this)) {
        log::error("Cannot parent " + gameObject()->name + " under its own child");
        return;
    }
    GameObject* g = gameObject();
    bool wasActive = g->activeInHierarchy();
    bool wasLive = g->isLive();
    // Read before unlinking, because these are computed through parent_.
    Vec3 wp = position(), ws = lossyScale();
    Quat wr = rotation();

    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
        // watchedBelow_ includes this transform's own count, so the whole amount leaves each old
        // ancestor. This must run while parent_ still points at them.
        for (Transform* a = parent_; a; a = a->parent_) a->watchedBelow_ -= watchedBelow_;
    }
    parent_ = np;
    if (np) {
        for (Transform* a = np; a; a = a->parent_) a->watchedBelow_ += watchedBelow_;
        np->children_.push_back(this);
        if (np->gameObject()->scene() != g->scene()) World::get().transferSubtree(g, np->gameObject()->scene());
    }
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = np ? np->lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is about zero, the world value is kept as the local one.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        setLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    touch();

    bool nowActive = g->activeInHierarchy();
    bool nowLive = g->isLive();
    // Compared with the state before the move, so a subtree that was already live and active is
    // not activated again.
    if (nowLive && nowActive && !(wasLive && wasActive)) g->activate();
    else if (nowLive && wasLive && wasActive && !nowActive) g->deactivate();
}

void Transform::setLocalPosition(const Vec3& p) {
    if (!isFinite(p)) return;
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(const Quat& q) {
    if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return;
    float len = glm::length(q);
    // Too short to normalise: dividing would blow up, so the old rotation stays.
    if (len < 1e-6f) return;
    localRotation_ = q / len;
    touch();
}
void Transform::setLocalScale(const Vec3& s) {
    if (!isFinite(s)) return;
    localScale_ = s;
    touch();
}

Mat4 Transform::localToWorldMatrix() const {
    // Applied right to left: scale, then rotation, then translation, then the parent's matrix.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(const Quat& q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    Mat4 m = localToWorldMatrix();
    // A flattened axis leaves no usable inverse, so only position and rotation are undone and
    // scale is ignored. A uniform scale below about 0.0001 already lands here, its determinant
    // being the cube.
    if (std::fabs(glm::determinant(m)) < 1e-12f) return glm::inverse(rotation()) * (p - position());
    return Vec3(glm::inverse(m) * Vec4(p, 1.0f));
}

Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

void Transform::adjustWatched(int delta) {
    for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += delta;
    ++watchedChanges_;  // what is watched changed: the next query looks again
}

// Summed up to the root, so an ancestor's version change shows here without its descendants being
// written to.
uint64_t Transform::poseVersion() const { return version_ + (parent_ ? parent_->poseVersion() : 0); }

}  // namespace td
