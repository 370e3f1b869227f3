#pragma once
// Where the gameplay scene's level comes from: a prepared level of the catalogue, or a saved
// map of the editor. The scene's builder chooses the source once, when it builds the scene,
// and installs it as the scene's link (Scene::install); the controller, the HUD, the results
// and the ways out ask it and never which mode the game is in. A new kind of level is a new
// source, not a new branch in the controller.
#include <cstdint>
#include <optional>

#include "engine/base/Math.h"

namespace td {

class Doll;
class Level;

class LevelSource {
public:
    virtual ~LevelSource() = default;

    // The level of the next game: at the scene's start (`previous` null) and at every reset.
    // A source that makes a fresh level destroys `previous`; one that rebuilds its level in
    // place returns it again. nullptr when there is nothing to play.
    virtual Level* spawnLevel(Level* previous) = 0;
    // Takes away what the last game's level left, before a new game is made: a source that
    // makes a fresh level destroys `level`, one that builds its level in place takes down
    // what it built. The caller then flushes the destroys.
    virtual void clearLevel(Level* /*level*/) {}
    // The doll a new game starts with, given the player's last choice.
    virtual int32_t dollForNewGame(int32_t lastChosen) = 0;
    // Where the doll (and a vehicle under it) stands before the launch; none: where it is.
    virtual std::optional<Vec3> spawnPoint(const Level* level, bool onVehicle) const = 0;
    // The player steps to the doll's next pose.
    virtual void nextPose(Doll& doll) = 0;
    // The best score recorded here; recording a launch's total (true when it is a new best).
    virtual int64_t bestScore() const = 0;
    virtual bool recordScore(int64_t total) = 0;
    // The way back to the list the level was chosen from (the level list, the map gallery).
    virtual void leaveToList() = 0;

    // What a launch here takes part in.
    struct Rules {
        bool paysCoins = true;          // the results pay coins for the score
        bool countsProgress = true;     // achievements and the launch count
        bool scattersObstacles = true;  // the random obstacles stand in the level
        bool remembersChoices = true;   // the doll, vehicle and kit chosen stay chosen for it
        bool mayBeLocked = true;        // a level bought with coins (the results offer it)
        bool backToEditor = false;      // the results lead to the editor rather than the menu
    };
    virtual Rules rules() const = 0;
};

}  // namespace td
