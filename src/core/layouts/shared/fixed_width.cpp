/*
 * Implements the fixed-width helpers; each Append function writes to the end of a line being
 * built. Every copied text goes through AppendRecordText, so CR and LF become blanks. AppendFilled
 * does all padding and cutting: the zero and blank variants only fix the fill and side, and the
 * Uncut variants skip the cut. Number fields are built by appendDigitsField from a sign and a
 * digit string, and money is rounded by RoundCents before it becomes cents text.
 */
#include "layouts/shared/fixed_width.h"

#include "base/date_time.h"
#include "base/money.h"
#include "base/text.h"

namespace kel {

std::string_view TrimmedView(std::string_view text) {
    // Bytes are compared unsigned, so only bytes up to the blank are trimmed and Windows-1252
    // letters above 127 stay.
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

void AppendRecordText(std::string& line, std::string_view text) {
    const std::size_t start = line.size();
    line.append(text);
    // Only the appended part is scanned; fields already in the line stay untouched.
    for (std::size_t i = start; i < line.size(); ++i)
        if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
}

void AppendFilled(std::string& line, std::string_view text, char fill, bool rightAlign, std::size_t width) {
    if (text.size() >= width) {
        // "12345" in width 3 keeps "345" right-aligned and "123" left-aligned.
        AppendRecordText(line, rightAlign ? text.substr(text.size() - width) : text.substr(0, width));
    } else if (rightAlign) {
        line.append(width - text.size(), fill);
        AppendRecordText(line, text);
    } else {
        AppendRecordText(line, text);
        line.append(width - text.size(), fill);
    }
}

void AppendZeros(std::string& line, std::string_view text, std::size_t width) {
    AppendFilled(line, text, '0', true, width);
}

void AppendBlanks(std::string& line, std::string_view text, std::size_t width) {
    AppendFilled(line, text, ' ', false, width);
}

void AppendZerosUncut(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() >= width) AppendRecordText(line, text);
    else AppendZeros(line, text, width);
}

void AppendBlanksUncut(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() >= width) AppendRecordText(line, text);
    else AppendBlanks(line, text, width);
}

void AppendNumber(std::string& line, std::int64_t value, std::size_t width) {
    line += ZeroPadded(value, static_cast<int>(width));
}

std::string DigitsOnly(std::string_view text) { return KeepDigits(text); }

std::string DigitsOnly(std::string_view text, std::size_t width) {
    std::string digits = KeepDigits(text);
    // "a1b2c3d" in width 2 gives "23".
    if (digits.size() > width) digits.erase(0, digits.size() - width);
    return digits;
}

namespace {

void appendDigitsField(std::string& line, bool negative, std::string_view digits, std::size_t width, bool cut) {
    const std::size_t start = line.size();
    if (negative) line += '-';
    // The sign uses up one position: -2 in width 8 leaves room 7, so six zeros go before "2",
    // giving "-0000002".
    const std::size_t room = width > line.size() - start ? width - (line.size() - start) : 0;
    if (digits.size() < room) line.append(room - digits.size(), '0');
    line.append(digits);
    // With cut, -123 in width 3 becomes "-12", keeping the first characters.
    if (cut && line.size() - start > width) line.resize(start + width);
}

}  // namespace

void AppendDigits(std::string& line, std::int64_t value, std::size_t width, bool cut) {
    // Negated as unsigned, so the most negative int64 gets its magnitude without overflow.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    appendDigitsField(line, value < 0, std::to_string(magnitude), width, cut);
}

void AppendDigits(std::string& line, std::string_view wholeNumber, std::size_t width, bool cut) {
    const bool negative = !wholeNumber.empty() && wholeNumber.front() == '-';
    appendDigitsField(line, negative, negative ? wholeNumber.substr(1) : wholeNumber, width, cut);
}

std::optional<std::string> WholeNumberText(std::string_view text) {
    std::string_view t = TrimmedView(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
    if (t == "0") return std::string("0");
    return (negative ? "-" : "") + std::string(t);
}

std::string PadLeftWith(std::string_view text, std::string_view pad, std::size_t width) {
    std::string out;
    // The pad is added once per missing character, so a two-character pad overshoots:
    // PadLeftWith("7", "ab", 3) gives "abab7".
    for (std::size_t n = text.size(); n < width; ++n) out += pad;
    out += text;
    return out;
}

std::string PadRightWith(std::string_view text, std::string_view pad, std::size_t width) {
    std::string out(text);
    for (std::size_t n = text.size(); n < width; ++n) out += pad;
    return out;
}

Money RoundCents(const Money& amount) { return amount.roundCents(); }

std::string CentsText(const Money& amount) {
    const std::int64_t cents = RoundCents(amount).cents();
    // The magnitude's digits are padded, and the sign is put back in front afterwards.
    std::string digits = std::to_string(cents < 0 ? -cents : cents);
    // Five cents gives "5", padded to "005" so there are always two decimals and a units digit.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return cents < 0 ? "-" + digits : digits;
}

std::string DateDdMmYyyy(const DateTime& value) { return FormatDateText("ddmmyyyy", value); }

std::string DateYyyyMmDd(const DateTime& value) { return FormatDateText("yyyymmdd", value); }

}  // namespace kel
