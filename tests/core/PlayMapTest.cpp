// Playing a saved editor map: the map builder's per-item rules, a restart rebuilding the map,
// and `simulate --map` reporting what was built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CoreTestKit.h"
#include "engine/physics/Joint.h"
#include "engine/platform/Paths.h"
#include "game/core/SimulateCommand.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/PrefabMap.h"
#include "game/objects/Saw.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Writes small editor maps to disk and plays them back through the map builder and the simulate
// command. Each test gets its own empty data folder; store saves a map under id 5 as two records,
// the level's details and its objects, and the tests then load that id. Game mode, current level
// and data folder are process-wide state, so TearDown puts them back for the tests that follow.
class PlayMap : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        static int n = 0;
        // The process id separates test programs running side by side, and the counter separates
        // tests within one, so no two share a folder.
        dir = fs::temp_directory_path() / ("td-playmap-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Paths::setDataDirOverride(dir);
        GameDataEditorMode::resetForTests();
    }
    void TearDown() override {
        World::get().reset();
        GameData::gameMode = GameMode::NORMAL;
        GameDataEditorMode::id_level_current = 0;
        Paths::setDataDirOverride({});
        GameDataEditorMode::resetForTests();
        // Removed last, once the world is empty and the override is cleared.
        fs::remove_all(dir);
    }
    // Pass -1 for saw or fan to reverse the turn: the tests expect a saw's rotateSide of -1 and a
    // fan speed of -300 from it.
    static ObjectMapInfo obj(int32_t id, int32_t item, Vec3 at, int32_t saw = 1, int32_t fan = 1) {
        ObjectMapInfo o;
        o.idObject = id;
        o.idClassified = item;
        o.isExist = true;
        o.posObject = at;
        o.scaleObject = {1, 1, 1};
        o.sawRotate = saw;
        o.quatRotate = fan;
        return o;
    }
    void store(const std::vector<ObjectMapInfo>& objs, bool canPlay = true) {
        LevelEditor m;
        m.id = 5;
        m.name = "Test map";
        m.canPlay = canPlay;
        m.doll = ObjectDoll::Doll1;
        m.posDoll = {-6, 22, 0};
        m.bestScore = 321;
        GameDataEditorMode::WriteLevelEditor(m);
        GameDataEditorMode::WriteLevelEditorMapData(objs, 5);
    }
};

TEST_F(PlayMap, EachItemFollowsItsRuleAndARestartRebuildsTheMap) {
    ObjectMapInfo turned = obj(7, 3, {10, 14, 0});
    turned.rotObject = {0, 0, 30};
    turned.scaleObject = {2, 1, 1};
    // Nine entries go in, but the tombstone is not built, so eight come out and the later ones
    // move up: turned is maps[6] and object 9 is maps[7].
    store({obj(1, 0, {0, 9, 0}), obj(2, 5, {4, 12, 0}), obj(3, 6, {8, 14, 0}, 1), obj(4, 6, {12, 14, 0}, -1),
           obj(5, 11, {20, 16, 0}, 1, 1), obj(6, 11, {30, 16, 0}, 1, -1), ObjectMapInfo::tombstone(8), turned,
           obj(9, 1, {40, 12, 0})});
    GameData::gameMode = GameMode::EDITOR;
    GameDataEditorMode::id_level_current = 5;
    GameObject* mapObj = createObject("Map");
    auto* pm = mapObj->addComponent<PrefabMap>();
    pm->LoadPrefabInMap(5);
    ASSERT_EQ(pm->maps.size(), 8u);
    // Both items are stored at scale 1, yet item 0 comes out at 30 and item 5 at 5, while item 3
    // below keeps its stored (2, 1, 1).
    EXPECT_EQ(pm->maps[0]->transform()->localScale(), Vec3(30, 30, 30));
    EXPECT_EQ(pm->maps[1]->transform()->localScale(), Vec3(5, 5, 5));
    EXPECT_EQ(pm->maps[2]->getComponentInChildren<Saw>()->rotateSide, 1);
    EXPECT_EQ(pm->maps[3]->getComponentInChildren<Saw>()->rotateSide, -1);
    const HingeJoint* fanA = pm->maps[4]->getComponentInChildren<HingeJoint>();
    const HingeJoint* fanB = pm->maps[5]->getComponentInChildren<HingeJoint>();
    ASSERT_TRUE(fanA && fanB);
    EXPECT_EQ(fanA->motor.targetVelocity, 300);
    EXPECT_EQ(fanB->motor.targetVelocity, -300);
    EXPECT_TRUE(fanA->useMotor && fanA->motor.freeSpin);
    EXPECT_EQ(fanA->motor.force, 30000);
    EXPECT_NEAR(pm->maps[6]->transform()->eulerZ(), 30, 1e-3);
    EXPECT_EQ(pm->maps[6]->transform()->localScale(), Vec3(2, 1, 1));
    EXPECT_EQ(pm->maps[6]->transform()->position(), Vec3(10, 14, 0));
    EXPECT_EQ(pm->maps[7]->transform()->localScale(), Vec3(1, 1, 1));  // item 1 as the resource has it
    coretest::GameplayScene::frame();
    // Loading again on the same builder must replace the first build; adding to it would leave 16
    // children. The frame afterwards lets removed objects go before the children are counted.
    pm->LoadPrefabInMap(5);
    coretest::GameplayScene::frame();
    EXPECT_EQ(pm->maps.size(), 8u);
    EXPECT_EQ(mapObj->transform()->childCount(), 8);
}

