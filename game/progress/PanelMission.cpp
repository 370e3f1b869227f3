/*
 * Shows a mission on a sliding panel. ShowMission fills the labels and the tick, then plays the
 * tween forward; the end of that slide calls TweenBack, whose delayed call runs realTween to play
 * it in reverse. Each new showing cancels the pending slide-out first.
 */
#include "game/progress/PanelMission.h"

#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"

namespace td {

TD_REGISTER_COMPONENT(PanelMission)

void PanelMission::reflect(TypeBuilder<PanelMission>& t) {
    t.field("tweener", &PanelMission::tweener)
        .field("lbDesc", &PanelMission::lbDesc)
        .field("lbReward", &PanelMission::lbReward)
        .field("tickicon", &PanelMission::tickicon);
}

void PanelMission::start() { wire(); }

// The slide-out is scheduled by the end of the slide-in.
void PanelMission::wire() {
    TweenPosition* tw = tweener.get();
    // Both start and ShowMission call this, as a mission may be shown before start runs; the
    // pointer check keeps one tween from being subscribed twice.
    if (!tw || tw == wired_) return;
    wired_ = tw;
    finished_ = tw->onFinished.subscribe([this] {
        // Only a forward end counts; otherwise the finished slide-out would schedule another one.
        if (TweenPosition* t = tweener.get(); t && t->direction() > 0) TweenBack();
    });
}

std::string PanelMission::rewardText(const UnlockMission& um) {
    std::string s = langText(langkey::rewardtext) + ":";
    GameFlowData* flow = GameFlowData::instance();
    switch (um.unlockType) {
        case SHOP_TYPE::DOLL:
        case SHOP_TYPE::VEHICLE:
        case SHOP_TYPE::KIT:
        case SHOP_TYPE::PROP:
            // Without a flow or a matching id the line stays at its caption alone.
            if (flow)
                for (const auto& item : *flow->pool(um.unlockType))
                    if (item.id == um.unlockSID) s += flow->itemName(item);
            break;
        case SHOP_TYPE::LEVEL:
            if (flow)
                for (const auto& level : flow->levelList)
                    if (level.levelID == um.unlockSID) s += " " + flow->levelName(level);
            break;
        default:
            s += std::to_string(um.unlockSID) + " " + langText(langkey::coinamount);
            break;
    }
    return s;
}

void PanelMission::ShowMission(const UnlockMission& um) {
    if (um.missionType == MissionType::None) return;
    wire();
    if (Label* d = lbDesc.get()) d->setText(um.toString());
    bool done = um.doneMission();
    if (Label* r = lbReward.get()) {
        r->setText(rewardText(um));
        r->color = done ? Color(50 / 255.0f, 187 / 255.0f, 143 / 255.0f, 1) : Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1);
    }
    if (GameObject* tick = tickicon.get()) tick->setActive(done);
    // A slide-out left from an earlier showing would otherwise pull the panel away before this
    // one's own 2.5 s are over.
    cancelInvokes();
    if (TweenPosition* tw = tweener.get()) tw->playForward();
}

void PanelMission::TweenBack() {
    cancelInvokes();
    invoke([this] { realTween(); }, 2.5f);
}

void PanelMission::realTween() {
    if (TweenPosition* tw = tweener.get()) tw->playReverse();
}

}  // namespace td
