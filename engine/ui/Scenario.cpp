/*
 * Reads a scenario script into steps and judges the comparisons its conditions ask for.
 * parseScenario takes the text line by line: tokenize splits a line into words, a Reader hands
 * them out in order, and step builds one ScenarioStep from them, calling smaller readers for
 * targets, conditions and numbers. A ParseError thrown on the way ends the parse with that line's
 * number and no steps. scenarioCompare keeps no state and works apart from the parser, but shares
 * compilePattern with it, so both accept the same patterns.
 */
#include "engine/ui/Scenario.h"

#include <SDL_keyboard.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <re2/re2.h>

#include "engine/base/JsonRead.h"

namespace td {

namespace {

// One word of a line. The quoted flag has to travel with the text, since quoting changes the
// meaning: a quoted word is not taken as a keyword by Reader::accept, nor as a number by number().
struct Token {
    std::string text;
    bool quoted = false;
};

// Thrown by the parsing helpers with the bare reason; parseScenario catches it and adds the line's
// number and text.
struct ParseError {
    std::string message;
};

// Splits a line into words; "double quotes" make one word (with \" and \\ inside), a word
// starting with [ or { runs to its matching bracket, # outside quotes starts a comment.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // Reached only between words, so a # inside a bare word stays part of it: Item#2 is one
        // word, while "Item #2" without its quotes is just Item.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    // \n and \t become a line break and a tab; after a backslash other characters
                    // stand for themselves, which covers \" and \\.
                    t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += d;
                }
            }
            if (!closed) throw ParseError{"a quoted text is not closed"};
        } else if (c == '[' || c == '{') {
            int depth = 0;
            bool inString = false;
            size_t start = i;
            // Depth goes up at an opening bracket and down at a closing one, and the word ends
            // when it is back at 0: [[1,2],3] runs 1, 2, 1, 0. Brackets inside strings are not
            // counted, so ["]"] is one word.
            for (; i < line.size(); ++i) {
                char d = line[i];
                if (inString) {
                    // Steps over the escaped character, so that \" does not end the string.
                    if (d == '\\') ++i;
                    else if (d == '"') inString = false;
                    continue;
                }
                if (d == '"') inString = true;
                else if (d == '[' || d == '{') ++depth;
                else if (d == ']' || d == '}') {
                    if (--depth == 0) {
                        ++i;
                        break;
                    }
                }
            }
            if (depth != 0) throw ParseError{"a list is not closed"};
            // The brackets stay in the text because value() hands the whole word to the JSON
            // reader.
            t.text = std::string(line.substr(start, i - start));
        } else {
            size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            t.text = std::string(line.substr(start, i - start));
        }
        out.push_back(std::move(t));
    }
    return out;
}

