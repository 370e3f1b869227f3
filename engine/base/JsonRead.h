#pragma once
// Reading JSON that comes from outside the game: remote settings, the service settings,
// saved and imported maps, scenario files and dumps, the analytics log. nlohmann parses
// without recursion, but copying, comparing and dumping a document recurse once per level,
// so a 200 KB text nested 100 000 deep overflows the stack long after it parsed. Every such
// text goes through here: its size and its nesting are checked before it is parsed, and a
// text over either bound is refused with the reason (the caller logs it, naming the source).
// Reasons read after the source's name: "is larger than 1024 bytes", "is nested deeper than
// 128 levels", "is not JSON (parse error at line 1, column 3: ...)", "cannot be read (No such
// file or directory)", "is not a regular file".
//
//   std::string why;
//   std::optional<Json> doc = json_read::parse(text, why);
//   if (!doc) { log::error(source + " " + why + "; it is not used"); return; }
//
// Content shipped with the game may use it too; the bounds are far above anything it needs.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace td::json_read {

struct Limits {
    // Bytes of text. Callers with a tighter cap of their own (a download) check it first.
    size_t maxBytes = 16u << 20;
    // Arrays and objects inside one another: [[1]] is 2 deep, a scalar 0.
    int maxDepth = 128;
};

// How deep the text nests, counting brackets outside strings; the count stops at `stopAt`
// (so a hostile text costs one pass and no memory). Says nothing about whether it is JSON.
int nestingDepth(std::string_view text, int stopAt);

// The document, or nothing with `error` set: too large, nested too deep, or not JSON
// (with the parser's own message, which names the byte).
std::optional<nlohmann::json> parse(std::string_view text, std::string& error, const Limits& limits = {});
std::optional<nlohmann::ordered_json> parseOrdered(std::string_view text, std::string& error,
                                                   const Limits& limits = {});

// Reads the whole file first (never more than maxBytes of it), then parses as above. A
// missing or unreadable file is an error too ("cannot be read").
std::optional<nlohmann::json> parseFile(const std::filesystem::path& file, std::string& error,
                                        const Limits& limits = {});
std::optional<nlohmann::ordered_json> parseFileOrdered(const std::filesystem::path& file, std::string& error,
                                                       const Limits& limits = {});

// Reads at most maxBytes of a file into `out`; false with `error` when it is missing, not a
// regular file (a FIFO or a device would block or never end) or larger.
bool readText(const std::filesystem::path& file, std::string& out, std::string& error, size_t maxBytes);

}  // namespace td::json_read
