/*
 * Switches the menu scene between its panels and starts play from it. start() shows the main
 * panel; ShowLevels() and ShowAchie() swap in their own panel, fill its grid on the first opening
 * and keep the rows for later ones. A level row reports back through the events of its ShopItemUI,
 * which end in LoadLevel(); that passes the level to GameFlowData and then asks LoadUIAsync for
 * the gameplay scene. Switches, unlocks and the daily count of rewarded plays live in
 * PlayerPersistentData, so they are read back from there and not copied here.
 */
#include "game/frontend/MenuUIController.h"

#include <SDL_keycode.h>

#include <filesystem>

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
#include "game/progress/ShopItemUI.h"
#include "game/progress/UiSounds.h"
#include "game/shared/GameData.h"
#include "game/shared/ReplayFiles.h"

namespace td {

TD_REGISTER_COMPONENT(MenuUIController)

// ---------------- MenuUIController ----------------

void MenuUIController::reflect(TypeBuilder<MenuUIController>& t) {
    t.field("menuPanel", &MenuUIController::menuPanel)
        .field("levelPanel", &MenuUIController::levelPanel)
        .field("panelAchie", &MenuUIController::panelAchie)
        .field("levelScrollview", &MenuUIController::levelScrollview)
        .field("levelGrid", &MenuUIController::levelGrid)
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

// The gift is settled here and not in start(), because start() may open the level list at once and
// the rows should be built with the unlocks already stored.
void MenuUIController::awake() {
    PlayerPersistentData::ensure();
    FreeUnlock();
}

void MenuUIController::start() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    // The stop matters as well as the play: a source that is already running has to fall silent
    // when the saved switch is off.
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
    // This has to come last. ShowLevels() hides the promotion and the main panel that the lines
    // above have just shown, and would be undone if it ran before them.
    if (GameFlowData* flow = GameFlowData::instance(); flow && flow->loadLevelsList) ShowLevels();
}

// One press does one thing. The tests run left to right, so closeTopmost() is reached only on a
// key press with no advert holding the screen, and when it closes a dialog the panel underneath
// stays open. With just the main panel showing, the key has no effect here.
void MenuUIController::update() {
    // Escape (the phone's back button) closes the topmost dialog, else leaves a list.
    // An advert on screen takes the back key itself.
    if (!Input::getKeyDown(SDLK_ESCAPE) || HouseAdPresenter::holdsScreen() || Dialog::closeTopmost()) return;
    if (levelPanel && levelPanel->activeInHierarchy()) HideLevels();
    else if (panelAchie && panelAchie->activeInHierarchy()) HideAchie();
}

// The achievement callback captures a bare this, so the subscription is dropped with the
// controller; otherwise a later OnAchievementUpdate could call into a destroyed object. The flag
// is cleared with it so the two keep agreeing.
void MenuUIController::onDestroy() {
    achieUpdate_ = Subscription();
    achieSubscribed_ = false;
}

// Picks both sprites from the saved switches, so it has to be called after a change is saved, as
// Sound() and Slow() do.
void MenuUIController::setSwitchSprites() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    if (UiSprite* s = sprSound.get()) s->setSprite(data->Sound() ? "btn_tieng_bat" : "btn_tieng_tat");
    if (UiSprite* s = sprSlow.get()) s->setSprite(data->Slow() ? "btn_oc_sen" : "ocsen");
}

