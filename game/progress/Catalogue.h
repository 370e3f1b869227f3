#pragma once
// The catalogue's content, read from content/catalogue/*.json: the item pools, the
// level list with each level's mission, and the achievement definitions. Plain data,
// usable without a running scene (the catalogue command prints it). A template file
// that does not exist yet leaves its item listed, with no template to copy.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/World.h"
#include "game/progress/GameAchievement.h"
#include "game/progress/ShopType.h"
#include "game/progress/UnlockMission.h"

namespace td {

class InstantiateObject;

// One doll, vehicle, kit or prop.
struct CatalogueItem {
    SHOP_TYPE type = SHOP_TYPE::DOLL;
    int32_t id = -1;
    int32_t price = 0;
    std::string itemName;
    std::string prefab;  // template path, "Dolls/Doll0"

    std::string itemString() const { return td::itemString(type, id); }
    // The template (loaded once; its InstantiateObject gets this entry's id, price and
    // name), or nullptr while the template file does not exist.
    GameObject* getTemplate() const;
    InstantiateObject* getObject() const;

private:
    mutable Ref<GameObject> templ_;
};

struct CatalogueLevel {
    int32_t levelID = 0;
    int32_t price = 0;
    std::string levelName;
    std::string prefab;  // "Levels/Level0"
    UnlockMission specialUnlock;

    std::string itemString() const { return td::itemString(SHOP_TYPE::LEVEL, levelID); }
    // The level template (its Level component gets this entry's id, price, name and
    // mission), or nullptr while the file does not exist.
    GameObject* getTemplate() const;

private:
    mutable Ref<GameObject> templ_;
};

// Why a catalogue entry's template is not there, after trying to load it: "" when it loads,
// "no template yet (the file does not exist)", or the loader's own error line (a truncated
// file, a mistyped field ...), so tools report the real cause.
std::string templateLoadError(const std::string& prefab);

struct Catalogue {
    std::vector<CatalogueItem> dolls, vehicles, kits, props;
    std::vector<CatalogueLevel> levels;  // in file order
    std::vector<GameAchievement> achievements;

    // Reads items.json, levels.json and achievements.json in `dir`. Whatever cannot be
    // read is left out with an error line naming the file and the place in it.
    static Catalogue load(const std::filesystem::path& dir);
    // The catalogue folder of the content in use.
    static std::filesystem::path defaultDir();

    const std::vector<CatalogueItem>* pool(SHOP_TYPE t) const;
};

// Exchange sort by ascending price, as the level list is ordered: for each i, each
// later j swaps with i when its price is strictly lower (not stable).
void sortLevelsByPrice(std::vector<CatalogueLevel>& levels);

}  // namespace td
