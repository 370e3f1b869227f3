// Score pop-ups: a kind's awards gather into its running pop-up, kinds keep their own,
// pop-ups never overlap one another, and wherever the doll is, a pop-up stays in the
// middle band, clear of every HUD control, at the window sizes players have.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Widget.h"
#include "game/core/IngameUIController.h"
#include "game/core/PowerBar.h"
#include "game/core/ScorePopups.h"
#include "game/progress/LangText.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Needs a current scene, so callers build a GameplayScene first, and they run one frame before the
// first award. The widget is stretched over the canvas so that pop-up positions are measured in
// the whole canvas, and the controller is handed over by hand because no HUD prefab sets it here.
ScorePopups* makePopups(GameController* gc) {
    GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
    GameObject* g = createObject("ScorePopups");
    g->transform()->setParent(canvas->transform(), false);
    g->addComponent<Widget>()->stretchToParent();
    auto* p = g->addComponent<ScorePopups>();
    p->gc.reset(gc);
    return p;
}

TEST(ScorePopupsTest, AKindsAwardsGatherIntoItsRunningPopup) {
    struct Award {
        double after;  // real seconds since the previous award
        int64_t amount;
        SCORE_TYPE type;
    };
    struct Case {
        const char* what;
        std::vector<Award> awards;
        std::vector<int64_t> shown;  // the amounts alive afterwards, oldest first
    };
    // The first case adds up as 28 + 26 + 40 = 94 in one pop-up. In the second, the late 10 joins
    // the first damage pop-up, which keeps its place in front: 40 + 10 = 50, then 40 for the
    // bones. Once a pop-up's life is over, the next award starts from its own amount, 200 and not
    // 300. Zero and negative amounts open nothing.
    const Case cases[] = {
        {"a crash's hits", {{0, 28, SCORE_TYPE::DAMAGE}, {0.02, 26, SCORE_TYPE::DAMAGE}, {0.1, 40, SCORE_TYPE::DAMAGE}}, {94}},
        {"two kinds", {{0, 40, SCORE_TYPE::DAMAGE}, {0, 40, SCORE_TYPE::BONEBREAK}, {0.05, 10, SCORE_TYPE::DAMAGE}}, {50, 40}},
        {"a flight's air time", {{0, 100, SCORE_TYPE::AIR}, {0.8, 200, SCORE_TYPE::AIR}}, {300}},
        {"a new one once it faded", {{0, 100, SCORE_TYPE::AIR}, {ScorePopups::kLife + 0.1, 200, SCORE_TYPE::AIR}}, {200}},
        {"a steady stream stays one", {{0, 5, SCORE_TYPE::DAMAGE}, {0.5, 5, SCORE_TYPE::DAMAGE}, {0.5, 5, SCORE_TYPE::DAMAGE},
                                       {0.5, 5, SCORE_TYPE::DAMAGE}}, {20}},
        {"nothing for nothing", {{0, 0, SCORE_TYPE::FLIP}, {0, -5, SCORE_TYPE::FLIP}}, {}},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps pop-ups of the previous one out of the list.
        GameplayScene scene;
        ScorePopups* pops = makePopups(scene.gc);
        GameplayScene::frame();
        for (const Award& a : c.awards) {
            GameplayScene::run(a.after);
            pops->award(a.amount, a.type);
        }
        std::vector<int64_t> shown;
        for (const auto& p : pops->popups()) {
            shown.push_back(p.amount);
            ASSERT_NE(p.object, nullptr);
            // The label is checked beside the stored amount, since a gathered award has to rewrite
            // the text as well as the sum.
            EXPECT_EQ(p.object->find("Amount")->getComponent<Label>()->text, "+" + std::to_string(p.amount)) << c.what;
        }
        EXPECT_EQ(shown, c.shown) << c.what;
        GameplayScene::run(ScorePopups::kLife + 0.1);
        EXPECT_TRUE(pops->popups().empty()) << c.what << ": they fade away";
    }
}

