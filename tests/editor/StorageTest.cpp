// The saved-map files: formats, numbering, write-or-replace, and what happens to files
// and records that cannot be used.
#include "engine/base/Log.h"
#include "editor/EditorFixture.h"

namespace td::editortest {

namespace {

// Checks the saved-map store from both sides: records go in through GameDataEditorMode and the raw
// text is compared, or text is written by hand and the parsed records are compared.
// LevelEditor.json lists the maps, LevelEditorMap<id>.json holds one map's objects and
// LevelItemPlusEditor.json the bonus flags. Files whose structure or types are wrong are set aside
// whole, while single records with unusable values are skipped or mended. The last tests cover a
// save that stages several files and makes them current through a commit mark, including recovery
// after it was cut short.
ObjectMapInfo object(int32_t id, int32_t item, Vec3 pos) {
    ObjectMapInfo o;
    o.idObject = id;
    o.idClassified = item;
    o.isExist = true;
    o.objectmap = ObjectMap::BOTH_SCALE_ROTATE;
    o.posObject = pos;
    o.scaleObject = {1, 1, 1};
    o.sawRotate = 1;
    o.quatRotate = -1;
    return o;
}

LevelEditor level(int32_t id, const std::string& name) {
    LevelEditor l;
    l.id = id;
    l.name = name;
    l.canPlay = true;
    return l;
}

}  // namespace

using Storage = EditorTest;

TEST_F(Storage, NothingStoredReadsEmptyAndDeletingAMissingMapDoesNothing) {
    EXPECT_TRUE(GameDataEditorMode::GetLevelEditor().empty());
    EXPECT_TRUE(GameDataEditorMode::GetLevelEditorMap(5).empty());
    EXPECT_TRUE(GameDataEditorMode::GetLevelItemPlusEditor().empty());
    // Object ids start at 1 for a map that has no file yet.
    EXPECT_EQ(GameDataEditorMode::ReadLevelEditorMap(5).nextObjectId, 1);
    GameDataEditorMode::DeleteLevelEditorData(5);
    EXPECT_EQ(GameDataEditorMode::levelCurrent(), 1);
    EXPECT_EQ(GameDataEditorMode::isLoadMapExample(), 0);
    EXPECT_TRUE(filesStarting("").size() <= 3);  // only the store's own files
}

TEST_F(Storage, MapListIsCompactInFieldOrderAndReplacesInPlace) {
    // Only the id is set, so the text below also pins the default of every other field.
    LevelEditor fresh;
    fresh.id = 3;
    ASSERT_TRUE(GameDataEditorMode::WriteLevelEditor(fresh));
    // Compared as raw text, since reading it back would not notice a changed key order, added
    // blanks or 0 written instead of 0.0.
    EXPECT_EQ(read("LevelEditor.json"),
              R"({"Items":[{"id":3,"isDelete":false,"name":"","bestScore":0,"doll":0,"canPlay":false,)"
              R"("posDoll":{"x":0.0,"y":20.0,"z":0.0},"posCamera":{"x":0.0,"y":20.0,"z":-10.0}}]})");
    ASSERT_TRUE(GameDataEditorMode::WriteLevelEditor(level(7, "Other")));
    LevelEditor again = level(3, "Bridge");
    // Too large for 32 bits, so a narrower type anywhere on the way to the file and back would
    // show up in the comparison with list[0].
    again.bestScore = 1234567890123;
    again.doll = ObjectDoll::Doll4;
    again.posDoll = {0.1f, -2.5f, 0};
    ASSERT_TRUE(GameDataEditorMode::WriteLevelEditor(again));
    const auto list = GameDataEditorMode::GetLevelEditor();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], again);  // kept its place, every field exact (0.1f too)
    EXPECT_EQ(list[1].name, "Other");
    // The float is written as the short text 0.1, which reads back to the same float. Widened to
    // double first it would come out as 0.10000000149 and so on.
    EXPECT_NE(read("LevelEditor.json").find(R"("posDoll":{"x":0.1,"y":-2.5,"z":0.0})"), std::string::npos);
}

