/*
 * Runs the editor's map gallery and its two dialogs, one that names a map and one shown when a map
 * is finished. The gallery builds a row for each map record not marked deleted, newest first, and
 * keeps those rows in step as maps are created or deleted. A row shows its name, best score and
 * thumbnail, and starts play, editing, deletion or the best replay. GameDataEditorMode holds the
 * records and the current map id, which has to be set before a scene or the editor is opened on a
 * map. The gallery rebuilds its rows when enabled and drops them when disabled, so record changes
 * made while it was hidden show up on return.
 */
#include "game/editor/MapGallery.h"

#include <algorithm>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/platform/SafeFile.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiSprite.h"
#include "game/ads/AdsController.h"
#include "game/ads/ApplovinBridge.h"
#include "game/editor/Dragger.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/MapsCommand.h"
#include "game/editor/UIPanelCreatMap.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/ShopCoinUI.h"
#include "game/shared/ReplayFiles.h"

namespace td {

TD_REGISTER_COMPONENT(UIGirdLevel)
TD_REGISTER_COMPONENT(UILevelGame)
TD_REGISTER_COMPONENT(UIPanelName)
TD_REGISTER_COMPONENT(UIPanelMapName)

namespace {

void show(const Ref<GameObject>& g, bool on) {
    if (g) ui::setShown(g.get(), on);
}

void showCoins() {
    if (ShopCoinUI::instance) ShopCoinUI::instance->SetCoin(true);
}

void resetEditorAds() {
    if (AdsControllerEditor* ads = AdsControllerEditor::instance) ads->ResetCountTime();
}

// A caption from the language pack, or the English text when no pack answers (tools, tests).
std::string caption(std::string_view key, const char* english) {
    // A key that resolves to an empty text counts as unanswered too, so a caption is not left
    // blank.
    std::string t = langText(key);
    return t.empty() ? std::string(english) : t;
}

// Restarts a position tween between two new ends. Both ends are set before the reset so that the
// run does not begin from the previous run's start. With no tween nothing moves, so a caller that
// needs the final position regardless must set it itself, as TweenPosDown does.
void slide(const Ref<TweenPosition>& tw, Vec3 from, Vec3 to) {
    if (TweenPosition* t = tw.get()) {
        t->from = from;
        t->to = to;
        t->resetToBeginning();
        t->playForward();
    } else if (tw) {
        return;
    }
}

}  // namespace

// Strips blanks from both ends and keeps those inside. For two spaces, "a b" and one space, a is 2
// and b is 4, so three characters from index 2 are kept. A string of blanks alone, or an empty
// one, returns early, because npos would make the length arithmetic meaningless.
std::string trimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    const size_t a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

// ---------------- the gallery ----------------

void UIGirdLevel::reflect(TypeBuilder<UIGirdLevel>& t) {
    t.field("grid", &UIGirdLevel::grid)
        .field("entryTemplate", &UIGirdLevel::entryTemplate)
        .field("panelNameLevel", &UIGirdLevel::panelNameLevel)
        .field("canvas", &UIGirdLevel::canvas)
        .field("listLevelPos", &UIGirdLevel::listLevelPos)
        .field("scrollRect", &UIGirdLevel::scrollRect)
        .field("tweenList", &UIGirdLevel::tweenList)
        .field("finalList", &UIGirdLevel::finalList)
        .field("tweenFinalList", &UIGirdLevel::tweenFinalList)
        .field("draggerScrollRect", &UIGirdLevel::draggerScrollRect)
        .field("emptyHint", &UIGirdLevel::emptyHint)
        .field("pos_x", &UIGirdLevel::pos_x)
        .field("pos_y", &UIGirdLevel::pos_y);
}

void UIGirdLevel::uiActions(UiActionTable& table) {
    table.add("NewLevel", [this] { OnClickNewLevel(); }).add("BackToMenu", [this] { OnClickBack(); });
}

// The first gallery to wake keeps the shared pointer, and onDestroy clears it only if it is its
// own, so the end of a second gallery does not unhook the first.
void UIGirdLevel::awake() {
    if (!instance) instance = this;
}

void UIGirdLevel::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UIGirdLevel::onEnable() {
    LoadLevel();
    InitScrollRect();
}

void UIGirdLevel::onDisable() { clear(); }

// Each row is deactivated before it is destroyed, so it is out of view whenever the destruction
// takes effect. The empty hint is not refreshed here; LoadLevel does that once the list is
// rebuilt.
void UIGirdLevel::clear() {
    for (const Ref<GameObject>& e : listLevel)
        if (e) {
            e->setActive(false);
            destroy(e.get());
        }
    listLevel.clear();
}

// Depends on listLevel alone, so it has to run after the last change to the list, as LoadLevel,
// CreatNewLevel and DeleteLevel do.
void UIGirdLevel::refreshHint() {
    if (emptyHint) emptyHint->setActive(listLevel.empty());
}

// Builds one row under the grid and appends it to listLevel; a caller that wants it elsewhere in
// the order must move it. Returns null without a template or grid. It also returns null when the
// template has no UILevelGame, but the object is then still listed, which is why entryOf and
// DeleteLevel check for the component.
UILevelGame* UIGirdLevel::makeEntry(int32_t id, const std::string& name, int64_t score, Vec2 at) {
    if (!entryTemplate || !grid) return nullptr;
    GameObject* e = instantiate(entryTemplate.get(), grid->transform());
    e->name = "Level" + std::to_string(id);
    e->transform()->setLocalPosition({at.x, at.y, 0});
    e->transform()->setLocalScale({1, 1, 1});
    ui::bindActions(e, "UI/LevelEntry");
    auto* entry = e->getComponent<UILevelGame>();
    if (entry) {
        // The name must be set before the id: SetId loads the thumbnail, and its fallback picture
        // is looked up by mapName.
        entry->SetNameLevel(name);
        entry->SetScoreLevel(score);
        entry->SetId(id);
    }
    listLevel.emplace_back(e);
    return entry;
}

UILevelGame* UIGirdLevel::entryOf(int32_t id) const {
    for (const Ref<GameObject>& e : listLevel)
        if (auto* g = e ? e->getComponent<UILevelGame>() : nullptr; g && g->idUI == id) return g;
    return nullptr;
}

void UIGirdLevel::LoadLevel() {
    clear();
    const std::vector<LevelEditor> maps = GameDataEditorMode::GetLevelEditor();
    int a = 0;
    // Walks the records backwards so the last one stored comes first. The row number a advances
    // only for maps that are kept, so deleted ones leave no gap: with three records and the middle
    // one deleted, the rows sit at pos_y and pos_y - kSpacing.
    for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
        if (it->isDelete) continue;
        makeEntry(it->id, it->name, it->bestScore, {pos_x, pos_y - kSpacing * static_cast<float>(a)});
        ++a;
    }
    // The closing element goes one row below the last entry, and the scroll limit is the height of
    // the rows. Two rows give a limit of 2 * kSpacing and put the closing element at pos_y - 2 *
    // kSpacing.
    if (a > 0) {
        if (draggerScrollRect) draggerScrollRect->SetLimitDown(kSpacing * static_cast<float>(a));
        if (finalList) finalList->transform()->setLocalPosition({pos_x, pos_y - kSpacing * static_cast<float>(a), 0});
    }
    refreshHint();
}

