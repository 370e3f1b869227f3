/*
 * Turns JSON documents into object trees and back, and keeps the prefab templates that are built
 * from files. Loading takes two passes: a Loader creates objects and components node by node,
 * queues each component's field values, and assigns them once the whole tree stands, so references
 * may point forward. A node that names a base gets a copy of that base's template, which it then
 * edits. Resources::load reads, parses and caches templates, and a shared chain of the paths now
 * loading stops prefabs that lead back to themselves. Saving walks the tree, leaves out many
 * default values and writes references in the forms the loader resolves.
 */
#include "engine/assets/Prefab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/base/AppInfo.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

namespace td {

namespace {

// ---- object paths ----
// A path is '/'-separated segments from a root: "name" is the first child of that name,
// "name[k]" the k-th (from 0) of that name, "[i]" the i-th child whatever its name;
// "" and "." stand for the root itself.

bool parseIndexed(std::string_view seg, std::string_view& name, size_t& index) {
    // Shortest indexed form is "[0]", three characters. The check on `open` refuses empty
    // brackets: for "a[]", open is 1 and 1 + 2 > 2. On false, `name` and `index` are left
    // untouched, and callers count on that, having set them to the whole segment and 0 beforehand.
    if (seg.size() < 3 || seg.back() != ']') return false;
    size_t open = seg.rfind('[');
    if (open == std::string_view::npos || open + 2 > seg.size() - 1) return false;
    size_t v = 0;
    for (size_t i = open + 1; i + 1 < seg.size(); ++i) {
        char c = seg[i];
        // The bound is tested before the next digit is added, so v stays below about a billion and
        // the multiplication cannot overflow.
        if (c < '0' || c > '9' || v > 100000000) return false;
        v = v * 10 + static_cast<size_t>(c - '0');
    }
    name = seg.substr(0, open);
    index = v;
    return true;
}

// Counts matches in sibling order and returns the index-th. Children waiting for destruction do
// not count, the same rule segmentOf uses when writing, so both sides agree on numbers. Among
// children A, B, A the segment "A[1]" gives the third child, "[1]" gives B, and plain "A" gives
// the first.
Transform* childBySegment(const Transform* t, std::string_view seg) {
    std::string_view name = seg;
    size_t index = 0;
    bool byIndex = parseIndexed(seg, name, index);
    size_t seen = 0;
    for (Transform* c : t->children()) {
        if (c->gameObject()->destroyPending()) continue;
        if (byIndex && name.empty()) {
            if (seen++ == index) return c;
        } else if (c->gameObject()->name == name) {
            if (seen++ == index) return c;
        }
    }
    // A plain name that happens to end in "[k]" still finds its object.
    if (byIndex && !name.empty())
        for (Transform* c : t->children())
            if (!c->gameObject()->destroyPending() && c->gameObject()->name == seg) return c;
    return nullptr;
}

// Peels off one segment at a time and steps down. Empty segments are skipped, so "a//b" and "a/b/"
// work like "a/b", and an empty path returns the root. Gives null as soon as one segment finds no
// child.
GameObject* findPath(GameObject* root, std::string_view path) {
    Transform* cur = root->transform();
    while (cur && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        cur = childBySegment(cur, seg);
    }
    return cur ? cur->gameObject() : nullptr;
}

// The segment that finds `t` among `siblings` again.
std::string segmentOf(const Transform* t, const std::vector<Transform*>& siblings) {
    // The inverse of childBySegment. A name that would be misread as a path (empty, ".", holding
    // '/' or ending like "[2]") is written by position instead. For siblings A, B, A the third
    // becomes "A[1]"; were it nameless, it would become "[2]".
    const std::string& n = t->gameObject()->name;
    size_t sameBefore = 0, before = 0;
    std::string_view dummyName;
    size_t dummyIndex = 0;
    bool plain = !n.empty() && n != "." && n.find('/') == std::string::npos && !parseIndexed(n, dummyName, dummyIndex);
    for (Transform* s : siblings) {
        if (s == t) break;
        if (s->gameObject()->destroyPending()) continue;
        ++before;
        if (s->gameObject()->name == n) ++sameBefore;
    }
    if (!plain) return "[" + std::to_string(before) + "]";
    return sameBefore ? n + "[" + std::to_string(sameBefore) + "]" : n;
}

// Path of `g` below `root` ("." for the root itself).
std::string pathBelow(const GameObject* root, const GameObject* g) {
    // Climbs from `g` to `root`, putting each segment in front of the ones found so far. `g` must
    // be the root or lie below it; otherwise the climb runs past the top, where there is no parent
    // to ask for siblings.
    std::string rel;
    for (const Transform* t = g->transform(); t != root->transform(); t = t->parent()) {
        std::string seg = segmentOf(t, t->parent()->children());
        rel = rel.empty() ? seg : seg + "/" + rel;
    }
    return rel.empty() ? "." : rel;
}

// Scene paths start with a root object of the scene.
std::string scenePath(const GameObject* g) {
    // The top object is looked up among the scene's roots, since it has no parent whose children
    // could be counted. pathBelow adds the rest, and is skipped for a root object because it would
    // append "/.".
    const Transform* top = g->transform()->root();
    std::vector<Transform*> roots;
    for (GameObject* r : g->scene()->rootObjects()) roots.push_back(r->transform());
    std::string p = segmentOf(top, roots);
    if (top != g->transform()) p += "/" + pathBelow(top->gameObject(), g);
    return p;
}

// Resolves the first segment against the scene's root objects, with the same counting as
// childBySegment, and hands the rest to findPath. An empty rest returns the root object itself.
GameObject* findInScene(Scene* scene, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash), rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    std::string_view name = first;
    size_t index = 0;
    bool byIndex = parseIndexed(first, name, index);
    size_t seen = 0;
    for (GameObject* r : scene->rootObjects()) {
        if (r->destroyPending()) continue;
        bool match = byIndex && name.empty() ? true : r->name == name;
        if (match && seen++ == index) return findPath(r, rest);
    }
    return nullptr;
}

GameObject* findInLoadedScenes(std::string_view path) {
    World& w = World::get();
    // The search order settles which object wins when several scenes hold the same path: the
    // active scene, then the other loaded ones, then the persistent scene.
    if (Scene* a = w.activeScene())
        if (GameObject* g = findInScene(a, path)) return g;
    for (Scene* s : w.loadedScenes())
        if (s != w.activeScene())
            if (GameObject* g = findInScene(s, path)) return g;
    if (GameObject* g = findInScene(w.persistentScene(), path)) return g;
    return nullptr;
}

// ---- the loading chain, for variant loops ----
std::vector<std::string>& loadingChain() {
    // Allocated once and not freed, so it can still be used while other statics are torn down at
    // exit. Resources::load pushes and pops the entries.
    static std::vector<std::string>& chain = *new std::vector<std::string>;
    return chain;
}
// Returns the loop as readable text if `base` is already being loaded, or an empty string if it is
// not. With a chain of A, B and base A the result is "A -> B -> A"; with base B it is "B -> B".
std::string loopThrough(const std::string& base) {
    auto& chain = loadingChain();
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i] == base) {
            std::string s;
            for (size_t j = i; j < chain.size(); ++j) s += chain[j] + " -> ";
            return s + base;
        }
    return {};
}