// A cursor over one line's words that moves only forward. next() demands a word, accept() takes
// one only if it matches, and expectEnd() refuses leftovers.
class Reader {
public:
    explicit Reader(std::vector<Token> t) : toks_(std::move(t)) {}
    bool done() const { return pos_ >= toks_.size(); }
    // Needs a word to be left: callers check done() first.
    const Token& peek() const { return toks_[pos_]; }
    // Quoting a word keeps it from being read as a keyword, so an object may be called "over" or
    // "to" if it is written in quotes.
    bool peekWord(std::string_view w) const { return !done() && !peek().quoted && peek().text == w; }
    // `what` completes the message "expected ..." when the line is too short. The token is
    // returned as a copy, so it stays valid while the reader goes on.
    Token next(const char* what) {
        if (done()) throw ParseError{std::string("expected ") + what};
        return toks_[pos_++];
    }
    bool accept(std::string_view w) {
        if (peekWord(w)) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expectEnd() {
        if (!done()) throw ParseError{"unexpected \"" + peek().text + "\""};
    }

private:
    std::vector<Token> toks_;
    size_t pos_ = 0;
};

// Reads a word that must be a number from its first character to its last: 3 and 2.5 pass, 3px
// fails because the scan stops before the end, and inf or nan fails the finite test. `what` names
// the value in the message.
double number(const Token& t, const char* what, bool allowNegative = false) {
    double v = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    if (t.quoted || ec != std::errc() || p != e || !std::isfinite(v))
        throw ParseError{std::string("expected ") + what + ", found \"" + t.text + "\""};
    if (!allowNegative && v < 0) throw ParseError{std::string(what) + " cannot be negative"};
    return v;
}

// A coordinate: pixels, or a share of the screen ("50%").
double coordinate(const Token& t, bool& percent) {
    // The sign is cut off and the rest read as a number, so 50% gives 0.5 with `percent` set, and
    // 50 gives 50 with it clear. A lone % leaves an empty text, which number() refuses.
    percent = !t.quoted && !t.text.empty() && t.text.back() == '%';
    Token n = t;
    if (percent) n.text.pop_back();
    double v = number(n, "a coordinate (pixels, or a percentage like 50%)", true);
    return percent ? v / 100.0 : v;
}

ScenarioTarget target(Reader& r) {
    ScenarioTarget t;
    Token tok = r.next("an object name, a path or \"at X Y\"");
    // Only the bare word starts a point; an object really named at has to be written "at" in
    // quotes.
    if (!tok.quoted && tok.text == "at") {
        t.kind = ScenarioTarget::Kind::Point;
        t.point.x = static_cast<float>(coordinate(r.next("an x coordinate"), t.percentX));
        t.point.y = static_cast<float>(coordinate(r.next("a y coordinate"), t.percentY));
        return t;
    }
    if (tok.text.empty()) throw ParseError{"an object name cannot be empty"};
    t.kind = ScenarioTarget::Kind::Object;
    t.name = tok.text;
    return t;
}

// Values compared with are small: a list of a few numbers or names.
const json_read::Limits kValueLimits{64 * 1024, 16};

// Decides the type of a value to compare with: quoted words are texts, anything that parses as
// JSON takes its JSON type, and the rest is text. So 5 is a number, "5" a text, [1,2] an array and
// Level3 a text.
Json value(const Token& t) {
    if (t.quoted) return Json(t.text);
    double d = 0;
    auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), d);
    // Checked ahead of the JSON reader: a number too large for a double, such as 1e999, would
    // otherwise risk falling through to the bare-word case and being compared as text.
    if (ec == std::errc::result_out_of_range) throw ParseError{"\"" + t.text + "\" is not a finite number"};
    // The depth is measured before parsing so that deep nesting gets its own message instead of
    // turning into a text when the parse is refused.
    if (json_read::nestingDepth(t.text, kValueLimits.maxDepth + 1) > kValueLimits.maxDepth)
        throw ParseError{"a value nested deeper than " + std::to_string(kValueLimits.maxDepth) + " levels"};
    std::string why;
    std::optional<Json> parsed = json_read::parse(t.text, why, kValueLimits);
    if (!parsed) return Json(t.text);  // a bare word is a text
    Json j = std::move(*parsed);
    if (j.is_number_float() && !std::isfinite(j.get<double>())) throw ParseError{"\"" + t.text + "\" is not a finite number"};
    return j;
}

// A `matches` pattern, compiled by RE2: time linear in the text matched, no recursion, so no
// pattern and no text can stall or overflow the runner. Its own bounds are kept small too.
constexpr size_t kMaxPatternLength = 1000;
constexpr int kMaxRepeat = 1000;  // RE2's own bound on {n,m}

// RE2 reads a {n} whose n does not fit its counter as the plain characters "{n}"; a writer
// meant a repeat, so any {n}, {n,} or {n,m} over the bound is refused here instead.
bool repeatTooLarge(std::string_view p) {
    bool inClass = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        // Skips the escaped character, so the brace in \{2000} does not open a repeat.
        if (c == '\\') {
            ++i;
        } else if (inClass) {
            // Inside a character class a brace is an ordinary member, so nothing is counted until
            // the class closes.
            if (c == ']') inClass = false;
        } else if (c == '[') {
            inClass = true;
            if (i + 1 < p.size() && p[i + 1] == ']') ++i;  // "[]...]": the ] is a member
        } else if (c == '{') {
            size_t j = i + 1;
            bool over = false, digits = false;
            // Runs once for the count before the comma and once for the one after it. In {2,1500}
            // the first pass reads 2, the second 1500, which sets `over`; {1000} passes and {1001}
            // does not.
            for (int part = 0; part < 2; ++part) {
                size_t n = 0;
                while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j]))) {
                    digits = true;
                    // The cap stops a long run of digits from wrapping a 64-bit count back under
                    // the bound; the capped value is still far above it.
                    n = std::min<size_t>(n * 10 + static_cast<size_t>(p[j++] - '0'), 1u << 30);
                }
                over = over || n > static_cast<size_t>(kMaxRepeat);
                if (part == 0 && j < p.size() && p[j] == ',') ++j;
                else break;
            }
            // Refused only if the braces really close around digits; {abc} is left for RE2 to
            // judge.
            if (digits && j < p.size() && p[j] == '}' && over) return true;
        }
    }
    return false;
}

