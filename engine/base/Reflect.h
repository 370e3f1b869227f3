#pragma once
// Reflection: each component type declares its fields once, by name. Prefab
// loading, cloning of live objects, the automation dump and debug tools all use it.
//
//   class Spinner : public Component {
//       TD_COMPONENT(Spinner, Component)
//   public:
//       float speed = 90;
//       Ref<GameObject> target;
//       static void reflect(TypeBuilder<Spinner>& t) { t.field("speed", &Spinner::speed).field("target", &Spinner::target); }
//   };
//   TD_REGISTER_COMPONENT(Spinner)   // in the .cpp, inside the namespace
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Object.h"

namespace td {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// How references are read, written and remapped by the one field declaration.
struct RefContext {
    // Reading: the JSON names an object (and `componentType` says which component of it is wanted,
    // nullptr for the object itself). Returns nullptr with `err` set when it cannot be resolved.
    std::function<Object*(const Json&, const TypeInfo* componentType, std::string& err)> resolve;
    // Writing: how a referenced object is named.
    std::function<Json(const Object*)> write;
    // Cloning: original -> copy for everything inside the copied tree.
    const std::unordered_map<const Object*, Object*>* remap = nullptr;
};

class FieldInfo {
public:
    std::string name;
    std::function<Json(const Component&, const RefContext&)> toJson;
    std::function<bool(Component&, const Json&, const RefContext&, std::string& err)> fromJson;
    std::function<void(Component& dst, const Component& src, const RefContext&)> copy;
    // A reference a scene file must set (TypeBuilder::required): empty after a scene file's
    // load is a load error naming the file and the field. `isEmpty` tells for reference fields.
    bool required = false;
    std::function<bool(const Component&)> isEmpty;
};

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> ownFields;
    // Which per-frame calls the type overrides (FrameCall bits): the frame loop calls a
    // component only for those, instead of every empty default on every component.
    uint8_t frameCalls = 0xff;

    const FieldInfo* findField(std::string_view n) const;
    // Base fields first; gathered once (types are complete once registered), since every
    // copy of an object walks them.
    const std::vector<const FieldInfo*>& fields() const;
    bool isA(const TypeInfo& other) const;

private:
    mutable std::vector<const FieldInfo*> allFields_;
    mutable bool haveAllFields_ = false;
};

enum FrameCall : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kOnGUI = 8 };

// The calls T (or a class between it and Component) overrides: a member still declared by
// Component is its empty default.
template <class T>
constexpr uint8_t frameCallsOf() {
    using Default = void (Component::*)();
    uint8_t f = 0;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), Default>) f |= kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::update), Default>) f |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), Default>) f |= kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onGUI), Default>) f |= kOnGUI;
    return f;
}

// Maps names to types. define() is the way in, run by a type's staticType(); add() takes over
// ownership of the entry.
class ComponentRegistry {
public:
    static const TypeInfo* find(std::string_view name);
    static std::vector<const TypeInfo*> all();
    template <class T>
    static const TypeInfo& define(const char* name);

private:
    static TypeInfo& add(std::unique_ptr<TypeInfo> info);
};

// ---- field traits: JSON in and out, and copying with reference remapping ----

template <class T, class = void>
struct FieldTraits;

// Covers integer and floating types. A bool field takes the specialisation below, so JSON true is
// refused for a number and 1 is refused for a bool.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static Json toJson(const T& v, const RefContext&) { return v; }
    static bool fromJson(T& v, const Json& j, const RefContext&, std::string& err) {
        if (!j.is_number()) {
            err = "expects a number";
            return false;
        }
        if constexpr (std::is_floating_point_v<T>) {
            double d = j.get<double>();
            if (!std::isfinite(d)) {
                err = "expects a finite number";
                return false;
            }
            v = static_cast<T>(d);
        } else {
            // The JSON library stores 2.0 as a float, so it is refused for an integer field
            // although its value is whole.
            if (j.is_number_float()) {
                err = "expects an integer";
                return false;
            }
            v = j.get<T>();
        }
        return true;
    }
    static void copy(T& d, const T& s, const RefContext&) { d = s; }
};

template <>
struct FieldTraits<bool> {
    static Json toJson(const bool& v, const RefContext&) { return v; }
    static bool fromJson(bool& v, const Json& j, const RefContext&, std::string& err) {
        if (!j.is_boolean()) {
            err = "expects true or false";
            return false;
        }
        v = j.get<bool>();
        return true;
    }
    static void copy(bool& d, const bool& s, const RefContext&) { d = s; }
};