// Field values waiting for assignFields. `node` points into the caller's document, which therefore
// has to outlive the Loader, and `where` is the place in that document used for error messages.
struct PendingFields {
    Component* component;
    const Json* node;
    std::string where;
};

// Keys that readHeader understands. Both a node and an "overrides" entry may carry them, so a new
// header key has to be added here and read in readHeader or readPose.
const std::set<std::string>& headerKeys() {
    static const std::set<std::string> k = {"name", "tag", "layer", "active", "position", "rotation", "scale"};
    return k;
}

// State of one document's load. A prefab named inside the document goes through Resources::load
// and gets its own Loader, so `pending` and `error` concern this document alone.
struct Loader {
    std::string source;
    GameObject* root = nullptr;
    // A scene document: `root` only holds the scene's objects, and references name them
    // from there ("GameController", "UIs/Hud/Eject"); the holder itself cannot be named.
    bool sceneHolder = false;
    std::vector<PendingFields> pending;
    // The first fault met; empty means that none was reported.
    std::string error;

    // Keeps the first fault and ignores later ones, so callers may report again on the way out
    // without hiding the cause. Returns false to let a check fail in one statement. A message
    // reads like "prefabs/x.json: /children/0/name: expects a text", with "/" standing for the
    // document's top.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = source + ": " + (where.empty() ? "/" : where) + ": " + what;
        return false;
    }

    // Sets only the parts that are present. On a copied base or an override target, an absent key
    // thus keeps the value already there. Values are local to the parent.
    static bool readPose(Transform* t, const Json& node, const std::string& where, Loader& L) {
        // An empty context is enough here, since a vector holds no references to resolve.
        RefContext none;
        std::string err;
        if (auto it = node.find("position"); it != node.end()) {
            Vec3 p;
            if (!FieldTraits<Vec3>::fromJson(p, *it, none, err)) return L.fail(where + "/position", err);
            t->setLocalPosition(p);
        }
        if (auto it = node.find("rotation"); it != node.end()) {
            if (it->is_array() && it->size() == 4) {
                // A quaternion [x, y, z, w], written for turns a z angle cannot hold exactly.
                float q[4];
                for (size_t i = 0; i < 4; ++i) {
                    if (!(*it)[i].is_number() || !std::isfinite((*it)[i].get<double>()))
                        return L.fail(where + "/rotation", "expects finite numbers");
                    q[i] = (*it)[i].get<float>();
                }
                // The array has w last but the constructor takes it first, hence the shifted
                // indices.
                Quat r(q[3], q[0], q[1], q[2]);
                // Written as a negated "greater than" so that a NaN length is refused too. The
                // bound keeps out zero and near-zero quaternions, which cannot be divided by their
                // length; a slightly inexact one is accepted and normalised by setLocalRotation.
                if (!(glm::length(r) > 0.5f)) return L.fail(where + "/rotation", "expects a unit quaternion");
                t->setLocalRotation(r);
            } else {
                if (!it->is_number() || !std::isfinite(it->get<double>()))
                    return L.fail(where + "/rotation", "expects degrees about z");
                t->setLocalRotation(rotationZ(it->get<float>()));
            }
        }
        if (auto it = node.find("scale"); it != node.end()) {
            Vec3 s(1);
            if (it->is_number()) {
                if (!std::isfinite(it->get<double>())) return L.fail(where + "/scale", "expects a finite number");
                float v = it->get<float>();
                s = Vec3(v);
            } else {
                if (!FieldTraits<Vec3>::fromJson(s, *it, none, err)) return L.fail(where + "/scale", err);
                // Two numbers scale the plane and leave depth alone: [2, 3] gives (2, 3, 1),
                // whatever the vector reader put in z.
                if (it->size() == 2) s.z = 1;
            }
            t->setLocalScale(s);
        }
        return true;
    }

    // Serves both fresh nodes and override entries, changing only what the keys name. It does not
    // complain about other keys; the callers have checked those beforehand.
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

    // Checks a component's field names and "enabled" now; values are read once the whole
    // tree stands (references may point anywhere in it).
    bool queueFields(Component* comp, const Json& body, const std::string& where) {
        const TypeInfo& t = comp->typeInfo();
        if (auto e = body.find("enabled"); e != body.end()) {
            if (!e->is_boolean()) return fail(where + "/enabled", "expects true or false");
            comp->setEnabledSilently(e->get<bool>());
        }
        for (auto& [k, v] : body.items()) {
            if (k == "type" || k == "enabled") continue;
            if (!t.findField(k)) return fail(where + "/" + k, "unknown field of " + t.name);
        }
        pending.push_back({comp, &body, where});
        return true;
    }

    // Creates the listed components in order and queues their fields. On failure the components
    // made so far stay on the object, and the tree goes away as a whole when the caller destroys
    // the root.
    bool addComponents(GameObject* g, const Json& list, const std::string& where) {
        if (!list.is_array()) return fail(where, "expects a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            std::string cw = where + "/" + std::to_string(i);
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return fail(cw, "expects {\"type\": \"ComponentName\", ...}");
            std::string type = c["type"].get<std::string>();
            const TypeInfo* t = ComponentRegistry::find(type);
            if (!t) return fail(cw + "/type", "unknown component \"" + type + "\"");
            // A registered type may lack a factory; such a type is known by name but cannot be
            // instantiated from a document.
            if (!t->create) return fail(cw + "/type", "component \"" + type + "\" cannot be created");
            Component* raw = g->adoptComponentAsleep(t->create());
            if (!queueFields(raw, c, cw)) return false;
        }
        return true;
    }

    bool addChildren(GameObject* g, const Json& list, const std::string& where) {
        if (!list.is_array()) return fail(where, "expects a list");
        for (size_t i = 0; i < list.size(); ++i)
            if (!build(list[i], where + "/" + std::to_string(i), g->transform())) return false;
        return true;
    }

    // Builds one node and, through addChildren, everything below it. The order is: check the keys,
    // create or copy the object, attach it, read the header, apply variant edits, then append
    // "components" and "children". With a "prefab", those last two add to what the base already
    // has. Returns null on failure with the reason in `error`, leaving the partial tree for the
    // caller to destroy.
    GameObject* build(const Json& node, const std::string& where, Transform* parent) {
        if (!node.is_object()) {
            fail(where, "expects an object node");
            return nullptr;
        }
        static const std::set<std::string> variantKeys = {"overrides", "addComponents", "addChildren",
                                                          "removeChildren"};
        // All keys are checked before any object exists, so a misspelt key fails without leaving
        // anything to clean up for this node.
        for (auto& [k, v] : node.items()) {
            if (headerKeys().count(k) || k == "components" || k == "children" || k == "prefab") continue;
            if (variantKeys.count(k)) {
                if (!node.contains("prefab")) {
                    fail(where + "/" + k, "only a node naming a \"prefab\" may have " + k);
                    return nullptr;
                }
                continue;
            }
            fail(where + "/" + k, "unknown key");
            return nullptr;
        }
        GameObject* g = nullptr;
        if (auto it = node.find("prefab"); it != node.end()) {
            if (!it->is_string()) {
                fail(where + "/prefab", "expects a prefab path");
                return nullptr;
            }
            std::string base = it->get<std::string>();
            // Checked before Resources::load is called, so the message carries the place in this
            // document together with the full loop.
            if (std::string loop = loopThrough(base); !loop.empty()) {
                fail(where + "/prefab", "variant chain loops: " + loop);
                return nullptr;
            }
            const GameObject* templ = Resources::load(base);
            if (!templ) {
                fail(where + "/prefab", "cannot load \"" + base + "\"");
                return nullptr;
            }
            // The template is shared by everyone who loads that path, so the edits must go to a
            // copy.
            g = instantiateAsleep(templ);
        } else {
            g = World::get().templateScene()->createObject("GameObject");
        }
        // Attached before anything further can fail: destroying the root then also removes this
        // half-built object. The false argument accompanies an attachment whose pose is read
        // afterwards as local values.
        if (parent) g->transform()->setParent(parent, false);
        // The first object built becomes the root unless sceneFromJson has set a holder. It is set
        // before the header and children are read, so a failed load still knows what to destroy.
        if (!root) root = g;
        if (!readHeader(g, node, where, *this)) return nullptr;
        if (node.contains("prefab") && !applyVariant(g, node, where)) return nullptr;
        if (auto it = node.find("components"); it != node.end())
            if (!addComponents(g, *it, where + "/components")) return nullptr;
        if (auto it = node.find("children"); it != node.end())
            if (!addChildren(g, *it, where + "/children")) return nullptr;
        return g;
    }

    // ---- variants: edits of a copied base, every path naming an object of the base as it is ----

    GameObject* target(GameObject* base, const Json& entry, const std::string& where) {
        auto it = entry.find("path");
        if (it == entry.end() || !it->is_string()) {
            fail(where + "/path", "expects a child path");
            return nullptr;
        }
        // Searches below the copied base, not below the document's root, so a variant nested deep
        // in a tree still names objects relative to its own base. "" and "." choose the base
        // itself.
        GameObject* t = findPath(base, it->get<std::string>());
        if (!t) fail(where + "/path", "no child at \"" + it->get<std::string>() + "\" in the base");
        return t;
    }

    // Tells whether an edit aims at something the same variant takes away. It reads the removed
    // objects, so it can be used only before they are destroyed.
    static bool inside(const GameObject* g, const std::vector<GameObject*>& removed) {
        for (const GameObject* r : removed)
            if (g->transform()->isChildOf(r->transform())) return true;
        return false;
    }

    // Applies the edits in a fixed order: removals, overrides, added components, added children.
    // On failure some edits may already be made, so a false result means the copy has to be thrown
    // away.
    bool applyVariant(GameObject* base, const Json& node, const std::string& where) {
        static const Json empty = Json::array();
        // An absent list reads as an empty one, while null is kept for a list of the wrong type.
        // That separates "nothing to do" from an error already reported.
        auto listOf = [&](const char* key) -> const Json* {
            auto it = node.find(key);
            if (it == node.end()) return &empty;
            if (!it->is_array()) {
                fail(where + "/" + key, "expects a list");
                return nullptr;
            }
            return &*it;
        };
        const Json* removes = listOf("removeChildren");
        const Json* overrides = listOf("overrides");
        const Json* addComps = listOf("addComponents");
        const Json* addKids = listOf("addChildren");
        if (!removes || !overrides || !addComps || !addKids) return false;

        // Every path is resolved before anything changes.
        std::vector<GameObject*> removed;
        for (size_t i = 0; i < removes->size(); ++i) {
            std::string w = where + "/removeChildren/" + std::to_string(i);
            const Json& p = (*removes)[i];
            if (!p.is_string()) return fail(w, "expects a child path");
            GameObject* t = findPath(base, p.get<std::string>());
            if (!t) return fail(w, "no child at \"" + p.get<std::string>() + "\" in the base");
            if (t == base) return fail(w, "the root itself cannot be removed");
            removed.push_back(t);
        }
        struct Edit {
            GameObject* object;
            const Json* entry;
            std::string where;
        };
        // Indexed like `lists` and `names` below: 0 for overrides, 1 for added components, 2 for
        // added children. The three arrays must keep the same order.
        std::vector<Edit> edits[3];
        const Json* lists[3] = {overrides, addComps, addKids};
        const char* names[3] = {"overrides", "addComponents", "addChildren"};
        for (int l = 0; l < 3; ++l)
            for (size_t i = 0; i < lists[l]->size(); ++i) {
                std::string w = where + "/" + names[l] + "/" + std::to_string(i);
                const Json& e = (*lists[l])[i];
                if (!e.is_object()) return fail(w, "expects an object with a \"path\"");
                GameObject* t = target(base, e, w);
                if (!t) return false;
                // Refused here because the edit's object pointer would dangle once the removals
                // run.
                if (inside(t, removed)) return fail(w + "/path", "\"" + e["path"].get<std::string>() + "\" is removed by this variant");
                edits[l].push_back({t, &e, w});
            }
        // Only the outermost of nested or repeated removals is destroyed (with its subtree).
        std::vector<GameObject*> outermost;
        for (GameObject* r : removed) {
            // For removals A, A/B, A the first A is kept, A/B is dropped as lying under A, and the
            // second A is dropped as already listed. Without this, destroyNow would be handed an
            // object that went away with its parent.
            bool nested = std::find(outermost.begin(), outermost.end(), r) != outermost.end();
            for (GameObject* o : removed)
                if (o != r && r->transform()->isChildOf(o->transform())) nested = true;
            if (!nested) outermost.push_back(r);
        }
        // Runs before any override queues fields, so `pending` gets no pointer to a component
        // destroyed here. After this loop the pointers in `removed` must not be followed.
        for (GameObject* r : outermost) World::get().destroyNow(r);

        static const std::set<std::string> overrideKeys = {"path", "component", "index", "fields"};
        for (auto& e : edits[0]) {
            const Json& o = *e.entry;
            for (auto& [k, v] : o.items())
                if (!overrideKeys.count(k) && !headerKeys().count(k)) return fail(e.where + "/" + k, "unknown key");
            // Header keys act on the object itself and need no "component". One entry may change
            // both the object and one of its components.
            if (!readHeader(e.object, o, e.where, *this)) return false;
            auto comp = o.find("component");
            auto fields = o.find("fields");
            if (comp == o.end()) {
                // An entry without a component may hold only a path and header keys; an index or
                // fields would have nothing to apply to.
                if (fields != o.end() || o.contains("index"))
                    return fail(e.where, "\"fields\" need a \"component\"");
                continue;
            }
            if (!comp->is_string()) return fail(e.where + "/component", "expects a component type");
            std::string type = comp->get<std::string>();
            if (!ComponentRegistry::find(type)) return fail(e.where + "/component", "unknown component \"" + type + "\"");
            size_t index = 0;
            if (auto ix = o.find("index"); ix != o.end()) {
                if (!ix->is_number_unsigned()) return fail(e.where + "/index", "expects a whole number from 0");
                index = ix->get<size_t>();
            }
            Component* found = nullptr;
            size_t seen = 0;
            // Matches the exact type name, not derived types. The counter is the last condition,
            // so it advances only for live components of that type: with index 1 the first match
            // is passed over and the second is taken.
            for (auto& c : e.object->components())
                if (c->typeName() == type && !c->destroyPending() && seen++ == index) {
                    found = c.get();
                    break;
                }
            if (!found)
                return fail(e.where + "/component", "\"" + o["path"].get<std::string>() + "\" has no " + type +
                                                        (index ? " number " + std::to_string(index) : std::string()));
            if (fields == o.end()) return fail(e.where + "/fields", "expects the fields to change");
            if (!fields->is_object()) return fail(e.where + "/fields", "expects an object of fields");
            // queueFields skips "type" without a word, so it has to be refused here or the attempt
            // would go unnoticed.
            if (fields->contains("type")) return fail(e.where + "/fields/type", "a component's type cannot change");
            if (!queueFields(found, *fields, e.where + "/fields")) return false;
        }
        for (auto& e : edits[1]) {
            for (auto& [k, v] : e.entry->items())
                if (k != "path" && k != "components") return fail(e.where + "/" + k, "unknown key");
            auto it = e.entry->find("components");
            if (it == e.entry->end()) return fail(e.where + "/components", "expects a list of components");
            if (!addComponents(e.object, *it, e.where + "/components")) return false;
        }
        for (auto& e : edits[2]) {
            for (auto& [k, v] : e.entry->items())
                if (k != "path" && k != "children" && k != "index") return fail(e.where + "/" + k, "unknown key");
            auto it = e.entry->find("children");
            if (it == e.entry->end() || !it->is_array()) return fail(e.where + "/children", "expects a list of nodes");
            // -1 leaves new children where attaching placed them.
            int at = -1;
            if (auto ix = e.entry->find("index"); ix != e.entry->end()) {
                if (!ix->is_number_unsigned() || ix->get<uint64_t>() > 1000000)
                    return fail(e.where + "/index", "expects a whole number from 0");
                at = ix->get<int>();
            }
            for (size_t i = 0; i < it->size(); ++i) {
                GameObject* kid = build((*it)[i], e.where + "/children/" + std::to_string(i), e.object->transform());
                if (!kid) return false;
                // Adding i keeps the listed order: with index 2, three children are set to
                // positions 2, 3 and 4. Without it each would be put at 2, in front of the one
                // before.
                if (at >= 0) kid->transform()->setSiblingIndex(at + static_cast<int>(i));
            }
        }
        return true;
    }

    // ---- references ----

    static Object* pickComponent(GameObject* target, const Json& j, const TypeInfo* want, std::string& err) {
        if (j.is_object() && j.contains("component")) {
            const Json& type = j["component"];
            size_t index = 0;
            if (auto ix = j.find("index"); ix != j.end()) {
                if (!ix->is_number_unsigned()) {
                    err = "\"index\" expects a whole number from 0";
                    return nullptr;
                }
                index = ix->get<size_t>();
            }
            if (!type.is_string()) {
                err = "\"component\" expects a component type";
                return nullptr;
            }
            size_t seen = 0;
            for (auto& c : target->components())
                if (c->typeName() == type.get<std::string>() && seen++ == index) {
                    if (want && !c->typeInfo().isA(*want)) {
                        err = type.get<std::string>() + " is not a " + want->name;
                        return nullptr;
                    }
                    if (!want) return target;
                    return c.get();
                }
            err = target->name + " has no " + type.get<std::string>() +
                  (index ? " number " + std::to_string(index) : std::string());
            return nullptr;
        }
        if (!want) return target;
        for (auto& c : target->components())
            if (c->typeInfo().isA(*want)) return c.get();
        err = target->name + " has no " + want->name;
        return nullptr;
    }

    // Second pass: gives the queued values to their components, in queue order. Stops at the first
    // value that fails, leaving earlier fields assigned, so a false result means the tree must be
    // dropped.
    bool assignFields() {
        RefContext ctx;
        ctx.resolve = [this](const Json& j, const TypeInfo* want, std::string& err) -> Object* {
            GameObject* target = nullptr;
            // Paths start at the document's root, not at the object that holds the field. For a
            // scene, "" and "." would reach the holder, which is refused.
            auto inTree = [&](const std::string& p) {
                target = findPath(root, p);
                if (!target) err = "no object at \"" + p + "\" in this " + (sceneHolder ? "scene" : "prefab");
                if (target == root && sceneHolder) {
                    err = "a scene has no root object to refer to; name one of its objects";
                    target = nullptr;
                }
                return target != nullptr;
            };
            if (j.is_string()) {
                if (!inTree(j.get<std::string>())) return nullptr;
            } else if (j.is_object()) {
                static const std::set<std::string> keys = {"path", "prefab", "scene", "component", "index"};
                // "component" and "index" are let through whatever their type, because
                // pickComponent checks them and gives a more exact message. The other keys must be
                // strings, which the lookups below rely on.
                for (auto& [k, v] : j.items())
                    if (!keys.count(k) || (k != "component" && k != "index" && !v.is_string())) {
                        err = "expects a path, {\"path\": p}, {\"prefab\": p} or {\"scene\": p}";
                        return nullptr;
                    }
                if (j.contains("scene")) {
                    if (j.contains("prefab") || j.contains("path")) {
                        err = "a reference names one of \"path\", \"prefab\" or \"scene\"";
                        return nullptr;
                    }
                    std::string p = j["scene"].get<std::string>();
                    target = findInLoadedScenes(p);
                    if (!target) {
                        err = "no scene object at \"" + p + "\"";
                        return nullptr;
                    }
                } else if (j.contains("prefab")) {
                    std::string p = j["prefab"].get<std::string>();
                    // A prefab that is still being built has no finished template to point at. A
                    // reference within the same document uses a path, which inTree resolves
                    // against the tree under construction.
                    if (std::string loop = loopThrough(p); !loop.empty()) {
                        err = "prefab \"" + p + "\" is still loading (" + loop + ")";
                        return nullptr;
                    }
                    target = Resources::load(p);
                    if (!target) {
                        err = "cannot load prefab \"" + p + "\"";
                        return nullptr;
                    }
                    // Together with "prefab", a "path" is read inside that template; alone, it is
                    // read inside this document.
                    if (j.contains("path")) {
                        std::string inner = j["path"].get<std::string>();
                        target = findPath(target, inner);
                        if (!target) {
                            err = "no object at \"" + inner + "\" in prefab \"" + p + "\"";
                            return nullptr;
                        }
                    }
                } else if (j.contains("path")) {
                    if (!inTree(j["path"].get<std::string>())) return nullptr;
                } else {
                    err = "expects a path, {\"path\": p}, {\"prefab\": p} or {\"scene\": p}";
                    return nullptr;
                }
            } else {
                err = "expects a path, {\"path\": p}, {\"prefab\": p} or {\"scene\": p}";
                return nullptr;
            }
            return pickComponent(target, j, want, err);
        };
        for (auto& p : pending) {
            const TypeInfo& t = p.component->typeInfo();
            for (auto& [k, v] : p.node->items()) {
                if (k == "type" || k == "enabled") continue;
                // Not null: queueFields has already refused names the type does not have.
                const FieldInfo* f = t.findField(k);
                std::string err;
                std::string where = p.where + "/" + k;
                if (!f->fromJson(*p.component, dropMissingSceneRefs(v, where), ctx, err)) return fail(where, err);
            }
        }
        return true;
    }

    // A scene reference whose object is gone reads as null (with a line in the log), so a
    // saved tree loads wherever it is opened; lists keep their other entries.
    Json dropMissingSceneRefs(const Json& v, const std::string& where) {
        if (v.is_array()) {
            Json out = Json::array();
            for (size_t i = 0; i < v.size(); ++i) out.push_back(dropMissingSceneRefs(v[i], where + "/" + std::to_string(i)));
            return out;
        }
        if (v.is_object() && v.contains("scene") && v["scene"].is_string()) {
            // A reference with further keys is malformed, not missing. It is passed on unchanged
            // so the resolver can report it.
            for (auto& [k, x] : v.items())
                if (k != "scene" && k != "component" && k != "index") return v;
            std::string p = v["scene"].get<std::string>();
            if (!findInLoadedScenes(p)) {
                log::info(source + ": " + where + ": no scene object at \"" + p + "\", left empty");
                return nullptr;
            }
        }
        return v;
    }
};

}  // namespace

