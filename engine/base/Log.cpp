/*
 * Sends each log line to every live LogCapture and, while echo is on, to the console. One mutex
 * guards the capture list, the echo flag and the writing, so lines from several threads do not
 * mix.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace td {

namespace {
// Function-local statics are built on first use, so logging works even from other statics'
// constructors.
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
    static std::mutex m;
    static std::set<std::string, std::less<>> seen;
    {
        std::lock_guard lock(m);
        // insert() reports false for text already seen, so only an exact repeat is dropped.
        if (!seen.insert(std::string(line)).second) return;
    }
    // Called after the inner lock is released, so the two mutexes are not held together.
    error(line);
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
    // Leaving the list under the lock keeps dispatchLog() from writing to a dead capture.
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
