// Contacts and reports: the pair table, collision filtering, Box2D's contact callbacks, the
// kinematic trigger pass and the delivery of collision and trigger reports after the step.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Scratch.h"
#include "engine/base/Time.h"
#include "engine/physics/detail/PhysicsWorldInternal.h"

namespace td {

using namespace physics_detail;

namespace {

// Turns Box2D's contact callbacks, which come per pair of fixtures, into reports per pair of
// colliders. BeginContact, EndContact, collectStays and manualTriggerPass keep the pair table up
// to date and queue ContactEvents. Later deliver walks that queue and calls the components on both
// sides, so receivers run after the queue has been built. The table decides whether a contact is a
// new touch, one more piece of an old touch, or a touch resumed after its contact was dropped
// outside the step. Receivers get a Collision, which works out its points when first asked and
// depends on the queued event until then.
int combinePriority(PhysicMaterialCombine c) {
    switch (c) {
        case PhysicMaterialCombine::Average: return 0;
        case PhysicMaterialCombine::Minimum: return 1;
        case PhysicMaterialCombine::Multiply: return 2;
        case PhysicMaterialCombine::Maximum: return 3;
    }
    return 0;
}

// Both inputs are floored at zero, then the mode with the higher priority wins, whichever side it
// comes from. Friction 0.4 with Average against 0.6 with Multiply uses Multiply and gives 0.24. On
// a tie both modes are the same, so swapping the colliders does not change the result.
float combine(float a, PhysicMaterialCombine ca, float b, PhysicMaterialCombine cb) {
    a = std::max(0.0f, finiteOr(a, 0));
    b = std::max(0.0f, finiteOr(b, 0));
    PhysicMaterialCombine c = combinePriority(ca) >= combinePriority(cb) ? ca : cb;
    switch (c) {
        case PhysicMaterialCombine::Average: return 0.5f * (a + b);
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return 0.5f * (a + b);
}

}  // namespace

namespace physics_detail {

// ---------------------------------------------------------------- PairTable

namespace {
// The table uses just the low bits of the hash as an index, so the shifts fold the high bits of
// the key down into them, before and after the multiply.
size_t hashKey(uint64_t k) {
    k ^= k >> 31;
    k *= 0x9e3779b97f4a7c15ull;
    k ^= k >> 29;
    return static_cast<size_t>(k);
}
}  // namespace

// Linear probing: start at the hashed slot and step until the key or an empty slot turns up. A
// dead slot does not end the search, because the key may have been placed beyond it. The loop ends
// because insert keeps at least half the slots empty, and the mask works because the size is a
// power of two.
PairState* PairTable::find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
        uint64_t k = slots_[i].state.key;
        if (k == key) return &slots_[i].state;
        if (k == kEmpty) return nullptr;
    }
}

// Returns the existing entry unchanged, or a fresh one with just its key set; callers recognise
// the fresh one by its null a. The pointer holds until a later insert, since grow moves the
// entries.
PairState* PairTable::insert(uint64_t key) {
    if (PairState* p = find(key)) return p;
    if ((count_ + dead_ + 1) * 2 > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
        uint64_t k = slots_[i].state.key;
        // A dead slot may be reused at once, since the find above has shown that the key is
        // nowhere further along. It moves from the dead count to the live count, so the load stays
        // the same.
        if (k == kEmpty || k == kDead) {
            if (k == kDead) --dead_;
            slots_[i].state = PairState{};
            slots_[i].state.key = key;
            ++count_;
            return &slots_[i].state;
        }
    }
}

void PairTable::erase(uint64_t key) {
    if (PairState* p = find(key)) {
        // The slot is marked dead, not empty: an empty slot here would cut off keys that were
        // placed past it when it was in use.
        p->key = kDead;
        --count_;
        ++dead_;
    }
}

void PairTable::grow() {
    size_t size = slots_.empty() ? 64 : slots_.size();
    // With 64 slots, 20 live pairs double the table to 128. With 10 live and 22 dead it stays at
    // 64 and the rehash just drops the dead ones.
    if ((count_ + 1) * 2 > size / 2) size *= 2;  // else only the dead slots are cleared out
    // The two lists take turns, so clearing out dead slots (contacts come and go all the
    // launch) rehashes into storage that is already there.
    spare_.swap(slots_);
    slots_.assign(size, Slot{});
    // Both counts start again from zero because the loop below counts the live entries as it moves
    // them.
    count_ = dead_ = 0;
    const size_t mask = size - 1;
    for (const Slot& s : spare_) {
        if (s.state.key == kEmpty || s.state.key == kDead) continue;
        for (size_t i = hashKey(s.state.key) & mask;; i = (i + 1) & mask) {
            // The moved keys are distinct and the new list has no dead slots, so the first empty
            // slot will do without comparing keys.
            if (slots_[i].state.key == kEmpty) {
                slots_[i].state = s.state;
                ++count_;
                break;
            }
        }
    }
}

// With no slots left, find returns null straight away and the next insert starts again at 64
// through grow.
void PairTable::clear() {
    slots_.clear();
    spare_.clear();
    count_ = dead_ = 0;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- filtering

bool PhysicsWorld::shouldCollide(const Collider* a, const Collider* b) const {
    if (a == b) return false;
    // Just a's row of the matrix is read, so the answer is the same for (a, b) and (b, a) as long
    // as the matrix is symmetric. The shift needs layer_ to lie in 0 to 31.
    if (!(g_layerMatrix[a->layer_] & (1u << b->layer_))) return false;
    // setIgnore fills both lists together, so one empty list already rules the pair out and saves
    // the set lookup.
    if (!a->ignored_.empty() && !b->ignored_.empty() && ignores_.count(pairKey(a->serial_, b->serial_))) return false;
    return true;
}

// Box2D's filter hook. A fixture that has no collider is let through, and the fixtures' own
// category bits are not consulted.
bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const Collider* a = colliderOf(fa);
    const Collider* b = colliderOf(fb);
    if (!a || !b) return true;
    return shouldCollide(a, b);
}

// Keeps the ignore set and the two colliders' lists in step: they change together or, if the pair
// is already in the wanted state, not at all. Serial 0 means none has been given yet, so one is
// handed out here before the key is made.
void PhysicsWorld::setIgnore(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    if (!a->serial_) a->serial_ = nextSerial_++;
    if (!b->serial_) b->serial_ = nextSerial_++;
    uint64_t key = pairKey(a->serial_, b->serial_);
    if (ignore) {
        if (!ignores_.insert(key).second) return;
        a->ignored_.push_back(b->serial_);
        b->ignored_.push_back(a->serial_);
    } else {
        if (!ignores_.erase(key)) return;
        a->ignored_.erase(std::remove(a->ignored_.begin(), a->ignored_.end(), b->serial_), a->ignored_.end());
        b->ignored_.erase(std::remove(b->ignored_.begin(), b->ignored_.end(), a->serial_), b->ignored_.end());
    }
    // Refilter makes Box2D ask ShouldCollide again for contacts that already exist; without it a
    // touching pair would go on by the old answer.
    for (b2Fixture* f : a->fixtures_) f->Refilter();
    for (b2Fixture* f : b->fixtures_) f->Refilter();
}

bool PhysicsWorld::isIgnored(const Collider* a, const Collider* b) const {
    // A collider without a serial cannot be in the set, because setIgnore numbers both sides
    // before inserting.
    if (!a || !b || !a->serial_ || !b->serial_) return false;
    return ignores_.count(pairKey(a->serial_, b->serial_)) > 0;
}

// Needed after a change to something the filter reads, such as the layer matrix, so that existing
// contacts are judged anew. Slots in the list may be null.
void PhysicsWorld::refilterAll() {
    for (Collider* c : colliders_)
        if (c)
            for (b2Fixture* f : c->fixtures_) f->Refilter();
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::snapshot(b2Contact* contact, ContactEvent& e, bool withPoints) {
    b2Body* ba = contact->GetFixtureA()->GetBody();
    b2Body* bb = contact->GetFixtureB()->GetBody();
    e.pointCount = 0;
    // The midpoint between the centres of mass stands in as the place to measure velocity when
    // there is no manifold point, as on an exit.
    b2Vec2 at = 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
    if (withPoints) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        e.normal = wm.normal;
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[i] = wm.points[i];
            e.separations[i] = wm.separations[i];
        }
        if (e.pointCount > 0) at = e.points[0];
    }
    // Velocity of A as seen from B, spin included. If A moves at (3, 0) and B at (-1, 0) without
    // turning, this is (4, 0). Collision::resolve relies on this sign.
    e.relativeVelocity = ba->GetLinearVelocityFromWorldPoint(at) - bb->GetLinearVelocityFromWorldPoint(at);
}