void MenuUIController::Sound() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    if (!data) return;
    // The new value is saved first, because the sprite and the music below both read it back.
    // Going from on to off, setSound(false) runs, then the off sprite is set and the music stops.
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
    // The grid's child count serves as the "already built" mark. If the flow data or the template
    // was absent, the grid stays empty and the next opening tries again.
    if (grid && grid->transform()->childCount() == 0) {
        // Built once per visit of the scene.
        GameFlowData* flow = GameFlowData::instance();
        GameObject* rowTemplate = Resources::load("UI/LevelItem");
        PlayerPersistentData* data = PlayerPersistentData::ensure();
        // Worked out once for all rows of this build: with 14 rewarded plays counted today, 14 <
        // 15 still offers the advert; with 15 it does not.
        const bool playsLeft = data->RewardedLevelPlayToday() < kRewardedPlaysPerDay;
        if (flow && rowTemplate)
            for (const CatalogueLevel& lv : flow->levelList) {
                // A negative price keeps a level out of the list, while a price of 0 still gets a
                // row.
                if (lv.price < 0) continue;
                GameObject* row = instantiate(rowTemplate, grid->transform());
                row->name = lv.itemString();
                auto* entry = row->getComponent<ShopItemUI>();
                if (!entry) continue;
                // Both flags are set ahead of setItem(), so they are in place when the row is
                // filled in.
                entry->usable = true;
                entry->offerVideo = playsLeft;
                entry->setItem(lv.levelID, flow->levelName(lv), lv.price, SHOP_TYPE::LEVEL);
                row->transform()->setLocalScale({1, 1, 1});
                // Each handler below keeps its own copy of this reference. A level without a
                // template gives an empty one, which LoadLevel() refuses.
                Ref<GameObject> level(lv.getTemplate());
                entry->OnUse.subscribe(entry, [this, level] {
                    // The mode is shared state that ToEditorMode() sets to EDITOR, so every way of
                    // playing a level from here sets it back to NORMAL before loading.
                    GameData::gameMode = GameMode::NORMAL;
                    LoadLevel(level.get(), false);
                });
                entry->OnWatchVideo.subscribe(entry, [this, level] { watchVideoFreeTrial(level.get()); });
                // The row and its price tag both lead to clickItem(), so a tap on either has the
                // same result. The video button goes to watchVideo() instead.
                if (auto* b = row->getComponent<Button>()) b->onClick.subscribe(entry, [entry] { entry->clickItem(); });
                if (GameObject* v = entry->videoButton.get())
                    if (auto* b = v->getComponent<Button>()) b->onClick.subscribe(entry, [entry] { entry->watchVideo(); });
                if (UiSprite* p = entry->sprPrice.get())
                    if (auto* b = p->getComponent<Button>()) b->onClick.subscribe(entry, [entry] { entry->clickItem(); });
                // The level's best launch, when one is kept for this content.
                if (GameObject* best = row->find("WatchBest")) {
                    // With an error code the file check does not throw; a missing file or a failed
                    // check gives false and hides the button.
                    std::error_code ec;
                    const std::string file = replay_files::bestOfLevel(lv.levelID).string();
                    best->setActive(std::filesystem::is_regular_file(file, ec));
                    if (auto* b = best->getComponent<Button>())
                        b->onClick.subscribe(entry, [this, level, file] {
                            // Checked before anything is written, so a tap during a load cannot
                            // slip a replay path into the scene already on its way.
                            GameFlowData* f = GameFlowData::instance();
                            if (!f || LoadUIAsync::ensure()->loading()) return;
                            GameData::gameMode = GameMode::NORMAL;
                            f->watchReplay = file;
                            // LoadLevel() can still refuse, for example when the template is
                            // empty. The path is then cleared, as it would otherwise remain set
                            // for the next level started.
                            if (!LoadLevel(level.get(), false)) f->watchReplay.clear();
                        });
                }
                lstLevelItem.emplace_back(entry);
            }
        // One layout pass after the loop places all the new rows together.
        if (grid)
            if (auto* layout = grid->getComponent<Grid>()) layout->relayout();
    }
    // Every opening starts at the top: a tap lands where the player looks.
    if (GameObject* s = levelScrollview.get())
        if (auto* view = s->getComponent<ScrollView>()) view->resetPosition();
}

