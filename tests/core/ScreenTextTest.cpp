// Every screen a player meets, at the window sizes players have and in every language:
// no text runs out of its box or is shrunk below a readable size, and nothing that is
// drawn on a panel leaves it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/core/EndgameUIController.h"
#include "game/core/IngameShopUI.h"
#include "game/core/IngameUIController.h"
#include "game/core/RatePrompt.h"
#include "game/frontend/FrontendScenes.h"
#include "game/frontend/LuckySpinUI.h"
#include "game/frontend/MenuShopUI.h"
#include "game/frontend/MenuUIController.h"
#include "game/progress/LangKeys.h"
#include "game/progress/LangPack.h"
#include "tests/frontend/FrontendFixture.h"

namespace td {
namespace {

// The smallest text a player reads without effort, in canvas units (16 px on a 720-line
// screen, 24 px on a 1080-line one).
constexpr float kReadable = 24;

// `slack` widens `out` on all four sides, and an edge exactly on the widened border still counts
// as inside: with a slack of 2 and a panel starting at 100, a child starting at 98 passes and one
// at 97 does not.
bool inside(const Rect& in, const Rect& out, float slack) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}

// A null, hidden or zero-sized widget counts as not shown. One that is partly off the screen still
// counts as shown and is checked; one wholly beyond an edge is not.
bool shownOnScreen(Widget* w, Vec2 screen) {
    if (!w || !w->isShown()) return false;
    // Inside a list only what the list's window shows counts: the rest scrolls.
    for (Transform* t = w->transform()->parent(); t; t = t->parent())
        if (auto* sv = t->gameObject()->getComponent<ScrollView>()) {
            Widget* view = sv->getComponent<Widget>();
            // A row that the list cuts off by more than 1 pixel is skipped altogether. Every list
            // above the widget is asked, so with nested lists each window must show it whole.
            if (view && !inside(w->screenRect(), view->screenRect(), 1)) return false;
        }
    const Rect r = w->screenRect();
    return r.w > 0 && r.h > 0 && r.x + r.w > 0 && r.y + r.h > 0 && r.x < screen.x && r.y < screen.y;
}

// The panel a widget is drawn on: its nearest ancestor showing a panel or dialog picture.
Widget* panelOf(GameObject* g) {
    // The walk starts at the parent, so a panel is not its own panel: one nested in another is
    // held to the outer one. The nearest picture ends the search even if it has no Widget, and the
    // result is then null.
    for (Transform* t = g->transform()->parent(); t; t = t->parent()) {
        auto* s = t->gameObject()->getComponent<UiSprite>();
        if (s && (s->sprite == "panel" || s->sprite == "dialog" || s->sprite == "panel_dark"))
            return t->gameObject()->getComponent<Widget>();
    }
    return nullptr;
}

// What is wrong with the texts and panels under `root`, one line each.
std::vector<std::string> findFaults(GameObject* root, Vec2 screen) {
    std::vector<std::string> faults;
    // Pixels per canvas unit, taken from the height alone: 1 at 1080 lines, about 0.67 at 720.
    // `screenRect()` gives pixels while text is measured in canvas units, so a box 300 pixels wide
    // on a 720-line screen is compared as 450 units.
    const float ppu = screen.y / 1080.0f;
    for (Label* l : root->getComponentsInChildren<Label>()) {
        Widget* w = l->getComponent<Widget>();
        if (l->text.empty() || l->color.a <= 0 || !shownOnScreen(w, screen)) continue;
        const Rect r = w->screenRect();
        const float boxW = r.w / ppu, boxH = r.h / ppu;
        const TextStyle st = l->style(1);
        std::ostringstream where;
        where << l->gameObject()->path() << " \"" << l->text << "\"";
        if (!l->wrap) {
            const Vec2 m = measureText(l->text, st);
            const float width = m.x + 2 * st.outline;
            float k = 1;
            // Works out the scale at which a shrinking label fits: a text 240 units wide in a box
            // of 200 gets 0.96 * 200 / 240 = 0.8. The scale stops at 0.5, so a text of 500 units
            // still takes 250 and is reported as too wide. The rule has to match the one the label
            // is drawn with, or the test judges a size nobody sees.
            if (l->shrinkToFit && width > 0.96f * boxW) k = std::max(0.5f, 0.96f * boxW / width);
            // Width is judged first, so a text gets one message at most. As for size, a label set
            // in 30 units may shrink by 0.8 to 24, but one set in 28 ends at 22.4 and is reported.
            // A label designed below 24 units is measured against its own size, so it passes
            // unless it shrinks.
            if (width * k > boxW + 2) where << " runs out of its box (" << width * k << " wide in " << boxW << ")";
            else if (st.size * k < std::min(kReadable, st.size) - 0.5f)
                where << " is shrunk to " << st.size * k << " units, below readable";
            else continue;
        } else {
            // Wrapped text is not scaled here: it is broken at the box's width and its height is
            // judged, with a fifth of the font size to spare. A line still wider than the box
            // after that holds a word that could not be broken.
            const Vec2 m = measureText(l->text, st, boxW);
            if (m.y > boxH + 0.2f * st.size) where << " wraps out of its box (" << m.y << " high in " << boxH << ")";
            else if (m.x > boxW + 2) where << " has a word wider than its box";
            else continue;
        }
        faults.push_back(where.str());
    }
    for (Widget* w : root->getComponentsInChildren<Widget>()) {
        GameObject* g = w->gameObject();
        // Widgets that only group or place others draw nothing and may reach past the panel, so
        // just pictures and labels with text are checked.
        const bool drawn = g->getComponent<UiSprite>() || (g->getComponent<Label>() && !g->getComponent<Label>()->text.empty());
        if (!drawn || !shownOnScreen(w, screen)) continue;
        Widget* panel = panelOf(g);
        if (!panel || !panel->isShown()) continue;
        if (!inside(w->screenRect(), panel->screenRect(), 2))
            faults.push_back(g->path() + " leaves its panel " + panel->gameObject()->path());
    }
    return faults;
}

struct Setting {
    Vec2 screen;
    Language lang;
};

// Gives names such as 1280x720_ followed by the language code. GoogleTest uses them as the test's
// suffix, so they must be unique and hold only letters, digits and underscores.
std::string nameOf(const Setting& s) {
    return std::to_string(static_cast<int>(s.screen.x)) + "x" + std::to_string(static_cast<int>(s.screen.y)) + "_" +
           languageCode(s.lang);
}

class ScreenTextTest : public testing_frontend::FrontendTest, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        setLanguageOverride(GetParam().lang);
        Canvas::setScreenSizeOverride(GetParam().screen);
    }
    void TearDown() override {
        Canvas::setScreenSizeOverride(std::nullopt);
        FrontendTest::TearDown();
    }
    void expectClean(GameObject* root, const std::string& what) {
        // `ADD_FAILURE` does not stop the test, so all faults of a screen are listed and the next
        // screen is still checked. The size passed on is the one set in `SetUp`, which keeps the
        // scale in `findFaults` in step with the rectangles it reads.
        for (const std::string& f : findFaults(root, GetParam().screen)) ADD_FAILURE() << nameOf(GetParam()) << " " << what << ": " << f;
    }
    // Steps a fixed number of frames instead of waiting for a sign that the screen has come to
    // rest; a panel that moves for longer than 70 frames would be measured on its way.
    static void settle() { frames(70); }
    // A title at the top of a panel stays clear of the coin display in the corner.
    void expectClearOfCoins(GameObject* title, const std::string& what) {
        ASSERT_NE(title, nullptr) << what;
        GameObject* coins = findObject("CoinDisplay");
        auto* cw = coins ? coins->getComponent<Widget>() : nullptr;
        if (!cw || !cw->isShown()) return;
        const Rect a = cw->screenRect(), b = title->getComponent<Widget>()->screenRect();
        // Rectangles meet only when they overlap on both axes. The comparisons are strict, so a
        // title that starts exactly where the coins end is accepted.
        const bool meet = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        EXPECT_FALSE(meet) << nameOf(GetParam()) << " the coin display lies on the title of " << what;
    }
};

