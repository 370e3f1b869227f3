// The gallery, the dialogs and the example map on the editor scene itself, and the maps
// command's export, import and delete.
#include "editor/EditorFixture.h"

#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/UiSprite.h"
#include "engine/render/Image.h"
#include "game/editor/Dragger.h"
#include "game/editor/DragObjectMove.h"
#include "game/editor/EditorScene.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/MapGallery.h"
#include "game/editor/MapsCommand.h"
#include "game/editor/ObjectChildren.h"
#include "game/editor/UIPanelCreatMap.h"
#include "game/progress/LangPack.h"

namespace td::editortest {

namespace {

// A record with just these fields set; the others keep the defaults of LevelEditor, which the
// tests rely on, for instance for a best score of 0.
LevelEditor map(int32_t id, const std::string& name, bool canPlay = true) {
    LevelEditor r;
    r.id = id;
    r.name = name;
    r.canPlay = canPlay;
    return r;
}

// A test first writes its maps and then calls visit(), because the gallery is filled from the
// stored records when the scene is built. The pointers `gc` and `gallery` are null before that and
// are replaced by each further visit.
class Gallery : public EditorTest {
protected:
    GameEditorController* gc = nullptr;
    UIGirdLevel* gallery = nullptr;

    // English is fixed because the tests compare whole texts such as "Name: Three".
    void SetUp() override {
        EditorTest::SetUp();
        setLanguageOverride(Language::EN);
    }
    void TearDown() override {
        setLanguageOverride(std::nullopt);
        EditorTest::TearDown();
    }
    // The editor scene as a visit opens it (the example already written unless `example`).
    void visit(bool example = false) {
        // Marks the example as already written, so that the list holds only the test's own maps
        // and their ids and places can be foretold.
        if (!example) GameDataEditorMode::setIsLoadMapExample(1);
        World::get().newScene("editor");
        gc = buildEditor(*World::get().activeScene());
        ASSERT_NE(gc, nullptr);
        gallery = UIGirdLevel::instance;
        ASSERT_NE(gallery, nullptr);
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
    }
    float yOf(int32_t id) {
        // A map that is not listed gives a y far from any place in the list, so a comparison fails
        // plainly instead of crashing.
        UILevelGame* e = gallery->entryOf(id);
        return e ? e->transform()->localPosition().y : -99999.0f;
    }
    // The same dialog names a new map and renames the open one; which of the two happens depends
    // on how it was opened.
    UIPanelName* nameDialog() { return gallery->panelNameLevel->getComponent<UIPanelName>(); }
    void nameNewMap(const std::string& text) {
        // The text goes in after the dialog has opened and had a frame, so opening it cannot
        // overwrite the text. Yes then confirms it, and two more frames let the palette take over.
        gallery->OnClickNewLevel();
        frames(1);
        nameDialog()->inputField->setText(text);
        nameDialog()->OnClickYesButton();
        frames(2);
    }
};

}  // namespace

TEST_F(Gallery, ListsNewestFirstAtItsPlacesWithTheScrollRange) {
    GameDataEditorMode::WriteLevelEditorData({map(1, "One"), map(2, "Two"), map(3, "Three")});
    // Deleted before the visit, so map 2 gets no entry and leaves no gap: the list is built from
    // the two that remain.
    GameDataEditorMode::MarkMapDeleted(2);
    visit();
    ASSERT_EQ(gallery->listLevel.size(), 2u);
    // The newest entry stands at y 320 and each older one 335 lower, so map 1 is at 320 - 335 =
    // -15.
    EXPECT_EQ(yOf(3), 320);
    EXPECT_EQ(yOf(1), -15);
    // The scroll range grows by 335 per entry: two entries give 670. The end marker sits that far
    // below the first place, at -350.
    EXPECT_EQ(gallery->draggerScrollRect->limitDown, 670);
    EXPECT_EQ(gallery->finalList->transform()->localPosition().y, 320 - 670);
    EXPECT_EQ(gallery->listLevelPos->transform()->localPosition(), Vec3(0, -70, 0));
    UILevelGame* e = gallery->entryOf(3);
    EXPECT_EQ(e->nameLevel->text, "Name: Three");
    EXPECT_EQ(e->scoreLevel->text, "Best Score: 0");
}

TEST_F(Gallery, AMapThatCannotBePlayedHasADimmedPlayButtonAndDoesNotStart) {
    GameDataEditorMode::WriteLevelEditorData({map(1, "Fine"), map(2, "Overlaps", false)});
    visit();
    UILevelGame* bad = gallery->entryOf(2);
    EXPECT_FALSE(bad->canPlay);
    // Dimmed by alpha alone, to 150 of 255 or about 0.59; the button of a playable map stays at 1.
    EXPECT_NEAR(bad->imageBtn->color.a, 150.0f / 255.0f, 1e-4);
    EXPECT_EQ(gallery->entryOf(1)->imageBtn->color.a, 1);
    // Zero before the click, so a start that stored the map's id, 2, would show.
    GameDataEditorMode::id_level_current = 0;
    bad->OnClickPlayLevel();
    EXPECT_EQ(GameDataEditorMode::id_level_current, 0);
}

TEST_F(Gallery, NamingANewMapTrimsItTakesTheNextIdAndOpensIt) {
    visit();
    // The counter holds the id for the next map: the new one gets 7 and the counter moves on to 8.
    GameDataEditorMode::setLevelCurrent(7);
    nameNewMap("  Bridge  ");
    const auto list = GameDataEditorMode::GetLevelEditor();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Bridge");
    EXPECT_EQ(list[0].id, 7);
    EXPECT_TRUE(list[0].canPlay);
    EXPECT_EQ(GameDataEditorMode::levelCurrent(), 8);
    EXPECT_EQ(gc->idLevelCurrent, 7);
    EXPECT_EQ(gc->nameLevelCurrent, "Bridge");
    // Confirming the name leaves the gallery and shows the palette, with the controller already on
    // the new map.
    EXPECT_FALSE(gallery->gameObject()->activeSelf());
    EXPECT_TRUE(UIMainGame::instance->panelCreateMap->activeSelf());
}

TEST_F(Gallery, ABlankNameIsNoNameAndABlankRenameKeepsTheName) {
    visit();
    // Blanks are trimmed first, so three spaces count as an empty name.
    nameNewMap("   ");
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor().at(0).name, "No Name");
    // Renaming from the palette keeps every other field.
    LevelEditor stored = GameDataEditorMode::GetLevelEditor().at(0);
    // Values unlike those of a fresh map, so that a rename which wrote a new record instead of
    // changing the stored one would lose them and fail the comparison at the end.
    stored.posDoll = {3, 4, 0};
    stored.posCamera = {3, 4, -10};
    stored.doll = ObjectDoll::Doll5;
    stored.bestScore = 4321;
    stored.canPlay = false;
    GameDataEditorMode::WriteLevelEditor(stored);
    // Shown directly and not through OnClickNewLevel, so Yes renames the open map instead of
    // making another.
    ui::setShown(nameDialog()->gameObject(), true);
    nameDialog()->inputField->setText("  ");
    nameDialog()->OnClickYesButton();
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor().at(0).name, "No Name");
    EXPECT_EQ(gc->nameLevelCurrent, "No Name");
    ui::setShown(nameDialog()->gameObject(), true);
    nameDialog()->inputField->setText("Canyon Run ");
    nameDialog()->OnClickYesButton();
    LevelEditor renamed = GameDataEditorMode::GetLevelEditor().at(0);
    EXPECT_EQ(renamed.name, "Canyon Run");
    // With the names made equal, one comparison of the records covers every other field.
    renamed.name = stored.name;
    EXPECT_EQ(renamed, stored);
    EXPECT_EQ(gc->nameLevelCurrent, "Canyon Run");
}

