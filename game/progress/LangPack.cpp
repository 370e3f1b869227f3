/*
 * Picks one of five languages and reads and formats the texts of its pack. chosenLanguage takes
 * the override when one is set and otherwise maps the system locale, where an unknown or empty one
 * gives English. parsePack turns a failure into an empty object plus an error text, so packText
 * can be called on its result without a further check.
 */
#include "game/progress/LangPack.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace td {
namespace {
// A function-local static is built on first use, so the override can be set even while other
// static objects are still being initialised.
std::optional<Language>& overrideSlot() {
    static std::optional<Language> l;
    return l;
}
}  // namespace

const char* languageCode(Language l) {
    switch (l) {
        case Language::EN: return "en";
        case Language::RU: return "ru";
        case Language::DE: return "de";
        case Language::ES: return "es";
        case Language::IT: return "it";
    }
    return "en";
}

std::optional<Language> parseLanguage(std::string_view code) {
    // The comparison is exact, so "DE" gives nullopt. A new language has to join this list as well
    // as languageCode and languageForLocale.
    for (Language l : {Language::EN, Language::RU, Language::DE, Language::ES, Language::IT})
        if (code == languageCode(l)) return l;
    return std::nullopt;
}

Language languageForLocale(std::string_view locale) {
    // The language is the part before the territory, encoding or modifier.
    size_t end = locale.find_first_of("_-.@");
    // Without a separator `end` is npos and the whole name is kept; "de_DE.UTF-8" gives "de", an
    // empty locale gives "" and so English.
    std::string lang(locale.substr(0, end));
    for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lang == "de") return Language::DE;
    if (lang == "it") return Language::IT;
    if (lang == "ru") return Language::RU;
    if (lang == "es") return Language::ES;
    return Language::EN;
}

std::string systemLocale() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // Copied before the free, since the language string belongs to the list that SDL_free
        // releases.
        std::string first = locales[0].language ? locales[0].language : "";
        SDL_free(locales);
        if (!first.empty()) return first;
    }
    const char* lang = std::getenv("LANG");
    return lang ? lang : "";
}

void setLanguageOverride(std::optional<Language> l) { overrideSlot() = l; }
std::optional<Language> languageOverride() { return overrideSlot(); }

Language chosenLanguage() {
    if (overrideSlot()) return *overrideSlot();
    return languageForLocale(systemLocale());
}

std::string packText(const Json& pack, std::string_view key) {
    if (!pack.is_object()) return {};
    auto it = pack.find(key);
    if (it == pack.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

Json parsePack(std::string_view text, std::string& err) {
    err.clear();
    Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        err = "not valid JSON";
        return Json::object();
    }
    if (!doc.is_object()) {
        err = "not a JSON object of key to text";
        return Json::object();
    }
    return doc;
}

std::string formatText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::vector<std::string_view> a(args);
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i + 1);
            // At most three digits fit: "{0}" has close - i = 2, "{123}" has 4. Longer numbers
            // stay as text, which also keeps atoi within range.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::string_view num = format.substr(i + 1, close - i - 1);
                bool digits = true;
                for (char d : num) digits = digits && d >= '0' && d <= '9';
                if (digits) {
                    size_t index = static_cast<size_t>(std::atoi(std::string(num).c_str()));
                    if (index < a.size()) {
                        // Arguments go straight to the output and are not scanned again, so braces
                        // inside them survive.
                        out += a[index];
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += c;
    }
    return out;
}

}  // namespace td
