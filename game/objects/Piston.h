#pragma once
// A ram that strokes out and back for the life of the scene, moved on physics steps
// so that it shoves what stands in its way.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Rigidbody;

class Piston : public Component {
    TD_COMPONENT(Piston, Component)
public:
    Ref<Rigidbody> mover;
    float amount = 0;  // stroke length
    float time = 0;    // seconds per stroke
    float delay = 0;   // pause after the out stroke
    float speed = 0;   // amount / time
    bool random = false;

    // A stroke shorter than this would fling the ram out of the world in one step.
    static constexpr float kMinTime = 0.01f;

    void start() override;

    static void reflect(TypeBuilder<Piston>& t);

private:
    Routine stroke();
    bool move(float sign, float& travelled);
};

}  // namespace td
