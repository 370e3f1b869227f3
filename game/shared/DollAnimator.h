#pragma once
// The doll's animator: plays named pose states from the pose library
// (content/poses/<library>.json) on the doll's named part objects. A state sets
// the local z angle of each part it names (others go back to 0, the rest pose of
// the shared skeleton) and may offset the hip. The bodies are kinematic before the
// launch and follow these transforms; disabling the animator leaves them to physics.
#include <map>
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

struct PoseState {
    std::map<std::string, float> angles;  // part name -> local z angle in degrees
    Vec2 hipOffset{0, 0};                 // added to the hip's rest position
};

class PoseLibrary {
public:
    // Loads "poses/<name>.json" once; an unreadable library logs one error and is empty.
    static const PoseLibrary& get(const std::string& name);
    const PoseState* find(const std::string& state) const;
    std::vector<std::string> stateNames() const;
    // Parses a library document; returns false with `err` set on a malformed one.
    bool parse(const std::string& text, std::string& err);

private:
    std::map<std::string, PoseState> states_;
};

class DollAnimator : public Component {
    TD_COMPONENT(DollAnimator, Component)
public:
    std::string library = "Poses";
    // Seconds to blend from one pose to the next (0: jump).
    float blendTime = 0.15f;

    void awake() override;
    void update() override;

    // Plays a state by name; an unknown state logs one error and keeps the current pose.
    bool play(const std::string& state);
    const std::string& currentState() const { return current_; }
    // Puts every part at the state's pose at once (no blend).
    void snap();

    static void reflect(TypeBuilder<DollAnimator>& t) {
        t.field("library", &DollAnimator::library).field("blendTime", &DollAnimator::blendTime);
    }

private:
    struct Bone {
        Ref<GameObject> obj;
        std::string name;
        Vec3 restPosition{0, 0, 0};
        float from = 0;  // angle when the blend started
        float to = 0;    // the playing state's angle (looked up once a play)
    };
    void collect();
    void apply(float t);
    // Hinges measure their angles from the pose they were made in, so poses wait until
    // every hinge of the doll exists (the first physics step after creation).
    bool jointsReady();

    std::vector<Bone> bones_;
    std::string current_;
    Vec2 targetHip_{0, 0};  // the playing state's hip offset
    Vec2 hipFrom_{0, 0};
    float blend_ = 1;
    bool collected_ = false;
    bool jointsReady_ = false;
    bool pending_ = false;  // a play waits for the hinges
};

}  // namespace td
