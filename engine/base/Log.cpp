/*
 * Sends each log line to the registered captures and, while the echo is on, to the console. One
 * mutex guards the capture list, the echo switch and the output, so lines from several threads
 * come out whole and reach the captures in one order. A capture is registered for exactly as long
 * as it lives. Its reading methods take no lock, so read it when no other thread is logging.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace td {

namespace {
// These function-local statics are built on first use, so logging also works from constructors of
// other static objects.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> c;
    return c;
}
bool& consoleEcho() {
    static bool on = true;
    return on;
}
}  // namespace

// The mutex is not recursive: nothing called under this lock may log.
void dispatchLog(LogLevel level, std::string_view line) {
    std::lock_guard lock(logMutex());
    for (LogCapture* c : captures()) c->lines_.push_back({level, std::string(line)});
    if (consoleEcho()) {
        std::FILE* out = level == LogLevel::Error ? stderr : stdout;
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
        std::fflush(out);
    }
}

namespace log {
void info(std::string_view line) { dispatchLog(LogLevel::Info, line); }
void error(std::string_view line) { dispatchLog(LogLevel::Error, line); }
void errorOnce(std::string_view line) {
    // A separate lock, released before error() runs, so it is never held together with the log
    // mutex.
    static std::mutex m;
    static std::set<std::string, std::less<>> seen;
    {
        std::lock_guard lock(m);
        if (!seen.insert(std::string(line)).second) return;
    }
    error(line);
}
std::string quoted(std::string_view text, size_t maxBytes) {
    static const char* hex = "0123456789abcdef";
    // `maxBytes` counts input bytes, so escapes can make the result longer. Take "abé", 4 bytes,
    // with maxBytes 3: the cut falls inside the é, steps back to 2, and the result is "ab"... (4
    // bytes).
    size_t end = std::min(text.size(), maxBytes);
    // Back to the start of a UTF-8 sequence, so the cut never splits a character.
    if (end < text.size())
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string out = "\"";
    for (size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == 0xC2 && i + 1 < end && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            // U+0080 .. U+009F: the 8-bit control codes (CSI among them) some terminals obey.
            const auto d = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += hex[d >> 4];
            out += hex[d & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (end < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void setConsoleEcho(bool on) {
    std::lock_guard lock(logMutex());
    consoleEcho() = on;
}
}  // namespace log

LogCapture::LogCapture() {
    std::lock_guard lock(logMutex());
    captures().push_back(this);
}
LogCapture::~LogCapture() {
    // Waits for a dispatch in progress, which may be appending to this capture.
    std::lock_guard lock(logMutex());
    auto& c = captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
}
int LogCapture::errorCount() const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.level == LogLevel::Error; }));
}

}  // namespace td