// Builds a tree in the template scene and returns its root, or null after logging one error line.
// `doc` must stay unchanged during the call, because queued fields point into it.
GameObject* Prefab::fromJson(const Json& doc, const std::string& source) {
    Loader L;
    L.source = source;
    GameObject* g = L.build(doc, "", nullptr);
    if (g && L.assignFields()) return g;
    log::error(L.error.empty() ? source + ": cannot build prefab" : L.error);
    // The root may be set even when build returned null, since it is recorded as soon as the first
    // object exists.
    if (L.root) World::get().destroyNow(L.root);
    return nullptr;
}

// Builds a list of nodes under one holder object and returns the holder. `where` is the place of
// the list in the caller's document and prefixes the error paths. On failure the holder is
// destroyed with everything below it.
GameObject* Prefab::sceneFromJson(const Json& objects, const std::string& source, const std::string& where) {
    Loader L;
    L.source = source;
    L.sceneHolder = true;
    GameObject* holder = World::get().templateScene()->createObject("Scene");
    // Set before the first build, which would otherwise take the scene's first object as the root
    // and resolve paths from there.
    L.root = holder;
    bool ok = true;
    if (!objects.is_array()) ok = L.fail(where, "expects a list of object nodes");
    for (size_t i = 0; ok && i < objects.size(); ++i)
        ok = L.build(objects[i], where + "/" + std::to_string(i), holder->transform()) != nullptr;
    ok = ok && L.assignFields();
    // What the scene's code cannot do without must be set: an empty required reference is
    // named by the place its component was written (or by its object's path).
    if (ok)
        for (Component* c : holder->getComponentsInChildren<Component>(true)) {
            // Runs after the fields are assigned, since a reference counts as empty until then.
            // Components copied from prefabs are examined too, so a required field left empty in a
            // prefab can be filled by a scene's override.
            for (const FieldInfo* f : c->typeInfo().fields()) {
                // A required field without an emptiness test is passed over, as there is nothing
                // to ask.
                if (!f->required || !f->isEmpty || !f->isEmpty(*c)) continue;
                std::string at;
                for (const PendingFields& p : L.pending)
                    if (p.component == c) at = p.where;
                // A component that came with a prefab copy and was not overridden has no entry in
                // `pending`, so the message names the object's path and the type instead.
                if (at.empty()) at = where + " (" + pathBelow(holder, c->gameObject()) + ", " + c->typeName() + ")";
                ok = L.fail(at + "/" + f->name, "required, but not set");
                break;
            }
            if (!ok) break;
        }
    if (ok) return holder;
    log::error(L.error.empty() ? source + ": cannot build scene" : L.error);
    World::get().destroyNow(holder);
    return nullptr;
}

