#pragma once
// The one controller of the gameplay scene: owns the level, doll, vehicle and kit of
// the current launch, moves the game through its states and tells listeners, runs
// the end-of-launch count-down, pauses and resumes. Its object also carries the
// jobs around the launch, each a component of its own: the rate prompt (RatePrompt),
// leaving the scene (SceneNavigator), what an ended launch records
// (LaunchBookkeeping) and the desktop's debug keys (DebugKeys).
#include <optional>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/core/IngameShopUI.h"
#include "game/core/ReplayRecord.h"
#include "game/objects/Level.h"
#include "game/shared/GameTypes.h"
#include "game/shared/Launch.h"
#include "game/shared/ProgressLink.h"
#include "game/shared/Score.h"

namespace td {

class Doll;
class Vehicle;
class Level;
class Kit;
class IngameCamera;
class PrefabMap;
class GameParticlesManager;
class RandomHexagon;
class IngameShopUI;
class PropPlacer;
class GroundDetector;
class PanelMission;
class AudioSource;
class LevelSource;
class LaunchRecorder;

class GameController : public Component, public Launch, public PropHost, public SelectionHost {
    TD_COMPONENT(GameController, Component)
public:
    static inline GameController* instance = nullptr;

    Ref<Doll> currentDoll;
    Ref<Vehicle> currentVehicle;
    Ref<Level> currentLevel;
    Ref<Kit> currentKit;
    GAMESTATE _currentState = GAMESTATE::JUST_LOADED;
    Ref<GameObject> propsButton, useKitButton, ejectButton;
    Ref<IngameCamera> iCamera;
    Ref<PrefabMap> prefabMap;
    int32_t lastSelectedPose = 0;
    int32_t lastDollID = 0;
    int32_t lastVehicleID = -1;
    int32_t lastKitID = -1;
    Ref<GameParticlesManager> gameParticles;
    Ref<RandomHexagon> hexaLevel1, hexaLevel2, hexaLevel3;
    Ref<AudioSource> explodeAudio;
    Ref<GameObject> UIs;
    Ref<PanelMission> pMission;
    Ref<IngameShopUI> ingameShopUI;
    Ref<GameObject> lbCount;
    bool counting = false;
    RoutineId counter = 0;
    GAMESTATE prevPause = GAMESTATE::JUST_LOADED;
    Event<GAMESTATE> OnStateChange;
    std::string capturedFace;  // sprite name of the face picture; empty: none
    EndReason lastEndReason = EndReason::None;
    double endTime = 0;  // game time of the last end
    // The launch's own slow-motion switch: the player's as the game began, then as the
    // player sets it (a replay: as its record says).
    bool slowSwitch = true;
    // The random seed the current game began from, and the one the next game takes (none:
    // a draw of the game's random source).
    uint64_t gameSeed = 0;
    std::optional<uint64_t> nextGameSeed;
    // A replay is playing: its launch pays nothing, counts nothing and shows no advert.
    bool replaying = false;

    GAMESTATE State() const override { return _currentState; }
    void setState(GAMESTATE s);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // A game from scratch (the scene's start, every reset): what the last one left goes at
    // once, the random source is seeded, the level, props, doll, vehicle and kit are made,
    // and the physics world starts afresh with them, so the game plays the same whenever it
    // is made (its replay is made this way too). The launch's recorder starts its record.
    void newGame();
    void startNewGame();
    void spawnLevel();
    void createDoll(int32_t id);
    void createVehicle(int32_t id);
    void createKit(int32_t id);
    // Fills a slot with the prop `id` (-1: empties it); the slot makes the prop itself.
    void placeProp(int32_t id, PropPlacer* propPlacer);
    void chooseProp(PropPlacer* placer) override;
    int32_t itemInUse(SHOP_TYPE type) const override;
    void useItem(SHOP_TYPE type, int32_t id) override;
    void useProp(PropPlacer* placer, int32_t id) override;
    // The player's actions below (launch, eject, kit, pause, choices) are actions on the game:
    // with the launch's recorder they take effect at the start of the next frame, where it
    // notes them; without one (tools, tests) at once. applyInput carries one out now.
    void applyInput(const ReplayInput& in);
    // The slow-motion switch set by the player during the game.
    void setSlowSwitch(bool on);
    std::optional<bool> slowMotionSwitch() const override { return slowSwitch; }
    // The scene's recorder, when it records or plays (nullptr otherwise).
    LaunchRecorder* recorder() const;
    static GameObject* getPrefab(SHOP_TYPE pool, int32_t id);
    static void createGDLinks(GameObject* root);
    void startSimulate(float amount);
    void ClickResetSimulate();
    void resetSimulate();
    void readySimulate();
    void selectProps();
    void ClearProps();
    void selectDolls();
    void selectVehicles();
    void selectKits();
    void nextPose();
    void prevPose();
    void Eject();
    void UseKit();
    void startCountEndGame() override;
    void stopCountEndgame() override;
    void endGame();
    void endGame(EndReason why) override;
    void vehicleReleased() override;
    void shake(float duration, float strength) override;
    AudioSource* explosionAudio() override;
    void hideUseKitButton() override;
    void pauseGame();
    void resumeGame();
    void ShowFace(const std::string& texture, float aspectRatio);
    // The scene's level source (a prepared level or a saved map), installed when the scene
    // was built; nullptr in a scene without one (nothing to play).
    LevelSource* levelSource() const;
    void showUIs(bool flag);

    static void reflect(TypeBuilder<GameController>& t);

private:
    std::optional<Vec3> spawnPoint(bool onVehicle) const;
    // Hands an action to the recorder (true), unless there is none or it is the recorder
    // carrying one out.
    bool routed(const ReplayInput& in);
    void clearLastGame(LevelSource* source);
    Routine countRoutine();
    void rememberChoice();
    void restoreChoice();
    void logEnd(EndReason why) const;
    void showObject(const Ref<GameObject>& obj, bool on);
    // The scene's own objects (the file's), which a new game leaves standing.
    std::vector<Ref<GameObject>> sceneRoots_;
    // The pose set a new game's doll starts in, so the pose the player had survives.
    std::string newGamePrefix_;
};

}  // namespace td