TEST(ScorePopupsTest, FlipCombosAndTornPartsPopBiggerAndCount) {
    GameplayScene scene;
    ScorePopups* pops = makePopups(scene.gc);
    GameplayScene::frame();
    pops->award(200, SCORE_TYPE::FLIP);
    ASSERT_EQ(pops->popups().size(), 1u);
    // popTo is the scale a pop-up swells to; a single flip gets the ordinary one.
    EXPECT_FLOAT_EQ(pops->popups()[0].popTo, ScorePopups::kPopScale) << "one flip is no combo yet";
    GameplayScene::run(0.5);
    pops->award(400, SCORE_TYPE::FLIP);
    GameplayScene::run(0.5);
    pops->award(600, SCORE_TYPE::FLIP);
    // A different kind, so it opens a second pop-up at index 1 and leaves the flips alone.
    pops->award(375, SCORE_TYPE::DISMEMBER);
    ASSERT_EQ(pops->popups().size(), 2u);
    // Taken after the last award, so nothing is added to the list while the reference is in use.
    // The amount is 200 + 400 + 600 = 1200, while the suffix counts the awards: three flips, "
    // x3".
    const auto& flip = pops->popups()[0];
    EXPECT_EQ(flip.amount, 1200);
    EXPECT_FLOAT_EQ(flip.popTo, ScorePopups::kBigPopScale);
    EXPECT_EQ(flip.object->find("Caption")->getComponent<LangText>()->suffix, " x3");
    EXPECT_FLOAT_EQ(pops->popups()[1].popTo, ScorePopups::kBigPopScale) << "a torn part pops big from the first";
    GameplayScene::run(0.05);
    // Passing the ordinary peak shows that popTo really drives the transform and is not just a
    // stored number.
    EXPECT_GT(flip.object->transform()->localScale().x, ScorePopups::kPopScale);
}

TEST(ScorePopupsTest, PopupsNeverOverlapWhateverComesAndWherever) {
    GameplayScene scene;
    ScorePopups* pops = makePopups(scene.gc);
    GameplayScene::frame();
    // Every kind, in bursts and trickles, many more than fit at once.
    uint32_t r = 12345;
    // A fixed seed and a plain generator, whose unsigned arithmetic wraps around by definition,
    // repeat the same sequence on each run, so a failure at a given frame can be reproduced.
    auto next = [&r] { return r = r * 1664525u + 1013904223u; };
    for (int f = 0; f < 600; ++f) {
        // About one frame in five brings an award of 1 to 400 points, of one of the kinds 0 to 5.
        if (next() % 5 == 0) pops->award(1 + next() % 400, static_cast<SCORE_TYPE>(next() % 6));
        // An occasional clear empties the list in mid-stream, so placing must also work again from
        // nothing.
        if (next() % 97 == 0) pops->clear();
        GameplayScene::frame();
        const auto& live = pops->popups();
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                // The box is built from the position and scale the frame just left, so it covers
                // the swelling and the movement, not only the place first chosen. At a scale of
                // 1.5, for example, both half sizes grow by half.
                auto box = [](const ScorePopups::Popup& p) {
                    const Vec3 at = p.object->transform()->localPosition();
                    const Vec3 sc = p.object->transform()->localScale();
                    const Vec2 half{ScorePopups::kHalfWidth * sc.x, ScorePopups::kHalfHeight * sc.y};
                    return ScorePopups::Box{Vec2(at) - half, Vec2(at) + half};
                };
                // Starting j at i + 1 compares each pair once and never a pop-up with itself.
                ASSERT_FALSE(box(live[i]).overlaps(box(live[j]))) << "frame " << f << ": pop-ups " << i << " and " << j;
            }
    }
}

