#pragma once
// A saved map as the gameplay scene's level source: the level that stands ready for maps
// ("Levels/MapLevel"), filled by the map builder (PrefabMap) with the objects of map
// `GameDataEditorMode::id_level_current` at every spawn; the doll is the map's doll at the
// map's doll position; the best score lives in the map's record. Maps pay no coins, count no
// achievements, have no scattered obstacles and lead back to the map gallery.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/editor/EditorRecords.h"
#include "game/objects/LevelSource.h"

namespace td {

class PrefabMap;

class SavedMapSource : public Component, public LevelSource {
    TD_COMPONENT(SavedMapSource, Component)
public:
    Ref<PrefabMap> map;      // the scene's map builder
    Vec3 posDoll{0, 0, 0};   // the map's doll position, read at every new game

    static void reflect(TypeBuilder<SavedMapSource>& t);
    void awake() override;
    void onDestroy() override;

    Level* spawnLevel(Level* previous) override;
    void clearLevel(Level* level) override;
    int32_t dollForNewGame(int32_t lastChosen) override;
    std::optional<Vec3> spawnPoint(const Level* level, bool onVehicle) const override;
    void nextPose(Doll& doll) override;
    int64_t bestScore() const override;
    bool recordScore(int64_t total) override;
    void leaveToList() override;
    Rules rules() const override;

    // The doll of the map being played and its position (posDoll refreshed); the first doll
    // when the map has no record.
    int32_t mapDoll();

    // A map carried in memory (a replay's): its record and its standing objects, played in
    // place of the saved files; it records no best score.
    struct Carried {
        LevelEditor record;
        std::vector<ObjectMapInfo> objects;
    };
    void playCarried(Carried map) { carried_ = std::move(map); }
    // The map being played as a replay carries it: the carried one, else the saved record
    // and standing objects of map `GameDataEditorMode::id_level_current`.
    Carried current() const;

private:
    std::optional<Carried> carried_;
};

}  // namespace td
