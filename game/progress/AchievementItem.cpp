/*
 * Shows one achievement as a row and lets the player collect its prize. SetItem stores the
 * achievement and draws the row from its state; a click on the button then leads to TakePrize,
 * which collects the reward and switches the row to its completed look. Widgets are tested before
 * each use, so a row may lack some of them. The button can arrive after awake, which is why
 * SetItem tries the wiring again.
 */
#include "game/progress/AchievementItem.h"

#include "engine/base/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSprite.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"

namespace td {

TD_REGISTER_COMPONENT(AchievementItem)

void AchievementItem::reflect(TypeBuilder<AchievementItem>& t) {
    t.field("id", &AchievementItem::id)
        .field("lbDesc", &AchievementItem::lbDesc)
        .field("lbButton", &AchievementItem::lbButton)
        .field("lbPrize", &AchievementItem::lbPrize)
        .field("sprIcon", &AchievementItem::sprIcon)
        .field("achiButton", &AchievementItem::achiButton)
        .field("buttonCol", &AchievementItem::buttonCol)
        .field("prog", &AchievementItem::prog);
}

void AchievementItem::awake() { wire(); }

// Rows built by code set their widgets after awake, so the button is wired when known.
void AchievementItem::wire() {
    Button* b = buttonCol.get();
    // SetItem may run many times on one row; remembering the wired button prevents a second
    // subscription, which would run TakePrize twice per click.
    if (!b || b == wired_) return;
    wired_ = b;
    click_ = b->onClick.subscribe([this] { TakePrize(); });
}

void AchievementItem::SetItem(const GameAchievement& a) {
    wire();
    // The achievement is kept for the later click, and the flag below tells TakePrize to use it
    // rather than look one up by id.
    achievement_ = a;
    hasAchievement_ = true;
    id = a.achieID;
    if (Label* l = lbDesc.get()) l->setText(a.detailDesc());
    if (Label* l = lbPrize.get()) l->setText(std::to_string(a.achieReward));
    if (UiSprite* s = sprIcon.get()) {
        s->setSprite("achie" + std::to_string(id));
        s->setNativeSize();
    }
    std::string label, sprite;
    bool touchable = false;
    // Only a reached but uncollected achievement can be tapped. Anything neither collected nor
    // reached shows its count, such as "3/10", on a button that does not respond.
    switch (a.currentState()) {
        case GameAchievement::Collected:
            label = langText(langkey::completed);
            sprite = "btn_xanh";
            break;
        case GameAchievement::Reached:
            label = langText(langkey::collect);
            sprite = "btn_xanh_duong";
            touchable = true;
            break;
        default:
            label = std::to_string(a.currentPlayingAmount()) + "/" + std::to_string(a.achieAmount);
            sprite = "btn_xam";
            break;
    }
    if (Label* l = lbButton.get()) l->setText(label);
    if (UiSprite* s = achiButton.get()) s->setSprite(sprite);
    if (Button* b = buttonCol.get()) b->setTouchable(touchable);
    // The width is rounded to a whole number, with halves going to the even side: 10.5 becomes 10
    // and 11.5 becomes 12.
    if (UiSprite* p = prog.get()) p->setWidth(static_cast<float>(roundHalfEven(a.progress() * kBarWidth)));
    transform()->setLocalScale(Vec3(1, 1, 1));
}

// A row filled by SetItem collects its own achievement and then raises the update event itself. A
// row that has only an id hands the job to GameFlowData.
void AchievementItem::TakePrize() {
    // Only this row's achievement is collected: the tiers of one id are separate rows.
    if (hasAchievement_) {
        achievement_.TakeReward();
        if (GameFlowData* flow = GameFlowData::instance()) flow->OnAchievementUpdate.invoke();
    } else if (GameFlowData* flow = GameFlowData::instance()) {
        flow->TakeAchievement(id);
    }
    // The row is redrawn by hand to match what SetItem draws for a collected achievement, and the
    // button is switched off so that the prize cannot be tapped again.
    if (Label* l = lbButton.get()) l->setText(langText(langkey::completed));
    if (UiSprite* s = achiButton.get()) s->setSprite("btn_xanh");
    if (Button* b = buttonCol.get()) b->setTouchable(false);
}

}  // namespace td
