/*
 * Runs the map editor scene: it opens a stored map, places its objects from templates, tracks the
 * selection, applies edits and saves the result. Opening goes from LoadLevelCurrent through a
 * background read to startPlacing, then continueOpening turns queued records into scene objects
 * over several frames. Placed objects live in map_current and the doll in dolls; clicks come back
 * through instate, and id_active_object says which object an edit acts on. Creating, duplicating
 * or deleting an object writes its record at once, while SaveGame gathers the live scene into one
 * commit. CreatItem and SaveGame call finishOpening first, because both depend on a fully opened
 * map.
 */
#include "game/editor/GameEditorController.h"
#include "game/shared/GameData.h"

#include <chrono>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/render/Renderer.h"
#include "game/ads/VelmaroBridge.h"
#include "game/editor/DragObjectMove.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/ObjectChildren.h"
#include "game/editor/ScreenshotHandle.h"
#include "game/editor/UIPanelCreatMap.h"
#include "game/progress/ShopCoinUI.h"

namespace td {

TD_REGISTER_COMPONENT(GameEditorController)

void GameEditorController::reflect(TypeBuilder<GameEditorController>& t) {
    t.field("centePoint", &GameEditorController::centePoint)
        .field("levelParent", &GameEditorController::levelParent)
        .field("items", &GameEditorController::items)
        .field("list_doll", &GameEditorController::list_doll)
        .field("mainCamera", &GameEditorController::mainCamera)
        .field("bg", &GameEditorController::bg)
        .field("uiMainGame", &GameEditorController::uiMainGame)
        .field("screenshot", &GameEditorController::screenshot)
        .field("idLevelCurrent", &GameEditorController::idLevelCurrent)
        .field("bestScore", &GameEditorController::bestScore)
        .field("nameLevelCurrent", &GameEditorController::nameLevelCurrent)
        .field("id_next_object", &GameEditorController::id_next_object)
        .field("id_active_object", &GameEditorController::id_active_object)
        .field("boundXMin", &GameEditorController::boundXMin)
        .field("boundXMax", &GameEditorController::boundXMax)
        .field("boundYmin", &GameEditorController::boundYmin)
        .field("boundYMax", &GameEditorController::boundYMax)
        .field("btnDuplicateDeleteShown", &GameEditorController::btnDuplicateDeleteShown)
        .field("btnRotateShown", &GameEditorController::btnRotateShown);
}

// ---------------- lifecycle ----------------

void GameEditorController::awake() {
    // The first controller to wake becomes instate and the installed EditorHost; a later one
    // leaves both alone.
    if (!instate) instate = this;
    if (instate == this) gameObject()->scene()->install<EditorHost>(*this, this);
    // A large map shows many sprites at sizes not drawn before (opening it, zooming): they
    // fill in over a few frames rather than stalling one.
    if (Renderer* r = Renderer::current()) r->setRasterBudget(kRasterBudget);
}

void GameEditorController::start() {
    // However the editor was reached (the menu's button, a scenario, --scene), the maps it
    // plays are editor maps.
    GameData::gameMode = GameMode::EDITOR;
    // Puts the clock back to normal speed, whatever scale was set before the editor opened.
    Time::setTimeScale(1);
    if (ShopCoinUI::instance) ShopCoinUI::instance->SetCoin(false);
    if (VelmaroBridge::instance) VelmaroBridge::instance->HidePromotion();
    LoadLevelEditor();
}

void GameEditorController::onDestroy() {
    if (Scene* s = gameObject()->scene()) s->uninstall<EditorHost>(this);
    // The budget is put back while instate still names this controller; clearing instate first
    // would make this condition fail and leave the editor's budget in force.
    if (Renderer* r = Renderer::current(); r && instate == this) r->setRasterBudget(0);
    if (instate == this) instate = nullptr;
}

// ---------------- helpers ----------------

namespace {
// Taken out of the scene at once (its footprint touches nothing from now on) and destroyed at
// the end of the frame: a destroyed footprint reports no end of its overlaps.
void retire(GameObject* g) {
    // Null is accepted because callers pass the target of a Ref without testing it first.
    if (!g) return;
    g->setActive(false);
    destroy(g);
}
}  // namespace

// Null in gives null out, so a failed lookup such as placed() or doll() can be passed straight in
// and one test of the result covers both cases.
ObjectChildren* GameEditorController::identityOf(GameObject* g) const {
    return g ? g->getComponent<ObjectChildren>() : nullptr;
}

GameObject* GameEditorController::doll() const {
    // Takes the first live entry. LoadLevelCurrent and AddDoll empty the list before makeDoll adds
    // to it, so it normally holds a single doll.
    for (const Ref<GameObject>& d : dolls)
        if (d) return d.get();
    return nullptr;
}

GameObject* GameEditorController::placed(int32_t idObject) const {
    // Searches by the object's id within the map, not by its item template. Gives null when no
    // live object carries the id.
    for (const Ref<GameObject>& g : map_current)
        if (ObjectChildren* oc = g ? identityOf(g.get()) : nullptr; oc && oc->idObjectInMap == idObject) return g.get();
    return nullptr;
}

Vec3 GameEditorController::centre() const {
    // New items and new dolls start here. Without a centePoint the fallback is (0, 20, 0).
    return centePoint ? centePoint->transform()->position() : Vec3(0, 20, 0);
}

std::vector<GameObject*> GameEditorController::itemTemplates() const {
    std::vector<GameObject*> out;
    // Empty slots are kept as null so that an entry's position stays equal to the item id
    // CreatItem takes; dropping them would shift every later id.
    for (const Ref<GameObject>& t : items) out.push_back(t.get());
    return out;
}

std::vector<GameObject*> GameEditorController::dollTemplates() const {
    std::vector<GameObject*> out;
    // As with the items, null slots stay in place because the position is the id AddDoll takes.
    for (const Ref<GameObject>& t : list_doll) out.push_back(t.get());
    return out;
}

ObjectMapInfo GameEditorController::recordOf(GameObject* g) const {
    // The two types use the name idObject differently. In the record it is the id within the map,
    // and idClassified is the template index; in ObjectChildren those are idObjectInMap and
    // idObject. An object with map id 3 made from items[5] gives idObject 3 and idClassified 5. An
    // object without ObjectChildren yields a default record.
    ObjectMapInfo r;
    ObjectChildren* oc = identityOf(g);
    if (!oc) return r;
    r.idObject = oc->idObjectInMap;
    r.idClassified = oc->idObject;
    r.isExist = true;
    r.objectmap = oc->object_in_map();
    r.SetTransformObject(*oc);
    return r;
}

// ---------------- selection wiring ----------------

void GameEditorController::wire(GameObject* g) {
    ObjectChildren* oc = identityOf(g);
    if (!oc) return;
    // The null calls come before the handlers are added, and that order matters because
    // EventClickObject wires objects that were already wired. The handlers capture nothing and
    // look instate up when they run, so one that fires after the controller is gone does nothing.
    oc->EventOnclick(nullptr, false);
    oc->EventClickObject(nullptr, false);
    oc->EventOnclick([](int32_t id) {
        if (instate) instate->DisableMask(id);
    }, true);
    oc->EventClickObject([](int32_t id) {
        if (instate) instate->ClickObject(id);
    }, true);
}

void GameEditorController::wireDoll(GameObject* d) {
    ObjectChildren* oc = identityOf(d);
    if (!oc) return;
    // The doll gets both reactions on its click event, ClickObject first and DisableMask second,
    // where a placed object has them on two separate events.
    oc->EventClickObject(nullptr, false);
    oc->EventClickObject([](int32_t id) {
        if (instate) instate->ClickObject(id);
    }, true);
    oc->EventClickObject([](int32_t id) {
        if (instate) instate->DisableMask(id);
    }, true);
}

void GameEditorController::EventClickObject() {
    for (const Ref<GameObject>& g : map_current)
        if (g) wire(g.get());
}
// Same work as EventClickObject: wire() sets both handlers of an object in one go.
void GameEditorController::EventChildrenObject() { EventClickObject(); }
void GameEditorController::EventClickObjectDoll() {
    for (const Ref<GameObject>& d : dolls)
        if (d) wireDoll(d.get());
}
void GameEditorController::EventChildrenObjectDoll() { EventClickObjectDoll(); }

void GameEditorController::DisableMask(int32_t idObject) {
    // Clears the mask and selection of everything except the given id. With 7, object 7 keeps its
    // mask and the doll loses its own; with 0, only the doll is spared; -1 belongs to nothing, so
    // all are cleared. This works because ids handed out for placed objects start at 1.
    for (const Ref<GameObject>& g : map_current) {
        ObjectChildren* oc = g ? identityOf(g.get()) : nullptr;
        if (!oc || oc->idObjectInMap == idObject) continue;
        oc->DisableMask();
        oc->DisableSelect();
    }
    if (idObject != 0)
        for (const Ref<GameObject>& d : dolls)
            if (ObjectChildren* oc = d ? identityOf(d.get()) : nullptr) {
                oc->DisableMask();
                oc->DisableSelect();
            }
}

void GameEditorController::ActiveMask(int32_t idObject) {
    // Id 0 stands for the doll, and the buttons stay as they are for it. For a placed object the
    // duplicate and delete buttons appear, and the rotate button follows isFlip of its template.
    // An unknown id changes nothing.
    if (idObject == 0) {
        if (ObjectChildren* oc = identityOf(doll())) oc->ActiveMask();
        return;
    }
    for (const Ref<GameObject>& g : map_current) {
        ObjectChildren* oc = g ? identityOf(g.get()) : nullptr;
        if (!oc || oc->idObjectInMap != idObject) continue;
        oc->ActiveMask();
        ActiveBtn(true);
        ActiveBtnRotate(isFlip(oc->idObject));
        return;
    }
}

void GameEditorController::ClickObject(int32_t idObject) {
    // This does not set id_active_object. The second call spares whichever object that field names
    // at the moment, so it must already hold the clicked id for the new mask to stay on.
    ActiveMask(idObject);
    DisableMask(id_active_object);
}

void GameEditorController::ActiveBtn(bool active) {
    btnDuplicateDeleteShown = active;
    // Both flags are sent each time, so changing one button group repeats the current state of the
    // other.
    OnButtonsChanged(btnDuplicateDeleteShown, btnRotateShown);
}

void GameEditorController::ActiveBtnRotate(bool active) {
    btnRotateShown = active;
    OnButtonsChanged(btnDuplicateDeleteShown, btnRotateShown);
}

void GameEditorController::ClearMap() {
    // Retiring comes before clear(), which only drops the references and would leave the objects
    // standing in the scene.
    for (const Ref<GameObject>& g : map_current) retire(g.get());
    map_current.clear();
}

// ---------------- opening a map ----------------

void GameEditorController::LoadLevelEditor() {
    if (!GameDataEditorMode::isBackToLevelCurrent) return;
    // The request is used up before the map opens, so a later start of the editor does not reopen
    // it. If no record has the stored id, the panel is shown but no map is loaded.
    GameDataEditorMode::isBackToLevelCurrent = false;
    if (UIMainGame* panels = UIMainGame::instance) panels->PanelCreatMapActive();
    OnReopen();
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor()) {
        if (e.id != GameDataEditorMode::id_level_current) continue;
        LoadLevelCurrent(e.id, e.name, e.bestScore);
        return;
    }
}

