/*
 * Connects a TextEditor to focus, keyboard input, labels and a blinking caret. A click leads to
 * focus, after which update feeds typed text and keys to the editor each frame and drawUi paints
 * the caret. Text changes pass through changed, which refreshes the labels before it raises
 * onValueChanged. Editing ends through endEdit, whether from a key, disabling or lost focus, and
 * focused_ makes sure that one editing session raises onEndEdit once.
 */
#include "engine/ui/TextField.h"

#include <cmath>

#include "engine/base/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/Text.h"
#include "engine/ui/Canvas.h"

namespace td {

void TextField::reflect(TypeBuilder<TextField>& t) {
    t.property("text", &TextField::getText, &TextField::setText)
        .field("placeholder", &TextField::placeholder)
        .property("maxLength", &TextField::getMaxLength, &TextField::setMaxLength)
        .field("touchable", &TextField::touchable)
        .field("textLabel", &TextField::textLabel)
        .field("placeholderLabel", &TextField::placeholderLabel)
        .field("caretColor", &TextField::caretColor)
        .field("caretWidth", &TextField::caretWidth);
}
TD_REGISTER_COMPONENT(TextField)

void TextField::setMaxLength(int n) {
    maxLength = std::max(0, n);
    // A copy, because editor_.text() returns a reference to the string that is about to be cut.
    std::string before = editor_.text();
    editor_.setMaxLength(static_cast<size_t>(maxLength));
    if (editor_.text() != before) changed();
}

void TextField::setText(std::string s) {
    std::string before = editor_.text();
    // maxLength is a public field and may have been written without the setter, so the limit is
    // passed on again before cutting.
    editor_.setMaxLength(static_cast<size_t>(std::max(0, maxLength)));
    editor_.setText(s);
    if (editor_.text() != before) changed();
    // Needed when the text did not change too, so that labels assigned since then catch up.
    syncLabels();
}

void TextField::changed() {
    // Restarts the blink, so the caret is visible right after an edit.
    caretShownAt_ = Time::unscaledTime();
    syncLabels();
    onValueChanged.invoke(editor_.text());
}

void TextField::syncLabels() {
    if (Label* l = textLabel.get()) l->text = editor_.text();
    if (Label* p = placeholderLabel.get()) {
        // An empty placeholder leaves whatever text the label already has.
        if (!placeholder.empty()) p->text = placeholder;
        if (Widget* w = p->getComponent<Widget>()) w->visible = editor_.text().empty();
    }
}

void TextField::awake() {
    if (!getComponent<Widget>()) gameObject()->addComponent<Widget>();
    editor_.setMaxLength(static_cast<size_t>(std::max(0, maxLength)));
    syncLabels();
}

void TextField::focus() {
    if (focused_ || !isActiveAndEnabled()) return;
    UiSystem::setFocus(this);
    focused_ = true;
    // Editing starts with the caret behind the last character, wherever it stood before.
    editor_.end();
    caretShownAt_ = Time::unscaledTime();
    Input::setTextInputActive(true);
}

void TextField::blur() {
    if (!focused_) return;
    if (UiSystem::focus() == this) UiSystem::setFocus(nullptr);  // calls onFocusLost
    // If setFocus has already ended the edit, this returns at once; it does the work when the
    // focus was no longer this field's.
    endEdit();
}

void TextField::endEdit() {
    if (!focused_) return;
    // Cleared before the event, so a listener that calls blur finds nothing left to end.
    focused_ = false;
    Input::setTextInputActive(false);
    onEndEdit.invoke(editor_.text());
}

void TextField::onDisable() { blur(); }

void TextField::onPointerClick(const PointerEvent&) {
    if (touchable) focus();
}

void TextField::update() {
    if (!focused_) return;
    bool edited = false;
    // Typed text goes in before the keys are handled, so a Backspace in the same frame removes its
    // last character. The results are gathered in edited, giving one change notice per frame.
    if (const std::string& typed = Input::inputString(); !typed.empty()) edited |= editor_.insert(typed);
    if (Input::getKeyDown(SDLK_BACKSPACE)) edited |= editor_.backspace();
    if (Input::getKeyDown(SDLK_DELETE)) edited |= editor_.deleteForward();
    // The comma ties both actions to the if. Moving the caret restarts the blink but raises no
    // event.
    if (Input::getKeyDown(SDLK_LEFT)) editor_.left(), caretShownAt_ = Time::unscaledTime();
    if (Input::getKeyDown(SDLK_RIGHT)) editor_.right(), caretShownAt_ = Time::unscaledTime();
    if (Input::getKeyDown(SDLK_HOME)) editor_.home(), caretShownAt_ = Time::unscaledTime();
    if (Input::getKeyDown(SDLK_END)) editor_.end(), caretShownAt_ = Time::unscaledTime();
    if (edited) changed();
    if (Input::getKeyDown(SDLK_RETURN) || Input::getKeyDown(SDLK_KP_ENTER)) {
        // Copied before blur, whose onEndEdit listeners may change the text; onSubmit still gets
        // what was there when Return was pressed.
        std::string t = editor_.text();
        blur();
        onSubmit.invoke(t);
    } else if (Input::getKeyDown(SDLK_ESCAPE)) {
        blur();
    }
}

void TextField::drawUi(const UiDrawContext& ctx) {
    if (!focused_) return;
    // Blinks in real time: half a second on, half off, shown at once after each edit.
    double since = Time::unscaledTime() - caretShownAt_;
    // At 0.7 seconds the caret is hidden, at 1.2 it shows again.
    if (std::fmod(since, 1.0) >= 0.5) return;
    Label* l = textLabel.get();
    UiNode ln;
    Canvas* c = nullptr;
    if (!l || !ui::resolveNode(l->gameObject(), ln, &c)) return;
    Affine2 m = ui::nodeToScreen(ln, *c);
    float ppu = m.scaleY();
    TextStyle st = l->style(ppu);
    Vec2 center = m.apply(ln.localCenter());
    Vec2 size{ln.size.x * m.scaleX(), ln.size.y * ppu};
    // Measured in the label's own style at screen scale, so these widths can be added to the
    // screen coordinates above.
    float before = measureText(editor_.beforeCaret(), st).x;
    float full = measureText(editor_.text(), st).x;
    float x;
    // The text start depends on the alignment. Centred at 400 with a full width of 100 and 30
    // before the caret, x is 400 - 50 + 30 = 380.
    switch (l->align) {
        case TextStyle::Left: x = center.x - size.x * 0.5f + before; break;
        case TextStyle::Right: x = center.x + size.x * 0.5f - full + before; break;
        default: x = center.x - full * 0.5f + before; break;
    }
    // At least one pixel wide, so a small canvas scale cannot make the caret vanish.
    float h = st.size * 1.1f, w = std::max(1.0f, caretWidth * ppu);
    ctx.renderer.drawRect({x, center.y - h * 0.5f, w, h}, ctx.apply(caretColor));
}

}  // namespace td