// Runs once per pair of touching fixtures, so a collider with several pieces arrives here several
// times. The pair counts those contacts, and an Enter is queued just for the first.
void PhysicsWorld::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a || !b) return;
    const bool sensor = fa->IsSensor() || fb->IsSensor();
    if (!sensor) {
        contact->SetFriction(combine(a->material.friction, a->material.frictionCombine, b->material.friction,
                                     b->material.frictionCombine));
        contact->SetRestitution(combine(a->material.bounciness, a->material.bounceCombine, b->material.bounciness,
                                        b->material.bounceCombine));
    }
    // Remembered so that collectStays does not add a Stay to a contact that began in this step.
    begun_.push_back(contact);
    const uint64_t key = pairKey(a->serial_, b->serial_);
    PairState* p = pairs_.insert(key);
    if (!p->a) {
        // The lower serial goes first, the same order that ManualOverlap uses, so both sources
        // describe a pair alike.
        p->a = a->serial_ < b->serial_ ? a : b;
        p->b = a->serial_ < b->serial_ ? b : a;
        p->sensor = sensor;
    }
    // Read before the count goes up, so it tells whether the pair was touching without this
    // contact.
    const bool was = p->touching();
    ++p->contacts;
    if (was) return;
    // The pair lost its contacts outside a step and was kept waiting. If it returns as the same
    // kind, the receivers hear nothing. If it has changed between solid and trigger, it goes on to
    // a new Enter.
    if (p->orphanUntil >= 0) {
        p->orphanUntil = -1;
        if (p->sensor == sensor) return;  // the same touch, resumed after a rebuild
    }
    p->sensor = sensor;
    ContactEvent e;
    e.kind = sensor ? ContactEvent::TriggerEnter : ContactEvent::CollisionEnter;
    e.a = a;
    e.b = b;
    // The geometry is copied now, because the contact may have changed or gone by the time of
    // delivery.
    if (!sensor) snapshot(contact, e, true);
    events_.push_back(e);
}