GameObject* GameEditorController::makeDoll(int32_t index, Vec3 at) {
    // On a bad index nothing is added to dolls and null is returned. Callers retire the earlier
    // doll themselves.
    if (index < 0 || index >= static_cast<int32_t>(list_doll.size()) || !list_doll[static_cast<size_t>(index)]) {
        log::error("Editor: no doll template " + std::to_string(index));
        return nullptr;
    }
    GameObject* d = instantiate(list_doll[static_cast<size_t>(index)].get(), levelParent ? levelParent->transform() : nullptr);
    d->transform()->setPosition(at);
    dolls.emplace_back(d);
    if (ObjectChildren* oc = identityOf(d)) {
        // Map id 0 is what ActiveMask and DisableMask take for the doll, and what the edit methods
        // read as no object selected. Template -1 is no index into items.
        oc->idObjectInMap = 0;
        oc->idObject = -1;
    }
    dollIndex_ = index;
    wireDoll(d);
    return d;
}

void GameEditorController::LoadLevelCurrent(int32_t idLevel, const std::string& name, int64_t score) {
    // The old selection is dropped first, since its id could match an unrelated object in the map
    // being opened.
    id_active_object = 0;
    idLevelCurrent = idLevel;
    bestScore = score;
    nameLevelCurrent = name;
    GameDataEditorMode::id_level_current = idLevel;

    // Used when no record has this id: doll template 0, with doll and camera at the origin.
    int32_t dollIndex = 0;
    Vec3 posDoll(0, 0, 0), posCamera(0, 0, 0);
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor()) {
        if (e.id != idLevel) continue;
        dollIndex = static_cast<int32_t>(e.doll);
        posDoll = e.posDoll;
        posCamera = e.posCamera;
        break;
    }
    log::info("Doll position " + std::to_string(posDoll.x) + ", " + std::to_string(posDoll.y));
    // A map opened again in the same visit replaces the doll of the earlier one.
    for (const Ref<GameObject>& d : dolls) retire(d.get());
    dolls.clear();
    makeDoll(dollIndex, posDoll);
    if (mainCamera) mainCamera->transform()->setPosition(posCamera);
    ClearMap();

    // Records still queued from an earlier map must go, or update would place them into this one.
    // Assigning mapRead_ below likewise lets go of a read that had not been used yet.
    opening_.clear();
    openingNext_ = 0;
    openingMap_ = idLevel;
    // The file is read off the frame (on the save queue's thread in the game, behind any save
    // still being written); a map read at once (the queue off) places its first objects now.
    mapRead_ = GameDataEditorMode::ReadLevelEditorMapLater(idLevel);
    // The result may be touched only once ready is seen as true; the acquire load makes what was
    // written before that flag visible here. Otherwise update checks again each frame.
    if (mapRead_->ready.load(std::memory_order_acquire)) startPlacing(true);
}

