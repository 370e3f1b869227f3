#pragma once
// One row of the menu's achievement list: description, reward, progress bar and a
// button that reads "collect" when the reward waits.
#include <cstdint>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/GameAchievement.h"

namespace td {

class Label;
class UiSprite;
class Button;

class AchievementItem : public Component {
    TD_COMPONENT(AchievementItem, Component)
public:
    int32_t id = 0;
    Ref<Label> lbDesc, lbButton, lbPrize;
    Ref<UiSprite> sprIcon, achiButton;
    Ref<Button> buttonCol;
    Ref<UiSprite> prog;  // its width shows the progress, 384 at the target

    static void reflect(TypeBuilder<AchievementItem>& t);

    void awake() override;

    void SetItem(const GameAchievement& a);
    // Collects this row's reward (the button).
    void TakePrize();

    static constexpr float kBarWidth = 384;

private:
    void wire();
    GameAchievement achievement_;
    bool hasAchievement_ = false;
    Button* wired_ = nullptr;
    Subscription click_;
};

}  // namespace td
