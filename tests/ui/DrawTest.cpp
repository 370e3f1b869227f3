#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "ui/UiFixture.h"

namespace td {
namespace {

bool near(Color a, Color b, float tol = 0.04f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// The UI drawn by a headless renderer of 192 x 108 pixels: a tenth of the reference.
class DrawTest : public test::UiTest {
protected:
    void SetUp() override {
        renderer = Renderer::createHeadless(192, 108);
        ASSERT_TRUE(renderer);
        UiTest::SetUp();
        Canvas::setScreenSizeOverride(std::nullopt);  // the renderer's size
        ui::makeRect(canvasObject, "Ground", {0, 0}, {1920, 1080}, Color::black());
    }
    void TearDown() override {
        UiTest::TearDown();
        World::get().reset();
        renderer.reset();
    }
    Image draw() {
        frames(1);  // registers the overlay, routes input
        renderer->beginFrame();
        renderer->drawScene();
        renderer->endFrame();
        return renderer->readFrame();
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(DrawTest, WidgetsDrawInHierarchyOrderWithAlphaClipAndVisibility) {
    ui::makeRect(canvasObject, "Red", {0, 0}, {400, 400}, Color::red());
    UiRect* over = ui::makeRect(canvasObject, "Green", {200, 0}, {400, 400}, {0, 1, 0, 1});
    UiRect* half = ui::makeRect(canvasObject, "Half", {-600, 0}, {200, 200}, Color::white());
    half->getComponent<Widget>()->alpha = 0.5f;
    UiRect* hidden = ui::makeRect(canvasObject, "Hidden", {600, 300}, {200, 200}, Color::white());
    hidden->getComponent<Widget>()->visible = false;
    // A viewport of 200 x 200 units at (600, -200) holding a white block twice its height.
    ScrollView* sv = ui::makeScrollView(canvasObject, "View", {600, -200}, {200, 200}, {200, 400}, 1);
    ui::makeRect(sv->content.get(), "Block", {0, 0}, {200, 400}, Color::white());
    sv->content->getComponent<Grid>()->relayout();

    Image img = draw();
    auto px = [&](Vec2 canvasPoint) { return img.pixel(static_cast<int>(96 + canvasPoint.x / 10), static_cast<int>(54 - canvasPoint.y / 10)); };
    EXPECT_TRUE(near(px({-150, 0}), Color::red()));
    EXPECT_TRUE(near(px({150, 0}), {0, 1, 0, 1}));  // the later sibling on top
    EXPECT_TRUE(near(px({-600, 0}), {0.5f, 0.5f, 0.5f, 1}, 0.06f));
    EXPECT_TRUE(near(px({600, 300}), Color::black()));
    EXPECT_TRUE(near(px({600, -150}), Color::white()));
    EXPECT_TRUE(near(px({600, -350}), Color::black()));  // the block's lower half is clipped away

    // A pressed button darkens its subtree.
    Button* b = over->gameObject()->addComponent<Button>();
    Input::injectPress({96 + 35, 54});
    img = draw();
    EXPECT_TRUE(b->isPressed());
    Color c = px({250, 0});
    EXPECT_LT(c.g, 0.9f);
    EXPECT_GT(c.g, 0.5f);
}

class GuiProbe : public Component {
    TD_COMPONENT(GuiProbe, Component)
public:
    Rect rect{50, 20, 40, 30};
    int clicks = 0;
    void onGUI() override {
        if (Gui::button("btn_xanh", rect)) ++clicks;
    }
};
TD_REGISTER_COMPONENT(GuiProbe)

TEST_F(DrawTest, ImmediateModeButtonsClickAndKeepPressesFromTheCanvas) {
    GuiProbe* probe = createObject("Probe")->addComponent<GuiProbe>();
    // A canvas button under the GUI button (on screen pixels 40..100 x 10..60).
    Button* under = ui::makeButton(canvasObject, "Under", "btn_xam", "", {-260, 190}, {600, 500});
    int underClicks = 0;
    under->onClick.subscribe(under, [&] { ++underClicks; });
    draw();
    struct Case {
        Vec2 press, release;
        int clicks, underClicks;
    };
    for (Case c : {Case{{60, 30}, {60, 30}, 1, 0}, Case{{60, 30}, {150, 90}, 0, 0}, Case{{45, 55}, {45, 55}, 0, 1}}) {
        probe->clicks = 0;
        underClicks = 0;
        Input::injectPress(c.press);
        draw();
        Input::injectRelease(c.release);
        draw();
        draw();
        EXPECT_EQ(probe->clicks, c.clicks) << c.press.x << "," << c.press.y;
        EXPECT_EQ(underClicks, c.underClicks) << c.press.x << "," << c.press.y;
    }
    // A GUI button no longer drawn stops keeping presses from the canvas.
    // A finger's press that a second finger turns into a pinch clicks nothing; a lone finger's does.
    probe->clicks = 0;
    Input::injectTouchBegin(0, {60, 30});
    draw();
    Input::injectTouchBegin(1, {150, 90});
    draw();
    Input::injectTouchEnd(0, {60, 30});
    Input::injectTouchEnd(1, {150, 90});
    draw();
    draw();
    EXPECT_EQ(probe->clicks, 0);
    Input::injectTouchBegin(2, {60, 30});
    draw();
    Input::injectTouchEnd(2, {60, 30});
    draw();
    draw();
    EXPECT_EQ(probe->clicks, 1);
    probe->setEnabled(false);
    draw();
    draw();
    EXPECT_FALSE(Gui::blocks({60, 30}));
    // Degenerate rects are ignored.
    EXPECT_FALSE(Gui::button("btn_xanh", {0, 0, -5, std::nanf("")}));
}

}  // namespace
}  // namespace td

namespace td {
namespace {

// A caption wider than its button is drawn smaller, never below half size; text that fits,
// wrapping text and labels that opt out keep their size.
TEST(LabelFitTest, WideSingleLinesShrinkIntoTheirRect) {
    struct Case {
        const char* text;
        float boxWidth;
        bool wrap, shrink;
        bool smaller;
    };
    const Case cases[] = {
        {"Kit", 400, false, true, false},
        {"Снаряжение для куклы", 120, false, true, true},
        {"Снаряжение для куклы", 120, true, true, false},
        {"Снаряжение для куклы", 120, false, false, false},
    };
    for (const Case& c : cases) {
        Label label;
        label.text = c.text;
        label.fontSize = 40;
        label.wrap = c.wrap;
        label.shrinkToFit = c.shrink;
        const float full = label.style(1).size;
        const TextStyle s = label.fittedStyle(1, c.boxWidth);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.size < full, c.smaller);
        EXPECT_GE(s.size, full * 0.5f);
    }
    Label tiny;
    tiny.text = "A caption far too long for a very narrow button";
    EXPECT_FLOAT_EQ(tiny.fittedStyle(1, 10).size, tiny.style(1).size * 0.5f);
}

}  // namespace
}  // namespace td
