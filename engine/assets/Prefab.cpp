#include "engine/assets/Prefab.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/base/AppInfo.h"
#include "engine/base/Log.h"

namespace td {

namespace {

struct PendingFields {
    Component* component;
    const Json* node;
    std::string where;
};

struct Loader {
    std::string source;
    GameObject* root = nullptr;
    std::vector<PendingFields> pending;
    std::string error;

    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = source + ": " + (where.empty() ? "/" : where) + ": " + what;
        return false;
    }

    static bool readPose(Transform* t, const Json& node, const std::string& where, Loader& L) {
        RefContext none;
        std::string err;
        if (auto it = node.find("position"); it != node.end()) {
            Vec3 p;
            if (!FieldTraits<Vec3>::fromJson(p, *it, none, err)) return L.fail(where + "/position", err);
            t->setLocalPosition(p);
        }
        if (auto it = node.find("rotation"); it != node.end()) {
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                return L.fail(where + "/rotation", "expects degrees about z");
            t->setLocalRotation(rotationZ(it->get<float>()));
        }
        if (auto it = node.find("scale"); it != node.end()) {
            Vec3 s(1);
            if (it->is_number()) {
                float v = it->get<float>();
                s = Vec3(v);
            } else {
                if (!FieldTraits<Vec3>::fromJson(s, *it, none, err)) return L.fail(where + "/scale", err);
                if (it->size() == 2) s.z = 1;
            }
            t->setLocalScale(s);
        }
        return true;
    }

    static bool readHeader(GameObject* g, const Json& node, const std::string& where, Loader& L) {
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string()) return L.fail(where + "/name", "expects a text");
            g->name = it->get<std::string>();
        }
        if (auto it = node.find("tag"); it != node.end()) {
            if (!it->is_string()) return L.fail(where + "/tag", "expects a text");
            g->tag = it->get<std::string>();
        }
        if (auto it = node.find("layer"); it != node.end()) {
            if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31)
                return L.fail(where + "/layer", "expects a layer number 0..31");
            g->layer = it->get<int>();
        }
        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean()) return L.fail(where + "/active", "expects true or false");
            g->setActiveSilently(it->get<bool>());
        }
        return readPose(g->transform(), node, where, L);
    }

    GameObject* build(const Json& node, const std::string& where, Transform* parent) {
        if (!node.is_object()) {
            fail(where, "expects an object node");
            return nullptr;
        }
        static const std::set<std::string> keys = {"name",       "tag",      "layer",    "active", "position",
                                                   "rotation",   "scale",    "components", "children", "prefab"};
        for (auto& [k, v] : node.items())
            if (!keys.count(k)) {
                fail(where + "/" + k, "unknown key");
                return nullptr;
            }
        GameObject* g = nullptr;
        if (auto it = node.find("prefab"); it != node.end()) {
            if (!it->is_string()) {
                fail(where + "/prefab", "expects a prefab path");
                return nullptr;
            }
            const GameObject* templ = Resources::load(it->get<std::string>());
            if (!templ) {
                fail(where + "/prefab", "cannot load \"" + it->get<std::string>() + "\"");
                return nullptr;
            }
            g = instantiateAsleep(templ);
        } else {
            g = World::get().templateScene()->createObject("GameObject");
        }
        if (parent) g->transform()->setParent(parent, false);
        if (!root) root = g;
        if (!readHeader(g, node, where, *this)) return nullptr;

        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) {
                fail(where + "/components", "expects a list");
                return nullptr;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& c = (*it)[i];
                std::string cw = where + "/components/" + std::to_string(i);
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    fail(cw, "expects {\"type\": \"ComponentName\", ...}");
                    return nullptr;
                }
                std::string type = c["type"].get<std::string>();
                const TypeInfo* t = ComponentRegistry::find(type);
                if (!t) {
                    fail(cw + "/type", "unknown component \"" + type + "\"");
                    return nullptr;
                }
                if (!t->create) {
                    fail(cw + "/type", "component \"" + type + "\" cannot be created");
                    return nullptr;
                }
                auto comp = t->create();
                if (auto e = c.find("enabled"); e != c.end()) {
                    if (!e->is_boolean()) {
                        fail(cw + "/enabled", "expects true or false");
                        return nullptr;
                    }
                    comp->setEnabledSilently(e->get<bool>());
                }
                for (auto& [k, v] : c.items()) {
                    if (k == "type" || k == "enabled") continue;
                    if (!t->findField(k)) {
                        fail(cw + "/" + k, "unknown field of " + type);
                        return nullptr;
                    }
                }
                Component* raw = g->adoptComponentAsleep(std::move(comp));
                pending.push_back({raw, &c, cw});
            }
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) {
                fail(where + "/children", "expects a list");
                return nullptr;
            }
            for (size_t i = 0; i < it->size(); ++i)
                if (!build((*it)[i], where + "/children/" + std::to_string(i), g->transform())) return nullptr;
        }
        return g;
    }

    bool assignFields() {
        RefContext ctx;
        ctx.resolve = [this](const Json& j, const TypeInfo* want, std::string& err) -> Object* {
            GameObject* target = nullptr;
            if (j.is_string()) {
                std::string p = j.get<std::string>();
                if (p.empty() || p == ".") target = root;
                else if (Transform* t = root->transform()->find(p)) target = t->gameObject();
                if (!target) {
                    err = "no object at \"" + p + "\" in this prefab";
                    return nullptr;
                }
            } else if (j.is_object() && j.contains("prefab") && j["prefab"].is_string()) {
                target = Resources::load(j["prefab"].get<std::string>());
                if (!target) {
                    err = "cannot load prefab \"" + j["prefab"].get<std::string>() + "\"";
                    return nullptr;
                }
            } else {
                err = "expects a path or {\"prefab\": path}";
                return nullptr;
            }
            if (!want) return target;
            for (auto& c : target->components())
                if (c->typeInfo().isA(*want)) return c.get();
            err = target->name + " has no " + want->name;
            return nullptr;
        };
        for (auto& p : pending) {
            const TypeInfo& t = p.component->typeInfo();
            for (auto& [k, v] : p.node->items()) {
                if (k == "type" || k == "enabled") continue;
                const FieldInfo* f = t.findField(k);
                std::string err;
                if (!f->fromJson(*p.component, v, ctx, err)) return fail(p.where + "/" + k, err);
            }
        }
        return true;
    }
};

}  // namespace