void GameEditorController::startPlacing(bool atOnce) {
    const MapObjects& m = mapRead_->result;
    // Object writes are keyed by id, so a new object must not reuse any id in the file, deleted
    // and skipped records included. A file with ids 1, 2 and 7 gives at least 8; a file without
    // records gives 1.
    id_next_object = m.fileRecords == 0 ? 1 : m.nextObjectId;
    opening_ = m.records;
    openingNext_ = 0;
    // m refers into mapRead_, so the reset has to come after the id and the records have been
    // copied out.
    mapRead_.reset();
    if (!opening_.empty()) continueOpening(atOnce);
}

void GameEditorController::update() {
    // One step per frame. While a read is pending the queue is empty, so nothing is placed until
    // the read is ready.
    if (mapRead_ && mapRead_->ready.load(std::memory_order_acquire)) startPlacing(false);
    else if (openingNext_ < opening_.size()) continueOpening(false);
}

void GameEditorController::finishOpening() {
    if (mapRead_) {
        GameDataEditorMode::waitForSaves();  // the read is queued behind them
        // Places a first slice; the loop below then ignores the time limit until the queue is
        // empty. This can hold up the frame on a large map, which is why ordinary opening goes
        // through update.
        startPlacing(false);
    }
    while (openingNext_ < opening_.size()) continueOpening(false, true);
}

