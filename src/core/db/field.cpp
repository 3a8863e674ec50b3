/*
 * Reads one cell's text, as the server sent it, as a string, an integer, a double, money or a
 * date, picking the parse by the column type. NULL gives an empty or zero value in every reading.
 * Any reading that cannot be done goes through fail, which throws ConversionError naming the value
 * and the field. asInteger narrows asInt64, and asString formats dates through asDateTime.
 */
#include "db/field.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/encoding.h"
#include "base/errors.h"
#include "base/text.h"

namespace kel::db {

using namespace kel::literals;

void Field::fail(const char* what) const {
    throw ConversionError("'"_w + std::string(value_) + "' não é um valor "_w + utf8ToCp1252(what) +
                          " válido (campo "_w + std::string(name_) + ")");
}

std::string Field::asString() const {
    if (null_) return {};
    switch (type_) {
    case ColumnType::Decimal:
    case ColumnType::Float: {
        std::string s(value_);
        auto dot = s.find('.');
        // Only plain decimal text is trimmed, because in exponent form the digits belong to the
        // exponent. For example "12.500" loses its zeros to "12.5", and its dot becomes a comma,
        // giving "12,5".
        if (dot != std::string::npos && s.find_first_of("eE") == std::string::npos) {
            while (!s.empty() && s.back() == '0') s.pop_back();
            // When every fraction digit was zero the dot goes too: "3.000" becomes "3." and then
            // "3".
            if (!s.empty() && s.back() == '.') s.pop_back();
            else s[dot] = ',';
        }
        // A negative zero such as "-0.00" trims to "-0" and is shown as plain "0".
        if (s == "-0") s = "0";
        return s;
    }
    case ColumnType::Date:
    case ColumnType::DateTime: {
        DateTime d = asDateTime();
        // A DateTime whose time is exactly midnight prints as a date only.
        if (type_ == ColumnType::Date || d.secondsOfDay() == 0) return FormatDateText("dd/mm/yyyy", d);
        return FormatDateText("dd/mm/yyyy hh:nn:ss", d);
    }
    default:
        return std::string(value_);
    }
}

std::int64_t Field::asInt64() const {
    if (null_) return 0;
    switch (type_) {
    case ColumnType::Decimal:
    case ColumnType::Float: {
        char* end = nullptr;
        std::string s(value_);
        double v = std::strtod(s.c_str(), &end);
        // 9.2e18 is just under the int64 limit of about 9.22e18, so the cast below cannot
        // overflow. Text with no number, or NaN, fails too.
        if (end == s.c_str() || std::isnan(v) || std::fabs(v) > 9.2e18) fail("inteiro");
        return static_cast<std::int64_t>(std::nearbyint(v));  // ties to even, as the original rounding did
    }
    case ColumnType::Date:
    case ColumnType::DateTime:
    case ColumnType::Time:
        fail("inteiro");
    default:
        // Integer, Text and Other columns must hold a whole number. "12.5" or "" fails.
        if (auto v = ParseInt64(value_)) return *v;
        fail("inteiro");
    }
}

std::int32_t Field::asInteger() const {
    std::int64_t v = asInt64();
    if (v < INT32_MIN || v > INT32_MAX) fail("inteiro");
    return static_cast<std::int32_t>(v);
}

double Field::asFloat() const {
    if (null_) return 0.0;
    if (type_ == ColumnType::Date || type_ == ColumnType::DateTime || type_ == ColumnType::Time) fail("numérico");
    // A comma is taken as the decimal point, and the whole trimmed text must be used up: "12,5"
    // gives 12.5, while "12abc" or empty text fails.
    std::string s = Trim(value_);
    for (char& c : s)
        if (c == ',') c = '.';
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) fail("numérico");
    return v;
}

Money Field::asMoney() const {
    if (null_) return Money{};
    if (type_ == ColumnType::Float) {
        // Floating columns arrive in exponent form at times.
        double v = asFloat();
        char buf[64];
        // Four fixed places turn an exponent form into plain text for Money::parse. For example
        // 1.5e+03 is written as "1500.0000".
        std::snprintf(buf, sizeof buf, "%.4f", v);
        if (auto m = Money::parse(buf)) return *m;
        fail("monetário");
    }
    if (type_ == ColumnType::Date || type_ == ColumnType::DateTime || type_ == ColumnType::Time) fail("monetário");
    if (auto m = Money::parse(value_)) return *m;
    fail("monetário");
}

DateTime Field::asDateTime() const {
    if (null_) return DateTime{};
    // ISO form is tried for every column type. The second form is tried only for Text and Other
    // columns.
    if (auto d = DateTime::parseIso(value_)) return *d;
    if (type_ == ColumnType::Text || type_ == ColumnType::Other)
        if (auto d = DateTime::parseBrazilian(value_)) return *d;
    fail("de data");
}

}  // namespace kel::db
