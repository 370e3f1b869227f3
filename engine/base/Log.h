#pragma once
// The engine log: plain lines without prefix or timestamp, ordinary or error.
// Tests capture it with LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class LogLevel { Info, Error };

namespace log {
void info(std::string_view line);
void error(std::string_view line);
// Logs an error only the first time this exact line is seen in the run.
void errorOnce(std::string_view line);
// Silences the console echo (tests and machine-readable command output).
void setConsoleEcho(bool on);
// Text from outside (a server, a file) as one log line may show it: in double quotes, with
// quotes, backslashes and control characters escaped (\n, \t, \u001b ...), so it can neither
// forge a line nor reach the terminal; cut after `maxBytes` (on a character boundary), the
// cut marked with "..." and the whole length.
std::string quoted(std::string_view text, size_t maxBytes = 120);
}  // namespace log

// Collects every line logged while it lives (nested captures all receive them).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    int errorCount() const;
    void clear() { lines_.clear(); }

private:
    friend void dispatchLog(LogLevel, std::string_view);
    std::vector<Line> lines_;
};

}  // namespace td
