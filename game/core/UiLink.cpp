#include "game/core/UiLink.h"

namespace td {

TD_REGISTER_COMPONENT(CaptionText)

namespace ui_link {

namespace {
CaptionText* caption(GameObject* g) {
    if (!g) return nullptr;
    if (auto* c = g->getComponent<CaptionText>()) return c;
    return g->addComponent<CaptionText>();
}
}  // namespace

void setText(GameObject* label, const std::string& t) {
    if (auto* c = caption(label)) c->text = t;
}

std::string text(const GameObject* label) {
    if (!label) return {};
    auto* c = label->getComponent<CaptionText>();
    return c ? c->text : std::string();
}

void replayTween(GameObject* label) {
    if (auto* c = caption(label)) ++c->tweenPlays;
}

int tweenPlays(const GameObject* label) {
    if (!label) return 0;
    auto* c = label->getComponent<CaptionText>();
    return c ? c->tweenPlays : 0;
}

void show(GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}

bool shown(const GameObject* obj) { return obj && obj->activeSelf(); }

}  // namespace ui_link
}  // namespace td
