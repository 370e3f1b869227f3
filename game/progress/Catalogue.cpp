/*
 * Reads the three catalogue files into plain records and loads each entry's template on demand.
 * Text goes through readJson(), then readList() hands each object to a fill function by way of a
 * Reader, which notes faults, and records with a fault are dropped while their neighbours stay.
 * Templates are not touched during load(); getTemplate() fetches one on first use, writes the
 * entry's values into it and keeps the reference.
 */
#include "game/progress/Catalogue.h"

#include <fstream>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "game/progress/InstantiateObject.h"

namespace td {
namespace fs = std::filesystem;

namespace {

// Sets a reflected field by its name when the component has one (a template written
// before a field existed simply lacks it).
void applyField(Component* c, std::string_view name, const Json& value) {
    // Fields are matched by their reflected name. A value that does not convert is logged and the
    // template is still used.
    for (const FieldInfo* f : c->typeInfo().fields()) {
        if (f->name != name) continue;
        std::string err;
        RefContext ctx;
        if (!f->fromJson(*c, value, ctx, err))
            log::errorOnce("Catalogue: cannot set " + c->typeName() + "." + std::string(name) + ": " + err);
        return;
    }
}

// Looking a component up by its type name lets this code reach Level without including its class.
Component* componentNamed(GameObject* g, std::string_view typeName) {
    for (auto& c : g->components())
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

GameObject* loadTemplate(const std::string& path) {
    // Testing for the file first makes an absent template a plain null, without asking the loader
    // for it.
    if (path.empty() || !Resources::exists(path)) return nullptr;
    return Resources::load(path);
}

}  // namespace

std::string templateLoadError(const std::string& prefab) {
    if (prefab.empty()) return "no template named";
    if (!Resources::exists(prefab)) return "no template yet (prefabs/" + prefab + ".json does not exist)";
    // The load is tried before the loader's error is read, so the reason belongs to this attempt.
    if (Resources::load(prefab)) return {};
    const std::string why = Resources::loadError(prefab);
    // An empty result means success to callers, so a failure with no recorded reason still needs a
    // text of its own.
    return why.empty() ? "prefabs/" + prefab + ".json cannot be loaded" : why;
}

namespace {

// Reads one catalogue file; a missing or broken file logs one line and gives null.
Json readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::error("Catalogue file missing: " + file.string());
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // With exceptions off, a syntax error comes back as a discarded value, which is tested next,
    // instead of being thrown.
    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        log::error("Catalogue file does not parse: " + file.string());
        return nullptr;
    }
    return doc;
}

// Reads the fields of one entry and remembers whether any of them was at fault. Once ok turns
// false it stays false, and readList() then drops the record. The object is held by reference, so
// the parsed document has to outlive the reader.
struct Reader {
    std::string where;  // "items.json: dolls[3]"
    const Json& obj;
    bool ok = true;

    template <class T>
    T get(const char* key, T fallback, bool required) {
        // An absent optional key gives the fallback silently, but a key that is present with the
        // wrong type is a fault even when it is optional.
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(std::string("missing \"") + key + "\"");
            return fallback;
        }
        if constexpr (std::is_same_v<T, std::string>) {
            if (!it->is_string()) return fail(std::string("\"") + key + "\" is not a text"), fallback;
            return it->template get<std::string>();
        } else {
            // A number written as 5.0 is refused here too, since the parser stores it as floating
            // point.
            if (!it->is_number_integer()) return fail(std::string("\"") + key + "\" is not an integer"), fallback;
            // Read unsigned values as such: a huge one must not wrap into range.
            bool tooBig = it->is_number_unsigned() && it->template get<uint64_t>() > uint64_t(INT32_MAX);
            // 18446744073709551615 read as signed would turn into -1 and pass. Values above
            // INT32_MAX are replaced by INT32_MAX + 1, which the range check below rejects.
            int64_t v = tooBig ? int64_t(INT32_MAX) + 1 : it->template get<int64_t>();
            if (v < INT32_MIN || v > INT32_MAX) return fail(std::string("\"") + key + "\" is out of range"), fallback;
            return static_cast<T>(v);
        }
    }
    void fail(const std::string& why) {
        // Just the first fault of an entry is logged; later ones leave ok false and add no more
        // lines.
        if (ok) log::error("Catalogue " + where + ": " + why + "; entry left out");
        ok = false;
    }
};

