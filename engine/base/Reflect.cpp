/*
 * Keeps the table of registered component types and answers lookups on it, and reads vectors and
 * colours from JSON. ComponentRegistry::define puts a type in through add() and only then fills
 * its ownFields, so field queries belong after registration. Those queries follow the base
 * pointers from the derived type upwards.
 */
#include "engine/base/Reflect.h"

#include <map>

namespace td {

namespace {
// A function-local static is built on first use, so registrations running during static
// initialisation of other source files find it ready whatever their order. std::less<> lets find()
// search by string_view without building a string.
std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>>& registry() {
    static std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> r;
    return r;
}
}  // namespace

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    // The search starts at the most derived type, so a field declared again there hides the base's
    // field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->ownFields)
            if (f.name == n) return &f;
    return nullptr;
}

// The cached pointers aim into each ownFields vector; adding a field after the first call would
// leave it out and could make them dangle.
const std::vector<const FieldInfo*>& TypeInfo::fields() const {
    if (haveAllFields_) return allFields_;
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    allFields_.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->ownFields) allFields_.push_back(&f);
    haveAllFields_ = true;
    return allFields_;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const TypeInfo* ComponentRegistry::find(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> ComponentRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [k, v] : registry()) out.push_back(v.get());
    return out;
}

TypeInfo& ComponentRegistry::add(std::unique_ptr<TypeInfo> info) {
    // The key is copied from info->name before info is moved from.
    auto& slot = registry()[info->name];
    slot = std::move(info);
    return *slot;
}

bool FieldTraits<Vec2>::fromJson(Vec2& v, const Json& j, const RefContext&, std::string& err) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        err = "expects [x, y]";
        return false;
    }
    Vec2 r(j[0].get<float>(), j[1].get<float>());
    if (!isFinite(r)) {
        err = "expects finite numbers";
        return false;
    }
    v = r;
    return true;
}

bool FieldTraits<Vec3>::fromJson(Vec3& v, const Json& j, const RefContext&, std::string& err) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) {
        err = "expects [x, y] or [x, y, z]";
        return false;
    }
    for (const auto& e : j)
        if (!e.is_number()) {
            err = "expects numbers";
            return false;
        }
    // Two numbers set z to 0 instead of keeping the old z: [3, 4] gives (3, 4, 0).
    Vec3 r(j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f);
    if (!isFinite(r)) {
        err = "expects finite numbers";
        return false;
    }
    v = r;
    return true;
}

Json FieldTraits<Color>::toJson(const Color& c, const RefContext&) { return Json::array({c.r, c.g, c.b, c.a}); }

bool FieldTraits<Color>::fromJson(Color& v, const Json& j, const RefContext&, std::string& err) {
    if (j.is_string()) {
        if (parseHexColor(j.get<std::string>().c_str(), v)) return true;
        err = "expects \"#rrggbb\" or \"#rrggbbaa\"";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Only the alpha default can survive: [0.2, 0.4, 0.6] becomes opaque with alpha 1. Values
        // outside 0..1 are not clamped.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                err = "expects numbers";
                return false;
            }
            c[i] = j[i].get<float>();
            if (!std::isfinite(c[i])) {
                err = "expects finite numbers";
                return false;
            }
        }
        v = {c[0], c[1], c[2], c[3]};
        return true;
    }
    err = "expects a colour";
    return false;
}

}  // namespace td