void UIGirdLevel::InitScrollRect() {
    if (listLevelPos) listLevelPos->transform()->setLocalPosition({0, -70, 0});
    if (ScrollView* s = scrollRect.get()) s->stopMovement();
}

void UIGirdLevel::OnClickNewLevel() { show(panelNameLevel, true); }

void UIGirdLevel::OnClickBack() {
    if (GameFlowData* f = GameFlowData::instance()) f->loadLevelsList = false;
    showCoins();
    if (LoadUIAsync* l = LoadUIAsync::instance) l->LoadMenu();
}

// Writes the record for a new map and adds its row at the top without rebuilding the gallery. The
// rows already there and the closing element move down by one spacing first, which frees pos_y for
// the new one.
void UIGirdLevel::CreatNewLevel(const std::string& name_level) {
    LevelEditor r;
    r.id = GameDataEditorMode::nextMapId();
    r.isDelete = false;
    r.canPlay = true;
    r.name = trimBlanks(name_level);
    r.bestScore = 0;
    GameDataEditorMode::WriteLevelEditor(r);
    // Stored as the id plus one. The name dialog gets the new map's id back by subtracting one, so
    // a map with id 7 is stored as 8; the two places have to change together.
    GameDataEditorMode::setLevelCurrent(r.id + 1);
    for (const Ref<GameObject>& e : listLevel)
        if (e) e->transform()->setLocalPosition(e->transform()->localPosition() - Vec3(0, kSpacing, 0));
    if (finalList) finalList->transform()->setLocalPosition(finalList->transform()->localPosition() - Vec3(0, kSpacing, 0));
    makeEntry(r.id, r.name, 0, {pos_x, pos_y});
    // The newest entry is the first: keep it first in the list as LoadLevel orders them.
    std::rotate(listLevel.rbegin(), listLevel.rbegin() + 1, listLevel.rend());
    // Slides the list from wherever it has been scrolled back to its origin, so that the new first
    // row is not left out of view.
    if (listLevelPos) {
        const Vec3 at = listLevelPos->transform()->localPosition();
        slide(tweenList, {at.x, at.y, 0}, {0, 0, 0});
    }
    if (draggerScrollRect) draggerScrollRect->SetLimitDown(draggerScrollRect->limitDown + kSpacing);
    refreshHint();
}

