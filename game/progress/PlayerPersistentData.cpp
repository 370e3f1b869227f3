/*
 * Reads and changes the player's coins, spins, owned items, best scores, daily reward and
 * switches, which live in the preference store and are fetched from it on each call. Readers of
 * counts and lists keep what parses and log damage; Coin() and Spin() also write the repaired
 * number back. Payments and earnings pass through setCoin, which feeds the coins-earned
 * achievement and raises OnCoinChange after the commit, while buyItem wraps payment and ownership
 * in one Transaction.
 */
#include "game/progress/PlayerPersistentData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/TextNumbers.h"

namespace td {

TD_REGISTER_COMPONENT(PlayerPersistentData)

namespace {

struct BestEntry {
    int32_t level = 0;
    int64_t score = 0;
};

// One "levelId:score" entry, or nothing when it is not of that form.
std::optional<BestEntry> parseBestEntry(std::string_view e) {
    // Exactly one colon is allowed: "2:1500" gives level 2 and score 1500, while "2:15:00" and "2"
    // are refused.
    size_t colon = e.find(':');
    if (colon == std::string_view::npos || e.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    auto level = textnum::parse<int32_t>(e.substr(0, colon));
    auto score = textnum::parse<int64_t>(e.substr(colon + 1));
    if (!level || !score) return std::nullopt;
    return BestEntry{*level, *score};
}

// A count stored as an integer, or with the wrong kind by a hand edit or another tool:
// the whole number it holds (clamped to 32 bits; a fraction cut toward zero), with a
// log line; nothing usable reads as 0. `repaired` tells that the caller should store
// the value back as an integer.
int32_t storedCount(const char* key, bool& repaired) {
    repaired = false;
    Prefs::Entry e;
    if (!Prefs::get(key, e)) return 0;
    // Clamps before the cast, because converting a floating-point value outside the 32-bit range
    // to an integer is undefined: 5000000000 becomes 2147483647.
    auto clamp32 = [](long double v) {
        return static_cast<int32_t>(std::clamp<long double>(v, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
    };
    std::optional<int32_t> value;
    if (e.kind == Prefs::Kind::Int) {
        auto v = textnum::parse<int64_t>(e.value);
        if (v && *v >= std::numeric_limits<int32_t>::min() && *v <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(*v);
        if (v) value = clamp32(static_cast<long double>(*v));
    } else if (auto i = textnum::parse<int64_t>(e.value)) {
        value = clamp32(static_cast<long double>(*i));
    } else {
        // from_chars skips no blanks, may stop early and accepts "inf" and "nan", hence the trim,
        // the check that the whole text was used and the isfinite test. "12.9" gives 12, "-3.7"
        // gives -3 and "12abc" gives 0.
        std::string_view t = textnum::trimBlanks(e.value);
        long double d = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(d))
            value = clamp32(std::trunc(d));
    }
    std::string shown = e.value.size() > 60 ? e.value.substr(0, 60) + "..." : e.value;
    const int32_t result = value.value_or(0);
    log::error(std::string("\"") + key + "\" was stored as " + Prefs::kindName(e.kind) + " \"" + shown +
               "\"; it reads as " + std::to_string(result));
    repaired = true;
    return result;
}

void reportMalformed(const char* key, std::string_view text) {
    if (text.size() > 200) text = text.substr(0, 200);
    log::errorOnce(std::string("Malformed \"") + key + "\" text ignored in part: \"" +
                   std::string(text) + "\"");
}

}  // namespace

// ---- DailyRewardRecord ----

DailyRewardRecord DailyRewardRecord::parse(std::string_view text, bool* malformed) {
    // The date is taken whole or not at all, the order on its own: "2024:13:5:3" keeps the default
    // date, takes order 3 and counts as malformed.
    DailyRewardRecord r;
    auto parts = textnum::split(text, ':');
    auto field = [&](size_t i) -> std::optional<int32_t> {
        return i < parts.size() ? textnum::parse<int32_t>(parts[i]) : std::nullopt;
    };
    auto y = field(0), m = field(1), d = field(2), o = field(3);
    bool bad = parts.size() != 4 || !o;
    if (y && m && d && *m >= 1 && *m <= 12 && *d >= 1 && *d <= 31) {
        r.year = *y;
        r.month = *m;
        r.day = *d;
    } else {
        bad = true;
    }
    if (o) r.order = *o;
    if (malformed) *malformed = bad;
    return r;
}

std::string DailyRewardRecord::toText() const {
    return std::to_string(year) + ":" + std::to_string(month) + ":" + std::to_string(day) + ":" +
           std::to_string(order);
}

// ---- lifecycle ----

void PlayerPersistentData::reflect(TypeBuilder<PlayerPersistentData>& t) {
    t.field("UnlockAll", &PlayerPersistentData::UnlockAll);
}

PlayerPersistentData* PlayerPersistentData::instance() {
    if (!instance_) instance_ = findObjectOfType<PlayerPersistentData>(true);
    return instance_;
}

PlayerPersistentData* PlayerPersistentData::ensure() {
    if (auto* p = instance()) return p;
    GameObject* g = createObject("PlayerPersistentData", World::get().persistentScene());
    return g->addComponent<PlayerPersistentData>();
}

void PlayerPersistentData::awake() { claimInstance(this, instance_, true); }

void PlayerPersistentData::onDestroy() { releaseInstance(this, instance_); }

// ---- properties ----

int32_t PlayerPersistentData::Coin() const {
    bool repair = false;
    int32_t c = storedCount(prefkey::Coin, repair);
    if (c < 0) {
        // No path pays below zero: a negative balance was written by hand, and reads as none.
        log::error("Coin was stored as " + std::to_string(c) + "; it reads as 0");
        c = 0;
        repair = true;
    }
    // Written straight to the store rather than through setCoin, which calls Coin() itself before
    // it writes and would recurse without end while the bad value is still stored.
    if (repair) Prefs::setInt(prefkey::Coin, c);
    return c;
}

void PlayerPersistentData::setCoin(int32_t value) {
    // The balance and the coins-earned progress change together.
    Prefs::Transaction tx;
    // Has to be worked out before the new balance is stored. Only a rise counts as earned: 100 to
    // 250 adds 150, 250 to 100 adds 0; 64 bits keep the subtraction from overflowing.
    int64_t increase = std::max<int64_t>(0, int64_t(value) - int64_t(Coin()));
    if (auto* flow = GameFlowData::instance()) flow->UpdateAchievement(ACHIEVEMENT::COINS_EARNED, increase);
    Prefs::setInt(prefkey::Coin, value);
    // Listeners hear of the change after the commit. The Ref is checked then, because the
    // component may be gone by that time, and `value` is captured by copy for the same delay.
    Prefs::afterCommit([self = Ref<PlayerPersistentData>(this), value] {
        if (PlayerPersistentData* p = self.get()) p->OnCoinChange.invoke(value);
    });
    tx.commit();
}

// Clamps instead of refusing, unlike checkBuy: a balance of 30 with -50 becomes 0, and 2147483600
// plus 100 stops at 2147483647, so the achievement gets 47 rather than 100.
void PlayerPersistentData::addCoin(int64_t delta) {
    int64_t v = int64_t(Coin()) + delta;
    v = std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max());
    setCoin(static_cast<int32_t>(v));
}

// Keeps the stored order and the first of any duplicates: "a-b--a" gives a and b, and the empty
// piece gets the text logged. Empty text is simply an empty list, with no log line.
std::vector<std::string> PlayerPersistentData::listShopItemOwned() const {
    std::string text = Prefs::getString(prefkey::ShopItemOwned, prefdefault::ShopItemOwned);
    std::vector<std::string> out;
    bool empties = false;
    for (auto& piece : textnum::split(text, '-')) {
        if (piece.empty()) {
            empties = true;
            continue;
        }
        if (std::find(out.begin(), out.end(), piece) == out.end()) out.push_back(std::move(piece));
    }
    if (empties && !text.empty()) reportMalformed(prefkey::ShopItemOwned, text);
    return out;
}

std::vector<std::string> PlayerPersistentData::BestScore() const {
    return textnum::split(Prefs::getString(prefkey::BestScore, prefdefault::BestScore), '-');
}

void PlayerPersistentData::setBestScore(const std::vector<std::string>& entries) {
    Prefs::setString(prefkey::BestScore, textnum::join(entries, '-'));
}

std::string PlayerPersistentData::DailyReward() const {
    return Prefs::getString(prefkey::DailyReward, prefdefault::DailyReward);
}

void PlayerPersistentData::setDailyReward(std::string_view text) {
    Prefs::setString(prefkey::DailyReward, text);
}

DailyRewardRecord PlayerPersistentData::dailyRewardRecord() const {
    std::string text = DailyReward();
    bool bad = false;
    DailyRewardRecord r = DailyRewardRecord::parse(text, &bad);
    if (bad) reportMalformed(prefkey::DailyReward, text);
    return r;
}

void PlayerPersistentData::setDailyRewardRecord(const DailyRewardRecord& r) {
    setDailyReward(r.toText());
}

int32_t PlayerPersistentData::Spin() const {
    bool repair = false;
    int32_t n = storedCount(prefkey::Spin, repair);
    if (n < 0) {
        log::error("Spin was stored as " + std::to_string(n) + "; it reads as 0");
        n = 0;
        repair = true;
    }
    if (repair) Prefs::setInt(prefkey::Spin, n);
    return n;
}
void PlayerPersistentData::setSpin(int32_t v) { Prefs::setInt(prefkey::Spin, v); }
// Keeps the sum between 0 and the 32-bit maximum; setSpin alone has no such bounds, and a negative
// count stored through it reads back as 0 with an error.
void PlayerPersistentData::addSpin(int64_t delta) {
    setSpin(static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(Spin()) + delta, 0, std::numeric_limits<int32_t>::max())));
}
int32_t PlayerPersistentData::RewardedLevelPlayToday() const {
    return Prefs::getInt(prefkey::RewardedLevelPlayToday, 0);
}
void PlayerPersistentData::setRewardedLevelPlayToday(int32_t v) {
    Prefs::setInt(prefkey::RewardedLevelPlayToday, v);
}
// A missing key reads as on, and a stored number other than 1 reads as off.
bool PlayerPersistentData::Sound() const { return Prefs::getInt(prefkey::Sound, 1) == 1; }
void PlayerPersistentData::setSound(bool on) { Prefs::setInt(prefkey::Sound, on ? 1 : 0); }
bool PlayerPersistentData::Slow() const { return Prefs::getInt(prefkey::Slow, 1) == 1; }
void PlayerPersistentData::setSlow(bool on) { Prefs::setInt(prefkey::Slow, on ? 1 : 0); }

// ---- operations ----

void PlayerPersistentData::unlockItem(std::string_view stringData) {
    std::string text;
    for (const auto& e : listShopItemOwned()) {
        text += e;
        text += '-';
    }
    text += stringData;
    Prefs::setString(prefkey::ShopItemOwned, text);
}

bool PlayerPersistentData::hasShopItem(std::string_view itemString, int32_t id) const {
    if (id == -1 || UnlockAll) return true;
    auto owned = listShopItemOwned();
    // Whole pieces are compared, so owning "x12" does not make "x1" owned.
    return std::find(owned.begin(), owned.end(), itemString) != owned.end();
}

bool PlayerPersistentData::checkBuy(int32_t price) {
    // A negative price would raise the balance through the subtraction below; a price of 0 passes
    // and leaves it unchanged.
    if (price < 0) return false;
    int32_t balance = Coin();
    if (balance < price) return false;
    setCoin(balance - price);
    return true;
}

PlayerPersistentData::Purchase PlayerPersistentData::buyItem(std::string_view itemString, int32_t id,
                                                              int32_t price) {
    // Comes before the payment, so an owned or free item never costs coins; with UnlockAll set,
    // nothing is paid or recorded.
    if (hasShopItem(itemString, id)) return Purchase::AlreadyOwned;
    // Paid and recorded in one commit: a kill between the two writes cannot happen.
    Prefs::Transaction tx;
    if (!checkBuy(price)) return Purchase::TooFewCoins;
    unlockItem(itemString);
    tx.commit();
    log::info("Bought " + std::string(itemString));
    return Purchase::Bought;
}

int32_t PlayerPersistentData::getBestScore(int32_t levelID) const {
    auto entries = BestScore();
    bool bad = false;
    std::optional<int64_t> found;
    for (const auto& e : entries) {
        auto be = parseBestEntry(e);
        if (!be) {
            // Empty stored text splits into one empty entry, which means no scores yet and not
            // damage.
            bad = bad || !(entries.size() == 1 && e.empty());
            continue;
        }
        if (be->level == levelID) {
            found = be->score;
            break;
        }
    }
    if (bad) reportMalformed(prefkey::BestScore, textnum::join(entries, '-'));
    if (!found) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(*found, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Returns whether the score was stored as a new best. With "1:500-2:900" stored, level 2 and 950
// give "1:500-2:950" and true; 900 gives false and writes nothing, since a tie is no new best. A
// level without an entry gets one appended whatever the score.
bool PlayerPersistentData::setBestScore(int32_t levelID, int64_t score) {
    auto stored = BestScore();
    std::vector<std::string> entries;
    bool bad = false, matched = false;
    for (auto& e : stored) {
        auto be = parseBestEntry(e);
        if (!be) {
            // Dropped: the list written back holds well-formed entries only.
            bad = bad || !(stored.size() == 1 && e.empty());
            continue;
        }
        // Only the first entry of the level is compared and replaced, the same one getBestScore
        // reads; later duplicates are written back as they are.
        if (!matched && be->level == levelID) {
            matched = true;
            if (be->score >= score) {
                if (bad) reportMalformed(prefkey::BestScore, textnum::join(stored, '-'));
                return false;
            }
            e = std::to_string(levelID) + ":" + std::to_string(score);
        }
        entries.push_back(std::move(e));
    }
    if (bad) reportMalformed(prefkey::BestScore, textnum::join(stored, '-'));
    if (!matched) entries.push_back(std::to_string(levelID) + ":" + std::to_string(score));
    setBestScore(entries);
    return true;
}

// Counts substring matches, not whole pieces, so "x1" counts both "x1" and "x12". It reads the raw
// text, where repeated pieces count each time, and UnlockAll plays no part.
int32_t PlayerPersistentData::getCountShopItemOfType(std::string_view stringData) const {
    int32_t n = 0;
    for (const auto& piece : textnum::split(Prefs::getString(prefkey::ShopItemOwned, ""), '-'))
        if (piece.find(stringData) != std::string::npos) ++n;
    return n;
}

}  // namespace td