TEST_F(Gallery, DeletingSlidesOnlyTheOlderEntryUpAndLeavesATombstone) {
    GameDataEditorMode::WriteLevelEditorData({map(1, "A"), map(2, "B"), map(3, "C")});
    // The files that belong to map 2, found by the id in their names; the deletion must remove
    // both.
    write("LevelEditorMap2.json", R"({"Items":[]})");
    write("ScreenShotLevel2.png", "png");
    visit();
    gallery->entryOf(2)->OnClickDeleteLevel();
    frames(40);  // the slide's tween
    EXPECT_EQ(gallery->entryOf(2), nullptr);
    EXPECT_EQ(yOf(3), 320);
    // As the third entry, map 1 stood at 320 - 2 * 335 = -350; it moves up by one place of 335 to
    // -15. Map 3, above the gap, stays where it was.
    EXPECT_NEAR(yOf(1), -350 + 335, 1e-3);
    EXPECT_EQ(gallery->draggerScrollRect->limitDown, 670);
    EXPECT_FALSE(exists("LevelEditorMap2.json"));
    EXPECT_FALSE(exists("ScreenShotLevel2.png"));
    const auto list = GameDataEditorMode::GetLevelEditor();
    // Still three records: the deleted one keeps its id and name but is marked deleted and not
    // playable.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[1].isDelete);
    EXPECT_FALSE(list[1].canPlay);
    EXPECT_EQ(list[1].name, "B");
}