TEST_F(Storage, ObjectIdsAndTombstones) {
    for (int32_t id : {1, 2, 3}) ASSERT_TRUE(GameDataEditorMode::WriteLevelMapEditor(object(id, 2, {1.0f * id, 0, 0}), 4));
    // Deleting an object replaces its record and does not remove it: three records remain, and the
    // tombstone keeps the place and id of object 2.
    ASSERT_TRUE(GameDataEditorMode::WriteLevelMapEditor(ObjectMapInfo::tombstone(2), 4));
    const MapObjects m = GameDataEditorMode::ReadLevelEditorMap(4);
    ASSERT_EQ(m.records.size(), 3u);
    EXPECT_FALSE(m.records[1].isExist);
    EXPECT_EQ(m.records[1].posObject, Vec3(0, 0, 0));
    EXPECT_EQ(m.records[1].scaleObject, Vec3(0, 0, 0));
    EXPECT_EQ(m.records[2], object(3, 2, {3, 0, 0}));
    // One above the highest id in the file, 3 + 1.
    EXPECT_EQ(m.nextObjectId, 4);
    const std::string text = read("LevelEditorMap4.json");
    // rfind with position 0 can only match at the start, so this is a prefix test. The transform
    // type is stored as its number, 3 here and 0 in the tombstone.
    EXPECT_EQ(text.rfind(R"({"Items":[{"idObject":1,"idClassified":2,"isExist":true,"objectmap":3,"posObject":)", 0), 0u);
    EXPECT_NE(text.find(R"({"idObject":2,"idClassified":0,"isExist":false,"objectmap":0,"posObject":{"x":0.0,)"),
              std::string::npos);
}

TEST_F(Storage, NextObjectIdNeverReusesAnIdOfAHandWrittenFile) {
    // Ids 1, 2 and 7: counting records alone would give 4, 5, 6 and then 7 again.
    write("LevelEditorMap2.json", R"({"Items":[{"idObject":1,"isExist":true},{"idObject":2,"isExist":false},
        {"idObject":7,"isExist":true}]})");
    // The highest id counts, not the number of records: 7 + 1 = 8.
    EXPECT_EQ(GameDataEditorMode::ReadLevelEditorMap(2).nextObjectId, 8);
    write("LevelEditorMap3.json", R"({"Items":[{"idObject":1,"isExist":true},{"idObject":2,"isExist":false}]})");
    // The tombstone's id 2 counts as used, so the answer is 3 and the deleted object's id is not
    // handed out again.
    EXPECT_EQ(GameDataEditorMode::ReadLevelEditorMap(3).nextObjectId, 3);
}

TEST_F(Storage, NewMapIdsStayAboveMapsTheKeyDoesNotKnow) {
    EXPECT_EQ(GameDataEditorMode::nextMapId(), 1);
    write("LevelEditor.json", R"({"Items":[{"id":1},{"id":2,"isDelete":true},{"id":3}]})");
    // The stored key is still at its start value 1, so the list decides: highest id 3 gives 4. The
    // map marked as deleted keeps its id as well.
    EXPECT_EQ(GameDataEditorMode::nextMapId(), 4);
    GameDataEditorMode::setLevelCurrent(9);
    // The key already holds the next id to give, so 9 comes back as it is and not as 10. It wins
    // here because the list alone would give 4.
    EXPECT_EQ(GameDataEditorMode::nextMapId(), 9);
}

