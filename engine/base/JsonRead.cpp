/*
 * Turns text or a file into an nlohmann document, or into an empty optional with the reason in
 * `error`. The file entry points read the bytes first and then join the text path, where the size
 * is checked, then the nesting, and only then does the parser run. The plain and ordered variants
 * share the same templates and differ only in the document type. On success `error` is left
 * untouched, so the result and not the string tells the outcome.
 */
#include "engine/base/JsonRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace td::json_read {

// Keeps one counter instead of a stack, so bracket kinds are not matched. For [[1],[2]] the
// counter runs 1, 2, 1, 2, 1, 0 and the result is 2.
int nestingDepth(std::string_view text, int stopAt) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Without this skip an escaped quote would end the string early, and brackets later in
            // the string would be counted.
            if (c == '\\') ++i;  // the escaped character, whatever it is
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The stop is tested only when the depth sets a new record: with stopAt 3, the text
            // [[[[ returns 3 at its third bracket.
            if (++depth > deepest && (deepest = depth) >= stopAt) return deepest;
        } else if (c == ']' || c == '}') {
            // A stray closing bracket must not push the count below zero, where it would hide
            // later openings: ]]][[ still gives 2.
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

namespace {

template <class J>
std::optional<J> parseAs(std::string_view text, std::string& error, const Limits& limits) {
    if (text.size() > limits.maxBytes) {
        error = "is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return std::nullopt;
    }
    // Counting to one past the limit is enough to tell the cases apart: with maxDepth 128 a depth
    // of 128 passes and the scan gives up at 129.
    if (nestingDepth(text, limits.maxDepth + 1) > limits.maxDepth) {
        error = "is nested deeper than " + std::to_string(limits.maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return J::parse(text.begin(), text.end());
    } catch (const typename J::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." without the tag.
        std::string what = e.what();
        if (const size_t tag = what.find("] "); what.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
            what.erase(0, tag + 2);
        // The message quotes the token it stopped in, which may be a whole hostile text.
        if (what.size() > 200) what = what.substr(0, 200) + "...";
        error = "is not JSON (" + what + ")";
        return std::nullopt;
    }
}

template <class J>
std::optional<J> parseFileAs(const std::filesystem::path& file, std::string& error, const Limits& limits) {
    std::string text;
    if (!readText(file, text, error, limits.maxBytes)) return std::nullopt;
    return parseAs<J>(text, error, limits);
}

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text, std::string& error, const Limits& limits) {
    return parseAs<nlohmann::json>(text, error, limits);
}

std::optional<nlohmann::ordered_json> parseOrdered(std::string_view text, std::string& error, const Limits& limits) {
    return parseAs<nlohmann::ordered_json>(text, error, limits);
}

std::optional<nlohmann::json> parseFile(const std::filesystem::path& file, std::string& error, const Limits& limits) {
    return parseFileAs<nlohmann::json>(file, error, limits);
}

std::optional<nlohmann::ordered_json> parseFileOrdered(const std::filesystem::path& file, std::string& error,
                                                       const Limits& limits) {
    return parseFileAs<nlohmann::ordered_json>(file, error, limits);
}

bool readText(const std::filesystem::path& file, std::string& out, std::string& error, size_t maxBytes) {
    out.clear();
    // Non-blocking, so a FIFO put in a file's place cannot hold the open; it is refused below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Checked on the open descriptor rather than on the path, so what is tested is the very file
    // that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    bool ok = true;
    // A file that grows while it is read is cut at its size when opened, plus nothing.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        // The file shrank after fstat. The shorter text is accepted, and the resize below drops
        // the unfilled tail.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // close() may overwrite errno, so the value is saved for the message.
    const int readErrno = errno;
    ::close(fd);
    if (!ok) {
        out.clear();
        error = std::string("cannot be read (") + std::strerror(readErrno) + ")";
        return false;
    }
    out.resize(got);
    return true;
}

}  // namespace td::json_read