void UIGirdLevel::ReSave(int32_t idLevel) { GameDataEditorMode::MarkMapDeleted(idLevel); }

// Removes a map's row, closes the gap and deletes its data. Rows with a smaller id count as older
// and therefore lower, so they are the ones that move up; this relies on ids rising in the order
// the records are stored. With rows 5, 4 and 3, deleting 4 moves only 3.
void UIGirdLevel::DeleteLevel(int32_t id) {
    size_t found = listLevel.size();
    for (size_t k = 0; k < listLevel.size(); ++k) {
        UILevelGame* g = listLevel[k] ? listLevel[k]->getComponent<UILevelGame>() : nullptr;
        if (!g) continue;
        if (g->idUI == id) {
            // Only the index is noted here, because erasing inside the loop would shift the rows
            // still to be visited. ReSave marks the record deleted, and LoadLevel and CanPlay skip
            // records marked so.
            found = k;
            ReSave(id);
        } else if (g->idUI < id) {
            g->TweenPosDown();
        }
    }
    if (finalList) {
        const Vec3 at = finalList->transform()->localPosition();
        slide(tweenFinalList, at, at + Vec3(0, kSpacing, 0));
    }
    if (found < listLevel.size()) {
        GameObject* e = listLevel[found].get();
        listLevel.erase(listLevel.begin() + static_cast<std::ptrdiff_t>(found));
        if (e) {
            e->setActive(false);
            destroy(e);
        }
        // Takes back the one row of height that LoadLevel or CreatNewLevel had counted for this
        // entry.
        if (draggerScrollRect) draggerScrollRect->SetLimitDown(draggerScrollRect->limitDown - kSpacing);
    }
    GameDataEditorMode::DeleteLevelEditorData(id);
    refreshHint();
}

// The list always clips to its view (a view that followed the scroll position would let
// entries draw over the title).
void UIGirdLevel::CheckViewPoint() {
    if (ScrollView* s = scrollRect.get()) s->clip = true;
}

// ---------------- one entry ----------------

void UILevelGame::reflect(TypeBuilder<UILevelGame>& t) {
    t.field("nameLevel", &UILevelGame::nameLevel)
        .field("scoreLevel", &UILevelGame::scoreLevel)
        .field("tweenPosition", &UILevelGame::tweenPosition)
        .field("screenshot", &UILevelGame::screenshot)
        .field("imageBtn", &UILevelGame::imageBtn)
        .field("idUI", &UILevelGame::idUI)
        .field("scoreBest", &UILevelGame::scoreBest)
        .field("canPlay", &UILevelGame::canPlay)
        .field("myGUITexture", &UILevelGame::myGUITexture)
        .field("mapName", &UILevelGame::mapName);
}