TEST_F(Storage, HandWrittenFilesInTheFormatRead) {
    // Blanks and line breaks, keys in another order, unknown keys, whole numbers with a
    // fraction part, keys left out (an existing object without a scale is at scale 1).
    write("LevelEditor.json", R"({ "Items": [
        { "name": "Hand", "id": 2, "canPlay": true, "doll": 3.0, "posDoll": {"x": -4, "y": 7.5}, "colour": "red" } ] })");
    write("LevelEditorMap2.json", R"({"Items": [
        {"idObject": 1, "idClassified": 6, "isExist": true, "posObject": {"x": 3, "y": 1, "z": 0}, "sawRotate": -1},
        {"idObject": 2, "idClassified": 0, "isExist": true, "scaleObject": {"x": 2.5, "y": 1, "z": 1}}]})");
    const auto list = GameDataEditorMode::GetLevelEditor();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Hand");
    EXPECT_EQ(list[0].doll, ObjectDoll::Doll3);
    // A component missing from a vector that is present reads as 0; a vector missing altogether,
    // like posCamera below, takes the record's default.
    EXPECT_EQ(list[0].posDoll, Vec3(-4, 7.5f, 0));
    EXPECT_EQ(list[0].posCamera, Vec3(0, 20, -10));
    const auto objs = GameDataEditorMode::GetLevelEditorMap(2);
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0].scaleObject, Vec3(1, 1, 1));
    EXPECT_EQ(objs[0].sawRotate, -1);
    EXPECT_EQ(objs[0].quatRotate, 1);  // left out: the first way, as every template turns
    EXPECT_EQ(objs[1].scaleObject, Vec3(2.5f, 1, 1));
    EXPECT_EQ(objs[1].sawRotate, 1);
}

// One kind of damage: `what` is used in failure messages and for the test's name, `text` is the
// entire file content.
struct DamagedCase {
    const char* what;
    std::string text;
};

class DamagedFiles : public EditorTest, public ::testing::WithParamInterface<DamagedCase> {};

// One wrong record is enough to set the whole list aside, even when a good record comes before it.
// The damaged text must survive byte for byte, both right after the read and after the next write.
TEST_P(DamagedFiles, AreSetAsideBeforeAnythingWritesOverThem) {
    const DamagedCase& c = GetParam();
    write("LevelEditor.json", c.text);
    // Created before the read, so that the line logged during it is caught.
    LogCapture logs;
    EXPECT_TRUE(GameDataEditorMode::GetLevelEditor().empty()) << c.what;
    EXPECT_TRUE(logs.contains("LevelEditor.json cannot be used")) << c.what;
    EXPECT_EQ(GameDataEditorMode::takeSetAsideFiles(), std::vector<std::string>{"LevelEditor.json"});
    // Taking the names also clears them, so each set-aside file is reported once.
    EXPECT_TRUE(GameDataEditorMode::takeSetAsideFiles().empty());
    const auto aside = filesStarting("LevelEditor.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(read(aside[0]), c.text);
    // The next write starts a fresh list; the damaged one is kept as it was.
    ASSERT_TRUE(GameDataEditorMode::WriteLevelEditor(level(5, "New")));
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor().size(), 1u);
    EXPECT_EQ(read(aside[0]), c.text);
}

