/*
 * Tests kel::DateTime and FormatDateText: the default value is day zero, parsing accepts server
 * and day/month/year texts but refuses impossible dates, and arithmetic carries over month and
 * year ends.
 */
#include <gtest/gtest.h>

#include "base/date_time.h"

using kel::DateTime;
using kel::FormatDateText;

TEST(DateTime, ZeroDateIsDecember30th1899) {
    DateTime zero;
    EXPECT_TRUE(zero.isZero());
    EXPECT_EQ(zero.year(), 1899);
    EXPECT_EQ(zero.month(), 12);
    EXPECT_EQ(zero.day(), 30);
    // Day numbers count from the zero date: 30 Dec 1899 is 0, 31 Dec is 1 and 1 Jan 1900 is 2.
    EXPECT_EQ(DateTime::fromDate(1900, 1, 1).dayNumber(), 2);
    EXPECT_EQ(FormatDateText("ddmmyyyy", zero), "30121899");
}

TEST(DateTime, ParsesServerAndBrazilianTexts) {
    EXPECT_EQ(DateTime::parseIso("2024-03-05 14:25:01"), DateTime::fromDateTime(2024, 3, 5, 14, 25, 1));
    EXPECT_EQ(DateTime::parseIso("2024-03-05"), DateTime::fromDate(2024, 3, 5));
    // A fraction after the seconds is accepted and dropped.
    EXPECT_EQ(DateTime::parseIso("2024-03-05 14:25:01.250000"), DateTime::fromDateTime(2024, 3, 5, 14, 25, 1));
    // An all-zero text, with or without a time, parses to the default value instead of failing.
    EXPECT_EQ(DateTime::parseIso("0000-00-00 00:00:00"), DateTime{});
    EXPECT_EQ(DateTime::parseIso("0000-00-00"), DateTime{});
    // A refused text tests false; 30 February is refused, not rolled into March.
    EXPECT_FALSE(DateTime::parseIso("2024-02-30"));
    EXPECT_FALSE(DateTime::parseIso("20240305 00:00:00"));
    EXPECT_FALSE(DateTime::parseIso("abc"));
    EXPECT_EQ(DateTime::parseBrazilian("05/03/2024"), DateTime::fromDate(2024, 3, 5));
    EXPECT_FALSE(DateTime::parseBrazilian("31/02/2024"));
}

TEST(DateTime, DayArithmeticCrossesMonthsAndYears) {
    DateTime d = DateTime::fromDate(2024, 2, 28);
    EXPECT_EQ(d.addDays(1), DateTime::fromDate(2024, 2, 29));
    EXPECT_EQ(d.addDays(2), DateTime::fromDate(2024, 3, 1));
    EXPECT_EQ(DateTime::fromDate(2023, 12, 31).addDays(1), DateTime::fromDate(2024, 1, 1));
    // Ordering includes the time, so one second past midnight sorts after the bare date.
    EXPECT_LT(DateTime::fromDate(2024, 1, 1), DateTime::fromDateTime(2024, 1, 1, 0, 0, 1));
    EXPECT_EQ(DateTime::fromDateTime(2023, 12, 31, 23, 59, 59).addSeconds(1), DateTime::fromDate(2024, 1, 1));
    EXPECT_EQ(DateTime::fromDate(2024, 1, 1).addSeconds(-1), DateTime::fromDateTime(2023, 12, 31, 23, 59, 59));
}

TEST(FormatDateText, LayoutPatterns) {
    DateTime t = DateTime::fromDateTime(2024, 3, 15, 14, 25, 1);
    struct Case { const char* pattern; const char* expected; };
    const Case cases[] = {
        {"yymmdd_hhmmss", "240315_142501"},
        {"DD/MM/YYYY", "15/03/2024"},
        {"ddmmyyyy", "15032024"},
        {"ddmmyy", "150324"},
        {"YYYYMMDD", "20240315"},
        {"YYYYMMDD 00:00:00", "20240315 00:00:00"},
        {"DDMMYYYYhhmmss", "15032024142501"},
        {"hh:mm", "14:25"},
        {"yyyy-mm-dd hh:nn:ss", "2024-03-15 14:25:01"},
        {"MM", "03"},
        {"YYYY", "2024"},
    };
    // Letter case does not matter, "mm" right after "hh" gives minutes as "nn" does, and
    // "00:00:00" is copied as it stands.
    for (const auto& c : cases) EXPECT_EQ(FormatDateText(c.pattern, t), c.expected) << c.pattern;
    EXPECT_EQ(t.toSqlLiteral(), "2024-03-15 14:25:01");
}