void UILevelGame::uiActions(UiActionTable& table) {
    table.add("PlayLevel", [this] { OnClickPlayLevel(); })
        .add("EditLevel", [this] { OnClickEditLevel(); })
        .add("DeleteLevel", [this] { OnClickDeleteLevel(); })
        .add("WatchBest", [this] { OnClickWatchBest(); });
}

void UILevelGame::onDestroy() {
    // The thumbnail's picture goes with its entry (the next gallery loads the file again).
    if (!myGUITexture.empty()) SpriteLibrary::get().unregister(myGUITexture);
}

void UILevelGame::SetNameLevel(const std::string& name) {
    mapName = name;
    if (Label* l = nameLevel.get()) l->setText(caption(langkey::mapnameprefix, "Name: ") + name);
}

// The score is kept as a number as well as shown, because OnClickEditLevel hands scoreBest to the
// editor.
void UILevelGame::SetScoreLevel(int64_t score) {
    scoreBest = score;
    if (Label* l = scoreLevel.get()) l->setText(caption(langkey::mapbestprefix, "Best Score: ") + std::to_string(score));
}

// Reads the stored records, not the row's cached flag. An unknown id or a deleted map gives false.
bool UILevelGame::CanPlay(int32_t id) {
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor())
        if (e.id == id && !e.isDelete) return e.canPlay;
    return false;
}

// Ties the row to its map and fills in what depends on the id. The canPlay flag is cached here,
// and the play and replay buttons test that copy, so a later change to the record takes effect
// only when SetId runs again. An unplayable map's button is drawn at alpha 150/255, about 0.59.
void UILevelGame::SetId(int32_t id) {
    idUI = id;
    canPlay = CanPlay(id);
    if (UiSprite* b = imageBtn.get()) b->color = Color(1, 1, 1, canPlay ? 1.0f : 150.0f / 255.0f);
    LoadScreenShot(id);
    // The map's best launch, when one is kept for this content.
    std::error_code ec;
    // With the error_code overload a file that cannot be examined gives false instead of throwing,
    // so the button is simply hidden.
    if (GameObject* best = gameObject()->find("Thumb/WatchBest"))
        best->setActive(canPlay && std::filesystem::is_regular_file(replay_files::bestOfMap(id), ec));
}

// Shows the saved thumbnail, or a picture registered under the map's name when the file cannot be
// used. The read is capped at 8 MiB (8 << 20 bytes), and the check, whose empty result means no
// complaint, comes before the decoder sees the data.
void UILevelGame::LoadScreenShot(int32_t level) {
    UiSprite* img = screenshot.get();
    std::string png;
    const auto status = safe_file::read(GameDataEditorMode::thumbnailPath(level), 8u << 20, png);
    if (status == safe_file::ReadStatus::Ok && checkThumbnailPng(png).empty()) {
        Image pic = Image::decode(png.data(), png.size(), "map thumbnail");
        if (!pic.empty()) {
            // The object's address makes the name unique to this row. Were it built from the map
            // id alone, an old row's onDestroy could unregister the picture that a newer row for
            // the same map had just registered. The name is stored only after a successful decode,
            // so the shared fallback picture is not unregistered with the row.
            myGUITexture = "mapthumb" + std::to_string(level) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this));
            SpriteLibrary::get().registerImage(myGUITexture, std::move(pic));
            if (img) img->sprite = myGUITexture;
            return;
        }
    }
    log::info("Load Sprite");
    log::info(mapName);
    const std::string example = "ImageExample/" + mapName;
    if (img) img->sprite = SpriteLibrary::get().has(example) ? example : std::string();
}

void UILevelGame::OnClickPlayLevel() {
    if (!canPlay) return;
    GameDataEditorMode::id_level_current = idUI;
    showCoins();
    if (LoadUIAsync* l = LoadUIAsync::instance) l->LoadGameplay();
    if (ApplovinBridge::instance) ApplovinBridge::instance->ShowInterAdsApplovin(nullptr);
}