// A parse failure is logged and gives null, just like a failure to build, so callers have one
// result to test.
GameObject* Prefab::fromText(std::string_view text, const std::string& source) {
    // Saved and imported maps come here: bounded like every text from outside.
    std::string why;
    std::optional<Json> doc = json_read::parse(text, why);
    if (!doc) {
        log::error(source + " " + why);
        return nullptr;
    }
    return fromJson(*doc, source);
}

namespace {

// The template an object belongs to, if it sits in a loaded or registered template.
GameObject* owningTemplate(const GameObject* g, std::string& path);

// A component reference names the object; the component is named too unless the
// first component of a kind it belongs to is that very one (what a plain path finds).
Json componentRef(const Component* c, Json objectRef) {
    // Looks at the components ahead of `c` and asks whether one of them would be picked first for
    // some type in c's base chain. For example, with two different collider types sharing a base,
    // a field wanting that base would get the first from a plain path, so a reference to the
    // second must name its type.
    const GameObject* g = c->gameObject();
    bool first = true;
    for (auto& other : g->components()) {
        if (other.get() == c) break;
        for (const TypeInfo* t = &c->typeInfo(); t; t = t->base)
            if (other->typeInfo().isA(*t)) first = false;
    }
    if (first) return objectRef;
    // Counts only earlier components with the same exact type name, as pickComponent does on
    // loading. Zero is the default there and is left out.
    size_t index = 0;
    for (auto& other : g->components()) {
        if (other.get() == c) break;
        if (other->typeName() == c->typeName()) ++index;
    }
    // A plain path string has no room for more keys, so it is turned into the object form first.
    Json j = objectRef.is_string() ? Json{{"path", objectRef}} : objectRef;
    j["component"] = c->typeName();
    if (index) j["index"] = index;
    return j;
}

// What Transform::setLocalRotation keeps of a turn it is given.
Quat settled(const Quat& q) { return q / glm::length(q); }

// The z angle whose turn loads back as exactly `q`: the angle read from it is often a
// few units in the last place off, so its neighbours are tried too (and the same turn
// less 360, since q and -q are the same turn).
std::optional<float> exactAngleZ(const Quat& q) {
    float read = eulerZ(q);
    if (!std::isfinite(read)) return std::nullopt;
    // For example, 270 and -90 degrees are the same turn, but their half angles of 135 and -45
    // give quaternions of opposite sign, and the exact comparison tells these apart.
    for (float r : {read, read - 360.0f}) {
        float up = r, down = r;
        // The first round tests the angle itself, the other fifteen its nearest floats on either
        // side. A turn about another axis matches none of them and ends as nullopt, which makes
        // the caller write a quaternion.
        for (int i = 0; i < 16; ++i) {
            if (settled(rotationZ(up)) == q) return up;
            if (settled(rotationZ(down)) == q) return down;
            up = std::nextafter(up, INFINITY);
            down = std::nextafter(down, -INFINITY);
        }
    }
    return std::nullopt;
}

// A quaternion that loads back as exactly `q` (loading divides by the length again).
Quat exactQuat(const Quat& q) {
    // Scaling leaves the turn the same but shifts the rounding, so a factor a few float steps from
    // 1 can make the division land on `q` bit for bit. If none of the tries does, `q` itself is
    // returned and the loaded value may differ in its last digits.
    float up = 1, down = 1;
    for (int i = 0; i < 16; ++i) {
        if (settled(q * up) == q) return q * up;
        if (settled(q * down) == q) return q * down;
        up = std::nextafter(up, 2.0f);
        down = std::nextafter(down, 0.0f);
    }
    return q;
}

bool hasNonFinite(const Json& v) {
    // Only floating-point numbers can be infinite or NaN. Lists and objects are searched to the
    // bottom, since one bad element makes the whole field unfit to write.
    if (v.is_number_float()) return !std::isfinite(v.get<double>());
    if (v.is_array() || v.is_object())
        for (const auto& e : v)
            if (hasNonFinite(e)) return true;
    return false;
}

// Fresh components of each type, asleep on one scratch object, to compare fields against.
struct Defaults {
    GameObject* holder = nullptr;
    std::map<const TypeInfo*, Component*> made;
    // Creates a type's sample on first use and remembers it by type. A type without a factory is
    // remembered as null, which callers must expect.
    const Component* of(const TypeInfo& t) {
        if (auto it = made.find(&t); it != made.end()) return it->second;
        if (!t.create) return made[&t] = nullptr;
        // The scratch object is made only when first needed, so most of the time saving adds
        // nothing to the template scene.
        if (!holder) holder = World::get().templateScene()->createObject("Defaults");
        return made[&t] = holder->adoptComponentAsleep(t.create());
    }
    Defaults() = default;
    // Copying is ruled out because each copy would destroy the same holder in its destructor.
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;
    ~Defaults() {
        if (holder) World::get().destroyNow(holder);
    }
};

}  // namespace

