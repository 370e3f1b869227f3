/*
 * Manages a level's prop slots, mends its spawn points and bounds, and puts it back in order
 * between launches. Level::awake gathers the slots; checkSlots runs once, ahead of the first
 * reset, show or export, and drops slots far from the ground. Prop choices can be read as ids with
 * keptProps and handed over with keepProps, and the next ResetLevel places them. RandomHexagon
 * scatters its children inside the level's bounds and dresses them in one of the level's looks, or
 * in their own.
 */
#include "game/objects/Level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/objects/Arrow.h"
#include "game/objects/ArrowShower.h"
#include "game/objects/ArrowTurret.h"
#include "game/objects/BladeTurret.h"
#include "game/objects/Boxing.h"
#include "game/objects/ExplodingBlade.h"
#include "game/objects/Prop.h"
#include "game/shared/Ground.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(PropPlacer)
TD_REGISTER_COMPONENT(Level)
TD_REGISTER_COMPONENT(RandomHexagon)

namespace {

std::string pointText(const Vec3& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

std::string levelNameOf(const Level* l) { return l ? l->displayName() : std::string("(no level)"); }

}  // namespace

// ---------------- PropPlacer ----------------

void PropPlacer::reflect(TypeBuilder<PropPlacer>& t) {
    t.field("currentProp", &PropPlacer::currentProp).field("pulse", &PropPlacer::pulse);
}

PropHost* PropPlacer::host() const { return sceneLink<PropHost>(*this); }

// The prop is made at the origin and PlaceProp moves it to the slot. With no template for the id
// the slot ends up empty and the result is null.
Prop* PropPlacer::placeProp(int32_t id) {
    Prop* prop = nullptr;
    if (GameObject* templ = progress_link::poolTemplate(SHOP_TYPE::PROP, id))
        prop = instantiate(templ, Vec3(0, 0, 0), Quat(1, 0, 0, 0))->getComponent<Prop>();
    PlaceProp(prop);
    return prop;
}

void PropPlacer::update() {
    // A shown slot breathes so that it reads as something to tap. Real time: the pulse
    // keeps its pace whatever the game's time scale.
    Transform* t = pulse.get();
    if (!t) return;
    // The resting scale is read once, before the first pulse is written. Reading it again later
    // would take in the pulse itself, and the size would run away.
    if (!pulseScaleTaken_) {
        pulseScale_ = t->localScale();
        pulseScaleTaken_ = true;
    }
    // The factor swings between 0.91 and 1.09, one breath taking about 1.26 seconds. Over a held
    // prop the marker is 0.4 of that, so 0.364 to 0.436 of its resting size.
    const float k = 1.0f + 0.09f * std::sin(static_cast<float>(Time::unscaledTime()) * 5.0f);
    // A slot that holds a prop keeps a small marker above it, so the prop shows and the slot
    // still reads as one to tap.
    const bool holding = static_cast<bool>(currentProp);
    const float size = holding ? 0.4f : 1.0f;
    t->setLocalScale({pulseScale_.x * k * size, pulseScale_.y * k * size, pulseScale_.z});
    t->setLocalPosition({0, holding ? 0.75f : 0.0f, 0});
}

void PropPlacer::Choose() {
    if (PropHost* h = host()) h->chooseProp(this);
}

// Whatever the slot held is destroyed first, so p must not be the prop it already holds. Null
// simply empties the slot.
void PropPlacer::PlaceProp(Prop* p) {
    RemoveProp();
    if (p) p->transform()->setPosition(transform()->position());
    currentProp.reset(p);
}

void PropPlacer::RemoveProp() {
    if (currentProp) destroy(currentProp->gameObject());
    currentProp.reset();
}

void PropPlacer::ResetProp() {
    if (!currentProp) return;
    // The id has to be read before RemoveProp clears currentProp. The prop is rebuilt from its
    // template rather than repaired, so nothing the last launch did to it remains.
    const int32_t id = currentProp->id;
    RemoveProp();
    if (!progress_link::poolHas(SHOP_TYPE::PROP, id)) {
        log::error("Level " + levelNameOf(level()) + ": prop " + std::to_string(id) + " in " + gameObject()->name +
                   " is not in the prop pool; the slot stays empty");
        return;
    }
    placeProp(id);
}

void PropPlacer::Show() { gameObject()->setActive(true); }
void PropPlacer::Hide() { gameObject()->setActive(false); }

// ---------------- Level ----------------

void Level::reflect(TypeBuilder<Level>& t) {
    t.field("levelID", &Level::levelID)
        .field("price", &Level::price)
        .field("levelName", &Level::levelName)
        .field("noVehicleSpawn", &Level::noVehicleSpawn)
        .field("vehicleSpawn", &Level::vehicleSpawn)
        .field("xBound", &Level::xBound)
        .field("yBound", &Level::yBound)
        .field("specialUnlock", &Level::specialUnlock)
        .field("obstacleLooks", &Level::obstacleLooks);
}

std::string Level::displayName() const {
    if (!levelName.empty()) return levelName;
    return gameObject() ? gameObject()->name : std::string("(unnamed)");
}

void Level::awake() {
    placers.clear();
    for (PropPlacer* p : gameObject()->getComponentsInChildren<PropPlacer>()) {
        // The link back to the level lets a slot name its level in its error messages.
        p->level_.reset(this);
        placers.emplace_back(p);
    }
    hidePropPlacers();
    // All ground is drawn in one dark grey. Only a ground object's own sprite takes it:
    // the dressing the generators lay on child sprites (grass, bricks, crates) keeps its colours.
    for (Ground* g : gameObject()->getComponentsInChildren<Ground>(true))
        if (auto* sr = g->getComponent<SpriteRenderer>()) sr->color = Color(75 / 255.0f, 76 / 255.0f, 78 / 255.0f, 1);

    const std::string name = "Level " + displayName();
    // Just the spawn point that is not finite is replaced, and the other keeps its value. Two
    // points at the origin are reported but left, while one alone at the origin is accepted.
    if (!isFinite(noVehicleSpawn) || !isFinite(vehicleSpawn)) {
        log::error(name + ": a spawn point is not a number; the doll starts at the origin");
        if (!isFinite(noVehicleSpawn)) noVehicleSpawn = Vec3(0, 0, 0);
        if (!isFinite(vehicleSpawn)) vehicleSpawn = Vec3(0, 0, 0);
    } else if (noVehicleSpawn == Vec3(0, 0, 0) && vehicleSpawn == Vec3(0, 0, 0)) {
        log::error(name + ": no spawn points; the doll starts at the origin");
    }
    // The pairs hold pointers, so the fields themselves are mended. A bound of (8, -3) becomes
    // (-3, 8); a NaN or infinite one becomes (0, 0). Equal ends are fine and pin that axis to one
    // value.
    for (auto [axis, b] : {std::pair{"xBound", &xBound}, std::pair{"yBound", &yBound}}) {
        if (!isFinite(*b)) {
            log::error(name + ": " + axis + " is not a number; obstacles gather at 0");
            *b = Vec2(0, 0);
        } else if (b->x > b->y) {
            char buf[128];
            std::snprintf(buf, sizeof buf, " minimum %g is above its maximum %g; swapped", static_cast<double>(b->x),
                          static_cast<double>(b->y));
            log::error(name + ": " + axis + buf);
            std::swap(b->x, b->y);
        }
    }
}

void Level::onDestroy() {
    // The props stand at the scene's root, not under the level; they go with their slots.
    for (auto& p : placers)
        if (p) p->RemoveProp();
}

void Level::checkSlots() {
    if (slotsChecked_) return;
    // Set before the work, so the check runs once per level even when no ground is found. A slot
    // moved afterwards is not measured again.
    slotsChecked_ = true;
    // The level is where its ground is: the box around every ground collider, with room
    // above it for slots in the air.
    bool any = false;
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    for (Ground* g : gameObject()->getComponentsInChildren<Ground>(true)) {
        for (Collider* c : g->gameObject()->getComponents<Collider>()) {
            // A collider that is not simulated is left out of the box.
            if (!c->isSimulated()) continue;
            const Bounds b = c->bounds();
            // The first collider sets both corners. Starting from the zero vectors instead would
            // stretch the box to the origin for a level that lies far from it.
            if (!any) lo = b.min(), hi = b.max();
            lo = glm::min(lo, b.min());
            hi = glm::max(hi, b.max());
            any = true;
        }
    }
    if (!any) return;  // nothing to measure against: every slot is taken as it is
    constexpr float margin = 5, headroom = 30;
    std::vector<Ref<PropPlacer>> kept;
    for (auto& p : placers) {
        if (!p) continue;
        const Vec3 at = p->transform()->position();
        // For ground from (0, -2) to (40, 3), a slot may stand at x from -5 to 45 and y from -7 to
        // 33. A position that is not finite counts as outside.
        const bool inside = isFinite(at) && at.x >= lo.x - margin && at.x <= hi.x + margin && at.y >= lo.y - margin &&
                            at.y <= hi.y + headroom;
        if (inside) {
            kept.push_back(p);
            continue;
        }
        log::error("Level " + displayName() + ": " + p->gameObject()->name + " at " + pointText(at) +
                   " lies outside the level; it stays empty and hidden");
        // The slot is emptied and hidden here because it then leaves placers, and later resets and
        // shows no longer reach it.
        p->RemoveProp();
        p->Hide();
    }
    // The remaining slots keep their order but may move up an index, and that index is what
    // keptProps and ResetLevel match ids by.
    placers = std::move(kept);
}

// Gives one entry per slot in slot order, with -1 for an empty one: props 4 and 2 around an empty
// slot give 4, -1, 2.
std::vector<int32_t> Level::keptProps() const {
    std::vector<int32_t> out;
    for (auto& p : placers) out.push_back(p && p->currentProp ? p->currentProp->id : -1);
    return out;
}

// The ids are only stored here; the next ResetLevel uses them once and drops them. An empty list
// still counts as a choice and empties every slot.
void Level::keepProps(std::vector<int32_t> ids) {
    carried_ = std::move(ids);
    carrying_ = true;
}

void Level::ResetLevel() {
    checkSlots();
    specialUnlock.doneFromStart = specialUnlock.hasItemUnlocked();
    if (carrying_) {
        // The player's choice wins over what the template put in a slot, "nothing" included.
        carrying_ = false;
        for (size_t i = 0; i < placers.size(); ++i) {
            PropPlacer* p = placers[i].get();
            if (!p) continue;
            // Slots past the end of the list count as empty: ids 4 and -1 on three slots put prop
            // 4 in the first and leave the other two bare. Surplus ids are ignored.
            const int32_t id = i < carried_.size() ? carried_[i] : -1;
            // Done before the id is looked at, so a prop from the template also goes when the
            // choice was "nothing" or the id is unknown.
            p->RemoveProp();
            if (id < 0) continue;
            if (!progress_link::poolHas(SHOP_TYPE::PROP, id)) {
                log::error("Level " + displayName() + ": prop " + std::to_string(id) + " in " + p->gameObject()->name +
                           " is not in the prop pool; the slot stays empty");
                continue;
            }
            p->placeProp(id);
        }
        carried_.clear();
    } else {
        for (auto& p : placers)
            if (p) p->ResetProp();
    }
    // What the last launch left flying or stuck goes first; then everything that shoots or
    // punches is re-armed, wherever it stands (the player's props stand outside the level).
    for (Arrow* a : findObjectsOfType<Arrow>(true)) destroy(a->gameObject());
    for (ExplodingBlade* b : findObjectsOfType<ExplodingBlade>(true)) destroy(b->gameObject());
    for (ArrowTurret* t : findObjectsOfType<ArrowTurret>(true)) t->ResetObject();
    for (ArrowShower* s : findObjectsOfType<ArrowShower>(true)) s->allowShoot();
    for (BladeTurret* t : findObjectsOfType<BladeTurret>(true)) t->allowShoot();
    for (Boxing* b : findObjectsOfType<Boxing>(true)) b->ResetBoxing();
}

void Level::showPropPlacers() {
    checkSlots();
    for (auto& p : placers)
        if (p) p->Show();
}

void Level::hidePropPlacers() {
    for (auto& p : placers)
        if (p) p->Hide();
}

// Whatever out held is replaced. The slot check comes first, so slots outside the level are not
// handed out.
void Level::exportPropPlacers(std::vector<Ref<GameObject>>& out) {
    checkSlots();
    out.clear();
    for (auto& p : placers)
        if (p) out.emplace_back(p->gameObject());
}

void Level::clearProps() {
    for (auto& p : placers)
        if (p) p->RemoveProp();
}

// ---------------- obstacle looks ----------------

std::vector<Vec2> ObstacleLook::outline() const {
    // The picture's outline sits just outside the collider.
    const float hx = std::max(size.x / 2 - 0.06f, 0.05f), hy = std::max(size.y / 2 - 0.06f, 0.05f);
    // A size of 2 by 1 gives half extents of 0.94 and 0.44. At the smallest size, 0.2, the inset
    // would leave 0.04, so the floor of 0.05 applies.
    std::vector<Vec2> pts;
    if (shape == "box") return {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    // Five points: a tip at the bottom, the widest part a fifth of the half height below the
    // centre, and a flat top 0.6 as wide.
    if (shape == "diamond") return {{0, -hy}, {hx, -hy * 0.2f}, {hx * 0.6f, hy}, {-hx * 0.6f, hy}, {-hx, -hy * 0.2f}};
    // The circle is an octagon whose half-step start gives it flat top, bottom and sides; any
    // other name falls through to a hexagon with a corner at the top and bottom. Unequal sizes
    // squash both.
    const int n = shape == "circle" ? 8 : 6;
    const float start = shape == "circle" ? 22.5f : 30.0f;
    for (int k = 0; k < n; ++k) {
        const float a = kDeg2Rad * (start + 360.0f * static_cast<float>(k) / static_cast<float>(n));
        pts.push_back({hx * std::cos(a), hy * std::sin(a)});
    }
    return pts;
}

Json FieldTraits<ObstacleLook>::toJson(const ObstacleLook& v, const RefContext& c) {
    Json j;
    j["sprite"] = v.sprite;
    j["size"] = FieldTraits<Vec2>::toJson(v.size, c);
    j["color"] = FieldTraits<Color>::toJson(v.color, c);
    j["shape"] = v.shape;
    j["upright"] = v.upright;
    return j;
}

bool FieldTraits<ObstacleLook>::fromJson(ObstacleLook& v, const Json& j, const RefContext& c, std::string& err) {
    if (!j.is_object()) {
        err = "expects an object {sprite, size, color, shape, upright}";
        return false;
    }
    // Read into a fresh value and copied to v at the very end, so a failure leaves v as it was.
    // Keys that are absent take the defaults of ObstacleLook, not what v held before.
    ObstacleLook out;
    if (auto it = j.find("sprite"); it != j.end() && !FieldTraits<std::string>::fromJson(out.sprite, *it, c, err)) return false;
    if (auto it = j.find("size"); it != j.end() && !FieldTraits<Vec2>::fromJson(out.size, *it, c, err)) return false;
    if (auto it = j.find("color"); it != j.end() && !FieldTraits<Color>::fromJson(out.color, *it, c, err)) return false;
    if (auto it = j.find("shape"); it != j.end() && !FieldTraits<std::string>::fromJson(out.shape, *it, c, err)) return false;
    if (auto it = j.find("upright"); it != j.end() && !FieldTraits<bool>::fromJson(out.upright, *it, c, err)) return false;
    // Needed because outline would quietly draw an unknown name as a hexagon.
    if (out.shape != "box" && out.shape != "circle" && out.shape != "hexagon" && out.shape != "diamond") {
        err = "shape \"" + out.shape + "\" is none of box, circle, hexagon, diamond";
        return false;
    }
    // The finite test is not redundant: NaN compares false with both limits and would slip through
    // the range checks.
    if (!std::isfinite(out.size.x) || !std::isfinite(out.size.y) || out.size.x < 0.2f || out.size.y < 0.2f ||
        out.size.x > 20 || out.size.y > 20) {
        err = "size must lie between 0.2 and 20 units";
        return false;
    }
    v = out;
    return true;
}

// ---------------- RandomHexagon ----------------

namespace {
// Looks at direct children and takes the first that has a sprite. With the picture on a child of
// its own, it can be turned apart from the collider on the obstacle.
SpriteRenderer* obstacleSprite(Transform* obstacle) {
    for (int i = 0; i < obstacle->childCount(); ++i)
        if (auto* sr = obstacle->getChild(i)->gameObject()->getComponent<SpriteRenderer>()) return sr;
    return nullptr;
}
}  // namespace

// Puts a look on every obstacle in the group, or with null gives them back the shape, picture,
// colour and scale they came with.
void RandomHexagon::applyLook(const ObstacleLook* look) {
    const auto& kids = transform()->children();
    // The originals are saved once, before any look has overwritten them. A child without a
    // collider or sprite still gets an entry, so that own_[i] goes on matching kids[i].
    if (!ownTaken_) {
        for (Transform* c : kids) {
            Own o;
            if (auto* pc = c->gameObject()->getComponent<PolygonCollider>()) o.points = pc->points;
            if (SpriteRenderer* sr = obstacleSprite(c)) {
                o.sprite = sr->sprite;
                o.color = sr->color;
                o.scale = sr->transform()->localScale();
            }
            own_.push_back(o);
        }
        ownTaken_ = true;
    }
    // Nothing to do when the look is already on (a new game on the same level).
    if (look ? (lookApplied_ && appliedLook_ == *look) : !lookApplied_) return;
    lookApplied_ = look != nullptr;
    if (look) appliedLook_ = *look;
    upright_ = look && look->upright;
    for (size_t i = 0; i < kids.size(); ++i) {
        Transform* c = kids[i];
        auto* pc = c->gameObject()->getComponent<PolygonCollider>();
        SpriteRenderer* sr = obstacleSprite(c);
        if (look) {
            if (pc) pc->points = look->outline();
            if (sr) {
                sr->sprite = look->sprite;
                sr->color = look->color;
                sr->size = look->size;
                // The look gives its size in units, and the obstacle's old scale would multiply
                // it.
                sr->transform()->setLocalScale({1, 1, 1});
            }
        } else if (i < own_.size()) {
            const Own& o = own_[i];
            // No saved points means there was no outline to give back, so the present one stays.
            if (pc && !o.points.empty()) pc->points = o.points;
            if (sr) {
                sr->sprite = o.sprite;
                sr->color = o.color;
                sr->size = {0, 0};
                sr->transform()->setLocalScale(o.scale);
                sr->transform()->setLocalRotation(rotationZ(0));
            }
        }
    }
}

void RandomHexagon::Reposition(const Level* level) {
    if (!level) return;
    const auto& kids = transform()->children();
    if (kids.empty()) {
        // The warning is given once per group, though Reposition may run for every new game.
        if (!warnedEmpty_)
            log::error("Level " + level->displayName() + ": obstacle group " + gameObject()->name +
                       " has no obstacles to scatter");
        warnedEmpty_ = true;
        return;
    }
    // The level mended its bounds when it was made; a group may still meet a level
    // changed by code since, so the order is taken as it comes.
    const float x0 = std::min(level->xBound.x, level->xBound.y), x1 = std::max(level->xBound.x, level->xBound.y);
    const float y0 = std::min(level->yBound.x, level->yBound.y), y1 = std::max(level->yBound.x, level->yBound.y);
    const auto& looks = level->obstacleLooks;
    // The index is clamped to the list: with three looks, 7 picks the last and -1 the first.
    // Raising it to 0 before the cast matters, as a negative number would turn into a huge size_t.
    // A level without looks passes null.
    applyLook(looks.empty() ? nullptr : &looks[std::min(static_cast<size_t>(std::max(lookIndex, 0)), looks.size() - 1)]);
    for (Transform* child : kids) {
        const float x = Random::range(x0, x1);
        const float y = Random::range(y0, y1);
        const float turn = Random::range(0.0f, 360.0f);
        // Positions are local, so the level's bounds are measured from this group's own transform.
        // The turn goes on the obstacle and so on its collider; a turn of 90 is cancelled by -90
        // on the picture when the look is upright.
        child->setLocalPosition({x, y, 0});
        child->setLocalRotation(rotationZ(turn));
        // An upright look turns back its picture; the collider keeps the turn.
        if (SpriteRenderer* sr = obstacleSprite(child))
            sr->transform()->setLocalRotation(rotationZ(upright_ ? -turn : 0.0f));
    }
}

}  // namespace td