// Returns the compiled pattern, or null with the reason in `why`. The cheap checks on length and
// repeats come first, so RE2 is given only patterns that pass them.
std::unique_ptr<re2::RE2> compilePattern(const std::string& pattern, std::string& why) {
    if (pattern.size() > kMaxPatternLength) {
        why = "it is longer than " + std::to_string(kMaxPatternLength) + " characters";
        return nullptr;
    }
    if (repeatTooLarge(pattern)) {
        why = "a repeat count goes up to " + std::to_string(kMaxRepeat);
        return nullptr;
    }
    re2::RE2::Options o;
    // Failures reach the user through `why`, so RE2 is kept from also writing them to its log.
    o.set_log_errors(false);
    // The budget, in bytes, for the compiled pattern and its matching caches: 8 << 20 is 8388608.
    // Patterns that need more to compile come back as ErrorPatternTooLarge.
    o.set_max_mem(8 << 20);
    auto re = std::make_unique<re2::RE2>(pattern, o);
    if (!re->ok()) {
        why = re->error();
        if (re->error_code() == re2::RE2::ErrorRepeatSize)
            why += " (a repeat count goes up to " + std::to_string(kMaxRepeat) + ")";
        else if (re->error_code() == re2::RE2::ErrorPatternTooLarge)
            why = "it compiles to more than the runner allows (nested repeats multiply)";
        return nullptr;
    }
    return re;
}

// scenarioCompare has a branch for each of these. An operator added here alone would parse and
// then compare as false.
const char* const kOps[] = {"==", "!=", "<", "<=", ">", ">=", "contains", "matches"};

std::string op(Reader& r) {
    Token t = r.next("a comparison (==, !=, <, <=, >, >=, contains, matches)");
    for (const char* o : kOps)
        if (!t.quoted && t.text == o) return t.text;
    throw ParseError{"expected a comparison (==, !=, <, <=, >, >=, contains, matches), found \"" + t.text + "\""};
}

void comparison(Reader& r, ScenarioCondition& c) {
    c.op = op(r);
    c.value = value(r.next("a value to compare with"));
    if (c.op == "matches") {
        std::string why;
        // A trial compile whose result is dropped: a bad pattern is reported here with its line
        // instead of failing quietly when the condition is tested. A value that is not a text is
        // used in its JSON form, so matches 42 looks for the pattern 42, just as asText gives it
        // to scenarioCompare.
        if (!compilePattern(c.value.is_string() ? c.value.get<std::string>() : c.value.dump(), why))
            throw ParseError{"the pattern after \"matches\" cannot be used: " + why};
    }
}

