/*
 * Looks up an advert text in the language pack, falls back to built-in English and fills in the
 * argument.
 */
#include "game/ads/AdsTexts.h"

#include "game/progress/GameFlowData.h"
#include "game/progress/LangPack.h"

namespace td::adtext {

namespace {
std::string_view english(std::string_view key) {
    if (key == adsin) return "Ads in {0} seconds";
    if (key == adloading) return "Loading ad...";
    if (key == adclosein) return "Close in {0}";
    if (key == adrewardin) return "Reward in {0} s";
    if (key == adrewardearned) return "Reward earned!";
    if (key == adtry) return "Try {0}!";
    if (key == adplaynow) return "Play now";
    if (key == adwelcome) return "Welcome back!";
    if (key == adcontinue) return "Continue";
    if (key == adlabel) return "Ad";
    return {};
}
}  // namespace

// An empty result from langText() selects the English format, so `adsin` with "4" gives "Ads in 4
// seconds". A key unknown to both leaves an empty format.
std::string get(std::string_view key, std::string_view arg) {
    std::string format = langText(key);
    if (format.empty()) format = std::string(english(key));
    return formatText(format, {arg});
}

}  // namespace td::adtext
