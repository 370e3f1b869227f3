#pragma once
// A hazard the player places into a prop slot, and what every hazard shares: the
// doll part a collider belongs to, field checks that name the template, and the
// events the simulate command lists (blasts, hits by hazard, arrows stuck).
#include <cstdint>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/InstantiateObject.h"

namespace td {

class Collider;
class DollPart;

class Prop : public InstantiateObject {
    TD_COMPONENT(Prop, InstantiateObject)
};

// Turns its object at a constant rate: the look of blades in flight and spinning parts.
class HazardSpinner : public Component {
    TD_COMPONENT(HazardSpinner, Component)
public:
    float degreesPerSecond = 720;
    void update() override;
    static void reflect(TypeBuilder<HazardSpinner>& t) { t.field("degreesPerSecond", &HazardSpinner::degreesPerSecond); }
};

namespace hazard {

// The doll part whose object carries the collider, or whose body does (a part's child
// collider); nullptr for anything else.
DollPart* dollPartOf(const Collider* c);
DollPart* dollPartOf(GameObject* obj);

// Whether the body of `obj` is the launch's: a doll part or a vehicle part.
bool isLaunchBody(GameObject* obj);

// The name a log line gives a hazard: its object's name.
std::string nameOf(const Component* c);

// A field that must be finite and above zero (or at least zero with `zeroOk`). A bad
// value logs "<hazard>: <field> <value> is not usable; it does nothing" and reads false.
bool checkPositive(const Component* owner, const char* field, float value, bool zeroOk = false);
// A field that must only be finite (a turn rate may go either way).
bool checkFinite(const Component* owner, const char* field, float value);
// A reference the hazard cannot work without: logs "<hazard>: no <field>; it does nothing".
bool checkPresent(const Component* owner, const char* field, bool present);

// Whether the player's sound switch is on, and the slow-motion switch as the launch
// `owner` belongs to has it (the player's own where no launch runs).
bool soundOn();
bool slowOn(const Component& owner);

// Sets off the bomb kit on `obj`, if it carries one; false otherwise.
bool blowUpBomb(GameObject* obj);

// The level reset's part for hazards under `root`: gloves, turrets and showers re-armed;
// every arrow and exploding blade in the scene removed.
void ResetHazards(GameObject* root);

// What happened, for the simulate command's event list and the bench scene.
inline Event<const std::string& /*hazard*/, Vec3 /*position*/> OnBlast;
inline Event<const std::string& /*hazard*/, const std::string& /*part*/, int32_t /*damage*/> OnHazardHit;
inline Event<const std::string& /*projectile*/, const std::string& /*into*/> OnArrowStuck;
// A hazard did its work on the launch: an explosive blew, a saw cut, a glove punched, a vent
// or bumper pushed the doll or its vehicle, a turret or shower opened fire (the balance
// report counts how often each prop acts).
inline Event<const Component* /*hazard*/> OnActed;

}  // namespace hazard
}  // namespace td
