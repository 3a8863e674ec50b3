#pragma once
// Money as a whole number of ten-thousandths: the four decimals the ERP's
// DECIMAL columns carry, with no binary rounding on the way to cents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

class Money {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.units_ = units; return m; }
    static constexpr Money fromInteger(std::int64_t whole) { return fromUnits(whole * kScale); }
    // "12.5", "-0.0001", "1234,56"; more than four decimals round half to
    // even, as the original platform's currency conversion did.
    static std::optional<Money> parse(std::string_view text);

    constexpr std::int64_t units() const { return units_; }
    // Two decimals, an exact half cent going to the even cent.
    Money roundCents() const;
    // Two decimals, an exact half going away from zero (RoundDecimals).
    Money roundCentsHalfUp() const;
    // Whole cents of an amount already rounded to two decimals.
    std::int64_t cents() const { return units_ / 100; }
    std::int64_t roundToInteger() const;  // half away from zero

    // "1234.5" style text without trailing zeros.
    std::string toPlainText() const;

    constexpr Money operator+(Money o) const { return fromUnits(units_ + o.units_); }
    constexpr Money operator-(Money o) const { return fromUnits(units_ - o.units_); }
    constexpr Money& operator+=(Money o) { units_ += o.units_; return *this; }
    // Product with a whole quantity.
    constexpr Money operator*(std::int64_t n) const { return fromUnits(units_ * n); }
    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    std::int64_t units_ = 0;
};

}  // namespace kel
