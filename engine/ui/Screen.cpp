/*
 * Connects buttons that name an action to commands supplied by controllers. resolveActions first
 * finds a command for every named button and then subscribes them; bindActions runs both passes,
 * checkActions only the first. loadScreen clones a template, binds the clone and destroys it again
 * if binding fails. A relay takes part as an ordinary controller whose table is filled by
 * controllers on other objects.
 */
#include "engine/ui/Screen.h"

#include <map>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/ui/Button.h"

namespace td {

UiActionTable& UiActionTable::add(std::string name, Command command) {
    // A name added twice keeps the later command.
    commands_[std::move(name)] = std::move(command);
    return *this;
}

const UiActionTable::Command* UiActionTable::find(std::string_view name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

namespace ui {
namespace {

// Climbs from `g` and puts each parent's name in front: a button Ok in Panel under the root gives
// "Panel/Ok", and the root itself gives ".".
std::string pathBelow(const GameObject* root, const GameObject* g) {
    std::string p;
    for (const GameObject* o = g; o && o != root; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
        p = p.empty() ? o->name : o->name + "/" + p;
    return p.empty() ? "." : p;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> namedActions(const GameObject* root) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!root) return out;
    for (Button* b : root->getComponentsInChildren<Button>(true))
        if (!b->action.empty()) out.emplace_back(pathBelow(root, b->gameObject()), b->action);
    return out;
}

namespace {
bool resolveActions(GameObject* root, const std::string& source, const UiActionTable* extra, bool wire) {
    if (!root) return false;
    // Each controller's table, asked once.
    std::map<UiScreenController*, UiActionTable> tables;
    auto answer = [&](GameObject* from, const std::string& name) -> const UiActionTable::Command* {
        // Searches from the button's object up to and including the root. A controller that lacks
        // the name does not end the search, so an outer one may still answer; `extra` comes last.
        for (GameObject* g = from; g; g = g == root ? nullptr : (g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr))
            for (const auto& c : g->components())
                if (auto* controller = dynamic_cast<UiScreenController*>(c.get())) {
                    // The table is filled only when the entry is new. Map entries do not move on
                    // insertion, so a command pointer stays valid while further tables are added.
                    auto [it, fresh] = tables.try_emplace(controller);
                    if (fresh) controller->uiActions(it->second);
                    if (const auto* command = it->second.find(name)) return command;
                }
        return extra ? extra->find(name) : nullptr;
    };
    std::vector<std::pair<Button*, UiActionTable::Command>> wiring;
    for (Button* b : root->getComponentsInChildren<Button>(true)) {
        if (b->action.empty()) continue;
        const UiActionTable::Command* c = answer(b->gameObject(), b->action);
        if (!c) {
            log::error(source + ": button " + pathBelow(root, b->gameObject()) + ": unknown action \"" + b->action +
                       "\"");
            return false;
        }
        // The command is copied, since the tables end with this function while the button keeps
        // its subscription.
        wiring.emplace_back(b, *c);
    }
    // Wired only once every name resolved, so a refused screen leaves no half-wired buttons.
    if (wire)
        for (auto& [b, c] : wiring) b->onClick.subscribe(b, c);
    return true;
}
}  // namespace

bool bindActions(GameObject* root, const std::string& source, const UiActionTable* extra) {
    return resolveActions(root, source, extra, true);
}

bool checkActions(GameObject* root, const std::string& source, const UiActionTable* extra) {
    return resolveActions(root, source, extra, false);
}



GameObject* loadScreen(std::string_view path, GameObject* parent, const UiActionTable* extra) {
    GameObject* templ = Resources::load(path);
    if (!templ) return nullptr;
    GameObject* screen = instantiate(templ, parent ? parent->transform() : nullptr);
    if (!screen) return nullptr;
    // A screen is the one of its kind: scenarios and code find it by its own name.
    screen->name = templ->name;
    const std::string source = "prefabs/" + std::string(path) + ".json";
    if (!bindActions(screen, source, extra)) {
        // Switched off first, so the refused screen is not active while its destruction is
        // pending.
        screen->setActive(false);
        destroy(screen);
        return nullptr;
    }
    return screen;
}

}  // namespace ui

TD_REGISTER_COMPONENT(UiActionRelay)

void UiActionRelay::uiActions(UiActionTable& table) {
    // Later objects in `from` win a shared name, as add replaces. The test against `this` stops a
    // relay from calling itself without end when its own object is listed.
    for (const Ref<GameObject>& r : from)
        if (GameObject* g = r.get())
            for (const auto& comp : g->components())
                if (auto* c = dynamic_cast<UiScreenController*>(comp.get()); c && c != this) c->uiActions(table);
}

}  // namespace td