void PhysicsWorld::EndContact(b2Contact* contact) {
    Collider* a = colliderOf(contact->GetFixtureA());
    Collider* b = colliderOf(contact->GetFixtureB());
    // A receiver may destroy a body during delivery, which makes Box2D end its contacts here.
    // Queued Stay events hold raw contact pointers, so the matching ones are cleared before they
    // dangle; resolve checks for null.
    if (delivering_)
        for (ContactEvent& e : events_)
            if (e.contact == contact) e.contact = nullptr;
    if (!a || !b) return;
    const uint64_t key = pairKey(a->serial_, b->serial_);
    PairState* p = pairs_.find(key);
    if (!p) return;
    if (p->contacts > 0) --p->contacts;
    if (p->touching()) return;
    if (!inStep_) {
        // Dropped by a rebuild, a type switch or a removal, not by the bodies parting.
        if (p->orphanUntil < 0) orphans_.push_back(key);
        // Gives the pair time to come back without an Exit and a second Enter. Dropped at step
        // index 10 it gets 12, so expireOrphans keeps it at 10 and 11 and removes it at 12.
        p->orphanUntil = stepIndex_ + 2;
        return;
    }
    // Taken from the pair, not from the fixtures, so the Exit is of the same kind as the Enter
    // that was reported. It must be read before the erase.
    const bool sensor = p->sensor;
    pairs_.erase(key);
    ContactEvent e;
    e.kind = sensor ? ContactEvent::TriggerExit : ContactEvent::CollisionExit;
    e.a = a;
    e.b = b;
    if (!sensor) snapshot(contact, e, false);
    events_.push_back(e);
}

