#include "game/frontend/MenuUIController.h"

#include <SDL_keycode.h>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/ads/ApplovinBridge.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/ads/VelmaroBridge.h"
#include "game/frontend/FrontendRules.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/progress/AchievementItem.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/UiSounds.h"
#include "game/shared/GameData.h"

namespace td {

TD_REGISTER_COMPONENT(LevelItemUI)
TD_REGISTER_COMPONENT(MenuUIController)

// ---------------- LevelItemUI ----------------

void LevelItemUI::reflect(TypeBuilder<LevelItemUI>& t) {
    t.field("id", &LevelItemUI::id)
        .field("price", &LevelItemUI::price)
        .field("itemString", &LevelItemUI::itemString)
        .field("labelName", &LevelItemUI::labelName)
        .field("labelPrice", &LevelItemUI::labelPrice)
        .field("sprItem", &LevelItemUI::sprItem)
        .field("sprPrice", &LevelItemUI::sprPrice)
        .field("locker", &LevelItemUI::locker)
        .field("priceButton", &LevelItemUI::priceButton)
        .field("videoButton", &LevelItemUI::videoButton)
        .field("level", &LevelItemUI::level);
}

void LevelItemUI::setItem(int32_t newId, const std::string& name, int32_t newPrice, MenuUIController* menu, GameObject* templ) {
    id = newId;
    price = newPrice;
    menuUI.reset(menu);
    level.reset(templ);
    if (Label* l = labelName.get()) l->setText(name);
    if (Label* l = labelPrice.get()) l->setText(std::to_string(price));
    if (UiSprite* s = sprItem.get()) {
        std::string picture = id == 999 ? "startlevel" : "level" + std::to_string(id);
        if (!SpriteLibrary::get().has(picture)) {
            log::info("No picture for level " + std::to_string(id) + "; a blank card stands in");
            picture = "level_card";
        }
        s->setSprite(picture);
        // Its own pixel size (from the library when no renderer runs, as in tools and tests).
        Vec2 natural = s->naturalSize();
        if (natural.x <= 0 || natural.y <= 0)
            if (const SpriteDef* def = SpriteLibrary::get().find(picture, true)) natural = def->size;
        if (Widget* w = s->getComponent<Widget>(); w && natural.x > 0 && natural.y > 0) w->size = natural;
        const float k = front::levelPictureScale(natural.y);
        s->transform()->setLocalScale({k, k, 1});
    }
    itemString = td::itemString(SHOP_TYPE::LEVEL, id);
    ReCheckItem();
    if (PlayerPersistentData* data = PlayerPersistentData::instance()) {
        OnCoinAmountChange(data->Coin());
        coinChange_ = data->OnCoinChange.subscribe([this](int32_t coin) { OnCoinAmountChange(coin); });
    }
}

void LevelItemUI::ReCheckItem() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (GameObject* l = locker.get()) l->setActive(!(data && data->hasShopItem(itemString, id)));
}

void LevelItemUI::OnCoinAmountChange(int32_t coin) {
    if (coin >= price) {
        if (UiSprite* s = sprPrice.get()) s->setSprite("btn_xanh");
        return;
    }
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (GameObject* v = videoButton.get())
        v->setActive(data && data->RewardedLevelPlayToday() < MenuUIController::kRewardedPlaysPerDay);
    if (UiSprite* s = sprPrice.get()) s->setSprite("btn_xam");
}

void LevelItemUI::unlock() {
    if (GameObject* l = locker.get()) l->setActive(false);
}

void LevelItemUI::clickItem() {
    GameData::gameMode = GameMode::NORMAL;
    MenuUIController* menu = menuUI.get();
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!menu || !data) return;
    if (!data->hasShopItem(itemString, id)) {
        // The first tap buys (when the coins suffice); a later one plays.
        menu->ShowConfirmUnlock(itemString, price, this);
        return;
    }
    menu->LoadLevel(level.get(), false);
}

void LevelItemUI::watchVideoFreeTrial() {
    if (!ApplovinBridge::instance) return;
    Ref<LevelItemUI> self(this);
    ApplovinBridge::instance->ShowRewarAdsApplovin([self] {
        LevelItemUI* entry = self.get();
        MenuUIController* menu = entry ? entry->menuUI.get() : nullptr;
        if (!menu) return;
        GameData::gameMode = GameMode::NORMAL;
        // The day's rewarded plays are counted here, so the limit of 15 holds.
        if (menu->LoadLevel(entry->level.get(), true))
            if (PlayerPersistentData* data = PlayerPersistentData::instance())
                data->setRewardedLevelPlayToday(data->RewardedLevelPlayToday() + 1);
    });
}

// ---------------- MenuUIController ----------------