// Writes the tree below `root` as a document that Prefab::fromJson can read. Objects copied from a
// prefab are written out in full, without a "prefab" key, so the result does not follow later
// changes to the base. Objects and components waiting for destruction are left out.
OrderedJson Prefab::toJson(const GameObject* root) {
    Defaults defaults;
    RefContext ctx;
    ctx.write = [root](const Object* o) -> Json {
        // The cast gives null for a null pointer as well, so an empty reference falls through to
        // the null written below.
        const Component* comp = dynamic_cast<const Component*>(o);
        const GameObject* g = comp ? comp->gameObject() : dynamic_cast<const GameObject*>(o);
        if (!g || g->destroyPending() || !g->scene()) return nullptr;
        Json ref;
        // Tested first because `root` may itself belong to a template; references inside the saved
        // tree have to stay relative to it rather than name the prefab it came from.
        if (g->transform()->isChildOf(root->transform())) {
            ref = pathBelow(root, g);
        } else if (g->scene()->isTemplateStore()) {
            std::string inner;
            GameObject* templ = owningTemplate(g, inner);
            if (!templ) {
                log::info("A reference to \"" + g->name + "\" outside any prefab cannot be saved; written as null");
                return nullptr;
            }
            ref = Json{{"prefab", Resources::pathOf(templ)}};
            // `inner` is empty when the reference is to the template's own root, which the prefab
            // path names by itself.
            if (!inner.empty()) ref["path"] = inner;
        } else {
            ref = Json{{"scene", scenePath(g)}};
        }
        // A Transform is written as its object's plain reference, and a field that wants a
        // Transform finds it from there.
        return comp && !dynamic_cast<const Transform*>(comp) ? componentRef(comp, ref) : ref;
    };
    std::function<OrderedJson(const GameObject*)> node = [&](const GameObject* g) {
        OrderedJson n;
        // The ordered JSON type keeps keys as inserted, so the order of these statements is the
        // order in the saved file. Name and position are written even at their defaults; the other
        // header keys appear only when they differ from what a new object gets.
        n["name"] = g->name;
        if (g->tag != "Untagged") n["tag"] = g->tag;
        if (g->layer) n["layer"] = g->layer;
        if (!g->activeSelf()) n["active"] = false;
        const Transform* t = g->transform();
        n["position"] = {t->localPosition().x, t->localPosition().y, t->localPosition().z};
        // A z angle when one gives back the very same turn, else the quaternion.
        Quat q = t->localRotation();
        if (auto r = exactAngleZ(q)) {
            if (*r != 0) n["rotation"] = *r;
        } else {
            Quat w = exactQuat(q);
            n["rotation"] = {w.x, w.y, w.z, w.w};
        }
        if (t->localScale() != Vec3(1)) n["scale"] = {t->localScale().x, t->localScale().y, t->localScale().z};
        OrderedJson comps = OrderedJson::array();
        for (auto& c : g->components()) {
            if (dynamic_cast<const Transform*>(c.get()) || c->destroyPending()) continue;
            OrderedJson cj;
            cj["type"] = c->typeName();
            if (!c->enabled()) cj["enabled"] = false;
            for (const FieldInfo* f : c->typeInfo().fields()) {
                Json v = f->toJson(*c, ctx);
                if (hasNonFinite(v)) {
                    // JSON has no infinity: such a field is left out, so loading gives its
                    // default back, which is right for the usual case ("never breaks").
                    const Component* d = defaults.of(c->typeInfo());
                    // Silent when the default is the same value, as loading then restores it:
                    // infinity over a default of infinity loses nothing, while infinity over a
                    // default of 10 is logged because it comes back as 10.
                    if (!d || f->toJson(*d, RefContext{}) != v)
                        log::info("The field " + c->typeName() + "." + f->name + " of \"" + g->name +
                                  "\" is not a finite number; left out, it loads as its default");
                    continue;
                }
                cj[f->name] = v;
            }
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) n["components"] = std::move(comps);
        OrderedJson kids = OrderedJson::array();
        // Children are written in sibling order, which loading restores by building them in list
        // order. Positional segments such as "[2]" in saved references depend on it.
        for (Transform* ch : t->children())
            if (!ch->gameObject()->destroyPending()) kids.push_back(node(ch->gameObject()));
        if (!kids.empty()) n["children"] = std::move(kids);
        return n;
    };
    return node(root);
}