// Every refusal comes before the first write, so a tap during a running load changes neither the
// current map nor the replay request that load may use.
void UILevelGame::OnClickWatchBest() {
    GameFlowData* flow = GameFlowData::instance();
    LoadUIAsync* loader = LoadUIAsync::instance;
    if (!canPlay || !flow || !loader || loader->loading()) return;
    // The gameplay scene watches the replay (which carries the map as it was) as its first game.
    GameDataEditorMode::id_level_current = idUI;
    flow->watchReplay = replay_files::bestOfMap(idUI).string();
    loader->LoadGameplay();
}

void UILevelGame::OnClickEditLevel() {
    GameDataEditorMode::id_level_current = idUI;
    if (UIMainGame* m = UIMainGame::instance) m->PanelCreatMapActive();
    if (GameEditorController* gc = GameEditorController::instate) gc->LoadLevelCurrent(idUI, mapName, scoreBest);
}

void UILevelGame::OnClickDeleteLevel() {
    // The gallery destroys this row's own object during the call, so nothing that uses the row may
    // be added after it.
    if (UIGirdLevel* g = UIGirdLevel::instance) g->DeleteLevel(idUI);
}

// Moves the row up one place to fill a gap: rows further down have smaller y, so adding kSpacing
// takes the row at pos_y - 2 * kSpacing to pos_y - kSpacing. Without a tween it jumps there at
// once.
void UILevelGame::TweenPosDown() {
    const Vec3 at = transform()->localPosition();
    if (tweenPosition) {
        slide(tweenPosition, at, at + Vec3(0, UIGirdLevel::kSpacing, 0));
    } else {
        transform()->setLocalPosition(at + Vec3(0, UIGirdLevel::kSpacing, 0));
    }
}

// ---------------- the name dialog ----------------

void UIPanelName::reflect(TypeBuilder<UIPanelName>& t) {
    t.field("inputField", &UIPanelName::inputField)
        .field("uIGirdLevel", &UIPanelName::uIGirdLevel)
        .field("panelCreatMap", &UIPanelName::panelCreatMap)
        .field("panelGridLevel", &UIPanelName::panelGridLevel);
}

void UIPanelName::uiActions(UiActionTable& table) {
    table.add("NameYes", [this] { OnClickYesButton(); })
        .add("NameNo", [this] { OnClickNoButton(); })
        .add("NameExit", [this] { OnClickExitButton(); });
}

// Starts each opening with an empty field. The submit handlers are cleared before subscribing
// because this runs every time the dialog is shown; otherwise handlers would pile up and one
// return could create several maps.
void UIPanelName::onEnable() {
    if (TextField* f = inputField.get()) {
        f->setText("");
        f->setMaxLength(kMaxNameLength);
        // A return in the field confirms, as the OK button does.
        f->onSubmit.clear();
        f->onSubmit.subscribe(this, [this](const std::string&) { OnClickYesButton(); });
    }
}

void UIPanelName::OnClickNoButton() { ui::setShown(gameObject(), false); }
void UIPanelName::OnClickExitButton() { ui::setShown(gameObject(), false); }

