// The gameplay screens at the window sizes players have: a 16:9 laptop, a full-HD
// monitor, a tall phone and a 4:3 tablet. In every state of the HUD no visible control
// covers another and none leaves the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/core/EndgameUIController.h"
#include "game/core/IngameUIController.h"
#include "engine/ui/Grid.h"
#include "game/core/PowerBar.h"
#include "game/core/RatePrompt.h"
#include "game/core/GameController.h"
#include "game/core/ScorePopups.h"

namespace td {
namespace {

struct Control {
    std::string path;
    Rect rect;
};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every shown button, plus the power bar, which must stay readable beside them.
std::vector<Control> visibleControls(GameObject* root) {
    std::vector<Control> out;
    for (Button* b : root->getComponentsInChildren<Button>())
        if (auto* w = b->getComponent<Widget>(); w && w->isShown()) out.push_back({b->gameObject()->path(), w->screenRect()});
    for (PowerBar* p : root->getComponentsInChildren<PowerBar>())
        if (auto* w = p->getComponent<Widget>(); w && w->isShown()) out.push_back({p->gameObject()->path(), w->screenRect()});
    return out;
}

void expectTidy(GameObject* root, Vec2 screen, const std::string& what) {
    const auto controls = visibleControls(root);
    EXPECT_FALSE(controls.empty()) << what;
    for (size_t i = 0; i < controls.size(); ++i) {
        const Rect& r = controls[i].rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x + 0.5f && r.y + r.h <= screen.y + 0.5f)
            << what << ": " << controls[i].path << " leaves the screen";
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(r, controls[j].rect))
                << what << ": " << controls[i].path << " covers " << controls[j].path;
    }
}

class HudLayoutTest : public ::testing::TestWithParam<Vec2> {
protected:
    void SetUp() override {
        Canvas::setScreenSizeOverride(GetParam());
        World::get().newScene("HudLayout");
        canvas = ui::makeCanvas("UIs", 10)->gameObject();
    }
    void TearDown() override { Canvas::setScreenSizeOverride(std::nullopt); }
    std::string size() const {
        return std::to_string(static_cast<int>(GetParam().x)) + "x" + std::to_string(static_cast<int>(GetParam().y));
    }
    GameObject* canvas = nullptr;
};

