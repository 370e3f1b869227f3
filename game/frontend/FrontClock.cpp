/*
 * Gives the local date and running counts of seconds, read either from the device or from a wall
 * clock that was set by hand. Two function-level statics hold the shared state: the set clock with
 * the real time it was set at, and the sum of the advances, which every reading of the time adds.
 * Once a clock is set, seconds are counted in local time from 1970-01-01, otherwise in the
 * device's epoch seconds, so a difference makes sense only between readings of the same mode. The
 * calendar arithmetic goes through a plain day number.
 */
#include "game/frontend/FrontClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/base/Time.h"

namespace td {

namespace {
// Seconds of the set wall clock (as a local broken-down time turned into a count) at the
// real time it was set; nullopt: the device's clock.
struct Override {
    std::optional<int64_t> wallAtSet;
    double realAtSet = 0;
};
Override& override_() {
    static Override o;
    return o;
}
double& advanced() {
    static double a = 0;
    return a;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, which puts the leap day last; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years as well: -1 gives era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day within the March-based year: 1 March gives 0 and 1 January gives 306. The final
    // 719468 shifts the count so that 1970-01-01 is day 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
LocalDate civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the last day of a
    // 400-year era: 146096 gives 145999 / 365 = 399, where without it the year would come out as
    // 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int32_t>(y + (m <= 2)), static_cast<int32_t>(m), static_cast<int32_t>(d)};
}
}  // namespace

LocalDate FrontClock::today() {
    const Override& o = override_();
    if (o.wallAtSet) {
        const double now = static_cast<double>(*o.wallAtSet) + (Time::realtimeSinceStartup() - o.realAtSet) + advanced();
        const int64_t secs = static_cast<int64_t>(now);
        // Rounds down before 1970: second -1 gives day -1, the last day of 1969, not day 0.
        return civilFromDays(secs >= 0 ? secs / 86400 : (secs - 86399) / 86400);
    }
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(advanced());
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A set wall clock does not move this count; only real time and advance() do.
double FrontClock::sinceLaunch() { return Time::realtimeSinceStartup() + advanced(); }

int64_t FrontClock::wallSeconds() {
    const Override& o = override_();
    if (o.wallAtSet)
        return *o.wallAtSet + static_cast<int64_t>(Time::realtimeSinceStartup() - o.realAtSet + advanced());
    return static_cast<int64_t>(std::time(nullptr)) + static_cast<int64_t>(advanced());
}

int64_t FrontClock::secondsUntil(const LocalDate& date) {
    const Override& o = override_();
    int64_t left = 0;
    if (o.wallAtSet) {
        // The set clock counts local seconds from 1970-01-01.
        const int64_t midnight =
            daysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) * 86400;
        left = midnight - wallSeconds();
    } else {
        std::tm local{};
        // mktime wants years since 1900 and months from 0; the hours, minutes and seconds left at
        // zero make it midnight.
        local.tm_year = date.year - 1900;
        local.tm_mon = date.month - 1;
        local.tm_mday = date.day;
        local.tm_isdst = -1;  // the local rules decide, across a change of summer time too
        const std::time_t midnight = std::mktime(&local);
        if (midnight == static_cast<std::time_t>(-1)) return 0;
        left = static_cast<int64_t>(midnight) - wallSeconds();
    }
    return left > 0 ? left : 0;
}

// Going through the day number carries month ends, leap days and year ends: 2026-12-31 becomes
// 2027-01-01.
LocalDate FrontClock::nextDay(const LocalDate& date) {
    return civilFromDays(
        daysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day)) + 1);
}

// Readers add the whole advance again, so it is taken off here. After an advance of 100 s, setting
// 06:30:00 stores 06:28:20 and reads back as 06:30:00.
void FrontClock::setLocal(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    Override& o = override_();
    const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The advance so far is part of "now"; the set time counts from here.
    o.wallAtSet = days * 86400 + hour * 3600 + minute * 60 + second - static_cast<int64_t>(advanced());
    o.realAtSet = Time::realtimeSinceStartup();
}

void FrontClock::advance(double seconds) {
    // The comparisons are false for NaN too, so such a value leaves the clocks as they were.
    if (seconds > 0 && seconds < 1e9) advanced() += seconds;
}

void FrontClock::reset() {
    override_() = Override{};
    advanced() = 0;
}

bool FrontClock::parse(const std::string& text, int32_t out[5]) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    char tail = 0;
    // The count of fields read tells the forms apart: 3 is a date alone, with the time left at
    // midnight, and 5 is a date with a time. The extra character raises the count to 6 when
    // something follows the minutes.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail);
    if (n != 3 && n != 5) return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. February has 29 days in the table, and the
    // leap test below decides whether the 29th exists that year.
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h < 0 || h > 23 || mi < 0 || mi > 59)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap) return false;
    // Written only on success, so a refused text leaves the caller's array untouched.
    out[0] = y, out[1] = mo, out[2] = d, out[3] = h, out[4] = mi;
    return true;
}

}  // namespace td
