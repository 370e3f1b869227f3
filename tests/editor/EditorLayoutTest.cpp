// The editor's screens at the window sizes players have (a 16:9 laptop, a full-HD monitor, a
// tall phone, a 4:3 tablet) in all five languages: no shown button covers another or leaves
// the screen, and every caption is a language key whose text fits its place (captions may
// shrink to half their size, no further).
#include "editor/EditorFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Dialog.h"
#include "game/editor/EditorScene.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/UIPanelCreatMap.h"
#include "game/progress/LangPack.h"
#include "game/progress/LangText.h"

namespace td::editortest {

namespace {

// Edges that touch, or that intrude by no more than half a unit, do not count, so rounding in the
// layout raises no false alarm. Both axes must intrude: with a 100 wide button at x 0, a neighbour
// at 99.6 passes, while one at 99.4 overlaps if their heights meet too.
bool overlap(const Rect& a, const Rect& b) {
    return a.x + 0.5f < b.x + b.w && b.x + 0.5f < a.x + a.w && a.y + 0.5f < b.y + b.h && b.y + 0.5f < a.y + a.h;
}
// Strict: the walk starts at the parent of `b`, so an object is not its own ancestor, and it ends
// at the root, whose parent is null.
bool ancestor(const GameObject* a, const GameObject* b) {
    for (Transform* t = b->transform()->parent(); t; t = t->parent())
        if (t->gameObject() == a) return true;
    return false;
}
// Inside a scroll view only what shows counts; the list scrolls.
bool inList(const GameObject* g) {
    // Matched by prefix, because the lists name their holders differently, such as ContentItem and
    // ContentRagling. A Content object itself is not in the list unless another one lies above it.
    for (Transform* t = g->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->name.rfind("Content", 0) == 0) return true;
    return false;
}

// One run of the suite: a window size in pixels and the language shown in it.
struct Case {
    Vec2 screen;
    Language lang;
};

// EditorTest brings the scratch folder and preferences, WithParamInterface brings GetParam(). Each
// case builds the whole editor anew, so nothing laid out for one size is measured at another.
class EditorLayoutTest : public EditorTest, public ::testing::WithParamInterface<Case> {
protected:
    // The language and the screen size are set before the scene is built, so that building and the
    // first frames already see them. The test bodies expect an open map and the palette, which is
    // why a new map is made here. A failed ASSERT in here skips the body, but TearDown still runs.
    void SetUp() override {
        EditorTest::SetUp();
        setLanguageOverride(GetParam().lang);
        Canvas::setScreenSizeOverride(GetParam().screen);
        World::get().newScene("editor");
        ASSERT_NE(buildEditor(*World::get().activeScene()), nullptr);
        frames(3);
        openNewMapFromGallery();
        frames(3);
    }
    // Both overrides live outside the fixture and would otherwise carry over into the next test of
    // the process.
    void TearDown() override {
        Canvas::setScreenSizeOverride(std::nullopt);
        setLanguageOverride(std::nullopt);
        EditorTest::TearDown();
    }
    // Steps the world by a fixed sixtieth of a second, so waits do not depend on the machine: 40
    // frames are two thirds of a second of game time.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
    }
    // The prefix of every failure message, for example the language code followed by "1280x720
    // gallery", to tell which of the many cases broke.
    std::string what(const char* state) const {
        return std::string(languageCode(GetParam().lang)) + " " + std::to_string(int(GetParam().screen.x)) + "x" +
               std::to_string(int(GetParam().screen.y)) + " " + state;
    }
    // `dataLabels`: labels that show the player's data (a map's name), not a caption.
    void expectTidy(GameObject* root, const std::string& state, const std::vector<std::string>& dataLabels = {}) {
        const Vec2 screen = GetParam().screen;
        std::vector<std::pair<GameObject*, Rect>> controls;
        // Only shown buttons outside the scrolling lists are gathered; their rectangles are taken
        // once, so no frame may run between here and the comparisons.
        for (Button* b : root->getComponentsInChildren<Button>())
            if (auto* w = b->getComponent<Widget>(); w && w->isShown() && !inList(b->gameObject()))
                controls.push_back({b->gameObject(), w->screenRect()});
        // Without this, a wrong root or a hidden panel would pass, as the loops below would have
        // nothing to check.
        EXPECT_FALSE(controls.empty()) << state;
        for (size_t i = 0; i < controls.size(); ++i) {
            const Rect& r = controls[i].second;
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen.x + 0.5f && r.y + r.h <= screen.y + 0.5f)
                << state << ": " << controls[i].first->path() << " leaves the screen";
            // Starting at i + 1 compares each pair once and no button with itself.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                // A button nested in another lies on it by design, so such pairs are left out in
                // either direction.
                if (ancestor(controls[i].first, controls[j].first) || ancestor(controls[j].first, controls[i].first))
                    continue;
                EXPECT_FALSE(overlap(r, controls[j].second))
                    << state << ": " << controls[i].first->path() << " covers " << controls[j].first->path();
            }
        }
        int captions = 0;
        float widest = 0;
        for (Label* l : root->getComponentsInChildren<Label>()) {
            auto* w = l->getComponent<Widget>();
            if (!w || !w->isShown()) continue;
            // A data label skips every check below and is not counted as a caption either.
            if (std::find(dataLabels.begin(), dataLabels.end(), l->gameObject()->name) != dataLabels.end()) continue;
            ++captions;
            widest = std::max(widest, l->preferredSize().x);
            EXPECT_NE(l->getComponent<LangText>(), nullptr) << state << ": " << l->gameObject()->path() << " has no key";
            EXPECT_FALSE(l->getText().empty()) << state << ": " << l->gameObject()->path();
            // Half size is the smallest allowed, so the text may want twice the width of its
            // place, plus one unit for rounding: a label 100 wide takes a text of up to 201.
            EXPECT_LE(l->preferredSize().x, w->rectSize().x * 2 + 1)
                << state << ": " << l->gameObject()->path() << " \"" << l->getText() << "\" does not fit";
        }
        EXPECT_GE(captions, 3) << state;
        EXPECT_GT(widest, 0) << state;  // the texts were measured
    }
};

}  // namespace

