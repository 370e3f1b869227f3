#pragma once
// The results of a launch: records the best score, converts the score into coins (30
// points a coin, capped at 15000 plus 11..999, a 5 % best-score bonus of at least one
// coin, nothing for an editor map) and stores the best score and the coins in one
// transaction when it opens, so leaving or a kill during the count-up loses nothing. The
// count-up (on physics steps) only shows them; when it ends the coins fly into the coin
// display, which holds them back until then. Then it offers what comes next:
// replay, the level list (or the editor), unlocking the level with coins, a rewarded
// advert that doubles the coins once, one more launch of a level the player does not own.
#include <array>
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/Routine.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"

namespace td {

class Label;
class TweenScale;
class TweenAlpha;
class Score;
class LangText;

class EndgameUIController : public Component, public UiScreenController {
    TD_COMPONENT(EndgameUIController, Component)
public:
    Ref<Label> damage, air, flip, bone, vehicle, dismember, coin, moreCoin, lbLevelPrice;
    float coinExchangeRate = 30;
    float highScoreExchangeRate = 0.05f;
    int32_t scoreCeilValue = 15000;
    float timeRun = 0.18f;
    RoutineId cRunAnimated = 0;
    int32_t coinEarnedAmount = 0;
    bool bestScore = false;
    Ref<GameObject> x2Group;
    Ref<TweenScale> x2Button;
    Ref<TweenAlpha> highScoreBonus;
    // Where the banner would stand when the launch set no new best: the best to beat.
    Ref<GameObject> bestLine;
    Ref<GameObject> buttonAgain, buttonUnlock, buttonAdsTryMore, replayButton, tomenuButton, toEditroButton;
    Ref<GameObject> grdButton;
    // The launch's total, shown at once above the breakdown.
    Ref<Label> total;
    // Watch again and Save clip (beside the panel), and the note where the clip went.
    Ref<GameObject> replayButtons;
    Ref<GameObject> clipNote;
    Ref<Label> clipNotePath;
    Ref<LangText> clipNoteCaption;
    // Shown while the count-up runs and hidden when it ends (a tap skips nothing).
    bool counting = false;

    static void reflect(TypeBuilder<EndgameUIController>& t);

    void show(int64_t totalscore, int64_t damagescore, int64_t airscore, int64_t flipscore, int64_t bonescore,
              int64_t vehiclescore, int64_t dismemberscore);
    // The panel again after a replay, nothing paid or recorded again: as the count-up left
    // it when the replay was of the launch it showed, else with the replayed launch's score
    // (the level list's best launch).
    void reopen(const Score& replayed);
    // Where the clip of the launch went (or that it could not be saved), over the results'
    // replay buttons.
    void showClipNote(const std::string& path, bool saved);
    void X2Coin();
    void UnlockLevel();
    void WatchAdTryOnceMore();
    void uiActions(UiActionTable& table) override;
    void onDisable() override;

    // The coins a launch earns, before the editor rule (exposed for tests): `capBonus` is
    // the random 11..999 added above the cap.
    static int32_t coinsFor(int64_t total, bool best, float rate, float bonusShare, int32_t ceil, int32_t capBonus);

private:
    Routine countUp();
    // What comes next: again or unlock, the level list or the editor.
    void showNextButtons();
    // The coin display counts the launch's coins again.
    void releaseCoinDisplay();
    std::array<int64_t, 7> targets_{};
    // The doubling advert pays once per launch, however often its end is reported.
    bool doubled_ = false;
};

}  // namespace td