TEST_P(ScreenTextTest, TheMenuAndItsPanels) {
    flow();
    MenuUIController* menu = buildMenu(*World::get().activeScene(), false);
    ASSERT_NE(menu, nullptr);
    frames(2);
    // A fresh player is greeted by the daily reward: its panel first.
    settle();
    expectClean(World::get().activeScene()->rootObjects().front(), "daily reward greeting");
    for (GameObject* g : World::get().activeScene()->rootObjects()) expectClean(g, "start");
    Dialog::closeTopmost();
    settle();
    for (GameObject* g : World::get().activeScene()->rootObjects()) expectClean(g, "main menu");
    menu->ShowLevels();
    settle();
    expectClean(menu->gameObject(), "level list");
    expectClearOfCoins(menu->gameObject()->find("LevelPanel/Title"), "the level list");
    menu->HideLevels();
    menu->ShowAchie();
    settle();
    expectClean(menu->gameObject(), "achievements");
    expectClearOfCoins(menu->gameObject()->find("PanelAchie/Title"), "the achievements");
    menu->HideAchie();
    const struct {
        const char* root;
        const char* panel;
    } dialogs[] = {{"LuckySpin", "PanelSpin"}, {"LuckySpin", "PanelPrize"}, {"DailyReward", "Panel"},
                   {"OnlineBonus", "Panel"}, {"MenuShop", "Dialog"}};
    for (const auto& d : dialogs) {
        GameObject* screen = findObject(d.root);
        ASSERT_NE(screen, nullptr) << d.root;
        GameObject* panel = screen->find(d.panel);
        ASSERT_NE(panel, nullptr) << d.panel;
        if (auto* shop = screen->getComponent<MenuShopUI>()) shop->ShowShopVehicle();
        else ui::setShown(panel, true);
        settle();
        expectClean(panel, std::string(d.root) + "/" + d.panel);
        // The coin display stays readable above every dialog.
        if (GameObject* coins = findObject("CoinDisplay"))
            if (auto* cw = coins->getComponent<Widget>(); cw && cw->isShown()) {
                GameObject* body = panel->find("Board") ? panel->find("Board") : panel;  // the spin's board
                const Rect a = cw->screenRect(), b = body->getComponent<Widget>()->screenRect();
                const bool meet = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(meet) << nameOf(GetParam()) << " the coin display lies on " << d.root << "/" << d.panel
                                   << " (" << a.y + a.h << " over " << b.y << ")";
            }
        // Hidden again before the next round, so that the two LuckySpin panels are not up
        // together.
        ui::setShown(panel, false);
        frames(1);
    }
}

