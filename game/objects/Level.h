#pragma once
// A level copy: spawn points, prop slots and the bounds of its scattered obstacles.
// Its reset re-arms the scene's hazards: arrows and blades removed, turrets, showers
// and gloves ready again.
// A level's faults (no spawn points, bounds the wrong way round, a slot outside the
// level, an unknown prop) are logged once with the level's name and mended: the doll
// starts at the origin, the bounds are swapped, the slot stays empty.
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/UnlockMission.h"

namespace td {

// How one group of a level's scattered obstacles looks: a sprite drawn `size` units
// (tinted by `color`) over a collider of the same outline, `shape` "box", "circle",
// "hexagon" or "diamond". An `upright` look keeps its picture standing whatever turn the
// obstacle was given (a lantern hangs straight). The levels theme their obstacles with
// these (girders, timbers, crystals, debris, lanterns); a level without any keeps the
// groups' own hexagons.
struct ObstacleLook {
    std::string sprite = "hexagon";
    Vec2 size{2, 2};
    Color color = Color::white();
    std::string shape = "hexagon";
    bool upright = false;
    bool operator==(const ObstacleLook&) const = default;
    // The collider outline of the shape at `size`, centred on the obstacle.
    std::vector<Vec2> outline() const;
};

template <>
struct FieldTraits<ObstacleLook> {
    static Json toJson(const ObstacleLook& v, const RefContext& c);
    static bool fromJson(ObstacleLook& v, const Json& j, const RefContext& c, std::string& err);
    static void copy(ObstacleLook& d, const ObstacleLook& s, const RefContext&) { d = s; }
};

class Level;
class Prop;
class PropPlacer;

// What a tapped prop slot asks of the launch that owns it (the game controller, which sits
// above the objects and installs itself as its scene's link): the prop list for this slot.
class PropHost {
public:
    virtual ~PropHost() = default;
    virtual void chooseProp(PropPlacer* placer) = 0;
};

class PropPlacer : public Component {
    TD_COMPONENT(PropPlacer, Component)
public:
    Ref<Prop> currentProp;
    // The slot's look that pulses while it is shown (an outlined plus); may be empty.
    Ref<Transform> pulse;

    void update() override;
    void Choose();
    // Makes the prop `id` of the catalogue's pool and puts it in the slot (whatever held it
    // goes); id -1, or one the pool lacks, leaves the slot empty. The prop placed, or nullptr.
    Prop* placeProp(int32_t id);
    void PlaceProp(Prop* p);
    void RemoveProp();
    void ResetProp();
    void Show();
    void Hide();

    // The level copy this slot belongs to (set by the level when it is created).
    Level* level() const { return level_.get(); }

    static void reflect(TypeBuilder<PropPlacer>& t);

private:
    friend class Level;
    PropHost* host() const;
    Ref<Level> level_;
    Vec3 pulseScale_{1, 1, 1};
    bool pulseScaleTaken_ = false;
};

class Level : public Component {
    TD_COMPONENT(Level, Component)
public:
    int32_t levelID = 0;
    int32_t price = 0;
    std::string levelName;
    Vec3 noVehicleSpawn{0, 0, 0};
    Vec3 vehicleSpawn{0, 0, 0};
    Vec2 xBound{0, 0};
    Vec2 yBound{0, 0};
    UnlockMission specialUnlock;
    std::vector<Ref<PropPlacer>> placers;
    // The looks of the scene's obstacle groups on this level: group k takes look k (the
    // last one when there are fewer); empty, they keep their own.
    std::vector<ObstacleLook> obstacleLooks;

    bool hasPlacers() const { return !placers.empty(); }

    void awake() override;
    void onDestroy() override;
    void ResetLevel();
    void showPropPlacers();
    void hidePropPlacers();
    // Lists the slot objects (for the camera, which shows them while placing).
    void exportPropPlacers(std::vector<Ref<GameObject>>& out);
    void clearProps();

    // The player's props, slot by slot (a prop id, or -1 for an empty slot), so that the
    // next launch's fresh level copy can hold them again.
    std::vector<int32_t> keptProps() const;
    // Hands that list to this (fresh) copy: its next ResetLevel fills the slots with fresh
    // copies of those ids instead of what the template put there.
    void keepProps(std::vector<int32_t> ids);

    // The name log lines give the level: its levelName, else its object's name.
    std::string displayName() const;

    static void reflect(TypeBuilder<Level>& t);

private:
    // Checks what needs the whole copy in place (the slots against the ground);
    // runs once, before the slots are first used.
    void checkSlots();
    bool slotsChecked_ = false;
    std::vector<int32_t> carried_;
    bool carrying_ = false;
};

// An obstacle group whose direct children are scattered over the current level's bounds,
// dressed in the level's look for the group (`lookIndex`).
class RandomHexagon : public Component {
    TD_COMPONENT(RandomHexagon, Component)
public:
    int32_t lookIndex = 0;

    // Nothing moves without a level; a group without children logs once and does nothing.
    void Reposition(const Level* level);
    // Dresses every obstacle in `look`, or back in what it was made with when `look` is null.
    void applyLook(const ObstacleLook* look);

    static void reflect(TypeBuilder<RandomHexagon>& t) { t.field("lookIndex", &RandomHexagon::lookIndex); }

private:
    struct Own {
        std::vector<Vec2> points;
        std::string sprite;
        Color color;
        Vec3 scale;
    };
    bool warnedEmpty_ = false;
    bool ownTaken_ = false;
    std::vector<Own> own_;
    bool lookApplied_ = false;
    ObstacleLook appliedLook_;
    bool upright_ = false;
};

}  // namespace td
