#pragma once
// Small text routines shared by every layout. Text is Windows-1252 bytes;
// "character" means one byte and positions count from 1 in the comments.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class Money;

// The characters "0" to "9" of the text, in their order.
std::string KeepDigits(std::string_view text);

// True when the text equals one entry, ignoring the case of ASCII letters.
bool TextInList(std::string_view text, const std::vector<std::string>& list);

// The text as a field of exactly `width` characters: padded on the left
// (right-aligned) or on the right; a longer text keeps its last (right-aligned)
// or first `width` characters.
std::string PadText(std::string_view text, char pad, bool rightAlign, std::size_t width);

inline const std::string& ChooseText(bool flag, const std::string& a, const std::string& b) {
    return flag ? a : b;
}

// Accented Portuguese letters become plain ones (À..Ä -> A, ç -> c ...); every
// other character, Å, Æ, Ø, ß and ÿ among them, stays.
std::string StripAccents(std::string_view text);
void StripAccentsInPlace(std::string& text);

// Blanks and control characters removed at both ends / one end.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

std::string UpperAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Strict integer reading: leading blanks, an optional sign, digits, nothing
// after. Empty, anything else or a value that does not fit gives nullopt.
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::int32_t ParseInt32Or(std::string_view text, std::int32_t fallback);

// `value` written in decimal with zeros on the left to at least `width`
// digits; a negative value carries its "-" in front of the zeros.
std::string ZeroPadded(std::int64_t value, int width);

// The value rounded to `decimals` places, a half going away from zero.
double RoundDecimals(int decimals, double value);
Money RoundDecimals(int decimals, Money value);

// The first occurrence of `from` replaced by `to` (case-sensitive).
std::string ReplaceFirst(std::string text, std::string_view from, std::string_view to);

// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace kel
