/*
 * Fills and serves the game's single store of catalogue data, language packs and achievements. On
 * awake the instance that claims the role loads the packs, then the catalogue, and the levels are
 * sorted by price. Afterwards the other methods are lookups over those lists, with names taken
 * from the selected pack first and from the catalogue second. Achievement changes pass through
 * here so that OnAchievementUpdate is raised after them.
 */
#include "game/progress/GameFlowData.h"

#include <cctype>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

TD_REGISTER_COMPONENT(GameFlowData)

void GameFlowData::reflect(TypeBuilder<GameFlowData>& t) {
    // Only the settings are reflected. The pools, levels, achievements and parsed packs are left
    // out, as awake() fills them from the content files.
    t.field("levelPrefab", &GameFlowData::levelPrefab)
        .field("isFreeTrial", &GameFlowData::isFreeTrial)
        .field("loadLevelsList", &GameFlowData::loadLevelsList)
        .field("langEngPack", &GameFlowData::langEngPack)
        .field("langRusPack", &GameFlowData::langRusPack)
        .field("langGerPack", &GameFlowData::langGerPack)
        .field("langSpnPack", &GameFlowData::langSpnPack)
        .field("langItaPack", &GameFlowData::langItaPack)
        .field("catalogue", &GameFlowData::catalogue);
}

GameFlowData* GameFlowData::instance() {
    // The search covers calls that come before awake() has claimed the instance; the result may
    // still be null.
    if (!instance_) instance_ = findObjectOfType<GameFlowData>(true);
    return instance_;
}

PlayerPersistentData* GameFlowData::pData() { return PlayerPersistentData::ensure(); }

void GameFlowData::awake() {
    if (claimInstance(this, instance_, true)) {
        LoadLanguagleFile();
        loadCatalogue();
    }
    // Must come after loadCatalogue(), which delivers the levels in file order.
    SortLevels();
}

void GameFlowData::onDestroy() { releaseInstance(this, instance_); }

void GameFlowData::LoadLanguagleFile() {
    struct Source {
        const std::string* path;
        Json* pack;
    };
    const Source sources[] = {{&langEngPack, &langEN}, {&langRusPack, &langRUS}, {&langGerPack, &langGER},
                              {&langSpnPack, &langSPN}, {&langItaPack, &langITA}};
    // The English pack comes first: a pack that cannot be read falls back to it.
    for (size_t i = 0; i < std::size(sources); ++i) {
        const Source& s = sources[i];
        std::string err;
        Json pack = Json::object();
        if (auto text = Resources::loadText(*s.path)) {
            pack = parsePack(*text, err);
        } else {
            err = "missing";
        }
        // err is set both for a missing file and for one that does not parse, so the two cases
        // share the same fallback.
        if (!err.empty()) {
            if (i == 0) {
                log::error("Language pack " + *s.path + " " + err + "; texts will be empty");
            } else {
                log::error("Language pack " + *s.path + " " + err + "; using English");
                pack = langEN;
            }
        }
        *s.pack = std::move(pack);
    }
    // The selected pack is a copy, so it is taken only after all packs are final. Replacing
    // langGER later, for example, would not change the texts in use.
    selected_ = chosenLanguage();
    switch (selected_) {
        case Language::DE: selectedLangpack = langGER; break;
        case Language::IT: selectedLangpack = langITA; break;
        case Language::RU: selectedLangpack = langRUS; break;
        case Language::ES: selectedLangpack = langSPN; break;
        default: selectedLangpack = langEN; break;
    }
}

// Sorting swaps whole entries, so a CatalogueLevel pointer taken earlier may then refer to a
// different level.
void GameFlowData::SortLevels() { sortLevelsByPrice(levelList); }

void GameFlowData::loadCatalogue() {
    // With no folder set, the lists keep whatever they already hold.
    if (catalogue.empty()) return;
    Catalogue c = Catalogue::load(Resources::contentRoot() / catalogue);
    // Replacing the lists invalidates pointers that pool(), findItem() and findLevel() gave out
    // before.
    dollPoolPrefab = std::move(c.dolls);
    vehiclePoolPrefab = std::move(c.vehicles);
    kitPoolPrefab = std::move(c.kits);
    propPoolPrefab = std::move(c.props);
    levelList = std::move(c.levels);
    achievementPool = std::move(c.achievements);
}

std::string GameFlowData::text(std::string_view key) const { return packText(selectedLangpack, key); }

std::string itemNameKey(SHOP_TYPE type, int32_t id) {
    std::string word = shopTypeName(type);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "name_" + word + std::to_string(id);
}

std::string GameFlowData::itemName(const CatalogueItem& item) const {
    std::string t = text(itemNameKey(item.type, item.id));
    // An empty text in the pack counts as no translation, so the catalogue's own name is shown.
    return t.empty() ? item.itemName : t;
}

std::string GameFlowData::levelName(const CatalogueLevel& level) const {
    std::string t = text(itemNameKey(SHOP_TYPE::LEVEL, level.levelID));
    return t.empty() ? level.levelName : t;
}

const std::vector<CatalogueItem>* GameFlowData::pool(SHOP_TYPE t) const {
    switch (t) {
        case SHOP_TYPE::DOLL: return &dollPoolPrefab;
        case SHOP_TYPE::VEHICLE: return &vehiclePoolPrefab;
        case SHOP_TYPE::KIT: return &kitPoolPrefab;
        case SHOP_TYPE::PROP: return &propPoolPrefab;
        default: return nullptr;
    }
}

// The result points into the pool and is not owned by the caller. If two entries share an id, the
// later one is never found here.
const CatalogueItem* GameFlowData::findItem(SHOP_TYPE t, int32_t id) const {
    if (auto* p = pool(t))
        for (const auto& item : *p)
            if (item.id == id) return &item;
    return nullptr;
}

GameObject* GameFlowData::getPrefab(SHOP_TYPE t, int32_t id) const {
    const CatalogueItem* item = findItem(t, id);
    return item ? item->getTemplate() : nullptr;
}

const CatalogueLevel* GameFlowData::findLevel(int32_t levelID) const {
    for (const auto& l : levelList)
        if (l.levelID == levelID) return &l;
    return nullptr;
}

void GameFlowData::UpdateAchievement(ACHIEVEMENT id, int64_t amount) {
    // There is no break, so several achievements with the same id all advance. The event is raised
    // even when none matched or changed.
    for (auto& a : achievementPool)
        if (a.achieID == achievementId(id)) a.UpdateAchievement(amount);
    OnAchievementUpdate.invoke();
}

void GameFlowData::TakeAchievement(int32_t id) {
    // TakeReward itself refuses an achievement that is not waiting for collection, so any id can
    // be passed.
    for (auto& a : achievementPool)
        if (a.achieID == id) a.TakeReward();
    OnAchievementUpdate.invoke();
}

int32_t GameFlowData::CountComplete() const {
    int32_t n = 0;
    // Counts collected rewards only; a reached target whose reward still waits is not included.
    // Each call reads the stored text of every achievement again.
    for (const auto& a : achievementPool)
        if (a.currentState() == GameAchievement::Collected) ++n;
    return n;
}

std::string langText(std::string_view key) {
    GameFlowData* flow = GameFlowData::instance();
    return flow ? flow->text(key) : std::string();
}

}  // namespace td
