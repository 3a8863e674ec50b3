/*
 * Tests the fixed-width field writers: text fields are padded with zeros on the left or blanks on
 * the right and cut to their width unless an Uncut variant is used, and line breaks inside values
 * become blanks. It also checks signed digit fields, digit extraction, cent rounding, date texts,
 * whole-number parsing, and pad helpers that never cut.
 */
#include <gtest/gtest.h>

#include "base/date_time.h"
#include "base/money.h"
#include "layouts/shared/fixed_width.h"

using namespace kel;

namespace {

// Selects which of the four Append functions the helper calls.
enum class How { Zeros, Blanks, ZerosUncut, BlanksUncut };

// Wraps the field in bars so that padding and stray characters at the edges show in the expected
// text.
std::string field(How how, std::string_view text, std::size_t width) {
    std::string line = "|";
    switch (how) {
    case How::Zeros: AppendZeros(line, text, width); break;
    case How::Blanks: AppendBlanks(line, text, width); break;
    case How::ZerosUncut: AppendZerosUncut(line, text, width); break;
    case How::BlanksUncut: AppendBlanksUncut(line, text, width); break;
    }
    return line + "|";
}

TEST(FixedWidth, FieldsAreCutPaddedAndNeverBreakTheLine) {
    struct Case { How how; std::string text; std::size_t width; std::string expected; };
    const Case cases[] = {
        {How::Zeros, "12", 5, "|00012|"},
        {How::Zeros, "1234567", 5, "|34567|"},        // keeps the last digits
        {How::Zeros, "", 3, "|000|"},
        {How::Blanks, "ab", 4, "|ab  |"},
        {How::Blanks, "abcdef", 4, "|abcd|"},         // keeps the first characters
        {How::Blanks, "S\xE3o Jos\xE9", 9, "|S\xE3o Jos\xE9 |"},  // Windows-1252 passes as it is
        {How::ZerosUncut, "1234567", 5, "|1234567|"},
        {How::ZerosUncut, "7", 3, "|007|"},
        {How::BlanksUncut, "abcdef", 4, "|abcdef|"},
        {How::BlanksUncut, "a", 3, "|a  |"},
        // A line break stored in the ERP becomes a blank, width unchanged.
        {How::Blanks, "Agua\r\nOxigenada", 20, "|Agua  Oxigenada     |"},
        {How::Blanks, "Lab\nA", 4, "|Lab |"},
        {How::Zeros, "1\r2", 5, "|001 2|"},
        {How::BlanksUncut, "linha\r\nlonga", 3, "|linha  longa|"},
        {How::Blanks, "tab\tpassa", 9, "|tab\tpassa|"},
    };
    // Zeros cuts from the left and keeps the last digits, while Blanks cuts from the right. Each
    // CR and LF becomes one blank, so "\r\n" gives two, and a tab passes unchanged.
    for (const auto& c : cases) EXPECT_EQ(field(c.how, c.text, c.width), c.expected) << c.text;
}

TEST(FixedWidth, NumbersDigitsCentsAndDates) {
    std::string line;
    // AppendNumber pads after the minus sign, so -12 in 5 gives "-00012", six characters. It never
    // cuts, so 123456 in 3 stays whole.
    AppendNumber(line, 42, 5);
    AppendNumber(line, -12, 5);
    AppendNumber(line, 123456, 3);
    EXPECT_EQ(line, "00042-00012123456");

    EXPECT_EQ(DigitsOnly("11.222.333/0001-81"), "11222333000181");
    // With a count, only the last that many digits are kept: 8 of "11222333000181" gives
    // "33000181". A text with no digits gives an empty result.
    EXPECT_EQ(DigitsOnly("11.222.333/0001-81", 8), "33000181");
    EXPECT_EQ(DigitsOnly("abc", 4), "");

    EXPECT_EQ(CentsText(*Money::parse("12.5")), "1250");
    EXPECT_EQ(CentsText(*Money::parse("1234.5")), "123450");
    // Cents are rounded half to even and printed with at least three digits: 0.125 gives "012",
    // 0.135 gives "014". -0.001 rounds to zero and loses its sign.
    EXPECT_EQ(CentsText(*Money::parse("0.125")), "012");   // half to even
    EXPECT_EQ(CentsText(*Money::parse("0.135")), "014");
    EXPECT_EQ(CentsText(*Money::parse("0.0451")), "005");  // above the half: up
    EXPECT_EQ(CentsText(*Money::parse("-0.05")), "-005");
    EXPECT_EQ(CentsText(*Money::parse("-0.001")), "000");
    EXPECT_EQ(CentsText(Money()), "000");
    EXPECT_EQ(RoundCents(*Money::parse("2.345")), *Money::parse("2.34"));
    EXPECT_EQ(RoundCents(*Money::parse("2.355")), *Money::parse("2.36"));
    EXPECT_EQ(RoundCents(*Money::parse("-2.345")), *Money::parse("-2.34"));

    EXPECT_EQ(DateDdMmYyyy(DateTime::fromDate(2024, 3, 5)), "05032024");
    // The zero date prints as 30/12/1899 in either order, not as zeros or blanks.
    EXPECT_EQ(DateDdMmYyyy(DateTime()), "30121899");
    EXPECT_EQ(DateYyyyMmDd(DateTime::fromDateTime(2024, 3, 5, 23, 59, 59)), "20240305");
    EXPECT_EQ(DateYyyyMmDd(DateTime()), "18991230");
    EXPECT_EQ(TrimmedView(" \t x y \r\n"), "x y");
}

TEST(FixedWidth, DigitFieldsCutOrGrowAndKeepTheSignInside) {
    struct Case { std::int64_t value; std::size_t width; bool cut; std::string expected; };
    const Case cases[] = {
        {42, 5, true, "00042"},
        {-2, 8, true, "-0000002"},             // the sign takes a position of the field
        {-2, 8, false, "-0000002"},
        {123456789, 5, true, "12345"},         // cut keeps the first characters
        {123456789, 5, false, "123456789"},    // not cut: the line grows
        {-1234, 3, true, "-12"},
        {0, 2, true, "00"},
    };
    for (const auto& c : cases) {
        std::string line = "|";
        // AppendDigits counts the sign inside the width: -2 in 8 is "-" plus seven digits. A cut
        // keeps the leftmost characters, so -1234 in 3 becomes "-12".
        AppendDigits(line, c.value, c.width, c.cut);
        EXPECT_EQ(line, "|" + c.expected) << c.value << " in " << c.width;
    }

    std::string big = "|";
    // Leading zeros and blanks are stripped from the text: the 23-character text becomes 20
    // digits, cut to the first 13. The 12-digit code gains one leading zero to fill 13.
    AppendDigits(big, *WholeNumberText("00012345678901234567890"), 13, true);
    EXPECT_EQ(big, "|1234567890123");
    std::string small = "|";
    AppendDigits(small, *WholeNumberText(" 789100012345 "), 13, true);
    EXPECT_EQ(small, "|0789100012345");

    // The sign is normalised: "-007" becomes "-7", and "+0" and "-0" become "0". Blanks, a bare
    // sign, decimals, letters or punctuation give nullopt.
    EXPECT_EQ(WholeNumberText("-007"), "-7");
    EXPECT_EQ(WholeNumberText("+0"), "0");
    EXPECT_EQ(WholeNumberText("-0"), "0");
    for (const char* bad : {"", " ", "-", "12.5", "12,5", "78910A", "11.222.333/0001-81", "1 2"})
        EXPECT_EQ(WholeNumberText(bad), std::nullopt) << bad;
}

TEST(FixedWidth, PadWithRepeatsThePadAndNeverCuts) {
    EXPECT_EQ(PadLeftWith("450", "0", 10), "0000000450");
    EXPECT_EQ(PadLeftWith("12345678901", "0", 10), "12345678901");
    EXPECT_EQ(PadLeftWith("", "0", 3), "000");
    EXPECT_EQ(PadLeftWith("-005", "0", 6), "00-005");  // the pad goes in front of whatever the text is
    EXPECT_EQ(PadRightWith("123", " ", 6), "123   ");
    EXPECT_EQ(PadRightWith("1234567", " ", 6), "1234567");
    // The pad is added (width − length) times, never cutting. "450" to 10 gets 7 zeros, and "a" to
    // 3 gets two copies of "-=", which gives five characters, past the width.
    EXPECT_EQ(PadRightWith("a", "-=", 3), "a-=-=");
}

}  // namespace
