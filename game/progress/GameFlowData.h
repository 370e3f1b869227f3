#pragma once
// The long-lived catalogue and the hand-over point between the menu and the gameplay
// scene: item pools, the level list in price order, the achievements, the language
// packs and the one chosen for the device's language, and the level picked in the menu.
// Its content comes from content/catalogue and content/lang (see content/README).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/Catalogue.h"
#include "game/progress/LangPack.h"

namespace td {

class PlayerPersistentData;

class GameFlowData : public Component {
    TD_COMPONENT(GameFlowData, Component)
public:
    // The level chosen in the menu (a level template), read by the gameplay scene.
    Ref<GameObject> levelPrefab;
    // A one-off play of a locked level after a rewarded advert.
    bool isFreeTrial = false;
    // A replay file the gameplay scene shows (watched, as "Watch again" does) in place of
    // its first game; the scene takes it once. The level list's best launch sets it.
    std::string watchReplay;
    // The menu opens the level list straight away while this is set.
    bool loadLevelsList = false;
    // Finished launches of prepared levels this run (not stored).
    int32_t simulateCount = 0;

    std::vector<CatalogueLevel> levelList;
    std::vector<CatalogueItem> dollPoolPrefab, vehiclePoolPrefab, kitPoolPrefab, propPoolPrefab;
    std::vector<GameAchievement> achievementPool;

    Json langEN, langRUS, langGER, langSPN, langITA;
    Json selectedLangpack;
    // The packs' sources, relative to the content folder.
    std::string langEngPack = "lang/en.json";
    std::string langRusPack = "lang/ru.json";
    std::string langGerPack = "lang/de.json";
    std::string langSpnPack = "lang/es.json";
    std::string langItaPack = "lang/it.json";
    // The catalogue folder relative to the content folder; empty loads no catalogue.
    std::string catalogue = "catalogue";

    // Raised after every achievement update, so an open achievement list can refresh.
    Event<> OnAchievementUpdate;

    static void reflect(TypeBuilder<GameFlowData>& t);

    static GameFlowData* instance();
    // The player data store (PlayerPersistentData::ensure()).
    static PlayerPersistentData* pData();

    void awake() override;
    void onDestroy() override;

    void LoadLanguagleFile();
    void SortLevels();
    // Reads the catalogue folder into the pools, the level list and the achievements.
    void loadCatalogue();

    // The text of `key` in the selected pack; "" when the pack lacks it.
    std::string text(std::string_view key) const;
    Language selectedLanguage() const { return selected_; }

    // The pool of a kind (nullptr for COIN and LEVEL).
    const std::vector<CatalogueItem>* pool(SHOP_TYPE t) const;
    // The first entry with that id in the pool, or nullptr.
    const CatalogueItem* findItem(SHOP_TYPE t, int32_t id) const;
    // Its template, or nullptr (no such id, or no template file yet).
    GameObject* getPrefab(SHOP_TYPE t, int32_t id) const;
    // An item's name in the selected language: the pack's text under itemNameKey(), else
    // the catalogue's own itemName.
    std::string itemName(const CatalogueItem& item) const;
    std::string levelName(const CatalogueLevel& level) const;
    // The first level entry with that id, or nullptr.
    const CatalogueLevel* findLevel(int32_t levelID) const;

    // Achievement bookkeeping over achievementPool.
    void UpdateAchievement(ACHIEVEMENT id, int64_t amount);
    void TakeAchievement(int32_t id);
    int32_t CountComplete() const;

private:
    Language selected_ = Language::EN;
    static inline GameFlowData* instance_ = nullptr;
};

// The language-pack key of a catalogue item's or level's name: "name_doll3", "name_level2".
std::string itemNameKey(SHOP_TYPE type, int32_t id);

// The text of `key` in the live catalogue's selected pack ("" without a catalogue).
std::string langText(std::string_view key);

}  // namespace td