void MenuUIController::reflect(TypeBuilder<MenuUIController>& t) {
    t.field("menuPanel", &MenuUIController::menuPanel)
        .field("levelPanel", &MenuUIController::levelPanel)
        .field("panelAchie", &MenuUIController::panelAchie)
        .field("levelScrollview", &MenuUIController::levelScrollview)
        .field("levelGrid", &MenuUIController::levelGrid)
        .field("mString", &MenuUIController::mString)
        .field("mPrice", &MenuUIController::mPrice)
        .field("bgMusic", &MenuUIController::bgMusic)
        .field("sprSound", &MenuUIController::sprSound)
        .field("sprSlow", &MenuUIController::sprSlow)
        .field("scrollViewAchie", &MenuUIController::scrollViewAchie)
        .field("gridAchie", &MenuUIController::gridAchie)
        .field("comptetedStats", &MenuUIController::comptetedStats)
        .field("completedAmount", &MenuUIController::completedAmount)
        .field("editorButton", &MenuUIController::editorButton);
}

void MenuUIController::uiActions(UiActionTable& table) {
    table.add("ShowLevels", [this] { ShowLevels(); })
        .add("HideLevels", [this] { HideLevels(); })
        .add("ShowAchie", [this] { ShowAchie(); })
        .add("HideAchie", [this] { HideAchie(); })
        .add("Sound", [this] { Sound(); })
        .add("Slow", [this] { Slow(); })
        .add("ToEditor", [this] { ToEditorMode(); })
        .add("Share", [this] { Share(); })
        .add("WatchAdsFreeCoin", [this] { WatchAdsFreeCoin(); });
}

void MenuUIController::awake() {
    PlayerPersistentData::ensure();
    FreeUnlock();
}

void MenuUIController::start() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (AudioSource* music = bgMusic.get()) {
        if (data && data->Sound()) music->play();
        else music->stop();
    }
    setSwitchSprites();
    if (GameObject* e = editorButton.get()) e->setActive(World::hasScene("editor"));
    ui::setShown(menuPanel.get(), true);
    ui::setShown(levelPanel.get(), false);
    ui::setShown(panelAchie.get(), false);
    if (VelmaroBridge::instance) VelmaroBridge::instance->ShowPromotion();
    if (GameFlowData* flow = GameFlowData::instance(); flow && flow->loadLevelsList) ShowLevels();
}

void MenuUIController::update() {
    // Escape (the phone's back button) closes the topmost dialog, else leaves a list.
    // An advert on screen takes the back key itself.
    if (!Input::getKeyDown(SDLK_ESCAPE) || HouseAdPresenter::holdsScreen() || Dialog::closeTopmost()) return;
    if (levelPanel && levelPanel->activeInHierarchy()) HideLevels();
    else if (panelAchie && panelAchie->activeInHierarchy()) HideAchie();
}

void MenuUIController::onDestroy() {
    achieUpdate_ = Subscription();
    achieSubscribed_ = false;
}

void MenuUIController::setSwitchSprites() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    if (UiSprite* s = sprSound.get()) s->setSprite(data->Sound() ? "btn_tieng_bat" : "btn_tieng_tat");
    if (UiSprite* s = sprSlow.get()) s->setSprite(data->Slow() ? "btn_oc_sen" : "ocsen");
}

void MenuUIController::Sound() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    data->setSound(!data->Sound());
    setSwitchSprites();
    if (AudioSource* music = bgMusic.get()) {
        if (data->Sound()) music->play();
        else music->stop();
    }
}

void MenuUIController::Slow() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    data->setSlow(!data->Slow());
    setSwitchSprites();
}

void MenuUIController::ShowLevels() {
    if (VelmaroBridge::instance) VelmaroBridge::instance->HidePromotion();
    ui::setShown(menuPanel.get(), false);
    ui::setShown(levelPanel.get(), true);
    GameObject* grid = levelGrid.get();
    if (!grid || grid->transform()->childCount() > 0) return;  // built once per visit
    GameFlowData* flow = GameFlowData::instance();
    GameObject* rowTemplate = Resources::load("UI/LevelItem");
    if (!flow || !rowTemplate) return;
    for (const CatalogueLevel& lv : flow->levelList) {
        if (lv.price < 0) continue;
        GameObject* row = instantiate(rowTemplate, grid->transform());
        row->name = lv.itemString();
        auto* entry = row->getComponent<LevelItemUI>();
        if (!entry) continue;
        entry->setItem(lv.levelID, flow->levelName(lv), lv.price, this, lv.getTemplate());
        row->transform()->setLocalScale({1, 1, 1});
        Ref<LevelItemUI> ref(entry);
        if (auto* b = row->getComponent<Button>())
            b->onClick.subscribe(row, [ref] {
                if (LevelItemUI* e = ref.get()) e->clickItem();
            });
        if (GameObject* v = entry->videoButton.get())
            if (auto* b = v->getComponent<Button>())
                b->onClick.subscribe(row, [ref] {
                    if (LevelItemUI* e = ref.get()) e->watchVideoFreeTrial();
                });
        if (GameObject* p = entry->priceButton.get())
            if (auto* b = p->getComponent<Button>())
                b->onClick.subscribe(row, [ref] {
                    if (LevelItemUI* e = ref.get()) e->clickItem();
                });
        lstLevelItem.emplace_back(entry);
    }
    if (auto* layout = grid->getComponent<Grid>()) layout->relayout();
    if (GameObject* s = levelScrollview.get())
        if (auto* view = s->getComponent<ScrollView>()) view->resetPosition();
}

