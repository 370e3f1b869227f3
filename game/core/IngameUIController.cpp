/*
 * Keeps the gameplay HUD in line with the game's state and turns its button commands into calls on
 * other objects. uiActions registers the commands; start connects to the controller's state and
 * score events and applies the current values once. From then on OnGameStateChange first sets the
 * panels for the state, then overrides them for a replay, so the order of those two parts matters.
 * ShowScore writes the total and the stored best.
 */
#include "game/core/IngameUIController.h"

#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "game/core/EndgameUIController.h"
#include "game/core/IngameMultilang.h"
#include "game/objects/LevelSource.h"
#include "game/core/GameController.h"
#include "game/core/LaunchClip.h"
#include "game/core/LaunchRecorder.h"
#include "game/core/PauseSwitches.h"
#include "game/core/PowerBar.h"
#include "game/core/SceneNavigator.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

TD_REGISTER_COMPONENT(IngameUIController)

void IngameUIController::reflect(TypeBuilder<IngameUIController>& t) {
    t.field("pBar", &IngameUIController::pBar)
        .field("simulating", &IngameUIController::simulating)
        .field("pause", &IngameUIController::pause)
        .field("endgame", &IngameUIController::endgame)
        .field("groupBottomPropPlacing", &IngameUIController::groupBottomPropPlacing)
        .field("groupBottomSimulating", &IngameUIController::groupBottomSimulating)
        .field("buttonGrid", &IngameUIController::buttonGrid)
        .field("simulatingGrid", &IngameUIController::simulatingGrid)
        .field("endgameController", &IngameUIController::endgameController)
        .field("lbScore", &IngameUIController::lbScore)
        .field("lbBest", &IngameUIController::lbBest)
        .field("iMultilang", &IngameUIController::iMultilang)
        .field("barButtons", &IngameUIController::barButtons)
        .field("pauseButton", &IngameUIController::pauseButton)
        .field("replayBar", &IngameUIController::replayBar)
        .field("replayButtons", &IngameUIController::replayButtons)
        .field("clip", &IngameUIController::clip);
}

void IngameUIController::uiActions(UiActionTable& t) {
    // Commands find the controller when they run: the HUD is made before the scene starts.
    auto gc = [](void (GameController::*op)()) {
        // Only the method pointer is captured, and the controller is looked up at each press. With
        // no controller the press does nothing.
        return [op] {
            if (GameController* c = GameController::instance) (c->*op)();
        };
    };
    t.add("Dolls", gc(&GameController::selectDolls))
        .add("Vehicles", gc(&GameController::selectVehicles))
        .add("Kits", gc(&GameController::selectKits))
        .add("Props", gc(&GameController::selectProps))
        .add("PrevPose", gc(&GameController::prevPose))
        .add("NextPose", gc(&GameController::nextPose))
        .add("ClearProps", gc(&GameController::ClearProps))
        .add("Eject", gc(&GameController::Eject))
        .add("UseKit", gc(&GameController::UseKit))
        .add("Pause", gc(&GameController::pauseGame))
        .add("Resume", gc(&GameController::resumeGame))
        .add("ToMenu",
             [] {
                 // The navigator is found on the controller's own object; without one the button
                 // does nothing.
                 if (GameController* c = GameController::instance)
                     if (auto* nav = c->getComponent<SceneNavigator>()) nav->toMenu();
             })
        .add("Again", gc(&GameController::ClickResetSimulate))
        .add("ResetLaunch", [this] {
            if (pBar) pBar->resetSkeddle();
        })
        .add("ReadyLaunch", [this] {
            if (pBar) pBar->readySkeddle();
        });
    // The pause panel's switches (sound, slow motion): the store holds them.
    auto switches = [this](void (PauseSwitches::*op)()) {
        // The switches sit on the pause panel's object, which is looked up at each press, so a HUD
        // without that panel ignores them.
        return [this, op] {
            if (pause)
                if (auto* s = pause->getComponent<PauseSwitches>()) (s->*op)();
        };
    };
    t.add("ToggleSound", switches(&PauseSwitches::toggleSound)).add("ToggleSlow", switches(&PauseSwitches::toggleSlow));
    // The launch just seen, again or as a clip.
    auto recorder = [] {
        // Gives nullptr when there is no controller, so the commands below have a single check to
        // make.
        GameController* c = GameController::instance;
        return c ? c->recorder() : nullptr;
    };
    t.add("WatchAgain",
          [recorder] {
              // Needs a finished record and an idle recorder, so a second press while the replay
              // runs does not start it again.
              if (LaunchRecorder* r = recorder(); r && r->lastRecord() && !r->isPlaying())
                  r->play(*r->lastRecord(), LaunchRecorder::Purpose::Watch);
          })
        .add("SaveClip",
             [this, recorder] {
                 // The same conditions as for watching, plus a clip object to do the filming.
                 if (LaunchRecorder* r = recorder(); r && r->lastRecord() && !r->isPlaying() && clip)
                     clip->start(*r->lastRecord());
             })
        .add("SkipReplay",
             [recorder] {
                 if (LaunchRecorder* r = recorder()) r->skip();
             })
        .add("CancelClip", [this] {
            if (clip) clip->cancel();
        });
}

