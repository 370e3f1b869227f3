/*
 * Turns palette taps into edits of the current map and keeps the palette's look in step with the
 * editor. UIMainGame decides which panel shows and passes the controller's button states to
 * UIPanelCreatMap. That class builds one entry per host template and sends create, duplicate,
 * delete and rotate requests to EditorHistory, or straight to EditorHost when there is no history.
 * UIPanelBonusItem holds three unlock flags read from the current map's stored record; the palette
 * consults them before placing an item. The palette lends it the lock and badge objects of its
 * bonus entries, so one refresh updates both panels.
 */
#include "game/editor/UIPanelCreatMap.h"

#include "engine/base/Log.h"
#include "engine/base/Routine.h"
#include "engine/base/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Capture.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/ads/AdsController.h"
#include "game/ads/ApplovinBridge.h"
#include "game/editor/DragObjectHandles.h"
#include "game/editor/DragObjectMove.h"
#include "game/editor/EditorHistory.h"
#include "game/editor/EditorHost.h"
#include "game/editor/EditorDollPicture.h"
#include "game/editor/EditorKeys.h"
#include "game/progress/GameFlowData.h"
#include "game/shared/ItemPicture.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/PinchAndZoom.h"

namespace td {

TD_REGISTER_COMPONENT(UIMainGame)
TD_REGISTER_COMPONENT(UIPanelCreatMap)
TD_REGISTER_COMPONENT(UIPanelBonusItem)
TD_REGISTER_COMPONENT(PaletteEntryView)

namespace {
// Skips null references, so a scene may leave panels, buttons or marks unassigned and callers need
// no checks of their own.
void show(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

// An item or doll picture drawn from its template, without the editor's marks.
std::string pictureOf(const std::string& name, GameObject* templ) {
    if (!templ) return {};
    // A name the library already has is returned at once, without making a copy.
    if (SpriteLibrary::get().has(name)) return name;
    // The marks are hidden on a copy, so the template that new objects come from keeps its own.
    GameObject* copy = instantiateAsleep(templ);
    if (!copy) return {};
    for (DragObjectMove* m : copy->getComponentsInChildren<DragObjectMove>(true)) {
        if (m->spriteMask) m->spriteMask->color.a = 0;
        if (m->parentScaleRotate) m->parentScaleRotate->setActiveSilently(false);
        if (m->corner) m->corner->setActiveSilently(false);
    }
    // The copy is destroyed whether or not the registration worked; on failure the caller gets an
    // empty picture name.
    const bool ok = registerPictureOf(name, *copy, 170, 120);
    destroy(copy);
    return ok ? name : std::string();
}
// The bonus-item panel, also before it was first shown.
UIPanelBonusItem* bonusPanel() {
    // The instance is set in awake(), so before that the component is reached through the
    // reference UIMainGame holds. The result is null when neither way leads to it, and callers
    // must test for that.
    if (UIPanelBonusItem::instance) return UIPanelBonusItem::instance;
    if (UIMainGame* m = UIMainGame::instance)
        if (m->panelBonusItem) return m->panelBonusItem->getComponent<UIPanelBonusItem>();
    return nullptr;
}

// An editor doll shows its catalogue doll's picture.
std::string dollPicture(int32_t index, GameObject* templ) {
    // The template must not be null here; BuildLists() skips null ones before calling. A template
    // with an EditorDollPicture uses the catalogue picture of its dollId, and any other is drawn
    // under a name made from its index, such as "editordoll4" for index 4.
    if (auto* p = templ->getComponentInChildren<EditorDollPicture>(true)) {
        if (GameFlowData* flow = GameFlowData::instance())
            if (const CatalogueItem* item = flow->findItem(SHOP_TYPE::DOLL, p->dollId)) ensureItemPicture(*item);
        return itemPictureName(SHOP_TYPE::DOLL, p->dollId);
    }
    return pictureOf("editordoll" + std::to_string(index), templ);
}
}  // namespace

// ---------------- UIMainGame ----------------

void UIMainGame::reflect(TypeBuilder<UIMainGame>& t) {
    t.field("panelGridLevel", &UIMainGame::panelGridLevel)
        .field("panelCreateMap", &UIMainGame::panelCreateMap)
        .field("panelNameMap", &UIMainGame::panelNameMap)
        .field("panelName", &UIMainGame::panelName)
        .field("panelBonusItem", &UIMainGame::panelBonusItem)
        .field("panelRealize", &UIMainGame::panelRealize);
}

void UIMainGame::awake() {
    // The first instance keeps the place; a later one does not replace it, and onDestroy() clears
    // the pointer only for its holder.
    if (!instance) instance = this;
}

void UIMainGame::start() {
    GameEditorController* gc = GameEditorController::instate;
    UIPanelCreatMap* palette = panelCreateMap ? panelCreateMap->getComponent<UIPanelCreatMap>() : nullptr;
    if (gc && palette) {
        Ref<UIPanelCreatMap> p(palette);
        // The callback tests its Ref on each call, so it does nothing when the palette can no
        // longer be reached through it.
        gc->OnButtonsChanged.subscribe(this, [p](bool duplicateDelete, bool rotate) {
            if (UIPanelCreatMap* pc = p.get()) {
                pc->SetBtnDuplicateAndDelete(duplicateDelete);
                pc->SetBtnRotate(rotate);
            }
        });
        // The subscription reports later changes only, so the state the controller already has is
        // applied once by hand. Without this the buttons would keep their scene setting until the
        // next change.
        palette->SetBtnDuplicateAndDelete(gc->btnDuplicateDeleteShown);
        palette->SetBtnRotate(gc->btnRotateShown);
        gc->OnReopen.subscribe(this, [this] { PanelCreatMapActive(); });
    }
    // With no gallery in the scene the palette opens at once; otherwise the panels stay as the
    // scene set them.
    if (!panelGridLevel) PanelCreatMapActive();
}

void UIMainGame::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UIMainGame::PanelCreatMapActive() {
    show(panelGridLevel, false);
    show(panelCreateMap, true);
}

void UIMainGame::PanelGridLevelActive() {
    show(panelCreateMap, false);
    show(panelGridLevel, true);
}

// ---------------- UIPanelCreatMap ----------------

void UIPanelCreatMap::reflect(TypeBuilder<UIPanelCreatMap>& t) {
    t.field("btnTab", &UIPanelCreatMap::btnTab)
        .field("listItem", &UIPanelCreatMap::listItem)
        .field("listRagling", &UIPanelCreatMap::listRagling)
        .field("panelRealize", &UIPanelCreatMap::panelRealize)
        .field("tweenItem", &UIPanelCreatMap::tweenItem)
        .field("tweenRagling", &UIPanelCreatMap::tweenRagling)
        .field("tweenTab", &UIPanelCreatMap::tweenTab)
        .field("tweenArrow", &UIPanelCreatMap::tweenArrow)
        .field("btnRotate", &UIPanelCreatMap::btnRotate)
        .field("btnDuplicate", &UIPanelCreatMap::btnDuplicate)
        .field("btnDelete", &UIPanelCreatMap::btnDelete)
        .field("sliderOrthor", &UIPanelCreatMap::sliderOrthor)
        .field("itemClosedX", &UIPanelCreatMap::itemClosedX)
        .field("itemOpenX", &UIPanelCreatMap::itemOpenX)
        .field("dollClosedX", &UIPanelCreatMap::dollClosedX)
        .field("dollOpenX", &UIPanelCreatMap::dollOpenX)
        .field("dollHideFromX", &UIPanelCreatMap::dollHideFromX)
        .field("tabClosedX", &UIPanelCreatMap::tabClosedX)
        .field("tabItemX", &UIPanelCreatMap::tabItemX)
        .field("tabItemFromX", &UIPanelCreatMap::tabItemFromX)
        .field("tabBothX", &UIPanelCreatMap::tabBothX)
        .field("tabItem", &UIPanelCreatMap::tabItem)
        .field("tabRagling", &UIPanelCreatMap::tabRagling)
        .field("itemContent", &UIPanelCreatMap::itemContent)
        .field("dollContent", &UIPanelCreatMap::dollContent)
        .field("entryPrefab", &UIPanelCreatMap::entryPrefab)
        .field("warningOverlap", &UIPanelCreatMap::warningOverlap)
        .field("snapMark", &UIPanelCreatMap::snapMark)
        .field("btnUndo", &UIPanelCreatMap::btnUndo)
        .field("btnRedo", &UIPanelCreatMap::btnRedo);
}

void UIPanelCreatMap::uiActions(UiActionTable& table) {
    table.add("Tab", [this] { OnClickBtnTab(); })
        .add("Realize", [this] { OnClickBtnRealize(); })
        .add("Duplicate", [this] { OnClicBtnDuplicate(); })
        .add("Delete", [this] { OnClickBtnDelete(); })
        .add("Rotate", [this] { OnClickRotate(); })
        .add("Snap", [this] { OnClickSnap(); })
        .add("Undo", [] {
            // Undo and redo have no fallback to the host: without a history the tap does nothing.
            if (EditorHistory* h = EditorHistory::instance) h->Undo();
        })
        .add("Redo", [] {
            if (EditorHistory* h = EditorHistory::instance) h->Redo();
        })
        .add("Bonus", [] {
            if (UIMainGame* m = UIMainGame::instance) show(m->panelBonusItem, true);
        });
}

void UIPanelCreatMap::awake() {
    // The newest palette takes over the pointer. The comparison in onDestroy() then keeps an older
    // one from clearing its successor's entry.
    instance = this;
    // This is the slider-to-camera direction. update() writes the other direction with
    // setValueWithoutNotify, so the two do not trigger each other.
    if (sliderOrthor) sliderOrthor->onValueChanged.subscribe(this, [this](float) { OnChangeOrthor(); });
}

void UIPanelCreatMap::onDestroy() {
    if (instance == this) instance = nullptr;
}

void UIPanelCreatMap::onEnable() {
    if (AdsControllerEditor* ads = AdsControllerEditor::instance) ads->countTime = true;
    log::info("Set count time ads spam");
    // The build is tried on each enable because the templates may not be there the first time;
    // once it has succeeded the call returns early. The marks are refreshed each time, since the
    // current map may have changed while the palette was hidden.
    BuildLists();
    RefreshBonusMarks();
}

void UIPanelCreatMap::update() {
    // The slider follows the camera (a pinch or the wheel zoom it too).
    if (sliderOrthor)
        if (Camera* cam = Camera::main()) sliderOrthor->setValueWithoutNotify(cam->orthographicSize);
    if (warningOverlap) {
        // Without a host there is no overlap to report, so the warning is switched off.
        EditorHost* host = sceneLink<EditorHost>(*this);
        const bool overlap = host && host->GetFlagCollider();
        // The state is compared first, so setActive runs on a change and not on each frame.
        if (warningOverlap->activeSelf() != overlap) warningOverlap->setActive(overlap);
    }
    if (snapMark && snapMark->activeSelf() != EditorSnap::enabled) snapMark->setActive(EditorSnap::enabled);
    const EditorHistory* h = EditorHistory::instance;
    // A button with nothing to do stays visible but is faded to 0.45 and stops taking touches;
    // both are restored together when a step becomes available.
    auto dim = [](const Ref<GameObject>& b, bool on) {
        if (!b) return;
        if (auto* w = b->getComponent<Widget>()) w->alpha = on ? 1.0f : 0.45f;
        if (auto* btn = b->getComponent<Button>()) btn->touchable = on;
    };
    // With no history both conditions are false, so both buttons are dimmed.
    dim(btnUndo, h && h->canUndo());
    dim(btnRedo, h && h->canRedo());
}

void UIPanelCreatMap::BuildLists() {
    EditorHost* host = sceneLink<EditorHost>(*this);
    // These checks leave built_ unset when the host or the prefab is missing, so a later enable
    // can try again.
    if (built_ || !host || !entryPrefab) return;
    const std::vector<GameObject*> items = host->itemTemplates();
    const std::vector<GameObject*> dolls = host->dollTemplates();
    // An empty pair of lists also leaves the build open for a retry. One template in either list
    // is enough to count as built, after which entries are never made a second time.
    if (items.empty() && dolls.empty()) return;
    built_ = true;
    // Makes one entry under the given content object and returns null when that object is missing.
    // The picture name, lock and badge go through PaletteEntryView, while the tap goes through the
    // entry's own Button; an entry prefab lacking either part is still created.
    auto make = [this](GameObject* content, const std::string& name, const std::string& picture,
                       std::function<void()> onClick) -> GameObject* {
        if (!content) return nullptr;
        GameObject* e = instantiate(entryPrefab.get(), content->transform());
        e->name = name;
        auto* view = e->getComponent<PaletteEntryView>();
        if (UiSprite* s = view ? view->picture.get() : nullptr) s->sprite = picture;
        if (auto* b = e->getComponent<Button>()) b->onClick.subscribe(e, std::move(onClick));
        return e;
    };
    UIPanelBonusItem* bonus = bonusPanel();
    for (size_t i = 0; i < items.size(); ++i) {
        // A null template is skipped without shifting the ids: templates {A, null, C} give entries
        // "Item0" and "Item2". The id must stay the template's index because it is what the tap
        // passes on to create the item.
        if (!items[i]) continue;
        const int32_t id = static_cast<int32_t>(i);
        GameObject* e = make(itemContent.get(), "Item" + std::to_string(id),
                             pictureOf("editoritem" + std::to_string(id), items[i]), [this, id] { OnClickItem(id); });
        if (!e || !bonus) continue;
        // bonusIndexOf() gives 0 for an ordinary item, which ends here. With the default ids 9, 12
        // and 13, entry 12 gives 2 and hands its lock and badge to the second bonus slot.
        if (const int32_t k = bonus->bonusIndexOf(id))
            if (auto* view = e->getComponent<PaletteEntryView>()) bonus->attachPaletteMarks(k, view->lock.get(), view->badge.get());
    }
    // Doll entries follow the same index rule but have no bonus marks to attach.
    for (size_t i = 0; i < dolls.size(); ++i) {
        if (!dolls[i]) continue;
        const int32_t id = static_cast<int32_t>(i);
        make(dollContent.get(), "Ragling" + std::to_string(id), dollPicture(id, dolls[i]), [this, id] { OnClickDoll(id); });
    }
}

void UIPanelCreatMap::RefreshBonusMarks() {
    // Reading the record again also redraws the marks, so this one call updates both panels.
    if (UIPanelBonusItem* b = bonusPanel()) b->GetListItemLevel();
}

void UIPanelCreatMap::OnClickItem(int32_t id) {
    UIPanelBonusItem* bonus = bonusPanel();
    if (bonus) {
        // The flags are read again before the test, so the decision rests on the current map's
        // record and not on that of a map edited earlier.
        bonus->GetListItemLevel();
        // Index 0 is an ordinary item and passes. With the default ids, item 13 gives index 3, and
        // while flag3 is false the method opens the bonus panel and returns without placing
        // anything.
        if (const int32_t k = bonus->bonusIndexOf(id); k && !bonus->isUnlocked(k)) {
            // Locked for this map: the bonus panel offers the advert that unlocks it.
            if (UIMainGame* m = UIMainGame::instance) show(m->panelBonusItem, true);
            return;
        }
    }
    // Exactly one of the two receives the request, so one tap never creates two items. The history
    // comes first because undo and redo are served by it; the host is called directly only when
    // there is none.
    if (EditorHistory* h = EditorHistory::instance)
        h->CreatItem(id);
    else if (EditorHost* host = sceneLink<EditorHost>(*this))
        host->CreatItem(id);
}

void UIPanelCreatMap::OnClickDoll(int32_t id) {
    // Takes the same route as an item, without a lock check.
    if (EditorHistory* h = EditorHistory::instance)
        h->AddDoll(id);
    else if (EditorHost* host = sceneLink<EditorHost>(*this))
        host->AddDoll(id);
}

void UIPanelCreatMap::OnClickSnap() {
    // The flag is static and shared by the editor; the check mark is not touched here but follows
    // in update().
    EditorSnap::enabled = !EditorSnap::enabled;
}

void UIPanelCreatMap::OnClickBtnTab() {
    Tab();
}

void UIPanelCreatMap::OnClickBtnRealize() {
    // The map is saved before the next panel shows, so that panel opens after the save call has
    // returned. It also opens when no host is found.
    if (EditorHost* host = sceneLink<EditorHost>(*this)) host->SaveGame();
    show(panelRealize, true);
}

void UIPanelCreatMap::OnClicBtnDuplicate() {
    // Works on the current selection, so no id is passed; the delete and rotate handlers below
    // follow the same pattern.
    if (EditorHistory* h = EditorHistory::instance)
        h->DuplicateItem();
    else if (EditorHost* host = sceneLink<EditorHost>(*this))
        host->DuplicateItem();
}

void UIPanelCreatMap::OnClickBtnDelete() {
    if (EditorHistory* h = EditorHistory::instance)
        h->DeleteItem();
    else if (EditorHost* host = sceneLink<EditorHost>(*this))
        host->DeleteItem();
}

void UIPanelCreatMap::OnClickRotate() {
    if (EditorHistory* h = EditorHistory::instance)
        h->RotateItem();
    else if (EditorHost* host = sceneLink<EditorHost>(*this))
        host->RotateItem();
}

// The two buttons share one state, which comes from UIMainGame: once at its start and then on each
// controller event.
void UIPanelCreatMap::SetBtnDuplicateAndDelete(bool active) {
    show(btnDuplicate, active);
    show(btnDelete, active);
}

void UIPanelCreatMap::SetBtnRotate(bool active) { show(btnRotate, active); }

void UIPanelCreatMap::OnChangeOrthor() {
    if (!sliderOrthor) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    float v = sliderOrthor->value();
    // Holds the slider to the pinch zoom's limits, so both ways of zooming share one range. If the
    // limits were 3 and 8, a slider value of 10 would set the camera to 8, and the next update()
    // would move the slider back to 8. The lower limit must not exceed the upper one, as
    // std::clamp requires.
    if (const PinchAndZoom* z = PinchAndZoom::instance) v = std::clamp(v, z->zoomOutMin, z->zoomOutMax);
    cam->orthographicSize = v;
}

void UIPanelCreatMap::slide(const Ref<TweenPosition>& tw, float fromX, float toX) {
    if (!tw) return;
    // Both ends are set before the rewind, so the tween starts from the new position even if it
    // has already run. The y and z parts are 0, which makes this a purely horizontal move.
    tw->from = {fromX, 0, 0};
    tw->to = {toX, 0, 0};
    tw->resetToBeginning();
    tw->playForward();
}

void UIPanelCreatMap::turnArrow(float from, float to) {
    // Works like slide(), with angles in place of positions.
    if (!tweenArrow) return;
    tweenArrow->from = from;
    tweenArrow->to = to;
    tweenArrow->resetToBeginning();
    tweenArrow->playForward();
}

// Steps through four states of (tabItem, tabRagling): both false, item only, both true, Ragling
// only, then back to both false. The flags change before the animation starts, so a tap during a
// slide already acts on the next state.
void UIPanelCreatMap::Tab() {
    if (!tabItem && !tabRagling) {
        tabItem = true;
        startRoutine(TabItemOpen());
    } else if (tabItem && !tabRagling) {
        tabRagling = true;
        startRoutine(TabRaglingOpen());
    } else if (tabItem && tabRagling) {
        // Clearing tabItem here does not mean the item list is closed. The pair (false, true)
        // marks the step where the doll list has gone and the item list is still open; it is what
        // sends the next tap to the last branch.
        tabItem = false;
        startRoutine(TabRaglingHiden());
    } else {
        tabRagling = false;
        startRoutine(TabItemHiden());
    }
}

Routine UIPanelCreatMap::TabItemOpen() {
    // The list and the tab button start together so they move as one: by default the list goes
    // from -360 to -150 and the button from -920 to -720.
    slide(tweenItem, itemClosedX, itemOpenX);
    slide(tweenTab, tabClosedX, tabItemX);
    co_await seconds(0.3);
}

Routine UIPanelCreatMap::TabRaglingOpen() {
    // Puts the list at its closed position first, so it does not show elsewhere before the tween
    // takes over.
    if (listRagling) listRagling->transform()->setLocalPosition({dollClosedX, 0, 0});
    slide(tweenRagling, dollClosedX, dollOpenX);
    // The button starts from tabItemFromX, by default -730, and not from the -720 where the
    // previous step left it.
    slide(tweenTab, tabItemFromX, tabBothX);
    co_await seconds(0.3);
    // The arrow turns after the wait, once both lists are open and the next tap will begin to
    // close them.
    turnArrow(0, 180);
}

Routine UIPanelCreatMap::TabRaglingHiden() {
    // Reverses the doll list's opening; the arrow is left at 180 because the next tap still closes
    // something.
    slide(tweenRagling, dollOpenX, dollClosedX);
    slide(tweenTab, tabBothX, tabItemX);
    co_await seconds(0.3);
}

Routine UIPanelCreatMap::TabItemHiden() {
    slide(tweenTab, tabItemX, tabClosedX);
    slide(tweenItem, itemOpenX, itemClosedX);
    // The doll list is moved as well, by default from -470 to -680, so it ends at the same closed
    // position the previous step gave it.
    slide(tweenRagling, dollHideFromX, dollClosedX);
    co_await seconds(0.4);
    // The arrow goes back to 0 after the lists have had 0.4 seconds, ready for the opening steps.
    turnArrow(180, 0);
}

// ---------------- UIPanelBonusItem ----------------

void PaletteEntryView::reflect(TypeBuilder<PaletteEntryView>& t) {
    // Only the picture is marked as required. The lock and badge may stay unset, because show()
    // skips null references.
    t.field("picture", &PaletteEntryView::picture).required()
        .field("lock", &PaletteEntryView::lock)
        .field("badge", &PaletteEntryView::badge);
}

void UIPanelBonusItem::reflect(TypeBuilder<UIPanelBonusItem>& t) {
    t.field("bonusPictures", &UIPanelBonusItem::bonusPictures)
        .field("Lock1", &UIPanelBonusItem::Lock1)
        .field("Lock2", &UIPanelBonusItem::Lock2)
        .field("Lock3", &UIPanelBonusItem::Lock3)
        .field("Reward1", &UIPanelBonusItem::Reward1)
        .field("Reward2", &UIPanelBonusItem::Reward2)
        .field("Reward3", &UIPanelBonusItem::Reward3)
        .field("Lock1Creat", &UIPanelBonusItem::Lock1Creat)
        .field("Lock2Creat", &UIPanelBonusItem::Lock2Creat)
        .field("Lock3Creat", &UIPanelBonusItem::Lock3Creat)
        .field("Reward1Creat", &UIPanelBonusItem::Reward1Creat)
        .field("Reward2Creat", &UIPanelBonusItem::Reward2Creat)
        .field("Reward3Creat", &UIPanelBonusItem::Reward3Creat)
        .field("flag1", &UIPanelBonusItem::flag1)
        .field("flag2", &UIPanelBonusItem::flag2)
        .field("flag3", &UIPanelBonusItem::flag3)
        .field("bonusItems", &UIPanelBonusItem::bonusItems);
}

void UIPanelBonusItem::uiActions(UiActionTable& table) {
    // The numbers are the same 1-based bonus indexes that bonusIndexOf() returns and SelectItem()
    // stores.
    table.add("Reward1", [this] { OnClickRewardItem(1); })
        .add("Reward2", [this] { OnClickRewardItem(2); })
        .add("Reward3", [this] { OnClickRewardItem(3); })
        .add("Exit", [this] { OnClickBtnExit(); });
}

void UIPanelBonusItem::awake() { instance = this; }

void UIPanelBonusItem::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Each opening reads the flags again, so the panel shows the map that is current now.
void UIPanelBonusItem::onEnable() { GetListItemLevel(); }

int32_t UIPanelBonusItem::bonusIndexOf(int32_t itemId) const {
    // Only the first three ids count, since there are three flags. The result is 1-based to leave
    // 0 free for "not a bonus item": with the defaults, id 9 gives 1 and id 5 gives 0. If an id is
    // listed twice the first place wins.
    for (size_t i = 0; i < bonusItems.size() && i < 3; ++i)
        if (bonusItems[i] == itemId) return static_cast<int32_t>(i) + 1;
    return 0;
}

bool UIPanelBonusItem::isUnlocked(int32_t index) const {
    // An index outside 1 to 3 counts as unlocked, so ordinary items are never held back.
    return index == 1 ? flag1 : index == 2 ? flag2 : index == 3 ? flag3 : true;
}

void UIPanelBonusItem::attachPaletteMarks(int32_t index, GameObject* lock, GameObject* badge) {
    Ref<GameObject>* l[] = {&Lock1Creat, &Lock2Creat, &Lock3Creat};
    Ref<GameObject>* b[] = {&Reward1Creat, &Reward2Creat, &Reward3Creat};
    // The range is checked before the arrays are indexed with index - 1.
    if (index < 1 || index > 3) return;
    *l[index - 1] = lock;
    *b[index - 1] = badge;
    // Refreshing at once gives a newly made entry the right look without waiting for the next read
    // of the record.
    refreshMarks();
}

void UIPanelBonusItem::GetListItemLevel() {
    // The flags are cleared first, so a map with no record has its three bonus items locked. The
    // first matching record decides and later ones are not read.
    flag1 = flag2 = flag3 = false;
    for (const ItemPlus& r : GameDataEditorMode::GetLevelItemPlusEditor())
        if (r.idLevel == GameDataEditorMode::id_level_current) {
            flag1 = r.itemBonus1;
            flag2 = r.itemBonus2;
            flag3 = r.itemBonus3;
            break;
        }
    refreshMarks();
}

// The picture name must match the one BuildLists() gives to pictureOf(): item 9 is "editoritem9"
// in both places. Changing one without the other would leave the panel asking for an unknown
// picture.
void UIPanelBonusItem::refreshMarks() {
    // The panel shows the items' pictures (drawn when the palette made its entries).
    for (size_t i = 0; i < bonusItems.size() && i < bonusPictures.size(); ++i)
        if (UiSprite* s = bonusPictures[i].get()) s->sprite = "editoritem" + std::to_string(bonusItems[i]);
    const bool locked[] = {!flag1, !flag2, !flag3};
    // Each row holds the four marks of one bonus item: lock and reward on this panel, then lock
    // and badge on the palette entry. They switch together, so flag2 being true hides the whole
    // second row; palette marks not yet attached are null and are skipped.
    const Ref<GameObject>* marks[][4] = {{&Lock1, &Reward1, &Lock1Creat, &Reward1Creat},
                                         {&Lock2, &Reward2, &Lock2Creat, &Reward2Creat},
                                         {&Lock3, &Reward3, &Lock3Creat, &Reward3Creat}};
    for (int i = 0; i < 3; ++i)
        for (const Ref<GameObject>* m : marks[i]) show(*m, locked[i]);
}

void UIPanelBonusItem::OnClickRewardItem(int32_t id) {
    if (!ApplovinBridge::instance) return;
    // The advert ends later, when this panel may be gone, so the callback holds a Ref and tests it
    // instead of using a bare this.
    Ref<UIPanelBonusItem> self(this);
    // The map is noted at the tap, to be compared with the current one when the advert completes.
    const int32_t map = GameDataEditorMode::id_level_current;
    // Paid only when the advert completes; a failed one unlocks nothing.
    ApplovinBridge::instance->ShowRewarAdsApplovin([self, id, map] {
        if (GameDataEditorMode::id_level_current != map) return;  // the player moved on to another map
        if (UIPanelBonusItem* p = self.get()) p->SelectItem(id);
    });
}

void UIPanelBonusItem::SelectItem(int32_t id) {
    // Starts from the stored record if there is one, so earlier unlocks survive the write. If the
    // first item is already unlocked and id is 2, the record written has both set; a map without a
    // record gets a new one carrying its id.
    ItemPlus rec;
    rec.idLevel = GameDataEditorMode::id_level_current;
    for (const ItemPlus& r : GameDataEditorMode::GetLevelItemPlusEditor())
        if (r.idLevel == rec.idLevel) {
            rec = r;
            break;
        }
    // Any id other than 1 or 2 sets the third flag, so callers must pass 1 to 3.
    if (id == 1)
        rec.itemBonus1 = true;
    else if (id == 2)
        rec.itemBonus2 = true;
    else
        rec.itemBonus3 = true;
    GameDataEditorMode::WriteLevelItemPlusEditor(rec);
    // The flags are read back from the stored records and not set directly, so the marks show what
    // was saved.
    GetListItemLevel();
}

void UIPanelBonusItem::OnClickBtnExit() {
    gameObject()->setActive(false);
}

}  // namespace td
