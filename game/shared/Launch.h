#pragma once
// The running launch as the parts below the game controller see it: the doll and
// its parts, the vehicles and the game clock score through it, read its state and
// report the end of the flight. The game controller implements it, so these parts
// need not know the controller (it sits above them).
#include "game/shared/GameTypes.h"
#include "game/shared/Score.h"

namespace td {

// Why a launch ended (read by the simulate command and the results).
// OutOfLevel: the doll fell far below where it started (off the level's edge), so
// it would only fall on until the time limit.
enum class EndReason { None, Countdown, TimeLimit, OutOfLevel };

class Launch {
public:
    // The scene's live launch (its game controller), or nullptr.
    static inline Launch* current = nullptr;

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
};

}  // namespace td
