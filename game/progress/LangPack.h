#pragma once
// Language packs (one flat JSON object of key -> text per language), the choice of
// pack from the system language, and the {0} {1} placeholders of format texts.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Reflect.h"

namespace td {

enum class Language : int32_t { EN = 0, RU = 1, DE = 2, ES = 3, IT = 4 };

// "en", "ru", "de", "es", "it".
const char* languageCode(Language l);
// Exactly one of the five codes above (what --lang accepts).
std::optional<Language> parseLanguage(std::string_view code);
// The pack for a locale name such as "de_DE.UTF-8", "de-AT" or "it": German, Italian,
// Russian and Spanish have their own packs, every other language reads English.
Language languageForLocale(std::string_view locale);
// The device's preferred language: the first of SDL_GetPreferredLocales, else env LANG
// ("" when neither says).
std::string systemLocale();
// The app's --lang; nullopt goes back to the system language.
void setLanguageOverride(std::optional<Language> l);
std::optional<Language> languageOverride();
// The override when set, else the system language's pack.
Language chosenLanguage();

// The text under `key`, or "" when the pack lacks it or holds something else there.
std::string packText(const Json& pack, std::string_view key);
// Parses a pack; an error (empty `err` on success) when it is not a JSON object.
Json parsePack(std::string_view text, std::string& err);

// Replaces {0}, {1}, ... by the arguments; "{{" and "}}" stand for single braces. A
// placeholder without an argument, or a lone brace, is kept as written.
std::string formatText(std::string_view format, std::initializer_list<std::string_view> args);

}  // namespace td