TEST_P(HudLayoutTest, NoControlCoversAnotherInAnyState) {
    LogCapture log;
    GameObject* hud = ui::loadScreen("UI/Hud", canvas);
    ASSERT_NE(hud, nullptr);
    auto* c = hud->getComponent<IngameUIController>();
    ASSERT_NE(c, nullptr);
    World::get().frame(1.0 / 60);  // grids lay out when they start
    const struct {
        GAMESTATE state;
        const char* name;
    } states[] = {{GAMESTATE::PREGAME_READY, "ready"}, {GAMESTATE::PREGAME_PROPS, "props"},
                  {GAMESTATE::SIMULATING, "simulating"}, {GAMESTATE::POSTGAME, "results"}, {GAMESTATE::PAUSE, "pause"}};
    for (const auto& s : states) {
        c->OnGameStateChange(s.state);
        if (s.state == GAMESTATE::POSTGAME) {
            // The results as they stand once the count-up has run, for an owned level...
            auto* results = hud->find("Endgame")->getComponent<EndgameUIController>();
            results->show(9000, 3000, 2000, 1000, 1500, 1000, 500);
            for (int i = 0; i < 240 && results->counting; ++i) World::get().frame(1.0 / 60);
            EXPECT_FALSE(results->counting);
            expectTidy(hud, GetParam(), size() + " results, owned level");
            // ...and for one the player does not own: unlock, one more launch, level list.
            results->replayButton->setActive(false);
            results->buttonUnlock->setActive(true);
            results->buttonAdsTryMore->setActive(true);
            results->x2Group->setActive(true);
            results->grdButton->getComponent<Grid>()->relayout();
        }
        if (s.state == GAMESTATE::SIMULATING) {
            // The worst case of a launch: riding with a kit, and the reset offered.
            for (const char* p : {"Simulating/GroupBottomSimulating/Eject", "Simulating/GroupBottomSimulating/UseKit",
                                  "Simulating/BarButtons/Reset"})
                hud->find(p)->setActive(true);
        }
        expectTidy(hud, GetParam(), size() + " " + s.name);
    }
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_P(HudLayoutTest, TheAdvertsCloseButtonLiesClearOfEveryHudButton) {
    // A double tap on the interstitial's close button must not land on the game's own
    // buttons (the pause among them) once the advert has gone.
    GameObject* hud = ui::loadScreen("UI/Hud", canvas);
    ASSERT_NE(hud, nullptr);
    auto* c = hud->getComponent<IngameUIController>();
    World::get().frame(1.0 / 60);
    const Rect close = HouseAdPresenter::closeRect(GetParam());
    for (GAMESTATE st : {GAMESTATE::PREGAME_READY, GAMESTATE::SIMULATING, GAMESTATE::PAUSE}) {
        c->OnGameStateChange(st);
        for (const Control& b : visibleControls(hud))
            EXPECT_FALSE(overlap(close, b.rect)) << size() << ": the close button lies on " << b.path;
    }
}

TEST_P(HudLayoutTest, TheCountDownStandsClearOfTheAwardPopupsAndTheControls) {
    GameObject* hud = ui::loadScreen("UI/Hud", canvas);
    ASSERT_NE(hud, nullptr);
    World::get().frame(1.0 / 60);
    hud->getComponent<IngameUIController>()->OnGameStateChange(GAMESTATE::SIMULATING);
    for (const char* p : {"Simulating/GroupBottomSimulating/Eject", "Simulating/GroupBottomSimulating/UseKit",
                          "Simulating/BarButtons/Reset"})
        hud->find(p)->setActive(true);
    GameObject* count = hud->find("lbCount");
    ASSERT_NE(count, nullptr);
    count->setActive(true);
    const Rect digits = count->getComponent<Widget>()->screenRect();
    // The highest a pop-up reaches (risen and swollen), as a screen row.
    const Vec2 area = canvas->getComponent<Canvas>()->size();
    const float reach = ScorePopups::band(area).max.y + ScorePopups::kRise +
                        ScorePopups::kHalfHeight * ScorePopups::kBigPopScale;
    const float reachRow = (area.y / 2 - reach) * GetParam().y / area.y;
    EXPECT_LE(digits.y + digits.h, reachRow + 0.5f) << size() << ": the digits stand where pop-ups go";
    EXPECT_GE(digits.y, 0) << size();
    for (const Control& b : visibleControls(hud))
        EXPECT_FALSE(overlap(digits, b.rect)) << size() << ": the digits lie on " << b.path;
    const Rect scoreBox = hud->find("Simulating/ScoreBox")->getComponent<Widget>()->screenRect();
    EXPECT_FALSE(overlap(digits, scoreBox)) << size() << ": the digits lie on the score";
}

TEST_P(HudLayoutTest, ListsAndDialogsFitTheScreen) {
    // The rate dialog's answers belong to the prompt on the controller's object.
    UiActionTable answers;
    createObject("Controller")->addComponent<RatePrompt>()->uiActions(answers);
    for (const char* screen : {"UI/SelectionList", "UI/RateDialog"}) {
        GameObject* g = ui::loadScreen(screen, canvas, &answers);
        ASSERT_NE(g, nullptr) << screen;
        g->setActive(true);
        World::get().frame(1.0 / 60);
        auto* w = g->getComponent<Widget>();
        // The drop-in tween starts above the screen; where it comes to rest counts.
        g->transform()->setLocalPosition({0, 0, 0});
        const Rect r = w->screenRect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= GetParam().x + 0.5f && r.y + r.h <= GetParam().y + 0.5f)
            << size() << " " << screen;
        expectTidy(g, GetParam(), size() + " " + screen);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, HudLayoutTest,
                         ::testing::Values(Vec2(1280, 720), Vec2(1920, 1080), Vec2(2340, 1080), Vec2(1024, 768),
                                           Vec2(800, 600)),
                         [](const ::testing::TestParamInfo<Vec2>& i) {
                             return std::to_string(static_cast<int>(i.param.x)) + "x" +
                                    std::to_string(static_cast<int>(i.param.y));
                         });

}  // namespace
}  // namespace td