void GameEditorController::continueOpening(bool first, bool all) {
    // A large map opens over several frames, half a millisecond of each, so the editor
    // keeps drawing while it fills; a small one (the first 32 objects) opens at once.
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::microseconds(500);
    size_t made = 0;
    const int32_t idLevel = openingMap_;
    while (openingNext_ < opening_.size()) {
        // With first set, the clock is ignored until 32 records have been taken. Of 100 live
        // records, 32 are handled whatever they cost, and more follow only if the 500 microseconds
        // are not yet used up. With all set, the clock is never consulted.
        if (!all && !(first && made < 32) && Clock::now() >= until) break;
        // The index moves on before any check, so a tombstone or an unknown item is passed over
        // once and not tried again on the next frame.
        const ObjectMapInfo r = opening_[openingNext_++];
        if (!r.isExist) continue;
        ++made;
        log::info("Item id " + std::to_string(r.idClassified));
        if (r.idClassified < 0 || r.idClassified >= static_cast<int32_t>(items.size()) ||
            !items[static_cast<size_t>(r.idClassified)]) {
            // Only the scene object is left out. The record stays in the file, because SaveGame
            // writes replacements for live objects and not the whole file.
            log::error("Map " + std::to_string(idLevel) + ": object " + std::to_string(r.idObject) + " skipped: item id " +
                       std::to_string(r.idClassified) + " is unknown");
            continue;
        }
        GameObject* g = instantiate(items[static_cast<size_t>(r.idClassified)].get(),
                                    levelParent ? levelParent->transform() : nullptr);
        map_current.emplace_back(g);
        if (ObjectChildren* oc = identityOf(g)) {
            oc->idObjectInMap = r.idObject;
            oc->idObject = r.idClassified;
            oc->restore(r);
        }
        wire(g);
    }
    // Emptying the queue here is what makes update idle again.
    if (openingNext_ >= opening_.size()) {
        opening_.clear();
        openingNext_ = 0;
    }
    DisableMask(-1);
}

