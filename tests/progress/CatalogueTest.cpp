// The catalogue's content, the level order, pool lookups and the language packs.
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "game/progress/InstantiateObject.h"
#include "game/progress/LangKeys.h"
#include "tests/progress/ProgressFixture.h"

namespace td::testing_progress {
namespace {

// Sets just the two fields the sort tests look at; the rest keep their defaults, so such a level
// is no use for tests of ids or missions.
CatalogueLevel level(std::string name, int32_t price) {
    CatalogueLevel l;
    l.levelName = std::move(name);
    l.price = price;
    return l;
}

std::vector<std::string> names(const std::vector<CatalogueLevel>& ls) {
    std::vector<std::string> out;
    for (const auto& l : ls) out.push_back(l.levelName);
    return out;
}

// Pins the exact order, ties included. For A5 B5 C3, comparing the first place with each later one
// swaps A with C and gives C B A, where a stable sort would give C A B. For x-1 y10 z-5, the first
// pass swaps x and z, and the second then swaps y and x, giving z x y.
TEST(LevelSort, ExchangeSortByPrice) {
    struct Case {
        std::vector<CatalogueLevel> in;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {{level("0a", 0), level("500", 500), level("0b", 0), level("200", 200)}, {"0a", "0b", "200", "500"}},
        // Not stable: equal prices change order through a swap with a cheaper level.
        {{level("A", 5), level("B", 5), level("C", 3)}, {"C", "B", "A"}},
        {{}, {}},
        {{level("only", 7)}, {"only"}},
        {{level("x", -1), level("y", 10), level("z", -5)}, {"z", "x", "y"}},
    };
    for (const Case& c : cases) {
        // The sort works in place and the cases are const, so it gets a copy.
        auto ls = c.in;
        sortLevelsByPrice(ls);
        EXPECT_EQ(names(ls), c.out);
    }
}

// Checks two routes to the same order: the list is already sorted when flow() hands it out, and
// SortLevels() sorts a list that was replaced later. The tie between A and B ends as C B A, as in
// LevelSort, so a stable sort put in here would fail.
TEST_F(ProgressTest, CatalogueObjectSortsItsLevelsWhenCreated) {
    GameFlowData* f = flow();
    ASSERT_FALSE(f->levelList.empty());
    for (size_t i = 1; i < f->levelList.size(); ++i)
        EXPECT_LE(f->levelList[i - 1].price, f->levelList[i].price);
    f->levelList = {level("A", 5), level("B", 5), level("C", 3)};
    f->SortLevels();
    EXPECT_EQ(names(f->levelList), (std::vector<std::string>{"C", "B", "A"}));
}

// Checks the shipped data files, not the loader. Exact counts must be changed together with the
// content, while props and levels have a lower bound and may grow freely.
TEST_F(ProgressTest, ShippedCatalogueIsComplete) {
    Catalogue c = Catalogue::load(Catalogue::defaultDir());
    EXPECT_EQ(c.dolls.size(), 7u);
    EXPECT_EQ(c.vehicles.size(), 11u);
    EXPECT_EQ(c.kits.size(), 3u);
    EXPECT_GE(c.props.size(), 8u);
    EXPECT_GE(c.levels.size(), 8u);
    for (SHOP_TYPE t : {SHOP_TYPE::DOLL, SHOP_TYPE::VEHICLE, SHOP_TYPE::KIT, SHOP_TYPE::PROP}) {
        // A new set for each type: ids must be unique within their own pool, but DOLL0 and
        // VEHICLE0 may exist side by side.
        std::set<int32_t> ids;
        for (const auto& item : *c.pool(t)) {
            EXPECT_TRUE(ids.insert(item.id).second) << item.itemString() << " twice";
            EXPECT_FALSE(item.itemName.empty()) << item.itemString();
            EXPECT_GE(item.price, 0) << item.itemString();
            EXPECT_FALSE(item.prefab.empty()) << item.itemString();
        }
    }
    // DOLL0 and LEVEL0 are what a fresh installation owns.
    ASSERT_FALSE(c.dolls.empty());
    EXPECT_EQ(c.dolls[0].id, 0);

    // Levels: rising prices, LEVEL0 free, every level with a mission whose reward exists.
    std::set<std::string> rewardKinds, prefKeys;
    std::set<MissionType> missionKinds;
    for (size_t i = 0; i < c.levels.size(); ++i) {
        const auto& l = c.levels[i];
        if (i == 0) {
            EXPECT_EQ(l.levelID, 0);
        } else {
            // Strictly rising, although the sort itself accepts equal prices. Without ties there
            // is just one sorted order, so the unstable sort cannot shuffle the shipped levels.
            EXPECT_GT(l.price, c.levels[i - 1].price) << l.levelName;
        }
        const UnlockMission& m = l.specialUnlock;
        EXPECT_NE(m.missionType, MissionType::None) << l.levelName;
        EXPECT_GT(m.amount, 0);
        EXPECT_GT(m.requireTime, 0);
        missionKinds.insert(m.missionType);
        rewardKinds.insert(shopTypeName(m.unlockType));
        // A mission's count is stored under prefKey(), which is built from reward type and id,
        // such as UnlockMission:VEHICLE:4. Two missions with the same reward would add to one
        // shared count, so each reward may be given by one mission at most.
        EXPECT_TRUE(prefKeys.insert(m.prefKey()).second) << "two missions share " << m.prefKey();
        // Level rewards are searched by levelID in the level list, as levels are kept apart from
        // the item pools. The other kinds go through pool(), and a null pool means there is no
        // entry to look for. For a coin reward unlockSID is an amount, not an id.
        if (m.unlockType == SHOP_TYPE::LEVEL) {
            bool found = false;
            for (const auto& other : c.levels) found = found || other.levelID == m.unlockSID;
            EXPECT_TRUE(found) << m.itemString();
        } else if (const auto* pool = c.pool(m.unlockType)) {
            bool found = false;
            for (const auto& item : *pool) found = found || item.id == m.unlockSID;
            EXPECT_TRUE(found) << m.itemString();
        }
    }
    // None was ruled out level by level above, so this asks that the shipped missions use two
    // different real kinds.
    EXPECT_EQ(missionKinds.size(), 2u);
    EXPECT_EQ(rewardKinds, (std::set<std::string>{"DOLL", "VEHICLE", "KIT", "PROP", "COIN", "LEVEL"}));

    // Achievements: ids 0..8, three tiers each with rising targets and rewards.
    std::map<int32_t, std::vector<GameAchievement>> byId;
    std::set<std::string> achKeys;
    for (const auto& a : c.achievements) {
        byId[a.achieID].push_back(a);
        // achiePref is the key under which a tier's progress is stored. A key used twice would
        // make two tiers overwrite each other's amount and state.
        EXPECT_TRUE(achKeys.insert(a.achiePref).second) << a.achiePref;
    }
    // Nine different ids that all lie in 0..8 leave no gap. With three tiers each this makes the
    // 27 achievements that the command test counts.
    EXPECT_EQ(byId.size(), 9u);
    for (auto& [id, tiers] : byId) {
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 8);
        ASSERT_EQ(tiers.size(), 3u) << id;
        // Tiers are compared in the order they were read, so the file has to list the tiers of one
        // id from easy to hard. Targets and rewards must both rise strictly.
        for (size_t t = 1; t < tiers.size(); ++t) {
            EXPECT_GT(tiers[t].achieAmount, tiers[t - 1].achieAmount) << id;
            EXPECT_GT(tiers[t].achieReward, tiers[t - 1].achieReward) << id;
        }
    }
}

TEST_F(ProgressTest, PoolLookupsAndMissingTemplates) {
    // Starts from a flow without catalogue entries, so the one prop added here is all a lookup can
    // find.
    GameFlowData* f = emptyFlow();
    CatalogueItem item;
    item.type = SHOP_TYPE::PROP;
    item.id = 4;
    item.price = 10;
    item.itemName = "Bumper";
    item.prefab = "NoSuchFolder/NoSuchProp";
    f->propPoolPrefab = {item};
    LogCapture log;
    // A lookup needs both type and id to match: id 5 is not in the pool, the doll pool is empty,
    // and COIN gives null as well. Callers must therefore be ready for a null result.
    EXPECT_EQ(f->findItem(SHOP_TYPE::PROP, 4)->itemName, "Bumper");
    EXPECT_EQ(f->findItem(SHOP_TYPE::PROP, 5), nullptr);
    EXPECT_EQ(f->findItem(SHOP_TYPE::DOLL, 4), nullptr);
    EXPECT_EQ(f->findItem(SHOP_TYPE::COIN, 4), nullptr);
    // A template that is not made yet is simply absent, without an error.
    EXPECT_EQ(f->getPrefab(SHOP_TYPE::PROP, 4), nullptr);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(ProgressTest, TemplatesGetTheCatalogueValues) {
    GameObject* templ = createObject("PropTemplate", World::get().templateScene());
    auto* io = templ->addComponent<InstantiateObject>();
    // The registered name has to equal item.prefab below, since getTemplate() finds the object by
    // that name.
    Resources::registerTemplate("Test/Prop7", templ);
    CatalogueItem item;
    item.type = SHOP_TYPE::PROP;
    item.id = 7;
    item.price = 4500;
    item.itemName = "Arrow Shower";
    item.prefab = "Test/Prop7";
    // getTemplate() returns the registered object itself, not a copy, and writes the catalogue
    // values into its InstantiateObject. That is why io, taken before the call, shows the new id,
    // price and name.
    EXPECT_EQ(item.getTemplate(), templ);
    EXPECT_EQ(io->id, 7);
    EXPECT_EQ(io->price, 4500);
    EXPECT_EQ(io->itemName, "Arrow Shower");
}

// One bad entry costs that entry, and a bad file costs that file's lists; the load itself still
// returns a catalogue. Each loss must leave a log line that names the place.
TEST_F(ProgressTest, BrokenCatalogueFilesAreReadInPart) {
    std::filesystem::path cat = dir / "catalogue";
    std::filesystem::create_directories(cat);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before load() reads it.
    std::ofstream(cat / "items.json") << R"({"dolls":[{"id":0,"price":0,"itemName":"A"},
        {"id":"one","price":5,"itemName":"B"}, 7, {"id":2,"price":9,"itemName":"C"}],
        "vehicles":{}})";
    std::ofstream(cat / "levels.json") << "[{\"levelID\": 0, \"price\": 0";  // cut short
    // achievements.json missing
    LogCapture log;
    Catalogue c = Catalogue::load(cat);
    // Of four entries the one with a text id and the bare 7 are dropped. The survivors close up,
    // so c.dolls[1] is C, the fourth entry in the file, while dolls[1] in the log means the
    // position in the file, which is entry B.
    ASSERT_EQ(c.dolls.size(), 2u);
    EXPECT_EQ(c.dolls[1].itemName, "C");
    EXPECT_TRUE(c.vehicles.empty());
    EXPECT_TRUE(c.levels.empty());
    EXPECT_TRUE(c.achievements.empty());
    EXPECT_TRUE(log.contains("dolls[1]"));
    EXPECT_TRUE(log.contains("levels.json"));
    EXPECT_TRUE(log.contains("achievements.json"));
}

