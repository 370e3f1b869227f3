/*
 * Turns a scene's JSON text into live objects in two stages. holderOf reads and checks the text
 * and caches its objects asleep; build then runs the set-up steps, clones the sleeping objects and
 * moves the clone's roots into the target scene, while check stops after the first stage. The
 * steps, the parse cache and the texts given by tests live in function-local statics shared by the
 * functions here. A step must be defined before a scene naming it is read, because an unknown step
 * name fails the read.
 */
#include "engine/ui/SceneFile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/ui/Screen.h"

namespace td {

namespace {

struct Parsed {
    std::string text;
    Json doc;
    Ref<GameObject> holder;  // the objects, asleep in the template store (dropped by World::reset)
    std::vector<std::string> needs, presentationNeeds, presentationObjects, preload;
};

// Built on first call, so a step can be defined during static initialisation of another source
// file, whatever the order. std::less<> allows lookup by string_view without making a string.
std::map<std::string, SceneFile::Step, std::less<>>& steps() {
    static std::map<std::string, SceneFile::Step, std::less<>> s;
    return s;
}
std::map<std::string, Parsed, std::less<>>& parsed() {
    static std::map<std::string, Parsed, std::less<>> p;
    return p;
}
// Texts given in place of files (tests).
std::map<std::string, std::string, std::less<>>& given() {
    static std::map<std::string, std::string, std::less<>> g;
    return g;
}

std::optional<std::string> textOf(std::string_view name);

// The name is pasted into a path, so separators and ".." are refused to keep the lookup inside
// scenes/: "Menu" passes, "../Menu" and the empty name do not.
bool safeName(std::string_view n) {
    return !n.empty() && n.find('/') == std::string_view::npos && n.find('\\') == std::string_view::npos &&
           n.find("..") == std::string_view::npos;
}

std::string sourceOf(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

// The result is always false, so a check can log and leave in one return statement.
bool fail(const std::string& source, const std::string& where, const std::string& what) {
    log::error(source + ": " + where + ": " + what);
    return false;
}

// A list of texts at doc[key] (absent: empty).
bool texts(const Json& doc, const char* key, const std::string& at, std::vector<std::string>& out,
           const std::string& source) {
    // Cleared first, so an absent key means an empty list. After a bad entry, the names before it
    // remain in `out`.
    out.clear();
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_array()) return fail(source, at, "expects a list of names");
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_string()) return fail(source, at + "/" + std::to_string(i), "expects a name");
        out.push_back((*it)[i].get<std::string>());
    }
    return true;
}

bool readDoc(std::string_view name, Parsed& p) {
    const std::string source = sourceOf(name);
    // The last argument turns exceptions off; a syntax error yields a discarded value instead,
    // tested on the next line.
    p.doc = Json::parse(p.text, nullptr, false);
    if (p.doc.is_discarded()) return fail(source, "/", "not valid JSON");
    if (!p.doc.is_object()) return fail(source, "/", "expects an object with \"objects\"");
    // Other keys are refused, so a misspelt "need" is an error and not a list silently ignored.
    static const std::set<std::string> keys = {"needs", "preload", "presentation", "objects"};
    for (auto& [k, v] : p.doc.items())
        if (!keys.count(k)) return fail(source, "/" + k, "unknown key");
    if (!texts(p.doc, "needs", "/needs", p.needs, source) || !texts(p.doc, "preload", "/preload", p.preload, source))
        return false;
    p.presentationNeeds.clear();
    p.presentationObjects.clear();
    if (auto it = p.doc.find("presentation"); it != p.doc.end()) {
        if (!it->is_object()) return fail(source, "/presentation", "expects {\"needs\": [...], \"objects\": [...]}");
        for (auto& [k, v] : it->items())
            if (k != "needs" && k != "objects") return fail(source, "/presentation/" + k, "unknown key");
        if (!texts(*it, "needs", "/presentation/needs", p.presentationNeeds, source) ||
            !texts(*it, "objects", "/presentation/objects", p.presentationObjects, source))
            return false;
    }
    // Presentation steps are checked too, even if the scene will be built without them. The index
    // goes into the place: a bad second presentation step is reported at /presentation/needs/1.
    const std::vector<std::string>* lists[] = {&p.needs, &p.presentationNeeds};
    const char* at[] = {"/needs/", "/presentation/needs/"};
    for (int l = 0; l < 2; ++l)
        for (size_t i = 0; i < lists[l]->size(); ++i)
            if (!steps().count((*lists[l])[i]))
                return fail(source, at[l] + std::to_string(i), "no set-up step \"" + (*lists[l])[i] + "\"");
    if (!p.doc.contains("objects")) return fail(source, "/objects", "expects a list of object nodes");
    return true;
}

