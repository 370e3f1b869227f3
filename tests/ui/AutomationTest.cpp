/*
 * Runs text scenarios against a small panel of widgets and checks both what they do to the widgets
 * and what they report on failure. A script goes to Automation, frames run until the world is
 * asked to quit, and then the failure text, exit status, click count and widget state are read.
 * The parser and the comparison function are also tested directly, without widgets, and the last
 * test reads the dumped object tree.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/Gestures.h"
#include "engine/ui/Automation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Scenario.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "ui/UiFixture.h"

namespace td {
namespace {

// Builds the panel that the scripts address by object name. Some tests call SetUp again after
// resetting the world, which renews the widget pointers but not the click count.
class AutomationTest : public test::UiTest {
protected:
    // Positions are offsets from the parent's centre with y up, while scripts use screen pixels
    // with y down. On a screen centred at (960, 540) the slider at (0, 200), 600 wide, runs from x
    // = 660 to 1260 at y = 340, which is the path the drag steps take.
    void SetUp() override {
        UiTest::SetUp();
        GameObject* panel = widget("Panel", nullptr, {0, 0}, {800, 600});
        GameObject* go = widget("Go", panel, {0, 100}, {200, 80});
        status = widget("Status", panel, {0, -100}, {400, 60})->addComponent<Label>();
        status->text = "idle";
        // Each click writes its running number to the label, so a script can wait for "done 2" and
        // tell a new click from an old one.
        go->addComponent<Button>()->onClick.subscribe(go, [this] { status->text = "done " + std::to_string(++clicks); });
        slider = widget("Volume", panel, {0, 200}, {600, 40})->addComponent<Slider>();
        GameObject* nameObj = widget("Name", panel, {0, -200}, {600, 60});
        field = nameObj->addComponent<TextField>();
        field->textLabel.reset(widget("NameText", nameObj, {0, 0}, {600, 60})->addComponent<Label>());
    }
    void TearDown() override {
        // Ends the scenario while the widgets it works on still exist.
        Automation::stop();
        UiTest::TearDown();
    }
    // Runs frames until the scenario quits (or a generous cap).
    void runToEnd() {
        // The cap turns a scenario that never ends into a failed expectation instead of a hanging
        // test.
        for (int i = 0; i < 5000 && !World::get().quitRequested(); ++i) frames(1);
    }
    Label* status = nullptr;
    Slider* slider = nullptr;
    TextField* field = nullptr;
    // Not reset by SetUp: a second click within one test reads "done 2" even after the world was
    // rebuilt.
    int clicks = 0;
};

TEST_F(AutomationTest, TapAButtonAndWaitForALabelPasses) {
    // Go is clicked three ways: by tap, by press with a later release, and by a timed hold. The
    // last line cannot hold, so the test passes only if quit stops the script before it.
    ASSERT_TRUE(Automation::startText(R"(
# a comment, then blank lines

tap Go
wait until label Status == "done 1" timeout 2
assert text "Panel/Status" contains done
drag at 660 340 to at 1260 340 over 0.2
assert field Volume Slider.value > 0.9
tap Name
type "Zoë 地图"
key Return
wait 2 frames
assert label NameText == "Zoë 地图"
assert not shown Missing
assert missing Missing
press Go
hold 0.2
release
wait until label Status == "done 2"
hold Go 0.1 game
wait until label Status == "done 3"
wait 0.1 real
wait 0.1
quit
assert label Status == "never reached"
)",
                                      "ok.txt"));
    runToEnd();
    EXPECT_TRUE(World::get().quitRequested());
    EXPECT_FALSE(Automation::failed()) << Automation::failure();
    EXPECT_EQ(Automation::exitStatus(), 0);
    EXPECT_EQ(clicks, 3);
    // The Return key in the script ended the editing that the tap on Name began.
    EXPECT_FALSE(field->isFocused());
}

TEST_F(AutomationTest, FailuresNameTheLineTheStepAndWhatWasFound) {
    struct Case {
        const char* script;
        std::vector<const char*> messageHas;
    };
    // The first case expects "done 1", so no case before it may click Go, as the click count
    // carries over from case to case.
    const Case cases[] = {
        {"tap Go\nassert label Status == \"nope\"\n", {"line 2", "assert label Status == \"nope\"", "found \"done 1\""}},
        {"wait 0.1\ntap Nowhere\n", {"line 2", "no active object named \"Nowhere\""}},
        {"wait until label Status == busy timeout 0.5\n", {"line 1", "timed out after 0.5 s", "found \"idle\""}},
        {"assert field Go Label.text == x\n", {"line 1", "\"Go\" has no Label"}},
        {"assert field Volume Slider.nothing == 1\n", {"Slider has no field \"nothing\""}},
        {"tap Status\n", {"nothing at the centre of \"Status\" takes touches"}},
        {"screenshot ../escape.png\n", {"must not climb out"}},
        {"load NoSuchScene\n", {"no scene named \"NoSuchScene\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The widgets of the case before are dropped and built anew, so a label it changed cannot
        // leak into this one: the third case needs "idle" again.
        World::get().reset();
        SetUp();
        LogCapture logs;
        Automation::startText(c.script, "bad.txt");
        runToEnd();
        EXPECT_TRUE(World::get().quitRequested());
        EXPECT_TRUE(Automation::failed());
        EXPECT_EQ(Automation::exitStatus(), 1);
        for (const char* m : c.messageHas) EXPECT_NE(Automation::failure().find(m), std::string::npos) << Automation::failure();
        // The log names the scenario by the second argument of startText.
        EXPECT_TRUE(logs.contains("scenario failed: bad.txt"));
    }
}

TEST_F(AutomationTest, FingerStepsTouchLikeAPlayer) {
    Gestures::settings().holdSeconds = 60;  // slow test machines must not turn a finger into a hold
    std::vector<std::string> seen;
    Subscription sub = Gestures::onGesture().subscribe([&](const GestureEvent& e) { seen.push_back(toString(e.type)); });
    // Finger 4 lands while finger 3 holds Go, which cancels the press and begins a pinch; lifting
    // finger 4 ends that pinch, and lifting finger 3 must not click. The pinch step makes the
    // second pinch. The two drags are the slider's and finger 7's, whose down, move and up add up
    // to one. Finger 8 is left down on purpose.
    ASSERT_TRUE(Automation::startText(R"(
finger tap Go
wait until label Status == "done 1" timeout 2
finger down 3 Go
finger down 4 at 100 100
finger up 4
finger up 3
wait 2 frames
assert label Status == "done 1"
finger drag at 660 340 to at 1260 340 over 0.2
assert field Volume Slider.value > 0.9
pinch at 960 540 from 100 to 300 by 20 0 over 0.1
finger down 7 at 10 10
finger move 7 at 200 10 over 0.1
finger up 7 at 210 10
finger down 8 at 10 10
)",
                                      "fingers.txt"));
    runToEnd();
    // The settings are shared through a static call, so the long hold time must not reach the
    // cases below or later tests.
    Gestures::settings() = GestureSettings{};
    EXPECT_FALSE(Automation::failed()) << Automation::failure();
    EXPECT_EQ(clicks, 1);  // the second finger called the press on Go off
    // Counts by type name, so the order of gestures is not checked.
    auto count = [&](const char* type) { return std::count(seen.begin(), seen.end(), std::string(type)); };
    EXPECT_EQ(count("Tap"), 1);
    EXPECT_EQ(count("Cancel"), 1);
    EXPECT_EQ(count("PinchBegin"), 2);
    EXPECT_EQ(count("PinchEnd"), 2);
    EXPECT_EQ(count("DragEnd"), 2);
    // Finger 8 was still down at the end: the runner takes it off.
    frames(3);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Gestures::pointer().phase, PointerPhase::None);

    struct Case {
        const char* script;
        const char* messageHas;
    };
    // Errors found while running, not while parsing: each line is well formed, but the finger's
    // state or the named object does not fit.
    const Case bad[] = {
        {"finger up 2\n", "finger 2 is not down"},
        {"finger move 2 at 1 1\n", "finger 2 is not down"},
        {"finger down 2 at 1 1\nfinger down 2 at 5 5\n", "finger 2 is already down"},
        {"pinch Nowhere from 10 to 20\n", "no active object named \"Nowhere\""},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.script);
        World::get().reset();
        SetUp();
        Automation::startText(c.script, "bad.txt");
        runToEnd();
        EXPECT_TRUE(Automation::failed());
        EXPECT_NE(Automation::failure().find(c.messageHas), std::string::npos) << Automation::failure();
        frames(3);
        // The third case fails with finger 2 still down, so a failed run must lift its fingers
        // too.
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

TEST_F(AutomationTest, CoveredWidgetsAndHiddenOnesCannotBeTapped) {
    // A child of the canvas beside Panel, made later and so drawn over it. It shares its centre
    // with Go, so a touch there meets the cover first.
    GameObject* cover = widget("Cover", nullptr, {0, 100}, {300, 300});
    cover->getComponent<Widget>()->touchable = true;
    Automation::startText("tap Go\n", "covered.txt");
    runToEnd();
    EXPECT_NE(Automation::failure().find("\"Go\" is covered by \"Canvas/Cover\""), std::string::npos) << Automation::failure();
    EXPECT_EQ(clicks, 0);

    World::get().reset();
    SetUp();
    // Set after SetUp has rebuilt the panel without the cover, so being hidden is the one thing in
    // the way.
    findObject("Go")->getComponent<Widget>()->visible = false;
    Automation::startText("tap Go\n", "hidden.txt");
    runToEnd();
    EXPECT_NE(Automation::failure().find("\"Go\" is hidden"), std::string::npos) << Automation::failure();
}

TEST(ScenarioParseTest, MalformedLinesFailWithTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* messageHas;
    };
    const Case cases[] = {
        {"tap Go\nfly away\n", 2, "unknown step \"fly\""},
        {"\n\ntap\n", 3, "expected an object name"},
        {"wait\n", 1, "expected seconds"},
        {"wait -1\n", 1, "cannot be negative"},
        {"wait 1.5 frames\n", 1, "whole number"},
        {"wait until label Score = 3\n", 1, "expected a comparison"},
        {"wait until label Score == 3 timeout\n", 1, "expected seconds"},
        {"wait until sky is blue\n", 1, "expected a condition"},
        {"tap \"Go\n", 1, "not closed"},
        {"tap at 10\n", 1, "a y coordinate"},
        {"tap at ten 20\n", 1, "expected a coordinate"},
        {"drag Go over 2\n", 1, "\"to TARGET\" or \"by DX DY\""},
        {"key NoSuchKey\n", 1, "no key named \"NoSuchKey\""},
        {"assert field Go NoSuchType.x == 1\n", 1, "no component type named \"NoSuchType\""},
        {"assert field Go Label == 1\n", 1, "Type.field"},
        {"assert label Go matches \"(\"\n", 1, "the pattern after \"matches\" cannot be used: missing )"},
        {"assert label Go matches \"a{2222222222}\"\n", 1, "cannot be used: a repeat count goes up to 1000"},
        {"assert label Go matches \"x{3,1001}\"\n", 1, "cannot be used: a repeat count goes up to 1000"},
        {"assert label Go matches \"((a{1000}){1000}){1000}\"\n", 1, "cannot be used"},
        {"assert label Go matches (?=x)\n", 1, "cannot be used: invalid perl operator"},
        {"assert label at 1 2 == x\n", 1, "needs an object"},
        {"quit now\n", 1, "unexpected \"now\""},
        {"set speed 3\n", 1, "\"timeout\" or \"limit\""},
        {"assert field Go Slider.value == 1e999\n", 1, "finite"},
        {"screenshot\n", 1, "a file name"},
        {"finger wave 1 at 1 2\n", 1, "down, move, up, tap or drag"},
        {"finger down at 1 2\n", 1, "a finger id"},
        {"finger down -1 at 1 2\n", 1, "cannot be negative"},
        {"finger down 1.5 at 1 2\n", 1, "whole number"},
        {"finger up 1 at 3\n", 1, "a y coordinate"},
        {"finger drag Go\n", 1, "\"to TARGET\" or \"by DX DY\""},
        {"pinch at 1 2 to 100\n", 1, "from D0 to D1"},
        {"pinch at 1 2 from 100 200\n", 1, "to D1"},
        {"pinch at 1 2 from -5 to 200\n", 1, "cannot be negative"},
        {"pinch at 1 2 from 5 to 200 over\n", 1, "expected seconds"},
    };
    // Patterns and values of any length or depth are refused, never compiled or parsed deeply.
    const std::string longPattern = "assert label Go matches \"" + std::string(1001, 'a') + "\"\n";
    // 100000 open brackets would take a recursive parser as many calls deep and could exhaust the
    // stack, so the depth limit must act before the value is parsed.
    const std::string deepValue =
        "assert field Go Slider.value == " + std::string(100000, '[') + std::string(100000, ']') + "\n";
    // The cases keep bare pointers into the two strings above, which must outlive them.
    const Case hostile[] = {
        {longPattern.c_str(), 1, "cannot be used: it is longer than 1000 characters"},
        {deepValue.c_str(), 1, "a value nested deeper than 16 levels"},
    };
    for (const Case& c : hostile) {
        ScenarioParse p = parseScenario(c.text);
        EXPECT_FALSE(p.ok());
        // Trimmed, and without a trace of the script, so that a failure does not print 200000
        // brackets.
        EXPECT_NE(p.error.find(c.messageHas), std::string::npos) << p.error.substr(0, 200);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScenarioParse p = parseScenario(c.text);
        EXPECT_FALSE(p.ok());
        EXPECT_EQ(p.errorLine, c.line);
        EXPECT_NE(p.error.find(c.messageHas), std::string::npos) << p.error;
        // A parse that fails gives back no steps, not even the good ones before the bad line, as
        // with "tap Go" in the first case. A broken script therefore never runs halfway.
        EXPECT_TRUE(p.steps.empty());
    }
    // And the well-formed ones, with the values they carry.
    ScenarioParse ok = parseScenario(
        "tap \"Main Menu/Play\"\r\ndrag List by 0 -300 over 0.5\nhold at 50% 90% 1.5 game\nkey Return\nkey a\n"
        "wait 3 frames\nwait until field Box Label.color == [1, 0, 0, 1] timeout 4  # a comment\nscroll List -2\n");
    // The first line ends in a carriage return and a newline, which must not become part of the
    // name.
    ASSERT_TRUE(ok.ok()) << ok.error;
    ASSERT_EQ(ok.steps.size(), 8u);
    EXPECT_EQ(ok.steps[0].a.name, "Main Menu/Play");
    EXPECT_EQ(ok.steps[1].by, Vec2(0, -300));
    EXPECT_DOUBLE_EQ(ok.steps[1].seconds, 0.5);
    EXPECT_TRUE(ok.steps[2].a.percentX);
    // Percentages are stored as fractions: 90% becomes 0.9.
    EXPECT_FLOAT_EQ(ok.steps[2].a.point.y, 0.9f);
    EXPECT_EQ(ok.steps[2].clock, ScenarioStep::Clock::Game);
    EXPECT_EQ(ok.steps[3].key, SDLK_RETURN);
    EXPECT_EQ(ok.steps[4].key, SDLK_a);
    EXPECT_EQ(ok.steps[5].clock, ScenarioStep::Clock::Frames);
    // The value keeps its inner spaces and stops before the word "timeout"; the comment after that
    // is dropped.
    EXPECT_EQ(ok.steps[6].cond.value, Json::parse("[1, 0, 0, 1]"));
    EXPECT_EQ(*ok.steps[6].timeout, 4);
    EXPECT_EQ(ok.steps[6].line, 7);
}

TEST(ScenarioParseTest, Comparisons) {
    struct Case {
        Json found;
        const char* op;
        Json expected;
        bool result;
    };
    // Text that reads as a number is compared as one: "12" < "9" is false, though it would be true
    // letter by letter. Equality has a small tolerance, which lets 42.00001 equal 42 and the float
    // 0.1f equal the double 0.1, also inside arrays. Text that is no number, such as "x", fails an
    // ordering test.
    const Case cases[] = {
        {"42", "==", 42, true},          {"42.00001", "==", 42, true}, {"41", "==", 42, false},
        {"abc", "==", "abc", true},      {0.1f, "==", 0.1, true},      {"12", ">", 9, true},
        {"12", "<", "9", false},         {"x", ">", 1, false},         {"hello world", "contains", "lo w", true},
        {Json::array({1, 2}), "contains", 2, true}, {Json::array({1.0f, 0.5f}), "==", Json::array({1, 0.5}), true},
        {"Level 12", "matches", "^Level [0-9]+$", true}, {true, "==", true, true}, {true, "!=", false, true},
        {"", "==", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scenarioCompare(c.found, c.op, c.expected), c.result) << c.found.dump() << " " << c.op << " " << c.expected.dump();
    // A long text against a pattern that a backtracking matcher recurses on once per character.
    const std::string longText(1 << 20, 'a');
    // About a million characters: one nested call for each would overflow the stack.
    EXPECT_TRUE(scenarioCompare(longText, "matches", "^(a|b)*$"));
    // The final c rules out a match, and a backtracking matcher would try the huge number of ways
    // to split the run into ones and twos before giving up.
    EXPECT_FALSE(scenarioCompare(longText + "c", "matches", "^(a|aa)*$"));
}

TEST_F(AutomationTest, DumpHoldsTheTreeWithReflectedFields) {
    frames(1);
    OrderedJson d = Automation::dumpWorld();
    // Points into the dump, so the dump must stay unchanged and the loops must go by reference; a
    // copied node would leave it dangling.
    const OrderedJson* canvasNode = nullptr;
    for (const auto& s : d["scenes"])
        for (const auto& o : s["objects"])
            if (o["name"] == "Canvas") canvasNode = &o;
    ASSERT_NE(canvasNode, nullptr);
    // Panel is the first child because SetUp makes it first.
    const OrderedJson& panel = (*canvasNode)["children"][0];
    EXPECT_EQ(panel["name"], "Panel");
    bool sawStatus = false;
    for (const auto& k : panel["children"])
        if (k["name"] == "Status") {
            sawStatus = true;
            // Index 1, since the helper that makes the widget has already put a component at index
            // 0.
            EXPECT_EQ(k["components"][1]["type"], "Label");
            EXPECT_EQ(k["components"][1]["fields"]["text"], "idle");
            EXPECT_EQ(k["screenRect"].size(), 4u);
        }
    // Without this flag a missing Status node would skip the checks in the loop and the test would
    // still pass.
    EXPECT_TRUE(sawStatus);
    // References are written as paths.
    bool sawRef = false;
    for (const auto& k : panel["children"])
        if (k["name"] == "Name")
            for (const auto& c : k["components"])
                if (c["type"] == "TextField") {
                    sawRef = true;
                    // The reference is the one SetUp gave the text field, written as the full path
                    // from the canvas down.
                    EXPECT_EQ(c["fields"]["textLabel"]["object"], "Canvas/Panel/Name/NameText");
                }
    EXPECT_TRUE(sawRef);
}

}  // namespace
}  // namespace td
