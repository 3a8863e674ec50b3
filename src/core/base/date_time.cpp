/*
 * Converts between calendar fields, the day-number-plus-seconds form that DateTime keeps, and ISO
 * and Brazilian texts. Day numbers count from kEpoch through std::chrono, so year(), month() and
 * day() recompute the calendar date from days_ on each call. Both parsers check the fixed-width
 * date, pass the rest of the text to readTime, and leave it to build to reject impossible dates.
 * FormatDateText walks a pattern in runs of equal letters and prints each field with appendPadded.
 */
#include "base/date_time.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>

namespace kel {
namespace {

using namespace std::chrono;

// This is day 0, so 31/12/1899 is day 1 and 01/01/1900 is day 2.
constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

year_month_day ymdOf(std::int64_t days) {
    return year_month_day{kEpoch + std::chrono::days{days}};
}

bool readNumber(std::string_view text, std::size_t pos, std::size_t len, int& out) {
    // Requires exactly len digits at pos. A sign, a blank or text that is too short fails, so
    // from_chars is reached only with digits.
    if (pos + len > text.size()) return false;
    for (std::size_t i = pos; i < pos + len; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    std::from_chars(text.data() + pos, text.data() + pos + len, out);
    return true;
}

std::optional<DateTime> build(int y, int mo, int d, int h, int mi, int s) {
    // An all-zero date is the zero date whatever the time. year_month_day would otherwise reject
    // it for its month 0.
    if (y == 0 && mo == 0 && d == 0) return DateTime{};
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() rejects dates such as 31/02 or month 13. Hours, minutes and seconds cannot be negative,
    // since readNumber accepts digits only.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return DateTime::fromDateTime(y, mo, d, h, mi, s);
}

// Reads " hh:mm[:ss]" at pos; absent time is midnight.
bool readTime(std::string_view text, std::size_t pos, int& h, int& mi, int& s) {
    h = mi = s = 0;
    if (pos == text.size()) return true;
    // A 'T' is accepted as the separator as well as a blank.
    if (text[pos] != ' ' && text[pos] != 'T') return false;
    ++pos;
    // Hours and minutes must be two digits each with ':' between them. For "2024-03-05 14:25", pos
    // goes 10, then 11, then 16, which is the end of the text.
    if (!readNumber(text, pos, 2, h) || pos + 2 >= text.size() || text[pos + 2] != ':' ||
        !readNumber(text, pos + 3, 2, mi))
        return false;
    pos += 5;
    if (pos == text.size()) return true;
    if (text[pos] != ':' || !readNumber(text, pos + 1, 2, s)) return false;
    pos += 3;
    // Fractions of a second from DATETIME(6) columns are dropped.
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    // Anything left over after the seconds and the fraction makes the whole text invalid.
    return pos == text.size();
}

void appendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    // Wider values are not cut: year 12345 at width 4 keeps all five digits.
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

}  // namespace

DateTime DateTime::fromDayNumber(std::int64_t days, int secondsOfDay) {
    DateTime d;
    d.days_ = days;
    d.seconds_ = secondsOfDay;
    return d;
}

DateTime DateTime::fromDate(int y, int m, int d) { return fromDateTime(y, m, d, 0, 0, 0); }

DateTime DateTime::fromDateTime(int y, int mo, int d, int h, int mi, int s) {
    sys_days sd{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(mo)} / std::chrono::day{static_cast<unsigned>(d)}};
    // The seconds of day are built without range checks; build checks the fields before it calls
    // this.
    return fromDayNumber((sd - kEpoch).count(), h * 3600 + mi * 60 + s);
}

DateTime DateTime::now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r splits the current time into local fields, so now() follows the machine's time
    // zone.
    localtime_r(&t, &local);
    return fromDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

// Drops the time of day, which leaves midnight.
DateTime DateTime::today() { return now().date(); }

std::optional<DateTime> DateTime::parseIso(std::string_view text) {
    int y, mo, d, h, mi, s;
    // readNumber checks its own bounds. The size check of 10 comes before text[4] and text[7] are
    // read.
    if (!readNumber(text, 0, 4, y) || text.size() < 10 || text[4] != '-' ||
        !readNumber(text, 5, 2, mo) || text[7] != '-' || !readNumber(text, 8, 2, d))
        return std::nullopt;
    if (!readTime(text, 10, h, mi, s)) return std::nullopt;
    return build(y, mo, d, h, mi, s);
}

std::optional<DateTime> DateTime::parseBrazilian(std::string_view text) {
    int y, mo, d, h, mi, s;
    if (!readNumber(text, 0, 2, d) || text.size() < 10 || text[2] != '/' ||
        !readNumber(text, 3, 2, mo) || text[5] != '/' || !readNumber(text, 6, 4, y))
        return std::nullopt;
    if (!readTime(text, 10, h, mi, s)) return std::nullopt;
    // Unlike parseIso, this rejects 00/00/0000 instead of reading it as the zero date.
    if (y == 0 && mo == 0 && d == 0) return std::nullopt;
    return build(y, mo, d, h, mi, s);
}

int DateTime::year() const { return static_cast<int>(ymdOf(days_).year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(ymdOf(days_).month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(ymdOf(days_).day())); }

// For example, 5 March 2024 14:25:01 gives "2024-03-05 14:25:01".
std::string DateTime::toSqlLiteral() const { return FormatDateText("yyyy-mm-dd hh:nn:ss", *this); }

std::string FormatDateText(std::string_view pattern, const DateTime& value) {
    std::string out;
    out.reserve(pattern.size() + 4);
    // Set only by an hour token and cleared by every other field token. Literal characters leave
    // it alone, so in "hh:mm" the ':' does not break the link and mm prints minutes.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        // Letters are compared without case, so "DD" and "dd" are the same token, and a run of one
        // letter forms a single token.
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        std::size_t run = 1;
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == c)
            ++run;
        switch (c) {
        case 'y':
            // Three or more y's print the four-digit year; one or two print its last two digits,
            // so 2024 under "yy" gives "24".
            if (run >= 3) appendPadded(out, value.year(), 4);
            else appendPadded(out, value.year() % 100, 2);
            afterHour = false;
            break;
        case 'm':
            if (afterHour) appendPadded(out, value.minute(), run >= 2 ? 2 : 1);
            else appendPadded(out, value.month(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'd':
            appendPadded(out, value.day(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'h':
            appendPadded(out, value.hour(), run >= 2 ? 2 : 1);
            afterHour = true;
            break;
        case 'n':
            appendPadded(out, value.minute(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 's':
            appendPadded(out, value.second(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        default:
            // Characters that are not tokens are copied unchanged, one whole run at a time.
            out.append(pattern.substr(i, run));
            i += run;
            continue;
        }
        i += run;
    }
    return out;
}

}  // namespace kel
