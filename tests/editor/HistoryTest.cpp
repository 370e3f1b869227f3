// Undo and redo: each edit is undone and redone through the controller's operations, the
// history keeps the last 50, and a new edit drops what was undone.
#include <gtest/gtest.h>

#include <map>

#include "editor/TouchFixture.h"
#include "engine/base/World.h"
#include "game/editor/EditorHistory.h"
#include "game/editor/EditorHost.h"

namespace td::historytest {

// A controller of plain records: what the history asks of it, and a log of the writes the
// controller's own operations would make.
struct RecordHost : EditorHost {
    std::map<int32_t, ObjectMapInfo> placed;
    std::vector<std::string> writes;
    int32_t active = 0, next = 1, doll = 0;
    Vec3 dollAt{0, 0, 0};

    void setActiveObject(int32_t id) override { active = id; }
    void DisableMask(int32_t) override {}
    void ActiveBtn(bool) override {}
    void ActiveBtnRotate(bool) override {}
    void CreatItem(int32_t item) override {
        ObjectMapInfo r;
        r.idObject = next++;
        r.idClassified = item;
        r.isExist = true;
        placed[r.idObject] = r;
        active = r.idObject;
        writes.push_back("record " + std::to_string(r.idObject));
    }
    void DeleteItem() override {
        if (!placed.erase(active)) return;
        writes.push_back("tombstone " + std::to_string(active));
    }
    void RotateItem() override {
        if (auto it = placed.find(active); it != placed.end()) it->second.sawRotate = -it->second.sawRotate;
    }
    void AddDoll(int32_t id) override {
        doll = id;
        dollAt = {0, 20, 0};
        writes.push_back("map record doll " + std::to_string(id));
    }
    int32_t activeObject() const override { return active; }
    bool captureObject(int32_t id, ObjectMapInfo& out) const override {
        auto it = placed.find(id);
        if (it == placed.end()) return false;
        out = it->second;
        return true;
    }
    bool restoreObject(const ObjectMapInfo& r, bool write) override {
        placed[r.idObject] = r;
        if (write) writes.push_back("record " + std::to_string(r.idObject));
        return true;
    }
    bool removeObject(int32_t id) override {
        active = id;
        DeleteItem();
        return true;
    }
    void flipObject(int32_t id) override {
        active = id;
        RotateItem();
    }
    int32_t dollIndex() const override { return doll; }
    Vec3 dollPosition() const override { return dollAt; }
    void setDollPosition(Vec3 p) override { dollAt = p; }
};

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::get().newScene("HistoryTest");
        World::get().activeScene()->install<EditorHost>(*createObject("Host"), &host);
        history = createObject("History")->addComponent<EditorHistory>();
    }
    RecordHost host;
    EditorHistory* history = nullptr;
};

TEST_F(HistoryTest, CreateAndDeleteUndoThroughTheirOwnWrites) {
    history->CreatItem(3);
    ASSERT_EQ(host.placed.count(1), 1u);
    history->Undo();
    EXPECT_EQ(host.placed.count(1), 0u);
    history->Redo();
    EXPECT_EQ(host.placed.count(1), 1u);  // the same object id comes back, never a new one
    history->DeleteItem();
    EXPECT_EQ(host.placed.count(1), 0u);
    history->Undo();
    EXPECT_EQ(host.placed.at(1).idClassified, 3);
    EXPECT_EQ(host.writes, (std::vector<std::string>{"record 1", "tombstone 1", "record 1", "tombstone 1", "record 1"}));
    EXPECT_EQ(host.next, 2);
}

TEST_F(HistoryTest, MovesFlipsAndDollChangesGoBackAndForth) {
    history->CreatItem(6);
    // A drag of the item's root: the gesture's begin and end bracket the change.
    GameObject* root = createObject("SawRoot");
    root->addComponent<touchtest::TestIdentity>()->id = 1;
    root->addComponent<DragObjectMove>();
    EditorGestures::onBegin(root);
    host.placed.at(1).posObject = {4, 2, 0};
    EditorGestures::onEnd(root);
    host.placed.at(1).sawRotate = 1;
    history->RotateItem();
    EXPECT_EQ(host.placed.at(1).sawRotate, -1);
    history->AddDoll(4);
    EXPECT_EQ(host.doll, 4);
    history->Undo();
    EXPECT_EQ(host.doll, 0);
    EXPECT_EQ(host.dollAt, Vec3(0, 0, 0));
    history->Undo();
    EXPECT_EQ(host.placed.at(1).sawRotate, 1);
    history->Undo();
    EXPECT_EQ(host.placed.at(1).posObject, Vec3(0, 0, 0));
    history->Redo();
    EXPECT_EQ(host.placed.at(1).posObject, Vec3(4, 2, 0));
    // Undoing a move writes nothing: moves reach the file at the next save.
    EXPECT_EQ(host.writes, (std::vector<std::string>{"record 1", "map record doll 4", "map record doll 0"}));
}

TEST_F(HistoryTest, KeepsTheLastFiftyAndANewEditDropsTheUndone) {
    for (int i = 0; i < 60; ++i) history->CreatItem(0);
    EXPECT_EQ(history->size(), EditorHistory::kLimit);
    int undone = 0;
    while (history->Undo()) ++undone;
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(host.placed.size(), 10u);  // the first ten are beyond reach
    history->Redo();
    EXPECT_TRUE(history->canRedo());
    history->CreatItem(1);
    EXPECT_FALSE(history->canRedo());
}

TEST_F(HistoryTest, EditsThatChangeNothingAreNotRemembered) {
    history->DeleteItem();  // nothing selected
    history->RotateItem();
    EXPECT_FALSE(history->canUndo());
}

}  // namespace td::historytest
