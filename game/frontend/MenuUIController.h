#pragma once
// The menu scene's hub: the main panel, the level list and the achievements panel (one
// shown at a time), the sound and slow-motion switches, the menu music, starting a level
// in the gameplay scene. Each level entry (LevelItemUI) shows the level's picture, name
// and price, buys it on a first tap when the coins suffice and plays it on the next, or
// plays it once after a rewarded advert while the player cannot afford it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"

namespace td {

class Label;
class UiSprite;
class AudioSource;
class AchievementItem;
class MenuUIController;
class GameFlowData;
class PlayerPersistentData;

class LevelItemUI : public Component {
    TD_COMPONENT(LevelItemUI, Component)
public:
    int32_t id = 0;
    int32_t price = 0;
    std::string itemString;
    Ref<Label> labelName, labelPrice;
    Ref<UiSprite> sprItem, sprPrice;
    Ref<GameObject> locker;
    Ref<GameObject> priceButton, videoButton;
    Ref<MenuUIController> menuUI;
    // The level template this entry starts (none while the level has no template yet).
    Ref<GameObject> level;

    static void reflect(TypeBuilder<LevelItemUI>& t);

    void setItem(int32_t id, const std::string& name, int32_t price, MenuUIController* menu, GameObject* level);
    void ReCheckItem();
    void OnCoinAmountChange(int32_t coin);
    void unlock();
    void clickItem();
    void watchVideoFreeTrial();

private:
    Subscription coinChange_;
};

class MenuUIController : public Component, public UiScreenController {
    TD_COMPONENT(MenuUIController, Component)
public:
    Ref<GameObject> menuPanel, levelPanel, panelAchie;
    Ref<GameObject> levelScrollview, levelGrid;
    std::vector<Ref<LevelItemUI>> lstLevelItem;
    std::string mString;
    int32_t mPrice = 0;
    Ref<LevelItemUI> mProccessing;
    Ref<AudioSource> bgMusic;
    Ref<UiSprite> sprSound, sprSlow;
    Ref<GameObject> scrollViewAchie, gridAchie;
    std::vector<Ref<AchievementItem>> listAchieItems;
    Ref<Label> comptetedStats;
    Ref<UiSprite> completedAmount;
    // The editor's button, shown only when the editor scene exists.
    Ref<GameObject> editorButton;

    static void reflect(TypeBuilder<MenuUIController>& t);
    void uiActions(UiActionTable& table) override;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void ShowLevels();
    void HideLevels();
    void ShowAchie();
    void UpdateAchie();
    void HideAchie();
    void Sound();
    void Slow();
    void ShowConfirmUnlock(const std::string& itemString, int32_t price, LevelItemUI* entry);
    void unlockItem(const std::string& itemString, int32_t price, LevelItemUI* entry);
    void unlock();
    void HideConfirmUnlock() {}
    // Starts a prepared level; false (nothing loads) when it has no template or a load runs.
    bool LoadLevel(GameObject* level, bool isFreeTrial);
    void ToEditorMode();
    void CheckUnlockLevels();
    // A new player's gift: the first three levels and the bicycle, given once.
    void FreeUnlock();
    void Share() {}
    void WatchAdsFreeCoin() {}

    static constexpr int32_t kRewardedPlaysPerDay = 15;
    // The preference key that records the new player's gift as given.
    static constexpr const char* kFreeUnlockKey = "FreeUnlock";

private:
    void setSwitchSprites();
    void refreshAchieSummary();
    Subscription achieUpdate_;
    bool achieSubscribed_ = false;
};

}  // namespace td