// An enum travels as its integer value, so renumbering the enumerators changes the meaning of JSON
// already written.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static Json toJson(const T& v, const RefContext&) { return static_cast<int64_t>(v); }
    static bool fromJson(T& v, const Json& j, const RefContext&, std::string& err) {
        if (!j.is_number_integer()) {
            err = "expects an integer (enumeration value)";
            return false;
        }
        v = static_cast<T>(j.get<int64_t>());
        return true;
    }
    static void copy(T& d, const T& s, const RefContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static Json toJson(const std::string& v, const RefContext&) { return v; }
    static bool fromJson(std::string& v, const Json& j, const RefContext&, std::string& err) {
        if (!j.is_string()) {
            err = "expects a text";
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static void copy(std::string& d, const std::string& s, const RefContext&) { d = s; }
};

template <>
struct FieldTraits<Vec2> {
    static Json toJson(const Vec2& v, const RefContext&) { return Json::array({v.x, v.y}); }
    static bool fromJson(Vec2& v, const Json& j, const RefContext& c, std::string& err);
    static void copy(Vec2& d, const Vec2& s, const RefContext&) { d = s; }
};
template <>
struct FieldTraits<Vec3> {
    static Json toJson(const Vec3& v, const RefContext&) { return Json::array({v.x, v.y, v.z}); }
    // [x, y] or [x, y, z].
    static bool fromJson(Vec3& v, const Json& j, const RefContext& c, std::string& err);
    static void copy(Vec3& d, const Vec3& s, const RefContext&) { d = s; }
};
template <>
struct FieldTraits<Color> {
    static Json toJson(const Color& v, const RefContext&);
    // "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
    static bool fromJson(Color& v, const Json& j, const RefContext& c, std::string& err);
    static void copy(Color& d, const Color& s, const RefContext&) { d = s; }
};

// The context decides how a reference is named: c.write names the target and c.resolve finds it
// again. An empty reference, or a context without write, is written as null.
template <class T>
struct FieldTraits<Ref<T>> {
    static Json toJson(const Ref<T>& v, const RefContext& c) {
        return v && c.write ? c.write(v.get()) : Json(nullptr);
    }
    static bool fromJson(Ref<T>& v, const Json& j, const RefContext& c, std::string& err) {
        // Null clears the reference and needs no resolver, so it is handled before the check for
        // one.
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if (!c.resolve) {
            err = "references cannot be read here";
            return false;
        }
        const TypeInfo* want = nullptr;
        if constexpr (!std::is_same_v<T, GameObject>) want = &T::staticType();
        Object* o = c.resolve(j, want, err);
        if (!o) return false;
        // resolve returns a plain Object, so its real type is checked before it is stored as a T.
        T* t = dynamic_cast<T*>(o);
        if (!t) {
            err = "refers to an object of the wrong kind";
            return false;
        }
        v.reset(t);
        return true;
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const RefContext& c) {
        T* p = s.get();
        // A target inside the copied tree is swapped for its copy; one outside is not in the map
        // and stays shared by original and copy. The static_cast relies on each copy having the
        // type of its original.
        if (p && c.remap) {
            auto it = c.remap->find(p);
            if (it != c.remap->end()) p = static_cast<T*>(it->second);
        }
        d.reset(p);
    }
};

// Applies the element's own traits to each item, so lists of references and lists of lists work
// too.
template <class U>
struct FieldTraits<std::vector<U>> {
    static Json toJson(const std::vector<U>& v, const RefContext& c) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldTraits<U>::toJson(e, c));
        return a;
    }
    static bool fromJson(std::vector<U>& v, const Json& j, const RefContext& c, std::string& err) {
        if (!j.is_array()) {
            err = "expects a list";
            return false;
        }
        // Built aside, so a bad element leaves v as it was.
        std::vector<U> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<U>::fromJson(out[i], j[i], c, err)) {
                // Each level puts its index in front: a text at item 1 of a number list gives "[1]
                // expects a number", and if that list is item 2 of another, "[2] [1] expects a
                // number".
                err = "[" + std::to_string(i) + "] " + err;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static void copy(std::vector<U>& d, const std::vector<U>& s, const RefContext& c) {
        // Copied element by element, because plain vector assignment would skip the remapping of
        // references.
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<U>::copy(d[i], s[i], c);
    }
};

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    template <class F>
    TypeBuilder& field(const char* name, F C::*member) {
        FieldInfo f;
        f.name = name;
        f.toJson = [member](const Component& c, const RefContext& ctx) {
            return FieldTraits<F>::toJson(static_cast<const C&>(c).*member, ctx);
        };
        f.fromJson = [member](Component& c, const Json& j, const RefContext& ctx, std::string& err) {
            return FieldTraits<F>::fromJson(static_cast<C&>(c).*member, j, ctx, err);
        };
        f.copy = [member](Component& d, const Component& s, const RefContext& ctx) {
            FieldTraits<F>::copy(static_cast<C&>(d).*member, static_cast<const C&>(s).*member, ctx);
        };
        if constexpr (requires(const F& v) { v.get(); }) {
            f.isEmpty = [member](const Component& c) { return !(static_cast<const C&>(c).*member).get(); };
        } else if constexpr (requires(const F& v) { v.empty(); }) {
            f.isEmpty = [member](const Component& c) { return (static_cast<const C&>(c).*member).empty(); };
        }
        info_.ownFields.push_back(std::move(f));
        return *this;
    }
    // Marks the field declared last as one a scene file must set: a reference (or a list of
    // them) that the scene's code cannot do without.
    TypeBuilder& required() {
        if (!info_.ownFields.empty() && info_.ownFields.back().isEmpty) info_.ownFields.back().required = true;
        return *this;
    }
    // A field read and written through accessors (for example a property with side effects).
    template <class F>
    TypeBuilder& property(const char* name, F (C::*getter)() const, void (C::*setter)(F)) {
        using V = std::remove_cvref_t<F>;
        FieldInfo f;
        f.name = name;
        f.toJson = [getter](const Component& c, const RefContext& ctx) {
            V v = (static_cast<const C&>(c).*getter)();
            return FieldTraits<V>::toJson(v, ctx);
        };
        f.fromJson = [getter, setter](Component& c, const Json& j, const RefContext& ctx, std::string& err) {
            V v = (static_cast<C&>(c).*getter)();
            if (!FieldTraits<V>::fromJson(v, j, ctx, err)) return false;
            (static_cast<C&>(c).*setter)(v);
            return true;
        };
        f.copy = [getter, setter](Component& d, const Component& s, const RefContext& ctx) {
            V v{};
            FieldTraits<V>::copy(v, (static_cast<const C&>(s).*getter)(), ctx);
            (static_cast<C&>(d).*setter)(v);
        };
        info_.ownFields.push_back(std::move(f));
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
const TypeInfo& ComponentRegistry::define(const char* name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->frameCalls = frameCallsOf<T>();
    using Base = typename T::Super;
    static_assert(std::is_base_of_v<Base, T>, "TD_COMPONENT names a base the type does not derive from");
    if constexpr (!std::is_same_v<Base, Component>) info->base = &Base::staticType();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    TypeInfo& ref = add(std::move(info));
    // A base's reflect takes TypeBuilder<Base>&, so this finds only the type's own.
    if constexpr (requires(TypeBuilder<T>& b) { T::reflect(b); }) {
        TypeBuilder<T> b(ref);
        T::reflect(b);
    }
    return ref;
}

}  // namespace td

// Provides Super, which define() reads to find the base, and a typeInfo() that reports the real
// type through a base pointer. It ends in private:, so the members after it need their own access
// label.
#define TD_COMPONENT(Type, Base)                                                 \
public:                                                                          \
    using Super = Base;                                                          \
    static const ::td::TypeInfo& staticType();                                   \
    const ::td::TypeInfo& typeInfo() const override { return staticType(); }     \
                                                                                 \
private:

// Type must be a plain name without a namespace, because it is pasted into a variable name; the
// same text becomes the registered name. The local static runs define() once, and the bool forces
// that during static initialisation, so the type can be found by name before other code has used
// it.
#define TD_REGISTER_COMPONENT(Type)                                                             \
    const ::td::TypeInfo& Type::staticType() {                                                  \
        static const ::td::TypeInfo& info = ::td::ComponentRegistry::define<Type>(#Type);       \
        return info;                                                                            \
    }                                                                                           \
    [[maybe_unused]] static const bool td_registered_##Type = (Type::staticType(), true);