// ---------------- editing ----------------

void GameEditorController::CreatItem(int32_t id) {
    // id indexes items. The check comes before finishOpening, so a bad id costs no wait.
    if (id < 0 || id >= static_cast<int32_t>(items.size()) || !items[static_cast<size_t>(id)]) {
        log::error("Editor: no item template " + std::to_string(id));
        return;
    }
    finishOpening();  // the next object id is known once the whole file is
    GameObject* g = instantiate(items[static_cast<size_t>(id)].get(), levelParent ? levelParent->transform() : nullptr);
    map_current.emplace_back(g);
    const Vec3 c = centre();
    g->transform()->setLocalPosition({c.x, c.y, 0});
    ObjectChildren* oc = identityOf(g);
    if (oc) {
        oc->idObjectInMap = id_next_object;
        oc->idObject = id;
        // What is shown is what is stored: the template's saw side and fan direction.
        oc->SetRotateSaw(oc->sawRotateHs);
        // Applies to templates with a fan hinge only.
        if (oc->fanHinge()) oc->SetRotateQuat(oc->quatRotateHs);
        oc->placeHandles();
        oc->ActiveMask();
        oc->ActiveScaleRotateObject();
        if (CheckCollision* cc = oc->objectCollision.get()) cc->isSelect = true;
    }
    wire(g);
    ActiveBtnRotate(isFlip(id));
    ActiveBtn(true);
    // The record is read back from the object, so ids, position and rotation must all be set by
    // now.
    GameDataEditorMode::WriteLevelMapEditor(recordOf(g), GameDataEditorMode::id_level_current);
    // Selecting the new object before DisableMask keeps its mask on while the others lose theirs.
    // If id_next_object was 8, the object is 8, the selection is 8 and the next one gets 9.
    id_active_object = id_next_object;
    DisableMask(id_active_object);
    ++id_next_object;
}

void GameEditorController::DuplicateItem() {
    if (id_active_object == 0) return;
    // No finishOpening is needed: if the source is placed, id_next_object has already been set for
    // this map.
    if (GameObject* src = placed(id_active_object)) {
        ObjectChildren* so = identityOf(src);
        GameObject* copy = instantiate(src, levelParent ? levelParent->transform() : nullptr);
        map_current.emplace_back(copy);
        const Vec3 at = src->transform()->position();
        // The shift keeps the copy from lying exactly on its source: one at (10, 20, 0) is copied
        // to (15, 25, 0).
        copy->transform()->setPosition({at.x + 5, at.y + 5, at.z});
        copy->transform()->setLocalRotation(src->transform()->localRotation());
        if (ObjectChildren* oc = identityOf(copy)) {
            // The copy needs its own id before recordOf runs. Under the source's id, the write
            // would replace the source's record.
            oc->idObjectInMap = id_next_object;
            oc->idObject = so ? so->idObject : 0;
            // The copy is a new footprint: it starts with no overlaps of its own.
            if (CheckCollision* cc = oc->objectCollision.get()) cc->listCollision.clear();
            oc->ActiveMask();
            oc->ActiveScaleRotateObject();
            if (CheckCollision* cc = oc->objectCollision.get()) cc->isSelect = true;
        }
        wire(copy);
        const ObjectMapInfo r = recordOf(copy);
        id_active_object = id_next_object;
        ++id_next_object;
        GameDataEditorMode::WriteLevelMapEditor(r, GameDataEditorMode::id_level_current);
        ActiveBtn(true);
        ActiveBtnRotate(isFlip(r.idClassified));
    }
    DisableMask(id_active_object);
}

