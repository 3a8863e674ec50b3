/*
 * Checks the Genexis fixed-width record builders one by one, without a database: header and branch
 * identification lines, then product, sale and stock lines. Each expected line is spelled out as
 * literal field runs, so widths, padding, cutting and number formats are pinned. Texts in a
 * product line are cut to their fields, while numbers and codes in a sale or stock line that are
 * too wide push the rest of the line along.
 */
#include <gtest/gtest.h>

#include <string>

#include "layouts/genexis/genexis_records.h"

using namespace kel;

namespace {

// Callers keep text no longer than n, or the size_t subtraction wraps around.
std::string blanks(std::size_t n) { return std::string(n, ' '); }
std::string left(const std::string& text, std::size_t n) { return text + blanks(n - text.size()); }

TEST(GenexisRecords, HeaderAndIdentificationRecords) {
    const DateTime day = DateTime::fromDate(2024, 3, 5);
    EXPECT_EQ(GenexisHeaderLine(kGenexisProductFile, day), "HCADPROD   20240305");
    EXPECT_EQ(GenexisHeaderLine(kGenexisSalesFile, day), "HVENDA00120240305");
    EXPECT_EQ(GenexisHeaderLine(kGenexisStockFile, day), "HPOSESTOQ20240305");

    // Product and sales branch lines ignore the second argument; only the stock file appends the
    // manufacturer field of 18.
    EXPECT_EQ(GenexisBranchLine(kGenexisProductFile, "11222333000181", "ignored"), "I" + left("11222333000181", 18));
    // An empty CNPJ still fills its 18 columns with blanks.
    EXPECT_EQ(GenexisBranchLine(kGenexisSalesFile, ""), "I" + blanks(18));
    EXPECT_EQ(GenexisBranchLine(kGenexisStockFile, "11222333000181", "11.222.333/000"),
              "I" + left("11222333000181", 18) + left("11.222.333/000", 18));
}

TEST(GenexisRecords, ProductLineCutsEveryTextToItsField) {
    GenexisProduct p;
    p.manufacturerCnpj = "11.222.333/0001-81";
    p.manufacturerName = "Laboratorio de Produtos Farmaceuticos";  // 37, cut to 30
    p.productId = 123456;
    p.ean = "789123456789012";                                   // 15, cut to 14
    p.description = "Dipirona 500mg";
    p.group = "Genericos";
    p.status = "A";
    p.purchasePrice = *Money::parse("1.2250");                   // 122.5 cents: half to even
    p.fiscalClass = "3004.90.99.000000";                          // 17, cut to 15
    p.registered = DateTime::fromDateTime(2020, 1, 15, 8, 30, 0);
    const std::string line = GenexisProductLine(p);
    EXPECT_EQ(line, "V" "11.222.333/0001-81" "Laboratorio de Produtos Farmac" "00000000123456" "0"
                    "78912345678901" "1" + left("Dipirona 500mg", 100) + blanks(40) + left("Genericos", 30) +
                    "A" "000000000122" "3004.90.99.0000" "20200115");
    // 285 = 1+18+30+14+1+14+1+100+40+30+1+12+15+8; the description therefore starts at offset 79.
    EXPECT_EQ(line.size(), 285u);

    // Empty values keep the widths; the empty registration date is day zero.
    GenexisProduct empty;
    empty.status = "D";
    const std::string bare = GenexisProductLine(empty);
    // 48 blanks are the CNPJ and name fields (18 + 30); 170 are description, 40 blanks and group
    // (100 + 40 + 30).
    EXPECT_EQ(bare, "V" + blanks(48) + "00000000000000" "0" + blanks(14) + "1" + blanks(170) + "D" "000000000000" +
                        blanks(15) + "18991230");
    EXPECT_EQ(bare.size(), 285u);

    // Line breaks stored in the ERP never split the record.
    p.description = "Linha 1\r\nLinha 2";
    // CR and LF each become a blank: "Linha 1", two blanks, "Linha 2", padded to 20.
    EXPECT_EQ(GenexisProductLine(p).substr(79, 20), "Linha 1  Linha 2    ");
}

TEST(GenexisRecords, SaleLineWithAndWithoutPrescriber) {
    GenexisSale s;
    s.manufacturerCnpj = "11.222.333/0001-81";
    s.branchCnpj = "44555666000177";
    s.branchCep = "30110000";
    s.quantity = 3;
    s.ean = "7891000100103";
    s.unitPrice = *Money::parse("1.2350");  // 3.705: rounded to 3.71 before it becomes cents
    s.day = DateTime::fromDate(2024, 3, 5);
    s.saleNumber = 1003;
    s.councilKind = "crmv";
    s.councilNumber = "CRMV-0098765";
    s.prescriberState = "RJ";
    s.prescriberCep = "20.040-020";
    // crmv gives code 6; only the council number's digits count, 0098765 read as 98765 in eight
    // digits, and the postcode loses its punctuation.
    const std::string full = GenexisSaleLine(s);
    EXPECT_EQ(full, "V" + left("11222333000181", 18) + "1" + left("44555666000177", 18) + left("30110000", 9) +
                        "0000003" + left("7891000100103", 14) + "000000000371" "20240305" "00001003" + blanks(13) +
                        "00000000" "6" "00098765" "RJ" + left("20040020", 9));
    // 137 columns; the prescriber part starts at 117 with the one-character kind code.
    EXPECT_EQ(full.size(), 137u);

    // No prescriber: code 9, zeros, no state and a blank postcode.
    s.councilKind = s.councilNumber = s.prescriberState = s.prescriberCep = "";
    const std::string bare = GenexisSaleLine(s);
    // Two columns shorter: an empty state takes no columns at all.
    EXPECT_EQ(bare.size(), 135u);
    EXPECT_EQ(bare.substr(117), "9" "00000000" + blanks(9));
}

TEST(GenexisRecords, SaleFieldsThatAreNotCutMoveTheRestOfTheLine) {
    GenexisSale s;
    s.branchCnpj = "44555666000177";
    s.quantity = 12345678;            // eight digits in a field of seven
    s.ean = "789123456789012";        // fifteen characters in fourteen
    s.unitPrice = *Money::parse("0.5");
    s.saleNumber = 123456789;          // nine digits in eight
    s.councilKind = "CRM";
    s.councilNumber = "000000123456789";  // read as a number: the zeros go, nine digits stay
    s.prescriberState = "S";
    const std::string line = GenexisSaleLine(s);
    // 12345678 × 0.5 = 6172839.00, or 617283900 cents in 12 digits; with no day set, the date is
    // 18991230, and the one-letter state "S" is not padded.
    EXPECT_EQ(line, "V" + blanks(18) + "1" + left("44555666000177", 18) + blanks(9) + "12345678" "789123456789012" +
                        "000617283900" "18991230" "123456789" + blanks(13) + "00000000" "3" "123456789" "S" +
                        blanks(9));
    // The council number is only read from its digits, however they are written.
    struct Case { const char* crm; const char* written; };
    const Case cases[] = {{"", "00000000"}, {"000", "00000000"}, {"12.345", "00012345"}, {"CRM/SP 7", "00000007"}};
    for (const auto& c : cases) {
        s.councilNumber = c.crm;
        // Three fields here are one character too wide, so the council number starts at 121 rather
        // than at 118.
        EXPECT_EQ(GenexisSaleLine(s).substr(121, 8), c.written) << c.crm;
    }
}

TEST(GenexisRecords, StockLine) {
    EXPECT_EQ(GenexisStockLine("7891000100103", 40), "E" + left("7891000100103", 14) + "0000040");
    // Negative stock is written as zero.
    EXPECT_EQ(GenexisStockLine("789100020011", -3), "E" + left("789100020011", 14) + "0000000");
    // Eight digits in a field of seven widen the line instead of being cut.
    EXPECT_EQ(GenexisStockLine("", 12345678), "E" + blanks(14) + "12345678");
    // 22 = "E" + 14 for the EAN + 7 for the stock.
    EXPECT_EQ(GenexisStockLine("7891000100103", 0).size(), 22u);
}

}  // namespace