// ---------------- Resources ----------------

namespace {
struct Cache {
    // The less<> comparator allows lookups by string_view without building a string. Both maps are
    // read through a test of the Ref, so an entry that no longer holds an object counts as absent.
    std::map<std::string, Ref<GameObject>, std::less<>> templates;
    std::map<std::string, Ref<GameObject>, std::less<>> registered;
    // A broken file is reported once; its error line is kept for whoever asks why.
    std::map<std::string, std::string, std::less<>> failed;
    // Parsed prefab files by file path, kept across world resets (templates are not):
    // every launch rebuilds its templates, and parsing the same JSON again was a tenth
    // of a simulated launch. A file whose text changed is parsed afresh.
    struct Parsed {
        std::string text;
        Json doc;
    };
    std::map<std::string, Parsed, std::less<>> parsed;
    // Set by setContentRoot; while empty, contentRoot falls back to the environment and then the
    // built-in folder.
    std::filesystem::path root;
    bool hookInstalled = false;
};
Cache& cache() {
    static Cache& c = *new Cache;  // outlives the world's teardown at exit
    // The hooks go in on first use of the cache. From then on a world reset drops the cached
    // templates, and the world can ask for a prefab ahead of time by path.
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
    // Whole path parts are compared, so "a/../b" is refused while a name such as "a..b" passes.
    for (auto& part : path)
        if (part == "..") return false;
    return true;
}
}  // namespace

