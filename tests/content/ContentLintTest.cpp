// Loads the whole content folder and checks that what it names exists: every prefab file
// and catalogue template loads without an error line, every pose prefix is in the pose
// library, every sprite is in the sprite library, every language key is in every pack.
//
// New content needs nothing here: every file under content/prefabs (dolls, vehicles,
// props, levels, UI screens...) and every catalogue entry with a "prefab" is found by
// walking the folders, and fields are recognised by their names (kNameRules). A new kind
// of name (say, sound clips) is one more row in kNameRules and one more check below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/render/SpriteLibrary.h"
#include "game/progress/LangKeys.h"

namespace td {
namespace {

namespace fs = std::filesystem;

const char* const kLanguages[] = {"en", "ru", "de", "es", "it"};
// The pose library the dolls play (DollAnimator's "library").
const char* const kPoseLibrary = "poses/Poses.json";

enum class Names { Sprite, PosePrefix, LangKey };

// A component field whose name matches names a sprite, a pose prefix or a language key.
// Only text values (and lists of texts) count: a reference field with such a name
// (PowerBar's "imageSprite" is a UiSprite) and a number ("prefix" of the camera, a
// margin) are left alone.
struct NameRule {
    Names kind;
    const char* field;
    bool suffix;  // the field name ends in `field` ("imageSprite"), else equals it
};
const NameRule kNameRules[] = {
    {Names::Sprite, "sprite", false},   {Names::Sprite, "Sprite", true},
    {Names::PosePrefix, "prefix", false}, {Names::PosePrefix, "Prefix", true},
    {Names::LangKey, "key", false},     {Names::LangKey, "Key", true},
};

const NameRule* ruleFor(const std::string& field) {
    for (const auto& r : kNameRules) {
        std::string_view f(r.field);
        if (r.suffix ? field.size() > f.size() && field.ends_with(f) : field == f) return &r;
    }
    return nullptr;
}

Json readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str(), nullptr, false);
}

std::string errorsOf(const LogCapture& log) {
    std::string out;
    for (const auto& l : log.lines())
        if (l.level == LogLevel::Error) out += "\n  " + l.text;
    return out;
}

// Every prefab path under content/prefabs, sorted.
std::vector<std::string> prefabPaths() {
    fs::path dir = Resources::contentRoot() / "prefabs";
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json")
            out.push_back(fs::relative(e.path(), dir).replace_extension().generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// A name used by content: what it is, where it is used, the name.
struct Use {
    Names kind;
    std::string where;
    std::string name;
};

// Whether a field holds a reference: reading it back asks for a reference, a text does not.
// Probed on the template's own value, which a text field simply takes again.
bool isReference(Component& c, const FieldInfo& f, const Json& value) {
    bool asked = false;
    RefContext probe;
    probe.resolve = [&asked](const Json&, const TypeInfo*, std::string& err) -> Object* {
        asked = true;
        err = "probe";
        return nullptr;
    };
    std::string err;
    f.fromJson(c, value, probe, err);
    return asked;
}

void collectUses(GameObject* g, const std::string& where, std::vector<Use>& uses) {
    for (auto& c : g->components()) {
        for (const FieldInfo* f : c->typeInfo().fields()) {
            const NameRule* rule = ruleFor(f->name);
            if (!rule) continue;
            Json v = f->toJson(*c, RefContext{});
            std::vector<std::string> names;
            if (v.is_string()) names.push_back(v.get<std::string>());
            if (v.is_array())
                for (auto& e : v)
                    if (e.is_string()) names.push_back(e.get<std::string>());
            if (names.empty() || isReference(*c, *f, v)) continue;
            for (auto& n : names)
                if (!n.empty()) uses.push_back({rule->kind, where + " " + g->path() + " " + c->typeName() + "." + f->name, n});
        }
    }
    for (Transform* t : g->transform()->children()) collectUses(t->gameObject(), where, uses);
}

// Objects with a "prefab" text anywhere in the catalogue files are its entries.
struct Entry {
    std::string where;   // file and place
    std::string label;   // id and name, for the list
    std::string prefab;
};

void walkCatalogue(const Json& j, const std::string& where, std::vector<Entry>& entries,
                   std::vector<Use>& keys) {
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) walkCatalogue(j[i], where + "/" + std::to_string(i), entries, keys);
        return;
    }
    if (!j.is_object()) return;
    if (auto p = j.find("prefab"); p != j.end() && p->is_string()) {
        std::string label;
        for (const char* k : {"id", "levelID", "itemName", "levelName"})
            if (auto it = j.find(k); it != j.end()) label += (label.empty() ? "" : " ") + it->dump();
        entries.push_back({where, label, p->get<std::string>()});
    }
    for (auto& [k, v] : j.items()) {
        const NameRule* rule = ruleFor(k);
        if (rule && rule->kind == Names::LangKey && v.is_string())
            keys.push_back({Names::LangKey, where + "/" + k, v.get<std::string>()});
        walkCatalogue(v, where + "/" + k, entries, keys);
    }
}

std::vector<Entry> catalogueEntries(std::vector<Use>* keys = nullptr) {
    std::vector<Entry> entries;
    std::vector<Use> scratch;
    fs::path dir = Resources::contentRoot() / "catalogue";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        Json doc = readJson(f);
        EXPECT_FALSE(doc.is_discarded()) << f << " is not JSON";
        walkCatalogue(doc, "catalogue/" + f.filename().string(), entries, keys ? *keys : scratch);
    }
    return entries;
}

