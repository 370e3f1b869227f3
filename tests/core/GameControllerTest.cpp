// The game controller: states and their events, the end-of-launch count-down and
// time limit, pause, pose carry-over between games, editor-map resets, the rate dialog,
// the ways out of the scene.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "CoreTestKit.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/ads/AdsController.h"
#include "game/shared/Doll.h"
#include "game/editor/PrefabMap.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/ads/VelmaroBridge.h"
#include "game/objects/Level.h"
#include "game/objects/LevelSource.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangPack.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "game/core/EndgameUIController.h"
#include "game/core/IngameShopUI.h"
#include "game/shared/Vehicle.h"

namespace td {

// Runs the doll's end-of-launch watch every physics step with a scripted hip speed,
// as the doll does with its real hip body.
class ScriptedHip : public Component {
    TD_COMPONENT(ScriptedHip, Component)
public:
    // Takes the seconds since the launch and returns the hip's speed. While it is unset the watch
    // is not fed at all, so a launch would get no rest check from this component.
    std::function<float(double)> speed;
    std::function<Vec3(double)> at;  // where the hip is, when the watch is told
    void fixedUpdate() override {
        GameController* gc = GameController::instance;
        if (!gc || gc->State() != GAMESTATE::SIMULATING || !gc->currentDoll || !speed) return;
        Doll* d = gc->currentDoll.get();
        // Counted from the doll's own launch time, in the physics step, so a long frame that runs
        // several steps feeds the watch several times with the right moments.
        const double t = Time::time() - d->startSimulateTime;
        // Without a position script the watch gets no position, so the rest check by staying on
        // the spot has nothing to work with and only the speed counts.
        d->endWatch(t, speed(t), at ? std::optional<Vec3>(at(t)) : std::nullopt);
    }
};
TD_REGISTER_COMPONENT(ScriptedHip)

// A level source of a kind the controller has never heard of: one level made once and kept,
// a doll of its own at a point of its own, a best score it keeps itself.
class OwnLevelSource : public Component, public LevelSource {
    TD_COMPONENT(OwnLevelSource, Component)
public:
    Ref<Level> level;
    int spawns = 0;
    int64_t best = 77;
    int poses = 0;
    // Registers itself with its scene under the interface type. This has to happen before the
    // controller's first frame, where the controller asks the scene for its level.
    void awake() override { gameObject()->scene()->install<LevelSource>(*this, this); }
    // The level passed in is ignored and the same one is handed back on each call, while the
    // counter shows how often the controller asked.
    Level* spawnLevel(Level*) override {
        ++spawns;
        if (!level) level.reset(createObject("OwnLevel")->addComponent<Level>());
        return level.get();
    }
    int32_t dollForNewGame(int32_t) override { return 1; }
    // The two points differ from each other and from the fixture level's spawn points, so a
    // position in the test tells which branch was asked.
    std::optional<Vec3> spawnPoint(const Level*, bool onVehicle) const override {
        return onVehicle ? Vec3(7, 8, 0) : Vec3(-3, 4, 0);
    }
    void nextPose(Doll&) override { ++poses; }
    int64_t bestScore() const override { return best; }
    // Only a strictly higher total is a record: with a best of 77, another 77 returns false and
    // changes nothing, while 78 is stored and returns true.
    bool recordScore(int64_t total) override { return total > best ? (best = total, true) : false; }
    void leaveToList() override {}
    Rules rules() const override {
        Rules r;
        r.scattersObstacles = false;
        // With progress switched off, the controller must not add the launch to the player's
        // count, which the test checks after endGame.
        r.countsProgress = false;
        return r;
    }
};
TD_REGISTER_COMPONENT(OwnLevelSource)

namespace {

using coretest::GameplayScene;

// The handler holds this object's address, so a recorder must stay where it was built and not be
// copied or moved. The list is declared before the subscription and is therefore made first and
// destroyed last.
struct Recorder {
    std::vector<GAMESTATE> states;
    Subscription sub;
    explicit Recorder(GameController* gc)
        : sub(gc->OnStateChange.subscribe([this](GAMESTATE s) { states.push_back(s); })) {}
};

class ControllerTest : public ::testing::Test {
protected:
    // Tests that loop over cases call this again after resetting the world, so that each case has
    // its templates. Vehicles 1 and 2 share a prefix on purpose: that tells a change of vehicle
    // apart from a change of pose set.
    void SetUp() override {
        coretest::registerLevel();
        coretest::registerDoll(0);
        coretest::registerDoll(1);
        coretest::registerVehicle(0, "Bicycle");
        coretest::registerVehicle(1, "SportBike");
        coretest::registerVehicle(2, "SportBike");
    }
    // The game mode is a global, so an editor mode left behind would change how the next test's
    // scene picks its level.
    void TearDown() override { GameData::gameMode = GameMode::NORMAL; }
};

TEST_F(ControllerTest, TheControllerPlaysWhateverLevelSourceTheSceneWasBuiltWith) {
    World::get().newScene("Gameplay");
    coretest::useTempPrefs();
    auto* gc = createObject("GameController")->addComponent<GameController>();
    // Made after the controller but before any frame runs, which is early enough because the
    // controller starts in the first frame.
    auto* source = createObject("Source")->addComponent<OwnLevelSource>();
    GameplayScene::frame();
    ASSERT_EQ(gc->currentLevel.get(), source->level.get());
    EXPECT_EQ(gc->lastDollID, 1);
    ASSERT_TRUE(gc->currentDoll);
    EXPECT_EQ(gc->currentDoll->transform()->position(), Vec3(-3, 4, 0));
    gc->createVehicle(0);
    EXPECT_EQ(gc->currentVehicle->transform()->position(), Vec3(7, 8, 0));
    // Getting a vehicle moves the doll too: it leaves the foot point where it was checked above
    // and goes to the vehicle's point.
    EXPECT_EQ(gc->currentDoll->transform()->position(), Vec3(7, 8, 0));
    gc->nextPose();
    EXPECT_EQ(source->poses, 1);
    gc->resetSimulate();
    GameplayScene::frame();
    // One call for the start of the scene and one for the reset.
    EXPECT_EQ(source->spawns, 2);
    EXPECT_EQ(gc->currentLevel.get(), source->level.get()) << "the source's level is kept, not copied";
    gc->startSimulate(1);
    gc->endGame();
    EXPECT_EQ(progress_link::simulateCount(), 0) << "the source said launches here count nothing";
}

TEST_F(ControllerTest, AnOpenSelectionListClosesWhenTheStateChanges) {
    GameplayScene scene;
    GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
    GameObject* list = ui::loadScreen("UI/SelectionList", canvas);
    ASSERT_NE(list, nullptr);
    scene.gc->ingameShopUI.reset(list->getComponent<IngameShopUI>());
    // Gives the loaded list a frame to start before it is opened.
    World::get().frame(1.0 / 60);
    const std::function<void()> changes[] = {[&] { scene.gc->startSimulate(1); }, [&] { scene.gc->pauseGame(); },
                                             [&] { scene.gc->selectProps(); }};
    for (const auto& change : changes) {
        // Each round starts from a fresh game with the list open, so that each of the three state
        // changes has to close it by itself.
        scene.gc->resetSimulate();
        scene.gc->selectDolls();
        ASSERT_TRUE(list->activeSelf());
        change();
        EXPECT_FALSE(list->activeSelf());
        EXPECT_FALSE(scene.gc->ingameShopUI->isShown());
        // Leaves the pause before the next round, so that the following reset does not begin with
        // time standing still.
        if (scene.gc->State() == GAMESTATE::PAUSE) scene.gc->resumeGame();
    }
}

TEST_F(ControllerTest, StateEventsFireOnlyOnRealChanges) {
    // Built without its first frame so that the recorder is subscribed before the controller's
    // start sends the first event.
    GameplayScene scene(false);
    Recorder r(scene.gc);
    GameplayScene::frame();  // scene start: level, new game, PREGAME_READY
    scene.gc->setState(GAMESTATE::PREGAME_READY);
    scene.gc->resetSimulate();
    scene.gc->pauseGame();
    scene.gc->resumeGame();
    scene.gc->selectProps();
    scene.gc->readySimulate();
    // Setting the ready state again and resetting while ready add nothing to the list. Resuming
    // goes back to the state that was paused, here the ready state, and that counts as a real
    // change.
    EXPECT_EQ(r.states, (std::vector<GAMESTATE>{GAMESTATE::PREGAME_READY, GAMESTATE::PAUSE, GAMESTATE::PREGAME_READY,
                                                 GAMESTATE::PREGAME_PROPS, GAMESTATE::PREGAME_READY}));
}

struct EndCase {
    const char* name;
    std::vector<std::pair<double, double>> slow;  // launch-time intervals with the hip below 7
    double expectedEnd;                           // seconds after the launch
    EndReason reason;
    bool labelEverShown;
};

TEST_F(ControllerTest, CountDownRestartsWithEverySlowdownAndTheTimeLimitEndsTheRest) {
    // The watch ignores the first second, so a doll slow from the start ends at 1 + 3 = 4. In the
    // second row the count-down begun at 3 is dropped at 5 and begins anew at 6, ending at 9. In
    // the last row it would end at 91, so the limit comes first, with the label already showing.
    const EndCase cases[] = {
        // "3" shows as the doll comes to rest (from the second second on) and the launch
        // ends three seconds later.
        {"slow from the start", {{0, 1000}}, 4.0, EndReason::Countdown, true},
        {"slow, fast, slow again", {{3, 5}, {6, 1000}}, 9.0, EndReason::Countdown, true},
        {"never slow", {}, 90.0, EndReason::TimeLimit, false},
        {"slow only near the limit", {{88, 1000}}, 90.0, EndReason::TimeLimit, true},
    };
    for (const EndCase& c : cases) {
        World::get().reset();
        SetUp();
        GameplayScene scene;
        auto* hip = createObject("hip")->addComponent<ScriptedHip>();
        // 2 and 10 lie on either side of the rest speed of 7. An interval includes its start and
        // excludes its end, so in the second row the hip is fast again at exactly 5.
        hip->speed = [&c](double t) {
            for (auto [a, b] : c.slow)
                if (t >= a && t < b) return 2.0f;
            return 10.0f;
        };
        Recorder r(scene.gc);
        bool shown = false;
        bool restartedAtThree = false;
        scene.gc->startSimulate(1);
        const double launch = Time::time();
        // The 100 second bound lies past the 90 second limit, so a launch that fails to end makes
        // the test fail instead of hanging.
        for (int i = 0; i < 100 * 60 && scene.gc->State() == GAMESTATE::SIMULATING; ++i) {
            GameplayScene::frame();
            shown = shown || scene.label->activeSelf();
            // The second slowdown starts at 6, so between 6.5 and 6.9 a count-down that started
            // over still shows 3, whereas one that carried on would already show less.
            if (Time::time() - launch > 6.5 && Time::time() - launch < 6.9 && ui_link::text(scene.label) == "3")
                restartedAtThree = true;
        }
        EXPECT_EQ(scene.gc->State(), GAMESTATE::POSTGAME) << c.name;
        EXPECT_NEAR(scene.gc->endTime - launch, c.expectedEnd, 0.1) << c.name;
        EXPECT_EQ(scene.gc->lastEndReason, c.reason) << c.name;
        EXPECT_EQ(shown, c.labelEverShown) << c.name;
        EXPECT_FALSE(scene.label->activeSelf()) << c.name;
        if (c.slow.size() == 2) {
            EXPECT_TRUE(restartedAtThree) << c.name;
        }
        // One end only, even when the limit cut a running count-down short.
        GameplayScene::run(6);
        // The six extra seconds outlast a count-down that was still running at the limit, which
        // would otherwise end the game a second time.
        EXPECT_EQ(std::count(r.states.begin(), r.states.end(), GAMESTATE::POSTGAME), 1) << c.name;
    }
}

TEST_F(ControllerTest, AHipThatKeepsMovingOnTheSpotIsAtRest) {
    // A doll kicking on the spot, or a part knocked over and over against what it is wedged
    // in, never slows below the rest speed: staying within a small circle for long enough
    // counts as rest, so the launch ends instead of running to the time limit. A hip as fast
    // that travels is still in flight.
    struct Case {
        const char* name;
        std::function<Vec3(double)> at;
        double expectedEnd;
        EndReason reason;
    };
    // The shaking hip circles at a distance of 1 around (3, 1), so it is never more than 2 from
    // anywhere it has been. The third hip turns back again and again but sweeps 12 units, which is
    // too wide to count as staying.
    const Case cases[] = {
        {"shaking on the spot", [](double t) { return Vec3(3 + std::sin(t * 8), 1 + std::cos(t * 8), 0); },
         Doll::kStaySeconds + 3, EndReason::Countdown},
        {"travelling", [](double t) { return Vec3(10 * t, 0, 0); }, 90.0, EndReason::TimeLimit},
        {"crossing the circle back and forth", [](double t) { return Vec3(6 * std::sin(t), 0, 0); }, 90.0,
         EndReason::TimeLimit},
    };
    for (const Case& c : cases) {
        World::get().reset();
        SetUp();
        GameplayScene scene;
        auto* hip = createObject("hip")->addComponent<ScriptedHip>();
        // Above the rest speed in all three cases, so only the position can decide that the doll
        // is at rest.
        hip->speed = [](double) { return 10.0f; };
        hip->at = c.at;
        scene.gc->startSimulate(1);
        const double launch = Time::time();
        for (int i = 0; i < 100 * 60 && scene.gc->State() == GAMESTATE::SIMULATING; ++i) GameplayScene::frame();
        EXPECT_EQ(scene.gc->State(), GAMESTATE::POSTGAME) << c.name;
        EXPECT_EQ(scene.gc->lastEndReason, c.reason) << c.name;
        EXPECT_NEAR(scene.gc->endTime - launch, c.expectedEnd, 0.1) << c.name;
    }
}

struct FramesCase {
    const char* name;
    double stallBefore;  // real seconds of each of 100 frames before the launch (0: none)
    double frame;        // real seconds of each frame of the launch
    bool rests;          // the hip is slow from the start, else never
};

TEST_F(ControllerTest, ALaunchEndsOnTimeHoweverLongTheFramesTake) {
    // Frames that need more physics steps than a frame may run (a loaded machine, a scene
    // load before the launch) must neither hold the end off nor shift it: the launch is
    // timed and watched on one clock.
    const FramesCase cases[] = {
        {"stalls before the launch", 1.0, 1.0 / 60, true},
        {"every frame too long", 0, 0.5, true},
        {"every frame too long, never at rest", 0, 0.5, false},
    };
    for (const FramesCase& c : cases) {
        World::get().reset();
        SetUp();
        GameplayScene scene;
        createObject("hip")->addComponent<ScriptedHip>()->speed = [&c](double) { return c.rests ? 0.0f : 10.0f; };
        if (c.stallBefore > 0)
            for (int i = 0; i < 100; ++i) GameplayScene::frame(c.stallBefore);
        scene.gc->startSimulate(1);
        const double launch = Time::time();
        int frames = 0;
        // Going by the tolerance below, a long frame advances the game by at most 8/60 of a
        // second, so 90 seconds take about 675 frames of half a second each. The bound of 5000 is
        // far from that and only stops a launch that never ends.
        for (; frames < 5000 && scene.gc->State() == GAMESTATE::SIMULATING; ++frames) GameplayScene::frame(c.frame);
        EXPECT_EQ(scene.gc->State(), GAMESTATE::POSTGAME) << c.name;
        if (c.rests) {
            EXPECT_EQ(scene.gc->lastEndReason, EndReason::Countdown) << c.name;
            // At rest from the second second on, the end three seconds later.
            EXPECT_NEAR(scene.gc->currentDoll->restSince - launch, 1.0, 0.02) << c.name;
            // The count-down's seconds come due in a frame: one frame's game time late at most.
            EXPECT_NEAR(scene.gc->endTime - scene.gc->currentDoll->restSince, 3.0, std::min(c.frame, 8 / 60.0) + 0.01)
                << c.name;
        } else {
            EXPECT_EQ(scene.gc->lastEndReason, EndReason::TimeLimit) << c.name;
            EXPECT_NEAR(scene.gc->endTime - launch, 90.0, 0.02) << c.name;
        }
    }
}

TEST_F(ControllerTest, ACountDownStoppedFromOutsideStartsAgain) {
    GameplayScene scene;
    createObject("hip")->addComponent<ScriptedHip>()->speed = [](double) { return 0.0f; };
    scene.gc->startSimulate(1);
    // Rest begins after 1 second, so at 1.5 the count-down is running and has not finished.
    GameplayScene::run(1.5);
    ASSERT_TRUE(scene.gc->counting);
    // The controller has to notice that the routine itself is gone. If it relied on the flag
    // alone, no new count-down would start and the launch would run on to the time limit.
    scene.gc->stopAllRoutines();  // the routine is gone, the flag still says counting
    // More than the 3 seconds of a complete new count-down, and far less than the time limit.
    GameplayScene::run(4);
    EXPECT_EQ(scene.gc->State(), GAMESTATE::POSTGAME);
}

TEST_F(ControllerTest, TheChoiceOfDollVehicleAndKitStaysWithTheLevel) {
    {
        GameplayScene scene;
        // The items are unlocked before they are used, so that the choice is one the player may
        // have.
        PlayerPersistentData::ensure()->unlockItem("DOLL1");
        PlayerPersistentData::ensure()->unlockItem("VEHICLE2");
        scene.gc->useItem(SHOP_TYPE::DOLL, 1);
        scene.gc->useItem(SHOP_TYPE::VEHICLE, 2);
        // Not used in this visit: it prepares the edited choice further down, which names vehicle
        // 1.
        PlayerPersistentData::ensure()->unlockItem("VEHICLE1");
    }
    World::get().newScene("Elsewhere");
    GameplayScene::frame();
    // The next visit (the store kept, as across restarts) starts with them.
    World::get().newScene("Gameplay");
    // The scene is put together by hand here because the fixture's constructor clears the
    // preferences, and with them the choice this test wants to find again.
    auto* gc = createObject("GameController")->addComponent<GameController>();
    installLevelSource(*gc);
    GameplayScene::frame();
    EXPECT_EQ(gc->lastDollID, 1);
    EXPECT_EQ(gc->lastVehicleID, 2);
    EXPECT_EQ(gc->lastKitID, -1);
    ASSERT_TRUE(gc->currentVehicle);
    // A hand-edited choice: what no pool has falls back to the default, the rest stays.
    Prefs::setString("LevelChoice0", "5 1 7");
    World::get().newScene("Gameplay");
    gc = createObject("GameController")->addComponent<GameController>();
    installLevelSource(*gc);
    GameplayScene::frame();
    EXPECT_EQ(gc->lastDollID, 0);
    EXPECT_EQ(gc->lastVehicleID, 1);
    EXPECT_EQ(gc->lastKitID, -1);
}

TEST_F(ControllerTest, PauseFreezesTheCountDownAndResumeContinuesIt) {
    GameplayScene scene;
    createObject("hip")->addComponent<ScriptedHip>()->speed = [](double) { return 0.0f; };
    scene.gc->startSimulate(0.5f);
    const double launch = Time::time();
    // One second until rest plus 1.5 seconds of counting, so the pause falls in the middle of the
    // count-down.
    GameplayScene::run(2.5);
    ASSERT_TRUE(scene.gc->counting);
    const std::string before = ui_link::text(scene.label);
    scene.gc->pauseGame();
    EXPECT_EQ(Time::timeScale(), 0);
    // Ten seconds of frames at time scale 0. If the count-down ran on real time, it would finish
    // in here.
    GameplayScene::run(10);
    EXPECT_EQ(scene.gc->State(), GAMESTATE::PAUSE);
    EXPECT_EQ(ui_link::text(scene.label), before);
    scene.gc->resumeGame();
    EXPECT_EQ(scene.gc->State(), GAMESTATE::SIMULATING);
    GameplayScene::run(3);
    EXPECT_EQ(scene.gc->State(), GAMESTATE::POSTGAME);
    // Game time stood still during the pause, so the end is still 4 seconds after the launch and
    // the ten paused seconds do not show.
    EXPECT_NEAR(scene.gc->endTime - launch, 4.0, 0.1);
}

TEST_F(ControllerTest, ANewGameKeepsThePoseAndAnotherVehicleStartsAtZero) {
    GameplayScene scene;
    GameController* gc = scene.gc;
    gc->nextPose();
    gc->nextPose();
    ASSERT_EQ(gc->currentDoll->currentPose, 2);
    gc->resetSimulate();
    // A reset makes a new doll, so the index has to be carried over from the old one.
    EXPECT_EQ(gc->currentDoll->currentPose, 2);
    EXPECT_EQ(gc->currentDoll->savedPrefix, "NoVehicle");

    gc->createVehicle(1);  // another prefix: pose 0
    EXPECT_EQ(gc->currentDoll->savedPrefix, "SportBike");
    EXPECT_EQ(gc->currentDoll->currentPose, 0);
    gc->nextPose();
    // The prefix and the vehicle id are both unchanged, which is what lets the index survive. The
    // last step below keeps the prefix and changes only the id, and that alone sets the pose back
    // to 0.
    gc->resetSimulate();  // same vehicle id: the index survives through the doll and the vehicle
    EXPECT_EQ(gc->currentDoll->savedPrefix, "SportBike");
    EXPECT_EQ(gc->currentDoll->currentPose, 1);

    gc->createVehicle(2);  // same prefix, another id: 0
    EXPECT_EQ(gc->currentDoll->currentPose, 0);
}

TEST_F(ControllerTest, TheNoneVehicleMovesTheDollToTheFootSpawnAndShowsItsArrow) {
    GameplayScene scene;
    GameController* gc = scene.gc;
    gc->createVehicle(0);
    EXPECT_FALSE(gc->currentDoll->pushStart->activeSelf());
    EXPECT_EQ(gc->currentDoll->transform()->position(), gc->currentLevel->vehicleSpawn);
    // The template's root is called V, so the controller gives the copy this name.
    EXPECT_EQ(gc->currentVehicle->gameObject()->name, "Vehicle");
    // -1 stands for no vehicle: the old one goes, the doll moves to the foot point and its arrow
    // is shown again.
    gc->createVehicle(-1);
    EXPECT_FALSE(gc->currentVehicle);
    EXPECT_TRUE(gc->currentDoll->pushStart->activeSelf());
    EXPECT_EQ(gc->currentDoll->transform()->position(), gc->currentLevel->noVehicleSpawn);
    EXPECT_EQ(gc->currentDoll->savedPrefix, "NoVehicle");
}

TEST_F(ControllerTest, AnEditorMapResetKeepsItsLevelAndPlacesAtTheMapsDollPosition) {
    // Set before the scene is built, because the builder reads the mode to choose the level
    // source.
    GameData::gameMode = GameMode::EDITOR;
    GameplayScene scene(false);
    GameObject* mapLevel = createObject("MapLevel");
    mapLevel->addComponent<Level>();
    auto* map = createObject("Map")->addComponent<PrefabMap>();
    map->level.reset(mapLevel->getComponent<Level>());
    scene.gc->prefabMap.reset(map);
    // Replaces the source that the fixture installed. It has to happen before the first frame,
    // when the controller asks for a level.
    scene.playSavedMap(map)->posDoll = {4, 20, 0};
    // Also set before the first frame, so that the game starts with a vehicle and the reset has
    // one to put back at the map's doll position.
    scene.gc->lastVehicleID = 0;
    GameplayScene::frame();
    scene.gc->resetSimulate();
    GameplayScene::frame();
    // Unlike in a normal game, the reset must hand back the same level object, since it belongs to
    // the map.
    EXPECT_EQ(scene.gc->currentLevel.get(), mapLevel->getComponent<Level>());
    EXPECT_EQ(scene.gc->currentDoll->transform()->position(), Vec3(4, 20, 0));
    EXPECT_EQ(scene.gc->currentVehicle->transform()->position(), Vec3(4, 20, 0));
    scene.gc->startSimulate(1);
    scene.gc->endGame();
    EXPECT_EQ(progress_link::simulateCount(), 0);  // saved maps count no launches
}

TEST_F(ControllerTest, ANormalResetRebuildsTheLevelAndCountsLaunches) {
    GameplayScene scene;
    // Handles, not addresses: the old copy goes before the new one is made, which may
    // then take its place in memory.
    Ref<Level> first(scene.gc->currentLevel.get());
    scene.gc->startSimulate(1);
    scene.gc->endGame();
    EXPECT_EQ(progress_link::simulateCount(), 1);
    // The player's way to reset, after a launch that has been played and counted.
    scene.gc->ClickResetSimulate();
    GameplayScene::frame();
    EXPECT_NE(scene.gc->currentLevel.get(), nullptr);
    EXPECT_FALSE(first) << "the old level copy is gone";
    // Exactly one level remains: the old copy was removed and the new one was not made twice.
    EXPECT_EQ(findObjectsOfType<Level>().size(), 1u);
}

TEST_F(ControllerTest, TheRateDialogShowsEveryFifthEndUntilAnswered) {
    for (int rateType : {0, 1}) {
        World::get().reset();
        SetUp();
        GameplayScene scene;
        // Set after the scene is built, because the fixture's constructor clears the preferences.
        Prefs::setInt("RateType", rateType);
        createObject("Bridge")->addComponent<VelmaroBridge>();
        // The message comes from the player's language pack.
        setLanguageOverride(rateType == 0 ? Language::EN : Language::DE);
        createObject("GameFlowData")->addComponent<GameFlowData>();
        std::vector<int> shownAt;
        auto launchAndEnd = [&](int n) {
            scene.gc->resetSimulate();
            scene.gc->startSimulate(1);
            scene.gc->endGame();
            // The prompt comes up in a frame after the end of the launch, so it is looked for only
            // after one has run.
            GameplayScene::frame();
            if (scene.rateDialog->activeSelf()) shownAt.push_back(n);
            // Puts the question off after each launch, shown or not. Putting it off must not count
            // as an answer, or the dialog would not come back at the tenth end.
            scene.rate->RateLater();
        };
        for (int n = 1; n <= 10; ++n) launchAndEnd(n);
        EXPECT_EQ(shownAt, (std::vector<int>{5, 10})) << rateType;
        EXPECT_EQ(ui_link::text(scene.rateText),
                  rateType == 0 ? "Like our game? Please let us know" : "Hast du Spaß?\nBewerte uns für 20000 Münzen");
        const int32_t coins = progress_link::coin();
        // Only the difference is checked, so earlier writes do not matter. One write for both
        // means the answer cannot be stored without its coins, nor the coins without the answer.
        const uint64_t writes = Prefs::fileWrites();
        scene.rate->RateNow();
        EXPECT_EQ(progress_link::coin() - coins, rateType == 1 ? 20000 : 0);
        EXPECT_EQ(Prefs::fileWrites() - writes, 1u) << "the answer and its coins are one commit";
        EXPECT_EQ(VelmaroBridge::instance->rateRequests, rateType == 1 ? 1 : 0);
        shownAt.clear();
        // The same ten launches that showed the dialog twice now show nothing, for both kinds of
        // prompt.
        for (int n = 1; n <= 10; ++n) launchAndEnd(n);
        EXPECT_TRUE(shownAt.empty()) << rateType;
    }
    // The override is global and would otherwise carry its language into later tests.
    setLanguageOverride(std::nullopt);
}

TEST_F(ControllerTest, TheRateDialogWaitsForTheResultsToFinishCounting) {
    GameplayScene scene;
    auto* results = createObject("Endgame")->addComponent<EndgameUIController>();
    // No frame runs in this loop, so the prompt due after the fifth end is still waiting when the
    // results are marked as counting.
    for (int n = 1; n <= 5; ++n) {
        scene.gc->resetSimulate();
        scene.gc->startSimulate(1);
        scene.gc->endGame();
    }
    results->counting = true;
    for (int i = 0; i < 5; ++i) GameplayScene::frame();
    EXPECT_FALSE(scene.rateDialog->activeSelf()) << "not over the count-up and its buttons";
    results->counting = false;
    GameplayScene::frame();
    EXPECT_TRUE(scene.rateDialog->activeSelf());
}

TEST_F(ControllerTest, KeysHideTheHudResetTheGameAndPause) {
    Input::install();
    GameplayScene scene;
    GameObject* hud = createObject("UIs");
    scene.gc->UIs.reset(hud);
    // A handle that empties when its object is destroyed, which is how the test sees that the key
    // really made a new doll.
    Ref<Doll> before(scene.gc->currentDoll.get());
    Input::injectKeyDown(SDLK_s);
    GameplayScene::frame();
    EXPECT_FALSE(hud->activeSelf());
    Input::injectKeyUp(SDLK_s);
    Input::injectKeyDown(SDLK_d);
    GameplayScene::frame();
    EXPECT_FALSE(before) << "a new game made a new doll";
    EXPECT_TRUE(scene.gc->currentDoll);
    // The new game also brings back the HUD that the S key had hidden.
    EXPECT_TRUE(hud->activeSelf());
    Input::injectKeyUp(SDLK_d);
    Input::injectKeyDown(SDLK_ESCAPE);  // the desktop's pause button
    GameplayScene::frame();
    EXPECT_EQ(scene.gc->State(), GAMESTATE::PAUSE);
    Input::injectKeyUp(SDLK_ESCAPE);
    // A frame with the key up lets the next press count as a new one and not as the same key still
    // held.
    GameplayScene::frame();
    Input::injectKeyDown(SDLK_ESCAPE);
    GameplayScene::frame();
    EXPECT_EQ(scene.gc->State(), GAMESTATE::PREGAME_READY);
    Input::injectKeyUp(SDLK_ESCAPE);
    // Switched off (as the simulate command does), the debug keys do nothing.
    scene.gc->getComponent<DebugKeys>()->setEnabled(false);
    Input::injectKeyDown(SDLK_s);
    GameplayScene::frame();
    // The same key hid the HUD at the start of the test, so a HUD still showing means the disabled
    // component ignored the key.
    EXPECT_TRUE(hud->activeSelf());
    // Key state outlives the scene, so it is cleared for the tests that follow.
    Input::clear();
}

TEST_F(ControllerTest, EachWayOutLoadsItsSceneAndAPlayedMapReturnsToTheEditor) {
    // Static because the scene builders stay registered after the test returns; they can then
    // still write to it safely, and lambdas without captures can reach it.
    static std::string loaded;
    World::registerScene("Menu", [](Scene&) { loaded = "Menu"; });
    World::registerScene("Editor", [](Scene&) { loaded = "Editor"; });
    struct Case {
        GameMode mode;
        void (SceneNavigator::*way)();
        const char* scene;
        bool backToMap;
        int adverts;
    };
    // The flag for returning to the map depends on the mode: it is set on both ways out of a
    // played map and on none of the normal ones. Only leaving a played map by way of the levels
    // asks for an advert.
    for (const Case& c : {Case{GameMode::NORMAL, &SceneNavigator::toLevels, "Menu", false, 0},
                          Case{GameMode::EDITOR, &SceneNavigator::toLevels, "Editor", true, 1},
                          Case{GameMode::NORMAL, &SceneNavigator::toMenu, "Menu", false, 0},
                          Case{GameMode::NORMAL, &SceneNavigator::toEditor, "Editor", false, 0},
                          Case{GameMode::EDITOR, &SceneNavigator::toEditor, "Editor", true, 0}}) {
        GameData::gameMode = c.mode;
        // A global that the editor rows set, so it is cleared before each row.
        GameDataEditorMode::isBackToLevelCurrent = false;
        loaded.clear();
        GameplayScene scene;
        auto* loader = createObject("Loader")->addComponent<LoadUIAsync>();
        auto* bridge = createObject("Applovin")->addComponent<ApplovinBridge>();
        auto* nav = scene.gc->getComponent<SceneNavigator>();
        ASSERT_NE(nav, nullptr);
        (nav->*c.way)();
        // The way out only requests the scene; the builder that records its name runs in the next
        // frame.
        GameplayScene::frame();
        EXPECT_EQ(loaded, c.scene) << c.scene;
        EXPECT_EQ(GameDataEditorMode::isBackToLevelCurrent, c.backToMap) << c.scene;
        EXPECT_EQ(bridge->requests, c.adverts) << c.scene;
        // Removes this row's loader and bridge, so that the next row's counts come from its own
        // objects.
        destroy(loader->gameObject());
        destroy(bridge->gameObject());
        GameplayScene::frame();
    }
}

TEST_F(ControllerTest, TheLaunchStartsTheAdvertCountAndTheEndStopsIt) {
    GameplayScene scene;
    // Created after the scene has started, so the controller has to find the advert counter at the
    // launch and not once at its own start.
    auto* ads = createObject("Ads")->addComponent<AdsController>();
    scene.gc->startSimulate(1);
    EXPECT_TRUE(ads->countTime);
    scene.gc->endGame();
    EXPECT_FALSE(ads->countTime);
}

}  // namespace
}  // namespace td