// Reads an optional "not", the kind of condition, then whatever that kind needs: a target, a
// Type.field, a comparison. "label" and "text" mean the same, as do "shown" and "visible".
ScenarioCondition condition(Reader& r) {
    ScenarioCondition c;
    if (r.accept("not")) c.negate = true;
    Token kind = r.next("a condition (label, text, field, exists, missing, shown, hidden, scene)");
    const std::string& k = kind.text;
    if (kind.quoted) throw ParseError{"expected a condition, found \"" + k + "\""};
    if (k == "label" || k == "text") {
        c.kind = ScenarioCondition::Kind::Text;
        c.target = target(r);
        comparison(r, c);
    } else if (k == "field") {
        c.kind = ScenarioCondition::Kind::Field;
        c.target = target(r);
        Token f = r.next("a field as Type.field");
        // Splits at the first dot and needs something on both sides: Label.fontSize gives Label
        // and fontSize, while .x and Label. are refused.
        size_t dot = f.text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == f.text.size())
            throw ParseError{"expected a field as Type.field, found \"" + f.text + "\""};
        c.component = f.text.substr(0, dot);
        c.field = f.text.substr(dot + 1);
        // Only the type can be checked this early; the field's name is kept as written.
        if (!ComponentRegistry::find(c.component)) throw ParseError{"no component type named \"" + c.component + "\""};
        comparison(r, c);
    } else if (k == "exists" || k == "missing" || k == "shown" || k == "visible" || k == "hidden") {
        c.kind = k == "exists"    ? ScenarioCondition::Kind::Exists
                 : k == "missing" ? ScenarioCondition::Kind::Missing
                 : k == "hidden"  ? ScenarioCondition::Kind::Hidden
                                  : ScenarioCondition::Kind::Shown;
        c.target = target(r);
        if (c.target.kind != ScenarioTarget::Kind::Object) throw ParseError{"\"" + k + "\" needs an object, not a point"};
    } else if (k == "scene") {
        c.kind = ScenarioCondition::Kind::Scene;
        comparison(r, c);
    } else {
        throw ParseError{"expected a condition (label, text, field, exists, missing, shown, hidden, scene), found \"" + k + "\""};
    }
    // target() also accepts "at X Y", but a text or a field can only be read from an object.
    if ((c.kind == ScenarioCondition::Kind::Text || c.kind == ScenarioCondition::Kind::Field) &&
        c.target.kind != ScenarioTarget::Kind::Object)
        throw ParseError{"a " + k + " condition needs an object, not a point"};
    return c;
}

// Takes the clock's name if one follows, else the caller's default: "hold" passes Real and "wait"
// passes Game.
ScenarioStep::Clock clockWord(Reader& r, ScenarioStep::Clock dflt) {
    if (r.accept("game")) return ScenarioStep::Clock::Game;
    if (r.accept("real")) return ScenarioStep::Clock::Real;
    return dflt;
}

std::string fileName(Reader& r) {
    Token t = r.next("a file name");
    if (t.text.empty()) throw ParseError{"a file name cannot be empty"};
    return t.text;
}

int fingerId(Reader& r) {
    Token t = r.next("a finger id");
    double v = number(t, "a finger id (a whole number from 0)");
    // The number is read as a double, so the whole-number test and the upper bound must come
    // before the cast to int: 3 passes, 3.5 does not.
    if (v != std::floor(v) || v > 1000000) throw ParseError{"a finger id is a whole number from 0 to 1000000"};
    return static_cast<int>(v);
}

// "to TARGET" or "by DX DY", then "over S" (seconds, `dflt` when left out).
void dragEnd(Reader& r, ScenarioStep& s, double dflt) {
    if (r.accept("to")) {
        s.b = target(r);
    } else if (r.accept("by")) {
        float dx = static_cast<float>(number(r.next("a distance in pixels"), "a distance in pixels", true));
        float dy = static_cast<float>(number(r.next("a distance in pixels"), "a distance in pixels", true));
        s.by = Vec2(dx, dy);
    } else {
        throw ParseError{"expected \"to TARGET\" or \"by DX DY\" after the drag's start"};
    }
    // Set before looking for "over", so a drag without it takes the default; an explicit "over 0"
    // is kept as 0.
    s.seconds = dflt;
    if (r.accept("over")) s.seconds = number(r.next("seconds"), "seconds");
}

// Reads what follows "finger". Down, move and up name their finger by id, so several can be held
// at once; tap and drag take no id.
ScenarioStep fingerStep(Reader& r) {
    using V = ScenarioStep::Verb;
    ScenarioStep s;
    Token what = r.next("down, move, up, tap or drag after finger");
    const std::string& w = what.text;
    if (w == "down") {
        s.verb = V::FingerDown;
        s.finger = fingerId(r);
        s.a = target(r);
    } else if (w == "move") {
        s.verb = V::FingerMove;
        s.finger = fingerId(r);
        s.a = target(r);
        if (r.accept("over")) s.seconds = number(r.next("seconds"), "seconds");
    } else if (w == "up") {
        s.verb = V::FingerUp;
        s.finger = fingerId(r);
        // The target is optional here; without one s.a stays as a new step has it.
        if (!r.done()) s.a = target(r);
    } else if (w == "tap") {
        s.verb = V::FingerTap;
        s.a = target(r);
    } else if (w == "drag") {
        s.verb = V::FingerDrag;
        s.a = target(r);
        dragEnd(r, s, 0.3);
    } else {
        throw ParseError{"expected down, move, up, tap or drag after finger, found \"" + w + "\""};
    }
    return s;
}

