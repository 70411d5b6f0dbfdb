#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace wp {

// A local calendar date and time with millisecond precision, convertible to ticks (100 ns units
// since 0001-01-01 00:00:00), the form stored in user data.
struct DateTime {
    int year { 1 };
    int month { 1 };
    int day { 1 };
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    int millisecond { 0 };

    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMillisecond = 10'000;

    int64_t Ticks() const;
    static DateTime FromTicks(int64_t ticks);
    // 0 = Sunday .. 6 = Saturday.
    int DayOfWeek() const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddDays(int days) const { return AddSeconds(days * 86400.0); }
    static int DaysInMonth(int year, int month);
    // "YYYY-MM-DDTHH:MM:SS"; nothing when the text is not such a date.
    static std::optional<DateTime> Parse(const std::string& text);
    std::string ToIso() const;
    bool operator==(const DateTime&) const = default;
    auto operator<=>(const DateTime& o) const { return Ticks() <=> o.Ticks(); }
};

} // namespace wp
