/*
 * Edits one line of UTF-8 text whose caret is counted in code points, while the string is indexed
 * in bytes. Incoming text goes through clean, which repairs and filters it, and is then cut to the
 * limit before it reaches text_. The counting helpers rely on that: they tell characters apart by
 * lead bytes and do not validate. Each edit converts the caret with byteOffset, and caret_ stays
 * between 0 and length().
 */
#include "engine/ui/TextEditor.h"

#include <algorithm>
#include <cstdint>

namespace td {

namespace utf8 {
namespace {
// Length of the well-formed sequence at s[i], or 0 when it is malformed.
size_t sequenceAt(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else
        return 0;
    // Checked before the bytes after the lead are read, as the sequence may be cut short by the
    // end of the input.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}
}  // namespace

std::string sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = sequenceAt(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by a single byte, so a valid character right after a broken one survives:
            // E2 82 41 becomes two U+FFFD and then A.
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

size_t length(std::string_view s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx; the others each start a character.
    for (char ch : s)
        if ((static_cast<uint8_t>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

size_t byteOffset(std::string_view s, size_t index) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // In "aéb" (61 C3 A9 62), index 2 is byte 3, since A9 is passed over without counting.
        if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
            if (n == index) return i;
            ++n;
        }
    }
    return s.size();
}

std::string truncate(std::string_view s, size_t maxChars) { return std::string(s.substr(0, byteOffset(s, maxChars))); }
}  // namespace utf8

std::string TextEditor::clean(std::string_view s) {
    std::string valid = utf8::sanitize(s);
    std::string out;
    out.reserve(valid.size());
    for (char ch : valid) {
        auto c = static_cast<uint8_t>(ch);
        // Filtering byte by byte cannot split a character, because the bytes of a multi-byte
        // sequence are all 0x80 or above.
        if (c < 0x20 || c == 0x7F) continue;  // one line of text: no breaks, tabs or other controls
        out.push_back(ch);
    }
    return out;
}

void TextEditor::setMaxLength(size_t chars) {
    maxLength_ = chars;
    // Cutting goes through setText, so the caret jumps to the end; text that already fits keeps
    // its caret.
    if (length() > limit()) setText(text_);
}

void TextEditor::setText(std::string_view s) {
    // Cleaned first: dropped controls then do not use up the limit, and truncate needs valid
    // input. The new string is complete before the assignment, so s may view text_ itself.
    text_ = utf8::truncate(clean(s), limit());
    caret_ = length();
}

void TextEditor::setCaret(size_t chars) { caret_ = std::min(chars, length()); }

std::string_view TextEditor::beforeCaret() const {
    return std::string_view(text_).substr(0, utf8::byteOffset(text_, caret_));
}

bool TextEditor::insert(std::string_view s) {
    std::string add = clean(s);
    // The sizes are unsigned, so a full text must be tested before subtracting.
    size_t len = length(), room = len >= limit() ? 0 : limit() - len;
    add = utf8::truncate(add, room);
    if (add.empty()) return false;
    size_t at = utf8::byteOffset(text_, caret_);
    text_.insert(at, add);
    caret_ += utf8::length(add);
    return true;
}

bool TextEditor::backspace() {
    if (caret_ == 0) return false;
    // Both offsets are taken before erasing, so a character of several bytes goes as a whole.
    size_t from = utf8::byteOffset(text_, caret_ - 1), to = utf8::byteOffset(text_, caret_);
    text_.erase(from, to - from);
    --caret_;
    return true;
}

bool TextEditor::deleteForward() {
    // At the end there is nothing to delete, and the caret does not move in the other case either.
    if (caret_ >= length()) return false;
    size_t from = utf8::byteOffset(text_, caret_), to = utf8::byteOffset(text_, caret_ + 1);
    text_.erase(from, to - from);
    return true;
}

void TextEditor::left() {
    if (caret_ > 0) --caret_;
}
void TextEditor::right() { caret_ = std::min(caret_ + 1, length()); }

}  // namespace td