// Reads one whole line. The first word picks the verb and the order of the rest. Several verbs
// store their one number in `seconds` even when it is something else: wheel notches for scroll, a
// frame count for wait, a factor for timescale.
ScenarioStep step(Reader& r) {
    using V = ScenarioStep::Verb;
    ScenarioStep s;
    Token verb = r.next("a step");
    const std::string& v = verb.text;
    if (verb.quoted) throw ParseError{"a line starts with a step, not a quoted text"};
    if (v == "tap" || v == "press" || v == "move") {
        s.verb = v == "tap" ? V::Tap : v == "press" ? V::Press : V::Move;
        s.a = target(r);
    } else if (v == "release") {
        s.verb = V::Release;
        if (!r.done()) s.a = target(r);
    } else if (v == "drag") {
        s.verb = V::Drag;
        s.a = target(r);
        dragEnd(r, s, 0.3);
    } else if (v == "finger") {
        // Replaces the whole step, so nothing may be set on s before this branch.
        s = fingerStep(r);
    } else if (v == "pinch") {
        s.verb = V::Pinch;
        s.a = target(r);
        // The full form is "pinch Map from 100 to 300 by 0 -40 over 0.5". The parts are looked for
        // in this order, and only "by" and "over" may be left out.
        if (!r.accept("from")) throw ParseError{"expected \"from D0 to D1\" after the pinch's centre"};
        s.fromDistance = number(r.next("a distance in pixels"), "a distance in pixels");
        if (!r.accept("to")) throw ParseError{"expected \"to D1\" after the pinch's first distance"};
        s.toDistance = number(r.next("a distance in pixels"), "a distance in pixels");
        if (r.accept("by")) {
            float dx = static_cast<float>(number(r.next("a distance in pixels"), "a distance in pixels", true));
            float dy = static_cast<float>(number(r.next("a distance in pixels"), "a distance in pixels", true));
            s.by = Vec2(dx, dy);
        }
        s.seconds = 0.3;
        if (r.accept("over")) s.seconds = number(r.next("seconds"), "seconds");
    } else if (v == "hold") {
        s.verb = V::Hold;
        // "hold S" alone keeps a press made by "press" for S seconds.
        if (!r.done() && !r.peek().quoted && r.peek().text != "at") {
            double d = 0;
            const std::string& w = r.peek().text;
            auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
            if (ec == std::errc() && end == w.data() + w.size()) {
                s.seconds = number(r.next("seconds"), "seconds");
                s.clock = clockWord(r, ScenarioStep::Clock::Real);
                r.expectEnd();
                return s;
            }
        }
        s.a = target(r);
        s.seconds = number(r.next("seconds"), "seconds");
        s.clock = clockWord(r, ScenarioStep::Clock::Real);
    } else if (v == "scroll") {
        s.verb = V::Scroll;
        s.a = target(r);
        s.seconds = number(r.next("wheel notches"), "wheel notches", true);
    } else if (v == "key") {
        s.verb = V::Key;
        Token k = r.next("a key name");
        // SDL matches its own key names regardless of case. A name with a space, such as "Left
        // Shift", must be quoted to arrive as one word.
        s.key = SDL_GetKeyFromName(k.text.c_str());
        if (s.key == SDLK_UNKNOWN) throw ParseError{"no key named \"" + k.text + "\""};
        s.str = k.text;
    } else if (v == "type") {
        s.verb = V::Type;
        s.str = r.next("a text to type").text;
    } else if (v == "wait") {
        if (r.accept("until")) {
            s.verb = V::WaitUntil;
            // condition() takes exactly the words it needs, which leaves a following "timeout" for
            // the next line to find.
            s.cond = condition(r);
            if (r.accept("timeout")) s.timeout = number(r.next("seconds"), "seconds");
        } else {
            s.verb = V::Wait;
            s.seconds = number(r.next("seconds, a number of frames, or \"until\""), "seconds");
            if (r.accept("frames") || r.accept("frame")) {
                s.clock = ScenarioStep::Clock::Frames;
                // "wait 3 frames" passes and "wait 2.5 frames" does not; without the word frames,
                // 2.5 is a length of time on the game clock or the named one.
                if (s.seconds != std::floor(s.seconds)) throw ParseError{"a number of frames is a whole number"};
            } else {
                s.clock = clockWord(r, ScenarioStep::Clock::Game);
            }
        }
    } else if (v == "assert") {
        s.verb = V::Assert;
        s.cond = condition(r);
    } else if (v == "screenshot" || v == "dump") {
        s.verb = v == "screenshot" ? V::Screenshot : V::Dump;
        s.str = fileName(r);
    } else if (v == "load") {
        s.verb = V::Load;
        s.str = r.next("a scene name").text;
        if (r.accept("timeout")) s.timeout = number(r.next("seconds"), "seconds");
    } else if (v == "log") {
        s.verb = V::Log;
        // The words are joined by single spaces, so wider gaps survive only inside quotes.
        std::string all;
        while (!r.done()) all += (all.empty() ? "" : " ") + r.next("text").text;
        s.str = all;
    } else if (v == "timescale") {
        s.verb = V::TimeScale;
        s.seconds = number(r.next("a time scale"), "a time scale");
    } else if (v == "set") {
        Token what = r.next("\"timeout\" or \"limit\"");
        if (what.text == "timeout") s.verb = V::SetTimeout;
        else if (what.text == "limit") s.verb = V::SetLimit;
        else throw ParseError{"expected \"timeout\" or \"limit\" after set, found \"" + what.text + "\""};
        s.seconds = number(r.next("seconds"), "seconds");
    } else if (v == "clock") {
        Token what = r.next("\"set\" or \"advance\"");
        if (what.text == "set") {
            s.verb = V::ClockSet;
            const std::string date = r.next("a date YYYY-MM-DD").text;
            std::string time = "00:00";
            if (!r.done()) time = r.next("a time HH:MM").text;
            // Static, so the two patterns are compiled once, on first use. They test the layout of
            // the digits, with the whole word having to match.
            static const re2::RE2 kDate("[0-9]{4}-[0-9]{2}-[0-9]{2}"), kTime("[0-9]{2}:[0-9]{2}");
            if (!re2::RE2::FullMatch(date, kDate)) throw ParseError{"expected a date YYYY-MM-DD, found \"" + date + "\""};
            if (!re2::RE2::FullMatch(time, kTime)) throw ParseError{"expected a time HH:MM, found \"" + time + "\""};
            s.str = date + " " + time;
        } else if (what.text == "advance") {
            s.verb = V::ClockAdvance;
            s.seconds = number(r.next("seconds"), "seconds");
            if (s.seconds < 0) throw ParseError{"the clock only moves forward"};
        } else {
            throw ParseError{"expected \"set\" or \"advance\" after clock, found \"" + what.text + "\""};
        }
    } else if (v == "quit") {
        s.verb = V::Quit;
    } else {
        throw ParseError{"unknown step \"" + v + "\""};
    }
    // Leftover words are an error, not ignored: "tap Play now" fails on "now" instead of running
    // as a plain tap.
    r.expectEnd();
    return s;
}

