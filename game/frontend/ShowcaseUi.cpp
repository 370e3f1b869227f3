/*
 * Lays out the showcase's widgets on one canvas and connects them with small callbacks. A title
 * and a gesture readout hang from the top corners, a scroll grid fills the left column, and a
 * slider, text field, dialog button and status line share the right one. The callbacks keep plain
 * pointers to labels, the field and the dialog, so those widgets must live as long as the ones
 * that fire the events.
 */
#include "game/frontend/ShowcaseUi.h"

#include <cstdio>
#include <string>

#include "engine/base/Transform.h"
#include "engine/ui/UiBuilder.h"

namespace td {

namespace {
const Color kInk{0.1f, 0.12f, 0.18f, 1};

Label* caption(GameObject* parent, const std::string& name, const std::string& text, Vec2 pos, float size = 40) {
    Label* l = ui::makeLabel(parent, name, text, pos, {560, 60}, size);
    l->outline = 3;
    l->outlineColor = kInk;
    return l;
}
}  // namespace

void addShowcaseUi(Scene& scene) {
    Canvas* canvas = ui::makeCanvas("ShowcaseUi", 10, &scene);
    GameObject* root = canvas->gameObject();

    Widget* title = ui::makeWidget(root, "Title", {40, -30}, {900, 90});
    ui::anchor(title, {0, 1});
    Label* t = title->gameObject()->addComponent<Label>();
    t->text = "UI showcase";
    t->fontSize = 64;
    t->align = TextStyle::Left;
    t->outline = 5;
    t->outlineColor = kInk;

    // What the last gesture on the sky did (pinch or drag it: the camera follows).
    Widget* readout = ui::makeWidget(root, "GestureReadout", {-30, -40}, {560, 60});
    ui::anchor(readout, {1, 1});
    Label* r = readout->gameObject()->addComponent<Label>();
    r->text = "Pinch or drag the sky";
    r->fontSize = 40;
    r->outline = 3;
    r->outlineColor = kInk;

    // Two columns held to the screen's sides by their anchors, so a narrower screen
    // brings them closer rather than cutting them off.
    Widget* left = ui::makeWidget(root, "LeftColumn", {30, -20}, {820, 700});
    ui::anchor(left, {0, 0.5f});
    Widget* right = ui::makeWidget(root, "RightColumn", {-30, -20}, {560, 760});
    ui::anchor(right, {1, 0.5f});
    GameObject* L = left->gameObject();
    GameObject* R = right->gameObject();

    // What was done last, for the eye and for the scenario.
    Label* status = caption(R, "Status", "Tap anything", {0, -310}, 44);

    // A scrolling grid of 30 buttons, five to a row.
    caption(L, "GridTitle", "30 buttons in a scroll view", {0, 310});
    ui::makeSprite(L, "GridBack", "panel_dark", {0, -30}, {820, 560});
    // Five cells of 156 take 780 of the 790 width. Thirty buttons make six rows of 130, 780 in all
    // against a view of 530, so there is something to scroll.
    ScrollView* sv = ui::makeScrollView(L, "ScrollGrid", {0, -30}, {790, 530}, {156, 130}, 5);
    GameObject* content = sv->content.get();
    const char* sprites[] = {"btn_xanh", "btn_xanh_duong", "btn_honfg", "btn_vang", "btn_do"};
    for (int i = 1; i <= 30; ++i) {
        std::string name = "Cell" + std::to_string(i);
        // The position is a placeholder that the grid replaces. (i - 1) % 5 matches the five
        // columns, so every column has one sprite: button 7 takes index 1, like button 2.
        Button* b = ui::makeButton(content, name, sprites[(i - 1) % 5], std::to_string(i), {0, 0}, {144, 118}, 48);
        b->onClick.subscribe(b, [status, i] { status->text = "Cell " + std::to_string(i) + " tapped"; });
    }
    // Has to follow the loop, when all the cells exist; the scroll position is reset after that,
    // against the final layout.
    content->getComponent<Grid>()->relayout();
    sv->resetPosition();

    // A slider with its value above it.
    Label* volume = caption(R, "VolumeLabel", "Volume 50%", {0, 330});
    // The starting 50 is repeated in the label's text above, because the label is rewritten only
    // when the value changes.
    Slider* slider = ui::makeSlider(R, "Volume", {0, 260}, {540, 44}, 0, 100, 50);
    slider->onValueChanged.subscribe(slider, [volume](float v) {
        char buf[32];
        // Adding 0.5 before the cast rounds to the nearest whole number, which is correct as the
        // range starts at 0: 49.6 shows as 50.
        std::snprintf(buf, sizeof buf, "Volume %d%%", static_cast<int>(v + 0.5f));
        volume->text = buf;
    });

    // A text field.
    caption(R, "NameTitle", "Your name", {0, 160});
    TextField* field = ui::makeTextField(R, "NameField", {0, 80}, {540, 100}, "Type a name", 24);

    // A dialog that drops in.
    Button* open = ui::makeButton(R, "OpenDialog", "btn_xanh_duong", "Open dialog", {0, -110}, {420, 120});
    Dialog* dialog = ui::makeDialog(root, "ShowcaseDialog", {900, 520}, "A dialog");
    dialog->dimColor = {0, 0, 0, 0.3f};
    Label* message = ui::makeLabel(dialog->gameObject(), "DialogMessage", "", {0, 20}, {760, 160}, 48, kInk);
    message->wrap = true;
    Button* ok = ui::makeButton(dialog->gameObject(), "DialogOk", "btn_xanh", "OK", {0, -170}, {300, 110});

    open->onClick.subscribe(open, [dialog, message, field, status] {
        // The name is read at the click, so text that was typed but not submitted still counts; an
        // empty field greets a stranger.
        std::string name = field->getText();
        message->text = "Hello, " + (name.empty() ? std::string("stranger") : name) + "!";
        status->text = "Dialog open";
        dialog->show();
    });
    ok->onClick.subscribe(ok, [dialog, status] {
        dialog->hide();
        status->text = "Dialog closed";
    });
    field->onSubmit.subscribe(field, [status](std::string s) { status->text = "Name: " + s; });
}

}  // namespace td
