/*
 * Parses, rounds and prints Money, working only on its integer count of ten-thousandths. roundTo
 * serves roundCents, roundCentsHalfUp and roundToInteger; each of them picks a step and a tie
 * rule.
 */
#include "base/money.h"

#include <cctype>
#include <cstdlib>

namespace kel {
namespace {

// Rounds units to a multiple of `step`; halfEven chooses the tie rule.
std::int64_t roundTo(std::int64_t units, std::int64_t step, bool halfEven) {
    std::int64_t sign = units < 0 ? -1 : 1;
    std::int64_t a = units < 0 ? -units : units;
    // Rounding works on the magnitude and then restores the sign, so ties behave the same either
    // side of zero. For example, 1.2350 to cents is 12350 units with step 100: q is 123 and r is
    // 50, and q is odd, so half-even gives 12400.
    std::int64_t q = a / step, r = a % step;
    if (r * 2 > step || (r * 2 == step && (!halfEven || (q % 2) == 1))) ++q;
    return sign * q * step;
}

}  // namespace

std::optional<Money> Money::parse(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t whole = 0;
    bool any = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Stops before whole * kScale plus the fraction could leave int64. Too many digits give no
        // value instead of a wrapped one.
        if (whole > (INT64_MAX / 10 - 10) / kScale) return std::nullopt;
        whole = whole * 10 + (text[i++] - '0');
        any = true;
    }
    std::int64_t frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;
    bool beyondNonZero = false;
    // Both '.' and ',' are accepted as the decimal mark; thousands separators are not.
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            int d = text[i++] - '0';
            any = true;
            // The fifth decimal decides the rounding, and any non-zero digit after it breaks a
            // tie. So "0.00005" gives 0, "0.00015" gives 0.0002, and "0.000051" gives 0.0001.
            if (fracDigits < 4) { frac = frac * 10 + d; ++fracDigits; }
            else if (roundDigit < 0) roundDigit = d;
            else if (d != 0) beyondNonZero = true;
        }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // Fails for text with no digit at all, such as "-" or ".", and for text with anything after
    // the number.
    if (!any || i != text.size()) return std::nullopt;
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    std::int64_t units = whole * kScale + frac;
    if (roundDigit > 5 || (roundDigit == 5 && (beyondNonZero || (units % 2) == 1))) ++units;
    return fromUnits(negative ? -units : units);
}

Money Money::roundCents() const { return fromUnits(roundTo(units_, 100, true)); }
Money Money::roundCentsHalfUp() const { return fromUnits(roundTo(units_, 100, false)); }
std::int64_t Money::roundToInteger() const { return roundTo(units_, kScale, false) / kScale; }

std::string Money::toPlainText() const {
    std::int64_t a = units_ < 0 ? -units_ : units_;
    std::string out = units_ < 0 ? "-" : "";
    out += std::to_string(a / kScale);
    std::int64_t frac = a % kScale;
    if (frac != 0) {
        // Adding kScale first keeps the leading zeros. For example, frac 50 prints as "10050", is
        // cut to "0050" and trimmed to "005", so 1.005 shows as "1.005".
        std::string f = std::to_string(frac + kScale).substr(1);
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += "." + f;
    }
    return out;
}

}  // namespace kel
