/*
 * Drives buttons, scroll views, sliders, text fields and dialogs through injected pointer, touch,
 * wheel and key input, and checks their state and events. Input is injected first and then a frame
 * is run to deliver it; the fixture's tap and drag do both. Points are written in canvas
 * coordinates, with the origin at the centre and y upwards, and converted by screen(). Fixtures
 * build the button, list and text field, while the slider and dialog tests build their own control
 * on the plain canvas. The text editor is tested by itself, without a scene or frames.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiSystem.h"
#include "ui/UiFixture.h"

namespace td {
namespace {

using test::UiTest;

// A 200 x 100 button at the canvas centre, covering x from -100 to 100 and y from -50 to 50, with
// a listener that counts its clicks.
class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* g = widget("Ok", nullptr, {0, 0}, {200, 100});
        button = g->addComponent<Button>();
        button->onClick.subscribe(g, [this] { ++clicks; });
    }
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOverIt) {
    struct Case {
        const char* what;
        Vec2 press, release;
        bool touchable;
        int clicks;
    };
    // The button ends at x = 100, so 300 is outside it. The last case moves from -50 to 50 and
    // stays inside all the way, so movement alone does not cancel a click.
    const Case cases[] = {
        {"tap", {0, 0}, {0, 0}, true, 1},
        {"released outside", {0, 0}, {300, 0}, true, 0},
        {"pressed outside, released over it", {300, 0}, {0, 0}, true, 0},
        {"untouchable", {0, 0}, {0, 0}, false, 0},
        {"slid a little within", {-50, 0}, {50, 20}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one button, so the count starts again for each.
        clicks = 0;
        button->setTouchable(c.touchable);
        drag(screen(c.press), screen(c.release), 4);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(button->isPressed());
    }
}

TEST_F(ButtonTest, PressedLookAndClickSoundHook) {
    int sounds = 0;
    // The hook belongs to the class and not to one button, and it captures a local by reference,
    // so it has to be cleared before the test returns.
    Button::clickSound = [&](const Button& b) {
        EXPECT_EQ(&b, button);
        EXPECT_EQ(clicks, 0);  // before the listeners
        ++sounds;
    };
    Widget* w = button->getComponent<Widget>();
    Input::injectPress(screen({0, 0}));
    frames(1);
    EXPECT_TRUE(button->isPressed());
    EXPECT_LT(w->pressScale, 1);
    EXPECT_LT(w->pressTint.r, 1);
    // Sliding off shows it released; sliding back presses again.
    Input::injectMove(screen({400, 0}));
    // At x = 400 the pointer is well off the button, but the press is still held by it: coming
    // back restores the pressed look, and the release then counts as one click.
    frames(1);
    EXPECT_FALSE(button->isPressed());
    Input::injectMove(screen({10, 0}));
    frames(1);
    EXPECT_TRUE(button->isPressed());
    Input::injectRelease(screen({10, 0}));
    frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds, 1);
    EXPECT_FLOAT_EQ(w->pressScale, 1);
    button->playSound = false;
    // Listeners still run without the sound, so clicks goes from 1 to 2. If the hook ran here, its
    // own check for zero clicks would fail as well.
    button->click();
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(clicks, 2);
    Button::clickSound = nullptr;
}

TEST_F(ButtonTest, AClickHandlerMayDestroyTheButton) {
    // This listener is added after the counting one and destroys the button while its click is
    // still being delivered.
    button->onClick.subscribe(button->gameObject(), [this] { destroy(button->gameObject()); });
    tap(screen({0, 0}));
    // Extra frames let the destruction complete before the object is looked up by name.
    frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(findObject("Ok"), nullptr);
}

// A 400 x 300 viewport over one column of 30 rows. Each cell is 100 high, so the content is 3000
// tall, and each row is a button that records its index when clicked.
class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* v = widget("List", nullptr, {0, 0}, {400, 300});
        view = v->addComponent<ScrollView>();
        GameObject* c = widget("Content", v, {0, 0}, {0, 0});
        Grid* grid = c->addComponent<Grid>();
        grid->cellSize = {400, 100};
        grid->columns = 1;
        // The pivot is at the top centre, so the content's y is the position of its top edge.
        grid->pivot = {0.5f, 1};
        for (int i = 0; i < 30; ++i) {
            GameObject* item = widget("Row" + std::to_string(i), c, {0, 0}, {380, 90});
            item->addComponent<Button>()->onClick.subscribe(item, [this, i] { clicked = i; });
        }
        // The order matters: the view needs its content, and the content its laid-out size, before
        // the reset can line up their tops.
        view->content.reset(c);
        grid->relayout();
        view->resetPosition();
        content = c;
    }
    // Grows as the list scrolls towards its later rows, because the content moves up. At the start
    // it is 150, half the viewport's height.
    float contentY() const { return view->contentPosition().y; }
    ScrollView* view = nullptr;
    GameObject* content = nullptr;
    // Stays -1 until a row is clicked, since 0 is a valid row.
    int clicked = -1;
};

TEST_F(ScrollTest, StartsAtTheTopAndReturnsToStart) {
    // Content 3000 tall, its top at the viewport's top (150).
    EXPECT_FLOAT_EQ(contentY(), 150);
    // Zero means that the content is within its bounds and nothing has to spring back.
    EXPECT_EQ(view->boundsOffset(), Vec2(0, 0));
    view->setContentPosition({0, 1000});
    EXPECT_FLOAT_EQ(contentY(), 1000);
    view->resetPosition();
    EXPECT_FLOAT_EQ(contentY(), 150);
    EXPECT_EQ(view->velocity(), Vec2(0, 0));
}

TEST_F(ScrollTest, DragScrollsWithInertiaThenStops) {
    int starts = 0, steps = 0, ends = 0;
    view->onDragStart.subscribe(content, [&](PointerEvent) { ++starts; });
    view->onDragStep.subscribe(content, [&](PointerEvent) { ++steps; });
    view->onDragEnd.subscribe(content, [&](PointerEvent) { ++ends; });
    // Drag up 200 pixels over 5 frames, starting on a row: a drag, not a click.
    drag(screen({0, -100}), screen({0, 100}), 5);
    EXPECT_EQ(clicked, -1);
    EXPECT_EQ(starts, 1);
    // Five moves are injected, but not every one has to report a step.
    EXPECT_GE(steps, 4);
    EXPECT_EQ(ends, 1);
    float released = contentY();
    EXPECT_GT(released, 150 + 150);  // moved by most of the drag
    // Upwards is positive, so the velocity left by this drag is above zero.
    EXPECT_GT(view->velocity().y, 0);
    frames(30);
    EXPECT_GT(contentY(), released);  // coasted on
    // Ten seconds at 60 frames a second, enough for the coasting to end; the velocity must then be
    // exactly zero and the position must hold.
    frames(600);
    EXPECT_EQ(view->velocity(), Vec2(0, 0));
    float rest = contentY();
    frames(10);
    EXPECT_FLOAT_EQ(contentY(), rest);
    // A tap on a row still clicks it.
    tap(screen({0, 100}));
    // The distance coasted is not fixed here, so any row will do.
    EXPECT_GE(clicked, 0);
}

TEST_F(ScrollTest, AFingerDragsTheListAndASecondFingerLetsGo) {
    int ends = 0;
    view->onDragEnd.subscribe(content, [&](PointerEvent) { ++ends; });
    Input::injectTouchBegin(0, screen({0, -100}));
    frames(1);
    for (int i = 1; i <= 5; ++i) {
        // Moves 40 up per frame, from -100 to 100.
        Input::injectTouchMove(0, screen({0, -100 + 40.0f * static_cast<float>(i)}));
        frames(1);
    }
    EXPECT_TRUE(UiSystem::dragging());
    EXPECT_GT(contentY(), 150 + 150);
    // A second finger ends the list's drag; lifting both clicks nothing.
    Input::injectTouchBegin(1, screen({100, 0}));
    frames(1);
    // Both the drag and the pressed object are dropped as soon as the second finger lands, which
    // is why lifting the fingers later finds no row to click.
    EXPECT_FALSE(UiSystem::dragging());
    EXPECT_EQ(UiSystem::pressedObject(), nullptr);
    EXPECT_EQ(ends, 1);
    Input::injectTouchEnd(0, screen({0, 100}));
    Input::injectTouchEnd(1, screen({100, 0}));
    frames(2);
    EXPECT_EQ(clicked, -1);
    // A finger's tap on a row clicks it.
    view->resetPosition();
    // With no coasting the list stays at its start. A tap at y = 100 is then 50 below the top edge
    // at 150, in the middle of the first cell, so it must hit row 0.
    view->inertia = false;
    frames(1);
    Input::injectTouchBegin(2, screen({0, 100}));
    frames(1);
    Input::injectTouchEnd(2, screen({0, 100}));
    frames(1);
    EXPECT_EQ(clicked, 0);
}

TEST_F(ScrollTest, OverscrollSpringsBackToTheBounds) {
    struct Case {
        Vec2 from, to;
        float expectedRest;
    };
    const Case cases[] = {
        {{0, 100}, {0, -100}, 150},   // pulled down past the top: back to the start
        {{0, 0}, {0, 0}, 150},        // (a tap) stays
    };
    for (const Case& c : cases) {
        view->resetPosition();
        // Without inertia, only the spring can move the content after the release.
        view->inertia = false;
        drag(screen(c.from), screen(c.to), 5);
        // One second is allowed for the spring to settle, to within half a pixel.
        frames(60);
        EXPECT_NEAR(contentY(), c.expectedRest, 0.5f);
    }
    // Past the bottom: the last row's bottom at the viewport's bottom.
    view->setContentPosition({0, 5000});
    frames(60);
    // The content's top has to be 3000 - 300 = 2700 above its starting place of 150, which is
    // 2850.
    EXPECT_NEAR(contentY(), 150 + 3000 - 300, 0.5f);
    view->inertia = true;
    // The wheel scrolls the view under the pointer.
    view->resetPosition();
    Input::injectMove(screen({0, 0}));
    Input::injectWheel({0, -2});
    frames(1);
    // A negative wheel turn scrolls down the list: two notches raise the content by two steps, all
    // within one frame.
    EXPECT_NEAR(contentY(), 150 + 2 * view->wheelStep, 0.01f);
}

TEST_F(UiTest, SliderValueFromPointerAndRange) {
    GameObject* g = widget("Zoom", nullptr, {0, 0}, {1000, 40});
    Slider* s = g->addComponent<Slider>();
    s->minValue = 10;
    s->maxValue = 20;
    std::vector<float> changes;
    s->onValueChanged.subscribe(g, [&](float v) { changes.push_back(v); });
    frames(1);
    // No value has been set yet, so it reads as the lower end of the range.
    EXPECT_FLOAT_EQ(s->value(), 10);
    struct Case {
        float x;  // canvas x of the press
        float value;
    };
    // The track runs from x = -500 to 500 and maps to 10 to 20: a press at 250 is three quarters
    // along and gives 17.5. The last press leaves 12.5, which the miss below must not change.
    for (Case c : {Case{0, 15}, Case{-500, 10}, Case{250, 17.5f}, Case{500, 20}, Case{-250, 12.5f}}) {
        tap(screen({c.x, 0}));
        EXPECT_NEAR(s->value(), c.value, 1e-4f) << "press at " << c.x;
    }
    // A press beside it misses it.
    tap(screen({900, 0}));
    EXPECT_NEAR(s->value(), 12.5f, 1e-4f);
    // Dragging along moves it, beyond its ends too (clamped); one notice per change.
    changes.clear();
    // The moves land on -150, 200, 550 and 900, giving 13.5, 17, 20 and 20. The last is clamped to
    // the same value and must not be reported again.
    drag(screen({-500, 0}), screen({900, 0}), 4);
    EXPECT_NEAR(s->value(), 20, 1e-4f);
    ASSERT_FALSE(changes.empty());
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_NE(changes[i], changes[i - 1]);
    s->wholeNumbers = true;
    s->setValue(13.4f);
    EXPECT_FLOAT_EQ(s->value(), 13);
    s->setValue(std::nanf(""));
    // NaN is ignored and the earlier value kept.
    EXPECT_FLOAT_EQ(s->value(), 13);
    s->minValue = 30;  // a range given backwards still clamps
    s->setValue(100);
    // With 30 and 20 swapped the range is still 20 to 30, so 100 ends at 30.
    EXPECT_FLOAT_EQ(s->value(), 30);
}

class TextFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* g = widget("Name", nullptr, {0, 0}, {600, 80});
        field = g->addComponent<TextField>();
        GameObject* t = widget("Text", g, {0, 0}, {580, 70});
        field->textLabel.reset(t->addComponent<Label>());
        field->placeholder = "Name your map";
        GameObject* p = widget("Placeholder", g, {0, 0}, {580, 70});
        field->placeholderLabel.reset(p->addComponent<Label>());
        // Comes after both labels are connected, so that the empty text can bring up the
        // placeholder.
        field->setText("");
        field->onSubmit.subscribe(g, [this](std::string s) { submitted = s; });
    }
    TextField* field = nullptr;
    // Differs from an empty string, so a submit of empty text could be told from no submit.
    std::string submitted = "(none)";
};

TEST_F(TextFieldTest, TypesAnyUnicodeUpToItsLimit) {
    tap(screen({0, 0}));
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(UiSystem::focus(), field);
    Input::injectText("Привет, ");
    frames(1);
    Input::injectText("地图 😀");
    frames(1);
    EXPECT_EQ(field->getText(), "Привет, 地图 😀");
    EXPECT_EQ(field->textLabel->text, field->getText());
    EXPECT_FALSE(field->placeholderLabel->getComponent<Widget>()->visible);
    // Backspace takes the whole four-byte emoji at the end, and Delete after Home takes the
    // two-byte first letter; neither leaves part of a character behind.
    Input::injectKeyDown(SDLK_BACKSPACE);
    frames(1);
    Input::injectKeyUp(SDLK_BACKSPACE);
    Input::injectKeyDown(SDLK_HOME);
    frames(1);
    Input::injectKeyUp(SDLK_HOME);
    Input::injectKeyDown(SDLK_DELETE);
    frames(1);
    Input::injectKeyUp(SDLK_DELETE);
    frames(1);
    EXPECT_EQ(field->getText(), "ривет, 地图 ");
    Input::injectKeyDown(SDLK_RETURN);
    frames(1);
    EXPECT_EQ(submitted, "ривет, 地图 ");
    // Return both submits the text and ends editing, so the field must be tapped again before more
    // typing.
    EXPECT_FALSE(field->isFocused());

    // A limit of 5 characters, and a very long paste.
    field->setText("");
    field->setMaxLength(5);
    tap(screen({0, 0}));
    Input::injectText(std::string(100000, 'x'));
    frames(1);
    // The paste arrives as one piece and is cut to the limit instead of being refused.
    EXPECT_EQ(field->getText(), "xxxxx");
    // A press elsewhere ends editing.
    tap(screen({0, 400}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(UiSystem::focus(), nullptr);
    field->setText("");
    EXPECT_TRUE(field->placeholderLabel->getComponent<Widget>()->visible);
}

TEST_F(UiTest, DialogsDropInAndCloseOnTheirBackdrop) {
    Dialog* d = ui::makeDialog(canvasObject, "Confirm", {600, 400}, "Sure?");
    int shown = 0, hidden = 0;
    d->onShown.subscribe(d, [&] { ++shown; });
    d->onHidden.subscribe(d, [&] { ++hidden; });
    EXPECT_FALSE(d->isShown());
    // The 21 frames below are 0.35 real seconds but only 0.035 of game time, so a drop-in that
    // followed game time would still be far from its end.
    Time::setTimeScale(0.1f);  // the drop-in counts real time
    d->show();
    EXPECT_EQ(shown, 1);
    // It starts 800 above its resting place as soon as it is shown, before any frame.
    EXPECT_NEAR(d->transform()->localPosition().y, 800, 1e-3f);
    frames(9);
    float mid = d->transform()->localPosition().y;
    EXPECT_LT(mid, 800);
    frames(12);
    EXPECT_NEAR(d->transform()->localPosition().y, 0, 1e-3f);
    // A tap on the dialog itself keeps it; one on the dim backdrop closes it when asked to.
    tap(screen({0, 0}));
    EXPECT_TRUE(d->isShown());
    // The dialog covers 300 to each side and 200 up and down, so this point is on the backdrop.
    // Closing there is off until the flag is set.
    tap(screen({800, 400}));
    EXPECT_TRUE(d->isShown());
    d->closeOnBackdrop = true;
    // Even with the flag set, a tap on the dialog itself must not close it.
    tap(screen({0, 0}));
    EXPECT_TRUE(d->isShown());
    tap(screen({800, 400}));
    EXPECT_FALSE(d->isShown());
    EXPECT_EQ(hidden, 1);
}

// One edit and its expected result. The text is set under the limit before the edit runs; a
// maxLength of 0 leaves only the editor's hard limit. The caret counts characters and not bytes.
struct EditCase {
    const char* what;
    std::string start;
    size_t maxLength;
    std::function<void(TextEditor&)> edit;
    std::string text;
    size_t caret;
};

TEST(TextEditorTest, EditsByCharacters) {
    // Each malformed byte becomes its own U+FFFD: a, three of them, b and three more make 8
    // characters. The literals are split before b because it would otherwise be read as part of
    // the hex escape.
    const EditCase cases[] = {
        {"empty stays empty", "", 0, [](TextEditor& e) { e.backspace(); e.deleteForward(); e.left(); }, "", 0},
        {"insert at caret", "héllo", 0, [](TextEditor& e) { e.setCaret(1); e.insert("ÿ"); }, "hÿéllo", 2},
        {"backspace a 4-byte char", "a😀b", 0, [](TextEditor& e) { e.setCaret(2); e.backspace(); }, "ab", 1},
        {"delete forward", "日本語", 0, [](TextEditor& e) { e.home(); e.deleteForward(); }, "本語", 0},
        {"limit counts characters, not bytes", "", 3, [](TextEditor& e) { e.insert("日本語テキスト"); }, "日本語", 3},
        {"setText cuts to the limit", "abcdef", 4, [](TextEditor&) {}, "abcd", 4},
        {"no room left", "abc", 3, [](TextEditor& e) { e.insert("z"); }, "abc", 3},
        {"malformed bytes become U+FFFD", "", 0, [](TextEditor& e) { e.insert("a\xff\xc0\x80" "b\xed\xa0\x80"); },
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 8},
        {"cut-short sequence at the end", "", 0, [](TextEditor& e) { e.insert("ok\xe6\x97"); }, "ok\xEF\xBF\xBD\xEF\xBF\xBD", 4},
        {"line breaks and tabs dropped", "", 0, [](TextEditor& e) { e.insert("a\nb\tc\r"); }, "abc", 3},
        {"caret clamps", "ab", 0, [](TextEditor& e) { e.setCaret(99); e.right(); }, "ab", 2},
        {"hard limit without a limit of its own", "", 0, [](TextEditor& e) { e.insert(std::string(20000, 'q')); },
         std::string(TextEditor::kHardLimit, 'q'), TextEditor::kHardLimit},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextEditor e;
        // Set before the text, so that setText already cuts: "abcdef" with a limit of 4 becomes
        // "abcd" with the caret at 4.
        e.setMaxLength(c.maxLength);
        e.setText(c.start);
        c.edit(e);
        EXPECT_EQ(e.text(), c.text);
        EXPECT_EQ(e.caret(), c.caret);
        // Sanitising must change nothing, which shows that the editor holds valid UTF-8 after
        // every edit.
        EXPECT_EQ(utf8::sanitize(e.text()), e.text());
    }
}

}  // namespace
}  // namespace td
