#include <gtest/gtest.h>

#include "app/date_time.h"
#include "app/money.h"
#include "layouts/shared/fixed_width.h"

using namespace kel;

namespace {

enum class How { Zeros, Blanks, ZerosUncut, BlanksUncut };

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
    for (const auto& c : cases) EXPECT_EQ(field(c.how, c.text, c.width), c.expected) << c.text;
}

TEST(FixedWidth, NumbersDigitsCentsAndDates) {
    std::string line;
    AppendNumber(line, 42, 5);
    AppendNumber(line, -12, 5);
    AppendNumber(line, 123456, 3);
    EXPECT_EQ(line, "00042-00012123456");

    EXPECT_EQ(DigitsOnly("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(DigitsOnly("11.222.333/0001-81", 8), "33000181");
    EXPECT_EQ(DigitsOnly("abc", 4), "");

    EXPECT_EQ(CentsText(*Money::parse("12.5")), "1250");
    EXPECT_EQ(CentsText(*Money::parse("0.125")), "12");    // half to even
    EXPECT_EQ(CentsText(*Money::parse("0.135")), "14");
    EXPECT_EQ(CentsText(*Money::parse("-0.05")), "-5");
    EXPECT_EQ(CentsText(Money()), "0");

    EXPECT_EQ(DateDdMmYyyy(DateTime::fromDate(2024, 3, 5)), "05032024");
    EXPECT_EQ(DateDdMmYyyy(DateTime()), "30121899");
    EXPECT_EQ(DateYyyyMmDd(DateTime::fromDateTime(2024, 3, 5, 23, 59, 59)), "20240305");
    EXPECT_EQ(DateYyyyMmDd(DateTime()), "18991230");
    EXPECT_EQ(TrimmedView(" \t x y \r\n"), "x y");
}

}  // namespace
