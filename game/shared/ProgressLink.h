#pragma once
// The launch's calls into the catalogue and the player data store. They go to the
// live GameFlowData and PlayerPersistentData; a scene without a catalogue (unit tests,
// tools) resolves templates by their content path ("Dolls/Doll3") and reads the
// store's keys directly, with the same formats.
#include <cstdint>
#include <string>

#include "engine/base/World.h"
#include "game/progress/GameAchievement.h"
#include "game/progress/ShopType.h"

namespace td {

namespace progress_link {

// The pool's template with this id (getPrefab), or nullptr.
GameObject* poolTemplate(SHOP_TYPE pool, int32_t id);
bool poolHas(SHOP_TYPE pool, int32_t id);
// The level chosen in the menu (GameFlowData.levelPrefab); LEVEL0 when none was chosen.
GameObject* levelTemplate();
GameObject* levelTemplateById(int32_t levelID);
bool levelExists(int32_t levelID);

bool soundOn();
int32_t coin();
void addCoin(int64_t delta);

// The "RateTheGame" answer (0: not answered) and the remote "RateType" setting.
int32_t rateTheGame();
void setRateTheGame(int32_t value);
int32_t rateType();

// GameFlowData bookkeeping at the end of a launch.
void updateAchievement(ACHIEVEMENT id, int64_t amount);
void countLaunch();
int32_t simulateCount();
void setLoadLevelsList(bool on);

// Forgets the counters kept when there is no catalogue (tests).
void resetForTests();

}  // namespace progress_link
}  // namespace td
