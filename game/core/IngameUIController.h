#pragma once
// The in-game HUD (the screen prefab UI/Hud): panels and the power bar's buttons follow
// the controller's state, the score and best labels follow the ledger, and the results
// panel opens when a launch ends.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
#include "game/shared/GameTypes.h"

namespace td {

class GameController;
class PowerBar;
class Label;
class EndgameUIController;
class IngameMultilang;
class GameFlowData;
class PlayerPersistentData;
class LaunchClip;

class IngameUIController : public Component, public UiScreenController {
    TD_COMPONENT(IngameUIController, Component)
public:
    Ref<GameController> gameController;
    Ref<PlayerPersistentData> playerData;
    Ref<GameFlowData> data;
    Ref<PowerBar> pBar;
    Ref<GameObject> simulating;
    Ref<GameObject> pause;
    Ref<GameObject> endgame;
    Ref<GameObject> groupBottomPropPlacing;
    Ref<GameObject> groupBottomSimulating;
    Ref<GameObject> buttonGrid;
    Ref<GameObject> simulatingGrid;
    Ref<EndgameUIController> endgameController;
    Ref<Label> lbScore;
    Ref<Label> lbBest;
    Ref<IngameMultilang> iMultilang;
    // A replay on screen hides the launch's controls and shows its tag and skip button; the
    // results offer to watch the launch again or save it as a clip.
    Ref<GameObject> barButtons;
    Ref<GameObject> pauseButton;
    Ref<GameObject> replayBar;
    Ref<GameObject> replayButtons;
    Ref<LaunchClip> clip;

    void start() override;
    void OnGameStateChange(GAMESTATE state);
    void ShowScore(int64_t total);
    // The best score of the saved map being played (0 when none).
    // The HUD's buttons: selection lists, poses, props, the launch group, pause.
    void uiActions(UiActionTable& table) override;

    static void reflect(TypeBuilder<IngameUIController>& t);

private:
    void show(const Ref<GameObject>& g, bool on);
};

}  // namespace td
