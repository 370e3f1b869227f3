#pragma once
// Single-line text editing over UTF-8: a caret between characters (code points), a
// maximum length in characters, malformed bytes replaced by U+FFFD, control characters
// (line breaks, tabs) dropped. The text field widget drives one of these.
#include <cstddef>
#include <string>
#include <string_view>

namespace td {

namespace utf8 {
// Valid UTF-8: every malformed sequence (stray byte, overlong form, surrogate, beyond
// U+10FFFF, cut short) becomes U+FFFD.
std::string sanitize(std::string_view s);
// Code points in valid UTF-8.
size_t length(std::string_view s);
// Byte offset of code point `index` (the end when past it).
size_t byteOffset(std::string_view s, size_t index);
// The first `maxChars` code points.
std::string truncate(std::string_view s, size_t maxChars);
}  // namespace utf8

class TextEditor {
public:
    // Above this many characters nothing more is taken, whatever the field allows.
    static constexpr size_t kHardLimit = 10000;

    // 0: no limit of its own (kHardLimit still applies).
    void setMaxLength(size_t chars);
    size_t maxLength() const { return maxLength_; }
    size_t limit() const { return maxLength_ == 0 ? kHardLimit : std::min(maxLength_, kHardLimit); }

    const std::string& text() const { return text_; }
    size_t length() const { return utf8::length(text_); }
    // Replaces the text (cleaned and cut to the limit); the caret goes to its end.
    void setText(std::string_view s);

    // Caret position in characters.
    size_t caret() const { return caret_; }
    void setCaret(size_t chars);
    // The text before the caret (for placing it on screen).
    std::string_view beforeCaret() const;

    // Inserts at the caret as much as the limit leaves room for; true when the text changed.
    bool insert(std::string_view s);
    bool backspace();
    bool deleteForward();
    void left();
    void right();
    void home() { caret_ = 0; }
    void end() { caret_ = length(); }

private:
    static std::string clean(std::string_view s);
    std::string text_;
    size_t caret_ = 0;
    size_t maxLength_ = 0;
};

}  // namespace td
