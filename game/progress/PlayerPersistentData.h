#pragma once
// The player's progress between runs: coins, owned items, best scores, the switches,
// the daily-reward record and counters. A thin facade over the preference store: every
// property reads or writes its key when used, nothing is cached, so two readers never
// disagree. The key names and value formats are fixed; stored data must stay readable
// by every later version of the game.
//
// When the file cannot take a write for now (a lock, a full disk, a read-only file), the
// preference store holds the value in memory, so these properties keep reading what was
// last written, and writes it once it can; the save notice tells the player. A damaged
// store is replaced by its last-good backup when the store is opened.
//
// Stored texts that a player or a broken earlier write left malformed never throw:
// each reader takes what it can parse, treats the rest as absent and logs one error
// line; the next write of that text stores only well-formed pieces. A count stored
// with the wrong kind (a balance as text or float) is read for the number it holds,
// with a log line, and stored back as an integer.
//
// Keys that change together change in one store transaction (Prefs::Transaction): a
// purchase pays and records the item in one commit, so a process killed in between
// keeps both or neither. OnCoinChange is raised once the balance is committed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

namespace prefkey {
inline constexpr const char* Coin = "Coin";
inline constexpr const char* ShopItemOwned = "ShopItemOwned";
inline constexpr const char* BestScore = "BestScore";
inline constexpr const char* DailyReward = "DailyReward";
inline constexpr const char* Spin = "Spin";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Slow = "Slow";
inline constexpr const char* RewardedLevelPlayToday = "RewardedLevelPlayToday";
}  // namespace prefkey

namespace prefdefault {
inline constexpr const char* ShopItemOwned = "LEVEL0-DOLL0";
inline constexpr const char* BestScore = " 0:0";
inline constexpr const char* DailyReward = "2017:12:20:-1";
}  // namespace prefdefault

// The "DailyReward" record: the local date of the last collection and its 0-based order
// (-1: none ever collected).
struct DailyRewardRecord {
    int32_t year = 2017;
    int32_t month = 12;
    int32_t day = 20;
    int32_t order = -1;

    // "2024:3:9:2". A text with missing or non-number fields keeps the default date
    // when any date field is unusable, and order -1 when the order is; `malformed`
    // tells whether anything was unusable.
    static DailyRewardRecord parse(std::string_view text, bool* malformed = nullptr);
    std::string toText() const;
    bool operator==(const DailyRewardRecord&) const = default;
};

class PlayerPersistentData : public Component {
    TD_COMPONENT(PlayerPersistentData, Component)
public:
    // Every catalogue item counts as owned (a scene setting for testing content).
    bool UnlockAll = false;
    // Raised with the new balance after every write of the balance.
    Event<int32_t> OnCoinChange;

    static void reflect(TypeBuilder<PlayerPersistentData>& t);

    // The live store; when none has registered, the first one in the loaded scenes.
    static PlayerPersistentData* instance();
    // instance(), creating the store's object (kept across loads) when there is none,
    // so coins paid by code that runs without the full scene set are never lost.
    static PlayerPersistentData* ensure();

    void awake() override;
    void onDestroy() override;

    // ---- properties ----
    // The balance; a stored negative value is repaired to 0 on read.
    int32_t Coin() const;
    // Reports the increase (never a decrease) to the coins-earned achievement, stores
    // the value, then raises OnCoinChange.
    void setCoin(int32_t value);
    // setCoin(Coin() + delta), saturating at the 32-bit range and at 0.
    void addCoin(int64_t delta);

    // The owned items, repeats and empty pieces dropped, in stored order.
    std::vector<std::string> listShopItemOwned() const;
    // Best-score entries "levelId:score" as stored, repeats kept.
    std::vector<std::string> BestScore() const;
    void setBestScore(const std::vector<std::string>& entries);

    std::string DailyReward() const;
    void setDailyReward(std::string_view text);
    DailyRewardRecord dailyRewardRecord() const;
    void setDailyRewardRecord(const DailyRewardRecord& r);

    // The stored spins (never below 0 as read).
    int32_t Spin() const;
    void setSpin(int32_t v);
    // setSpin(Spin() + delta), saturating at 0 and at the 32-bit maximum.
    void addSpin(int64_t delta);
    int32_t RewardedLevelPlayToday() const;
    void setRewardedLevelPlayToday(int32_t v);
    bool Sound() const;
    void setSound(bool on);
    bool Slow() const;
    void setSlow(bool on);

    // ---- operations ----
    void unlockItem(std::string_view stringData);
    bool hasShopItem(std::string_view itemString, int32_t id) const;
    // Pays `price` when the balance covers it (raising OnCoinChange); a negative price
    // buys nothing.
    bool checkBuy(int32_t price);

    enum class Purchase { Bought, AlreadyOwned, TooFewCoins };
    // The one way to buy a catalogue item: when it is not owned and the coins cover the
    // price, pays and records it in one transaction. An item already owned is never paid
    // for twice.
    Purchase buyItem(std::string_view itemString, int32_t id, int32_t price);
    // The best score of a level (0 when none; a stored score beyond 32 bits reads as
    // the 32-bit maximum).
    int32_t getBestScore(int32_t levelID) const;
    // Stores a better (or a level's first) score; false when the stored one is as good.
    bool setBestScore(int32_t levelID, int64_t score);
    int32_t getCountShopItemOfType(std::string_view stringData) const;

private:
    static inline PlayerPersistentData* instance_ = nullptr;
};

}  // namespace td
