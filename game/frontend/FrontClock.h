#pragma once
// The front end's clocks: the local calendar date (the daily reward) and the real time
// since launch (the free spin, the online bonus). Both follow the device; tests and the
// automation runner can set the wall clock and move both forward (a seam for them only).
#include <cstdint>
#include <optional>
#include <string>

namespace td {

struct LocalDate {
    int32_t year = 0, month = 0, day = 0;
    auto operator<=>(const LocalDate&) const = default;
};

class FrontClock {
public:
    // The local date now (the set wall clock when one was set).
    static LocalDate today();
    // Real seconds since launch, plus every advance().
    static double sinceLaunch();
    // The wall clock in seconds (a count that only differences are taken of: the free
    // spin's period is stored as one).
    static int64_t wallSeconds();
    // Seconds from now until the local midnight that begins `date` (0 once it has begun).
    static int64_t secondsUntil(const LocalDate& date);
    // The day after `date`.
    static LocalDate nextDay(const LocalDate& date);

    // Sets the wall clock to this local date and time; it runs on with real time.
    static void setLocal(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second = 0);
    // Moves the wall clock and the time since launch forward by `seconds` (>= 0).
    static void advance(double seconds);
    // Back to the device's clocks.
    static void reset();

    // "2026-12-24 06:30" or "2026-12-24" (midnight); false on anything else.
    static bool parse(const std::string& text, int32_t out[5]);
};

}  // namespace td