// Queues Stay reports by walking the world's contact list. The sort is there for the binary search
// below, which looks contacts up by address.
void PhysicsWorld::collectStays() {
    std::sort(begun_.begin(), begun_.end());
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        // When both bodies sleep, the touch goes on but no Stay is sent.
        if (!fa->GetBody()->IsAwake() && !fb->GetBody()->IsAwake()) continue;
        if (!begun_.empty() && std::binary_search(begun_.begin(), begun_.end(), c)) continue;
        Collider* a = colliderOf(fa);
        Collider* b = colliderOf(fb);
        if (!a || !b) continue;
        if (a->multiFixture_ || b->multiFixture_) {
            // One report per pair of colliders, however many of their pieces touch.
            PairState* p = pairs_.find(pairKey(a->serial_, b->serial_));
            // The first touching piece claims the step for the pair by its stamp, and the later
            // pieces are skipped.
            if (!p || p->stayStep == stepIndex_) continue;
            p->stayStep = stepIndex_;
        }
        ContactEvent e;
        const bool sensor = fa->IsSensor() || fb->IsSensor();
        e.kind = sensor ? ContactEvent::TriggerStay : ContactEvent::CollisionStay;
        e.a = a;
        e.b = b;
        // The contact itself is stored, not a copy of its geometry, so the manifold is read just
        // for those Stay reports whose receiver asks. Triggers have no points to read.
        e.contact = sensor ? nullptr : c;
        events_.push_back(e);
    }
}

// Fixtures overlapping a kinematic body's fixture, for the overlaps Box2D leaves out.
struct PhysicsWorld::ManualOverlap : b2QueryCallback {
    PhysicsWorld* world;
    b2Fixture* fixture;
    Collider* collider;
    std::vector<ManualPair>* out;
    // Returning true tells Box2D to go on with the query, so a rejected fixture does not hide the
    // ones after it.
    bool ReportFixture(b2Fixture* g) override {
        b2Body* gb = g->GetBody();
        // Dynamic bodies are left out because Box2D makes those contacts itself and they arrive
        // through BeginContact.
        if (gb == fixture->GetBody() || gb->GetType() == b2_dynamicBody) return true;
        if (!fixture->IsSensor() && !g->IsSensor()) return true;
        Collider* other = colliderOf(g);
        if (!other || other == collider) return true;
        // Two kinematic bodies: counted from the lower serial's side only.
        if (gb->GetType() == b2_kinematicBody && other->serial_ < collider->serial_) return true;
        if (!world->shouldCollide(collider, other)) return true;
        // The query matches bounding boxes, which can overlap while the shapes do not, so the
        // shapes are tested as well.
        if (!b2TestOverlap(fixture->GetShape(), 0, g->GetShape(), 0, fixture->GetBody()->GetTransform(), gb->GetTransform()))
            return true;
        bool lower = collider->serial_ < other->serial_;
        out->push_back({pairKey(collider->serial_, other->serial_), lower ? collider : other, lower ? other : collider});
        return true;
    }
};