// Serves both renaming and creating. Which one is meant is read from the scene: if the map-making
// panel is active the current map is renamed, otherwise a new map is made.
void UIPanelName::OnClickYesButton() {
    const std::string text = inputField ? inputField->getText() : std::string();
    const std::string trimmed = trimBlanks(text);
    GameEditorController* gc = GameEditorController::instate;
    const bool renaming = panelCreatMap && panelCreatMap->activeInHierarchy();
    if (renaming) {
        // A blank rename keeps the map's name.
        if (!trimmed.empty()) {
            // The loop variable is a copy, so the new name reaches storage only through
            // WriteLevelEditor. The record's other fields are written back unchanged.
            for (LevelEditor e : GameDataEditorMode::GetLevelEditor()) {
                if (e.id != GameDataEditorMode::id_level_current) continue;
                e.name = trimmed;
                GameDataEditorMode::WriteLevelEditor(e);
                break;
            }
            // The controller holds its own copy of the name, which the finished-map dialog
            // displays, so it has to follow the record.
            if (gc) gc->nameLevelCurrent = trimmed;
        }
    } else {
        const std::string name = trimmed.empty() ? std::string("No Name") : trimmed;
        UIGirdLevel* gallery = uIGirdLevel ? uIGirdLevel->getComponent<UIGirdLevel>() : UIGirdLevel::instance;
        int32_t id = 0;
        if (gallery) {
            gallery->CreatNewLevel(name);
            // Undoes the plus one from CreatNewLevel. Without a gallery no map was made and id
            // stays 0, which the test before LoadLevelCurrent uses to avoid opening anything.
            id = GameDataEditorMode::levelCurrent() - 1;
        }
        if (UIMainGame* m = UIMainGame::instance) {
            m->PanelCreatMapActive();
        } else {
            show(panelGridLevel, false);
            show(panelCreatMap, true);
        }
        if (gc && id > 0) gc->LoadLevelCurrent(id, name, 0);
    }
    ui::setShown(gameObject(), false);
}

// ---------------- the finished-map dialog ----------------

void UIPanelMapName::reflect(TypeBuilder<UIPanelMapName>& t) {
    t.field("nameMap", &UIPanelMapName::nameMap)
        .field("btnPlay", &UIPanelMapName::btnPlay)
        .field("btnNonePlay", &UIPanelMapName::btnNonePlay)
        .field("warningLabel", &UIPanelMapName::warningLabel)
        .field("panelName", &UIPanelMapName::panelName)
        .field("play", &UIPanelMapName::play);
}

void UIPanelMapName::uiActions(UiActionTable& table) {
    table.add("MapPlay", [this] { OnClickPlay(); })
        .add("MapRename", [this] { OnClickRename(); })
        .add("MapMenu", [this] { OnClickMainMenu(); })
        .add("MapGallery", [this] { OnClickGallery(); })
        .add("MapExit", [this] { OnClickExit(); });
}

void UIPanelMapName::onEnable() { CanPlay(); }

// Works out afresh, each time the dialog is shown, whether the map can be played, since edits in
// between may have added or removed overlaps. Without a controller the answer is no. The two
// buttons are set to opposite states, and the warning goes with the blocked one.
void UIPanelMapName::CanPlay() {
    GameEditorController* gc = GameEditorController::instate;
    if (Label* l = nameMap.get()) l->setText(gc ? gc->nameLevelCurrent : std::string());
    play = gc && !gc->GetFlagCollider();
    if (btnPlay) btnPlay->setActive(play);
    if (btnNonePlay) btnNonePlay->setActive(!play);
    if (warningLabel) warningLabel->setActive(!play);
}

// Tests the result CanPlay stored when the dialog opened. The current map id is left as it is,
// unlike in the gallery's play button, which sets it first.
void UIPanelMapName::OnClickPlay() {
    if (!play) return;
    resetEditorAds();
    if (LoadUIAsync* l = LoadUIAsync::instance) l->LoadGameplay();
}

// The name dialog treats this as a rename only while the map-making panel is active, so that panel
// must not be hidden here. The new name appears when this dialog is next enabled and CanPlay reads
// it again.
void UIPanelMapName::OnClickRename() {
    show(panelName, true);
    ui::setShown(gameObject(), false);
}

void UIPanelMapName::OnClickMainMenu() {
    if (GameFlowData* f = GameFlowData::instance()) f->loadLevelsList = false;
    showCoins();
    resetEditorAds();
    if (LoadUIAsync* l = LoadUIAsync::instance) l->LoadMenu();
    ui::setShown(gameObject(), false);
}

void UIPanelMapName::OnClickExit() { ui::setShown(gameObject(), false); }

void UIPanelMapName::OnClickGallery() {
    ui::setShown(gameObject(), false);
    if (UIMainGame* m = UIMainGame::instance) m->PanelGridLevelActive();
}

}  // namespace td
