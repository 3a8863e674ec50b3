/*
 * Checks LojasLeramCode, which turns a filial_id into a one-character code. It samples the edges
 * of each range of its table, and expects a runtime_error for ids outside 0 to 79. The error
 * message is compared only after converting it from cp1252.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/encoding.h"
#include "base/lojas_leram.h"

using kel::LojasLeramCode;

TEST(LojasLeramCode, EveryRangeOfTheTable) {
    struct Case { int id; const char* code; };
    const Case cases[] = {{1, "*"}, {0, "0"}, {2, "2"}, {9, "9"}, {10, "A"}, {35, "Z"},
                          {36, "@"}, {41, "-"}, {44, ")"}, {53, ":"}, {54, "a"}, {79, "z"}};
    for (const auto& c : cases) EXPECT_EQ(LojasLeramCode(c.id), c.code) << c.id;
}

TEST(LojasLeramCode, IdsAboveTheTableAreAnError) {
    try {
        LojasLeramCode(80);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(kel::cp1252ToUtf8(e.what()),
                  "O filial_id 80 não pode ser convertido para um \"lojas_leram\" válido");
    }
    EXPECT_THROW(LojasLeramCode(-1), std::runtime_error);
}
