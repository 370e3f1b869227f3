/*
 * Takes prefab JSON through loading, copying, saving and refusal, with one reflected component
 * that carries the field kinds under test. A document becomes a template, straight from text or by
 * path through Resources, and instantiate makes a live copy with its inner references mapped anew.
 * The World and the content root are shared by the whole process, so each test opens a scene
 * first, and a test that moves the root must move it away again before deleting its folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"

namespace td {

// The defaults of speed, count and flag differ from the values in kDoll, so a field that was not
// read shows up.
class Linker : public Component {
    TD_COMPONENT(Linker, Component)
public:
    float speed = 1;
    int count = 0;
    bool flag = false;
    std::string label;
    Vec3 offset{0, 0, 0};
    Color tint;
    Ref<GameObject> target;
    Ref<Linker> peer;
    std::vector<Ref<GameObject>> parts;
    static void reflect(TypeBuilder<Linker>& t) {
        t.field("speed", &Linker::speed)
            .field("count", &Linker::count)
            .field("flag", &Linker::flag)
            .field("label", &Linker::label)
            .field("offset", &Linker::offset)
            .field("tint", &Linker::tint)
            .field("target", &Linker::target)
            .field("peer", &Linker::peer)
            .field("parts", &Linker::parts);
    }
};
TD_REGISTER_COMPONENT(Linker)

namespace {

// References are written as paths: from the root component, "." is Doll itself and "Hip/Spine" its
// grandchild. "peer" also names an object, but its field type makes it the Linker on that object.
const char* kDoll = R"({
  "name": "Doll", "position": [1, 2], "rotation": 90,
  "components": [{"type": "Linker", "speed": 2.5, "count": 3, "flag": true, "label": "hi",
                  "offset": [1, 2, 3], "tint": "#ff000080", "target": "Hip/Spine",
                  "peer": "Hip", "parts": [".", "Hip", "Hip/Spine"]}],
  "children": [
    {"name": "Hip", "components": [{"type": "Linker", "target": "."}],
     "children": [{"name": "Spine", "scale": [2, 2], "active": false}]}
  ]
})";

class PrefabTest : public ::testing::Test {
protected:
    void SetUp() override { World::get().newScene("Test"); }
};

TEST_F(PrefabTest, LoadsFieldsAndReferencesInsideTheTree) {
    GameObject* t = Prefab::fromText(kDoll, "doll.json");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isLive());
    auto* l = t->getComponent<Linker>();
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->speed, 2.5f);
    EXPECT_EQ(l->count, 3);
    EXPECT_TRUE(l->flag);
    EXPECT_EQ(l->label, "hi");
    EXPECT_EQ(l->offset, Vec3(1, 2, 3));
    // The last byte of the colour is alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance.
    EXPECT_NEAR(l->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(l->target.get(), t->find("Hip/Spine"));
    EXPECT_EQ(l->peer.get(), t->find("Hip")->getComponent<Linker>());
    ASSERT_EQ(l->parts.size(), 3u);
    EXPECT_EQ(l->parts[0].get(), t);
    EXPECT_FALSE(t->find("Hip/Spine")->activeSelf());
    EXPECT_NEAR(t->transform()->localEulerZ(), 90, 1e-3);
}

TEST_F(PrefabTest, CopyPointsInsideTheCopyAndKeepsOutsideReferences) {
    GameObject* t = Prefab::fromText(kDoll, "doll.json");
    ASSERT_NE(t, nullptr);
    GameObject* outside = createObject("Outside");
    // Set on the template before copying, so that one reference leads out of the tree. The copy
    // must keep it while the inner ones move to the copy's own objects.
    t->find("Hip")->getComponent<Linker>()->target = outside;

    GameObject* copy = instantiate(t);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isLive());
    EXPECT_EQ(copy->name, "Doll(Clone)");
    auto* l = copy->getComponent<Linker>();
    EXPECT_EQ(l->target.get(), copy->find("Hip/Spine"));
    EXPECT_EQ(l->peer.get(), copy->find("Hip")->getComponent<Linker>());
    EXPECT_EQ(l->parts[2].get(), copy->find("Hip/Spine"));
    EXPECT_EQ(copy->find("Hip")->getComponent<Linker>()->target.get(), outside);
    EXPECT_TRUE(l->awakened());
    EXPECT_FALSE(copy->find("Hip/Spine")->activeSelf());

    // A copy of the live copy remaps into the second copy.
    GameObject* second = instantiate(copy, Vec3(5, 0, 0), rotationZ(0));
    // The mapping must go by the tree being copied; one based on the original template would leave
    // this reference pointing into the first copy.
    EXPECT_EQ(second->getComponent<Linker>()->target.get(), second->find("Hip/Spine"));
    EXPECT_NEAR(second->transform()->position().x, 5, 1e-4);
}

TEST_F(PrefabTest, BadDocumentsNameTheFileAndPlaceAndLeaveNoObject) {
    struct Case {
        const char* doc;
        const char* expect;
    };
    // Places are paths of keys and indexes: /children/0/components/0/target is the target of the
    // first child's first component. In the first case the parser takes the n at column 3 for the
    // start of null and stops at the o in column 4.
    const Case cases[] = {
        {"{ not json", "bad.json is not JSON (parse error at line 1, column 4"},
        {R"({"components": [{"type": "Nope"}]})", "bad.json: /components/0/type: unknown component \"Nope\""},
        {R"({"components": [{"type": "Linker", "sped": 1}]})", "bad.json: /components/0/sped: unknown field"},
        {R"({"components": [{"type": "Linker", "speed": "fast"}]})", "/components/0/speed: expects a number"},
        {R"({"components": [{"type": "Linker", "count": 1.5}]})", "/components/0/count: expects an integer"},
        {R"({"children": [{"components": [{"type": "Linker", "target": "Missing"}]}]})",
         "/children/0/components/0/target: no object at \"Missing\""},
        {R"({"position": "here"})", "bad.json: /position: expects"},
        {R"({"colour": 1})", "bad.json: /colour: unknown key"},
    };
    // A saved or imported map nested far deeper than any object tree: refused before it is built.
    std::string deep;
    // Each round opens an object and an array, so 5000 rounds make 10000 levels, and the innermost
    // object adds one more.
    for (int i = 0; i < 5000; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 5000; ++i) deep += "]}";
    {
        LogCapture log;
        EXPECT_EQ(Prefab::fromText(deep, "bad.json"), nullptr);
        EXPECT_TRUE(log.contains("bad.json is nested deeper than 128 levels"));
    }
    for (const auto& c : cases) {
        LogCapture log;
        // Counted anew for each case, so that objects left behind by a refused document are blamed
        // on the right one.
        size_t before = World::get().templateScene()->allObjects().size();
        EXPECT_EQ(Prefab::fromText(c.doc, "bad.json"), nullptr) << c.doc;
        EXPECT_TRUE(log.contains(c.expect)) << c.doc << " -> " << (log.lines().empty() ? "" : log.lines()[0].text);
        EXPECT_EQ(World::get().templateScene()->allObjects().size(), before);
    }
}

TEST_F(PrefabTest, ResourcesLoadByPathNestAndRefuseEscapes) {
    auto dir = std::filesystem::temp_directory_path() / ("td_prefab_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "prefabs" / "Item");
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(dir / "prefabs" / "Item" / "Item6.json") << kDoll;
    // Holder uses Item6 twice: as a child with its own objects and the name Inner in place of
    // Doll, and as a reference value that leads to the shared template.
    std::ofstream(dir / "prefabs" / "Item" / "Holder.json")
        << R"({"name": "Holder", "children": [{"prefab": "Item/Item6", "name": "Inner", "position": [4, 0]}],
              "components": [{"type": "Linker", "target": {"prefab": "Item/Item6"}}]})";
    Resources::setContentRoot(dir);

    GameObject* item = Resources::load("Item/Item6");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Resources::load("Item/Item6"), item);  // cached
    GameObject* holder = Resources::load("Item/Holder");
    ASSERT_NE(holder, nullptr);
    GameObject* inner = holder->find("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->find("Hip/Spine"), nullptr);
    // Paths in a nested prefab still count from that prefab's own root, although the object now
    // sits at Inner/Hip/Spine.
    EXPECT_EQ(inner->getComponent<Linker>()->target.get(), inner->find("Hip/Spine"));
    EXPECT_EQ(holder->getComponent<Linker>()->target.get(), item);

    LogCapture log;
    EXPECT_EQ(Resources::load("../secret"), nullptr);
    EXPECT_EQ(Resources::load("Item/Missing"), nullptr);
    EXPECT_EQ(Resources::load("Item/Missing"), nullptr);
    // Three loads fail but only two errors are due: one for the path that climbs out, one for the
    // missing file.
    EXPECT_EQ(log.errorCount(), 2);  // the missing one is reported once

    auto dump = Prefab::toJson(holder);
    EXPECT_EQ(dump["components"][0]["target"]["prefab"], "Item/Item6");
    EXPECT_EQ(dump["children"][0]["name"], "Inner");

    Resources::setContentRoot({});
    std::filesystem::remove_all(dir);
}

// Parsed files outlive a world reset (templates do not); an edited file must never
// come back as its old self, nor a broken edit as the last good one.
TEST_F(PrefabTest, ResourcesReadAnEditedFileAfreshAfterAReset) {
    auto dir = std::filesystem::temp_directory_path() / ("td_prefab_edit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "prefabs");
    const auto file = dir / "prefabs" / "Thing.json";
    auto write = [&](const std::string& text) { std::ofstream(file, std::ios::trunc) << text; };
    // The reset drops the cached template, which would otherwise hide an edit, so load must build
    // the object again. A result of -1 means that nothing loaded; none of the texts uses that
    // speed.
    auto speedAfterReset = [&]() -> float {
        World::get().reset();
        World::get().newScene("Test");
        GameObject* t = Resources::load("Thing");
        return t ? t->getComponent<Linker>()->speed : -1;
    };
    Resources::setContentRoot(dir);
    write(R"({"name": "Thing", "components": [{"type": "Linker", "speed": 2}]})");
    EXPECT_FLOAT_EQ(speedAfterReset(), 2);
    EXPECT_FLOAT_EQ(speedAfterReset(), 2);  // unchanged: the same content again
    write(R"({"name": "Thing", "components": [{"type": "Linker", "speed": 7}]})");  // same length
    EXPECT_FLOAT_EQ(speedAfterReset(), 7);
    {
        LogCapture log;
        // Twenty characters end inside the key after the name, so the text is broken. It is cut
        // from the version loaded last, so a stale answer would be 7 instead of -1.
        write(std::string(R"({"name": "Thing", "components": [{"type": "Linker", "speed": 7}]})").substr(0, 20));
        EXPECT_FLOAT_EQ(speedAfterReset(), -1);
        EXPECT_TRUE(log.contains("prefabs/Thing.json is not JSON"));
    }
    // A refusal must not stick either: once the file is whole again, the next reset brings it
    // back.
    write(R"({"name": "Thing", "components": [{"type": "Linker", "speed": 3}]})");
    EXPECT_FLOAT_EQ(speedAfterReset(), 3);
    Resources::setContentRoot({});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td