TEST_F(ProgressTest, EveryListLeavesOutBadEntriesTheSameWay) {
    // A directory of its own, so none of the files from the other broken-catalogue test can be
    // picked up.
    std::filesystem::path cat = dir / "catalogue-lists";
    std::filesystem::create_directories(cat);
    std::ofstream(cat / "items.json") << R"({"kits":[{"id":0,"price":1,"itemName":"K"}, "kit"]})";
    std::ofstream(cat / "levels.json") << R"([{"levelID":0,"price":0,"levelName":"L"}, [1],
        {"levelID":1,"price":5}])";
    // An empty achiePref makes an entry unusable even though its other fields are fine, because
    // progress would have no key to be stored under. Here just A1 survives.
    std::ofstream(cat / "achievements.json") << R"([{"achieID":0,"achieAmount":1,"achieReward":2,"achiePref":""},
        {"achieID":1,"achieAmount":1,"achieReward":2,"achiePref":"A1"}, null])";
    LogCapture log;
    Catalogue c = Catalogue::load(cat);
    ASSERT_EQ(c.kits.size(), 1u);
    ASSERT_EQ(c.levels.size(), 1u);
    ASSERT_EQ(c.achievements.size(), 1u);
    EXPECT_EQ(c.achievements[0].achiePref, "A1");
    // The log gives the place by its position in the file: items.json holds several named lists,
    // hence kits[1], while the other two files are a list themselves, hence a plain [1]. A list
    // that is left out of items.json is reported as well.
    for (const char* line : {"items.json: kits[1]: not an object", "levels.json: [1]: not an object",
                             "levels.json: [2]: missing \"levelName\"", "achievements.json: [0]: empty",
                             "achievements.json: [2]: not an object", "no \"dolls\" list"})
        EXPECT_TRUE(log.contains(line)) << line;

    std::ofstream(cat / "levels.json", std::ios::trunc) << R"({"levelID":0})";
    // A second capture begun after the file was replaced, so the line it finds must come from the
    // second load.
    LogCapture again;
    EXPECT_TRUE(Catalogue::load(cat).levels.empty());
    EXPECT_TRUE(again.contains("levels.json: not a list"));
}