std::string quoteIfNeeded(const std::string& s) {
    bool plain = !s.empty() && s.find_first_of(" \t\"#") == std::string::npos;
    return plain ? s : "\"" + s + "\"";
}

// Reads a JSON number, or a text that is a finite number from end to end: "12" gives 12, "12 gold"
// clears `ok`. The returned value means something only when `ok` is set.
double asNumber(const Json& j, bool& ok) {
    ok = false;
    if (j.is_number()) {
        ok = true;
        return j.get<double>();
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        double v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        ok = ec == std::errc() && p == s.data() + s.size() && !s.empty() && std::isfinite(v);
        return v;
    }
    return 0;
}

std::string asText(const Json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

// Looser than JSON equality, because values come from labels and fields as well as from the
// script. The order of the tests matters: numbers first, then arrays, then texts.
bool equalJson(const Json& a, const Json& b) {
    bool na = false, nb = false;
    double x = asNumber(a, na), y = asNumber(b, nb);
    // At least one side must be a true number, so the text "12" equals 12 but the texts "1" and
    // "1.0" differ. The tolerance grows with the values and is never under 0.0001: 1000 and
    // 1000.05 are equal, since 0.05 is below 0.1.
    if (na && nb && (a.is_number() || b.is_number())) return std::fabs(x - y) <= 1e-4 * std::max({1.0, std::fabs(x), std::fabs(y)});
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!equalJson(a[i], b[i])) return false;
        return true;
    }
    // If one side is a text, the other is compared in its JSON form, so the text "true" equals the
    // value true.
    if (a.is_string() || b.is_string()) return asText(a) == asText(b);
    return a == b;
}

}  // namespace

