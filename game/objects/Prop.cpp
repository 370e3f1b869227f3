/*
 * Holds the constant-rate spinner and the helpers hazards share. The checks log a bad field and
 * return false, which a hazard can keep as its own "usable" flag, as the saw and the meteor shower
 * do. The lookups lead from a touched collider or object to the doll part, vehicle or bomb behind
 * it. ResetHazards readies the hazards under one root and clears projectiles from the scene.
 */
#include "game/objects/Prop.h"

#include "game/shared/Vehicle.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/shared/DollPart.h"
#include "game/shared/Launch.h"
#include "engine/platform/Prefs.h"
#include "game/shared/ProgressLink.h"
#include "game/objects/Arrow.h"
#include "game/objects/ArrowShower.h"
#include "game/objects/ArrowTurret.h"
#include "game/objects/BladeTurret.h"
#include "game/objects/Boxing.h"
#include "game/objects/ExplodingBlade.h"
#include "game/objects/Kits.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {
TD_REGISTER_COMPONENT(Prop)
TD_REGISTER_COMPONENT(HazardSpinner)

void HazardSpinner::update() {
    if (!std::isfinite(degreesPerSecond)) return;
    Transform* t = transform();
    // fmod keeps the angle small, so float precision does not fade as it turns: 350 + 20 becomes
    // 10. The sign survives, so -350 - 20 becomes -10.
    t->setLocalEulerZ(std::fmod(t->localEulerZ() + degreesPerSecond * Time::deltaTime(), 360.0f));
}

namespace hazard {

DollPart* dollPartOf(GameObject* obj) { return obj ? obj->getComponent<DollPart>() : nullptr; }

DollPart* dollPartOf(const Collider* c) {
    if (!c) return nullptr;
    // The collider's own object wins; the body is asked only when that object carries no part.
    if (DollPart* p = dollPartOf(c->gameObject())) return p;
    if (Rigidbody* rb = c->attachedRigidbody()) return dollPartOf(rb->gameObject());
    return nullptr;
}

bool isLaunchBody(GameObject* obj) {
    if (!obj) return false;
    if (obj->getComponent<DollPart>() || obj->getComponent<VehiclePart>()) return true;
    Transform* p = obj->transform()->parent();
    // Looks one parent up and no further: an object nested deeper under a vehicle part does not
    // count.
    return p && p->gameObject()->getComponent<VehiclePart>();
}

std::string nameOf(const Component* c) {
    if (!c || !c->gameObject()) return "?";
    // Copies carry their template's name with a suffix; the log names the template.
    std::string n = c->gameObject()->name;
    // The inner loop strips repeated suffixes, so "Saw (Clone) (Clone)" becomes "Saw". The strict
    // size test leaves a name that is nothing but a suffix as it is, never empty.
    for (const char* suffix : {" (Clone)", "(Clone)"})
        while (n.size() > std::strlen(suffix) && n.ends_with(suffix)) n.resize(n.size() - std::strlen(suffix));
    return n;
}

bool checkPositive(const Component* owner, const char* field, float value, bool zeroOk) {
    // NaN and infinity fail whatever zeroOk says, and so does a negative value; zeroOk lets
    // through 0 alone.
    if (std::isfinite(value) && (value > 0 || (zeroOk && value == 0))) return true;
    std::ostringstream s;
    s << nameOf(owner) << ": " << field << " " << value << " is not usable; it does nothing";
    log::error(s.str());
    return false;
}

bool checkFinite(const Component* owner, const char* field, float value) {
    if (std::isfinite(value)) return true;
    std::ostringstream s;
    s << nameOf(owner) << ": " << field << " " << value << " is not usable; it does nothing";
    log::error(s.str());
    return false;
}

bool checkPresent(const Component* owner, const char* field, bool present) {
    if (present) return true;
    log::error(nameOf(owner) + ": no " + field + "; it does nothing");
    return false;
}

bool soundOn() { return progress_link::soundOn(); }

bool slowOn(const Component& owner) {
    // The first source with an answer decides: the launch's switch if it holds a value, then the
    // player's data, then the stored preference, which counts as on when it was never saved.
    if (const Launch* l = launchOf(owner))
        if (std::optional<bool> on = l->slowMotionSwitch()) return *on;
    if (PlayerPersistentData* p = PlayerPersistentData::instance()) return p->Slow();
    return Prefs::getInt(prefkey::Slow, 1) == 1;
}

bool blowUpBomb(GameObject* obj) {
    Bomb* bomb = obj ? obj->getComponent<Bomb>() : nullptr;
    if (!bomb) return false;
    bomb->BlowUp();
    return true;
}

void ResetHazards(GameObject* root) {
    if (root) {
        for (Boxing* b : root->getComponentsInChildren<Boxing>(true)) b->ResetBoxing();
        for (ArrowTurret* t : root->getComponentsInChildren<ArrowTurret>(true)) t->ResetObject();
        for (BladeTurret* t : root->getComponentsInChildren<BladeTurret>(true)) t->allowShoot();
        for (ArrowShower* s : root->getComponentsInChildren<ArrowShower>(true)) s->allowShoot();
    }
    // Arrows and blades are sought by type across the scene, not under root, so they go even when
    // root is null.
    for (Arrow* a : findObjectsOfType<Arrow>(true)) destroy(a->gameObject());
    for (ExplodingBlade* b : findObjectsOfType<ExplodingBlade>(true)) destroy(b->gameObject());
}

}  // namespace hazard
}  // namespace td