TEST_F(Gallery, EditingHandsTheStoredNameToTheEditor) {
    GameDataEditorMode::WriteLevelEditorData({map(4, "Bridge")});
    visit();
    UILevelGame* e = gallery->entryOf(4);
    EXPECT_EQ(e->nameLevel->text, "Name: Bridge");
    e->OnClickEditLevel();
    frames(1);
    // The bare name from the record; the label's text with its "Name: " in front must not end up
    // here, or the next save would store it.
    EXPECT_EQ(gc->nameLevelCurrent, "Bridge");
    EXPECT_EQ(gc->idLevelCurrent, 4);
    EXPECT_EQ(GameDataEditorMode::id_level_current, 4);
}

TEST_F(Gallery, TheFinishedDialogOffersPlayOnlyWithoutOverlaps) {
    GameDataEditorMode::WriteLevelEditorData({map(1, "Pair")});
    visit();
    gallery->entryOf(1)->OnClickEditLevel();
    frames(1);
    UIPanelMapName* done = UIMainGame::instance->panelNameMap->getComponent<UIPanelMapName>();
    gc->CreatItem(2);
    gc->CreatItem(2);  // on top of the first
    // Overlaps are reported by frames, so the dialog is shown only after a few have run.
    frames(3);
    ui::setShown(done->gameObject(), true);
    // The dialog decides when it is shown, which is why it is hidden and shown again after the
    // overlap has been cleared.
    EXPECT_FALSE(done->play);
    EXPECT_FALSE(done->btnPlay->activeSelf());
    EXPECT_TRUE(done->btnNonePlay->activeSelf());
    EXPECT_TRUE(done->warningLabel->activeSelf());
    ui::setShown(done->gameObject(), false);
    // Removes the selected item, which is the second one, as a new item is selected on creation.
    gc->DeleteItem();
    frames(2);
    // The doll counts for overlaps too; it is put far from the remaining item so that nothing is
    // left touching.
    gc->doll()->transform()->setPosition({-30, 30, 0});
    frames(2);
    ui::setShown(done->gameObject(), true);
    EXPECT_TRUE(done->play);
    EXPECT_TRUE(done->btnPlay->activeSelf());
    EXPECT_EQ(done->nameMap->text, "Pair");
}

TEST_F(Gallery, TheExampleIsWrittenOnceAsMapOneWithoutOverlaps) {
    // The load mark is not set here, so this visit acts as the first one in a fresh folder.
    visit(true);
    const auto list = GameDataEditorMode::GetLevelEditor();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_TRUE(list[0].canPlay);
    EXPECT_EQ(list[0].bestScore, 0);
    EXPECT_EQ(GameDataEditorMode::levelCurrent(), 2);
    EXPECT_EQ(GameDataEditorMode::isLoadMapExample(), 1);
    EXPECT_NE(gallery->entryOf(1), nullptr);  // listed on the very first visit
    const auto objects = GameDataEditorMode::GetLevelEditorMap(1);
    ASSERT_GE(objects.size(), 12u);
    // The ids run from 1 without gaps in the order of the records, as if the objects had been
    // placed one after another.
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i].idObject, static_cast<int32_t>(i + 1));
    // Opened in the editor, nothing overlaps: as playable as it claims.
    gallery->entryOf(1)->OnClickEditLevel();
    frames(3);
    // Equal counts mean that every record of the example became an object, none being skipped as
    // unknown or deleted.
    EXPECT_EQ(gc->map_current.size(), objects.size());
    EXPECT_FALSE(gc->GetFlagCollider());
    // The player's first map is 2; a later visit writes no second example, even after a delete.
    UIMainGame::instance->PanelGridLevelActive();
    frames(1);
    nameNewMap("Mine");
    EXPECT_EQ(gc->idLevelCurrent, 2);
    GameDataEditorMode::MarkMapDeleted(1);
    // Only the world is thrown away; the data folder and the preferences stay, as between two
    // visits by a player.
    World::get().reset();
    visit(true);
    // The two records are the tombstone of the example and "Mine"; a third would be an example
    // written again.
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor().size(), 2u);
}

