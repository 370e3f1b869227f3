// Replay files are files a stranger sends: a record survives writing and reading unchanged
// (a saved map inside it too), and a truncated, hand-edited or absurd one is refused whole
// with one line naming what is wrong; the replay command exits 2 with that line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "game/core/ReplayCommand.h"
#include "game/core/ReplayRecord.h"

namespace td {
namespace {

// A launch with a kit used twice, as the game writes it.
const std::string kLevelReplay =
    R"({"replay":1,"content":"9c8bd15decd99729","build":"0.1.0","level":0,"doll":0,"vehicle":-1,"kit":1,)"
    R"("props":[-1,-1,-1],"pose":0,"slowMotion":true,"seed":18014801849363767018,)"
    R"("inputs":[[37,"kit",2],[107,"launch",0.6100004],[147,"usekit"],[181,"usekit"]],)"
    R"("end":{"step":732,"reason":"countdown","score":9008,"parts":[736,7800,200,272,0,0],)"
    R"("hip":[57.750946,1.2973279],"bodies":"96dba062c8850a04"},)"
    R"("checks":"ede4e44f8fbb27ef301d6a086c70c022f34056f7e94306b9"})";

// A saved map carried whole, with a pause in flight and the slow-motion switch.
const std::string kMapReplay =
    R"({"replay":1,"content":"250e7a19f986cc38","build":"0.1.0","map":{"id":1,"name":"Tumble Park","doll":0,)"
    R"("posDoll":{"x":-27.0,"y":26.0,"z":0.0},"objects":[{"idObject":1,"idClassified":0,)"
    R"("posObject":{"x":-30.0,"y":23.5,"z":0.0},"rotObject":{"x":0.0,"y":0.0,"z":0.0},)"
    R"("scaleObject":{"x":1.0,"y":1.0,"z":1.0},"sawRotate":1,"quatRotate":1},{"idObject":2,"idClassified":6,)"
    R"("posObject":{"x":-16.0,"y":15.0,"z":0.0},"rotObject":{"x":0.0,"y":0.0,"z":0.0},)"
    R"("scaleObject":{"x":1.5,"y":1.5,"z":1.0},"sawRotate":1,"quatRotate":1}]},)"
    R"("doll":0,"vehicle":-1,"kit":-1,"props":[],"pose":0,"slowMotion":true,"seed":5,)"
    R"("inputs":[[40,"launch",0.5],[90,"pause"],[91,"slow",false],[95,"resume"],[120,"eject"]],)"
    R"("end":{"step":65,"reason":"time limit","score":10,"parts":[10,0,0,0,0,0],"hip":[0,0],"bodies":"0000000000000000"},)"
    R"("checks":"0102"})";

// Exercises the replay reader, the writer and the replay command with two complete records and
// edits of them. replaced makes one edit, on the first match, and fails the test when the text to
// change is not there, so a case cannot pass for an unchanged record. The reader answers with a
// message that is empty on success; good records are checked by a round trip, refusals by a
// fragment of that message. The command's refusals are then checked through its exit status and
// what it prints to standard error.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(ReplayRecordTest, ARecordReadsBackAsItWasWritten) {
    // The map replay's end must come after its inputs to be valid: move it on.
    const std::string map = replaced(replaced(kMapReplay, R"("step":65)", R"("step":150)"), R"("checks":"0102")",
                                     R"("checks":"0102030405")");
    // The map's new end, step 150, is past its last input at 120. Its checks grow from 2 bytes to
    // 5 along with it: the examples fit one byte for each full 30 steps, as 65 gives 2, 150 gives
    // 5 and 732 gives the level replay's 24.
    for (const std::string& text : {kLevelReplay, map}) {
        ReplayRecord r;
        ASSERT_EQ(replay_json::read(text, r), "");
        const std::string again = replay_json::write(r);
        ReplayRecord back;
        ASSERT_EQ(replay_json::read(again, back), "");
        // Records are compared rather than the original text, because numbers may be spelled
        // differently when written, such as -27.0. From the first writing on, the text has to stay
        // the same.
        EXPECT_EQ(back, r);
        EXPECT_EQ(replay_json::write(back), again);
        EXPECT_LT(again.size(), 1200u) << "a replay stays a few hundred bytes";
    }
    ReplayRecord r;
    ASSERT_EQ(replay_json::read(map, r), "");
    ASSERT_TRUE(r.map.has_value());
    EXPECT_EQ(r.map->record.name, "Tumble Park");
    EXPECT_EQ(r.map->objects.size(), 2u);
    EXPECT_EQ(r.seed, 5u);
    ASSERT_NE(r.launch(), nullptr);
    EXPECT_FLOAT_EQ(r.launch()->power, 0.5f);
}

// Each text goes into a fresh record, and the reader has to refuse it with a single line that
// contains the case's fragment.
TEST(ReplayRecordTest, BadFilesAreRefusedNamingWhatIsWrong) {
    struct Case {
        std::string text;
        // An empty fragment is found in any string, so such a case asks only for some refusal,
        // whatever its words.
        const char* names;
    };
    const std::string& ok = kLevelReplay;
    std::string deep = std::string(200, '[') + std::string(200, ']');
    // Left unclosed: the case that uses it closes the list and moves the original objects under a
    // key x, so the brackets still match.
    std::string manyObjects = R"("objects":[)";
    // The comma is left out before the first item, so the 2001 empty objects form a valid JSON
    // list.
    for (int i = 0; i < 2001; ++i) manyObjects += std::string(i ? "," : "") + "{}";
    // Inputs are counted from 1 in the messages and prop slots from 0: [147,"usekit"] is input 3,
    // and the -2 is in slot 1. Steps are judged against their neighbours: 100 comes before the
    // launch at 107, and 800 lies past the end at 732. The unedited kMapReplay fails because its
    // inputs run to step 120 while it ends at 65; its edited forms must still report the map, so
    // the map has to be checked before that rule.
    const Case cases[] = {
        {ok.substr(0, ok.size() / 2), "not JSON"},
        {"", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {deep, ""},
        {replaced(ok, R"("replay":1)", R"("replay":2)"), "format 2"},
        {replaced(ok, R"("replay":1,)", ""), "not a replay"},
        {replaced(ok, R"("content":"9c8bd15decd99729")", R"("content":"9c8bd15decd9972")"), "\"content\""},
        {replaced(ok, R"("content":"9c8bd15decd99729")", R"("content":"9c8bd15decd9972Z")"), "\"content\""},
        {replaced(ok, R"("content":"9c8bd15decd99729")", R"("content":7)"), "\"content\""},
        {replaced(ok, R"("level":0,)", ""), "neither"},
        {replaced(ok, R"("level":0)", R"("level":-3)"), "\"level\""},
        {replaced(ok, R"("level":0)", R"("level":1e300)"), "\"level\""},
        {replaced(ok, R"("doll":0)", R"("doll":"0")"), "\"doll\""},
        {replaced(ok, R"("kit":1)", R"("kit":99999999999)"), "\"kit\""},
        {replaced(ok, R"("props":[-1,-1,-1])", R"("props":[-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1])"), "\"props\""},
        {replaced(ok, R"("props":[-1,-1,-1])", R"("props":[-1,-2,-1])"), "\"props\" slot 1"},
        {replaced(ok, R"("pose":0)", R"("pose":1000)"), "\"pose\""},
        {replaced(ok, R"("slowMotion":true)", R"("slowMotion":1)"), "\"slowMotion\""},
        {replaced(ok, R"("seed":18014801849363767018)", R"("seed":-1)"), "\"seed\""},
        {replaced(ok, R"("seed":18014801849363767018)", R"("seed":1.5)"), "\"seed\""},
        {replaced(ok, R"([107,"launch",0.6100004])", R"([107,"launch",1.5])"), "launch power"},
        {replaced(ok, R"([107,"launch",0.6100004])", R"([107,"launch",1e999])"), ""},
        {replaced(ok, R"([107,"launch",0.6100004])", R"([107,"launch"])"), "\"launch\" takes 1 value"},
        {replaced(ok, R"(,[107,"launch",0.6100004],[147,"usekit"],[181,"usekit"])", ""), "no launch"},
        {replaced(ok, R"([147,"usekit"])", R"([147,"teleport"])"), "unknown action \"teleport\""},
        {replaced(ok, R"([147,"usekit"])", R"([100,"usekit"])"), "before the step before it"},
        {replaced(ok, R"([147,"usekit"])", R"([-4,"usekit"])"), "\"inputs\" 3: step"},
        {replaced(ok, R"([181,"usekit"])", R"([900000000000,"usekit"])"), "\"inputs\" 4: step"},
        {replaced(ok, R"([181,"usekit"])", R"([800,"usekit"])"), "not before the end"},
        {replaced(ok, R"([37,"kit",2])", R"([37,"usekit"])"), "before the launch"},
        {replaced(ok, R"([181,"usekit"])", R"([181,"kit",0])"), "after the launch"},
        {replaced(ok, R"([181,"usekit"])", R"([181,"resume"])"), "a resume without a pause"},
        {replaced(ok, R"([181,"usekit"])", R"([181,"pause"])"), "ends paused"},
        {replaced(ok, R"("inputs":[)", R"("inputs":[5,)"), "\"inputs\" 1"},
        {replaced(ok, R"("step":732)", R"("step":99999999999)"), "\"end\""},
        {replaced(ok, R"("step":732)", R"("step":0)"), "\"end\""},
        {replaced(ok, R"("reason":"countdown")", R"("reason":"bored")"), "\"end\""},
        {replaced(ok, R"("score":9008)", R"("score":-1)"), "\"end\""},
        {replaced(ok, R"("parts":[736,7800,200,272,0,0])", R"("parts":[736,7800])"), "\"end\""},
        {replaced(ok, R"("hip":[57.750946,1.2973279])", R"("hip":[1e30,0])"), "\"end\""},
        {replaced(ok, R"("bodies":"96dba062c8850a04")", R"("bodies":"96dba062c8850a0g")"), "bodies"},
        {replaced(ok, R"("checks":"ede4)", R"("checks":")"), "\"checks\" holds"},
        {replaced(ok, R"("checks":"ede4)", R"("checks":"zze4)"), "\"checks\" is not hex"},
        {replaced(ok, R"("build":"0.1.0",)", R"("build":"0.1.0","cheat":true,)"), "unknown key \"cheat\""},
        {replaced(ok, R"("build":"0.1.0")", "\"build\":\"" + std::string(100, 'x') + "\""), "\"build\""},
        {replaced(ok, R"("level":0)", R"("level":0,"level":1)"), "the key \"level\" twice"},
        {replaced(ok, R"("score":9008)", R"("score":9008,"score":99999)"), "the key \"score\" twice"},
        {kMapReplay, "not before the end"},
        {replaced(kMapReplay, R"("id":1,)", R"("id":0,)"), "\"map\": the map id 0"},
        {replaced(kMapReplay, R"("name":"Tumble Park")", "\"name\":\"" + std::string(300, 'n') + "\""), "\"map\": the name"},
        {replaced(kMapReplay, R"("idClassified":6)", R"("idClassified":-6)"), "\"map\": object 2"},
        {replaced(kMapReplay, R"("x":-16.0)", R"("x":1e300)"), "\"map\": object 2"},
        {replaced(kMapReplay, R"("sawRotate":1,"quatRotate":1}])", R"("sawRotate":7,"quatRotate":1}])"), "\"map\": object 2"},
        {replaced(kMapReplay, R"("objects":[)", manyObjects + "],\"x\":["), "\"map\""},
        {replaced(ok, R"("level":0)", R"("level":0,"map":{})"), "neither"},
    };
    for (const Case& c : cases) {
        ReplayRecord r;
        const std::string why = replay_json::read(c.text, r);
        EXPECT_FALSE(why.empty()) << "accepted: " << c.text.substr(0, 300);
        EXPECT_NE(why.find(c.names), std::string::npos) << why << "\n  for: " << c.text.substr(0, 300);
        EXPECT_EQ(why.find('\n'), std::string::npos) << "one line: " << why;
    }
    // A file far larger than any replay is refused before it is parsed.
    ReplayRecord r;
    // Trailing spaces are valid JSON and the record in front of them is a good one, so size is the
    // only fault: the text exceeds kMaxFileBytes by the length of the record.
    EXPECT_NE(replay_json::read(ok + std::string(ReplayRecord::kMaxFileBytes, ' '), r), "");
}

// The command: a bad file or option exits 2 with a line naming it, on standard error.
TEST(ReplayRecordTest, TheCommandExitsTwoNamingWhatIsWrong) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("td-replay-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of its statement, so the text is written
    // out before the path is returned. Binary mode keeps the bytes as given.
    auto file = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    struct Case {
        std::vector<std::string> args;
        const char* names;
    };
    // 120 characters end inside the record, so the file can be read but its JSON never closes.
    const std::string truncated = file("truncated.json", kLevelReplay.substr(0, 120));
    const std::string other = file("other.json", kLevelReplay);  // content "9c8b...": not this game's
    // Several cases pass other.json with a bad option and expect the option's message, not the one
    // about content, so options and the clip's target have to be checked before the record's
    // content is. Of these cases only --verify, with nothing wrong in its options, gets as far as
    // the content.
    const Case cases[] = {
        {{}, "which replay?"},
        {{(dir / "missing.json").string()}, "missing.json"},
        {{dir.string()}, ""},
        {{truncated}, "not JSON"},
        {{other, "--verify"}, "other content"},
        {{other, "--size", "640x360"}, "--size and --fps go with --clip"},
        {{other, "--clip", (dir / "c.webp").string(), "--size", "99999x360"}, "--size expects WxH"},
        {{other, "--clip", (dir / "c.webp").string(), "--size", "0x0"}, "--size expects WxH"},
        {{other, "--clip", (dir / "c.webp").string(), "--fps", "1000"}, "--fps expects"},
        {{other, "--clip", (dir / "no-such-folder" / "c.webp").string()}, "no folder"},
        {{other, "--clip", dir.string()}, "is a folder"},
        {{other, "--fast"}, "unknown option --fast"},
        {{other, other}, "one replay file at a time"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        // Standard error is caught in err for the length of the call and put back before the
        // checks, so the stream is not left pointing at a buffer that goes away with this pass of
        // the loop.
        std::streambuf* was = std::cerr.rdbuf(err.rdbuf());
        const int status = runReplayCommand(c.args);
        std::cerr.rdbuf(was);
        EXPECT_EQ(status, 2) << err.str();
        EXPECT_NE(err.str().find(c.names), std::string::npos) << err.str();
        // rfind with start position 0 can match only at the very beginning, so this asks that the
        // output starts with the prefix.
        EXPECT_EQ(err.str().rfind("replay: ", 0), 0u) << err.str();
    }
    // The refused clip cases that name this file must not leave one behind.
    EXPECT_FALSE(fs::exists(dir / "c.webp"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace td