// Most cases are valid JSON with a wrong shape or type. 4294967296 is 2^32, which cut down to 32
// bits would turn into id 0. In the last case the key "x" is unknown and would by itself be
// ignored, so the nesting depth is what makes the file unusable.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedFiles,
    ::testing::Values(DamagedCase{"not JSON", R"({"Items":[{"id":1,"name":"Cut off)"},
                      DamagedCase{"empty", ""},
                      DamagedCase{"no list", R"({"Maps":[]})"},
                      DamagedCase{"a list of the wrong kind", R"({"Items":{"id":1}})"},
                      DamagedCase{"a record that is no object", R"({"Items":[{"id":1},7]})"},
                      DamagedCase{"a key of the wrong type", R"({"Items":[{"id":1},{"id":2,"name":42}]})"},
                      DamagedCase{"a vector of the wrong type", R"({"Items":[{"id":1,"posDoll":[0,1,0]}]})"},
                      DamagedCase{"an id beyond 32 bits", R"({"Items":[{"id":4294967296}]})"},
                      DamagedCase{"a fraction for an id", R"({"Items":[{"id":1.5}]})"},
                      DamagedCase{"nested too deep", R"({"Items":[{"id":1,"x":[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]}]})"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "not
        // JSON" becomes "not_JSON". The names must also stay distinct after that replacement. The
        // cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(Storage, AFileBeyondItsSizeBoundIsSetAside) {
    // One byte over the bound. This also shows that the object files of single maps are set aside
    // in the same way as the map list.
    write("LevelEditorMap1.json", std::string(GameDataEditorMode::kMaxFileBytes + 1, ' '));
    EXPECT_TRUE(GameDataEditorMode::GetLevelEditorMap(1).empty());
    EXPECT_EQ(filesStarting("LevelEditorMap1.json.corrupt-").size(), 1u);
}

TEST_F(Storage, UnusableRecordsAreSkippedWithALineAndKeptInTheFile) {
    // The types are right here and only values are bad, so the file stays in use. 1e39 is beyond
    // the largest float (about 3.4e38) and turns into inf, 20000 is finite but still refused, and
    // the second record with id 1 loses to the first.
    write("LevelEditorMap3.json", R"({"Items":[
        {"idObject":1,"idClassified":2,"isExist":true,"posObject":{"x":1,"y":2,"z":0}},
        {"idObject":2,"idClassified":2,"isExist":true,"posObject":{"x":1e39,"y":0,"z":0}},
        {"idObject":3,"idClassified":2,"isExist":true,"posObject":{"x":20000,"y":0,"z":0}},
        {"idObject":4,"idClassified":2,"isExist":true,"scaleObject":{"x":0,"y":1,"z":1}},
        {"idObject":5,"idClassified":2,"isExist":true,"rotObject":{"x":0,"y":0,"z":1e300}},
        {"idObject":6,"idClassified":2,"isExist":true,"objectmap":9},
        {"idObject":1,"idClassified":3,"isExist":true},
        {"idObject":8,"idClassified":4,"isExist":true,"posObject":{"x":-3,"y":0,"z":0}}]})");
    LogCapture logs;
    const MapObjects m = GameDataEditorMode::ReadLevelEditorMap(3);
    ASSERT_EQ(m.records.size(), 2u);
    EXPECT_EQ(m.records[0].idObject, 1);
    EXPECT_EQ(m.records[1].idObject, 8);
    // Counts the records in the file, skipped ones included: 8 against the 2 that are usable.
    EXPECT_EQ(m.fileRecords, 8);
    EXPECT_EQ(m.nextObjectId, 9);
    // The log numbers records by their place in the file, starting at 1, and gives the object id
    // separately; the two differ for record 7, whose id is 1. The rotation line is compared only
    // up to its first word.
    for (const char* line : {"Map 3: object record 2 (idObject 2) skipped: position (inf, 0, 0) is unusable",
                             "Map 3: object record 3 (idObject 3) skipped: position (20000, 0, 0) is unusable",
                             "Map 3: object record 4 (idObject 4) skipped: scale (0, 1, 1) is unusable",
                             "Map 3: object record 5 (idObject 5) skipped: rotation",
                             "Map 3: object record 6 (idObject 6) skipped: transform type 9 is unknown",
                             "Map 3: object record 7 (idObject 1) skipped: an earlier record has that object id"})
        EXPECT_TRUE(logs.contains(line)) << line;
    // Writing another record leaves the skipped ones in the file as they were.
    ASSERT_TRUE(GameDataEditorMode::WriteLevelMapEditor(object(9, 1, {0, 0, 0}), 3));
    // The write has to keep what the reader could not use. Rebuilding the file from the 2 usable
    // records would lose the other 6; instead the new record makes 9.
    EXPECT_NE(read("LevelEditorMap3.json").find(R"("x":20000)"), std::string::npos);
    EXPECT_EQ(GameDataEditorMode::ReadLevelEditorMap(3).fileRecords, 9);
}

