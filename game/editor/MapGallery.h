#pragma once
// The editor's map gallery and its dialogs (docs/editor.md):
// - `UIGirdLevel`, the list of the player's maps, newest at the top, entries 335 units apart,
//   with a button for a new map and one back to the menu;
// - `UILevelGame`, one entry: name, best score, thumbnail, play (dimmed when the map cannot
//   be played), edit, delete;
// - `UIPanelName`, the name dialog: names a new map, or renames the one being edited;
// - `UIPanelMapName`, the finished-map dialog after a save: play (or the overlap warning),
//   rename, the gallery, back to the menu, keep editing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/Screen.h"

namespace td {

class DraggerScrollRect;
class Label;
class ScrollView;
class TextField;
class TweenPosition;
class UiSprite;
class UILevelGame;

class UIGirdLevel : public Component, public UiScreenController {
    TD_COMPONENT(UIGirdLevel, Component)
public:
    static inline UIGirdLevel* instance = nullptr;
    static constexpr float kSpacing = 335;

    Ref<GameObject> grid;            // holds the entries
    Ref<GameObject> entryTemplate;   // an entry (UILevelGame)
    Ref<GameObject> panelNameLevel;  // the name dialog
    Ref<GameObject> canvas;
    Ref<GameObject> listLevelPos;    // the scrolled list container
    Ref<ScrollView> scrollRect;
    Ref<TweenPosition> tweenList;
    Ref<GameObject> finalList;       // sits below the last entry
    Ref<TweenPosition> tweenFinalList;
    Ref<DraggerScrollRect> draggerScrollRect;
    Ref<GameObject> emptyHint;       // shown while no map is listed
    std::vector<Ref<GameObject>> listLevel;
    float pos_x = 0, pos_y = 320;

    static void reflect(TypeBuilder<UIGirdLevel>& t);
    void uiActions(UiActionTable& table) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void LoadLevel();
    void InitScrollRect();
    void OnClickNewLevel();
    void OnClickBack();
    void CreatNewLevel(const std::string& name_level);
    void DeleteLevel(int32_t id);
    static void ReSave(int32_t idLevel);
    void CheckViewPoint();
    // The entry of map `id`, or null.
    UILevelGame* entryOf(int32_t id) const;

private:
    UILevelGame* makeEntry(int32_t id, const std::string& name, int64_t score, Vec2 at);
    void clear();
    void refreshHint();
};

class UILevelGame : public Component, public UiScreenController {
    TD_COMPONENT(UILevelGame, Component)
public:
    Ref<Label> nameLevel;
    Ref<Label> scoreLevel;
    Ref<TweenPosition> tweenPosition;
    Ref<UiSprite> screenshot;
    Ref<UiSprite> imageBtn;  // the play button's picture
    int32_t idUI = 0;
    int64_t scoreBest = 0;
    bool canPlay = false;
    std::string myGUITexture;  // the thumbnail's sprite name, when one was loaded
    std::string mapName;

    static void reflect(TypeBuilder<UILevelGame>& t);
    void uiActions(UiActionTable& table) override;
    void onDestroy() override;

    void SetNameLevel(const std::string& name);
    void SetScoreLevel(int64_t score);
    void SetId(int32_t id);
    static bool CanPlay(int32_t id);
    void LoadScreenShot(int32_t level);
    void OnClickPlayLevel();
    // Watches the map's best launch (its replay).
    void OnClickWatchBest();
    void OnClickEditLevel();
    void OnClickDeleteLevel();
    void TweenPosDown();
};

class UIPanelName : public Component, public UiScreenController {
    TD_COMPONENT(UIPanelName, Component)
public:
    static constexpr int kMaxNameLength = 24;
    Ref<TextField> inputField;
    Ref<GameObject> uIGirdLevel;
    Ref<GameObject> panelCreatMap;
    Ref<GameObject> panelGridLevel;

    static void reflect(TypeBuilder<UIPanelName>& t);
    void uiActions(UiActionTable& table) override;
    void onEnable() override;
    void OnClickYesButton();
    void OnClickNoButton();
    void OnClickExitButton();
};

class UIPanelMapName : public Component, public UiScreenController {
    TD_COMPONENT(UIPanelMapName, Component)
public:
    Ref<Label> nameMap;
    Ref<GameObject> btnPlay;
    Ref<GameObject> btnNonePlay;
    Ref<GameObject> warningLabel;
    Ref<GameObject> panelName;
    bool play = false;

    static void reflect(TypeBuilder<UIPanelMapName>& t);
    void uiActions(UiActionTable& table) override;
    void onEnable() override;
    void CanPlay();
    void OnClickPlay();
    void OnClickRename();
    void OnClickMainMenu();
    void OnClickExit();
    // Back to the gallery (the saved map's thumbnail shows there).
    void OnClickGallery();
};

// Trims leading and trailing white space (blanks, tabs, line breaks).
std::string trimBlanks(const std::string& s);

}  // namespace td
