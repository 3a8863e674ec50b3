/*
 * Pins the text and number helpers with worked values, including empty input, text longer than the
 * requested width and numbers at the edge of their type.
 */
#include <gtest/gtest.h>

#include "base/encoding.h"
#include "base/money.h"
#include "base/text.h"

using namespace kel;
using namespace kel::literals;

TEST(KeepDigits, KeepsOnlyDigitsInOrder) {
    EXPECT_EQ(KeepDigits("12.345.678/0001-95"), "12345678000195");
    EXPECT_EQ(KeepDigits("sem dígitos"_w), "");
    EXPECT_EQ(KeepDigits(""), "");
}

// With right set, padding goes on the left and an overlong text loses its leftmost characters
// (ABCDEF at width 4 gives CDEF). Left alignment keeps the start instead.
TEST(PadText, AlignsPadsAndCuts) {
    struct Case { const char* text; char pad; bool right; std::size_t width; const char* expected; };
    const Case cases[] = {
        {"12", '0', true, 4, "0012"},
        {"ABC", ' ', false, 5, "ABC  "},
        {"ABCDEF", ' ', true, 4, "CDEF"},
        {"ABCDEF", ' ', false, 4, "ABCD"},
        {"ABCD", '0', true, 4, "ABCD"},
        {"", '0', true, 3, "000"},
        {"X", ' ', false, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadText(c.text, c.pad, c.right, c.width), c.expected) << c.text << " width " << c.width;
}

TEST(StripAccents, PlainLettersForPortugueseAccentsOthersKept) {
    EXPECT_EQ(StripAccents("ÀÁÂÃÄ Ç ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÕÖ ÙÚÛÜ"_w), "AAAAA C EEEE IIII N OOOOO UUUU");
    EXPECT_EQ(StripAccents("àáâãä ç èéêë ìíîï ñ òóôõö ùúûü"_w), "aaaaa c eeee iiii n ooooo uuuu");
    // Letters outside the Portuguese accented set, and symbols, pass through unchanged.
    const std::string kept = "ÅÆØÝßåæøýÿ€ºª"_w;
    EXPECT_EQ(StripAccents(kept), kept);
    EXPECT_EQ(StripAccents("Farmácia São João"_w), "Farmacia Sao Joao");
}

TEST(TextInList, IgnoresAsciiCaseOnly) {
    EXPECT_TRUE(TextInList("s", {"P", "S", "N"}));
    EXPECT_FALSE(TextInList("X", {"P", "S", "N"}));
    EXPECT_FALSE(TextInList("S", {}));
    EXPECT_FALSE(TextInList("ã"_w, {"Ã"_w}));  // only ASCII letters fold
}

TEST(Trim, RemovesBlanksAndControlsAtEnds) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
}

// A leading blank is accepted but a trailing one is not. 2147483648 is one past the int32 maximum,
// so only ParseInt64 takes it.
TEST(ParseInteger, StrictWholeNumbers) {
    EXPECT_EQ(ParseInt32(" 42"), 42);
    EXPECT_EQ(ParseInt32("-7"), -7);
    EXPECT_EQ(ParseInt32("+7"), 7);
    EXPECT_FALSE(ParseInt32(""));
    EXPECT_FALSE(ParseInt32("12a"));
    EXPECT_FALSE(ParseInt32("12 "));
    EXPECT_FALSE(ParseInt32("2147483648"));
    EXPECT_EQ(ParseInt64("2147483648"), 2147483648LL);
    EXPECT_EQ(ParseInt32Or("abc", 5), 5);
}

TEST(ZeroPadded, PadsAndKeepsLongerValues) {
    EXPECT_EQ(ZeroPadded(12345, 10), "0000012345");
    EXPECT_EQ(ZeroPadded(123456, 4), "123456");
    // The width counts digits only: -5 at width 4 gives the sign plus four digits.
    EXPECT_EQ(ZeroPadded(-5, 4), "-0005");
    EXPECT_EQ(ZeroPadded(0, 0), "0");
}

TEST(RoundDecimals, HalfAwayFromZeroOnTheDecimalValue) {
    EXPECT_DOUBLE_EQ(RoundDecimals(2, 3.999), 4.0);
    EXPECT_DOUBLE_EQ(RoundDecimals(2, 2.675), 2.68);  // binary value is just below the half
    EXPECT_DOUBLE_EQ(RoundDecimals(2, -1.005), -1.01);
    EXPECT_DOUBLE_EQ(RoundDecimals(0, 2.5), 3.0);
    // Money rounds at the decimal digit. 12345 units rounding to 12300 at two decimals means the
    // units carry four decimals, and 12350 shows the half going up.
    EXPECT_EQ(RoundDecimals(2, Money::fromUnits(12345)), Money::fromUnits(12300));
    EXPECT_EQ(RoundDecimals(2, Money::fromUnits(12350)), Money::fromUnits(12400));
}

TEST(ChooseText, PicksByFlag) {
    const std::string a = "A", b = "B";
    EXPECT_EQ(ChooseText(true, a, b), "A");
    EXPECT_EQ(ChooseText(false, a, b), "B");
}

TEST(ReplaceText, FirstOrEveryOccurrenceCaseSensitive) {
    EXPECT_EQ(ReplaceFirst("x.kel.kel", ".kel", ".txt"), "x.txt.kel");
    // Matching is case-sensitive, so .KEL is left alone.
    EXPECT_EQ(ReplaceFirst("X.KEL", ".kel", ".txt"), "X.KEL");
    EXPECT_EQ(ReplaceAll("a\r\nb\r\n", "\r\n", "\n"), "a\nb\n");
}
