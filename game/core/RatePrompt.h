#pragma once
// The rate-the-game prompt of the gameplay scene: counts ended launches and shows the
// dialog at every fifth end of a visit until the player answers it. The answer is
// kept under "RateTheGame" (0: not answered; any other value: never ask again).
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"

namespace td {

class RatePrompt : public Component, public UiScreenController {
    TD_COMPONENT(RatePrompt, Component)
public:
    Ref<GameObject> rateDialog;
    Ref<GameObject> rateText;  // the dialog's message label
    int32_t playCount = 0;     // launches ended since the dialog last showed (not stored)
    // Real seconds after a full-screen advert in which the dialog does not open.
    static constexpr double kQuietAfterAdvert = 5;

    static int32_t RateTheGame();
    static void setRateTheGame(int32_t v);

    // Called at every end of a launch. When it is the dialog's turn, the dialog opens once
    // the results have finished counting up (never over the count-up and its buttons).
    void CheckShowRate();
    void update() override;
    // The dialog's three buttons.
    void RateNow();
    void RateLater();
    void NeverRate();
    // The dialog's buttons: "RateNow", "RateLater", "NeverRate".
    void uiActions(UiActionTable& table) override;

    static void reflect(TypeBuilder<RatePrompt>& t);

private:
    void open();
    bool waiting_ = false;  // it is the dialog's turn; the results are still counting
};

}  // namespace td