// Picks the folder in order of precedence: the one set by code, then a non-empty environment
// variable, then the compiled-in TD_CONTENT_DIR. The environment is read on each call that gets
// that far.
std::filesystem::path Resources::contentRoot() {
    Cache& c = cache();
    if (!c.root.empty()) return c.root;
    const std::string var = app_info::envName("CONTENT_DIR");
    if (const char* env = std::getenv(var.c_str()); env && *env) return env;
    return TD_CONTENT_DIR;
}

void Resources::setContentRoot(const std::filesystem::path& root) {
    cache().root = root;
    // Templates and failures found under the old folder say nothing about the new one. Parsed
    // documents may stay, as they are keyed by the full file path.
    clearCache();
}

// Forgets registered templates as well, so code that registers some has to do so again afterwards.
// Remembered failures go too, which is what gives a broken or missing file another try.
void Resources::clearCache() {
    Cache& c = cache();
    c.templates.clear();
    c.registered.clear();
    c.failed.clear();
}

// Puts a template made in code under a path. load looks at these first, so it takes precedence
// over a file of the same name, even one that has already failed; registering a path again
// replaces the entry.
void Resources::registerTemplate(const std::string& path, GameObject* templ) { cache().registered[path] = templ; }

// Gives the line kept for a failed path, or an empty string if no failure is recorded. A path
// refused because it was still loading is not recorded.
std::string Resources::loadError(std::string_view path) {
    Cache& c = cache();
    auto it = c.failed.find(path);
    return it == c.failed.end() ? std::string() : it->second;
}

