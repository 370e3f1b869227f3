#pragma once
// Included by Object.h only; include "engine/base/Transform.h".
// Position, rotation and scale of an object relative to its parent, and the
// ordered list of its children. Every GameObject has exactly one.
#include <string_view>
#include <vector>

#include "engine/base/Math.h"

namespace td {

class Transform final : public Component {
public:
    using Super = Component;
    static const TypeInfo& staticType();
    const TypeInfo& typeInfo() const override { return staticType(); }

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* getChild(int i) const;
    // "a/b/c" below this transform, by object names.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    Transform* root();
    bool isChildOf(const Transform* other) const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    float localEulerZ() const { return td::eulerZ(localRotation_); }
    void setLocalEulerZ(float degrees) { setLocalRotation(rotationZ(degrees)); }

    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    float eulerZ() const { return td::eulerZ(rotation()); }
    void setEulerZ(float degrees) { setRotation(rotationZ(degrees)); }
    // World scale, ignoring skew.
    Vec3 lossyScale() const;

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;  // rotation only
    Vec3 inverseTransformDirection(const Vec3& d) const;
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Counts every change of this transform's or an ancestor's pose; physics uses it to
    // notice code that moved an object.
    uint64_t poseVersion() const;

    // A transform someone watches (physics watches each one with a body or a collider):
    // every pose change of it or of a transform above it counts in watchedPoseChanges(),
    // so a query can tell in one comparison that nothing it depends on has moved.
    void watch() { adjustWatched(1); }
    void unwatch() { adjustWatched(-1); }
    static uint64_t watchedPoseChanges() { return watchedChanges_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class World;
    void touch() {
        ++version_;
        if (watchedBelow_ > 0) ++watchedChanges_;
    }
    void adjustWatched(int delta);
    // Watches of this transform and of everything below it.
    int watchedBelow_ = 0;
    static inline uint64_t watchedChanges_ = 0;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
};

}  // namespace td
