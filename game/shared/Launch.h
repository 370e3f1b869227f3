#pragma once
// The running launch as the parts below the game controller see it: the doll and
// its parts, the vehicles and the game clock score through it, read its state and
// report the end of the flight; the kits and hazards ask it for the camera's shake, the
// shared explosion sound and hiding the use-kit button. The game controller implements
// it, so these parts need not know the controller (it sits above them), and installs it
// as its scene's link: a part finds it with `launchOf(*this)`, which is nullptr in a scene
// without one (the menu, a tool) and the part then does nothing.
#include <optional>

#include "engine/base/World.h"
#include "game/shared/GameTypes.h"
#include "game/shared/Score.h"

namespace td {

class AudioSource;

// Why a launch ended (read by the simulate command and the results).
// OutOfLevel: the doll fell far below where it started (off the level's edge), so
// it would only fall on until the time limit.
enum class EndReason { None, Countdown, TimeLimit, OutOfLevel };

class Launch {
public:
    Score score{this};

    Launch() = default;
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;
    virtual ~Launch() = default;

    virtual GAMESTATE State() const = 0;
    virtual void endGame(EndReason why) = 0;
    // The doll has come to rest (or moves again): the end-of-launch count-down.
    virtual void startCountEndGame() = 0;
    virtual void stopCountEndgame() = 0;
    // The doll no longer holds its vehicle: there is nothing left to eject from.
    virtual void vehicleReleased() = 0;

    // The follow camera shakes (a blast, a kit going off); nothing where no camera follows.
    virtual void shake(float /*duration*/, float /*strength*/) {}
    // The scene's shared explosion sound, or nullptr (a blast then plays its own).
    virtual AudioSource* explosionAudio() { return nullptr; }
    // A kit has no uses left: its button goes.
    virtual void hideUseKitButton() {}
    // The slow-motion switch as this launch has it (the player's when the launch began, as
    // the player sets it during it); hazards that slow time ask here. None: the player's.
    virtual std::optional<bool> slowMotionSwitch() const { return std::nullopt; }
};

// The launch installed in `c`'s scene, or nullptr.
inline Launch* launchOf(const Component& c) { return sceneLink<Launch>(c); }

}  // namespace td
