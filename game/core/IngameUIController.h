#pragma once
// The in-game HUD's state wiring: panels and the power bar's buttons follow the
// controller's state, the score label follows the ledger. The results screen belongs
// to the results issue; until then the end panel shows the total and a play-again
// button.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
#include "game/shared/GameTypes.h"

namespace td {

class GameController;
class PowerBar;
class Label;

class IngameUIController : public Component, public UiScreenController {
    TD_COMPONENT(IngameUIController, Component)
public:
    Ref<GameController> gameController;
    Ref<PowerBar> pBar;
    Ref<GameObject> simulating;
    Ref<GameObject> pause;
    Ref<GameObject> endgame;
    Ref<GameObject> groupBottomPropPlacing;
    Ref<GameObject> groupBottomSimulating;
    Ref<GameObject> buttonGrid;
    Ref<Label> lbScore;
    Ref<Label> lbBest;
    Ref<Label> lbEndTotal;

    void start() override;
    void OnGameStateChange(GAMESTATE state);
    void ShowScore(int64_t total);
    // The HUD's buttons: selection lists, poses, props, the launch group, pause.
    void uiActions(UiActionTable& table) override;

    static void reflect(TypeBuilder<IngameUIController>& t);

private:
    void show(const Ref<GameObject>& g, bool on);
};

}  // namespace td