// ---- language packs ----

std::set<std::string> placeholders(const std::string& s) {
    // A set ignores order and repeats, since a translation may move {1} before {0} or use one
    // twice. The pattern takes a single digit, so {10} would not be seen here.
    std::set<std::string> out;
    static const std::regex re(R"(\{[0-9]\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// Compares in both directions: each used key must be in each pack, and each key in a pack must be
// used. Adding a text therefore means changing langkey::all and all five packs together.
TEST(LangPacks, EveryPackHoldsExactlyTheKeysTheGameUses) {
    std::set<std::string> used(std::begin(langkey::all), std::end(langkey::all));
    // The set drops duplicates, so a smaller size than the array means a key was entered twice.
    EXPECT_EQ(used.size(), std::size(langkey::all)) << "a key is listed twice";
    // Every catalogue item and level is named in every language too.
    const Json items = Json::parse(*Resources::loadText("catalogue/items.json"));
    // Item names have no entry of their own in langkey::all; their keys are built from type and
    // id. A new catalogue item thus needs a name in each language before this test passes.
    for (const auto& [pool, type] : {std::pair{"dolls", SHOP_TYPE::DOLL}, std::pair{"vehicles", SHOP_TYPE::VEHICLE},
                                     std::pair{"kits", SHOP_TYPE::KIT}, std::pair{"props", SHOP_TYPE::PROP}})
        for (const Json& e : items.at(pool)) used.insert(itemNameKey(type, e.at("id").get<int32_t>()));
    for (const Json& e : Json::parse(*Resources::loadText("catalogue/levels.json")))
        used.insert(itemNameKey(SHOP_TYPE::LEVEL, e.at("levelID").get<int32_t>()));
    std::string err;
    // English is the reference for the placeholders of the other packs.
    Json english = parsePack(*Resources::loadText("lang/en.json"), err);
    ASSERT_TRUE(err.empty());
    // English goes first on purpose for the lookups below: if it lacks a key, the ASSERT ends the
    // test before another pack is compared with it.
    for (const char* code : {"en", "ru", "de", "es", "it"}) {
        SCOPED_TRACE(code);
        auto text = Resources::loadText(std::string("lang/") + code + ".json");
        ASSERT_TRUE(text.has_value());
        Json pack = parsePack(*text, err);
        ASSERT_TRUE(err.empty()) << err;
        for (const auto& key : used) {
            // Must come before pack[key]: on a non-const object that operator would insert a null
            // entry for a missing key instead of reporting it.
            ASSERT_TRUE(pack.contains(key)) << "missing " << key;
            ASSERT_TRUE(pack[key].is_string()) << key;
            EXPECT_FALSE(pack[key].get<std::string>().empty()) << key;
            // A translation keeps the placeholders its format needs.
            EXPECT_EQ(placeholders(pack[key].get<std::string>()), placeholders(english[key].get<std::string>()))
                << key;
        }
        // The other direction: finds texts left behind in a pack after their key was removed from
        // the game.
        for (auto it = pack.begin(); it != pack.end(); ++it)
            EXPECT_TRUE(used.count(it.key())) << "unused key " << it.key();
    }
}

// languageForLocale() goes by the language part, whatever the case, region or encoding, so DE-at
// gives DE, and it answers EN for whatever has no pack. parseLanguage() is strict: it takes exact
// lower-case codes and returns nullopt instead of a default, so a caller can tell a wrong setting
// from English.
TEST(LangPacks, LanguageChoice) {
    struct Case {
        const char* locale;
        Language lang;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", Language::DE}, {"de", Language::DE},       {"DE-at", Language::DE},
        {"it_IT", Language::IT},       {"ru_RU.UTF-8", Language::RU}, {"es_MX", Language::ES},
        {"fr_FR.UTF-8", Language::EN}, {"pt_BR", Language::EN},    {"zh_CN", Language::EN},
        {"en_GB", Language::EN},       {"C", Language::EN},        {"", Language::EN},
    };
    for (const Case& c : cases) EXPECT_EQ(languageForLocale(c.locale), c.lang) << c.locale;
    EXPECT_EQ(parseLanguage("ru"), Language::RU);
    EXPECT_EQ(parseLanguage("fr"), std::nullopt);
    EXPECT_EQ(parseLanguage("EN"), std::nullopt);
}

// Without an override the pack follows LANG, and a locale without a pack, such as fr_FR, ends in
// English. With one, LANG no longer matters: de_DE with ES shows Listo.
TEST_F(ProgressTest, SystemLanguageSelectsThePackAndTheOverrideWins) {
    struct Case {
        const char* lang;
        std::optional<Language> override_;
        const char* expectedReady;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", std::nullopt, "Fertig"},
        {"fr_FR.UTF-8", std::nullopt, "Ready"},
        {"zh_CN.UTF-8", std::nullopt, "Ready"},
        {"it_IT.UTF-8", std::nullopt, "Pronto"},
        {"de_DE.UTF-8", Language::ES, "Listo"},
        {"fr_FR.UTF-8", Language::RU, "Готово"},
    };
    const char* oldLang = std::getenv("LANG");
    // Copied at once, because the pointer from getenv may become invalid when the environment is
    // changed. Later the pointer is just tested for null, which tells an unset variable from an
    // empty one.
    std::string saved = oldLang ? oldLang : "";
    const char* oldLanguage = std::getenv("LANGUAGE");
    std::string savedLanguage = oldLanguage ? oldLanguage : "";
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ::setenv("LANG", c.lang, 1);
        // Set in each round, also when empty: nullopt clears the override that an earlier case may
        // have left.
        setLanguageOverride(c.override_);
        // A new flow object for each case, so the language is chosen again under the new settings;
        // it is destroyed and a frame run before the next one is made.
        GameFlowData* f = emptyFlow();
        EXPECT_EQ(f->text("ready"), c.expectedReady);
        destroy(f->gameObject());
        World::get().frame(1.0 / 60);
    }
    if (oldLang) ::setenv("LANG", saved.c_str(), 1);
    else ::unsetenv("LANG");
    if (oldLanguage) ::setenv("LANGUAGE", savedLanguage.c_str(), 1);
}

// The fallback replaces a whole pack, not single keys. German does not parse, Italian is not an
// object and Spanish has no file at all; each of them ends with the English pack.
TEST_F(ProgressTest, BrokenPackFallsBackToEnglishAndMissingKeysAreEmpty) {
    std::filesystem::path lang = dir / "content" / "lang";
    std::filesystem::create_directories(lang);
    std::ofstream(lang / "en.json") << R"({"ready": "Ready", "score": 5})";
    std::ofstream(lang / "de.json") << R"({"ready": "Fertig",)";  // does not parse
    std::ofstream(lang / "it.json") << R"(["not", "an", "object"])";
    std::ofstream(lang / "ru.json") << R"({"ready": "Готово"})";
    // The content root is shared by all users of Resources, so it is put back at the end. The
    // checks in between are EXPECTs, which do not leave the function early and skip that step.
    auto oldRoot = Resources::contentRoot();
    Resources::setContentRoot(dir / "content");
    struct Case {
        Language lang;
        const char* ready;
        bool errorLine;
    };
    const Case cases[] = {{Language::DE, "Ready", true}, {Language::IT, "Ready", true},
                          {Language::RU, "Готово", false}, {Language::ES, "Ready", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(languageCode(c.lang));
        setLanguageOverride(c.lang);
        LogCapture log;
        GameFlowData* f = emptyFlow();
        EXPECT_EQ(f->text("ready"), c.ready);
        EXPECT_EQ(f->text("score"), "");  // not a text
        EXPECT_EQ(f->text("eject"), "");  // absent: empty, no fallback
        // Compares instead of expecting true, so the sound Russian pack must also cause no line
        // that names its file.
        EXPECT_EQ(log.contains(std::string("lang/") + languageCode(c.lang) + ".json"), c.errorLine);
        destroy(f->gameObject());
        World::get().frame(1.0 / 60);
    }
    Resources::setContentRoot(oldRoot);
}

TEST(LangPacks, Placeholders) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* out;
    };
    // Arguments are chosen by number, so a translation may reorder or repeat them. A number
    // without an argument stays as written, doubled braces become single ones, so {{0}} gives {0}
    // and not the argument, and lone braces or {x} pass through. {10} must be read as ten, not as
    // {1} followed by a 0.
    const Case cases[] = {
        {"Score more than {0} points {1} times", {"5000", "3"}, "Score more than 5000 points 3 times"},
        {"Erziele {1}-mal mehr als {0} Punkte", {"5000", "3"}, "Erziele 3-mal mehr als 5000 Punkte"},
        {"{0}{0}", {"a"}, "aa"},
        {"no args {0}", {}, "no args {0}"},
        {"beyond {2}", {"a", "b"}, "beyond {2}"},
        {"{{0}} and {x} and { and }", {"a"}, "{0} and {x} and { and }"},
        {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases) {
        // The views point into c.args, which lives as long as the cases do.
        std::vector<std::string_view> views(c.args.begin(), c.args.end());
        std::string out;
        // The arguments are passed as a braced list, whose length is fixed when compiling, so each
        // count needs its own branch. The default branch reads views[0] to views[10] and fits
        // exactly 11 arguments; a new case with 3 to 10 needs a branch of its own.
        switch (views.size()) {
            case 0: out = formatText(c.format, {}); break;
            case 1: out = formatText(c.format, {views[0]}); break;
            case 2: out = formatText(c.format, {views[0], views[1]}); break;
            default:
                out = formatText(c.format, {views[0], views[1], views[2], views[3], views[4], views[5], views[6],
                                            views[7], views[8], views[9], views[10]});
        }
        EXPECT_EQ(out, c.out) << c.format;
    }
}

}  // namespace
}  // namespace td::testing_progress