// Looks for a registered template or a file without reading it, so true does not promise that load
// will succeed. The error code keeps a filesystem fault from throwing; it then counts as not
// there.
bool Resources::exists(std::string_view path) {
    Cache& c = cache();
    if (auto it = c.registered.find(path); it != c.registered.end() && it->second) return true;
    if (!safeRelative(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(contentRoot() / "prefabs" / (std::string(path) + ".json"), ec);
}

// Returns the shared template for a path, building it on first request, or null if that fails.
// Lookups go from cheap to costly: registered, already built, already failed, then the file.
// Callers that want to change the object must work on a copy, since each later load returns this
// same one.
GameObject* Resources::load(std::string_view path) {
    Cache& c = cache();
    if (auto it = c.registered.find(path); it != c.registered.end() && it->second) return it->second.get();
    if (auto it = c.templates.find(path); it != c.templates.end() && it->second) return it->second.get();
    if (c.failed.count(path)) return nullptr;
    std::string key(path);
    // Not recorded in `failed`: the outer load of the same path is still running and may yet
    // succeed, and a stored failure would outlive it.
    if (std::string loop = loopThrough(key); !loop.empty()) {
        log::error("Prefab \"" + key + "\" is asked for while it loads (" + loop + ")");
        return nullptr;
    }
    // For faults found before building starts: logs the line, then keeps it for loadError and to
    // avoid a second attempt.
    auto fail = [&](std::string line) -> GameObject* {
        log::error(line);
        c.failed.insert_or_assign(key, std::move(line));
        return nullptr;
    };
    if (!safeRelative(path)) return fail("Resource path \"" + key + "\" is not a content path");
    auto file = contentRoot() / "prefabs" / (key + ".json");
    std::error_code exists;
    if (!std::filesystem::exists(file, exists)) return fail("Prefab \"" + key + "\" not found (" + file.string() + ")");
    const std::string source = "prefabs/" + key + ".json";
    std::string text, why;
    if (!json_read::readText(file, text, why, json_read::Limits{}.maxBytes)) return fail(source + " " + why);
    auto parsed = c.parsed.find(file.native());
    // The file is read whenever its template has to be built, but parsed only if the text differs
    // from the remembered one.
    if (parsed == c.parsed.end() || parsed->second.text != text) {
        std::optional<Json> doc = json_read::parse(text, why);
        if (!doc) {
            // The remembered document belongs to text the file no longer has, so it is dropped
            // along with the failed parse.
            if (parsed != c.parsed.end()) c.parsed.erase(parsed);
            return fail(source + " " + why);
        }
        parsed = c.parsed.insert_or_assign(file.native(), Cache::Parsed{std::move(text), std::move(*doc)}).first;
    }
    // While it loads, the path is on the chain: a variant of it (or of itself) is a loop.
    loadingChain().push_back(key);
    GameObject* g = nullptr;
    std::string firstError;
    {
        LogCapture capture;  // the builder logs its own fault (and a base's): kept for loadError
        // Bases loaded during this call add entries to c.parsed, but inserting into a std::map
        // leaves references to other entries valid. The chain keeps this key from being loaded
        // again meanwhile, so the document is not replaced under the builder.
        g = Prefab::fromJson(parsed->second.doc, source);
        for (const auto& l : capture.lines())
            if (l.level == LogLevel::Error && firstError.empty()) firstError = l.text;
    }
    loadingChain().pop_back();
    if (!g) {
        // Stored without logging again, as fromJson has already written the line.
        c.failed.insert_or_assign(key, firstError.empty() ? source + ": cannot build prefab" : firstError);
        return nullptr;
    }
    c.templates[key] = g;
    return g;
}

namespace {
GameObject* owningTemplate(const GameObject* g, std::string& path) {
    // Only the top of a hierarchy is listed as a template, so the search goes there first. `path`
    // is set only on success and stays empty for the template's root.
    GameObject* top = g->transform()->root()->gameObject();
    if (Resources::pathOf(top).empty()) return nullptr;
    path = top == g ? std::string() : pathBelow(top, g);
    return top;
}
}  // namespace

// Searches by object identity, file templates before registered ones, and returns an empty string
// for an object that is neither. Only a template's root matches, not the objects below it.
std::string Resources::pathOf(const GameObject* templ) {
    for (auto& [k, v] : cache().templates)
        if (v.get() == templ) return k;
    for (auto& [k, v] : cache().registered)
        if (v.get() == templ) return k;
    return {};
}

// Reads a file relative to the content root itself, not the "prefabs" folder, and caches nothing.
// Binary mode keeps line endings as they are. An empty file gives an empty text, while nullopt
// means the path was refused or the file could not be opened.
std::optional<std::string> Resources::loadText(std::string_view relativePath) {
    if (!safeRelative(relativePath)) return std::nullopt;
    std::ifstream in(contentRoot() / std::string(relativePath), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace td