// Compares the overlaps found now with those of the previous pass and turns the difference into
// Enter, Stay and Exit events.
void PhysicsWorld::manualTriggerPass() {
    // Box2D makes no contacts between bodies that are both non-dynamic; triggers still
    // report those overlaps when one side is kinematic (a projectile, an editor item).
    manualNow_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (!rb || !rb->body_ || rb->body_->GetType() != b2_kinematicBody) continue;
        for (b2Fixture* f = rb->body_->GetFixtureList(); f; f = f->GetNext()) {
            ManualOverlap q;
            q.world = this;
            q.fixture = f;
            q.collider = colliderOf(f);
            q.out = &manualNow_;
            if (!q.collider) continue;
            world_->QueryAABB(&q, f->GetAABB(0));
        }
    }
    // The previous list counts too: when nothing overlaps now, its pairs still need their Exit.
    if (manualNow_.empty() && manualPrev_.empty()) return;
    // The merge below needs both lists in key order without repeats. Repeats arise when several
    // fixtures of the same two colliders overlap.
    std::sort(manualNow_.begin(), manualNow_.end());
    manualNow_.erase(std::unique(manualNow_.begin(), manualNow_.end(),
                                 [](const ManualPair& x, const ManualPair& y) { return x.key == y.key; }),
                     manualNow_.end());
    size_t i = 0, k = 0;
    auto enter = [&](const ManualPair& m) {
        PairState* p = pairs_.insert(m.key);
        if (!p->a) {
            p->a = m.a;
            p->b = m.b;
            p->sensor = true;
        }
        bool was = p->touching();
        // Held apart from the contact count, so that this pass and Box2D's callbacks can each let
        // go of the pair without undoing the other.
        p->manual = true;
        if (was) return;
        // As in BeginContact, a trigger pair that was waiting resumes without a second Enter.
        if (p->orphanUntil >= 0 && p->sensor) {
            p->orphanUntil = -1;
            return;
        }
        p->orphanUntil = -1;
        p->sensor = true;
        ContactEvent e;
        e.kind = ContactEvent::TriggerEnter;
        e.a = m.a;
        e.b = m.b;
        events_.push_back(e);
    };
    auto leave = [&](const ManualPair& m) {
        PairState* p = pairs_.find(m.key);
        if (!p) return;
        p->manual = false;
        // Box2D contacts may still hold the pair; then there is no Exit yet, and EndContact will
        // report it.
        if (p->touching()) return;
        pairs_.erase(m.key);
        ContactEvent e;
        e.kind = ContactEvent::TriggerExit;
        e.a = m.a;
        e.b = m.b;
        events_.push_back(e);
    };
    auto stay = [&](const ManualPair& m) {
        ContactEvent e;
        e.kind = ContactEvent::TriggerStay;
        e.a = m.a;
        e.b = m.b;
        events_.push_back(e);
    };
    // Walks both sorted lists side by side. With 3 and 7 before and 3 and 5 now, 3 stays, 5 enters
    // and 7 leaves.
    while (i < manualNow_.size() || k < manualPrev_.size()) {
        if (k == manualPrev_.size() || (i < manualNow_.size() && manualNow_[i].key < manualPrev_[k].key)) {
            enter(manualNow_[i++]);
        } else if (i == manualNow_.size() || manualPrev_[k].key < manualNow_[i].key) {
            leave(manualPrev_[k++]);
        } else {
            stay(manualNow_[i]);
            ++i;
            ++k;
        }
    }
    // This pass's list becomes the one to compare with next time, and the old storage is reused.
    manualPrev_.swap(manualNow_);
}

// Sweeps the waiting pairs. Keys that must wait longer are moved to the front of the same list;
// pairs that are gone, have resumed or have run out of time fall off its end.
void PhysicsWorld::expireOrphans() {
    size_t keep = 0;
    for (uint64_t key : orphans_) {
        PairState* p = pairs_.find(key);
        if (!p || p->orphanUntil < 0) continue;
        if (p->touching()) {
            p->orphanUntil = -1;
            continue;
        }
        if (p->orphanUntil <= stepIndex_) {
            pairs_.erase(key);  // it did not come back: dropped without a report
            continue;
        }
        orphans_[keep++] = key;
    }
    orphans_.resize(keep);
}