TEST_F(Gallery, MapsAlreadyInAFreshFolderAreNotJoinedByTheExample) {
    GameDataEditorMode::WriteLevelEditorData({map(1, "Hand"), map(2, "Made")});
    // The load mark is still unset here, so it is the stored maps alone that keep the example
    // away.
    visit(true);
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor().size(), 2u);
    EXPECT_EQ(yOf(2), 320);
    EXPECT_EQ(yOf(1), -15);
    // A new map goes above the stored ones, whatever the key said.
    nameNewMap("Third");
    // The highest stored id is 2, so the new map gets 3, and neither of the two is overwritten.
    EXPECT_EQ(gc->idLevelCurrent, 3);
}

TEST_F(Gallery, ReturningFromAPlayedMapReopensItOnThePalette) {
    GameDataEditorMode::WriteLevelEditorData({map(2, "Back")});
    // Both values must be in place before the visit, since building the scene reads them: the flag
    // asks for a reopening, the id tells which map.
    GameDataEditorMode::id_level_current = 2;
    GameDataEditorMode::isBackToLevelCurrent = true;
    visit();
    // The flag works once; left set, it would skip the gallery on the next visit as well.
    EXPECT_FALSE(GameDataEditorMode::isBackToLevelCurrent);
    EXPECT_EQ(gc->idLevelCurrent, 2);
    EXPECT_EQ(gc->nameLevelCurrent, "Back");
    EXPECT_TRUE(UIMainGame::instance->panelCreateMap->activeSelf());
    EXPECT_FALSE(gallery->gameObject()->activeSelf());
}

// ---------------- sharing ----------------

using Sharing = EditorTest;

TEST_F(Sharing, AnExportedMapImportsAsANewMapWithItsObjectsAndThumbnail) {
    LevelEditor m = map(3, "Shared");
    m.bestScore = 999;
    m.doll = ObjectDoll::Doll3;
    m.posDoll = {-4, 22, 0};
    GameDataEditorMode::WriteLevelEditor(m);
    ObjectMapInfo saw;
    saw.idObject = 1;
    saw.idClassified = 6;
    saw.isExist = true;
    saw.objectmap = ObjectMap::ONLY_SCALE;
    saw.posObject = {2, 12, 0};
    saw.scaleObject = {1.5f, 1.5f, 1};
    saw.sawRotate = -1;
    // A deleted object goes along with the saw, to show that the import keeps tombstones and with
    // them the count of used object ids.
    GameDataEditorMode::WriteLevelEditorMapData({saw, ObjectMapInfo::tombstone(2)}, 3);
    Image png(250, 250);
    // The picture is saved in a step of its own. Its empty object list must leave the two records
    // written above in place, since both are expected in the imported copy.
    GameDataEditorMode::Save thumb(3);
    thumb.objects({});
    thumb.thumbnail(png.encodePNG());
    ASSERT_TRUE(thumb.commit());

    std::string error;
    const std::string doc = exportMap(3, error);
    ASSERT_FALSE(doc.empty()) << error;
    const int32_t id = importMap(doc, error);
    // The import returns the id of the new map, one above the highest stored id, 3; the original
    // is left alone. A refused document gives 0.
    ASSERT_EQ(id, 4) << error;
    const auto list = GameDataEditorMode::GetLevelEditor();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Shared");
    EXPECT_EQ(list[1].doll, ObjectDoll::Doll3);
    EXPECT_EQ(list[1].posDoll, Vec3(-4, 22, 0));
    EXPECT_EQ(list[1].bestScore, 0);  // the importer has not played it yet
    const MapObjects objs = GameDataEditorMode::ReadLevelEditorMap(4);
    ASSERT_EQ(objs.records.size(), 2u);
    EXPECT_EQ(objs.records[0], saw);
    // The tombstone with id 2 counts, so the next free id is 3; counting the saw alone would give
    // 2 and reuse the id of a deleted object.
    EXPECT_EQ(objs.nextObjectId, 3);
    EXPECT_EQ(read("ScreenShotLevel4.png"), read("ScreenShotLevel3.png"));
    EXPECT_EQ(GameDataEditorMode::levelCurrent(), 5);
    const auto summaries = listMaps();
    ASSERT_EQ(summaries.size(), 2u);
    // The tombstone is left out of this count, although it is one of the two stored records.
    EXPECT_EQ(summaries[1].objects, 1);
    // Also gives the comparison of the pictures its weight: read() returns an empty text for a
    // missing file, so two missing files would compare equal.
    EXPECT_TRUE(summaries[1].thumbnail);
    // The imported map has the highest id and so takes the top place of the gallery.
    EXPECT_EQ(summaries[1].galleryY, 320);
}

