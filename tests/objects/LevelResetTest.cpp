// The level reset's order for hazards: every arrow and exploding blade in the scene is
// gone, then every arrow turret holds ten arrows again, blade turrets and arrow showers
// may shoot again and boxing gloves are re-armed, wherever they stand in the scene.
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "game/objects/Arrow.h"
#include "game/objects/ArrowShower.h"
#include "game/objects/ArrowTurret.h"
#include "game/objects/BladeTurret.h"
#include "game/objects/Boxing.h"
#include "game/objects/ExplodingBlade.h"
#include "game/objects/Level.h"

namespace td {

TEST(LevelReset, ArrowsAndBladesGoThenTurretsShowersAndGlovesAreReArmed) {
    World::get().newScene("Gameplay");
    LogCapture quiet;  // bare hazards without their templates log that they cannot fire
    GameObject* t = Prefab::fromText(R"({"name": "L", "components": [{"type": "Level", "levelName": "Reset Yard",
        "noVehicleSpawn": [-10, 2, 0]}], "children": [{"name": "Hazards", "children": [
          {"name": "Turret", "components": [{"type": "ArrowTurret", "arrowCount": 2, "canAttack": false}]},
          {"name": "Glove", "components": [{"type": "Boxing", "canActive": false}]}]}]})",
                                     "Levels/Reset");
    ASSERT_NE(t, nullptr);
    Level* level = instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0))->getComponent<Level>();
    // Outside the level: a player's turret and shower, arrows and blades in flight or stuck.
    auto* ownTurret = createObject("PlayersTurret")->addComponent<ArrowTurret>();
    ownTurret->arrowCount = 0;
    ownTurret->canAttack = false;
    auto* bladeTurret = createObject("BladeTurret")->addComponent<BladeTurret>();
    bladeTurret->canAttack = false;
    auto* shower = createObject("Shower")->addComponent<ArrowShower>();
    shower->canAttack = false;
    GameObject* arrow = createObject("Arrow");
    arrow->addComponent<Arrow>();
    GameObject* blade = createObject("Blade");
    blade->addComponent<ExplodingBlade>();
    World::get().frame(1.0 / 60.0);

    level->ResetLevel();
    EXPECT_TRUE(arrow->destroyPending());
    EXPECT_TRUE(blade->destroyPending());
    auto* turret = level->gameObject()->find("Hazards/Turret")->getComponent<ArrowTurret>();
    EXPECT_EQ(turret->arrowCount, 10);
    EXPECT_TRUE(turret->canAttack);
    EXPECT_EQ(ownTurret->arrowCount, 10);
    EXPECT_TRUE(ownTurret->canAttack);
    EXPECT_TRUE(bladeTurret->canAttack);
    EXPECT_TRUE(shower->canAttack);
    EXPECT_TRUE(level->gameObject()->find("Hazards/Glove")->getComponent<Boxing>()->canActive);
    World::get().frame(1.0 / 60.0);
    EXPECT_TRUE(findObjectsOfType<Arrow>(true).empty());
    EXPECT_TRUE(findObjectsOfType<ExplodingBlade>(true).empty());
}

}  // namespace td
