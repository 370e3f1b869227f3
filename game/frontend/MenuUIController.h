#pragma once
// The menu scene's hub: the main panel, the level list and the achievements panel (one
// shown at a time), the sound and slow-motion switches, the menu music, starting a level
// in the gameplay scene. Each level entry is a priced row (UI/LevelItem, ShopItemUI): the
// level's picture, name and price; it buys the level when the coins suffice (an expensive
// one on a second tap) and plays it once owned, or plays it once after a rewarded advert
// while the player cannot afford it. The list opens at its top.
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
class ShopItemUI;
class GameFlowData;
class PlayerPersistentData;

class MenuUIController : public Component, public UiScreenController {
    TD_COMPONENT(MenuUIController, Component)
public:
    Ref<GameObject> menuPanel, levelPanel, panelAchie;
    Ref<GameObject> levelScrollview, levelGrid;
    std::vector<Ref<ShopItemUI>> lstLevelItem;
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
    // Starts a prepared level; false (nothing loads) when it has no template or a load runs.
    bool LoadLevel(GameObject* level, bool isFreeTrial);
    void ToEditorMode();
    void CheckUnlockLevels();
    // The entry of a level (none when it is not listed).
    ShopItemUI* levelEntry(int32_t levelID) const;
    // A rewarded advert, then one play of a level the player does not own.
    void watchVideoFreeTrial(GameObject* level);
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