GameObject* Prefab::fromJson(const Json& doc, const std::string& source) {
    Loader L;
    L.source = source;
    GameObject* g = L.build(doc, "", nullptr);
    if (g && L.assignFields()) return g;
    log::error(L.error.empty() ? source + ": cannot build prefab" : L.error);
    if (L.root) World::get().destroyNow(L.root);
    return nullptr;
}

GameObject* Prefab::fromText(std::string_view text, const std::string& source) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        log::error(source + ": not valid JSON");
        return nullptr;
    }
    return fromJson(doc, source);
}

OrderedJson Prefab::toJson(const GameObject* root) {
    RefContext ctx;
    ctx.write = [root](const Object* o) -> Json {
        const GameObject* g = dynamic_cast<const GameObject*>(o);
        if (!g)
            if (auto* c = dynamic_cast<const Component*>(o)) g = c->gameObject();
        if (!g) return nullptr;
        if (g->scene() && g->scene()->isTemplateStore() && !g->transform()->isChildOf(root->transform())) {
            std::string p = Resources::pathOf(g);
            if (!p.empty()) return Json{{"prefab", p}};
        }
        if (g->transform()->isChildOf(root->transform())) {
            std::string rel;
            for (const Transform* t = g->transform(); t != root->transform(); t = t->parent())
                rel = rel.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + rel;
            return rel.empty() ? Json(".") : Json(rel);
        }
        return Json(g->path());
    };
    std::function<OrderedJson(const GameObject*)> node = [&](const GameObject* g) {
        OrderedJson n;
        n["name"] = g->name;
        if (g->tag != "Untagged") n["tag"] = g->tag;
        if (g->layer) n["layer"] = g->layer;
        if (!g->activeSelf()) n["active"] = false;
        const Transform* t = g->transform();
        n["position"] = {t->localPosition().x, t->localPosition().y, t->localPosition().z};
        if (float r = t->localEulerZ(); r != 0) n["rotation"] = r;
        if (t->localScale() != Vec3(1)) n["scale"] = {t->localScale().x, t->localScale().y, t->localScale().z};
        OrderedJson comps = OrderedJson::array();
        for (auto& c : g->components()) {
            if (dynamic_cast<const Transform*>(c.get())) continue;
            OrderedJson cj;
            cj["type"] = c->typeName();
            if (!c->enabled()) cj["enabled"] = false;
            for (const FieldInfo* f : c->typeInfo().fields()) cj[f->name] = f->toJson(*c, ctx);
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) n["components"] = std::move(comps);
        if (t->childCount()) {
            OrderedJson kids = OrderedJson::array();
            for (Transform* ch : t->children()) kids.push_back(node(ch->gameObject()));
            n["children"] = std::move(kids);
        }
        return n;
    };
    return node(root);
}

