#pragma once
// The fixed-width field idiom every layout writes its records with: texts
// left-aligned with blanks, numbers right-aligned with zeros, each cut to its
// width unless a layout says a field grows. Record text never carries a line
// break: a CR or LF that came from the database becomes a blank here, so one
// bad ERP value cannot split a record in two. Every other byte, Windows-1252
// letters and punctuation included, passes unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

class DateTime;
class Money;

// The first `n` characters (all of a shorter text).
inline std::string_view FirstChars(std::string_view text, std::size_t n) { return text.substr(0, n); }

// Blanks and control characters removed at both ends, as a view.
std::string_view TrimmedView(std::string_view text);

// `text` with CR and LF turned into blanks.
void AppendRecordText(std::string& line, std::string_view text);

// Right-aligned with zeros on the left; a longer text keeps its last `width`
// characters.
void AppendZeros(std::string& line, std::string_view text, std::size_t width);
// Left-aligned with blanks on the right; a longer text keeps its first
// `width` characters.
void AppendBlanks(std::string& line, std::string_view text, std::size_t width);
// As above, but a longer text is written whole and moves the rest of the
// line (fields the layouts do not cut).
void AppendZerosUncut(std::string& line, std::string_view text, std::size_t width);
void AppendBlanksUncut(std::string& line, std::string_view text, std::size_t width);
// Any fill character, on either side; cut as AppendZeros/AppendBlanks.
void AppendFilled(std::string& line, std::string_view text, char fill, bool rightAlign, std::size_t width);

// A whole number right-aligned with zeros to at least `width` digits; a
// negative one carries its "-" before the zeros ("-0012"). Never cut.
void AppendNumber(std::string& line, std::int64_t value, std::size_t width);

// Upper-casing that touches only a-z is UpperAscii (app/text.h).

// A digits field: the whole number right-aligned with zeros in `width`
// positions, a negative value's "-" taking the first of them ("-0000002" in
// 8). With `cut`, a longer result keeps its first `width` characters so the
// field never grows; without, it is written whole and moves the rest of the
// line.
void AppendDigits(std::string& line, std::int64_t value, std::size_t width, bool cut);
// The same for a number given as WholeNumberText, of any size.
void AppendDigits(std::string& line, std::string_view wholeNumber, std::size_t width, bool cut);

// The text read as a whole number of any size: blanks around, an optional
// sign and digits, nothing else. Gives "-" and the digits without leading
// zeros ("0" for zero); nullopt for anything else, the empty text included.
std::optional<std::string> WholeNumberText(std::string_view text);

// `pad` repeated in front of (PadLeftWith) or after (PadRightWith) the text
// until it is `width` long; a text already that long or longer is returned
// as it is. Never cuts.
std::string PadLeftWith(std::string_view text, std::string_view pad, std::size_t width);
std::string PadRightWith(std::string_view text, std::string_view pad, std::size_t width);

// The digits of the text; with `width`, its last `width` of them.
std::string DigitsOnly(std::string_view text);
std::string DigitsOnly(std::string_view text, std::size_t width);

// Two decimals, an exact half cent going to the even cent.
Money RoundCents(const Money& amount);

// The amount in whole cents as text, rounded half to even first, with at
// least three digits: "1250" for 12.50, "005" for 0.05, "-005" for -0.05,
// "000" for zero.
std::string CentsText(const Money& amount);

// DDMMYYYY; the zero date (and NULL read as it) gives "30121899".
std::string DateDdMmYyyy(const DateTime& value);
// YYYYMMDD; the zero date gives "18991230".
std::string DateYyyyMmDd(const DateTime& value);

}  // namespace kel
