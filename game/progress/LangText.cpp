/*
 * Resolves a language key to its text and writes it, with the suffix, into the object's label.
 */
#include "game/progress/LangText.h"

#include "engine/ui/Label.h"
#include "game/progress/GameFlowData.h"

namespace td {

void LangText::reflect(TypeBuilder<LangText>& t) { t.field("key", &LangText::key).field("suffix", &LangText::suffix); }
TD_REGISTER_COMPONENT(LangText)

void LangText::onEnable() { refresh(); }

void LangText::refresh() {
    Label* l = findLabel(gameObject());
    if (!l || key.empty()) return;
    std::string text = langText(key);
    // A missing text gets no suffix, so no lone ":" is shown.
    l->setText(text.empty() ? text : text + suffix);
}

}  // namespace td
