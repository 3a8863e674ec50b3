#include <gtest/gtest.h>

#include "base/cnpj.h"

using kel::IsValidCnpj;

TEST(IsValidCnpj, FourteenDigitsWithBothCheckDigits) {
    EXPECT_TRUE(IsValidCnpj("11222333000181"));
    EXPECT_TRUE(IsValidCnpj("11.222.333/0001-81"));
    EXPECT_TRUE(IsValidCnpj("07.483.214/0001-05"));
    EXPECT_FALSE(IsValidCnpj("11222333000182"));  // second digit wrong
    EXPECT_FALSE(IsValidCnpj("11222333000171"));  // first digit wrong
    EXPECT_FALSE(IsValidCnpj("00000000000000"));
    EXPECT_FALSE(IsValidCnpj("1122233300018"));   // 13 digits
    EXPECT_FALSE(IsValidCnpj("112223330001811"));
    EXPECT_FALSE(IsValidCnpj(""));
}

TEST(IsValidCnpj, EightDigitRegistrationNumbers) {
    // 1,3,5,7 doubled: 2, 6, 10->1, 14->5; with 2, 4, 6 the sum is 26, so the check digit is 4.
    EXPECT_TRUE(IsValidCnpj("12345674"));
    EXPECT_FALSE(IsValidCnpj("12345675"));
    EXPECT_FALSE(IsValidCnpj("00000000"));
    // 9 at position 7 doubles to 18 -> 9; with the 1 the sum is 10, a multiple of 10: check digit 0.
    EXPECT_TRUE(IsValidCnpj("00000190"));
}
