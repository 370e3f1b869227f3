#pragma once
// The launch's calls into the player data store and the catalogue, gathered in one
// place while those are being written. Stored values use the store's own keys and
// formats ("Sound", "Coin", "RateTheGame"); pools resolve templates by their content
// path ("Dolls/Doll3") as the catalogue does.
#include <cstdint>
#include <string>

#include "engine/base/World.h"
#include "game/progress/ShopType.h"

namespace td {

class Level;

namespace progress_link {

// The catalogue pool's template with this id (getPrefab), or nullptr.
GameObject* poolTemplate(SHOP_TYPE pool, int32_t id);
bool poolHas(SHOP_TYPE pool, int32_t id);
// The level chosen in the menu (GameFlowData.levelPrefab); defaults to LEVEL0.
GameObject* levelTemplate();
void setLevelTemplate(GameObject* level);
GameObject* levelTemplateById(int32_t levelID);

// PlayerPersistentData.Sound and Coin.
bool soundOn();
int32_t coin();
void setCoin(int32_t value);

// The "RateTheGame" answer (0: not answered) and the remote "RateType" setting.
int32_t rateTheGame();
void setRateTheGame(int32_t value);
int32_t rateType();

// GameFlowData bookkeeping at the end of a launch.
void updateAchievement(int32_t id, int64_t amount);
void countLaunch();
int32_t simulateCount();
void setLoadLevelsList(bool on);
bool loadLevelsList();

// The level's special mission: shown before a launch, fed at its end.
void missionAtStart(Level& level);
void missionAtEnd(Level& level, int64_t totalScore, bool hasVehicle);

// Forgets the run's values (tests).
void resetForTests();

}  // namespace progress_link
}  // namespace td
