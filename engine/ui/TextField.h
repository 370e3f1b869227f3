#pragma once
// A one-line text input. A tap focuses it: the platform's text input starts (the
// on-screen keyboard on phones) and typed text goes in at the caret, up to `maxLength`
// characters (code points; any Unicode). Backspace, Delete, Left, Right, Home and End
// edit; Return submits and Escape ends editing; a press anywhere else ends it too.
// The text shows in `textLabel`, `placeholderLabel` shows while it is empty.
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextEditor.h"
#include "engine/ui/UiEvents.h"
#include "engine/ui/UiSystem.h"

namespace td {

class TextField : public Component, public UiPointerHandler, public UiDrawable, public UiFocusable {
    TD_COMPONENT(TextField, Component)
public:
    std::string placeholder;
    int maxLength = 0;  // characters; 0: no limit of its own
    bool touchable = true;
    Ref<Label> textLabel;
    Ref<Label> placeholderLabel;
    Color caretColor = Color::black();
    float caretWidth = 4;  // canvas units

    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<std::string> onSubmit;

    static void reflect(TypeBuilder<TextField>& t);

    std::string getText() const { return editor_.text(); }
    // Replaces the text (cut to the maximum length); raises onValueChanged on a change.
    void setText(std::string s);
    const TextEditor& editor() const { return editor_; }
    int getMaxLength() const { return maxLength; }
    // Characters (0: no limit of its own); a longer text is cut at once.
    void setMaxLength(int n);

    void focus();
    void blur();
    bool isFocused() const { return focused_; }

    void awake() override;
    void update() override;
    void onDisable() override;

    bool acceptsPress() const override { return true; }
    bool isTouchable() const override { return touchable; }
    void onPointerClick(const PointerEvent& e) override;
    void onFocusLost() override { endEdit(); }
    void drawUi(const UiDrawContext& ctx) override;

private:
    void endEdit();
    void changed();
    void syncLabels();

    TextEditor editor_;
    bool focused_ = false;
    double caretShownAt_ = 0;
};

}  // namespace td
