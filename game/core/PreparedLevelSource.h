#pragma once
// A prepared level as the gameplay scene's level source: a fresh copy of the level the menu
// chose (the catalogue's levelPrefab) at every spawn, the player's chosen doll at the level's
// spawn points, the best score in the player's data, the way back to the level list.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/objects/LevelSource.h"

namespace td {

class PreparedLevelSource : public Component, public LevelSource {
    TD_COMPONENT(PreparedLevelSource, Component)
public:
    static void reflect(TypeBuilder<PreparedLevelSource>&) {}
    void awake() override;
    void onDestroy() override;

    Level* spawnLevel(Level* previous) override;
    void clearLevel(Level* level) override;
    int32_t dollForNewGame(int32_t lastChosen) override { return lastChosen; }
    std::optional<Vec3> spawnPoint(const Level* level, bool onVehicle) const override;
    void nextPose(Doll& doll) override;
    int64_t bestScore() const override;
    bool recordScore(int64_t total) override;
    void leaveToList() override;
    Rules rules() const override { return Rules{}; }

private:
    Ref<Level> level_;  // the copy of the last spawn
};

}  // namespace td
