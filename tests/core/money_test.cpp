/*
 * Checks Money, a fixed-point amount held as integer units of 1/10000. It covers parsing server
 * decimal text written with a dot or a comma, half-to-even rounding of extra digits and of cents,
 * half-up cent rounding and plain text output.
 */
#include <gtest/gtest.h>

#include "base/money.h"

using kel::Money;

TEST(Money, ParsesServerDecimals) {
    EXPECT_EQ(Money::parse("12.5000")->units(), 125000);
    EXPECT_EQ(Money::parse("-0.0001")->units(), -1);
    EXPECT_EQ(Money::parse("1234,56")->units(), 12345600);
    EXPECT_EQ(Money::parse("25")->units(), 250000);
    EXPECT_EQ(Money::parse("25.00000000")->units(), 250000);
    EXPECT_FALSE(Money::parse(""));
    EXPECT_FALSE(Money::parse("1.2.3"));
    EXPECT_FALSE(Money::parse("abc"));
}

// 0.00005 is half a unit and goes to 0, while 0.00015 is one and a half units and goes to 2. Any
// nonzero digit past the half breaks the tie.
TEST(Money, ExtraDecimalsRoundHalfToEven) {
    EXPECT_EQ(Money::parse("0.00005")->units(), 0);
    EXPECT_EQ(Money::parse("0.00015")->units(), 2);
    EXPECT_EQ(Money::parse("0.000051")->units(), 1);
    EXPECT_EQ(Money::parse("-0.00016")->units(), -2);
}

TEST(Money, CentRounding) {
    EXPECT_EQ(Money::fromUnits(12350).roundCents().units(), 12400);  // 1.235 -> 1.24 (even)
    EXPECT_EQ(Money::fromUnits(12250).roundCents().units(), 12200);  // 1.225 -> 1.22 (even)
    EXPECT_EQ(Money::fromUnits(12250).roundCentsHalfUp().units(), 12300);
    EXPECT_EQ(Money::fromUnits(-12250).roundCentsHalfUp().units(), -12300);
    EXPECT_EQ(Money::fromUnits(39990).roundCents().cents(), 400);
    // 25000 units are 2.5, and roundToInteger gives 3.
    EXPECT_EQ(Money::fromUnits(25000).roundToInteger(), 3);
    EXPECT_EQ(Money::parse("12.5")->toPlainText(), "12.5");
    EXPECT_EQ(Money::parse("-3")->toPlainText(), "-3");
}
