#pragma once
// Fills its object's label (its own or the first below it) from the selected language
// pack when it is enabled, so screen prefabs name a key instead of a text. A key the pack
// lacks leaves the caption empty.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class LangText : public Component {
    TD_COMPONENT(LangText, Component)
public:
    std::string key;
    // Appended to the text ("score" and "best" read "Score:", "Best:").
    std::string suffix;

    static void reflect(TypeBuilder<LangText>& t);

    void onEnable() override;
    // Sets the label again (after the language changed).
    void refresh();
};

}  // namespace td
