/*
 * Checks prefabs that are written as edits of another prefab: removals, overrides, added
 * components and added children. The fixture writes a base doll to a temporary content root, and
 * the tests add variant files beside it and load them through Resources or from text. Good
 * variants are compared with the tree they should produce, and the base must stay as it was. Bad
 * ones must return null, log the file and the place in the JSON, and leave the number of template
 * objects unchanged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"

namespace td {

// Supplies text, a colour, a number and a reference for overrides to change. The order value tells
// the three children named "rrr" apart once some are removed or renamed.
class Tinter : public Component {
    TD_COMPONENT(Tinter, Component)
public:
    std::string sprite = "circle";
    Color color;
    int order = 0;
    Ref<GameObject> aim;
    static void reflect(TypeBuilder<Tinter>& t) {
        t.field("sprite", &Tinter::sprite).field("color", &Tinter::color).field("order", &Tinter::order).field("aim", &Tinter::aim);
    }
};
TD_REGISTER_COMPONENT(Tinter)

class Weight : public Component {
    // With a second component type, Hip can carry two components, so an override has to say which
    // one it means.
    TD_COMPONENT(Weight, Component)
public:
    // The Weight on Hip gives no mass and keeps this 1, while the root has 2 and Leg has 3. The
    // values differ so that an edit landing on the wrong object is noticed.
    float mass = 1;
    static void reflect(TypeBuilder<Weight>& t) { t.field("mass", &Weight::mass); }
};
TD_REGISTER_COMPONENT(Weight)

namespace {

// A small doll: repeated child names, as the real dolls have ("rrr" outlines).
const char* kBase = R"({
  "name": "Base",
  "components": [{"type": "Weight", "mass": 2}],
  "children": [
    {"name": "Hip", "position": [0, 1],
     "components": [{"type": "Tinter", "sprite": "box", "aim": "Hip/Leg"}, {"type": "Weight"}],
     "children": [
       {"name": "rrr", "components": [{"type": "Tinter", "order": 1}]},
       {"name": "rrr", "components": [{"type": "Tinter", "order": 2}]},
       {"name": "Leg", "position": [0, -1], "components": [{"type": "Weight", "mass": 3}]},
       {"name": "rrr", "components": [{"type": "Tinter", "order": 3}]}
     ]},
    {"name": "Tail"}
  ]
})";

class PrefabVariantTest : public ::testing::Test {
protected:
    // The process id in the name separates runs that share the temporary folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("td_variant_" + std::to_string(::getpid()));

    void SetUp() override {
        World::get().newScene("Test");
        // The folder must exist before put is called, because opening a file stream does not
        // create folders.
        std::filesystem::create_directories(dir / "prefabs" / "V");
        put("V/Base", kBase);
        Resources::setContentRoot(dir);
    }
    void TearDown() override {
        // Clears the global root before its folder goes away, so that no later test looks there.
        Resources::setContentRoot({});
        std::filesystem::remove_all(dir);
    }
    // Takes the path as Resources::load does, without "prefabs" or the extension. The stream
    // closes when the statement ends, so the file can be loaded right after the call.
    void put(const std::string& path, const std::string& text) {
        std::ofstream(dir / "prefabs" / (path + ".json")) << text;
    }
    // Turns a tree into text so that two trees can be compared in one check. The indent puts
    // values on separate lines, which makes a mismatch easier to find.
    static std::string dump(const GameObject* g) { return Prefab::toJson(g).dump(1); }
};

// Uses every kind of edit in one variant and compares the result with the same tree written
// without a base.
TEST_F(PrefabVariantTest, VariantLoadsToTheTreeItsWholeFormDescribes) {
    // Under Hip the base has rrr, rrr, Leg, rrr. Removing rrr[1] leaves rrr, Leg, rrr; the last
    // becomes Outline, and Belt and Buckle go in at index 1, giving rrr, Belt, Buckle, Leg,
    // Outline. Hip has two override entries because one entry names one component.
    put("V/Variant", R"({
      "prefab": "V/Base", "name": "Variant",
      "removeChildren": ["Hip/rrr[1]", "Tail"],
      "overrides": [
        {"path": ".", "component": "Weight", "fields": {"mass": 5}},
        {"path": "Hip", "position": [0, 2], "component": "Tinter", "fields": {"color": "#ff0000", "aim": "Hip/Outline"}},
        {"path": "Hip", "component": "Weight", "fields": {"enabled": false}},
        {"path": "Hip/rrr[2]", "name": "Outline", "scale": 2},
        {"path": "Hip/Leg", "active": false}
      ],
      "addComponents": [{"path": "Hip/Leg", "components": [{"type": "Tinter", "sprite": "leg"}]}],
      "addChildren": [
        {"path": "Hip", "index": 1, "children": [{"name": "Belt"}, {"name": "Buckle"}]},
        {"path": "Hip/Leg", "children": [{"name": "Foot", "components": [{"type": "Tinter", "aim": "Hip/Belt"}]}]}
      ],
      "children": [{"name": "Hat"}]
    })");
    // The same tree written out whole. Edit paths name objects of the base as it was
    // ("Hip/rrr[2]" is its third "rrr"); references name the finished tree ("Hip/Outline").
    const char* whole = R"({
      "name": "Variant",
      "components": [{"type": "Weight", "mass": 5}],
      "children": [
        {"name": "Hip", "position": [0, 2],
         "components": [{"type": "Tinter", "sprite": "box", "color": "#ff0000", "aim": "Hip/Outline"},
                        {"type": "Weight", "enabled": false}],
         "children": [
           {"name": "rrr", "components": [{"type": "Tinter", "order": 1}]},
           {"name": "Belt"}, {"name": "Buckle"},
           {"name": "Leg", "position": [0, -1], "active": false,
            "components": [{"type": "Weight", "mass": 3}, {"type": "Tinter", "sprite": "leg"}],
            "children": [{"name": "Foot", "components": [{"type": "Tinter", "aim": "Hip/Belt"}]}]},
           {"name": "Outline", "scale": 2, "components": [{"type": "Tinter", "order": 3}]}
         ]},
        {"name": "Hat"}
      ]
    })";
    LogCapture log;
    GameObject* v = Resources::load("V/Variant");
    // On failure this prints the first captured line, which gives the reason for the null. The
    // check for an empty list is needed because there may be no line to index.
    ASSERT_NE(v, nullptr) << (log.lines().empty() ? "" : log.lines()[0].text);
    GameObject* w = Prefab::fromText(whole, "whole.json");
    ASSERT_NE(w, nullptr);
    // The dumps hold names, child order, components and field values, so a child inserted one
    // place off makes them differ.
    EXPECT_EQ(dump(v), dump(w));
    // The base's own reference was remapped into the variant's copy.
    EXPECT_EQ(v->find("Hip")->getComponent<Tinter>()->aim.get(), v->find("Hip/Outline"));
    // The base template itself is untouched.
    GameObject* base = Resources::load("V/Base");
    // These are the base's own numbers. The variant ended with five children under Hip and a mass
    // of 5, so an edit that reached the shared template would show here.
    EXPECT_EQ(base->find("Hip")->transform()->childCount(), 4);
    EXPECT_EQ(base->getComponent<Weight>()->mass, 2);
}

// The top variant says "Hip/Knee", a name that exists only after the middle one has renamed Leg.
// Its paths therefore have to be looked up in the tree the middle variant loads to, not in the
// first base.
TEST_F(PrefabVariantTest, VariantsOfVariantsEditTheTreeTheirBaseLoadsTo) {
    put("V/Mid", R"({"prefab": "V/Base", "name": "Mid", "removeChildren": ["Tail"],
                     "overrides": [{"path": "Hip/Leg", "name": "Knee"}]})");
    put("V/Top", R"({"prefab": "V/Mid", "name": "Top",
                     "overrides": [{"path": "Hip/Knee", "component": "Weight", "fields": {"mass": 9}}],
                     "addChildren": [{"path": "Hip/Knee", "children": [{"name": "Toe"}]}]})");
    GameObject* top = Resources::load("V/Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->find("Tail"), nullptr);
    ASSERT_NE(top->find("Hip/Knee/Toe"), nullptr);
    EXPECT_EQ(top->find("Hip/Knee")->getComponent<Weight>()->mass, 9);
    // The 3 comes from Leg in the first base. Finding 9 here would mean that the top variant had
    // edited its base instead of a copy.
    EXPECT_EQ(Resources::load("V/Mid")->find("Hip/Knee")->getComponent<Weight>()->mass, 3);

    // Repeated and nested removals remove the outermost once.
    put("V/Bare", R"({"prefab": "V/Base", "removeChildren": ["Hip/Leg", "Hip", "Hip", "Hip/rrr[2]"]})");
    GameObject* bare = Resources::load("V/Bare");
    ASSERT_NE(bare, nullptr);
    // Hip takes its whole subtree with it, so just Tail is left. Listing Hip twice, or naming
    // children inside it as well, is not an error.
    EXPECT_EQ(bare->transform()->childCount(), 1);
    EXPECT_NE(bare->find("Tail"), nullptr);

    // A nested prefab node deep in a tree is a variant too; its paths start at that node.
    put("V/Holder", R"({"name": "Holder", "children": [{"name": "Slot", "children": [
                         {"prefab": "V/Top", "name": "Rider", "overrides": [{"path": "Hip", "position": [4, 0]}]}]}]})");
    GameObject* holder = Resources::load("V/Holder");
    ASSERT_NE(holder, nullptr);
    // Hip is found from Rider, the node that names the prefab, and not from Holder. Its x goes
    // from 0 in the base to 4.
    EXPECT_NEAR(holder->find("Slot/Rider/Hip")->transform()->localPosition().x, 4, 1e-6);
}

TEST_F(PrefabVariantTest, BadVariantsNameTheFileAndPlaceAndLeaveNoObject) {
    // These two name each other as base, so loading either one comes back to itself.
    put("V/LoopA", R"({"prefab": "V/LoopB"})");
    put("V/LoopB", R"({"prefab": "V/LoopA"})");
    // Here the loop runs through a child node and not through the base, so following bases alone
    // would not find it.
    put("V/Self", R"({"name": "Self", "children": [{"prefab": "V/Self"}]})");
    struct Case {
        const char* doc;
        const char* expect;
    };
    // Indices count from 0: rrr[3] asks for a fourth "rrr" where there are three, and "index": 1
    // asks for a second Weight on Hip, which has one. An override below a removed object is an
    // error, unlike a repeated removal. For loops, the message names the file in which the chain
    // closes, not the document that started the load.
    const Case cases[] = {
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip/Arm", "position": [1, 1]}]})",
         "bad.json: /overrides/0/path: no child at \"Hip/Arm\" in the base"},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip/rrr[3]", "name": "x"}]})",
         "bad.json: /overrides/0/path: no child at \"Hip/rrr[3]\""},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip", "component": "Wobble", "fields": {}}]})",
         "bad.json: /overrides/0/component: unknown component \"Wobble\""},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Tail", "component": "Weight", "fields": {"mass": 1}}]})",
         "bad.json: /overrides/0/component: \"Tail\" has no Weight"},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip", "component": "Weight", "index": 1, "fields": {}}]})",
         "/overrides/0/component: \"Hip\" has no Weight number 1"},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip", "component": "Weight", "fields": {"mas": 1}}]})",
         "bad.json: /overrides/0/fields/mas: unknown field of Weight"},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip", "component": "Weight", "fields": {"mass": "x"}}]})",
         "bad.json: /overrides/0/fields/mass: expects a number"},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip", "fields": {"mass": 1}}]})",
         "bad.json: /overrides/0: \"fields\" need a \"component\""},
        {R"({"prefab": "V/Base", "overrides": [{"path": "Hip", "colour": 1}]})", "bad.json: /overrides/0/colour: unknown key"},
        {R"({"prefab": "V/Base", "overrides": [{"position": [0, 0]}]})", "bad.json: /overrides/0/path: expects a child path"},
        {R"({"prefab": "V/Base", "removeChildren": ["Hip"], "overrides": [{"path": "Hip/Leg", "active": false}]})",
         "bad.json: /overrides/0/path: \"Hip/Leg\" is removed by this variant"},
        {R"({"prefab": "V/Base", "removeChildren": ["Hip/Nope"]})", "bad.json: /removeChildren/0: no child at \"Hip/Nope\""},
        {R"({"prefab": "V/Base", "removeChildren": ["."]})", "bad.json: /removeChildren/0: the root itself cannot be removed"},
        {R"({"prefab": "V/Base", "addChildren": [{"path": "Nope", "children": []}]})",
         "bad.json: /addChildren/0/path: no child at \"Nope\""},
        {R"({"prefab": "V/Base", "addComponents": [{"path": "Hip", "components": [{"type": "Wobble"}]}]})",
         "bad.json: /addComponents/0/components/0/type: unknown component \"Wobble\""},
        {R"({"prefab": "V/Base", "overrides": {}})", "bad.json: /overrides: expects a list"},
        {R"({"name": "Plain", "overrides": []})", "bad.json: /overrides: only a node naming a \"prefab\" may have overrides"},
        {R"({"prefab": "V/Missing"})", "bad.json: /prefab: cannot load \"V/Missing\""},
        {R"({"children": [{"prefab": "V/Missing"}]})", "bad.json: /children/0/prefab: cannot load \"V/Missing\""},
        {R"({"prefab": "V/LoopA"})", "prefabs/V/LoopB.json: /prefab: variant chain loops: V/LoopA -> V/LoopB -> V/LoopA"},
        {R"({"prefab": "V/Self"})", "prefabs/V/Self.json: /children/0/prefab: variant chain loops: V/Self -> V/Self"},
    };
    ASSERT_NE(Resources::load("V/Base"), nullptr);  // cached once, so the counts below compare
    for (const auto& c : cases) {
        // A new capture for each case keeps a message from an earlier document from satisfying the
        // check for this one.
        LogCapture log;
        size_t before = World::get().templateScene()->allObjects().size();
        EXPECT_EQ(Prefab::fromText(c.doc, "bad.json"), nullptr) << c.doc;
        EXPECT_TRUE(log.contains(c.expect)) << c.doc << "\n -> " << (log.lines().empty() ? "" : log.lines()[0].text);
        // The copy of the base that a failing variant was working on must be gone too, not just
        // the objects its own text describes.
        EXPECT_EQ(World::get().templateScene()->allObjects().size(), before) << c.doc;
    }
    // The game goes on: the loops stay unloaded, everything else still loads.
    EXPECT_EQ(Resources::load("V/LoopA"), nullptr);
    EXPECT_EQ(Resources::load("V/LoopB"), nullptr);
    EXPECT_NE(Resources::load("V/Base"), nullptr);
}

}  // namespace
}  // namespace td
