/*
 * Checks CouncilCode's mapping from a council abbreviation to a digit: matching ignores case and
 * accepts leading spaces and a state suffix, and empty, unknown or spaced-out names give 9.
 */
#include <gtest/gtest.h>

#include "layouts/shared/council_code.h"

using namespace kel;

TEST(CouncilCode, KindOfCouncilToItsDigit) {
    struct Case { const char* kind; int code; };
    const Case cases[] = {
        {"CRMV", 6}, {"crmv", 6}, {"CRMV-SP", 6},  // veterinary before medicine, which it contains
        {"CRM", 3}, {"crm", 3}, {" CRM/MG", 3},
        {"CRN", 5}, {"cro", 4}, {"CRO-RJ", 4},
        {"", 9}, {"CRF", 9}, {"COREN", 9}, {"C R M", 9},
    };
    for (const auto& c : cases) EXPECT_EQ(CouncilCode(c.kind), c.code) << "\"" << c.kind << "\"";
}