// ---------------- Resources ----------------

namespace {
struct Cache {
    std::map<std::string, Ref<GameObject>, std::less<>> templates;
    std::map<std::string, Ref<GameObject>, std::less<>> registered;
    std::set<std::string, std::less<>> failed;  // report a broken file once
    std::filesystem::path root;
    bool hookInstalled = false;
};
Cache& cache() {
    static Cache& c = *new Cache;  // outlives the world's teardown at exit
    if (!c.hookInstalled) {
        c.hookInstalled = true;
        World::resetHooks().push_back([] { Resources::clearCache(); });
        World::preloadHook = [](const std::string& p) { Resources::load(p); };
    }
    return c;
}
bool safeRelative(std::string_view p) {
    // Resource paths are names inside the content folder, never a way out of it.
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
    std::filesystem::path path{std::string(p)};
    for (auto& part : path)
        if (part == "..") return false;
    return true;
}
}  // namespace

std::filesystem::path Resources::contentRoot() {
    Cache& c = cache();
    if (!c.root.empty()) return c.root;
    const std::string var = app_info::envName("CONTENT_DIR");
    if (const char* env = std::getenv(var.c_str()); env && *env) return env;
    return TD_CONTENT_DIR;
}

void Resources::setContentRoot(const std::filesystem::path& root) {
    cache().root = root;
    clearCache();
}

void Resources::clearCache() {
    Cache& c = cache();
    c.templates.clear();
    c.registered.clear();
    c.failed.clear();
}

void Resources::registerTemplate(const std::string& path, GameObject* templ) { cache().registered[path] = templ; }

bool Resources::exists(std::string_view path) {
    Cache& c = cache();
    if (auto it = c.registered.find(path); it != c.registered.end() && it->second) return true;
    if (!safeRelative(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(contentRoot() / "prefabs" / (std::string(path) + ".json"), ec);
}

GameObject* Resources::load(std::string_view path) {
    Cache& c = cache();
    if (auto it = c.registered.find(path); it != c.registered.end() && it->second) return it->second.get();
    if (auto it = c.templates.find(path); it != c.templates.end() && it->second) return it->second.get();
    if (c.failed.count(path)) return nullptr;
    std::string key(path);
    if (!safeRelative(path)) {
        c.failed.insert(key);
        log::error("Resource path \"" + key + "\" is not a content path");
        return nullptr;
    }
    auto file = contentRoot() / "prefabs" / (key + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        c.failed.insert(key);
        log::error("Prefab \"" + key + "\" not found (" + file.string() + ")");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    c.failed.insert(key);  // guards against a prefab that nests itself
    GameObject* g = Prefab::fromText(ss.str(), "prefabs/" + key + ".json");
    if (!g) return nullptr;
    c.failed.erase(key);
    c.templates[key] = g;
    return g;
}

std::string Resources::pathOf(const GameObject* templ) {
    for (auto& [k, v] : cache().templates)
        if (v.get() == templ) return k;
    for (auto& [k, v] : cache().registered)
        if (v.get() == templ) return k;
    return {};
}

std::optional<std::string> Resources::loadText(std::string_view relativePath) {
    if (!safeRelative(relativePath)) return std::nullopt;
    std::ifstream in(contentRoot() / std::string(relativePath), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace td
