#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/JsonRead.h"

namespace td {
namespace {

std::string nested(int depth, const char* open = "[", const char* close = "]") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonRead, DepthCountsOnlyBracketsOutsideStrings) {
    struct Case {
        const char* text;
        int depth;
    } cases[] = {
        {"1", 0},
        {"[]", 1},
        {R"({"a":[{"b":[]}]})", 4},
        {R"(["[[[[", "{{{"])", 1},
        {R"(["\"[[[", "\\", [2]])", 2},  // an escaped quote does not end the string
        {R"([{"k\\":"]]]"}, [[3]]])", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(json_read::nestingDepth(c.text, 1000), c.depth) << c.text;
    // The count stops at the bound, whatever follows.
    EXPECT_EQ(json_read::nestingDepth(nested(100000), 129), 129);
}

TEST(JsonRead, RefusesTextNestedDeeperThanTheBound) {
    std::string why;
    // The remote-settings document that once took the game down at start: 100 000 deep in
    // about 200 KB, parsed fine and then overflowed the stack when dumped.
    const std::string hostile = R"({"game_rate_dialog": )" + nested(100000, "{\"a\":", "}") + "}";
    EXPECT_FALSE(json_read::parse(hostile, why));
    EXPECT_EQ(why, "is nested deeper than 128 levels");
    EXPECT_FALSE(json_read::parseOrdered(nested(129), why));

    // At the bound a document parses and survives everything done with it.
    std::optional<nlohmann::json> ok = json_read::parse(nested(128), why);
    ASSERT_TRUE(ok);
    nlohmann::json copy = *ok;
    EXPECT_EQ(copy, *ok);
    EXPECT_EQ(copy.dump(), nested(128));

    json_read::Limits tight;
    tight.maxDepth = 2;
    EXPECT_TRUE(json_read::parse(R"({"a":[1]})", why, tight));
    EXPECT_FALSE(json_read::parse(R"({"a":[[1]]})", why, tight));
}

TEST(JsonRead, RefusesTextTooLargeOrNotJson) {
    std::string why;
    json_read::Limits small;
    small.maxBytes = 8;
    EXPECT_FALSE(json_read::parse(R"({"a": 12345})", why, small));
    EXPECT_EQ(why, "is larger than 8 bytes");

    for (const char* bad : {"", "{", R"({"a" 1})", "[1,]", "nul", "{\"a\":1} x"}) {
        EXPECT_FALSE(json_read::parse(bad, why)) << bad;
        EXPECT_EQ(why.rfind("is not JSON (parse error", 0), 0u) << why;
    }
    // The parser quotes the token it stopped in: an unclosed 100 KB text is cut in the reason.
    EXPECT_FALSE(json_read::parse("[\"" + std::string(100000, 'a'), why));
    EXPECT_LT(why.size(), 300u);
    EXPECT_EQ(json_read::parse(R"({"a": [1, "x"]})", why)->at("a").at(1), "x");
}

TEST(JsonRead, FilesAreReadWholeWithinTheBound) {
    const auto dir = std::filesystem::temp_directory_path() / ("jsonread-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string why;

    std::ofstream(dir / "ok.json") << R"({"b": 2, "a": 1})";
    std::optional<nlohmann::ordered_json> doc = json_read::parseFileOrdered(dir / "ok.json", why);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->begin().key(), "b");

    std::ofstream(dir / "deep.json") << nested(500);
    EXPECT_FALSE(json_read::parseFile(dir / "deep.json", why));
    EXPECT_EQ(why, "is nested deeper than 128 levels");

    json_read::Limits small;
    small.maxBytes = 4;
    EXPECT_FALSE(json_read::parseFile(dir / "ok.json", why, small));
    EXPECT_EQ(why, "is larger than 4 bytes");

    EXPECT_FALSE(json_read::parseFile(dir / "missing.json", why));
    EXPECT_EQ(why.rfind("cannot be read", 0), 0u) << why;
    EXPECT_FALSE(json_read::parseFile(dir, why));
    EXPECT_EQ(why, "is not a regular file");

    // A FIFO nobody writes to: refused at once instead of waiting for a writer forever.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    EXPECT_FALSE(json_read::parseFile(dir / "fifo.json", why));
    EXPECT_EQ(why, "is not a regular file");

    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td
