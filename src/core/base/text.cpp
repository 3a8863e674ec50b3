/*
 * Text helpers for Windows-1252 bytes: trimming, padding, ASCII case handling, accent stripping,
 * strict integer parsing, rounding and replacing. Case and blank tests look at single ASCII bytes
 * only, so accented letters keep their case. The double form of RoundDecimals passes through
 * Money::parse and the Money overload so that it rounds in decimal.
 */
#include "base/text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/money.h"

namespace kel {
namespace {

// Every control byte counts as blank, not only the space. Bytes from 0x80 up are never blank,
// because the char is read as unsigned.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// ASCII only: accented Windows-1252 letters are left as they are.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Windows-1252 accent table: index = byte, value = replacement byte.
constexpr std::array<unsigned char, 256> makeAccentTable() {
    std::array<unsigned char, 256> t{};
    // The table starts as the identity, so bytes outside the listed ranges map to themselves.
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    auto set = [&t](int from, int to, unsigned char plain) {
        for (int i = from; i <= to; ++i) t[i] = plain;
    };
    set(0xC0, 0xC4, 'A');  // À Á Â Ã Ä
    set(0xC7, 0xC7, 'C');  // Ç
    set(0xC8, 0xCB, 'E');  // È É Ê Ë
    set(0xCC, 0xCF, 'I');  // Ì Í Î Ï
    set(0xD1, 0xD1, 'N');  // Ñ
    set(0xD2, 0xD6, 'O');  // Ò Ó Ô Õ Ö
    set(0xD9, 0xDC, 'U');  // Ù Ú Û Ü
    set(0xE0, 0xE4, 'a');
    set(0xE7, 0xE7, 'c');
    set(0xE8, 0xEB, 'e');
    set(0xEC, 0xEF, 'i');
    set(0xF1, 0xF1, 'n');
    set(0xF2, 0xF6, 'o');
    set(0xF9, 0xFC, 'u');
    return t;
}

constexpr std::array<unsigned char, 256> kAccents = makeAccentTable();

template <typename T>
std::optional<T> parseStrict(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string_view rest = text.substr(i);
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    // One '+' is allowed and dropped, while "++5" or a lone '+' fails; a '-' is left for
    // from_chars to read.
    if (rest.empty() || rest.front() == '+') return std::nullopt;
    T value{};
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Values out of range give errc::result_out_of_range, and so no value.
    if (ec != std::errc() || ptr != rest.data() + rest.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string KeepDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

bool TextInList(std::string_view text, const std::vector<std::string>& list) {
    for (const auto& entry : list)
        if (EqualsIgnoreCase(text, entry)) return true;
    return false;
}

std::string PadText(std::string_view text, char pad, bool rightAlign, std::size_t width) {
    if (text.size() == width) return std::string(text);
    if (text.size() < width) {
        std::string fill(width - text.size(), pad);
        return rightAlign ? fill + std::string(text) : std::string(text) + fill;
    }
    // Longer text is cut to width, keeping the right end when right-aligned: "ABCDE" at width 3
    // gives "CDE" right-aligned and "ABC" otherwise.
    return std::string(rightAlign ? text.substr(text.size() - width) : text.substr(0, width));
}

std::string StripAccents(std::string_view text) {
    std::string out(text);
    StripAccentsInPlace(out);
    return out;
}

void StripAccentsInPlace(std::string& text) {
    for (char& c : text) c = static_cast<char>(kAccents[static_cast<unsigned char>(c)]);
}

std::string Trim(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string TrimLeft(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && isBlank(text[b])) ++b;
    return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && isBlank(text[e - 1])) --e;
    return std::string(text.substr(0, e));
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) { return parseStrict<std::int32_t>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text) { return parseStrict<std::int64_t>(text); }

std::int32_t ParseInt32Or(std::string_view text, std::int32_t fallback) {
    return ParseInt32(text).value_or(fallback);
}

std::string ZeroPadded(std::int64_t value, int width) {
    // The magnitude is taken in unsigned arithmetic, so INT64_MIN does not overflow when negated.
    // The '-' goes in front of the padding and width counts digits only, so -5 at width 3 gives
    // "-005".
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

double RoundDecimals(int decimals, double value) {
    // Through a decimal text of 15 significant digits, as a format-and-read-back
    // does: 2.675 rounds to 2.68 although its binary value lies just below.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    auto parsed = Money::parse(buf);
    // Falls back to scaling and std::round on the binary value in two cases: more than four
    // decimals, or text that Money::parse cannot read, such as exponent forms like "1e-05", too
    // many digits or NaN.
    if (!parsed || decimals > 4) {
        double scale = std::pow(10.0, decimals);
        return std::round(value * scale) / scale;
    }
    // For example, 1.005 at two decimals prints as "1.005" and reads as 10050 units. With r 50 the
    // half goes up to 10100, which gives 1.01.
    return static_cast<double>(RoundDecimals(decimals, *parsed).units()) / Money::kScale;
}

Money RoundDecimals(int decimals, Money value) {
    // Four decimals is already the resolution of Money, so the value comes back unchanged.
    if (decimals >= 4) return value;
    std::int64_t step = 1;
    // The step is 10^(4 - decimals), so two decimals give a step of 100 units.
    for (int i = decimals; i < 4; ++i) step *= 10;
    std::int64_t u = value.units();
    std::int64_t a = u < 0 ? -u : u;
    std::int64_t q = a / step, r = a % step;
    // Ties go away from zero on the magnitude, so -0.005 at two decimals gives -0.01.
    if (r * 2 >= step) ++q;
    return Money::fromUnits((u < 0 ? -1 : 1) * q * step);
}

std::string ReplaceFirst(std::string text, std::string_view from, std::string_view to) {
    // An empty `from` leaves the text unchanged instead of matching at the front.
    if (auto at = text.find(from); !from.empty() && at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // The search resumes after the inserted text, so a `to` that contains `from` cannot loop:
        // ReplaceAll("aa", "a", "ab") gives "abab".
        pos += to.size();
    }
    return text;
}

}  // namespace kel