std::string ScenarioTarget::describe() const {
    switch (kind) {
        case Kind::Object: return quoteIfNeeded(name);
        case Kind::Point: {
            auto c = [](float v, bool pct) {
                std::string s = std::to_string(pct ? v * 100 : v);
                // to_string writes six decimals, so the trailing zeros go first, then a bare dot:
                // 0.5 as a share gives 50.000000, then 50., then 50%. The dot is what keeps the
                // zeros of 100 from being cut too.
                s.erase(s.find_last_not_of('0') + 1);
                if (!s.empty() && s.back() == '.') s.pop_back();
                return pct ? s + "%" : s;
            };
            return "at " + c(point.x, percentX) + " " + c(point.y, percentY);
        }
        case Kind::None: break;
    }
    return "(the pointer)";
}

std::string ScenarioCondition::describe() const {
    std::string s = negate ? "not " : "";
    switch (kind) {
        case Kind::Text: s += "label " + target.describe(); break;
        case Kind::Field: s += "field " + target.describe() + " " + component + "." + field; break;
        // Kinds without a comparison return at once; the ones that break out of the switch share
        // the ending with operator and value.
        case Kind::Exists: return s + "exists " + target.describe();
        case Kind::Missing: return s + "missing " + target.describe();
        case Kind::Shown: return s + "shown " + target.describe();
        case Kind::Hidden: return s + "hidden " + target.describe();
        case Kind::Scene: s += "scene"; break;
    }
    return s + " " + op + " " + value.dump();
}

// Tests one value against another. A condition's "not" is not applied here, so the caller has to
// do it.
bool scenarioCompare(const Json& found, const std::string& op, const Json& expected) {
    if (op == "==") return equalJson(found, expected);
    if (op == "!=") return !equalJson(found, expected);
    if (op == "contains") {
        // A list contains an element equal under equalJson, with its number tolerance; other
        // values are searched as text, so 125 contains 25.
        if (found.is_array()) {
            for (const Json& e : found)
                if (equalJson(e, expected)) return true;
            return false;
        }
        return asText(found).find(asText(expected)) != std::string::npos;
    }
    if (op == "matches") {
        std::string why;
        std::unique_ptr<re2::RE2> re = compilePattern(asText(expected), why);
        // Finds the pattern anywhere in the text, so a match of the whole needs ^ and $. A pattern
        // that does not compile gives false.
        return re && re2::RE2::PartialMatch(asText(found), *re);
    }
    bool na = false, nb = false;
    double x = asNumber(found, na), y = asNumber(expected, nb);
    // Ordering needs a number on both sides. Otherwise it is false in either direction, so a label
    // reading "Ready" is neither < 5 nor >= 5.
    if (!na || !nb) return false;
    if (op == "<") return x < y;
    if (op == "<=") return x <= y;
    if (op == ">") return x > y;
    if (op == ">=") return x >= y;
    return false;
}

// Returns every step in order, or on the first faulty line the error alone.
ScenarioParse parseScenario(std::string_view text) {
    ScenarioParse out;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Without a further line break, pos goes one past the size, which ends the loop. Plain
        // size() would pass the <= test and run one more round.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // Files with Windows line ends leave a carriage return here; removing it keeps it out of
        // the step's stored text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            std::vector<Token> toks = tokenize(line);
            // Blank lines and pure comments make no step but have been counted, so later line
            // numbers still match the file.
            if (toks.empty()) continue;
            Reader r(std::move(toks));
            ScenarioStep s = step(r);
            s.line = lineNo;
            size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t");
            s.text = std::string(line.substr(a, b - a + 1));
            out.steps.push_back(std::move(s));
        } catch (const ParseError& e) {
            // Steps already read are dropped, so a caller cannot run the first half of a broken
            // script.
            out.steps.clear();
            out.errorLine = lineNo;
            size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t");
            std::string shown = a == std::string_view::npos ? std::string() : std::string(line.substr(a, b - a + 1));
            out.error = e.message + " (in \"" + shown + "\")";
            return out;
        }
    }
    return out;
}

}  // namespace td
