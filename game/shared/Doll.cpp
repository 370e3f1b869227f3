/*
 * Runs a jointed doll from its pose to the end of its launch, steering its joint springs and
 * turning hits, breaks, tears, air time and flips into score. awake gathers the bodies into the
 * part map and start configures them; StartSimulate then frees them and either grips a vehicle or
 * applies a push. After that, fixedUpdate tests for the end of the launch, then scores and picks
 * the behaviour state, while update cycles the fly-down springs and watches the grip. The part
 * map, grip joints and lists of broken and torn parts are the shared state that these steps and
 * the part events read and change.
 */
#include "game/shared/Doll.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/shared/DollAnima.h"
#include "game/shared/DollPart.h"
#include "game/shared/GameData.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/Ground.h"
#include "game/shared/Launch.h"
#include "game/shared/ProgressLink.h"
#include "game/shared/Vehicle.h"

namespace td {

TD_REGISTER_COMPONENT(Doll)

namespace {
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
// Keeps the list free of duplicates, so its size is the number of different parts; the tear score
// relies on that.
void appendOnce(std::vector<std::string>& v, const std::string& s) {
    if (!contains(v, s)) v.push_back(s);
}
}  // namespace

void Doll::reflect(TypeBuilder<Doll>& t) {
    t.field("mainColor", &Doll::mainColor)
        .field("alterColor", &Doll::alterColor)
        .field("partBreakForce", &Doll::partBreakForce)
        .field("partJointBreakForce", &Doll::partJointBreakForce)
        .field("minDamage", &Doll::minDamage)
        .field("pushForce", &Doll::pushForce)
        .field("pushStart", &Doll::pushStart)
        .field("pushEnd", &Doll::pushEnd)
        .field("Holders", &Doll::Holders)
        .field("scream", &Doll::scream)
        .field("ouch", &Doll::ouch)
        .field("relaxVelocity", &Doll::relaxVelocity)
        .field("flyDownPhaseTime", &Doll::flyDownPhaseTime)
        .field("springForce", &Doll::springForce)
        .field("groundLayer", &Doll::groundLayer)
        .field("holderBreakForce", &Doll::holderBreakForce)
        .field("bloodPrefab", &Doll::bloodPrefab)
        .field("bloodTearPrefab", &Doll::bloodTearPrefab)
        .field("dollAudioPrefab", &Doll::dollAudioPrefab)
        .field("ouchClip", &Doll::ouchClip)
        .field("screamClip", &Doll::screamClip)
        .field("tearClip", &Doll::tearClip)
        .field("allowSound", &Doll::allowSound)
        .field("savedPrefix", &Doll::savedPrefix)
        .field("dollCustomFace", &Doll::dollCustomFace)
        .field("dollFace", &Doll::dollFace);
}

const std::vector<Doll::SpringRow>& Doll::springTable() {
    // Built once and shared by all dolls. The hip has no row, so states driven by this table leave
    // its spring alone. The arm, hand and leg rows swap their last two values between left and
    // right (130, 100 against 100, 130), so a change to one side needs its mirror.
    static const std::vector<SpringRow> rows = {
        {"Spine", -25, 10, -5, -5},       {"Chest", -25, 10, -5, -5},      {"Head", -25, 15, -10, -10},
        {"RightArm", 100, 140, 130, 100}, {"RightHand", 30, 60, 45, 55},   {"LeftArm", 140, 100, 100, 130},
        {"LeftHand", 60, 30, 55, 45},     {"RightLeg", 120, -5, 15, 75},   {"RightKnee", -90, -15, -10, -10},
        {"LeftLeg", 120, -20, 75, 15},    {"LeftKnee", -90, -15, -10, -10}, {"LeftFoot", 0, 0, -15, -15},
        {"RightFoot", 0, 0, -15, -15},
    };
    return rows;
}

// ---------------- creation ----------------

void Doll::awake() {
    parts.clear();
    // The bodies are listed before the loop below adds components and audio objects to the same
    // hierarchy.
    std::vector<Rigidbody*> bodies;
    for (Rigidbody* rb : gameObject()->getComponentsInChildren<Rigidbody>()) bodies.push_back(rb);
    for (Rigidbody* rb : bodies) {
        GameObject* g = rb->gameObject();
        // The game is planar: bodies move in x and y and turn about z by construction.
        DollPart* part = g->addComponent<DollPart>();
        part->OnHit.subscribe(this, [this](int32_t d, DollPart* p) { OnPartHit(d, p); });
        part->OnBoneBreak.subscribe(this, [this](int32_t d, DollPart* p) { OnPartBreak(d, p); });
        part->OnTear.subscribe(this, [this](DollPart* p) { OnPartTear(p); });
        if (dollAudioPrefab) {
            GameObject* audio = instantiate(dollAudioPrefab.get(), g->transform());
            audio->transform()->setLocalPosition({0, 0, 0});
            Transform* at = audio->transform();
            // Children are taken by position: the first holds the hit sound, the second the
            // bone-break sound. A prefab with fewer children leaves the missing one unset.
            if (at->childCount() > 0) part->hitAudio.reset(at->getChild(0)->gameObject()->getComponent<AudioSource>());
            if (at->childCount() > 1)
                part->boneBreakAudio.reset(at->getChild(1)->gameObject()->getComponent<AudioSource>());
        }
        auto* guard = g->addComponent<DontGoThroughThings>();
        guard->layerMask = groundLayer;
        // Parts are keyed by object name, so names must be unique and match the ones used
        // elsewhere, such as "Head" or the spring table's rows. Of two bodies with one name, only
        // the last stays in the map.
        parts[g->name].reset(part);
    }
    auto it = parts.find("Hip");
    hip = it != parts.end() ? it->second : Ref<DollPart>();
    checkGD.clear();
    holderJoints.clear();
    anima.reset(getComponent<DollAnima>());
    if (ouch) ouch->setClip(ouchClip);
    if (scream) scream->setClip(screamClip);
}

void Doll::start() {
    // The doll's own effects are copied ahead like the manager's (no copying mid-launch).
    if (GameParticlesManager* pm = GameParticlesManager::instance) {
        pm->warm(bloodPrefab.get());
        pm->warm(bloodTearPrefab.get());
    }
    // The state test's overlaps and the lists of broken and torn parts have their room
    // before the launch, so a hit mid-flight stores into what is there.
    near_.reserve(64);
    listBreakPart.reserve(parts.size());
    listTearedPart.reserve(parts.size());
    // Starting as grounded makes the first airborne step of a launch count as leaving the ground,
    // which resets the air clock and count in simulateStep.
    isGrounded = true;
    onVehicle = false;
    state = DOLL_SIMULATE_STATE::RELAX;
    for (auto& [name, part] : parts) {
        if (!part) continue;
        float multi = 1.0f;
        // Names are matched by pieces, so the tests combine: "LeftFoot" gets multiplier 0.75,
        // alterColor and order 0, while "Chest" gets 1.25, mainColor and order 5.
        if (name == "Head" || name == "Hip" || name == "Spine" || name == "Chest") multi = 1.25f;
        else if (name.find("Foot") != std::string::npos) multi = 0.75f;
        const bool left = name.find("Left") != std::string::npos;
        const int order = left ? 0 : (name.find("Right") != std::string::npos ? 10 : 5);
        part->setPart(this, multi, left ? alterColor : mainColor, order, partJointBreakForce);
    }
    if (GameTimeManager* tm = GameTimeManager::instance)
        tm->OnGameTimeChange.subscribe(this, [this](float s) { OnGameTimeChange(s); });
}

void Doll::onDestroy() {
    // Part events and the game-time event were tied to this doll's life; nothing to undo.
}

// ---------------- body ----------------

DollPart* Doll::getPart(const std::string& name) const {
    // Null for an unknown name and also for an entry whose reference is empty, so callers need one
    // test.
    auto it = parts.find(name);
    return it != parts.end() ? it->second.get() : nullptr;
}

GameObject* Doll::findPartObject(const std::string& name) const {
    if (DollPart* p = getPart(name)) return p->gameObject();
    // Objects without a part are searched for in the hierarchy below the doll, the doll's own
    // object excluded.
    std::vector<Transform*> stack{transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t != transform() && t->gameObject()->name == name) return t->gameObject();
        const auto& kids = t->children();
        // Pushed in reverse so the first child is popped first; of several objects with the same
        // name, the one met first in hierarchy order wins.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
    }
    return nullptr;
}