TEST_F(Storage, MapRecordsWithUnusableValuesAreMendedOrSkipped) {
    // In the map list a bad value does not cost the record: the unknown doll becomes Doll0, the
    // infinite doll position goes back to the default (0, 20, 0) and the negative score becomes 0.
    // Only a bad or repeated id drops a record, which leaves ids 1 and 2 out of four.
    write("LevelEditor.json", R"({"Items":[{"id":1,"doll":12,"posDoll":{"x":1e39,"y":0,"z":0}},
        {"id":0,"name":"zero"},{"id":1,"name":"again"},{"id":2,"bestScore":-5}]})");
    LogCapture logs;
    const auto list = GameDataEditorMode::GetLevelEditor();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].doll, ObjectDoll::Doll0);
    EXPECT_EQ(list[0].posDoll, Vec3(0, 20, 0));
    EXPECT_EQ(list[1].bestScore, 0);
    EXPECT_TRUE(logs.contains("map record 2 (id 0) skipped"));
    EXPECT_TRUE(logs.contains("map record 3 (id 1) skipped: an earlier record has that id"));
    EXPECT_TRUE(logs.contains("doll 12 is unknown, Doll0 used"));
}

TEST_F(Storage, BonusItemReplacementCopiesTheFlagsInPlace) {
    ItemPlus a{4, true, false, false}, b{6, false, false, true};
    ASSERT_TRUE(GameDataEditorMode::WriteLevelItemPlusEditor(a));
    ASSERT_TRUE(GameDataEditorMode::WriteLevelItemPlusEditor(b));
    // Same idLevel as the first record, so it replaces that one and keeps its place ahead of map
    // 6.
    ASSERT_TRUE(GameDataEditorMode::WriteLevelItemPlusEditor(ItemPlus{4, true, true, false}));
    const auto list = GameDataEditorMode::GetLevelItemPlusEditor();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (ItemPlus{4, true, true, false}));
    EXPECT_EQ(list[1], b);
    EXPECT_EQ(read("LevelItemPlusEditor.json"),
              R"({"Items":[{"idLevel":4,"itemBonus1":true,"itemBonus2":true,"itemBonus3":false},)"
              R"({"idLevel":6,"itemBonus1":false,"itemBonus2":false,"itemBonus3":true}]})");
}

TEST_F(Storage, WritesLeaveNoTemporaryFilesAndDeleteRemovesOnlyTheMapsFiles) {
    ASSERT_TRUE(GameDataEditorMode::WriteLevelEditor(level(2, "A")));
    ASSERT_TRUE(GameDataEditorMode::WriteLevelMapEditor(object(1, 0, {}), 2));
    write("ScreenShotLevel2.png", "png");
    GameDataEditorMode::DeleteLevelEditorData(2);
    EXPECT_FALSE(exists("LevelEditorMap2.json"));
    EXPECT_FALSE(exists("ScreenShotLevel2.png"));
    // Deleting takes away the object file and the thumbnail; the map's record in LevelEditor.json
    // stays.
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor().size(), 1u);
    for (const std::string& n : filesStarting("")) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

TEST_F(Storage, AnUnwritableFolderReportsTheWriteAsFailed) {
    // Written before the override below, while the data folder is still a real directory. No file
    // can be created under a path that is itself a regular file, so the write fails regardless of
    // the user's permissions.
    write("blocker", "x");
    Paths::setDataDirOverride(dir / "blocker");  // a file where the folder should be
    LogCapture logs;
    EXPECT_FALSE(GameDataEditorMode::WriteLevelEditor(level(1, "A")));
    EXPECT_TRUE(logs.contains("cannot write LevelEditor.json"));
}

// ---------------- one save as one change ----------------

