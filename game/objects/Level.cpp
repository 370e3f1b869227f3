#include "game/objects/Level.h"

#include "engine/base/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "game/objects/Prop.h"
#include "game/shared/Ground.h"

namespace td {

TD_REGISTER_COMPONENT(PropPlacer)
TD_REGISTER_COMPONENT(Level)
TD_REGISTER_COMPONENT(RandomHexagon)

// ---------------- PropPlacer ----------------

void PropPlacer::reflect(TypeBuilder<PropPlacer>& t) { t.field("currentProp", &PropPlacer::currentProp); }

void PropPlacer::awake() { gameController.reset(dynamic_cast<Component*>(PropHost::current)); }

PropHost* PropPlacer::host() const { return dynamic_cast<PropHost*>(gameController.get()); }

void PropPlacer::Choose() {
    if (PropHost* h = host()) h->chooseProp(this);
}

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
    const int32_t id = currentProp->id;
    RemoveProp();
    if (PropHost* h = host()) h->placeProp(id, this);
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
        .field("specialUnlock", &Level::specialUnlock);
}

void Level::awake() {
    placers.clear();
    for (PropPlacer* p : gameObject()->getComponentsInChildren<PropPlacer>()) placers.emplace_back(p);
    hidePropPlacers();
    // All ground is drawn in one dark grey.
    for (Ground* g : gameObject()->getComponentsInChildren<Ground>(true))
        if (auto* sr = g->getComponent<SpriteRenderer>()) sr->color = Color(75 / 255.0f, 76 / 255.0f, 78 / 255.0f, 1);
}

void Level::ResetLevel() {
    specialUnlock.doneFromStart = specialUnlock.hasItemUnlocked();
    for (auto& p : placers)
        if (p) p->ResetProp();
    hazard::ResetHazards(gameObject());
}

void Level::showPropPlacers() {
    for (auto& p : placers)
        if (p) p->Show();
}

void Level::hidePropPlacers() {
    for (auto& p : placers)
        if (p) p->Hide();
}

void Level::exportPropPlacers(std::vector<Ref<GameObject>>& out) const {
    out.clear();
    for (auto& p : placers)
        if (p) out.emplace_back(p->gameObject());
}

void Level::clearProps() {
    for (auto& p : placers)
        if (p) p->RemoveProp();
}

// ---------------- RandomHexagon ----------------

void RandomHexagon::Reposition(const Level* level) {
    if (!level) return;
    for (Transform* child : transform()->children()) {
        const float x = Random::range(level->xBound.x, level->xBound.y);
        const float y = Random::range(level->yBound.x, level->yBound.y);
        child->setLocalPosition({x, y, 0});
        child->setLocalRotation(rotationZ(Random::range(0.0f, 360.0f)));
    }
}

}  // namespace td