// ---------------------------------------------------------------- delivery

namespace {
// Loops by index and checks the live size again each time round, because a report may change the
// component list and break an iterator. An object that is inactive or about to be destroyed hears
// nothing.
template <class F>
void eachReceiver(GameObject* g, F&& fn) {
    if (!g || g->destroyPending() || !g->activeInHierarchy()) return;
    const auto& comps = g->components();
    const size_t n = comps.size();
    // Components added by a report do not hear the report that made them.
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->awakened() || c->destroyPending()) continue;
        fn(c);
    }
}
}  // namespace

// Reports to one side of the pair: with flip the receiver is e.b and the other side is e.a. The
// Collision points at the queued event and is filled in on demand, so a receiver that wants to
// keep it must copy it.
void PhysicsWorld::deliverCollision(ContactEvent& e, bool flip) {
    Collider* self = flip ? e.b : e.a;
    Collider* other = flip ? e.a : e.b;
    if (!self || !other) return;
    Collision col;
    col.thisCollider = self;
    col.collider = other;
    col.rigidbody = other->attached_;
    col.event_ = &e;
    col.flip_ = flip;
    col.resolved_ = false;
    const ContactEvent::Kind kind = e.kind;
    auto call = [&](Component* c) {
        switch (kind) {
            case ContactEvent::CollisionEnter: c->onCollisionEnter(col); break;
            case ContactEvent::CollisionStay: c->onCollisionStay(col); break;
            default: c->onCollisionExit(col); break;
        }
    };
    GameObject* own = self->gameObject();
    eachReceiver(own, call);
    // The collider may have gone meanwhile; its body's object hears it only if not.
    if (!(flip ? e.b : e.a)) return;
    // A collider on a child object reports to the body's object too; when both are the same
    // object, it hears the report once.
    if (Rigidbody* rb = self->attached_; rb && rb->gameObject() != own) eachReceiver(rb->gameObject(), call);
}

void PhysicsWorld::deliverTrigger(Collider* self, Collider* other, ContactEvent::Kind kind) {
    if (!self || !other) return;
    auto call = [&](Component* c) {
        switch (kind) {
            case ContactEvent::TriggerEnter: c->onTriggerEnter(other); break;
            case ContactEvent::TriggerStay: c->onTriggerStay(other); break;
            default: c->onTriggerExit(other); break;
        }
    };
    GameObject* own = self->gameObject();
    Rigidbody* rb = self->attached_;
    GameObject* bodyObject = rb && rb->gameObject() != own ? rb->gameObject() : nullptr;
    // The body's object is looked up and held by a Ref before the first round of calls, because
    // those calls may destroy the collider or the object.
    Ref<GameObject> bodyRef(bodyObject);
    eachReceiver(own, call);
    if (bodyRef) eachReceiver(bodyRef.get(), call);
}

void PhysicsWorld::deliver() {
    if (events_.empty()) return;
    // While this is set, EndContact clears contact pointers in the queue. It has to cover the
    // whole loop, since a receiver can end the contact of a later event.
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        ContactEvent& e = events_[i];
        if (!e.a || !e.b) continue;
        switch (e.kind) {
            case ContactEvent::CollisionEnter:
            case ContactEvent::CollisionStay:
            case ContactEvent::CollisionExit:
                deliverCollision(e, false);
                deliverCollision(e, true);
                break;
            default: {
                Collider* a = e.a;
                Collider* b = e.b;
                deliverTrigger(a, b, e.kind);
                // The queued event is read again, not the local copies, because the first side's
                // receivers may have removed a collider.
                if (events_[i].a && events_[i].b) deliverTrigger(b, a, e.kind);
                break;
            }
        }
    }
    delivering_ = false;
    events_.clear();
}

