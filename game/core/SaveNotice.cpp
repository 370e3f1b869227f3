#include "game/core/SaveNotice.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/ui/UiBuilder.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangPack.h"
#include "game/progress/LangKeys.h"

namespace td {

TD_REGISTER_COMPONENT(SaveNotice)

void SaveNotice::reflect(TypeBuilder<SaveNotice>& t) {
    t.field("showSeconds", &SaveNotice::showSeconds).field("fadeSeconds", &SaveNotice::fadeSeconds);
}

SaveNotice* SaveNotice::ensure() {
    if (instance_) return instance_;
    // Above every screen's canvas, so the notice shows over dialogs too.
    Canvas* canvas = ui::makeCanvas("SaveNotice", 1000, World::get().persistentScene());
    GameObject* root = canvas->gameObject();
    // Top centre, under the score row and clear of the side buttons and the power bar
    // from 4:3 to 19.5:9.
    Widget* panel = ui::makeWidget(root, "Panel", {0, -175}, {780, 130});
    ui::anchor(panel, {0.5f, 1});
    ui::makeRect(panel->gameObject(), "Back", {0, 0}, {780, 130}, Color(0.08f, 0.08f, 0.12f, 0.85f));
    Label* label = ui::makeLabel(panel->gameObject(), "Text", "", {0, 0}, {750, 120}, 30);
    label->wrap = true;
    label->shrinkToFit = false;
    panel->visible = false;
    SaveNotice* n = root->addComponent<SaveNotice>();
    n->panel_.reset(panel);
    n->label_.reset(label);
    return n;
}

std::string_view SaveNotice::keyFor(Prefs::Notice n) {
    switch (n) {
        case Prefs::Notice::CannotSave: return langkey::savefailing;
        case Prefs::Notice::RestoredFromBackup: return langkey::saverestored;
        case Prefs::Notice::StartedFresh: return langkey::savereset;
    }
    return langkey::savefailing;
}

std::string SaveNotice::shownText() const {
    const Widget* p = panel_.get();
    const Label* l = label_.get();
    return p && l && p->visible ? l->text : std::string();
}

void SaveNotice::awake() { claimInstance(this, instance_, true); }

void SaveNotice::onDestroy() { releaseInstance(this, instance_); }

void SaveNotice::show(Prefs::Notice n) {
    bool& told = n == Prefs::Notice::CannotSave ? toldCannotSave_ : toldDamaged_;
    if (told) return;
    told = true;
    std::string text = langText(keyFor(n));
    if (text.empty()) text = std::string(keyFor(n));  // no catalogue (tools, tests)
    showText(text);
}

void SaveNotice::showText(const std::string& text) {
    log::info("Save notice: " + text);
    if (Label* l = label_.get()) l->setText(text);
    if (Widget* p = panel_.get()) {
        p->visible = true;
        p->alpha = 1;
    }
    left_ = showSeconds + fadeSeconds;
}

void SaveNotice::update() {
    Prefs::retryIfDue();
    for (Prefs::Notice n : Prefs::takeNotices()) show(n);
    // A saved map file set aside because it could not be read: told once per run.
    if (std::vector<std::string> files = GameDataEditorMode::takeSetAsideFiles(); !files.empty() && !toldMapSetAside_) {
        toldMapSetAside_ = true;
        std::string names;
        for (const std::string& f : files) names += (names.empty() ? "" : ", ") + f;
        std::string text = formatText(langText(langkey::mapsetaside), {names});
        if (text.empty()) text = std::string(langkey::mapsetaside) + ": " + names;
        showText(text);
    }

    // A launch's end writes its results (missions, achievements) in the same frame it
    // enters POSTGAME; the store is copied once they are in.
    const GameController* gc = GameController::instance;
    const GAMESTATE state = gc ? gc->State() : GAMESTATE::JUST_LOADED;
    if (state == GAMESTATE::POSTGAME && lastState_ != GAMESTATE::POSTGAME && Prefs::backup()) ++backups_;
    lastState_ = state;

    if (left_ <= 0) return;
    left_ -= Time::unscaledDeltaTime();
    if (Widget* p = panel_.get()) {
        p->alpha = std::clamp(left_ / std::max(fadeSeconds, 1e-3f), 0.0f, 1.0f);
        if (left_ <= 0) p->visible = false;
    }
}

}  // namespace td
