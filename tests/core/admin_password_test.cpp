/*
 * Checks that the admin password is the given prefix followed by the month of the given date as
 * two digits. Typed text is accepted only when, after trimming the whitespace around it, it equals
 * the current month's password exactly.
 */
#include <gtest/gtest.h>

#include "base/admin_password.h"

using kel::AdminPasswordOf;
using kel::DateTime;
using kel::IsAdminPassword;

TEST(AdminPassword, PrefixAndTheMonthOfTheDay) {
    EXPECT_EQ(AdminPasswordOf("614614", DateTime::fromDate(2024, 3, 31)), "61461403");
    // Month 12 gives "12". The last second of a day still belongs to that day's month.
    EXPECT_EQ(AdminPasswordOf("614614", DateTime::fromDateTime(2024, 12, 1, 23, 59, 59)), "61461412");
    EXPECT_EQ(AdminPasswordOf("123456", DateTime::fromDate(2025, 1, 1)), "12345601");
}

TEST(AdminPassword, TypedTextIsTrimmedAndComparedExactly) {
    const DateTime march = DateTime::fromDate(2024, 3, 15);
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"61461403", true},
        {"  61461403 ", true},
        {"\t61461403", true},
        {"6146140 3", false},
        {"61461402", false},  // last month's
        {"61461404", false},
        {"614614", false},
        {"614614031", false},
        {"", false},
        {"   ", false},
    };
    // The typed text is printed in quotes so that blanks in a failing case are visible.
    for (const auto& c : cases) EXPECT_EQ(IsAdminPassword(c.typed, "614614", march), c.accepted) << '"' << c.typed << '"';
    // The first day of the next month ends the old password.
    EXPECT_FALSE(IsAdminPassword("61461403", "614614", DateTime::fromDate(2024, 4, 1)));
    EXPECT_TRUE(IsAdminPassword("61461404", "614614", DateTime::fromDate(2024, 4, 1)));
}
