#pragma once
// The mission panel of the gameplay scene: slides in before and after a launch to show
// the level's mission, its progress and its reward, and slides out 2.5 s (game time)
// after it has come in.
#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/UnlockMission.h"

namespace td {

class Label;
class TweenPosition;

class PanelMission : public Component {
    TD_COMPONENT(PanelMission, Component)
public:
    Ref<TweenPosition> tweener;  // forward slides in, reverse slides out
    Ref<Label> lbDesc;
    Ref<Label> lbReward;
    Ref<GameObject> tickicon;

    static void reflect(TypeBuilder<PanelMission>& t);

    void start() override;

    void ShowMission(const UnlockMission& um);
    // Cancels a pending slide-out and schedules one 2.5 s later.
    void TweenBack();
    void realTween();

    // The reward line: "Reward:" and the item's name, " " and a level's name, or the
    // coins and "coins".
    static std::string rewardText(const UnlockMission& um);

private:
    void wire();
    TweenPosition* wired_ = nullptr;
    Subscription finished_;
};

}  // namespace td
