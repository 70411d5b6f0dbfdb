/*
 * Converts between calendar fields and a single tick count, using the chrono calendar for month
 * lengths and leap years. Ordering and adding time go through the tick count, so carries into
 * minutes, days or years need no code of their own. The text form carries whole seconds, so
 * milliseconds do not survive ToIso followed by Parse.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <cstdio>
#include <fmt/format.h>

namespace wp {

namespace {
    using namespace std::chrono;
    // Days from 0001-01-01 to 1970-01-01.
    constexpr int64_t kEpochDays = 719162;
}

int64_t DateTime::Ticks() const
{
    // Example: 0001-01-02 00:00:01 is day 1, hence 86401 seconds and 864,010,000,000 ticks.
    auto ymd = std::chrono::year { year } / std::chrono::month { static_cast<unsigned>(month) } / std::chrono::day { static_cast<unsigned>(day) };
    int64_t days = sys_days { ymd }.time_since_epoch().count() + kEpochDays;
    int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return secs * TicksPerSecond + millisecond * TicksPerMillisecond;
}

DateTime DateTime::FromTicks(int64_t ticks)
{
    // Ticks below a millisecond are dropped here. Example for the time of day: 3,725,004 ms splits
    // into hour 1, minute 2, second 5 and millisecond 4.
    int64_t totalMs = ticks / TicksPerMillisecond;
    int64_t days = totalMs / 86'400'000;
    int64_t msOfDay = totalMs % 86'400'000;
    year_month_day ymd { sys_days { std::chrono::days { days - kEpochDays } } };
    DateTime d;
    d.year = static_cast<int>(ymd.year());
    d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    d.hour = static_cast<int>(msOfDay / 3'600'000);
    d.minute = static_cast<int>(msOfDay / 60'000 % 60);
    d.second = static_cast<int>(msOfDay / 1000 % 60);
    d.millisecond = static_cast<int>(msOfDay % 1000);
    return d;
}

int DateTime::DayOfWeek() const
{
    auto ymd = std::chrono::year { year } / std::chrono::month { static_cast<unsigned>(month) } / std::chrono::day { static_cast<unsigned>(day) };
    return static_cast<int>(weekday { sys_days { ymd } }.c_encoding());
}

DateTime DateTime::AddSeconds(double seconds) const
{
    return FromTicks(Ticks() + static_cast<int64_t>(seconds * TicksPerSecond));
}

int DateTime::DaysInMonth(int y, int m)
{
    auto last = std::chrono::year { y } / std::chrono::month { static_cast<unsigned>(m) } / std::chrono::last;
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

std::optional<DateTime> DateTime::Parse(const std::string& text)
{
    DateTime d;
    char tail = 0;
    // The extra %c detects trailing text: a plain date fills six fields, while one followed by "Z"
    // fills seven and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second, &tail) != 6)
        return std::nullopt;
    // The month is checked before DaysInMonth uses it. The day limit follows the year, so 29
    // February passes in 2024 but not in 2023.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month) || d.hour > 23 || d.minute > 59 || d.second > 59 || d.year < 1)
        return std::nullopt;
    return d;
}

std::string DateTime::ToIso() const
{
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

} // namespace wp