// Pose prefixes of the library: state names without their trailing index ("Bicycle0").
std::set<std::string> posePrefixes() {
    Json lib = readJson(Resources::contentRoot() / kPoseLibrary);
    std::set<std::string> out;
    if (!lib.is_object() || !lib.contains("states") || !lib["states"].is_object()) {
        ADD_FAILURE() << kPoseLibrary << " has no \"states\"";
        return out;
    }
    for (auto& [state, v] : lib["states"].items()) {
        size_t end = state.find_last_not_of("0123456789");
        if (end != std::string::npos && end + 1 < state.size() && state.substr(end + 1) == "0")
            out.insert(state.substr(0, end + 1));
    }
    return out;
}

class ContentLintTest : public ::testing::Test {
protected:
    void SetUp() override { World::get().newScene("Lint"); }

    // Loads every prefab file, failing on error lines; returns the names they use.
    std::vector<Use> loadAllPrefabs() {
        std::vector<Use> uses;
        auto paths = prefabPaths();
        EXPECT_FALSE(paths.empty());
        for (const auto& p : paths) {
            LogCapture log;
            GameObject* g = Resources::load(p);
            if (!g || log.errorCount())
                ADD_FAILURE() << "prefabs/" << p << ".json" << (g ? "" : " does not load") << ":" << errorsOf(log);
            if (g) collectUses(g, "prefabs/" + p + ".json:", uses);
        }
        return uses;
    }
};

TEST_F(ContentLintTest, EveryPrefabFileLoadsWithoutAnError) { loadAllPrefabs(); }

// The map editor saves object trees and loads them back: every real template must come
// back from its own save as the same tree.
TEST_F(ContentLintTest, EveryPrefabComesBackFromASaveAsTheSameTree) {
    for (const auto& p : prefabPaths()) {
        GameObject* g = Resources::load(p);
        if (!g) continue;  // reported by the test above
        OrderedJson saved = Prefab::toJson(g);
        LogCapture log;
        GameObject* back = Prefab::fromJson(Json::parse(saved.dump()), "saved/" + p + ".json");
        ASSERT_NE(back, nullptr) << p << ":" << errorsOf(log);
        EXPECT_TRUE(Prefab::toJson(back) == saved) << p << " changes when saved and loaded again";
        EXPECT_EQ(log.errorCount(), 0) << p << ":" << errorsOf(log);
    }
}

TEST_F(ContentLintTest, EveryCatalogueEntryWithATemplateLoadsAndTheRestAreListed) {
    auto entries = catalogueEntries();
    EXPECT_FALSE(entries.empty());
    std::vector<const Entry*> waiting;
    for (const auto& e : entries) {
        if (!Resources::exists(e.prefab)) {
            waiting.push_back(&e);
            continue;
        }
        LogCapture log;
        GameObject* g = Resources::load(e.prefab);
        if (!g || log.errorCount())
            ADD_FAILURE() << e.where << " (" << e.prefab << ")" << (g ? "" : " does not load") << ":" << errorsOf(log);
    }
    // Allowed: entries whose template is not written yet.
    std::printf("Catalogue entries with no template yet (%zu of %zu):\n", waiting.size(), entries.size());
    for (const Entry* e : waiting) std::printf("  %-32s %-20s %s\n", e->where.c_str(), e->prefab.c_str(), e->label.c_str());
}

TEST_F(ContentLintTest, EveryNameContentUsesExists) {
    auto uses = loadAllPrefabs();
    auto prefixes = posePrefixes();
    EXPECT_FALSE(prefixes.empty());
    SpriteLibrary& sprites = SpriteLibrary::get();
    EXPECT_FALSE(sprites.names().empty()) << "no sprite definitions under content/sprites";

    std::set<std::string> keys(std::begin(langkey::all), std::end(langkey::all));
    std::vector<Use> catalogueKeys;
    catalogueEntries(&catalogueKeys);
    std::map<std::string, std::string> keyWhere;
    for (auto& k : keys) keyWhere[k] = "game/progress/LangKeys.h";
    for (auto& u : catalogueKeys) keyWhere.emplace(u.name, u.where);

    int counted[3] = {0, 0, 0};
    for (const auto& u : uses) {
        ++counted[static_cast<int>(u.kind)];
        switch (u.kind) {
            case Names::Sprite:
                EXPECT_TRUE(sprites.has(u.name)) << u.where << ": no sprite \"" << u.name << "\"";
                break;
            case Names::PosePrefix:
                EXPECT_TRUE(prefixes.count(u.name)) << u.where << ": no pose \"" << u.name << "0\" in " << kPoseLibrary;
                break;
            case Names::LangKey:
                keyWhere.emplace(u.name, u.where);
                break;
        }
    }
    EXPECT_GT(counted[static_cast<int>(Names::Sprite)], 0) << "the sprite rule found nothing: did the field names change?";

    for (const char* code : kLanguages) {
        fs::path file = Resources::contentRoot() / "lang" / (std::string(code) + ".json");
        Json pack = readJson(file);
        ASSERT_TRUE(pack.is_object()) << file << " is not a JSON object";
        for (auto& [key, where] : keyWhere)
            EXPECT_TRUE(pack.contains(key) && pack[key].is_string())
                << "lang/" << code << ".json lacks \"" << key << "\" (used by " << where << ")";
    }
}

}  // namespace
}  // namespace td