void GameEditorController::DeleteItem() {
    if (id_active_object == 0) return;
    for (size_t k = 0; k < map_current.size(); ++k) {
        GameObject* g = map_current[k].get();
        ObjectChildren* oc = identityOf(g);
        if (!oc || oc->idObjectInMap != id_active_object) continue;
        // The name is read while the object is still in place; the overlap lists of the others are
        // cleaned by it after the object is retired.
        const std::string name = oc->GetNameCollision();
        // A tombstone keeps the id occupied in the file, and continueOpening skips it on the next
        // opening.
        GameDataEditorMode::WriteLevelMapEditor(ObjectMapInfo::tombstone(oc->idObjectInMap),
                                                GameDataEditorMode::id_level_current);
        if (isFlip(oc->idObject)) ActiveBtnRotate(false);
        ActiveBtn(false);
        retire(g);
        // Erasing inside the loop is fine because the method returns without advancing k.
        // id_active_object keeps the deleted id, which no longer matches a placed object, so
        // further edits find nothing to act on.
        map_current.erase(map_current.begin() + static_cast<std::ptrdiff_t>(k));
        // A destroyed footprint reports no end of its overlaps: the others forget it here.
        for (const Ref<GameObject>& other : map_current)
            if (ObjectChildren* o = other ? identityOf(other.get()) : nullptr) o->RemoveNameObjectDestroy(name);
        for (const Ref<GameObject>& d : dolls)
            if (ObjectChildren* o = d ? identityOf(d.get()) : nullptr) {
                o->RemoveNameObjectDestroy(name);
                o->DisableSelect();
            }
        return;
    }
}

void GameEditorController::AddDoll(int32_t id) {
    // Checked before the old doll is retired, so a bad id leaves the current doll standing.
    if (id < 0 || id >= static_cast<int32_t>(list_doll.size()) || !list_doll[static_cast<size_t>(id)]) {
        log::error("Editor: no doll template " + std::to_string(id));
        return;
    }
    std::string oldName;
    for (const Ref<GameObject>& d : dolls) {
        if (!d) continue;
        // The first child's name is what other objects are told to forget below, so it is taken
        // before the doll goes.
        if (d->transform()->childCount() > 0) oldName = d->transform()->getChild(0)->gameObject()->name;
        retire(d.get());
    }
    dolls.clear();
    // The new doll stands where the record says it is: the centre of the view.
    const Vec3 at = centre();
    makeDoll(id, {at.x, at.y, 0});
    LevelEditor r;
    // Starting from the stored record keeps the fields not set below. If the map has no record
    // yet, a default one is filled in and written.
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor())
        if (e.id == idLevelCurrent) r = e;
    r.id = idLevelCurrent;
    r.isDelete = false;
    r.name = nameLevelCurrent;
    r.bestScore = bestScore;
    r.doll = static_cast<ObjectDoll>(id);
    r.canPlay = !GetFlagCollider();
    r.posDoll = {at.x, at.y, 0};
    // A fixed view, not derived from the doll; SaveDataLevel later replaces it with one centred on
    // the doll.
    r.posCamera = {0, 20, -10};
    GameDataEditorMode::WriteLevelEditor(r);
    if (!oldName.empty())
        for (const Ref<GameObject>& g : map_current)
            if (ObjectChildren* o = g ? identityOf(g.get()) : nullptr) o->RemoveNameObjectDestroy(oldName);
}

void GameEditorController::RotateItem() {
    if (id_active_object == 0) {
        log::info("Rotate: no object selected (" + std::to_string(id_active_object) + ")");
        return;
    }
    GameObject* g = placed(id_active_object);
    // placed() may give null, which identityOf passes on. Items other than the fan and the saw are
    // left unturned.
    ObjectChildren* oc = identityOf(g);
    if (!oc) return;
    if (oc->idObject == kFanItem) oc->RotateQuat();
    else if (oc->idObject == kSawItem) oc->RotateSaw();
}