void IngameUIController::show(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

void IngameUIController::start() {
    gameController.reset(GameController::instance);
    data.reset(GameFlowData::instance());
    playerData.reset(PlayerPersistentData::ensure());
    // The captions are set before the controller check, so they are filled even in a scene without
    // a controller.
    if (iMultilang && data) iMultilang->ChangeLanguage(data->selectedLangpack);
    GameController* gc = gameController.get();
    if (!gc) return;
    gc->OnStateChange.subscribe(this, [this](GAMESTATE s) { OnGameStateChange(s); });
    gc->score.OnScoreChange.subscribe(this, [this](int64_t total) { ShowScore(total); });
    // The events report only later changes, so the current state and score are applied by hand;
    // otherwise the HUD would keep its prefab look until the next change.
    OnGameStateChange(gc->State());
    ShowScore(gc->score.totalScore);
}

namespace {
void relayout(const Ref<GameObject>& g) {
    // The grid may sit on a child of the group, so the search goes downward.
    if (g)
        if (auto* grid = g->getComponentInChildren<Grid>()) grid->relayout();
}
}  // namespace

// Runs on every state change and once from start, so each case sets its panels outright instead of
// relying on the state before.
void IngameUIController::OnGameStateChange(GAMESTATE state) {
    switch (state) {
        case GAMESTATE::PREGAME_READY:
        case GAMESTATE::PREGAME_PROPS:
        case GAMESTATE::SIMULATING:
            show(simulating, true);
            show(endgame, false);
            show(pause, false);
            // Turned on again here because a replay turns the bar off; the replay part further
            // down may switch it off once more.
            if (pBar) pBar->gameObject()->setActive(true);
            show(groupBottomPropPlacing, state == GAMESTATE::PREGAME_PROPS);
            show(groupBottomSimulating, state == GAMESTATE::SIMULATING);
            show(buttonGrid, state == GAMESTATE::PREGAME_READY);
            // Comes after show(), so the buttons are arranged while their group is active.
            if (state == GAMESTATE::PREGAME_READY) relayout(buttonGrid);
            if (state == GAMESTATE::SIMULATING) relayout(simulatingGrid);
            if (pBar) {
                // The bar has one mode for each of the three states: READY prepares it, PROPS puts
                // it in prop placing, and SIMULATING is the remaining case.
                if (state == GAMESTATE::PREGAME_READY) pBar->prepare();
                else if (state == GAMESTATE::PREGAME_PROPS) pBar->propsplacing();
                else pBar->simulating();
            }
            break;
        case GAMESTATE::POSTGAME:
            show(simulating, false);
            show(endgame, true);
            show(pause, false);
            if (GameController* gc = gameController.get()) {
                const Score& s = gc->score;
                // A replay's end shows the results of the launch it replayed, as they were.
                if (endgameController && gc->replaying) endgameController->reopen(gc->score);
                else if (endgameController)
                    endgameController->show(s.totalScore, s.damageScore, s.airScore, s.flipScore, s.boneBreakScore,
                                            s.vehicleScore, s.dismemberScore);
                // Comes after the results are shown, so a best they have just stored is the one
                // read.
                ShowScore(s.totalScore);
            }
            break;
        case GAMESTATE::PAUSE:
            show(simulating, false);
            show(endgame, false);
            show(pause, true);
            break;
        // Leaves the panels as they are; the replay part below still runs.
        case GAMESTATE::JUST_LOADED: break;
    }
    // A replay shows the launch and nothing to press but its skip button (a clip in the
    // making shows its progress instead); the results' replay buttons wait for the results.
    GameController* gc = gameController.get();
    // False once the results are up, even though the replaying flag can still be set then, so the
    // results keep their normal look.
    const bool replay = gc && gc->replaying && state != GAMESTATE::POSTGAME;
    const bool filming = clip && clip->running();
    // While a clip is being filmed the skip button stays hidden, though the other controls are
    // still turned off.
    show(replayBar, replay && !filming);
    // Only hides them. Nothing here turns them on for the results.
    if (state != GAMESTATE::POSTGAME) show(replayButtons, false);
    if (replay) {
        // Must come after the switch, which has just turned on the bar and the button group for
        // this state.
        if (pBar) pBar->gameObject()->setActive(false);
        for (const Ref<GameObject>* g : {&barButtons, &buttonGrid, &groupBottomPropPlacing, &groupBottomSimulating, &pauseButton})
            show(*g, false);
    } else if (state != GAMESTATE::PAUSE && state != GAMESTATE::POSTGAME && state != GAMESTATE::JUST_LOADED) {
        // Undoes what a replay hid. The bottom groups need no such step, as the switch sets them
        // each time. Pause and results leave these two alone, so after a replay they return with
        // the next playing state.
        show(barButtons, true);
        show(pauseButton, true);
    }
}

void IngameUIController::ShowScore(int64_t total) {
    if (lbScore) lbScore->setText(std::to_string(total));
    // Without a best label the level source is not looked up at all.
    if (!lbBest) return;
    // Read again at every change, so a best stored by the results shows at once.
    if (const LevelSource* source = sceneLink<LevelSource>(*this)) lbBest->setText(std::to_string(source->bestScore()));
}

}  // namespace td