const std::vector<DollPart*>& Doll::mainPiece() const {
    // The parts still joined to one another: a hinge that the physics engine broke (a torn
    // part) no longer links its two ends.
    std::vector<DollPart*>& all = pieceAll_;
    all.clear();
    for (auto& [name, part] : parts)
        if (part) all.push_back(part.get());
    const size_t n = all.size();
    std::vector<size_t>& group = pieceGroup_;
    group.resize(n);
    for (size_t i = 0; i < n; ++i) group[i] = i;
    // Finds the group's representative and shortens the chain on the way, so later lookups take
    // fewer steps.
    auto root = [&group](size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (size_t i = 0; i < n; ++i) {
        const HingeJoint* h = all[i]->partHingeJoint.get();
        const Rigidbody* other = h ? h->connectedBody.get() : nullptr;
        if (!other) continue;
        // A part's hinge names a body, so the part owning that body is looked up and the two
        // groups are merged. A hinge to a body outside the doll links nothing.
        for (size_t j = 0; j < n; ++j)
            if (j != i && all[j]->rigidbody.get() == other) group[root(i)] = root(j);
    }
    // The largest piece; of equal ones, the hip's.
    std::vector<size_t>& sizes = pieceSizes_;
    sizes.assign(n, 0);
    for (size_t i = 0; i < n; ++i) ++sizes[root(i)];
    // With no hip in the list, hipAt and hipGroup become n, which no group uses, so no group is
    // preferred in a tie.
    const size_t hipAt = static_cast<size_t>(std::find(all.begin(), all.end(), hip.get()) - all.begin());
    const size_t hipGroup = hipAt < n ? root(hipAt) : n;
    size_t best = n, bestSize = 0;
    bool bestHasHip = false;
    for (size_t i = 0; i < n; ++i) {
        const size_t r = root(i), size = sizes[r];
        const bool hasHip = r == hipGroup;
        // With two groups of 7, the one holding the hip wins whichever is met first. A group is
        // met once per member, but repeats change nothing because its size is the same.
        if (size > bestSize || (size == bestSize && hasHip && !bestHasHip)) {
            best = r;
            bestSize = size;
            bestHasHip = hasHip;
        }
    }
    piece_.clear();
    for (size_t i = 0; i < n; ++i)
        if (root(i) == best) piece_.push_back(all[i]);
    return piece_;
}

Transform* Doll::transformToFollow() const {
    // What is left of the body, never a torn-off part: the largest joined piece (or the
    // hip's), by its trunk where it has one.
    const std::vector<DollPart*>& piece = mainPiece();
    // The names are the outer loop, so a spine anywhere in the piece is chosen before a chest,
    // whatever the order of the parts.
    for (const char* name : {"Spine", "Chest", "Hip", "Head"})
        for (DollPart* p : piece)
            if (p->gameObject()->name == name) return p->transform();
    if (!piece.empty()) return piece.front()->transform();
    // Reached only when no part is left; an object named "Spine" can then still be followed.
    GameObject* g = findPartObject("Spine");
    return g ? g->transform() : nullptr;
}

void Doll::IngnoreCollider(Collider* collider) {
    if (!collider) return;
    // The pairs are set for the colliders present now; one added to a part later is not covered.
    for (auto& [name, part] : parts)
        if (part)
            for (Collider* c : part->gameObject()->getComponents<Collider>()) Physics::ignoreCollision(c, collider);
}

void Doll::NoVelocity() {
    for (auto& [name, part] : parts)
        if (part && part->rigidbody) {
            part->rigidbody->setVelocity(Vec3(0));
            part->rigidbody->setAngularVelocity(0);
        }
}

void Doll::Scream() {
    if (!allowSound || !progress_link::soundOn() || !scream || scream->isPlaying()) return;
    // OnPartTear stops a running scream when the head comes off; this keeps later calls, such as
    // the one for air time, from starting it again.
    if (contains(listTearedPart, "Head")) return;
    scream->play();
}

void Doll::StopScream() {
    if (scream && scream->isPlaying()) scream->stop();
}

void Doll::SetFace(const std::string& texture, float aspectRatio) {
    // An empty texture hides the custom face and leaves the sprite on dollFace as it was.
    if (dollCustomFace) dollCustomFace->setActive(!texture.empty());
    faceAspect = aspectRatio;
    if (dollFace && !texture.empty())
        if (auto* sr = dollFace->getComponent<SpriteRenderer>()) sr->sprite = texture;
}

void Doll::OnGameTimeChange(float timeScale) {
    if (scream) scream->setPitch(timeScale);
    if (ouch) ouch->setPitch(timeScale);
    for (auto& [name, part] : parts) {
        if (!part) continue;
        if (part->hitAudio) part->hitAudio->setPitch(timeScale);
        if (part->boneBreakAudio) part->boneBreakAudio->setPitch(timeScale);
    }
}

bool Doll::hardHit(const std::string& partName, int32_t damage) const {
    // Only blows that would make anyone cry out: a hard knock to the head or chest, or a
    // hit strong enough to break a bone anywhere.
    const bool core = partName == "Head" || partName == "Chest";
    // With partBreakForce 100, the head and chest cry out from 50, other parts only from 101.
    return core ? damage * 2 >= partBreakForce : damage > partBreakForce;
}

void Doll::OnPartHit(int32_t damage, DollPart* part) {
    // One cry at a time: a pile of hits in one crash is one "ow", not a stutter.
    if (progress_link::soundOn() && allowSound && ouch && hardHit(part->name(), damage) && !ouch->isPlaying())
        ouch->play();
    // The event and the score go out for each reported hit, whether or not a sound was played.
    OnPartHitEvent(part->name(), damage);
    if (Launch* l = launch()) l->score.addScore(damage, SCORE_TYPE::DAMAGE);
}

void Doll::OnPartBreak(int32_t damage, DollPart* part) {
    if (Launch* l = launch()) l->score.addScore(damage, SCORE_TYPE::BONEBREAK);
    // Read before the name is added, or it would always be false. Repeated breaks of one part each
    // score, but the event is raised just once per part.
    const bool first = !contains(listBreakPart, part->name());
    appendOnce(listBreakPart, part->name());
    if (first) OnBoneBreakEvent(part->name(), damage);
}

void Doll::OnPartTear(DollPart* part) {
    if (part->name() == "Head") StopScream();
    if (progress_link::soundOn() && allowSound && ouch && !tearClip.empty()) ouch->playOneShot(tearClip);
    // Added before the points are worked out, so a part counts in its own score.
    appendOnce(listTearedPart, part->name());
    OnTearEvent(part->name());
    // Each further part is worth more: with multiplier 1 the first gives 75 * 5 = 375 and the
    // second 75 * 6 = 450. Halves go to the even number, so 1.25 * 75 * 6 = 562.5 scores 562.
    const double points = part->partDamageMulti * 75.0 * (static_cast<double>(listTearedPart.size()) + 4);
    if (Launch* l = launch()) l->score.addScore(roundHalfEven(points), SCORE_TYPE::DISMEMBER);
}

// ---------------- poses ----------------

void Doll::loadPose(const std::string& prefix) {
    // Must be compared before savedPrefix is overwritten. The same prefix keeps the current index,
    // so a reload shows the same pose.
    if (prefix != savedPrefix) currentPose = 0;
    savedPrefix = prefix;
    if (anima) anima->playPose(prefix, currentPose);
}

void Doll::loadPose(const std::string& prefix, int32_t index) {
    // The index applies within the prefix already in use; a new prefix starts at pose 0.
    currentPose = prefix != savedPrefix ? 0 : index;
    savedPrefix = prefix;
    if (anima) anima->playPose(prefix, currentPose);
}

void Doll::nextPose() {
    if (!anima) return;
    ++currentPose;
    // Steps past the end wrap to the first pose.
    if (!anima->checkHasPose(savedPrefix, currentPose)) currentPose = 0;
    anima->playPose(savedPrefix, currentPose);
}

void Doll::prevPose() {
    if (!anima) return;
    --currentPose;
    // Stepping back from 0 gives -1, which has no pose, so it wraps to the last one: index 2 when
    // getMaxPose gives 3.
    if (!anima->checkHasPose(savedPrefix, currentPose)) currentPose = anima->getMaxPose(savedPrefix) - 1;
    anima->playPose(savedPrefix, currentPose);
}

void Doll::nextPoseEditor(int32_t) {
    if (!anima) return;
    int32_t index = Random::range(0, 3);
    const auto& prefixes = GameData::prefixPoseNotDefault;
    const std::string& prefix = prefixes[Random::range(0, static_cast<int>(prefixes.size()) - 1)];
    log::info(prefix + " " + std::to_string(index));
    if (!anima->checkHasPose(prefix, index)) index = 0;
    // Plays the pose without storing it, so nextPose and prevPose go on from the earlier prefix
    // and index.
    anima->playPose(prefix, index);
}

// ---------------- behaviour states ----------------

Launch* Doll::launch() const { return launchOf(*this); }

bool Doll::running() const {
    const Launch* l = launch();
    return l && l->State() == GAMESTATE::SIMULATING;
}

DOLL_SIMULATE_STATE Doll::decideState(bool nearVeh, bool nearGnd, float hipSpeed, float hipUpSpeed) const {
    // The tests are in order of priority. A broken or lost head, or a lost chest or spine, leaves
    // the doll limp even on a vehicle or in the air; a broken chest or spine does not.
    if (contains(listBreakPart, "Head") || contains(listTearedPart, "Head") || contains(listTearedPart, "Chest") ||
        contains(listTearedPart, "Spine"))
        return DOLL_SIMULATE_STATE::RELAX;
    // holderJoints keeps its entries after their joints are gone, so a doll that has lost its grip
    // stays in this state until nearVehicle turns false.
    if (nearVeh && (holdVehicle() || !holderJoints.empty())) return DOLL_SIMULATE_STATE::ON_VEHICLE;
    if (nearGnd || isGrounded)
        return hipSpeed > relaxVelocity ? DOLL_SIMULATE_STATE::GROUND_DEFEND : DOLL_SIMULATE_STATE::RELAX;
    // A slow rise counts as falling: an upward speed of 2 gives FLY_DOWN, and so does exactly 3.
    return hipUpSpeed > 3 ? DOLL_SIMULATE_STATE::FLY_UP : DOLL_SIMULATE_STATE::FLY_DOWN;
}

bool Doll::nearVehicle() {
    if (!onVehicle || !hip) return false;
    Physics::overlapCircle(Vec2(hip->transform()->position()), 5, near_);
    for (Collider* c : near_) {
        GameObject* g = c->gameObject();
        if (g->getComponent<VehiclePart>()) return true;
        // VehiclePart is looked for on the collider's object and one level above it, no further.
        Transform* p = g->transform()->parent();
        if (p && p->gameObject()->getComponent<VehiclePart>()) return true;
    }
    onVehicle = false;  // for the rest of the launch
    return false;
}

bool Doll::nearGround(float& hipSpeed, float& hipUpSpeed) {
    Vec3 v(0);
    if (hip && hip->rigidbody) v = hip->rigidbody->velocity();
    // A non-finite velocity is replaced before it reaches the outputs or the search point, so the
    // state choice works with plain numbers.
    if (!isFinite(v)) v = Vec3(0);
    hipSpeed = glm::length(v);
    hipUpSpeed = v.y;
    GameObject* head = findPartObject("Head");
    // Looks half a second ahead at the hip's present velocity, so the doll can brace before it
    // lands: at (10, -20) the search is centred 5 right of and 10 below the head.
    const Vec3 at = (head ? head->transform()->position() : transform()->position()) + 0.5f * v;
    if (!isFinite(at)) return false;
    // Overwrites the list nearVehicle filled, which has been read by then.
    Physics::overlapCircle(Vec2(at), 3.2f, near_);
    for (Collider* c : near_)
        if (c->gameObject()->getComponent<Ground>()) return true;
    return false;
}

void Doll::CheckState() {
    if (!running()) return;
    // Both searches run before the choice, since nearVehicle also clears onVehicle once the
    // vehicle is out of reach.
    const bool nearVeh = nearVehicle();
    float hipSpeed = 0, hipUp = 0;
    const bool nearGnd = nearGround(hipSpeed, hipUp);
    const DOLL_SIMULATE_STATE s = decideState(nearVeh, nearGnd, hipSpeed, hipUp);
    // Springs and listeners are touched only on a change of state; the fly-down cycle in update is
    // the one repeated adjustment.
    if (s == state) return;
    state = s;
    updateDollBehavior(s);
    OnDollStateChange(s);
}

void Doll::updateDollBehavior(DOLL_SIMULATE_STATE newState) {
    // Cleared first, so leaving FLY_DOWN for another state stops the cycle in update.
    flyingDown = false;
    switch (newState) {
        case DOLL_SIMULATE_STATE::ON_VEHICLE:
            // Relative stiffness by state: with springForce 100, parts get 200 on a vehicle, 75
            // when relaxed and 100 when flying or bracing.
            for (auto& [name, part] : parts)
                if (part && part->partHingeJoint) part->SetSpring(2 * springForce, 0);
            break;
        case DOLL_SIMULATE_STATE::RELAX:
            for (auto& [name, part] : parts)
                if (part) part->SetSpring(0.75f * springForce, 0, 0);
            break;
        case DOLL_SIMULATE_STATE::FLY_DOWN:
            // No spring is set here; update applies the targets on its next run, starting at the
            // first half of the cycle.
            flyingDown = true;
            flyDownPhase = 0;
            break;
        case DOLL_SIMULATE_STATE::GROUND_DEFEND:
        case DOLL_SIMULATE_STATE::FLY_UP:
            for (const SpringRow& r : springTable())
                if (DollPart* p = getPart(r.part))
                    p->SetSpring(springForce, 0, newState == DOLL_SIMULATE_STATE::GROUND_DEFEND ? r.groundDefend : r.flyUp);
            break;
    }
}

// ---------------- launch ----------------

bool Doll::holdVehicle() const {
    // One remaining joint is enough to count as holding on.
    return std::any_of(holderJoints.begin(), holderJoints.end(), [](const Ref<FixedJoint>& j) { return static_cast<bool>(j); });
}

void Doll::StartSimulate(float amount, Vehicle* vehicle) {
    // The animation is switched off before the bodies are freed, so it does not compete with the
    // physics for their positions.
    if (anima) anima->disable();
    launched_ = true;
    // Taken before anything moves: simulateStep measures the fall off the level from this height.
    launchHipY_ = hip ? hip->transform()->position().y : transform()->position().y;
    // All parts are placed directly under the doll before the first body is freed, so no moving
    // part carries another along as its child.
    for (auto& [name, part] : parts)
        if (part) part->transform()->setParent(transform(), true);
    for (auto& [name, part] : parts)
        if (part && part->rigidbody) part->rigidbody->setKinematic(false);
    holdingVehicle.reset(vehicle);
    if (vehicle) {
        startHoldVehicle();
        vehicle->startEngine(amount, this);
        // Set even if no holder found a grip; nearVehicle clears it when the vehicle is not close.
        onVehicle = true;
    } else {
        AddArrowForce(amount);
        startAirTime = Time::time();
    }
    startSimulateTime = Time::time();
    startSimulateReal = Time::unscaledTime();
    // Negative means not started. Zero would not do, as it is a valid time.
    restSince = restSinceReal = -1;
    staySince_ = -1;
    Scream();  // the cry as the doll leaves
}

void Doll::startHoldVehicle() {
    const float multiple = holdingVehicle ? static_cast<float>(holdingVehicle->holdMultiple) : 1.0f;
    for (auto& holder : Holders) {
        if (!holder) continue;
        Rigidbody* target = nullptr;
        bool decided = false;
        // The first collider that is not a doll part decides. If it has no body, this holder gets
        // no joint and later colliders are not tried.
        for (Collider* c : Physics::overlapCircle(Vec2(holder->transform()->position()), 2)) {
            if (c->gameObject()->getComponent<DollPart>()) continue;
            target = c->attachedRigidbody();
            decided = true;
            break;
        }
        if (!decided || !target) continue;
        Transform* partT = holder->transform()->parent();
        if (!partT) continue;
        auto* j = partT->gameObject()->addComponent<FixedJoint>();
        // The holder is a direct child of the part, so its local position is already in the part's
        // space, where the anchor belongs.
        j->anchor = holder->transform()->localPosition();
        j->connectedBody.reset(target);
        // The vehicle scales how firmly it is held: holderBreakForce 500 with holdMultiple 2
        // breaks at 1000, in force and in torque.
        j->breakForce = holderBreakForce * multiple;
        j->breakTorque = holderBreakForce * multiple;
        j->enablePreprocessing = false;
        holderJoints.emplace_back(j);
        onVehicle = true;
    }
}

void Doll::AddArrowForce(float amount) {
    if (!pushStart) return;
    const Vec3 from = pushStart->transform()->position();
    const std::vector<Collider*> found = Physics::overlapCircle(Vec2(from), 2);
    if (found.empty()) return;
    // Drawn once, so the parts pushed together get the same impulse.
    const float r = Random::range(0.9f, 1.1f);
    const Vec3 arrow = pushEnd ? pushEnd->transform()->position() - from : Vec3(0);
    // With pushForce 100, amount 1 and an arrow 4 long, the impulse is 100 * 0.25 * 4 = 100,
    // varied to between 90 and 110. Without pushEnd the arrow is zero and nothing moves.
    const Vec3 impulse = r * pushForce * amount * 0.25f * arrow;
    if (isFinite(impulse))
        for (Collider* c : found) {
            DollPart* p = c->gameObject()->getComponent<DollPart>();
            if (p && p->rigidbody) p->rigidbody->addForceAtPosition(impulse, from, ForceMode::Impulse);
        }
    pushStart->setActive(false);
}

void Doll::eject() {
    // The grips go before the upward push so they do not hold the doll back. Once they are gone,
    // update finds no grip, reports the release and stops the engine.
    for (auto& j : holderJoints)
        if (j) destroy(j.get());
    if (hip && hip->rigidbody) hip->rigidbody->addForce(Vec3(0, 450, 0), ForceMode::Impulse);
}

// ---------------- the launch, step by step ----------------

bool Doll::endWatch(double t, float hipSpeed, std::optional<Vec3> hipAt) {
    // True means the launch was ended here and simulateStep must stop. Starting the end countdown
    // returns false, so scoring goes on during it.
    Launch* c = launch();
    if (!c) return false;
    if (t > 90) {
        c->endGame(EndReason::TimeLimit);
        return true;
    }
    bool staying = false;
    if (hipAt && isFinite(*hipAt)) {
        const Vec3 at(hipAt->x, hipAt->y, 0);
        // The hip stays while it keeps within kStayRadius of a remembered point, however fast it
        // jitters. Leaving the circle moves the point and restarts the clock, so slow travel is
        // not taken for staying.
        if (staySince_ < 0 || glm::length(at - stayAt_) > kStayRadius) {
            stayAt_ = at;
            staySince_ = Time::time();
        }
        staying = Time::time() - staySince_ >= kStaySeconds;
    }
    if (t > 1) {
        // A non-finite speed counts as moving: the 90-second limit still ends the launch.
        if (hipSpeed < 7 || staying) {
            // The rest times keep the moment the rest began, while startCountEndGame is called on
            // every step of it and so must accept repeated calls.
            if (restSince < 0) {
                restSince = Time::time();
                restSinceReal = Time::unscaledTime();
            }
            c->startCountEndGame();
        } else {
            restSince = restSinceReal = -1;
            c->stopCountEndgame();
        }
    }
    return false;
}

void Doll::fixedUpdate() {
    if (!running() || !launched_) return;
    simulateStep();
}

void Doll::simulateStep() {
    Rigidbody* hipBody = hip ? hip->rigidbody.get() : nullptr;
    // Without a hip body the speed is 0, so the doll counts as resting after the first second.
    const float hipSpeed = hipBody ? glm::length(hipBody->velocity()) : 0.0f;
    if (endWatch(Time::time() - startSimulateTime, hipSpeed,
                 hipBody ? std::optional<Vec3>(hipBody->position()) : std::nullopt))
        return;
    // Off the level's edge the doll would fall until the time limit, scoring air all
    // the way: the launch ends once it is far below where it started.
    if (hipBody && hipBody->position().y < launchHipY_ - kFallOutDepth) {
        if (Launch* c = launch()) c->endGame(EndReason::OutOfLevel);
        return;
    }

    checkGD.clear();
    const bool was = isGrounded;
    // With no hip the doll counts as airborne.
    isGrounded = hip ? hip->CheckForGrounded(checkGD) : false;
    const double now = Time::time();
    if (was && !isGrounded) {
        startAirTime = now;
        airCount = 0;
    }
    // startAirTime marks the last payment, not the take-off. Each half second pays 100 more than
    // the one before, so a flight of about 1.6 seconds earns 100 + 200 + 300 = 600.
    if (!isGrounded && now - startAirTime > 0.5) {
        startAirTime = now;
        if (Launch* l = launch()) l->score.addScore(static_cast<int64_t>(airCount + 1) * 100, SCORE_TYPE::AIR);
        ++airCount;
        // The number is drawn again at each payment, so a long flight may call Scream more than
        // once or not at all.
        if (airCount == Random::range(2, 4)) Scream();
    }
    if (!isGrounded) TotalAirTime += Time::fixedDeltaTime();

    const float w = hipBody ? hipBody->angularVelocity() : 0.0f;
    // Adds the raw angular velocity of each step without the step length, so the 360 below is tied
    // to the step rate: a steady 10 passes it on step 37. Turning the other way subtracts. A
    // non-finite value is left out because it would spoil the sum for good.
    if (std::isfinite(w)) rotation += w;
    if (std::abs(rotation) > 360) {
        rotation = 0;
        // The count is read before it is raised: flips pay 200, 400, 600 and so on. The sum
        // restarts at 0, so any excess over 360 is dropped.
        if (Launch* l = launch()) l->score.addScore(roundHalfEven((TotalFlipCount + 1) * 200.0), SCORE_TYPE::FLIP);
        TotalFlipCount += 1;
    }
    // Comes last so that the state is chosen from this step's ground contact.
    CheckState();
}

void Doll::update() {
    if (!running() || !launched_) return;
    if (flyingDown) {
        const float next = flyDownPhase + Time::deltaTime();
        // With flyDownPhaseTime 1, the first targets apply below 0.5 and the second ones up to 1,
        // then the phase returns to 0 without carrying over the remainder.
        flyDownPhase = next > flyDownPhaseTime ? 0 : next;
        const bool firstHalf = flyDownPhase < 0.5f * flyDownPhaseTime;
        for (const SpringRow& r : springTable())
            if (DollPart* p = getPart(r.part)) p->SetSpring(springForce, 0, firstHalf ? r.flyDownFirst : r.flyDownSecond);
    }
    // Runs on each frame without a grip, including launches that had no vehicle, so
    // vehicleReleased and stopEngine have to stand repeated calls.
    if (!holdVehicle()) {
        if (Launch* l = launch()) l->vehicleReleased();
        if (holdingVehicle) holdingVehicle->stopEngine();
    }
}

}  // namespace td