// The one list reader: fills a record from every entry of `list` with `fill`. An
// entry that is not an object, or that `fill` finds fault with, is left out with one
// error line naming `where` and its index ("items.json: dolls[3]").
template <class T, class Fill>
std::vector<T> readList(const Json& list, const std::string& where, Fill fill) {
    std::vector<T> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        Reader r{where + "[" + std::to_string(i) + "]", e};
        // This has to come before fill, because the reader looks keys up on the entry as an
        // object.
        if (!e.is_object()) {
            log::error("Catalogue " + r.where + ": not an object; entry left out");
            continue;
        }
        T record;
        fill(r, record);
        // Kept records stay in file order, but their positions can differ from the file's: if
        // entry 1 of 3 is dropped, entry 2 lands at position 1. Log lines use the file's index.
        if (r.ok) out.push_back(std::move(record));
    }
    return out;
}

// A file that is one list (levels.json, achievements.json); null when it holds none.
const Json* fileList(const Json& doc, const char* file) {
    if (doc.is_null()) return nullptr;  // missing or broken: already logged
    if (!doc.is_array()) {
        log::error(std::string("Catalogue ") + file + ": not a list");
        return nullptr;
    }
    return &doc;
}

void fillItem(Reader& r, CatalogueItem& item) {
    item.id = r.get<int32_t>("id", -1, true);
    item.price = r.get<int32_t>("price", 0, true);
    item.itemName = r.get<std::string>("itemName", "", true);
    // The path is optional, so an item can be listed before it has a template.
    item.prefab = r.get<std::string>("prefab", "", false);
}

void fillLevel(Reader& r, CatalogueLevel& l) {
    l.levelID = r.get<int32_t>("levelID", 0, true);
    l.price = r.get<int32_t>("price", 0, true);
    l.levelName = r.get<std::string>("levelName", "", true);
    l.prefab = r.get<std::string>("prefab", "", false);
    // A level without this key keeps the default mission. A malformed one costs the whole level,
    // not just its mission.
    if (auto m = r.obj.find("specialUnlock"); m != r.obj.end()) {
        std::string err;
        if (!unlockMissionFromJson(l.specialUnlock, *m, err)) r.fail("specialUnlock " + err);
    }
}

void fillAchievement(Reader& r, GameAchievement& a) {
    a.achieID = r.get<int32_t>("achieID", 0, true);
    a.achieAmount = r.get<int32_t>("achieAmount", 0, true);
    a.achieReward = r.get<int32_t>("achieReward", 0, true);
    a.achiePref = r.get<std::string>("achiePref", "", true);
    // get() accepts an empty text, so the key's content needs this check of its own.
    if (r.ok && a.achiePref.empty()) r.fail("empty \"achiePref\"");
}

// One pool of items.json ("dolls", ...), every entry of the pool's type.
std::vector<CatalogueItem> readPool(const Json& doc, const char* member, SHOP_TYPE type) {
    // A document that is not an object was already reported by load(), so the four pool reads add
    // no further lines.
    if (!doc.is_object()) return {};
    auto it = doc.find(member);
    if (it == doc.end() || !it->is_array()) {
        log::error(std::string("Catalogue items.json: no \"") + member + "\" list");
        return {};
    }
    auto fill = [type](Reader& r, CatalogueItem& item) {
        // The type comes from the pool being read, not from the entry.
        item.type = type;
        fillItem(r, item);
    };
    return readList<CatalogueItem>(*it, std::string("items.json: ") + member, fill);
}

}  // namespace