TEST_F(Sharing, AnItemThisVersionLacksCountsAsSkippedAndStaysOutOfTheExport) {
    // As a map from a later version (or written by hand) would hold it: the game skips the
    // unknown item in play, so the list counts it as skipped and the export leaves it out.
    GameDataEditorMode::WriteLevelEditor(map(1, "Later"));
    // Three kinds of record: a known item, an unknown one and a deleted one. The first counts as
    // an object, the second as skipped, the third as neither.
    write("LevelEditorMap1.json", R"({"Items":[{"idObject":1,"idClassified":2,"isExist":true},
        {"idObject":2,"idClassified":99,"isExist":true},{"idObject":3,"isExist":false}]})");
    const auto summaries = listMaps();
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].objects, 1);
    EXPECT_EQ(summaries[0].skipped, 1);
    // The highest id in the file is 3, on the deleted record, so the next one is 4.
    EXPECT_EQ(summaries[0].nextObjectId, 4);
    std::string error;
    const std::string doc = exportMap(1, error);
    EXPECT_EQ(doc.find("\"idClassified\":99"), std::string::npos);
    // An import refuses unknown items, so this succeeds only because the export has left item 99
    // out.
    EXPECT_EQ(importMap(doc, error), 2) << error;
}

TEST_F(Sharing, ABadFileIsRefusedNamingWhatIsWrongAndWritesNothing) {
    const std::string good = R"({"format":"tumbledoll map","version":1,"map":{"name":"x"},"objects":[]})";
    std::string error;
    // `says` is a part of the message that the refusal must contain. Apart from the first two
    // texts and the foreign format, each case has the right format name and spoils something else,
    // so a check that comes too early would show up as the wrong message.
    struct Case {
        std::string text, says;
    } cases[] = {
        {"not json", "the file is not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"format":"other","version":1})", "not a shared map"},
        {R"({"format":"tumbledoll map","version":9,"map":{},"objects":[]})", "version"},
        {R"({"format":"tumbledoll map","version":1,"map":{"name":7},"objects":[]})", "\"name\" is not a text"},
        {R"({"format":"tumbledoll map","version":1,"map":{"name":"a\u0007b"},"objects":[]})", "control characters"},
        {R"({"format":"tumbledoll map","version":1,"map":{"doll":40},"objects":[]})", "doll 40"},
        {R"({"format":"tumbledoll map","version":1,"map":{},"objects":[{"idObject":1,"idClassified":77,"isExist":true}]})",
         "object record 1: item id 77 is unknown"},
        {R"({"format":"tumbledoll map","version":1,"map":{},"objects":[{"idObject":1,"isExist":true,"posObject":{"x":1e30,"y":0,"z":0}}]})",
         "position"},
        {R"({"format":"tumbledoll map","version":1,"map":{},"objects":[{"idObject":1},{"idObject":1}]})", "repeated"},
        {R"({"format":"tumbledoll map","version":1,"map":{},"objects":[],"thumbnail":"####"})", "base64"},
        {R"({"format":"tumbledoll map","version":1,"map":{},"objects":[],"thumbnail":"aGVsbG8="})", "not a PNG"},
        {std::string(R"({"format":"tumbledoll map","version":1,"map":{},"objects":[)") + std::string(40, '[') +
             std::string(40, ']') + "]}",
         "nested"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message left from the one before cannot pass for this one.
        error.clear();
        EXPECT_EQ(importMap(c.text, error), 0) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
    // Checked after all refusals and before the good import, so a single record written by any of
    // them would be seen.
    EXPECT_TRUE(GameDataEditorMode::GetLevelEditor().empty());
    // The plain document is accepted, so the refusals above come from what was spoiled. Its id is
    // 1: the failed imports used up none.
    EXPECT_EQ(importMap(good, error), 1) << error;
}

TEST_F(Sharing, DeletingFromTheCommandLineKeepsATombstone) {
    GameDataEditorMode::WriteLevelEditorData({map(1, "A"), map(2, "B")});
    write("LevelEditorMap2.json", R"({"Items":[]})");
    EXPECT_TRUE(deleteMap(2));
    // False for a map already deleted, and below for an id that was never stored; true means that
    // this very call deleted something.
    EXPECT_FALSE(deleteMap(2));
    EXPECT_FALSE(deleteMap(9));
    EXPECT_FALSE(exists("LevelEditorMap2.json"));
    // The list for the player leaves the deleted map out, while the stored records still hold
    // both.
    EXPECT_EQ(listMaps().size(), 1u);
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor().size(), 2u);
}

}  // namespace td::editortest