// The checked objects of a scene, asleep; nullptr after an error line.
GameObject* holderOf(std::string_view name) {
    const std::string source = sourceOf(name);
    if (!safeName(name)) {
        log::error("Scene name \"" + std::string(name) + "\" is not a scene file name");
        return nullptr;
    }
    std::optional<std::string> text = textOf(name);
    if (!text) {
        log::error(source + ": no such scene file");
        return nullptr;
    }
    auto it = parsed().find(name);
    // The text is fetched on every call and compared, so an edited file is noticed. An entry whose
    // holder is gone, as after World::reset, is parsed again even when the text is the same.
    if (it != parsed().end() && it->second.text == *text && it->second.holder) return it->second.holder.get();
    Parsed p;
    p.text = std::move(*text);
    if (!readDoc(name, p)) return nullptr;
    GameObject* holder = Prefab::sceneFromJson(p.doc["objects"], source, "/objects");
    if (!holder) return nullptr;
    // Every root left out without presentation must be there to leave out.
    for (size_t i = 0; i < p.presentationObjects.size(); ++i) {
        bool found = false;
        // Only direct children of the holder count, the same set build filters; a nested object of
        // that name does not satisfy the check.
        for (Transform* t : holder->transform()->children()) found = found || t->gameObject()->name == p.presentationObjects[i];
        if (!found) {
            fail(source, "/presentation/objects/" + std::to_string(i), "no object \"" + p.presentationObjects[i] + "\" among the scene's objects");
            World::get().destroyNow(holder);
            return nullptr;
        }
    }
    // Every button naming an action must find an answer (checked on the sleeping copy; the
    // built scene is wired when it wakes).
    if (!ui::checkActions(holder, source)) {
        World::get().destroyNow(holder);
        return nullptr;
    }
    p.holder.reset(holder);
    // Cached only after every check has passed, so a faulty text is read and reported again on
    // each call.
    parsed()[std::string(name)] = std::move(p);
    return holder;
}

// A given text wins over the file of the same name.
std::optional<std::string> textOf(std::string_view name) {
    if (auto it = given().find(name); it != given().end()) return it->second;
    return Resources::loadText(sourceOf(name));
}

}  // namespace

// The parse cache needs no clearing here: holderOf sees that the text differs and parses anew.
void SceneFile::useText(const std::string& name, std::string text) { given()[name] = std::move(text); }

void SceneFile::defineStep(const std::string& name, Step step) { steps()[name] = std::move(step); }
bool SceneFile::hasStep(std::string_view name) { return steps().count(name) > 0; }
// The defined steps are kept, as they come from code and not from scene texts.
void SceneFile::clearCache() {
    parsed().clear();
    given().clear();
}

bool SceneFile::check(std::string_view name) { return holderOf(name) != nullptr; }

bool SceneFile::build(std::string_view name, Scene& scene, const SceneBuildOptions& options) {
    GameObject* holder = holderOf(name);
    if (!holder) return false;
    // holderOf has just succeeded, so the entry exists. `p` refers into the cache, so a step run
    // below must not call clearCache.
    const Parsed& p = parsed().find(name)->second;
    // Steps run in file order and before the objects are cloned, so what they make is there when
    // the objects wake. readDoc has refused unknown names, so steps()[s] finds a defined entry.
    for (const std::string& s : p.needs) steps()[s]();
    if (options.presentation)
        for (const std::string& s : p.presentationNeeds) steps()[s]();
    // A clone is used up by each build; the cached holder stays whole for the next one.
    GameObject* copy = instantiateAsleep(holder);
    // Roots are gathered before the move, so the children list does not change while it is walked.
    std::vector<GameObject*> roots;
    for (Transform* t : copy->transform()->children()) {
        GameObject* g = t->gameObject();
        const bool leftOut = !options.presentation && std::find(p.presentationObjects.begin(), p.presentationObjects.end(),
                                                                g->name) != p.presentationObjects.end();
        if (!leftOut) roots.push_back(g);
    }
    World::get().moveToSceneTogether(roots, &scene);
    World::get().destroyNow(copy);  // the holder copy and whatever was left out
    const std::string source = sourceOf(name);
    // A root may already be marked for destruction after the move; its buttons are not wired.
    for (GameObject* root : roots)
        if (!root->destroyPending()) ui::bindActions(root, source);
    return true;
}

std::vector<std::string> SceneFile::names() {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a scenes directory that cannot be opened gives an empty list and no
    // exception.
    for (auto& e : std::filesystem::directory_iterator(Resources::contentRoot() / "scenes", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

void SceneFile::registerScene(const std::string& name) {
    // Only the preload list is read now; the objects are checked when the scene loads.
    std::vector<std::string> preload;
    // A refused name, an absent text or broken JSON leaves the preload list empty and the scene is
    // still registered; the error is logged when the scene is built.
    if (std::optional<std::string> text = safeName(name) ? textOf(name) : std::nullopt) {
        const Json doc = Json::parse(*text, nullptr, false);
        if (doc.is_object()) texts(doc, "preload", "/preload", preload, sourceOf(name));
    }
    // `name` is captured by value because the builder outlives this call. The default options
    // apply, so presentation is included.
    World::registerScene(name, [name](Scene& s) { build(name, s); }, preload);
}

void SceneFile::registerAll() {
    for (const std::string& name : names()) registerScene(name);
}

}  // namespace td
