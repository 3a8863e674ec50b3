/*
 * Tests the Tivit line builders on their own, without a database: document masks, the choice of
 * buyer document, the CEP and amount fields, and the header and identification lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/date_time.h"
#include "base/money.h"
#include "layouts/tivit/tivit_records.h"

using namespace kel;

namespace {

// CnpjMask keeps the first fourteen digits and fills the 2.3.3/4-2 groups from the left, leaving
// empty groups between separators (0 gives 0../-). CpfMask left-pads to eleven digits and groups
// from the right, with any extra digits staying in front. Input without digits gives an empty
// result for both.
TEST(TivitRecordsTest, DocumentMasks) {
    struct Case { const char* value; const char* cnpj; const char* cpf; };
    const Case cases[] = {
        {"11222333000181", "11.222.333/0001-81", "112223.330.001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81", "112223.330.001-81"},
        {"123.456.789-01", "12.345.678/901-", "123.456.789-01"},
        {"12345678", "12.345.678/-", "000.123.456-78"},
        {"00012345678", "00.012.345/678-", "000.123.456-78"},
        // Letters around the digits are dropped; more than 14 digits.
        {"RG 1234567890123456", "12.345.678/9012-34", "12345678.901.234-56"},
        // Too long for any whole-number type, still grouped from the right.
        {"12345678901234567890123", "12.345.678/9012-34", "123456789012345.678.901-23"},
        {"0", "0../-", "000.000.000-00"},
        {"", "", ""},
        {"sem documento", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CnpjMask(c.value), c.cnpj) << c.value;
        EXPECT_EQ(CpfMask(c.value), c.cpf) << c.value;
    }
}

// The rules apply in order. Eighteen zeros give the zero CNPJ, and kind J gives a CNPJ mask. Fewer
// than eleven stored characters give the zero CNPJ. Everything else gets the CPF mask, where
// seventeen zeros collapse to eleven.
TEST(TivitRecordsTest, BuyerDocumentRulesInTheirOrder) {
    struct Case { const char* doc; const char* kind; const char* expected; };
    const Case cases[] = {
        {"000000000000000000", "F", "00.000.000/0000-00"},  // eighteen zeros before the kind
        {"000000000000000000", "J", "00.000.000/0000-00"},
        {"11.222.333/0001-81", "J", "11.222.333/0001-81"},
        {"1234", "J", "12.34./-"},                              // a company, however short
        {"123.456.789-01", "F", "123.456.789-01"},
        {"12345678901", "", "123.456.789-01"},               // no kind reads as a person
        {"1234567890", "F", "00.000.000/0000-00"},          // under eleven characters as stored
        {"00000000000000000", "F", "000.000.000-00"},         // seventeen zeros are not the marker
    };
    for (const Case& c : cases) EXPECT_EQ(TivitBuyerDocument(c.doc, c.kind), c.expected) << c.doc << " " << c.kind;
}

TEST(TivitRecordsTest, PostcodeAndAmountFields) {
    struct Cep { const char* cep; const char* expected; };
    const Cep ceps[] = {
        {"01310-200", "01310-200"}, {"1310200", " 1310-200"}, {"30.110-000", "30110-000"},
        {"123", "     -123"},       {"123456789", "12345-678"},
    };
    // Only digits count. Eight give 5-3 with a hyphen, fewer are right-aligned in nine characters
    // with spaces, and a ninth digit is dropped.
    for (const Cep& c : ceps) {
        std::string line = "V";
        AppendTivitCep(line, c.cep);
        EXPECT_EQ(line, std::string("V") + c.expected) << c.cep;
    }

    struct Amount { const char* value; const char* expected; };
    const Amount amounts[] = {
        {"12.5", "000000012.50"},    {"0", "000000000.00"},         {"3.345", "000000003.35"},
        {"3.3449", "000000003.34"},  {"987654321.99", "987654321.99"},
        // Past eleven digits and below zero nothing of the value is lost.
        {"1234567890.12", "1234567890.12"}, {"-12.5", "-000000012.50"},
    };
    // Twelve characters with two decimals, the half rounded up on the decimal value (3.345 gives
    // 3.35, 3.3449 gives 3.34). Wider values and the minus sign add to the width.
    for (const Amount& a : amounts) {
        std::string line;
        AppendTivitAmount(line, *Money::parse(a.value));
        EXPECT_EQ(line, a.expected) << a.value;
    }
}

TEST(TivitRecordsTest, HeaderAndIdentificationLines) {
    EXPECT_EQ(TivitHeader(DateTime::fromDate(2024, 3, 9)), "HVENDA00120240309");
    // The first CNPJ is copied as given. The second is masked and padded with spaces to eighteen
    // characters, as the short 5566677700 shows.
    EXPECT_EQ(TivitIdentification("11.222.333/0001-81", "55666777000100"), "I11.222.333/0001-8155.666.777/0001-00");
    EXPECT_EQ(TivitIdentification("11.222.333/0001-81", "5566677700"), "I11.222.333/0001-8155.666.777/00-    ");
}

}  // namespace