void MenuUIController::HideLevels() {
    if (VelmaroBridge::instance) VelmaroBridge::instance->ShowPromotion();
    ui::setShown(menuPanel.get(), true);
    ui::setShown(levelPanel.get(), false);
}

void MenuUIController::ShowConfirmUnlock(const std::string& itemString, int32_t price, LevelItemUI* entry) {
    if (!front::enoughCoins(price)) return;
    mString = itemString;
    mPrice = price;
    mProccessing.reset(entry);
    unlockItem(itemString, price, entry);
}

void MenuUIController::unlockItem(const std::string& itemString, int32_t price, LevelItemUI* entry) {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    // Bought once: a repeated request for an owned item pays nothing.
    if (data->buyItem(itemString, entry ? entry->id : 0, price) != PlayerPersistentData::Purchase::Bought) return;
    UiSounds::play("coin");
    if (entry) entry->unlock();
}

void MenuUIController::unlock() {
    if (!mString.empty()) unlockItem(mString, mPrice, mProccessing.get());
}

bool MenuUIController::LoadLevel(GameObject* level, bool isFreeTrial) {
    LoadUIAsync* loader = LoadUIAsync::ensure();
    if (loader->loading()) {
        log::info("A scene is loading; the level does not start");
        return false;
    }
    if (!level) {
        log::error("This level has no template yet; it cannot be played");
        return false;
    }
    Time::setTimeScale(1);
    Time::setFixedDeltaTime(0.02f);
    if (GameFlowData* flow = GameFlowData::instance()) {
        flow->levelPrefab.reset(level);
        flow->isFreeTrial = isFreeTrial;
    }
    loader->LoadGameplay();
    return true;
}

void MenuUIController::ToEditorMode() {
    GameData::gameMode = GameMode::EDITOR;
    LoadUIAsync::ensure()->LoadGameEditorMode();
}

void MenuUIController::CheckUnlockLevels() {
    for (auto& e : lstLevelItem)
        if (e) e->ReCheckItem();
}

void MenuUIController::FreeUnlock() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data || data->UnlockAll || Prefs::getInt(kFreeUnlockKey, 0) != 0) return;
    for (const char* item : {"LEVEL0", "LEVEL1", "LEVEL2", "VEHICLE0"})
        if (!data->hasShopItem(item, 0)) data->unlockItem(item);
    Prefs::setInt(kFreeUnlockKey, 1);
    log::info("Free unlock: LEVEL0-2 and VEHICLE0");
}

// ---------------- achievements ----------------

void MenuUIController::refreshAchieSummary() {
    GameFlowData* flow = GameFlowData::instance();
    if (!flow) return;
    const front::AchieSummary s = front::achieSummary(flow->CountComplete(), static_cast<int32_t>(flow->achievementPool.size()));
    if (Label* l = comptetedStats.get()) l->setText(s.text + langText(langkey::achievementsearned));
    if (UiSprite* bar = completedAmount.get()) bar->setWidth(static_cast<float>(s.barWidth));
}

void MenuUIController::ShowAchie() {
    ui::setShown(menuPanel.get(), false);
    ui::setShown(panelAchie.get(), true);
    GameFlowData* flow = GameFlowData::instance();
    GameObject* grid = gridAchie.get();
    if (!flow || !grid) return;
    if (!listAchieItems.empty()) {
        UpdateAchie();
    } else {
        refreshAchieSummary();
        if (GameObject* rowTemplate = Resources::load("UI/AchievementRow"))
            for (const GameAchievement& a : flow->achievementPool) {
                GameObject* row = instantiate(rowTemplate, grid->transform());
                auto* item = row->getComponent<AchievementItem>();
                if (!item) continue;
                item->SetItem(a);
                listAchieItems.emplace_back(item);
            }
        if (auto* layout = grid->getComponent<Grid>()) layout->relayout();
    }
    if (!achieSubscribed_) {
        achieSubscribed_ = true;
        achieUpdate_ = flow->OnAchievementUpdate.subscribe([this] {
            if (panelAchie && panelAchie->activeInHierarchy()) UpdateAchie();
        });
    }
    if (GameObject* s = scrollViewAchie.get())
        if (auto* view = s->getComponent<ScrollView>()) view->resetPosition();
}

void MenuUIController::UpdateAchie() {
    refreshAchieSummary();
    GameFlowData* flow = GameFlowData::instance();
    if (!flow) return;
    for (size_t i = 0; i < listAchieItems.size() && i < flow->achievementPool.size(); ++i)
        if (AchievementItem* item = listAchieItems[i].get()) item->SetItem(flow->achievementPool[i]);
}

void MenuUIController::HideAchie() {
    ui::setShown(panelAchie.get(), false);
    ui::setShown(menuPanel.get(), true);
}

}  // namespace td
