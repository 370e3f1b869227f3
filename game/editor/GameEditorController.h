#pragma once
// The editor scene's owner of the map being edited: opens a saved map (the doll and every
// stored object), places objects from the palette, duplicates and deletes the selected
// object, swaps the doll, keeps at most one object selected with the editor's buttons in
// step, says whether the map may be played (no overlaps) and saves it: objects, map record
// and thumbnail as one change. Editing costs nothing. docs/editor.md.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/editor/EditorHost.h"
#include "game/editor/EditorRecords.h"
#include "game/editor/GameDataEditorMode.h"

namespace td {

class ObjectChildren;
class ScreenshotHandle;

class GameEditorController : public Component, public EditorHost {
    TD_COMPONENT(GameEditorController, Component)
public:
    static inline GameEditorController* instate = nullptr;
    // Item ids with a direction the rotate button flips.
    static constexpr int32_t kSawItem = 6;
    static constexpr int32_t kFanItem = 11;
    // Seconds a frame may spend rasterising sprites at new sizes while the editor is shown.
    static constexpr double kRasterBudget = 0.001;

    // Scene settings.
    Ref<GameObject> centePoint;   // the editing view's centre: new objects go there
    Ref<GameObject> levelParent;  // the doll and every placed object go under it
    std::vector<Ref<GameObject>> items;     // item templates by item id
    std::vector<Ref<GameObject>> list_doll;  // doll templates by ObjectDoll value
    Ref<GameObject> mainCamera;
    Ref<GameObject> bg;           // switched on for the thumbnail
    Ref<GameObject> uiMainGame;   // the scene's panel switcher
    Ref<ScreenshotHandle> screenshot;

    // Run-time state.
    std::vector<Ref<GameObject>> dolls;
    std::vector<Ref<GameObject>> map_current;
    int32_t idLevelCurrent = 0;
    int64_t bestScore = 0;
    std::string nameLevelCurrent;
    int32_t id_next_object = 1;
    int32_t id_active_object = 0;
    float boundXMin = 0, boundXMax = 0, boundYmin = 0, boundYMax = 0;
    // What the selection asks of the palette's buttons (duplicate and delete; rotate).
    bool btnDuplicateDeleteShown = false;
    bool btnRotateShown = false;
    // Raised when the buttons' state changes, with the two flags above.
    Event<bool, bool> OnButtonsChanged;
    // Raised after a save (true when every file was written).
    Event<bool> OnSaved;
    // Raised when a map played from the editor is opened again on the way back: the scene's
    // panels switch from the gallery to the palette.
    Event<> OnReopen;

    static void reflect(TypeBuilder<GameEditorController>& t);
    void awake() override;
    void start() override;
    void onDestroy() override;
    // Goes on opening a map: its file is read off the frame, then its objects are placed a
    // millisecond a frame.
    void update() override;
    // Opens the rest of the map now (a save, a new object's id need all of it).
    void finishOpening();
    bool isOpening() const { return mapRead_ || openingNext_ < opening_.size(); }

    void LoadLevelEditor();
    void LoadLevelCurrent(int32_t idLevel, const std::string& name, int64_t score);
    void CreatItem(int32_t id);
    void AddDoll(int32_t id);
    void DuplicateItem();
    void DeleteItem();
    void RotateItem();
    void SaveGame();
    bool GetFlagCollider();
    void DisableMask(int32_t idObject) override;
    void ActiveMask(int32_t idObject);
    void ClickObject(int32_t idObject);
    void ActiveBtn(bool active) override;
    void ActiveBtnRotate(bool active) override;
    void setActiveObject(int32_t id) override { id_active_object = id; }
    void ClearMap();
    void EventClickObject();
    void EventChildrenObject();
    void EventClickObjectDoll();
    void EventChildrenObjectDoll();

    // The save's steps.
    void BoundLevel();
    void SaveDataMap();
    void SaveDataLevel();
    void SreenShotLevel();

    // The templates as lists the palette builds on (a missing template is null).
    std::vector<GameObject*> itemTemplates() const;
    std::vector<GameObject*> dollTemplates() const;
    // The live doll (the first of `dolls`), or null.
    GameObject* doll() const;
    ObjectChildren* identityOf(GameObject* g) const;
    // The placed object with that object id, or null.
    GameObject* placed(int32_t idObject) const;
    // The object record of a placed object as it stands now.
    ObjectMapInfo recordOf(GameObject* g) const;
    // The doll index of the map being edited.
    int32_t dollIndex() const override { return dollIndex_; }

    // What the edit history asks (GameEditorControllerHistory.cpp).
    int32_t activeObject() const override { return id_active_object; }
    bool captureObject(int32_t id, ObjectMapInfo& out) const override;
    bool restoreObject(const ObjectMapInfo& rec, bool write) override;
    bool removeObject(int32_t id) override;
    void flipObject(int32_t id) override;
    Vec3 dollPosition() const override;
    void setDollPosition(Vec3 p) override;

private:
    GameObject* makeDoll(int32_t index, Vec3 at);
    void wire(GameObject* placedObject);
    void wireDoll(GameObject* d);
    Vec3 centre() const;
    bool isFlip(int32_t itemId) const { return itemId == kSawItem || itemId == kFanItem; }

    // Work for the save that is staged and committed together.
    std::vector<ObjectMapInfo> pendingObjects_;
    LevelEditor pendingRecord_;
    bool pendingHasRecord_ = false;
    int32_t dollIndex_ = 0;
    // The records of the map being opened that are not placed yet.
    std::shared_ptr<const GameDataEditorMode::MapRead> mapRead_;  // the map file being read
    std::vector<ObjectMapInfo> opening_;
    size_t openingNext_ = 0;
    int32_t openingMap_ = 0;
    void startPlacing(bool atOnce);
    void continueOpening(bool first, bool all = false);
};

}  // namespace td
