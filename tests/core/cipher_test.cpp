/*
 * Checks CipherText, which with direction "E" turns a text and key into upper-case hex that opens
 * with a random start byte, and with "D" turns that hex back. The tests cover round trips over
 * varied texts and keys, every start byte through EncipherWithStart, known values, the randomness
 * of the start, and the inputs that throw or give an empty result.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/cipher.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "base/maker.h"

using namespace kel;
using namespace kel::literals;

TEST(CipherText, RoundTripsAnyText) {
    const std::string texts[] = {"a", "masterkel", "Senha com acentuação"_w, std::string("\xFF\x01\x80 fim", 7),
                                 std::string(200, 'x')};
    for (const auto& text : texts)
        for (const char* key : {"KEL", "AB", "CHAVELONGA"}) {
            std::string enc = CipherText("E", text, key);
            // The output has two hex digits for the start byte plus two per input byte, so
            // "masterkel" (9 bytes) enciphers to 20 characters.
            EXPECT_EQ(enc.size(), 2 + 2 * text.size());
            EXPECT_EQ(enc.find_first_not_of("0123456789ABCDEF"), std::string::npos) << enc;
            EXPECT_EQ(CipherText("D", enc, key), text);
        }
}

TEST(CipherText, KnownCipherAndBuiltInPassword) {
    // Start byte 3B, then each character chained to the previous output.
    EXPECT_EQ(CipherText("D", builtin::kDatabasePasswordEnciphered, builtin::kCipherKey), "masterkel");
    EXPECT_EQ(CipherText("D", "0052", "K"), "\x19");  // (0x19 + 0) mod 255 = 0x19, xor 'K' (0x4B) = 0x52
}

TEST(CipherText, EveryStartByteRoundTripsEveryCharacter) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    // Every byte value from 1 to 255, with 0xFF repeated and doubled, so each start byte is paired
    // with each character.
    const std::string tricky = all + "\xFF\xFF" + all + "\xFF";
    for (unsigned start = 0; start < 256; ++start)
        for (const char* key : {"KEL", "\x01", "ZZZZ"})
            ASSERT_EQ(CipherText("D", EncipherWithStart(tricky, key, start), key), tricky) << start << " " << key;
}

TEST(CipherText, StartByteIsRandom) {
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) seen.insert(CipherText("E", "x", "KEL"));
    EXPECT_GT(seen.size(), 1u);
}

TEST(CipherText, EmptyTextEnciphersToTheStartPairWhichDoesNotDecipher) {
    std::string enc = CipherText("E", "", "KEL");
    ASSERT_EQ(enc.size(), 2u);
    // Empty text yields only the two start digits, and that pair alone is rejected on the way
    // back.
    EXPECT_THROW(CipherText("D", enc, "KEL"), ConversionError);
}

TEST(CipherText, BrokenTextsFailWithAConversionError) {
    for (const char* bad : {"", "A", "AB", "ZZ11", "11ZZ", "11 2"})
        EXPECT_THROW(CipherText("D", bad, "KEL"), ConversionError) << bad;
}

TEST(CipherText, OnlyUpperCaseDirections) {
    // Lower-case or unknown directions return an empty string instead of throwing.
    EXPECT_EQ(CipherText("e", "abc", "KEL"), "");
    EXPECT_EQ(CipherText("d", "3BE3003F", "KEL"), "");
    EXPECT_EQ(CipherText("X", "abc", "KEL"), "");
}