// The reference is mutable so that a const entry can cache its template. A failed load is not
// cached, so the next call tries again. The entry's id, price and name overwrite whatever the
// template file held, which makes the catalogue the source for these values. A template without an
// InstantiateObject is logged but still cached and returned.
GameObject* CatalogueItem::getTemplate() const {
    if (GameObject* g = templ_.get()) return g;
    GameObject* g = loadTemplate(prefab);
    if (!g) return nullptr;
    if (auto* io = g->getComponent<InstantiateObject>()) {
        io->id = id;
        io->price = price;
        io->itemName = itemName;
    } else {
        log::errorOnce("Catalogue: template " + prefab + " has no InstantiateObject");
    }
    templ_.reset(g);
    return g;
}

InstantiateObject* CatalogueItem::getObject() const {
    GameObject* g = getTemplate();
    return g ? g->getComponent<InstantiateObject>() : nullptr;
}

GameObject* CatalogueLevel::getTemplate() const {
    if (GameObject* g = templ_.get()) return g;
    GameObject* g = loadTemplate(prefab);
    if (!g) return nullptr;
    if (Component* level = componentNamed(g, "Level")) {
        applyField(level, "levelID", levelID);
        applyField(level, "price", price);
        applyField(level, "levelName", levelName);
        // applyField() takes JSON values, so the mission is turned back into JSON to pass through
        // the same reflected route as the plain fields.
        applyField(level, "specialUnlock", unlockMissionToJson(specialUnlock));
    } else {
        log::errorOnce("Catalogue: template " + prefab + " has no Level");
    }
    templ_.reset(g);
    return g;
}

fs::path Catalogue::defaultDir() { return Resources::contentRoot() / "catalogue"; }

// Levels and coins have no pool here, so callers must expect null for them. The pointer refers to
// this catalogue's own vector and must not outlive it.
const std::vector<CatalogueItem>* Catalogue::pool(SHOP_TYPE t) const {
    switch (t) {
        case SHOP_TYPE::DOLL: return &dolls;
        case SHOP_TYPE::VEHICLE: return &vehicles;
        case SHOP_TYPE::KIT: return &kits;
        case SHOP_TYPE::PROP: return &props;
        default: return nullptr;
    }
}

// Each file is handled separately, so a broken one leaves its own lists empty while the others
// still load.
Catalogue Catalogue::load(const fs::path& dir) {
    Catalogue c;
    if (Json items = readJson(dir / "items.json"); !items.is_null()) {
        if (!items.is_object()) log::error("Catalogue items.json: not an object");
        c.dolls = readPool(items, "dolls", SHOP_TYPE::DOLL);
        c.vehicles = readPool(items, "vehicles", SHOP_TYPE::VEHICLE);
        c.kits = readPool(items, "kits", SHOP_TYPE::KIT);
        c.props = readPool(items, "props", SHOP_TYPE::PROP);
    }
    // The document needs a name of its own: fileList() returns a pointer into it, which readList()
    // follows below.
    const Json levels = readJson(dir / "levels.json");
    if (const Json* list = fileList(levels, "levels.json"))
        c.levels = readList<CatalogueLevel>(*list, "levels.json: ", fillLevel);
    const Json ach = readJson(dir / "achievements.json");
    if (const Json* list = fileList(ach, "achievements.json"))
        c.achievements = readList<GameAchievement>(*list, "achievements.json: ", fillAchievement);
    return c;
}

void sortLevelsByPrice(std::vector<CatalogueLevel>& levels) {
    // Writing i + 1 < size() avoids size() - 1, which would wrap round on an empty list. Prices 5,
    // 5, 1 become 1, 5, 5 with the two fives exchanged, because the first one is swapped to the
    // end.
    for (size_t i = 0; i + 1 < levels.size(); ++i)
        for (size_t j = i + 1; j < levels.size(); ++j)
            if (levels[j].price < levels[i].price) std::swap(levels[i], levels[j]);
}

}  // namespace td
