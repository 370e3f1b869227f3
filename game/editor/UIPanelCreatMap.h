#pragma once
// The editor's palette panels and its panel switcher.
//
// `UIPanelCreatMap` is shown while a map is edited: one tab button opens the item list, then
// adds the doll list, then closes the doll list, then the item list (four steps); entries
// place an item or swap the doll; the duplicate, delete and rotate buttons follow the
// selection; the finish button saves; a slider sets the camera's zoom; undo, redo and the snap
// toggle sit beside them. `UIPanelBonusItem` unlocks three bonus items per map with a rewarded
// advert. `UIMainGame` switches the editor scene between the gallery and the palette.
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"

namespace td {

class Slider;
class TweenPosition;
class TweenRotation;
class Label;
class UiSprite;

class UIMainGame : public Component {
    TD_COMPONENT(UIMainGame, Component)
public:
    static inline UIMainGame* instance = nullptr;
    Ref<GameObject> panelGridLevel, panelCreateMap, panelNameMap, panelName, panelBonusItem, panelRealize;

    static void reflect(TypeBuilder<UIMainGame>& t);
    void awake() override;
    // Follows the controller: its buttons' state, the reopening of a map after play.
    void start() override;
    void onDestroy() override;
    // The gallery goes, the palette shows.
    void PanelCreatMapActive();
    // The palette goes, the gallery shows.
    void PanelGridLevelActive();
};

// The parts of one palette entry (UI/EditorPaletteEntry) the palette fills: the item's
// picture, and the lock and badge a bonus item carries.
class PaletteEntryView : public Component {
    TD_COMPONENT(PaletteEntryView, Component)
public:
    Ref<UiSprite> picture;
    Ref<GameObject> lock, badge;
    static void reflect(TypeBuilder<PaletteEntryView>& t);
};

class UIPanelCreatMap : public Component, public UiScreenController {
    TD_COMPONENT(UIPanelCreatMap, Component)
public:
    static inline UIPanelCreatMap* instance = nullptr;

    Ref<GameObject> btnTab, listItem, listRagling, panelRealize;
    Ref<TweenPosition> tweenItem, tweenRagling, tweenTab;
    Ref<TweenRotation> tweenArrow;
    Ref<GameObject> btnRotate, btnDuplicate, btnDelete;
    Ref<Slider> sliderOrthor;
    // The lists' and the tab button's x positions in the four steps (scene settings).
    float itemClosedX = -360, itemOpenX = -150;
    float dollClosedX = -680, dollOpenX = -270, dollHideFromX = -470;
    float tabClosedX = -920, tabItemX = -720, tabItemFromX = -730, tabBothX = -520;
    bool tabItem = false, tabRagling = false;

    // The lists' contents: entries made from `entryPrefab` under these, one per template.
    Ref<GameObject> itemContent, dollContent;
    Ref<GameObject> entryPrefab;
    // Shown while the map has overlapping items (it cannot be played).
    Ref<GameObject> warningOverlap;
    // The snap toggle's look: its check mark.
    Ref<GameObject> snapMark;
    Ref<GameObject> btnUndo, btnRedo;

    static void reflect(TypeBuilder<UIPanelCreatMap>& t);
    void uiActions(UiActionTable& table) override;
    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    void update() override;

    void OnClickBtnTab();
    void OnClickBtnRealize();
    void OnClicBtnDuplicate();
    void OnClickBtnDelete();
    void OnClickRotate();
    void SetBtnDuplicateAndDelete(bool active);
    void SetBtnRotate(bool active);
    void OnChangeOrthor();
    void Tab();

    // Makes the list entries (once, when the templates are known) with their pictures.
    void BuildLists();
    // A palette entry was tapped: a locked bonus item opens the bonus panel instead.
    void OnClickItem(int32_t id);
    void OnClickDoll(int32_t id);
    void OnClickSnap();
    // The lock marks and badges of the bonus items' entries follow the unlocks.
    void RefreshBonusMarks();

private:
    Routine TabItemOpen();
    Routine TabRaglingOpen();
    Routine TabRaglingHiden();
    Routine TabItemHiden();
    void slide(const Ref<TweenPosition>& tw, float fromX, float toX);
    void turnArrow(float from, float to);
    bool built_ = false;
};

class UIPanelBonusItem : public Component, public UiScreenController {
    TD_COMPONENT(UIPanelBonusItem, Component)
public:
    static inline UIPanelBonusItem* instance = nullptr;
    Ref<GameObject> Lock1, Lock2, Lock3, Reward1, Reward2, Reward3;
    Ref<GameObject> Lock1Creat, Lock2Creat, Lock3Creat, Reward1Creat, Reward2Creat, Reward3Creat;
    bool flag1 = false, flag2 = false, flag3 = false;
    // The item ids of bonus items 1, 2 and 3 (scene settings).
    std::vector<int32_t> bonusItems{9, 12, 13};
    std::vector<Ref<UiSprite>> bonusPictures;  // the three bonus items' pictures on the panel

    static void reflect(TypeBuilder<UIPanelBonusItem>& t);
    void uiActions(UiActionTable& table) override;
    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    void GetListItemLevel();
    void OnClickRewardItem(int32_t id);
    void SelectItem(int32_t id);
    void OnClickBtnExit();
    // Which bonus item (1..3) an item id is, or 0.
    int32_t bonusIndexOf(int32_t itemId) const;
    bool isUnlocked(int32_t index) const;
    // The marks of the palette's entries (the entries are made after this panel wakes).
    void attachPaletteMarks(int32_t index, GameObject* lock, GameObject* badge);

private:
    void refreshMarks();
};

}  // namespace td
