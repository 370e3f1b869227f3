#pragma once
// The advert pacing settings in the preference store. Stored data relies on these keys
// exactly ("TimeShowAdsSpamEditor" has no "Applovin_" prefix, unlike its neighbours).
// Values read back are checked: a stored value that is not a finite number in its range
// (a hand-edited or damaged store) reads as the default.
#include <functional>
#include <string>

namespace td {

// The engine's parameterless action, passed through the facade unchanged.
using AdAction = std::function<void()>;

namespace adsprefs {
inline constexpr const char* kTimeShowAds = "Applovin_TimeShowAds";
inline constexpr const char* kTimeShowAdsSpam = "Applovin_TimeShowAdsSpam";
inline constexpr const char* kTimeShowAdsSpamEditor = "TimeShowAdsSpamEditor";
inline constexpr const char* kTimeRange = "Applovin_TimeRange";
inline constexpr const char* kTimeRangeEditor = "Applovin_TimeRangeEditor";
inline constexpr const char* kSettingCheckSpam = "SettingCheckSpam";
inline constexpr const char* kTimeShowAOA = "TimeShowAOA";
inline constexpr const char* kRateType = "RateType";
// How many times the game has started on this installation (int): the first start
// shows no app-open advert.
inline constexpr const char* kAppStarts = "AppStarts";

inline constexpr float kDefaultTimeShowAds = 45;
inline constexpr float kDefaultTimeShowAdsSpam = 30;
inline constexpr float kDefaultTimeShowAdsSpamEditor = 60;
inline constexpr float kDefaultSettingCheckSpam = 2;
inline constexpr float kDefaultTimeShowAOA = 10;
// Longest interval or gap taken from the store or the remote settings: one day.
inline constexpr float kMaxSeconds = 86400;

// The float under `key`, or `def` when absent, not finite or outside lo..hi.
float read(const char* key, float def, float lo, float hi);
void write(const char* key, float value);
// Text of a float as the log shows it: "30", "12.5".
std::string text(float v);
}  // namespace adsprefs

}  // namespace td
