#pragma once
// The lucky wheel. The prize is drawn by weighted chance before the wheel moves and is
// recorded at once, with the spin it used, in one store transaction (coins, nothing, or an
// unowned item of a kind; 5000 coins when the player owns every item of it), so leaving the
// menu or a kill during the spin loses nothing. The wheel then turns 6 or 7 full turns at
// speed and eases to a stop with that prize's marker under the pointer, and the prize
// window shows what was won (the coin display catches up then). Spins come from the stored
// count, the free spin (once per rewardDuration seconds of real time, counted across visits
// and restarts from the stored time of the last one) or a rewarded advert. Without stored
// spins the Spin button is grey and tells the time until the free one. Everything turns and
// counts in real time, whatever the time scale.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/Routine.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"
#include "game/frontend/FrontendRules.h"

namespace td {

class Label;
class UiSprite;
class Button;
class Tween;

// One segment of the wheel: its coin amount (shown for coin prizes) and its icon.
class SpinSegment : public Component {
    TD_COMPONENT(SpinSegment, Component)
public:
    Ref<GameObject> amount;
    Ref<UiSprite> icon;
    static void reflect(TypeBuilder<SpinSegment>& t);
};

class LuckySpinUI : public Component, public UiScreenController {
    TD_COMPONENT(LuckySpinUI, Component)
public:
    Ref<GameObject> Wheel;
    Ref<GameObject> PrizePosition;
    Ref<GameObject> PanelSpin, panelMenu;
    float spinSpeed = 0, baseSpeed = 500;
    int32_t phase = 2;
    bool spinning = false;
    Vec3 toPointerDirection{0, 1, 0};
    int32_t maxSeed = 100;
    std::vector<int32_t> prizeSeed;
    std::vector<Ref<GameObject>> prizePosition;
    std::vector<int32_t> prizeAmount;
    std::vector<Ref<GameObject>> anhSang;
    Ref<Label> lbSpinleft;
    Ref<GameObject> panelPrize, groupItem, groupCoin;
    // Shown for the empty prize (neither an item nor coins).
    Ref<GameObject> groupNone;
    Ref<UiSprite> sprIcon;
    Ref<Label> lbName, lbNumCoin;
    float lastTimeFreeSpin = 0;
    float rewardDuration = 400;
    Ref<Label> lbReady, lbTime, lbTime2;
    Ref<Tween> lbReadyTween, lbTime2Tween;
    Ref<UiSprite> sprButton;
    Ref<Button> FreeSpinButtonBox;
    // The stored-spin button: grey and untouchable without stored spins.
    Ref<Button> spinButton;
    Ref<UiSprite> sprSpinButton;
    Ref<Label> lbSpinCaption;
    // The free-spin and Spin buttons' sprites while they can be used, and while they wait.
    std::string readySprite = "btn_xanh";
    std::string waitSprite = "btn_xam";
    bool isCounting = false;
    // Reads the prize table from content/catalogue/wheel.json when it starts (tests clear it).
    bool loadTable = true;
    // The wheel's prize labels and markers are laid out from the table (one segment each).
    Ref<GameObject> segments;

    static void reflect(TypeBuilder<LuckySpinUI>& t);
    void uiActions(UiActionTable& table) override;

    void start() override;
    void update() override;
    void onDisable() override;

    void ShowPanel();
    void HidePanel();
    void SpinNormal();
    void FreeSpinNow();
    void WatchVideoFreeSpin();
    // Draws the prize and starts the wheel; false (nothing starts) while a spin is under way
    // or without a usable prize table.
    bool StartSpin();
    // Records a prize already drawn and starts the wheel towards it.
    void SpinWheel(int32_t prize);
    // Shows the window of the prize recorded for the spin (once per spin).
    void TakePrize(int32_t id);
    void HidePanelPrize();
    void HidePanelSpinPrize() { HidePanelPrize(); }
    void ShowTime();

    // The wheel's turn in degrees (counter-clockwise).
    float wheelAngle() const;
    // Angle still to turn in this phase.
    float remainingAngle() const { return remaining_; }
    // The prize drawn for the spin under way (-1 when none).
    int32_t drawnPrize() const { return prize_; }
    // Advances the spin by `dt` real seconds (the frame does this itself).
    void stepSpin(float dt);
    // The table is usable (a bad one leaves the wheel unable to spin).
    bool tableOk() const { return tableOk_; }
    // Uses this table (checked); false and a log line when it is refused.
    bool setTable(const front::WheelTable& table);
    // The turn in degrees that brings a marker under the pointer, 0 to 360.
    float angleToPointer(const GameObject* marker) const;

    // The stored wall-clock time (FrontClock::wallSeconds) of the last free spin.
    static constexpr const char* kFreeSpinKey = "FreeSpinTime";

private:
    // What a drawn prize turned out to be, recorded when it was drawn.
    struct Won {
        int32_t coins = 0;
        bool item = false;
        std::string name, picture;
    };
    Won recordPrize(int32_t id);
    void refreshSpinButton(int64_t secondsToFree);
    void releaseCoinDisplay();
    Routine countTime();
    void setWheelAngle(float a);
    void lights(int32_t on);
    void refreshSpinsLabel();
    void layoutSegments();
    bool tableOk_ = false;
    int32_t prize_ = -1;
    float remaining_ = 0, phase2Total_ = 1;
    bool prizePaid_ = true;
    Won won_;
    bool readyShown_ = false;
    float angle_ = 0;
};

}  // namespace td
