#pragma once
// The texts of the adverts, from the language pack, with the English text when no pack
// is loaded (tests, tools).
#include <string>
#include <string_view>

namespace td::adtext {
// Language-pack keys (listed with the others in game/progress/LangKeys.h).
inline constexpr std::string_view adsin = "adsin";                  // "Ads in {0} seconds"
inline constexpr std::string_view adloading = "adloading";          // "Loading ad..."
inline constexpr std::string_view adclosein = "adclosein";          // "Close in {0}"
inline constexpr std::string_view adrewardin = "adrewardin";        // "Reward in {0} s"
inline constexpr std::string_view adrewardearned = "adrewardearned";
inline constexpr std::string_view adtry = "adtry";                  // "Try {0}!"
inline constexpr std::string_view adplaynow = "adplaynow";
inline constexpr std::string_view adwelcome = "adwelcome";
inline constexpr std::string_view adcontinue = "adcontinue";
inline constexpr std::string_view adlabel = "adlabel";

// The text of `key` in the chosen pack, {0} replaced by `arg`.
std::string get(std::string_view key, std::string_view arg = {});
}  // namespace td::adtext