bool GameEditorController::GetFlagCollider() {
    // One overlapping object or doll is enough for true, and the map record's canPlay is the
    // negation of this.
    for (const Ref<GameObject>& g : map_current)
        if (ObjectChildren* oc = g ? identityOf(g.get()) : nullptr; oc && oc->GetFlagCollision()) return true;
    for (const Ref<GameObject>& d : dolls)
        if (ObjectChildren* oc = d ? identityOf(d.get()) : nullptr; oc && oc->GetFlagCollision()) return true;
    return false;
}

// ---------------- saving ----------------

void GameEditorController::BoundLevel() {
    for (const Ref<GameObject>& g : map_current) {
        ObjectChildren* oc = g ? identityOf(g.get()) : nullptr;
        if (!oc) continue;
        // The edges start from the values the fields already hold and only move outward. With
        // boundXMax at 10, an object spanning 4 to 12 moves it to 12 and leaves a boundXMin of -10
        // alone. The doll is not counted.
        float x0, x1, y0, y1;
        oc->bounds(x0, x1, y0, y1);
        if (x0 <= boundXMin) boundXMin = x0;
        if (x1 >= boundXMax) boundXMax = x1;
        if (y0 <= boundYmin) boundYmin = y0;
        if (y1 >= boundYMax) boundYMax = y1;
    }
    log::info("Bounds " + std::to_string(boundXMin) + " " + std::to_string(boundXMax) + " " + std::to_string(boundYmin) +
              " " + std::to_string(boundYMax));
}

void GameEditorController::SaveDataMap() {
    // Rebuilt from the live scene on each save. Deleted objects are absent here because DeleteItem
    // has already written their tombstones.
    pendingObjects_.clear();
    for (const Ref<GameObject>& g : map_current)
        if (g && identityOf(g.get())) pendingObjects_.push_back(recordOf(g.get()));
}

void GameEditorController::SaveDataLevel() {
    // Stays false when the map has no live record, and SaveGame then commits without one.
    pendingHasRecord_ = false;
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor()) {
        if (e.isDelete || e.id != GameDataEditorMode::id_level_current) continue;
        LevelEditor r = e;
        r.canPlay = !GetFlagCollider();
        // Without a doll in the scene the stored position is kept. The camera takes the doll's x
        // and y at depth -10, so a doll at (3, 7, 0) gives (3, 7, -10).
        const Vec3 d = doll() ? doll()->transform()->position() : e.posDoll;
        r.posDoll = d;
        r.posCamera = {d.x, d.y, -10};
        pendingRecord_ = r;
        pendingHasRecord_ = true;
    }
}

void GameEditorController::SreenShotLevel() {
    // Masks and selection go off and the background on before the picture is taken, so the
    // thumbnail shows the map without editing marks.
    DisableMask(-1);
    if (bg) bg->setActive(true);
}

void GameEditorController::SaveGame() {
    // Objects still queued would be missing from the bounds and the thumbnail. The bounds must
    // also be known before the screenshot, which is framed by them.
    finishOpening();
    BoundLevel();
    SaveDataMap();
    SaveDataLevel();
    SreenShotLevel();
    Image png;
    // Without a screenshot handle no picture is taken, and the background switched on by
    // SreenShotLevel is switched off again here.
    if (ScreenshotHandle* s = screenshot.get())
        png = s->ScreenShot(250, 250, GameDataEditorMode::id_level_current, boundXMin, boundXMax, boundYmin, boundYMax);
    else if (bg)
        bg->setActive(false);
    GameDataEditorMode::Save save(GameDataEditorMode::id_level_current);
    // These replace records by id, since wholeObjectFile is not called; tombstones and skipped
    // records in the file survive the save.
    save.objects(pendingObjects_);
    if (pendingHasRecord_) save.record(pendingRecord_);
    save.thumbnail(std::move(png));
    const bool ok = save.commit();
    OnSaved(ok);
}

}  // namespace td
