// Entrance animations run in real time: the menu buttons rise 200 units one after another
// 0.12 s apart even at a tenth of the speed; a dialog without a tween simply shows.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Tween.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Widget.h"
#include "game/frontend/MenuAnimations.h"
#include "tests/frontend/FrontendFixture.h"

namespace td {
namespace {

using testing_frontend::FrontendTest;
using AnimationTest = FrontendTest;

// Menu and dialog entrances are tested by building small widget trees in code and stepping frames
// by hand. Each object is kept inactive, with its tweens disabled, until all parts are in place,
// because activation is what makes the animation component read the rest positions and take over
// the tweens. The tests then check from and to, and where things stand after a stretch of real
// time. A time scale of 0.1 exposes any use of scaled time.
TEST_F(AnimationTest, MenuButtonsRiseOneAfterAnotherInRealTime) {
    GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
    GameObject* row = createObject("Buttons");
    row->setActive(false);
    row->transform()->setParent(canvas->transform(), false);
    row->addComponent<Widget>();
    auto* grid = row->addComponent<Grid>();
    grid->columns = 0;
    grid->cellSize = {200, 100};
    std::vector<TweenPosition*> tweens;
    for (int i = 0; i < 4; ++i) {
        GameObject* b = createObject("B" + std::to_string(i));
        b->transform()->setParent(row->transform(), false);
        b->addComponent<Widget>()->size = {180, 90};
        auto* tw = b->addComponent<TweenPosition>();
        tw->setEnabled(false);
        tweens.push_back(tw);
    }
    auto* anim = row->addComponent<MenuButtonAnimation>();
    anim->gridButton.reset(row);
    // In scaled time the 0.12 s steps would take 1.2 s each, so the fourth button would start
    // after 3.6 s, past the end of the 1.5 s loop, and its start would stay at -1.
    Time::setTimeScale(0.1f);
    row->setActive(true);
    ASSERT_EQ(anim->tweens().size(), 4u);
    std::vector<Vec3> rest;
    for (auto* tw : tweens) rest.push_back(tw->to);
    for (size_t i = 0; i < tweens.size(); ++i) EXPECT_FLOAT_EQ(tweens[i]->from.y, rest[i].y - 200) << i;
    // The real time at which each tween starts playing.
    std::vector<double> started(tweens.size(), -1);
    const double dt = 1.0 / 100;
    // The last button starts at about 0.36 s and needs 0.5 s to rise, so 1.5 s leaves room for all
    // of them to come to rest.
    for (double t = 0; t < 1.5; t += dt) {
        for (size_t i = 0; i < tweens.size(); ++i)
            if (started[i] < 0 && (tweens[i]->isPlaying() || tweens[i]->factor() > 0)) started[i] = t;
        // The frame runs after the sampling, so a start is noticed up to one 0.01 s step late; the
        // 0.025 s tolerance below covers that.
        World::get().frame(dt);
    }
    for (size_t i = 0; i < tweens.size(); ++i) {
        ASSERT_GE(started[i], 0) << i;
        // Measuring from the first button's start cancels any delay common to all; button 3 is
        // expected 0.36 s after it.
        EXPECT_NEAR(started[i] - started[0], 0.12 * static_cast<double>(i), 0.025) << "button " << i;
        EXPECT_EQ(tweens[i]->transform()->localPosition(), rest[i]) << "back at rest after 0.5 s";
    }
}

TEST_F(AnimationTest, ADialogWithoutATweenOpensWithoutAnimation) {
    GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
    GameObject* d = createObject("Dialog");
    d->setActive(false);
    d->transform()->setParent(canvas->transform(), false);
    d->addComponent<Widget>();
    d->transform()->setLocalPosition({0, 40, 0});
    d->addComponent<DialogAnimation>();
    d->setActive(true);
    frames(5);
    EXPECT_EQ(d->transform()->localPosition(), Vec3(0, 40, 0));
}

TEST_F(AnimationTest, ADialogDropsInFrom800AboveItsPlace) {
    GameObject* canvas = ui::makeCanvas("UIs", 10)->gameObject();
    GameObject* d = createObject("Dialog");
    d->setActive(false);
    d->transform()->setParent(canvas->transform(), false);
    d->addComponent<Widget>();
    d->transform()->setLocalPosition({0, 40, 0});
    auto* tw = d->addComponent<TweenPosition>();
    tw->setEnabled(false);
    d->addComponent<DialogAnimation>();
    Time::setTimeScale(0.1f);
    d->setActive(true);
    // The drop starts 800 above the dialog's own place: 40 + 800 = 840.
    EXPECT_EQ(tw->from, Vec3(0, 840, 0));
    // No frame has run since activation, so the dialog must already have been moved up; otherwise
    // it would show at its rest place before dropping.
    EXPECT_GT(d->transform()->localPosition().y, 800);
    frames(25);  // 0.3 s of real time
    EXPECT_EQ(d->transform()->localPosition(), Vec3(0, 40, 0));
    // Reopened, it drops to the same place.
    d->setActive(false);
    // If opening took a displaced position for the rest place, the target would drift upward each
    // time the dialog is shown.
    d->setActive(true);
    EXPECT_EQ(tw->to, Vec3(0, 40, 0));
}

}  // namespace
}  // namespace td
