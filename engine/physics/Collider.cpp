/*
 * Implements the colliders' geometry and their link to the physics world. Each collider type
 * describes its outline to a ShapeSink in unscaled local coordinates, apart from circle radii,
 * which are passed already scaled, and gives its own half depth along z. Enabling and disabling a
 * collider adds it to and removes it from PhysicsWorld. While it is registered, boundsOf()
 * measures the Box2D fixtures for x and y and takes z from the transform, as the simulation is
 * flat. The file also reads and writes the physics material as JSON.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"

namespace td {

using namespace physics_detail;

TD_REGISTER_COMPONENT(Collider)
TD_REGISTER_COMPONENT(BoxCollider)
TD_REGISTER_COMPONENT(CircleCollider)
TD_REGISTER_COMPONENT(CapsuleCollider)
TD_REGISTER_COMPONENT(PolygonCollider)
TD_REGISTER_COMPONENT(EdgeCollider)

// ---------------------------------------------------------------- material

Json FieldTraits<PhysicsMaterial>::toJson(const PhysicsMaterial& m, const RefContext&) {
    // The combine modes are stored as plain integers, the same 0 to 3 that readCombine() accepts.
    return Json{{"friction", m.friction},
                {"bounciness", m.bounciness},
                {"frictionCombine", static_cast<int>(m.frictionCombine)},
                {"bounceCombine", static_cast<int>(m.bounceCombine)}};
}

namespace {
bool readNumber(const Json& j, const char* key, float& out, std::string& err) {
    // A missing key counts as success and leaves `out` alone, so partial JSON overrides just the
    // values it names.
    if (!j.contains(key)) return true;
    const Json& v = j.at(key);
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        err = std::string(key) + ": expects a finite number";
        return false;
    }
    out = v.get<float>();
    return true;
}
bool readCombine(const Json& j, const char* key, PhysicMaterialCombine& out, std::string& err) {
    if (!j.contains(key)) return true;
    const Json& v = j.at(key);
    // The range is tested in 64 bits before narrowing; otherwise 4294967297 could shrink to 1 and
    // pass as a legal mode.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 3) {
        err = std::string(key) + ": expects 0 (average), 1 (multiply), 2 (minimum) or 3 (maximum)";
        return false;
    }
    out = static_cast<PhysicMaterialCombine>(v.get<int>());
    return true;
}
}  // namespace

bool FieldTraits<PhysicsMaterial>::fromJson(PhysicsMaterial& m, const Json& j, const RefContext&, std::string& err) {
    if (!j.is_object()) {
        err = "expects {\"friction\", \"bounciness\", \"frictionCombine\", \"bounceCombine\"}";
        return false;
    }
    // Unknown keys are refused, so a misspelt name is reported instead of being silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "friction" && it.key() != "bounciness" && it.key() != "frictionCombine" &&
            it.key() != "bounceCombine") {
            err = "unknown key \"" + it.key() + "\"";
            return false;
        }
    // Parsing goes into a copy seeded with the current values: absent keys keep them, and a
    // failure halfway leaves `m` unchanged.
    PhysicsMaterial r = m;
    if (!readNumber(j, "friction", r.friction, err) || !readNumber(j, "bounciness", r.bounciness, err) ||
        !readCombine(j, "frictionCombine", r.frictionCombine, err) ||
        !readCombine(j, "bounceCombine", r.bounceCombine, err))
        return false;
    m = r;
    return true;
}

// ---------------------------------------------------------------- bounds

bool Bounds::contains(const Vec3& p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // The boxes overlap when their intervals overlap on all three axes. The comparisons are
    // inclusive, so boxes that just touch intersect.
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

// Returns the world-space box around all fixtures of a collider, or a default Bounds if it isn't
// registered.
Bounds PhysicsWorld::boundsOf(const Collider* c) {
    if (!c->registered_) return {};
    if (Physics::autoSyncTransforms) syncTransforms();
    // Tells the first point from later ones. Without it the initial zeros would count as a point,
    // and a collider far from the world origin would get a box stretching back to it.
    bool any = false;
    b2Vec2 lo{0, 0}, hi{0, 0};
    auto grow = [&](const b2Vec2& p, float r) {
        b2Vec2 a(p.x - r, p.y - r), b(p.x + r, p.y + r);
        if (!any) {
            lo = a;
            hi = b;
            any = true;
        } else {
            lo = b2Min(lo, a);
            hi = b2Max(hi, b);
        }
    };
    for (const b2Fixture* f : c->fixtures_) {
        const b2Transform& xf = f->GetBody()->GetTransform();
        const b2Shape* s = f->GetShape();
        switch (s->GetType()) {
            case b2Shape::e_circle: {
                auto* cs = static_cast<const b2CircleShape*>(s);
                // Rotation doesn't alter a circle, so moving the centre and growing by the radius
                // is enough; polygons and edges need each vertex transformed.
                grow(b2Mul(xf, cs->m_p), cs->m_radius);
                break;
            }
            case b2Shape::e_polygon: {
                auto* ps = static_cast<const b2PolygonShape*>(s);
                for (int i = 0; i < ps->m_count; ++i) grow(b2Mul(xf, ps->m_vertices[i]), 0);
                break;
            }
            case b2Shape::e_edge: {
                auto* es = static_cast<const b2EdgeShape*>(s);
                grow(b2Mul(xf, es->m_vertex1), 0);
                grow(b2Mul(xf, es->m_vertex2), 0);
                break;
            }
            default: break;
        }
    }
    const Transform* t = c->transform();
    const Vec3 pos = t->position();
    const Vec3 scale = t->lossyScale();
    Bounds out;
    if (any) {
        // Midpoint and half size: lo.x = 1 and hi.x = 5 give centre 3 and extent 2.
        out.center = Vec3(0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0);
        out.extents = Vec3(0.5f * (hi.x - lo.x), 0.5f * (hi.y - lo.y), 0);
    } else {
        out.center = pos;
    }
    // Box2D has no z, so depth comes from the transform, with the offset scaled but not rotated.
    out.center.z = pos.z + c->offset.z * scale.z;
    out.extents.z = c->depthHalfExtent(scale);
    return out;
}

// ---------------------------------------------------------------- Collider

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger).field("material", &Collider::material).field("offset", &Collider::offset);
}

Collider::~Collider() {
    // An unregistered collider may still have ignore entries, so either condition requires the
    // physics world to drop its pointer before the memory goes.
    if (registered_ || !ignored_.empty()) PhysicsWorld::get().forgetCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Once registered, the stored body is the answer; otherwise the search starts at the
    // collider's own object and the nearest Rigidbody upwards wins.
    if (registered_) return attached_;
    // Not in the simulation: the body it would belong to.
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->getComponent<Rigidbody>()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const { return PhysicsWorld::get().boundsOf(this); }

float Collider::depthHalfExtent(const Vec3& scale) const {
    // Default for shapes without a depth of their own. A negative boundsDepth counts as 0; a depth
    // of 1 with scale.z = 2 gives a half depth of 1.
    return 0.5f * std::max(0.0f, finiteOr(Physics::boundsDepth, 1)) * std::fabs(scale.z);
}

void Collider::awake() { PhysicsWorld::get().ensureRegistered(); }
void Collider::onEnable() { PhysicsWorld::get().addCollider(this); }
void Collider::onDisable() { PhysicsWorld::get().removeCollider(this); }
void Collider::onDestroy() { PhysicsWorld::get().colliderDestroyed(this); }

// ---------------------------------------------------------------- shapes

namespace {
Vec2 planar(const Vec3& v) { return {finiteOr(v.x, 0), finiteOr(v.y, 0)}; }
float maxAbs(Vec2 s) { return std::max(std::fabs(s.x), std::fabs(s.y)); }
}  // namespace

void BoxCollider::buildShapes(ShapeSink& sink) const {
    // The sink takes half extents, hence the 0.5; a negative size is mirrored to positive.
    sink.box(planar(offset), Vec2(std::fabs(finiteOr(size.x, 1)), std::fabs(finiteOr(size.y, 1))) * 0.5f);
}

float BoxCollider::depthHalfExtent(const Vec3& scale) const {
    float z = std::fabs(finiteOr(size.z, 0));
    // A size.z of zero means "no own depth" and selects the default from Collider.
    return z > 0 ? 0.5f * z * std::fabs(scale.z) : Collider::depthHalfExtent(scale);
}

void CircleCollider::buildShapes(ShapeSink& sink) const {
    // A circle can't become an ellipse, so the larger axis scale applies to the whole radius: 0.5
    // under scale (2, 3) becomes 1.5.
    sink.circle(planar(offset), std::fabs(finiteOr(radius, 0.5f)) * maxAbs(sink.scale()));
}

float CircleCollider::depthHalfExtent(const Vec3& scale) const {
    return std::fabs(finiteOr(radius, 0.5f)) * maxAbs(Vec2(scale));
}

// Builds the capsule from a box and two end circles. With scale 1, radius 0.5 and height 2, half
// is 1 and segment 0.5: the box reaches 0.5 each way and the circles, centred at ±0.5, extend the
// ends to ±1.
void CapsuleCollider::buildShapes(ShapeSink& sink) const {
    const Vec2 s = sink.scale();
    const bool alongY = direction != 0;
    const float along = std::fabs(alongY ? s.y : s.x);
    const float across = std::fabs(alongY ? s.x : s.y);
    const float r = std::fabs(finiteOr(radius, 0.5f)) * across;  // world units
    const float half = 0.5f * std::fabs(finiteOr(height, 2.0f)) * along;
    const Vec2 o = planar(offset);
    // When the caps leave practically no straight part, one circle replaces the capsule, keeping
    // its full radius even if height is smaller. This also catches a zero scale along the axis,
    // which would otherwise divide by zero below.
    if (half <= r * 1.001f) {
        sink.circle(o, r);
        return;
    }
    // Local (unscaled) lengths, so that the sink's scale brings them back to world units.
    const float segment = (half - r) / along;
    const float width = r / across;
    const Vec2 axisDir = alongY ? Vec2(0, 1) : Vec2(1, 0);
    sink.box(o, alongY ? Vec2(width, segment) : Vec2(segment, width));
    sink.circle(o + axisDir * segment, r);
    sink.circle(o - axisDir * segment, r);
}

float CapsuleCollider::depthHalfExtent(const Vec3& scale) const {
    // Uses the scale across the axis, as buildShapes() does for the radius, so the depth matches
    // the capsule's thickness.
    const float across = std::fabs(direction != 0 ? scale.x : scale.y);
    return std::fabs(finiteOr(radius, 0.5f)) * across;
}

void PolygonCollider::buildShapes(ShapeSink& sink) const {
    std::vector<Vec2> pts;
    pts.reserve(points.size());
    // The offset is added before scaling, so it scales together with the points.
    for (const Vec2& p : points) pts.push_back(p + planar(offset));
    sink.polygon(pts.data(), pts.size());
}

void EdgeCollider::buildShapes(ShapeSink& sink) const {
    std::vector<Vec2> pts;
    pts.reserve(points.size());
    for (const Vec2& p : points) pts.push_back(p + planar(offset));
    sink.edges(pts.data(), pts.size());
}

}  // namespace td