TEST_P(ScreenTextTest, TheGameplayScreens) {
    flow();
    GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
    GameObject* hud = ui::loadScreen("UI/Hud", canvas);
    ASSERT_NE(hud, nullptr);
    auto* c = hud->getComponent<IngameUIController>();
    ASSERT_NE(c, nullptr);
    frames(1);
    for (GAMESTATE st : {GAMESTATE::PREGAME_READY, GAMESTATE::PREGAME_PROPS, GAMESTATE::SIMULATING, GAMESTATE::PAUSE}) {
        c->OnGameStateChange(st);
        // Switched on after the state change and before the frame below, so that the check sees
        // these three buttons with their texts.
        if (st == GAMESTATE::SIMULATING)
            for (const char* p : {"Simulating/GroupBottomSimulating/Eject", "Simulating/GroupBottomSimulating/UseKit",
                                  "Simulating/BarButtons/Reset"})
                hud->find(p)->setActive(true);
        frames(1);
        expectClean(hud, "HUD " + std::to_string(static_cast<int>(st)));
    }
    c->OnGameStateChange(GAMESTATE::POSTGAME);
    auto* results = hud->find("Endgame")->getComponent<EndgameUIController>();
    results->show(987654, 123456, 98765, 43210, 54321, 32100, 12345);
    // The texts are to be measured once `counting` has ended and the final figures stand. The
    // limit of 400 frames keeps a count that never ends from hanging the test.
    for (int i = 0; i < 400 && results->counting; ++i) frames(1);
    settle();
    expectClean(hud, "results");
    // A level the player does not own: unlock, one more launch and the level list.
    results->replayButton->setActive(false);
    results->buttonUnlock->setActive(true);
    results->buttonAdsTryMore->setActive(true);
    // The set of active buttons has just been changed by hand, so the grid is told to place them
    // anew before they are measured.
    results->grdButton->getComponent<Grid>()->relayout();
    frames(1);
    expectClean(hud, "results of a level not owned");
    // With every offer shown, the last row of buttons stays inside the panel's inner frame
    // (the frame runs some 45 units in from the panel's edge).
    {
        const Rect panel = hud->find("Endgame")->getComponent<Widget>()->screenRect();
        // 40 canvas units turned into pixels, about 26.7 on a 720-line screen, to match
        // `screenRect()`. Taking 40 and not 45 leaves some 5 units to spare.
        const float frame = 40 * GetParam().screen.y / 1080;
        for (Transform* b : hud->find("Endgame/Buttons")->transform()->children()) {
            auto* w = b->gameObject()->getComponent<Widget>();
            if (!w || !w->isShown()) continue;
            const Rect r = w->screenRect();
            EXPECT_LE(r.y + r.h, panel.y + panel.h - frame)
                << nameOf(GetParam()) << " " << b->gameObject()->name << " runs across the results' frame";
        }
        // The doubling button sits below the coins it doubles, not on them.
        const Rect x2 = hud->find("Endgame/X2Group/X2")->getComponent<Widget>()->screenRect();
        const Rect coins = hud->find("Endgame/Coins/Value")->getComponent<Widget>()->screenRect();
        EXPECT_GE(x2.y, coins.y + coins.h) << nameOf(GetParam()) << " the doubling button lies on the coins earned";
    }

    // The selection lists and the rate dialog in both its forms.
    GameObject* list = ui::loadScreen("UI/SelectionList", canvas);
    ASSERT_NE(list, nullptr);
    auto* shop = list->getComponent<IngameShopUI>();
    for (SHOP_TYPE t : {SHOP_TYPE::DOLL, SHOP_TYPE::VEHICLE, SHOP_TYPE::KIT, SHOP_TYPE::PROP}) {
        shop->showList(t, nullptr);
        settle();
        expectClean(list, "selection list " + std::to_string(static_cast<int>(t)));
        shop->hide();
        frames(1);
    }
    UiActionTable answers;
    // The prompt fills the table first, because `loadScreen` is handed it while building the
    // dialog.
    createObject("Controller")->addComponent<RatePrompt>()->uiActions(answers);
    GameObject* rate = ui::loadScreen("UI/RateDialog", canvas, &answers);
    ASSERT_NE(rate, nullptr);
    // Its title bar says whose question it is, as every other dialog's does.
    ASSERT_NE(rate->find("Title"), nullptr) << "the rate dialog's title bar is blank";
    // The same text is expected in all five languages: the title is not translated.
    EXPECT_EQ(findLabel(rate->find("Title"))->getText(), "Tumbledoll");
    for (auto key : {langkey::ratequestion, langkey::rateforcoins}) {
        rate->setActive(true);
        if (Label* l = findLabel(rate->find("RateText"))) l->setText(langText(key));
        settle();
        expectClean(rate, "rate dialog");
    }
}

std::vector<Setting> allSettings() {
    std::vector<Setting> out;
    // Four sizes times five languages give 20 runs of each test. Since the scale follows the
    // height, the 1024x768 window is the narrowest, 1440 canvas units across, against 1920 at the
    // two 16:9 sizes and 2340 at the widest.
    for (Vec2 s : {Vec2(1280, 720), Vec2(1920, 1080), Vec2(2340, 1080), Vec2(1024, 768)})
        for (Language l : {Language::EN, Language::RU, Language::DE, Language::ES, Language::IT}) out.push_back({s, l});
    return out;
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, ScreenTextTest, ::testing::ValuesIn(allSettings()),
                         [](const ::testing::TestParamInfo<Setting>& i) { return nameOf(i.param); });

}  // namespace
}  // namespace td
