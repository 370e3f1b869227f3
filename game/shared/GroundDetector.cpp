/*
 * Answers whether a body is connected to the ground, directly or through other detectors. Contact
 * callbacks maintain touchGround and colliding, AddLink builds the lasting links, and
 * CheckForGrounded walks both kinds of connection depth first.
 */
#include "game/shared/GroundDetector.h"

#include <algorithm>

#include "engine/physics/Collision.h"
#include "game/shared/Ground.h"

namespace td {

TD_REGISTER_COMPONENT(GroundDetector)

void GroundDetector::start() {
    touchGround = false;
    colliding.reset();
}

void GroundDetector::onCollisionEnter(const Collision& c) { groundContactEnter(c.gameObject()); }
void GroundDetector::onCollisionExit(const Collision& c) { groundContactExit(c.gameObject()); }

void GroundDetector::AddLink(GroundDetector* gd) {
    if (!gd) return;
    for (auto& l : listNext)
        if (l.get() == gd) return;
    listNext.emplace_back(gd);
}

bool GroundDetector::CheckForGrounded(std::vector<GroundDetector*>& list) {
    // A detector already visited answers false, which ends loops such as two detectors touching
    // each other. A list not emptied beforehand would therefore hide detectors left in it.
    if (std::find(list.begin(), list.end(), this) != list.end()) return false;
    list.push_back(this);
    if (touchGround) return true;
    for (size_t i = 0; i < listNext.size(); ++i) {
        GroundDetector* next = listNext[i].get();
        if (next && next->CheckForGrounded(list)) return true;
    }
    // The touched detector is tried last, after the detector's own flag and its links.
    GroundDetector* c = colliding.get();
    return c && std::find(list.begin(), list.end(), c) == list.end() && c->CheckForGrounded(list);
}

void GroundDetector::groundContactEnter(GameObject* other) {
    // While the ground is touched, further contacts are ignored and colliding keeps its value.
    if (touchGround || !other) return;
    touchGround = other->getComponent<Ground>() != nullptr;
    GroundDetector* gd = other->getComponent<GroundDetector>();
    if (!gd) {
        // The collider may sit on a child of the detector's object, so the direct parent is tried
        // too, but nothing higher.
        Transform* p = other->transform()->parent();
        gd = p ? p->gameObject()->getComponent<GroundDetector>() : nullptr;
    }
    colliding.reset(gd);
}

void GroundDetector::groundContactExit(GameObject* other) {
    colliding.reset();
    if (touchGround && other && other->getComponent<Ground>()) touchGround = false;
}

}  // namespace td
