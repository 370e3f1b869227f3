/*
 * Turns numbers into what the front end shows and decides which prize or daily reward applies.
 * Both tables take the same path: readJson reads and parses the file, then a converter checks the
 * content, and a failure at either stage logs an error and yields nullopt, so callers never get a
 * half-filled table. The functions keep no state between calls; enoughCoins alone asks a live
 * object, the coin display.
 */
#include "game/frontend/FrontendRules.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "game/progress/ShopCoinUI.h"

namespace td::front {

int32_t progressBarWidth(float progress) {
    // This must come before the clamp: fmin and fmax pass over NaN, so it would come out as 1 and
    // show a full bar.
    if (!std::isfinite(progress)) progress = 0;
    progress = std::fmax(0.0f, std::fmin(1.0f, progress));
    // A progress of 0.25 gives 223.5, which rounds to the even 224.
    return static_cast<int32_t>(roundHalfEven(static_cast<double>(progress) * kProgressFullWidth));
}

// Minutes are not carried into hours: 3725 gives "62:05".
std::string minutesSeconds(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const int64_t m = seconds / 60, s = seconds % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
    return buf;
}

// 18729 s is 5 h, 12 min and 9 s, so "05:12:09".
std::string hoursMinutesSeconds(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buf;
}

bool WheelTable::valid(std::string* why) const {
    auto fail = [&](std::string w) {
        if (why) *why = std::move(w);
        return false;
    };
    if (maxSeed <= 0) return fail("maxSeed must be positive");
    // The emptiness and length checks come first because front(), back() and the paired reading of
    // both lists rely on them.
    if (prizeSeed.empty()) return fail("no prizes");
    if (prizeSeed.size() != prizeAmount.size())
        return fail("prizeSeed has " + std::to_string(prizeSeed.size()) + " entries, prizeAmount " +
                    std::to_string(prizeAmount.size()));
    // With a first threshold of 0, a draw from 0 up always lands on a prize; the later checks
    // leave each prize at least one draw of its own below maxSeed.
    if (prizeSeed.front() != 0) return fail("the first threshold must be 0");
    for (size_t i = 1; i < prizeSeed.size(); ++i)
        if (prizeSeed[i] <= prizeSeed[i - 1]) return fail("thresholds must rise (entry " + std::to_string(i) + ")");
    if (prizeSeed.back() >= maxSeed) return fail("thresholds must stay below maxSeed");
    for (int32_t a : prizeAmount)
        if (a < -4) return fail("unknown prize amount " + std::to_string(a));
    return true;
}

// Searches from the highest threshold down, so the first hit is the right one. With thresholds 0,
// 50 and 80, a draw of 79 gives prize 1. The index is unsigned, hence the test before the
// decrement.
int32_t WheelTable::prizeFor(int32_t r) const {
    for (size_t i = prizeSeed.size(); i-- > 0;)
        if (prizeSeed[i] <= r) return static_cast<int32_t>(i);
    // Reached with an empty table or a draw below the first threshold.
    return 0;
}

namespace {
std::optional<Json> readJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::error(file.string() + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns exceptions off; bad text comes back as a discarded value, tested
    // next.
    Json j = Json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        log::error(file.string() + ": not JSON");
        return std::nullopt;
    }
    return j;
}

// Appends to `out` as it goes, so after a false return the list may be partly filled; both callers
// then drop it. An empty array passes here and is caught by their own checks.
bool intList(const Json& j, const char* key, std::vector<int32_t>& out) {
    if (!j.contains(key) || !j[key].is_array()) return false;
    for (const Json& v : j[key]) {
        if (!v.is_number_integer()) return false;
        // Read at 64 bits so that 3000000000 is refused instead of wrapping when narrowed.
        const int64_t x = v.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) return false;
        out.push_back(static_cast<int32_t>(x));
    }
    return true;
}
}  // namespace

std::optional<WheelTable> WheelTable::fromJson(const Json& j, const std::string& source) {
    WheelTable t;
    if (!j.is_object() || !j.contains("maxSeed") || !j["maxSeed"].is_number_integer() || !intList(j, "prizeSeed", t.prizeSeed) ||
        !intList(j, "prizeAmount", t.prizeAmount)) {
        log::error(source + ": the wheel needs maxSeed and the integer lists prizeSeed and prizeAmount; wheel refused");
        return std::nullopt;
    }
    const int64_t m = j["maxSeed"].get<int64_t>();
    // A value outside the 32-bit range becomes 0, which valid() then refuses with its own message.
    t.maxSeed = m > 0 && m <= INT32_MAX ? static_cast<int32_t>(m) : 0;
    std::string why;
    if (!t.valid(&why)) {
        log::error(source + ": " + why + "; wheel refused");
        return std::nullopt;
    }
    return t;
}

std::optional<WheelTable> WheelTable::load(const std::filesystem::path& file) {
    auto j = readJson(file);
    if (!j) return std::nullopt;
    return fromJson(*j, file.string());
}

std::optional<std::vector<int32_t>> dailyAmountsFromJson(const Json& j, const std::string& source) {
    std::vector<int32_t> out;
    // The order matters: intList looks up a key, so the object test has to come first.
    bool ok = j.is_object() && intList(j, "listReward", out) && out.size() == kDailyDays;
    for (int32_t v : out) ok = ok && v > 0;
    if (!ok) {
        log::error(source + ": listReward must hold six positive amounts; daily reward refused");
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<int32_t>> loadDailyAmounts(const std::filesystem::path& file) {
    auto j = readJson(file);
    if (!j) return std::nullopt;
    return dailyAmountsFromJson(*j, file.string());
}

std::optional<int32_t> dailyOrderDue(const DailyRewardRecord& stored, const LocalDate& today) {
    const LocalDate last{stored.year, stored.month, stored.day};
    // Dates compare by year, then month, then day. A stored date later than today, as after the
    // clock was turned back, makes nothing due.
    if (!(last < today)) return std::nullopt;
    // Missed days do not restart the row: order 2 collected four days ago still gives 3. After the
    // last tile, 5 + 1 wraps to 0, and a negative result also starts over.
    int32_t next = stored.order + 1;
    if (next >= kDailyDays || next < 0) next = 0;
    return next;
}

AchieSummary achieSummary(int32_t completed, int32_t total) {
    AchieSummary s;
    s.completed = completed;
    s.total = total;
    // 3 of 8 is 37.5, rounded to 38, and the bar is then 38 * 82 / 10 = 311. A total of 0 gives 0
    // % instead of a division by zero.
    s.percent = total > 0 ? static_cast<int32_t>(roundHalfEven(completed * 100.0 / total)) : 0;
    // 8.2 px per percent in whole tenths, so 100 % is exactly 820.
    s.barWidth = s.percent * 82 / 10;
    s.text = std::to_string(completed) + "/" + std::to_string(total) + " (" + std::to_string(s.percent) + "%)";
    return s;
}

bool enoughCoins(int32_t price) { return ShopCoinUI::ensure()->CheckEnoughCoin(price); }

float levelPictureScale(float height) {
    // Pictures are only ever shrunk: 240 px gives 0.5, while 120 px or less stays at 1. An
    // infinite height would otherwise scale to 0.
    if (!std::isfinite(height) || height <= kLevelPictureHeight) return 1;
    return kLevelPictureHeight / height;
}

}  // namespace td::front
