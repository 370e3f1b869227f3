#pragma once
// The hazard test bench (scene "hazards", content/scenes/Hazards.json): every hazard of the
// game on two floors, each with a doll thrown at it again and again, for looking at and for
// screenshots. Keys 1
// to 9 and 0 bring one station close, O shows them all. It runs a launch of its own (always
// simulating), so it needs neither the game controller nor the HUD.
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/shared/Launch.h"

namespace td {

class Camera;
class HazardBenchCamera;

// The bench's launch: always simulating; nothing ends it. Its camera takes the blasts' shakes.
class HazardBenchLaunch : public Component, public Launch {
    TD_COMPONENT(HazardBenchLaunch, Component)
public:
    Ref<HazardBenchCamera> camera;
    static void reflect(TypeBuilder<HazardBenchLaunch>& t);
    void shake(float duration, float strength) override;
    GAMESTATE State() const override { return GAMESTATE::SIMULATING; }
    void endGame(EndReason) override {}
    void startCountEndGame() override {}
    void stopCountEndgame() override {}
    void vehicleReleased() override {}
    void awake() override;
    void onDestroy() override;
};

// One station: a hazard and a doll thrown at it, both made anew every `period` seconds.
class HazardStation : public Component {
    TD_COMPONENT(HazardStation, Component)
public:
    std::string hazard;        // template path
    Vec3 hazardOffset{0, 0, 0};
    float hazardRotation = 0;
    float triggerRadius = 0;   // turrets: a smaller range, so neighbours do not fire at each other
    int32_t dollId = 0;
    Vec3 dollOffset{0, 3, 0};
    Vec3 dollVelocity{0, 0, 0};
    float period = 5;
    float firstDelay = 0.1f;

    void start() override;
    void restart();

    static void reflect(TypeBuilder<HazardStation>& t);

private:
    Ref<GameObject> hazard_, doll_;
};

// The bench camera: the overview or one station, and the blasts' shake.
class HazardBenchCamera : public Component {
    TD_COMPONENT(HazardBenchCamera, Component)
public:
    Vec3 overview{0, 0, -10};
    float overviewSize = 21;
    float stationSize = 4.5f;
    float shakeStrength = 0;
    std::vector<Ref<GameObject>> stations;  // keys 1..9, 0 bring these close, in order

    static void reflect(TypeBuilder<HazardBenchCamera>& t);
    void awake() override;
    void update() override;
    void focus(int station);  // 0: the overview
    void shake(float duration, float strength);

private:
    Routine shakeRoutine(float duration, float strength);
    Vec3 target_{0, 0, -10};
};

// Defines the bench's set-up step and registers its scene file.
void registerHazardBenchScene();

}  // namespace td
