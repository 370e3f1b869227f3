/*
 * Connects the showcase's widgets to its labels. start() listens to the slider and the name field,
 * while uiActions() supplies the named actions for the cells and the dialog. Most results end up
 * as text in the status label, and a widget that is absent is skipped.
 */
#include "game/frontend/ShowcaseUi.h"

#include <cstdio>
#include <string>

#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"

namespace td {

TD_REGISTER_COMPONENT(ShowcaseUiController)

void ShowcaseUiController::reflect(TypeBuilder<ShowcaseUiController>& t) {
    t.field("status", &ShowcaseUiController::status).required()
        .field("volumeLabel", &ShowcaseUiController::volumeLabel).required()
        .field("message", &ShowcaseUiController::message).required()
        .field("volume", &ShowcaseUiController::volume).required()
        .field("nameField", &ShowcaseUiController::nameField).required()
        .field("dialog", &ShowcaseUiController::dialog).required();
}

void ShowcaseUiController::start() {
    if (Slider* s = volume.get())
        s->onValueChanged.subscribe(this, [this](float v) {
            char buf[32];
            // Adding 0.5 before the cast rounds to the nearest whole number: 49.6 becomes 50.1 and
            // shows as 50.
            std::snprintf(buf, sizeof buf, "Volume %d%%", static_cast<int>(v + 0.5f));
            if (Label* l = volumeLabel.get()) l->text = buf;
        });
    if (TextField* f = nameField.get())
        f->onSubmit.subscribe(this, [this](std::string s) {
            if (Label* l = status.get()) l->text = "Name: " + s;
        });
}

void ShowcaseUiController::uiActions(UiActionTable& table) {
    // The actions run after this method has returned, so each one captures its own copy of this
    // helper.
    auto say = [this](std::string text) {
        if (Label* l = status.get()) l->text = std::move(text);
    };
    for (int i = 1; i <= kCells; ++i)
        table.add("Cell" + std::to_string(i), [say, i] { say("Cell " + std::to_string(i) + " tapped"); });
    // The greeting is written before the dialog is shown, from the field's text at that moment; an
    // empty name becomes "stranger".
    table.add("OpenDialog", [this, say] {
        const std::string name = nameField ? nameField->getText() : std::string();
        if (Label* m = message.get()) m->text = "Hello, " + (name.empty() ? std::string("stranger") : name) + "!";
        say("Dialog open");
        if (Dialog* d = dialog.get()) d->show();
    });
    table.add("CloseDialog", [this, say] {
        if (Dialog* d = dialog.get()) d->hide();
        say("Dialog closed");
    });
}

}  // namespace td
