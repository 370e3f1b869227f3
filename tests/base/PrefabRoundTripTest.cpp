/*
 * Saves object trees as prefab JSON, loads them back and checks that values, structure and
 * references survive. Keeper supplies fields of many kinds; the table in the first test builds one
 * tree per row, and a shared loop saves, reloads and saves again. The remaining tests look at
 * single rules: infinite numbers, exact rotations, references to templates, references to vanished
 * scene objects and malformed references. Loading starts from printed text, so number formatting
 * and string escaping are tested along with the prefab code.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"

namespace td {

// Giddy is used in the test data because it is not the default: a mood that got lost on the way
// would come back as Calm.
enum class Mood { Calm, Cross, Giddy };

// Holds a member for each kind of value under test. Saving and loading go through reflect, so a
// new member takes part in the round trip only once it is listed there too.
class Keeper : public Component {
    TD_COMPONENT(Keeper, Component)
public:
    float f = 0;
    double d = 0;
    int i = 0;
    int64_t big = 0;
    bool b = false;
    std::string s;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Color c;
    Mood mood = Mood::Calm;
    // References are weak: destroying the target empties them, which the "Gone" object below
    // relies on.
    Ref<GameObject> obj;
    Ref<Keeper> peer;
    std::vector<Ref<GameObject>> list;
    std::vector<float> nums;
    std::vector<std::string> words;
    std::vector<Vec3> points;
    float limit = INFINITY;  // "never", as a joint's break force
    static void reflect(TypeBuilder<Keeper>& t) {
        t.field("f", &Keeper::f)
            .field("d", &Keeper::d)
            .field("i", &Keeper::i)
            .field("big", &Keeper::big)
            .field("b", &Keeper::b)
            .field("s", &Keeper::s)
            .field("v2", &Keeper::v2)
            .field("v3", &Keeper::v3)
            .field("c", &Keeper::c)
            .field("mood", &Keeper::mood)
            .field("obj", &Keeper::obj)
            .field("peer", &Keeper::peer)
            .field("list", &Keeper::list)
            .field("nums", &Keeper::nums)
            .field("words", &Keeper::words)
            .field("points", &Keeper::points)
            .field("limit", &Keeper::limit);
    }
};
TD_REGISTER_COMPONENT(Keeper)

namespace {

GameObject* child(GameObject* parent, const std::string& name) {
    GameObject* g = createObject(name);
    g->transform()->setParent(parent->transform(), false);
    return g;
}

// What a loaded copy must still reach outside its own tree.
struct Reach {
    // Walks from the loaded root to one reference; the result is compared with want by address, so
    // an equal copy of the target would not do.
    std::function<Object*(GameObject* loaded)> got;
    Object* want;
};

// The tree to save, plus the references that leave it. The list is empty for rows whose references
// stay inside.
struct World3 {
    GameObject* root;
    std::vector<Reach> outside;
};

// Finds the first Keeper at a path below g, with "." meaning g itself. Gives null if the path
// leads nowhere; the Reach lambdas use the result unchecked, so their paths must exist.
Keeper* keeper(GameObject* g, const char* path = ".") {
    GameObject* o = g->find(path);
    return o ? o->getComponent<Keeper>() : nullptr;
}

// The build function runs inside the loop, just before its tree is saved. All rows share the scene
// made in SetUp, so trees of earlier rows are still there when a later one is built.
struct Case {
    const char* name;
    std::function<World3()> build;
};

class PrefabRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { World::get().newScene("Test"); }
};

// Saving and loading back gives the same tree: the second save equals the first, and a
// reference that left the tree still reaches the same object.
TEST_F(PrefabRoundTripTest, SaveThenLoadGivesAnEqualTree) {
    const Case cases[] = {
        {"plain fields of each kind",
         [] {
             GameObject* r = createObject("Root");
             auto* k = r->addComponent<Keeper>();
             // 0.1 and 1/3 have no exact binary form, so the text needs enough digits to give back
             // the same bits.
             k->f = 0.1f;
             k->d = 1.0 / 3.0;
             k->i = -7;
             // Needs more than 32 bits; the cast comes first because shifting a plain int by 40 is
             // undefined.
             k->big = int64_t(1) << 40;
             k->b = true;
             // The quote needs escaping in JSON, and the last word brings in characters outside
             // ASCII.
             k->s = "quote \" slash / ünï";
             k->v2 = {1.5f, -2.25f};
             k->v3 = {1e-7f, 3e6f, -0.3f};
             k->c = {0.3f, 0.123f, 1, 0.5f};  // not a multiple of 1/255
             k->mood = Mood::Giddy;
             return World3{r, {}};
         }},
        {"header of every node, nested children, disabled component",
         [] {
             GameObject* r = createObject("Root");
             r->tag = "Player";
             r->layer = 8;
             r->transform()->setLocalPosition({1, 2, 3});
             r->transform()->setLocalEulerZ(15);
             r->transform()->setLocalScale({2, 3, 1});
             GameObject* a = child(r, "A");
             a->setActive(false);
             a->transform()->setLocalRotation(glm::angleAxis(0.7f, glm::normalize(Vec3(1, 1, 0))));  // not about z
             GameObject* b = child(a, "B");
             b->transform()->setLocalEulerZ(-123.456f);
             b->addComponent<Keeper>()->setEnabled(false);
             child(b, "C");
             return World3{r, {}};
         }},
        {"references inside the tree, repeated and awkward names",
         [] {
             GameObject* r = createObject("Root");
             GameObject* hip = child(r, "Hip");
             child(hip, "rrr");
             // Shares its name and parent with the child before it, so a path of bare names would
             // lead to the wrong one.
             GameObject* second = child(hip, "rrr");
             GameObject* slash = child(hip, "a/b");
             GameObject* looksIndexed = child(hip, "x[1]");
             GameObject* blank = child(hip, "");
             auto* k = r->addComponent<Keeper>();
             k->obj = second;
             // Covers the root itself, nested objects, names with a slash or brackets, a blank
             // name and an empty entry, in a fixed order.
             k->list = {r, hip, second, slash, looksIndexed, blank, nullptr};
             auto* first = hip->addComponent<Keeper>();
             auto* other = hip->addComponent<Keeper>();  // the second Keeper on the object
             first->peer = other;
             other->peer = k;
             // The three peers form a ring: k to first, first to other, other to k. Whichever
             // component is built first, its peer does not exist yet, so references must be
             // resolved later.
             k->peer = first;
             return World3{r, {}};
         }},
        {"references leaving the tree and empty ones",
         [] {
             GameObject* level = createObject("Level");
             child(level, "Floor");
             // The second Floor under Level: the saved reference has to tell it from its twin, and
             // the check by address shows whether it did.
             GameObject* floor2 = child(level, "Floor");
             GameObject* r = createObject("Root");
             auto* k = r->addComponent<Keeper>();
             k->obj = floor2;
             GameObject* gone = createObject("Gone");
             k->list = {level, nullptr, gone};
             World::get().destroyNow(gone);  // a dead reference saves as null
             auto* outsidePeer = level->addComponent<Keeper>();
             auto* inner = child(r, "Inner")->addComponent<Keeper>();
             inner->peer = outsidePeer;
             return World3{r,
                           {{[](GameObject* g) -> Object* { return keeper(g)->obj.get(); }, floor2},
                            {[](GameObject* g) -> Object* { return keeper(g)->list.at(0).get(); }, level},
                            {[](GameObject* g) -> Object* { return keeper(g, "Inner")->peer.get(); }, outsidePeer}}};
         }},
        {"components with arrays",
         [] {
             GameObject* r = createObject("Root");
             auto* k = r->addComponent<Keeper>();
             k->nums = {0.1f, -2, 1e-20f};
             k->words = {"", "a", "b c"};
             k->points = {{1, 2, 3}, {-0.5f, 0, 7}};
             // The same object twice must stay two entries.
             k->list = {r, r};
             return World3{r, {}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World3 w = c.build();
        OrderedJson first = Prefab::toJson(w.root);
        // Opened after the first save and checked before the second, so the error count is about
        // the load alone.
        LogCapture log;
        GameObject* back = Prefab::fromJson(Json::parse(first.dump()), "saved.json");
        ASSERT_NE(back, nullptr) << (log.lines().empty() ? "" : log.lines()[0].text) << "\n" << first.dump(1);
        EXPECT_EQ(log.errorCount(), 0);
        // Compares the printed text of both saves, so the order of keys counts as well as their
        // values.
        EXPECT_EQ(Prefab::toJson(back).dump(1), first.dump(1));
        for (auto& reach : w.outside) EXPECT_EQ(reach.got(back), reach.want);
    }
}

TEST_F(PrefabRoundTripTest, AnInfiniteFieldIsLeftOutAndLoadsAsItsDefault) {
    GameObject* r = createObject("Root");
    auto* k = r->addComponent<Keeper>();
    // JSON has no infinity, so the field is left out, and the loaded Keeper keeps the INFINITY its
    // member starts with.
    OrderedJson saved = Prefab::toJson(r);
    EXPECT_FALSE(saved["components"][0].contains("limit"));
    GameObject* back = Prefab::fromJson(Json::parse(saved.dump()), "saved.json");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getComponent<Keeper>()->limit, INFINITY);

    // Not the default: still loadable, and the log says what was lost.
    k->limit = -INFINITY;
    LogCapture log;
    saved = Prefab::toJson(r);
    EXPECT_TRUE(log.contains("Keeper.limit of \"Root\" is not a finite number"));
    EXPECT_NE(Prefab::fromJson(Json::parse(saved.dump()), "saved.json"), nullptr);
    EXPECT_EQ(World::get().templateScene()->allObjects().size(), 2u);  // the two loaded copies only
}

TEST_F(PrefabRoundTripTest, ATurnAboutZSavesAsAnAngleThatGivesItBackExactly) {
    // The comparison below is exact, sign included: turns of 359 and -1 degrees look the same, but
    // their quaternions have opposite signs.
    for (float deg : {15.0f, -123.456f, 90.0f, 179.9f, 0.001f, 359.0f, 33.3333f}) {
        GameObject* r = createObject("Root");
        r->transform()->setLocalEulerZ(deg);
        OrderedJson saved = Prefab::toJson(r);
        EXPECT_TRUE(saved["rotation"].is_number()) << deg << ": " << saved["rotation"].dump();
        GameObject* back = Prefab::fromJson(Json::parse(saved.dump()), "saved.json");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->transform()->localRotation(), r->transform()->localRotation()) << deg;
    }
    // Any other turn comes back exactly too, as a quaternion.
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so a failure can be repeated. The unsigned product
    // wraps harmlessly; the top 24 bits, which a float holds exactly, are scaled to -1 up to but
    // not including 1. A top value of 8388608 gives 0.5 * 2 - 1 = 0.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) * 2 - 1;
    };
    for (int i = 0; i < 200; ++i) {
        GameObject* r = createObject("Root");
        Vec3 axis(next(), next(), next());
        // Normalizing divides by the length, so an axis near zero would give a poor direction or
        // NaN.
        if (glm::length(axis) < 0.1f) continue;
        // The angle is in radians and stays within 3 either way, a little under half a turn.
        r->transform()->setLocalRotation(glm::angleAxis(next() * 3.0f, glm::normalize(axis)));
        GameObject* back = Prefab::fromJson(Json::parse(Prefab::toJson(r).dump()), "saved.json");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->transform()->localRotation(), r->transform()->localRotation()) << i;
    }
}

TEST_F(PrefabRoundTripTest, ReferencesIntoTemplatesSaveAsPrefabPaths) {
    GameObject* templ = Prefab::fromText(R"({"name": "Fx", "children": [{"name": "Spark"}]})", "fx.json");
    ASSERT_NE(templ, nullptr);
    // Must come before the save: the reference is written with this registered name, not with the
    // object's name "Fx" or the file name.
    Resources::registerTemplate("Effects/Fx", templ);
    GameObject* r = createObject("Root");
    auto* k = r->addComponent<Keeper>();
    k->obj = templ;
    k->list = {templ->find("Spark")};
    OrderedJson saved = Prefab::toJson(r);
    // Printing and parsing again turns the ordered JSON into plain Json, so both sides of the
    // comparison have the same type.
    EXPECT_EQ(Json::parse(saved["components"][0]["obj"].dump()), Json({{"prefab", "Effects/Fx"}}));
    // An object inside the template adds its path from the template's root.
    EXPECT_EQ(Json::parse(saved["components"][0]["list"][0].dump()), Json({{"prefab", "Effects/Fx"}, {"path", "Spark"}}));
    GameObject* back = Prefab::fromJson(Json::parse(saved.dump()), "saved.json");
    ASSERT_NE(back, nullptr);
    // The reference leads to the registered template itself, not to a new copy.
    EXPECT_EQ(back->getComponent<Keeper>()->obj.get(), templ);
    EXPECT_EQ(back->getComponent<Keeper>()->list[0].get(), templ->find("Spark"));
}

TEST_F(PrefabRoundTripTest, AReferenceToASceneObjectThatIsGoneLoadsEmptyWithALine) {
    GameObject* level = createObject("Level");
    GameObject* floor = child(level, "Floor");
    GameObject* r = createObject("Root");
    auto* k = r->addComponent<Keeper>();
    k->obj = floor;
    k->list = {floor, r};
    OrderedJson saved = Prefab::toJson(r);
    EXPECT_EQ(saved["components"][0]["obj"], OrderedJson({{"scene", "Level/Floor"}}));

    // The new scene has no Level, so the saved path finds nothing. The pointers into the old scene
    // are not used from here on.
    World::get().newScene("Elsewhere");
    LogCapture log;
    GameObject* back = Prefab::fromJson(Json::parse(saved.dump()), "saved.json");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(log.errorCount(), 0);
    EXPECT_TRUE(log.contains("saved.json: /components/0/obj: no scene object at \"Level/Floor\", left empty"));
    auto* kb = back->getComponent<Keeper>();
    EXPECT_EQ(kb->obj.get(), nullptr);
    // The lost reference keeps its place as an empty entry, so the one after it does not move up.
    ASSERT_EQ(kb->list.size(), 2u);
    EXPECT_EQ(kb->list[0].get(), nullptr);
    // r was inside the saved tree, so its entry now means the loaded root.
    EXPECT_EQ(kb->list[1].get(), back);
}

TEST_F(PrefabRoundTripTest, BadReferenceFormsAreErrors) {
    // The text in expect is a part of the log line to look for, and it also decides which field
    // gets the reference.
    struct Bad {
        const char* ref;
        const char* expect;
    };
    const Bad cases[] = {
        {R"({"path": "Nope"})", "/components/0/obj: no object at \"Nope\" in this prefab"},
        {R"({"scene": "A", "prefab": "B"})", "names one of"},
        {R"({"where": "A"})", "expects a path"},
        {R"({"path": ".", "component": "Keeper", "index": 3})", "/components/0/peer: Root has no Keeper number 3"},
        {R"({"path": ".", "component": "Nothing"})", "Root has no Nothing"},
        {"7", "expects a path"},
    };
    for (const auto& c : cases) {
        // A row goes into peer if its expected text mentions "peer", otherwise into obj; a new row
        // meant for peer has to name it there.
        std::string field = std::string(c.expect).find("peer") != std::string::npos ? "peer" : "obj";
        // For the row "7" this gives {"name": "Root", "components": [{"type": "Keeper", "obj":
        // 7}]}.
        std::string doc = R"({"name": "Root", "components": [{"type": "Keeper", ")" + field + "\": " + c.ref + "}]}";
        // A fresh capture for each row, so a line logged for an earlier row cannot satisfy this
        // one.
        LogCapture log;
        // One bad reference makes the whole load return null, unlike a scene object that has gone,
        // which only leaves its field empty.
        EXPECT_EQ(Prefab::fromText(doc, "bad.json"), nullptr) << doc;
        EXPECT_TRUE(log.contains(c.expect)) << doc << " -> " << (log.lines().empty() ? "" : log.lines()[0].text);
    }
}

}  // namespace
}  // namespace td