void PhysicsWorld::deliverJointBreaks() {
    if (broken_.empty()) return;
    // A lent list takes the breaks (receivers may break more), so both keep their storage.
    ScratchVector<Broken> lent;
    std::vector<Broken>& broken = *lent;
    // Joints that break during the calls land in the emptied broken_ and wait for the next
    // delivery.
    broken.swap(broken_);
    for (const Broken& br : broken) {
        Joint* j = br.joint.get();
        if (!j) continue;
        eachReceiver(j->gameObject(), [&](Component* c) { c->onJointBreak(br.force); });
        // The joint is destroyed after its report, so receivers can still see it. It is fetched
        // again because one of them may have destroyed it already.
        if (Joint* still = br.joint.get(); still && !still->destroyPending()) World::get().destroyNow(still);
    }
}

// ---------------------------------------------------------------- Collision

GameObject* Collision::gameObject() const {
    // The body's object comes before the collider's, so a hit on a child collider names the object
    // that carries the body.
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* g = gameObject();
    return g ? g->transform() : nullptr;
}

// Goes through the assignment, so a copy is filled in and cut loose from the event.
Collision::Collision(const Collision& o) { *this = o; }

Collision& Collision::operator=(const Collision& o) {
    if (this == &o) return *this;
    // The source must be filled in now, while its event is still there. The copy then has no event
    // and can be kept after the callback.
    o.resolve();
    collider = o.collider;
    rigidbody = o.rigidbody;
    thisCollider = o.thisCollider;
    event_ = nullptr;
    flip_ = o.flip_;
    resolved_ = true;
    count_ = o.count_;
    relativeVelocity_ = o.relativeVelocity_;
    points_[0] = o.points_[0];
    points_[1] = o.points_[1];
    return *this;
}

void Collision::resolve() const {
    if (resolved_) return;
    // Set before the early returns, so an empty result is also kept and not worked out again.
    resolved_ = true;
    count_ = 0;
    relativeVelocity_ = Vec3(0);
    const ContactEvent* e = event_;
    if (!e) return;
    ContactEvent live;
    if (e->kind == ContactEvent::CollisionStay) {
        // The contact ended during delivery, so the receiver gets no points and zero velocity.
        if (!e->contact) return;
        PhysicsWorld::get().snapshot(e->contact, live, true);
        e = &live;
    }
    // Box2D's normal points from A to B. With A below B it is (0, 1): A, not flipped, gets (0, -1)
    // and B gets (0, 1).
    const float side = flip_ ? 1.0f : -1.0f;  // normals point toward this side
    count_ = e->pointCount;
    for (int i = 0; i < count_; ++i) {
        ContactPoint& p = points_[i];
        p.point = physics_detail::toVec3(e->points[i]);
        p.normal = physics_detail::toVec3(side * e->normal);
        p.separation = e->separations[i];
        p.thisCollider = thisCollider;
        p.otherCollider = collider;
    }
    // The stored value is A minus B, so the flip makes it the receiver's velocity minus the
    // other's on both sides.
    relativeVelocity_ = physics_detail::toVec3(flip_ ? -e->relativeVelocity : e->relativeVelocity);
}

Vec3 Collision::relativeVelocity() const {
    resolve();
    return relativeVelocity_;
}

int Collision::contactCount() const {
    resolve();
    return count_;
}

// An index out of range gives a shared blank point. Otherwise the reference points into this
// object and lasts as long as it does.
const ContactPoint& Collision::getContact(int index) const {
    static const ContactPoint kNone{};
    resolve();
    return index >= 0 && index < count_ ? points_[index] : kNone;
}

std::span<const ContactPoint> Collision::contacts() const {
    resolve();
    // The span looks into this object's own array, so it must not outlive the Collision.
    return {points_, static_cast<size_t>(count_)};
}

}  // namespace td
