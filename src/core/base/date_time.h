#pragma once
// A calendar date and time of day, counted the way the ERP's original
// platform did: day 0 is 30/12/1899 (the "zero date" that NULL and MySQL's
// 0000-00-00 read as).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

class DateTime {
public:
    DateTime() = default;  // the zero date, 30/12/1899 00:00:00

    static DateTime fromDate(int year, int month, int day);
    static DateTime fromDateTime(int year, int month, int day, int hour, int minute, int second);
    static DateTime fromDayNumber(std::int64_t days, int secondsOfDay = 0);
    static DateTime now();
    static DateTime today();

    // "2024-03-05", "2024-03-05 14:25:01" (the server's text), and the zero
    // date "0000-00-00[ 00:00:00]" which reads as the zero date.
    static std::optional<DateTime> parseIso(std::string_view text);
    // "05/03/2024" (the settings files' and the user's form), optionally
    // followed by " hh:mm[:ss]".
    static std::optional<DateTime> parseBrazilian(std::string_view text);

    std::int64_t dayNumber() const { return days_; }
    int secondsOfDay() const { return seconds_; }
    bool isZero() const { return days_ == 0 && seconds_ == 0; }

    int year() const;
    int month() const;
    int day() const;
    int hour() const { return seconds_ / 3600; }
    int minute() const { return seconds_ / 60 % 60; }
    int second() const { return seconds_ % 60; }

    DateTime date() const { return fromDayNumber(days_); }
    DateTime addDays(std::int64_t n) const { return fromDayNumber(days_ + n, seconds_); }
    DateTime addSeconds(std::int64_t n) const {
        std::int64_t total = days_ * 86400 + seconds_ + n;
        std::int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
        return fromDayNumber(days, static_cast<int>(total - days * 86400));
    }

    // "YYYY-MM-DD hh:mm:ss", a literal every MySQL/MariaDB server parses.
    std::string toSqlLiteral() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    std::int64_t days_ = 0;
    int seconds_ = 0;
};

// Date formatting with the patterns the layouts use: d, dd, m, mm, yy, yyyy,
// h, hh, n, nn, s, ss (any case); "m"/"mm" right after an hour token means
// minutes. "/" and ":" are the separators of the Brazilian locale; every other
// character is copied. "yymmdd_hhmmss", "DD/MM/YYYY", "YYYYMMDD" ...
std::string FormatDateText(std::string_view pattern, const DateTime& value);

}  // namespace kel
