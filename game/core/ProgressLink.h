#pragma once
// The launch's calls into the player data store and the catalogue, gathered in one
// place while those are being written. Each call says what the real owner will do;
// until then it does the least that keeps a launch honest (templates by their
// content path, sound on, switches and counters kept for the run only).
#include <cstdint>
#include <string>

#include "engine/base/World.h"

namespace td {

class Level;

namespace progress_link {

enum class Pool { DOLL, VEHICLE, KIT, PROP };

// The catalogue pool's template with this id (getPrefab), or nullptr.
GameObject* poolTemplate(Pool pool, int32_t id);
bool poolHas(Pool pool, int32_t id);
// The level chosen in the menu (GameFlowData.levelPrefab); defaults to LEVEL0.
GameObject* levelTemplate();
void setLevelTemplate(GameObject* level);
GameObject* levelTemplateById(int32_t levelID);

// PlayerPersistentData.Sound and Coin.
bool soundOn();
void setSoundOn(bool on);
int32_t coin();
void setCoin(int32_t value);

// The "RateTheGame" answer (0: not answered).
int32_t rateTheGame();
void setRateTheGame(int32_t value);

// GameFlowData bookkeeping at the end of a launch.
void updateAchievement(int32_t id, int64_t amount);
void countLaunch();
int32_t simulateCount();
void setLoadLevelsList(bool on);
bool loadLevelsList();

// The level's special mission: shown before a launch, fed at its end.
void missionAtStart(Level& level);
void missionAtEnd(Level& level, int64_t totalScore, bool hasVehicle);

// Forgets the run's values (tests, World::reset).
void resetForTests();

}  // namespace progress_link
}  // namespace td
