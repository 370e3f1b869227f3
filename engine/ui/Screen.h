#pragma once
// Screens are prefabs (content/prefabs/UI/): their buttons name an action ("action":
// "Eject") instead of being wired by code. The nearest controller above a button (a
// component that is a UiScreenController, on the button's object or an ancestor within
// the screen: the screen's root, or a panel with a controller of its own) answers the
// name from its own table of commands; a caller may add commands of its own for what no
// controller answers. A button naming an action nobody answers is a load error naming
// the file and the button, and the screen is not made.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class UiActionTable {
public:
    using Command = std::function<void()>;

    UiActionTable& add(std::string name, Command command);
    const Command* find(std::string_view name) const;
    bool empty() const { return commands_.empty(); }

private:
    std::map<std::string, Command, std::less<>> commands_;
};

// A component that answers the actions of the screen it sits on.
class UiScreenController {
public:
    virtual ~UiScreenController() = default;
    virtual void uiActions(UiActionTable& table) = 0;
};

// Lends a screen the actions of controllers elsewhere in its scene: a dialog answered by a
// component of the game controller, the menu's buttons that open dialogs answering their own.
// `from` names the objects whose controllers (every UiScreenController on them) answer.
class UiActionRelay : public Component, public UiScreenController {
    TD_COMPONENT(UiActionRelay, Component)
public:
    std::vector<Ref<GameObject>> from;
    static void reflect(TypeBuilder<UiActionRelay>& t) { t.field("from", &UiActionRelay::from).required(); }
    void uiActions(UiActionTable& table) override;
};

namespace ui {

// Copies the screen template at `path` (under content/prefabs) under `parent` (a canvas or
// a widget; the active scene's root when null) and wires every button that names an
// action: to its nearest controller's table, else to `extra`. On a missing template or an
// unknown action it logs one error line and returns nullptr; nothing of the screen is left.
GameObject* loadScreen(std::string_view path, GameObject* parent, const UiActionTable* extra = nullptr);

// Wires the named actions of every button under `root` (inactive ones too), as
// loadScreen does. Returns false after logging
// "<source>: button <path>: unknown action \"<name>\"" for the first button whose action
// nothing answers; then no button is wired.
bool bindActions(GameObject* root, const std::string& source, const UiActionTable* extra = nullptr);
// The same check without wiring anything (a scene file's sleeping objects are checked so).
bool checkActions(GameObject* root, const std::string& source, const UiActionTable* extra = nullptr);

// Buttons under `root` that name an action, with their paths below root (for content checks).
std::vector<std::pair<std::string, std::string>> namedActions(const GameObject* root);

}  // namespace ui
}  // namespace td
