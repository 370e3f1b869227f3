/*
 * Prints the whole catalogue, as aligned text or as one JSON document. runCatalogueCommand()
 * checks the options, loads and sorts the data, reads the English texts and passes both to
 * toJson() or printText(). Both outputs go over the same pools, levels and achievements and share
 * the helpers that name a reward and find out why a template does not load. Each template is
 * really loaded along the way, so a run costs more than reading the three catalogue files.
 */
#include "game/progress/CatalogueCommand.h"

#include <cstdio>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "game/progress/Catalogue.h"
#include "game/progress/LangKeys.h"
#include "game/progress/LangPack.h"

namespace td {
namespace {

// Anything other than the two score types reads as "None", so a new mission type needs a case here
// to show up by name.
const char* missionTypeName(MissionType t) {
    switch (t) {
        case MissionType::Score: return "Score";
        case MissionType::ScoreWithVehicle: return "ScoreWithVehicle";
        default: return "None";
    }
}

// The reward's display name from the catalogue itself.
std::string rewardName(const Catalogue& c, const UnlockMission& m) {
    // For coins unlockSID is the number of coins, not an id: 500 reads as "500 coins".
    if (m.unlockType == SHOP_TYPE::COIN) return std::to_string(m.unlockSID) + " coins";
    if (m.unlockType == SHOP_TYPE::LEVEL) {
        // Levels are searched separately because pool() has no entry for them.
        for (const auto& l : c.levels)
            if (l.levelID == m.unlockSID) return l.levelName;
        return "";
    }
    // A type without a pool and an id that no item carries both end in an empty name, so a mission
    // pointing at nothing still prints.
    if (const auto* pool = c.pool(m.unlockType))
        for (const auto& item : *pool)
            if (item.id == m.unlockSID) return item.itemName;
    return "";
}

// "templateExists": the template loads; when it does not, "templateError" says why (the
// loader's own line: a missing, truncated or mistyped file).
// The template is loaded to tell a broken one from a sound one; its error line goes into the
// output instead of being echoed around it.
std::string quietLoadError(const std::string& prefab) {
    // Echo has to come back on before returning, or later log lines would not reach the console.
    // The switch is set to true outright, not to the state it had before.
    log::setConsoleEcho(false);
    std::string why = templateLoadError(prefab);
    log::setConsoleEcho(true);
    return why;
}

void addTemplateState(OrderedJson& entry, const std::string& prefab) {
    const std::string why = quietLoadError(prefab);
    entry["templateExists"] = why.empty();
    // The error key is written just for templates that fail, so readers of the JSON should not
    // expect it on each entry.
    if (!why.empty()) entry["templateError"] = why;
}

std::string templateNote(const std::string& prefab) {
    const std::string why = quietLoadError(prefab);
    if (why.empty()) return "";
    // Both cases failed to load. If the file exists the loader's reason is shown, otherwise the
    // template simply has not been made, which is worth no more than a short note.
    return Resources::exists(prefab) ? "  (template broken: " + why + ")" : "  (no template yet)";
}

// Builds the complete document before anything is printed. The ordered JSON type keeps keys in the
// order they are inserted, so the order of the statements here is the order in the output.
OrderedJson toJson(const Catalogue& c, const Json& english) {
    OrderedJson out;
    OrderedJson pools;
    for (SHOP_TYPE t : {SHOP_TYPE::DOLL, SHOP_TYPE::VEHICLE, SHOP_TYPE::KIT, SHOP_TYPE::PROP}) {
        OrderedJson list = OrderedJson::array();
        // Dereferencing pool() without a test holds because the four types in this loop each have
        // a pool; adding another type to the loop requires one in pool() too.
        for (const auto& item : *c.pool(t))
            list.push_back({{"id", item.id},
                            {"itemString", item.itemString()},
                            {"itemName", item.itemName},
                            {"price", item.price},
                            {"prefab", item.prefab}});
        // The loop above adds exactly one entry per item, so index i means the same item in both
        // lists.
        for (size_t i = 0; i < list.size(); ++i) addTemplateState(list[i], (*c.pool(t))[i].prefab);
        pools[shopTypeName(t)] = std::move(list);
    }
    out["pools"] = std::move(pools);
    OrderedJson levels = OrderedJson::array();
    for (const auto& l : c.levels) {
        const UnlockMission& m = l.specialUnlock;
        levels.push_back({{"levelID", l.levelID},
                          {"itemString", l.itemString()},
                          {"levelName", l.levelName},
                          {"price", l.price},
                          {"prefab", l.prefab},
                          {"mission",
                           {{"missionType", missionTypeName(m.missionType)},
                            {"amount", m.amount},
                            {"requireTime", m.requireTime},
                            {"unlockType", shopTypeName(m.unlockType)},
                            {"unlockSID", m.unlockSID},
                            {"reward", rewardName(c, m)},
                            {"prefKey", m.prefKey()}}}});
        // back() is the level just added, so its template state has to be filled in before the
        // next one is pushed.
        addTemplateState(levels.back(), l.prefab);
    }
    out["levels"] = std::move(levels);
    OrderedJson ach = OrderedJson::array();
    for (const auto& a : c.achievements)
        ach.push_back({{"achieID", a.achieID},
                       {"achieAmount", a.achieAmount},
                       {"achieReward", a.achieReward},
                       {"achiePref", a.achiePref},
                       {"description", formatText(packText(english, achievementDescKey(a.achieID)),
                                                  {std::to_string(a.achieAmount)})}});
    out["achievements"] = std::move(ach);
    return out;
}

void printText(const Catalogue& c, const Json& english) {
    // The titles are matched to the types below by position, so the two lists must keep the same
    // order and length.
    static const char* titles[] = {"Dolls", "Vehicles", "Kits", "Props"};
    int i = 0;
    for (SHOP_TYPE t : {SHOP_TYPE::DOLL, SHOP_TYPE::VEHICLE, SHOP_TYPE::KIT, SHOP_TYPE::PROP}) {
        std::printf("%s\n", titles[i++]);
        for (const auto& item : *c.pool(t))
            std::printf("  %-10s %-18s %7d coins%s\n", item.itemString().c_str(), item.itemName.c_str(),
                        item.price, templateNote(item.prefab).c_str());
        std::printf("\n");
    }
    std::printf("Levels (in list order)\n");
    for (const auto& l : c.levels) {
        const UnlockMission& m = l.specialUnlock;
        std::printf("  %-10s %-18s %7d coins%s\n", l.itemString().c_str(), l.levelName.c_str(), l.price,
                    templateNote(l.prefab).c_str());
        // A level without a mission would otherwise fall through to the vehicle text, since the
        // choice below tests for Score alone.
        if (m.missionType == MissionType::None) {
            std::printf("             mission: none\n");
        } else {
            // Both texts receive the amount first and the time second, so a translation pack's
            // placeholders depend on that order.
            std::string text = formatText(packText(english, m.missionType == MissionType::Score
                                                                ? langkey::unlockmissionscore
                                                                : langkey::unlockmissionscorewithvehicle),
                                          {std::to_string(m.amount), std::to_string(m.requireTime)});
            std::printf("             mission: %s -> %s (%s)\n", text.c_str(), m.itemString().c_str(),
                        rewardName(c, m).c_str());
        }
    }
    std::printf("\nAchievements\n");
    for (const auto& a : c.achievements) {
        std::string desc = formatText(packText(english, achievementDescKey(a.achieID)), {std::to_string(a.achieAmount)});
        std::printf("  id %d  %-40s %6d coins  [%s]\n", a.achieID, desc.c_str(), a.achieReward,
                    a.achiePref.c_str());
    }
}

}  // namespace

// An unknown option ends the command with 2 and a usage line on stderr before any file is read.
// Repeating --json changes nothing. Once the options pass the result is 0, even if entries were
// left out while loading, since those are reported through the log.
int runCatalogueCommand(const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a == "--json") {
            json = true;
        } else {
            std::fprintf(stderr, "catalogue: unknown option \"%s\"\nusage: tumbledoll catalogue [--json]\n",
                         a.c_str());
            return 2;
        }
    }
    Catalogue c = Catalogue::load(Catalogue::defaultDir());
    // Sorted before either output is made, so text and JSON list the levels in the same ascending
    // price order instead of the file's.
    sortLevelsByPrice(c.levels);
    // Starting from an empty object gives the text lookups a valid document even when the English
    // pack cannot be read.
    Json english = Json::object();
    if (auto text = Resources::loadText("lang/en.json")) {
        std::string err;
        english = parsePack(*text, err);
    }
    if (json) {
        std::printf("%s\n", toJson(c, english).dump(2).c_str());
    } else {
        printText(c, english);
    }
    return 0;
}

}  // namespace td