TEST_P(EditorLayoutTest, ThePaletteAndTheBonusPanelFitEverySizeAndLanguage) {
    UIPanelCreatMap* palette = UIPanelCreatMap::instance;
    ASSERT_NE(palette, nullptr);
    GameObject* root = palette->gameObject();
    GameEditorController::instate->CreatItem(6);  // a saw: every selection button shows
    // Switched on by hand, so that the warning takes up its place whether or not an overlap was
    // reported.
    palette->warningOverlap->setActive(true);
    frames(2);
    expectTidy(root, what("lists closed"));
    // Each Tab gets 40 frames before the next step, so the layout is measured at rest and not on
    // its way.
    palette->Tab();
    frames(40);
    palette->Tab();
    frames(40);
    expectTidy(root, what("both lists open"));
    UIMainGame* m = UIMainGame::instance;
    ASSERT_TRUE(m && m->panelBonusItem);
    m->panelBonusItem->setActive(true);
    frames(30);
    expectTidy(m->panelBonusItem.get(), what("bonus items"));
}

TEST_P(EditorLayoutTest, TheGalleryAndTheMapDialogsFitEverySizeAndLanguage) {
    UIMainGame* m = UIMainGame::instance;
    ASSERT_NE(m, nullptr);
    // A second map with a long name in the gallery, the first still open on the palette.
    LevelEditor other;
    other.id = GameDataEditorMode::nextMapId();
    other.name = "A very long map name indeed";
    // Stored before the gallery is shown, so that the long name is among the entries measured.
    GameDataEditorMode::WriteLevelEditor(other);
    m->PanelGridLevelActive();
    frames(3);
    // Object names, not texts: these labels hold map names, scores or typed text, which have no
    // language key.
    const std::vector<std::string> data = {"NameLevel", "ScoreLevel", "NameMap", "Text"};
    expectTidy(m->panelGridLevel.get(), what("gallery"), data);
    m->PanelCreatMapActive();
    // Two items made without moving the first lie on top of each other; the frames after let the
    // overlap be reported before the dialog opens.
    GameEditorController::instate->CreatItem(2);
    GameEditorController::instate->CreatItem(2);
    frames(3);
    ui::setShown(m->panelNameMap.get(), true);
    frames(30);
    expectTidy(m->panelNameMap.get(), what("finished map, overlapping"), data);
    ui::setShown(m->panelNameMap.get(), false);
    ui::setShown(m->panelName.get(), true);
    frames(30);
    expectTidy(m->panelName.get(), what("name dialog"), data);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EditorLayoutTest,
    ::testing::ValuesIn([] {
        std::vector<Case> cases;
        // Four sizes by five languages make 20 cases.
        for (Vec2 s : {Vec2(1280, 720), Vec2(1920, 1080), Vec2(2340, 1080), Vec2(1024, 768)})
            for (Language l : {Language::EN, Language::RU, Language::DE, Language::ES, Language::IT}) cases.push_back({s, l});
        return cases;
    }()),
    [](const ::testing::TestParamInfo<Case>& i) {
        // Google Test allows only letters, digits and underscores in a parameter name and wants
        // each one unique, hence the underscore here where the messages use a space.
        return std::string(languageCode(i.param.lang)) + "_" + std::to_string(int(i.param.screen.x)) + "x" +
               std::to_string(int(i.param.screen.y));
    });

}  // namespace td::editortest