TEST_F(Storage, ASaveCommitsObjectsRecordAndThumbnailTogether) {
    ASSERT_TRUE(GameDataEditorMode::WriteLevelEditor(level(1, "Old")));
    // Collects the parts for map 1; commit() then has to bring all three files up to date and
    // leave neither the mark nor any staged file behind.
    GameDataEditorMode::Save save(1);
    save.objects({object(1, 2, {5, 5, 0}), object(2, 6, {-5, 0, 0})});
    LevelEditor r = level(1, "Old");
    r.posDoll = {3, 4, 0};
    save.record(r);
    save.thumbnail("PNGDATA");
    // Started only now, so log lines from the setup above are not counted. "Save item" must then
    // appear exactly twice for this save of two objects.
    LogCapture logs;
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(GameDataEditorMode::GetLevelEditorMap(1).size(), 2u);
    EXPECT_EQ(GameDataEditorMode::GetLevelEditor()[0].posDoll, Vec3(3, 4, 0));
    EXPECT_EQ(read("ScreenShotLevel1.png"), "PNGDATA");
    EXPECT_FALSE(exists("LevelEditorSave.commit"));
    EXPECT_TRUE(filesStarting("LevelEditorMap1.json.").empty());
    int saveLines = 0;
    for (const auto& l : logs.lines()) saveLines += l.text == "Save item";
    EXPECT_EQ(saveLines, 2);
}

TEST_F(Storage, AKilledSaveLeavesTheOldMapOrTheNewOneNeverAMix) {
    ASSERT_TRUE(GameDataEditorMode::WriteLevelEditor(level(1, "Old")));
    ASSERT_TRUE(GameDataEditorMode::WriteLevelMapEditor(object(1, 2, {0, 0, 0}), 1));
    // Kept as raw text, so that recovery has to leave both files unchanged to the byte.
    const std::string oldList = read("LevelEditor.json"), oldMap = read("LevelEditorMap1.json");

    // Killed before the commit point: staged files, no mark. The next run drops them.
    write("LevelEditorMap1.json.new", R"({"Items":[]})");
    write("ScreenShotLevel1.png.new", "half");
    GameDataEditorMode::recoverInterruptedSave();
    EXPECT_EQ(read("LevelEditorMap1.json"), oldMap);
    EXPECT_EQ(read("LevelEditor.json"), oldList);
    EXPECT_FALSE(exists("LevelEditorMap1.json.new"));
    // There was no thumbnail before, so the half-written one must not turn up under the final
    // name.
    EXPECT_FALSE(exists("ScreenShotLevel1.png"));

    // Killed after the commit point, one file already renamed: the next run finishes it.
    const std::string newMap = R"({"Items":[{"idObject":1,"isExist":false}]})";
    const std::string newList = R"({"Items":[{"id":1,"name":"New"}]})";
    // Plays the file whose rename was already done: the new text is in place and no ".new" is
    // left, although the mark still lists it. Recovery has to accept that and go on with the
    // remaining files.
    write("LevelEditorMap1.json", newMap);
    write("LevelEditor.json.new", newList);
    write("ScreenShotLevel1.png.new", "png");
    // A name that leads out of the data folder, to a file beside it. It is built from the folder's
    // own name, which ties it to this test's directory.
    const std::string outside = "../" + dir.filename().string() + "-escape";
    // The mark is a JSON array of final names, and each one's staged text is looked for under that
    // name plus ".new".
    write("LevelEditorSave.commit",
          R"(["LevelEditorMap1.json","LevelEditor.json","ScreenShotLevel1.png",")" + outside + R"("])");
    write(outside + ".new", "outside");
    GameDataEditorMode::recoverInterruptedSave();
    EXPECT_EQ(read("LevelEditorMap1.json"), newMap);
    EXPECT_EQ(read("LevelEditor.json"), newList);
    EXPECT_EQ(read("ScreenShotLevel1.png"), "png");
    EXPECT_FALSE(exists("LevelEditorSave.commit"));
    // The entry pointing outside is not carried out even though its staged file exists, while the
    // three ordinary names in the same mark are finished.
    EXPECT_FALSE(std::filesystem::exists(dir / outside));
    // This file lies beside the test folder and not in it, so it is removed by hand.
    std::filesystem::remove(dir / (outside + ".new"));
}

}  // namespace td::editortest
