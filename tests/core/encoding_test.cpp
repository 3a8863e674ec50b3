/*
 * Tests conversion between Windows-1252 bytes and UTF-8: bytes 0x80 to 0x9F map to their own
 * characters rather than Latin-1 controls, bytes 1 to 255 round-trip, and text the code page
 * cannot hold becomes '?'.
 */
#include <gtest/gtest.h>

#include "base/encoding.h"

using namespace kel;

TEST(Encoding, Windows1252HighRangeIsNotLatin1) {
    EXPECT_EQ(cp1252ToCodePoint(0x80), U'\u20AC');  // euro sign
    EXPECT_EQ(cp1252ToCodePoint(0x93), U'\u201C');
    EXPECT_EQ(cp1252ToCodePoint(0xE3), U'\u00E3');  // ã
    EXPECT_EQ(utf8ToCp1252("€“ã”"), std::string("\x80\x93\xE3\x94"));
    EXPECT_EQ(cp1252ToUtf8("\x80\x93\xE3\x94"), "€“ã”");
}

TEST(Encoding, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

TEST(Encoding, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp1252("a\u4E2Db"), "a?b");
    EXPECT_EQ(utf8ToCp1252("a\xFF" "b"), "a?b");  // broken UTF-8
}