TEST(ScorePopupsTest, TheLaunchsAwardsReachThemAndANewGameClearsThem) {
    GameplayScene scene;
    ScorePopups* pops = makePopups(scene.gc);
    GameplayScene::frame();
    scene.gc->startSimulate(0.5f);
    // Goes through the controller's score instead of calling award, which proves that the two are
    // connected.
    scene.gc->score.addScore(400, SCORE_TYPE::FLIP);
    ASSERT_EQ(pops->popups().size(), 1u);
    EXPECT_EQ(pops->popups()[0].type, SCORE_TYPE::FLIP);
    // The flip joins the pop-up already running, while the other kinds compete for the places
    // left; the list may not grow past its limit.
    for (int k = 0; k < 6; ++k) pops->award(10, static_cast<SCORE_TYPE>(k));
    EXPECT_LE(pops->popups().size(), static_cast<size_t>(ScorePopups::kMaxShown));
    scene.gc->resetSimulate();
    // No frame runs in between: the reset itself has to empty the list.
    EXPECT_TRUE(pops->popups().empty());
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one from 0 to
// 10 and one starting at 10 pass.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Each parameter is a window size in pixels. It is set before the test body makes its canvas, and
// TearDown removes it even when an ASSERT ends the body early, so later tests don't inherit it.
class ScorePopupPlacement : public ::testing::TestWithParam<Vec2> {
protected:
    void SetUp() override { Canvas::setScreenSizeOverride(GetParam()); }
    void TearDown() override { Canvas::setScreenSizeOverride(std::nullopt); }
};

TEST_P(ScorePopupPlacement, StaysInTheMiddleBandClearOfTheHud) {
    World::get().newScene("Placement");
    Canvas* canvas = ui::makeCanvas("UIs", 10);
    GameObject* hud = ui::loadScreen("UI/Hud", canvas->gameObject());
    ASSERT_NE(hud, nullptr);
    World::get().frame(1.0 / 60);
    hud->getComponent<IngameUIController>()->OnGameStateChange(GAMESTATE::SIMULATING);
    // Switched on by hand, so that these buttons count as obstacles whatever the state change left
    // hidden.
    for (const char* p : {"Simulating/GroupBottomSimulating/Eject", "Simulating/GroupBottomSimulating/UseKit",
                          "Simulating/BarButtons/Reset"})
        hud->find(p)->setActive(true);
    std::vector<std::pair<std::string, Rect>> controls;
    for (Button* b : hud->getComponentsInChildren<Button>())
        if (auto* w = b->getComponent<Widget>(); w && w->isShown()) controls.push_back({b->gameObject()->path(), w->screenRect()});
    // These two are added by path because the search above finds only Button components.
    for (const char* p : {"Simulating/PowerBar", "Simulating/ScoreBox"})
        controls.push_back({p, hud->find(p)->getComponent<Widget>()->screenRect()});
    // Guards against a hollow pass: with an empty list of controls, the overlap checks below would
    // never run.
    ASSERT_GE(controls.size(), 5u);

    const Vec2 size = canvas->size();
    // Half sizes at the largest swelling, so a pop-up that fits here also fits at its smaller
    // scales.
    const float hw = ScorePopups::kHalfWidth * ScorePopups::kBigPopScale, hh = ScorePopups::kHalfHeight * ScorePopups::kBigPopScale;
    // The middle, four points far outside each corner, and the right edge at mid-height. The
    // distant ones check that the place is held inside the band however far the doll flies.
    const Vec2 dolls[] = {{0, 0}, {-5000, -5000}, {5000, 5000}, {-5000, 5000}, {5000, -5000}, {size.x / 2, 0}};
    for (Vec2 doll : dolls)
        for (size_t slot = 0; slot < ScorePopups::places(doll, size).size(); ++slot) {
            const Vec2 at = ScorePopups::place(doll, size, static_cast<int>(slot));
            // The two ends of the climb: where a pop-up starts and where it has risen to.
            for (float rise : {0.0f, ScorePopups::kRise}) {
                // The pop-up's rect, swollen, in screen pixels (y down).
                const Vec2 a = canvas->canvasToScreen({at.x - hw, at.y + rise + hh});
                const Vec2 b = canvas->canvasToScreen({at.x + hw, at.y + rise - hh});
                const Rect r{a.x, a.y, b.x - a.x, b.y - a.y};
                // Checked in window pixels against the parameter itself, not against the canvas
                // size.
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= GetParam().x && r.y + r.h <= GetParam().y)
                    << "leaves the screen at slot " << slot;
                for (const auto& [path, c] : controls)
                    EXPECT_FALSE(overlap(r, c)) << "covers " << path << " for a doll at " << doll.x << "," << doll.y
                                                << " slot " << slot;
            }
        }
}

// The sizes cover three shapes: 16:9 twice at different resolutions, a wide 19.5:9 and a narrow
// 4:3.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ScorePopupPlacement,
                         ::testing::Values(Vec2(1280, 720), Vec2(1920, 1080), Vec2(2340, 1080), Vec2(1024, 768)),
                         [](const ::testing::TestParamInfo<Vec2>& i) {
                             // Test names may hold only letters, digits and underscores. The casts
                             // drop the decimals that to_string would print for a float, giving
                             // "1280x720".
                             return std::to_string(static_cast<int>(i.param.x)) + "x" +
                                    std::to_string(static_cast<int>(i.param.y));
                         });

}  // namespace
}  // namespace td