void MenuUIController::HideLevels() {
    if (VelmaroBridge::instance) VelmaroBridge::instance->ShowPromotion();
    ui::setShown(menuPanel.get(), true);
    ui::setShown(levelPanel.get(), false);
}

// Searches only the rows built so far, so it returns null for every level until ShowLevels() has
// filled the list. Rows that no longer exist are skipped.
ShopItemUI* MenuUIController::levelEntry(int32_t levelID) const {
    for (const auto& e : lstLevelItem)
        if (e && e->id == levelID) return e.get();
    return nullptr;
}

// The advert ends later, when the menu or the level may be gone, so the callback holds references
// and looks the menu up again before using it. A play is counted only if LoadLevel() accepted it;
// a refused start costs the player nothing.
void MenuUIController::watchVideoFreeTrial(GameObject* templ) {
    if (!ApplovinBridge::instance) return;
    Ref<MenuUIController> self(this);
    Ref<GameObject> level(templ);
    ApplovinBridge::instance->ShowRewarAdsApplovin([self, level] {
        MenuUIController* menu = self.get();
        if (!menu) return;
        GameData::gameMode = GameMode::NORMAL;
        // The day's rewarded plays are counted here, so the limit of 15 holds.
        if (menu->LoadLevel(level.get(), true))
            if (PlayerPersistentData* data = PlayerPersistentData::instance())
                data->setRewardedLevelPlayToday(data->RewardedLevelPlayToday() + 1);
    });
}

// Both refusals come before any state changes, so a false result leaves the clock, the chosen
// level and the trial flag as they were.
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
    // The launch behind the menu speeds up the shared clock (PhysicVisualMenu::fastTime, 4 by
    // default), which would carry over into the level. A fixed step of 0.02 gives 50 physics steps
    // per second of game time.
    Time::setTimeScale(1);
    Time::setFixedDeltaTime(0.02f);
    if (GameFlowData* flow = GameFlowData::instance()) {
        // Stored before the load is requested, so the gameplay scene can find them. The trial flag
        // is written on every start, so an earlier trial does not mark a normal play.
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

// Works only on rows already built; before the list's first opening there is nothing to refresh.
void MenuUIController::CheckUnlockLevels() {
    for (auto& e : lstLevelItem)
        if (e) e->refresh();
}

void MenuUIController::FreeUnlock() {
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    // With UnlockAll set the method leaves without writing the key, so the gift stays due if that
    // flag is ever off. Once the key is nonzero, nothing is given again.
    if (!data || data->UnlockAll || Prefs::getInt(kFreeUnlockKey, 0) != 0) return;
    // The gift and its record together: given once, and whole.
    Prefs::Transaction tx;
    // Items the player already owns are passed over, so only the absent ones are unlocked.
    for (const char* item : {"LEVEL0", "LEVEL1", "LEVEL2", "VEHICLE0"})
        if (!data->hasShopItem(item, 0)) data->unlockItem(item);
    Prefs::setInt(kFreeUnlockKey, 1);
    tx.commit();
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
    // Rows left from an earlier opening are refilled in place; only an empty list leads to
    // building them.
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
    // The panel can be opened many times, but the flag allows one subscription, so an update is
    // not handled twice.
    if (!achieSubscribed_) {
        achieSubscribed_ = true;
        achieUpdate_ = flow->OnAchievementUpdate.subscribe([this] {
            // Updates are ignored while the panel is hidden, since the next ShowAchie() refills
            // the rows anyway.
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
    // Row i shows achievement i, which relies on ShowAchie() adding rows in pool order. Stopping
    // at the shorter list keeps both indexes in range.
    for (size_t i = 0; i < listAchieItems.size() && i < flow->achievementPool.size(); ++i)
        if (AchievementItem* item = listAchieItems[i].get()) item->SetItem(flow->achievementPool[i]);
}

void MenuUIController::HideAchie() {
    ui::setShown(panelAchie.get(), false);
    ui::setShown(menuPanel.get(), true);
}

}  // namespace td