TEST_F(PlayMap, SimulateBuildsTheMapWithItsDollAndReportsIt) {
    store({obj(1, 0, {-6, 18.3f, 0}), obj(2, 6, {0, 14, 0}, -1), ObjectMapInfo::tombstone(3),
           obj(4, 11, {12, 13, 0}, 1, -1)});
    SimulateOptions o;
    o.map = 5;
    o.power = 0.6f;
    const SimulateResult r = runSimulation(o);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.mapName, "Test map");
    EXPECT_EQ(r.mapDoll, 1);
    EXPECT_EQ(r.mapDollPosition, Vec3(-6, 22, 0));
    EXPECT_EQ(r.mapBestScore, 321);
    // The highest id stored is 4, so the next one is 5; the tombstone's 3 is not handed out again.
    EXPECT_EQ(r.mapNextObjectId, 5);
    ASSERT_EQ(r.mapObjects.size(), 3u);
    EXPECT_EQ(r.mapObjects[0].scale, Vec3(30, 30, 30));
    EXPECT_TRUE(r.mapObjects[1].saw);
    EXPECT_EQ(r.mapObjects[1].sawSide, -1);
    EXPECT_TRUE(r.mapObjects[2].fan);
    EXPECT_EQ(r.mapObjects[2].fanSpeed, -300);
    EXPECT_EQ(GameData::gameMode, GameMode::NORMAL);  // the run leaves the process as it found it
    const std::string json = formatSimulateResult([&] {
        SimulateOptions j = o;
        j.json = true;
        return j;
    }(), r);
    EXPECT_NE(json.find("\"mapDoll\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"sawSide\": -1"), std::string::npos);
    EXPECT_NE(json.find("\"nextObjectId\": 5"), std::string::npos);
}

// Map 5 is stored but marked unplayable and map 6 was never written; both end with status 2. The
// parser itself turns down --map together with --level or --sweep, and a map id of 0.
TEST_F(PlayMap, SimulateRefusesMissingDeletedAndUnplayableMaps) {
    store({}, false);
    EXPECT_EQ(runSimulateCommand({"--map", "5", "--data-dir", dir.string()}), 2);
    EXPECT_EQ(runSimulateCommand({"--map", "6", "--data-dir", dir.string()}), 2);
    std::string err;
    EXPECT_FALSE(parseSimulateOptions({"--map", "5", "--level", "0"}, err).has_value());
    EXPECT_FALSE(parseSimulateOptions({"--map", "5", "--sweep"}, err).has_value());
    EXPECT_FALSE(parseSimulateOptions({"--map", "0"}, err).has_value());
    auto ok = parseSimulateOptions({"--map", "5", "--vehicle", "1"}, err);
    ASSERT_TRUE(ok.has_value()) << err;
    EXPECT_EQ(ok->doll, -1);  // the map's own
}

}  // namespace
}  // namespace td
