#pragma once
// Colliders: the shapes of bodies. A collider belongs to the nearest Rigidbody on its object
// or above it (compound bodies); with none it is static. Triggers report overlaps and never
// push. The transform's scale applies to the shape. Fields may be changed at run time: the
// shape follows at the next step or query.
#include <cstdint>
#include <vector>

#include "engine/base/Reflect.h"

class b2Body;
class b2Fixture;

namespace td {

class Rigidbody;
namespace physics_detail {
class ShapeSink;
}

// How two materials' values meet; when the two differ, Maximum beats Multiply beats Minimum
// beats Average (as established engines rank them).
enum class PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
    bool operator==(const PhysicsMaterial&) const = default;
};

// In a prefab: "material": {"friction": 0.2, "bounciness": 0.5, "frictionCombine": 2}.
template <>
struct FieldTraits<PhysicsMaterial> {
    static Json toJson(const PhysicsMaterial& m, const RefContext&);
    static bool fromJson(PhysicsMaterial& m, const Json& j, const RefContext&, std::string& err);
    static void copy(PhysicsMaterial& d, const PhysicsMaterial& s, const RefContext&) { d = s; }
};

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};  // half sizes
    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool contains(const Vec3& p) const;
    bool intersects(const Bounds& o) const;
};

class Collider : public Component {
    TD_COMPONENT(Collider, Component)
public:
    ~Collider() override;
    static void reflect(TypeBuilder<Collider>& t);

    bool isTrigger = false;
    PhysicsMaterial material;
    // Shape centre in the object's local space (z only moves the bounds).
    Vec3 offset{0, 0, 0};

    // The body this collider moves with; nullptr when static.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; z extent from the shape (or Physics::boundsDepth).
    // Empty (all zero) while the collider is not in the simulation.
    Bounds bounds() const;
    // Whether the collider takes part in the simulation now (active and enabled).
    bool isSimulated() const { return registered_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    Collider() = default;
    // Emits the shape in the object's local space; the sink applies scale and placement.
    virtual void buildShapes(physics_detail::ShapeSink& sink) const = 0;
    // Half extent of the bounds along z, in world units.
    virtual float depthHalfExtent(const Vec3& scale) const;
    // Whether the shape fields differ from those the fixtures were built from.
    virtual bool shapeFieldsChanged() const = 0;
    virtual void rememberShapeFields() = 0;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class physics_detail::ShapeSink;

    // simulation state, kept by PhysicsWorld
    bool registered_ = false;
    bool watching_ = false;  // its transform is watched for moves (see Transform::watch)
    size_t index_ = 0;
    uint32_t serial_ = 0;  // creation order; names pairs and orders query results
    Rigidbody* attached_ = nullptr;
    b2Body* staticBody_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    bool multiFixture_ = false;  // several fixtures (capsule, edge chain): pairs are merged
    int layer_ = 0;
    bool builtTrigger_ = false;
    Vec3 builtOffset_{0, 0, 0};
    Vec3 builtScale_{1, 1, 1};
    uint64_t seenVersion_ = 0;  // own pose version (static) or relative to the body (attached)
    const Transform* seenParent_ = nullptr;
    uint32_t queryStamp_ = 0;
    std::vector<uint32_t> ignored_;  // serials of colliders it ignores
};

class BoxCollider : public Collider {
    TD_COMPONENT(BoxCollider, Collider)
public:
    // Full size; a z of 0 takes Physics::boundsDepth for the bounds.
    Vec3 size{1, 1, 1};
    static void reflect(TypeBuilder<BoxCollider>& t) { t.field("size", &BoxCollider::size); }

protected:
    void buildShapes(physics_detail::ShapeSink& sink) const override;
    float depthHalfExtent(const Vec3& scale) const override;
    bool shapeFieldsChanged() const override { return size != built_; }
    void rememberShapeFields() override { built_ = size; }

private:
    Vec3 built_{0, 0, 0};
};

// The game's "spheres".
class CircleCollider : public Collider {
    TD_COMPONENT(CircleCollider, Collider)
public:
    float radius = 0.5f;
    static void reflect(TypeBuilder<CircleCollider>& t) { t.field("radius", &CircleCollider::radius); }

protected:
    void buildShapes(physics_detail::ShapeSink& sink) const override;
    float depthHalfExtent(const Vec3& scale) const override;
    bool shapeFieldsChanged() const override { return radius != built_; }
    void rememberShapeFields() override { built_ = radius; }

private:
    float built_ = -1;
};

// A box with round ends along `direction` (0 along x, 1 along y).
class CapsuleCollider : public Collider {
    TD_COMPONENT(CapsuleCollider, Collider)
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, round ends included
    int direction = 1;
    static void reflect(TypeBuilder<CapsuleCollider>& t) {
        t.field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction);
    }

protected:
    void buildShapes(physics_detail::ShapeSink& sink) const override;
    float depthHalfExtent(const Vec3& scale) const override;
    bool shapeFieldsChanged() const override {
        return radius != builtRadius_ || height != builtHeight_ || direction != builtDirection_;
    }
    void rememberShapeFields() override {
        builtRadius_ = radius;
        builtHeight_ = height;
        builtDirection_ = direction;
    }

private:
    float builtRadius_ = -1, builtHeight_ = -1;
    int builtDirection_ = -1;
};

// A convex polygon: the hull of `points`, reduced to at most 8 corners (Box2D's limit).
class PolygonCollider : public Collider {
    TD_COMPONENT(PolygonCollider, Collider)
public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    static void reflect(TypeBuilder<PolygonCollider>& t) { t.field("points", &PolygonCollider::points); }

protected:
    void buildShapes(physics_detail::ShapeSink& sink) const override;
    bool shapeFieldsChanged() const override { return points != built_; }
    void rememberShapeFields() override { built_ = points; }

private:
    std::vector<Vec2> built_;
};

// A line through `points` (ground, slopes), solid from both sides.
class EdgeCollider : public Collider {
    TD_COMPONENT(EdgeCollider, Collider)
public:
    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    static void reflect(TypeBuilder<EdgeCollider>& t) { t.field("points", &EdgeCollider::points); }

protected:
    void buildShapes(physics_detail::ShapeSink& sink) const override;
    bool shapeFieldsChanged() const override { return points != built_; }
    void rememberShapeFields() override { built_ = points; }

private:
    std::vector<Vec2> built_;
};

}  // namespace td
