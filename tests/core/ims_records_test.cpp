/*
 * Checks the IMS record builders directly, without a database. It covers header and trailer lines
 * for each file kind, and party, product, sale, purchase and stock lines with their field padding,
 * cutting and fixed lengths. It also tests the ImsRecords writer, which sends these lines to an
 * ExportFile with CRLF, counts them, sums sold and returned quantities, resets the sales totals at
 * each sales header and strips accents on output. kDay is used as the period and kToday as the
 * generation date, so every date in the expected text is fixed.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/encoding.h"
#include "base/errors.h"
#include "run/export_file.h"
#include "base/money.h"
#include "layouts/ims/ims_records.h"
#include "temp_dir.h"

using namespace kel;
using namespace kel::literals;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

const DateTime kDay = DateTime::fromDate(2024, 3, 5);
// The generation date is passed in explicitly so the expected headers do not depend on the clock.
const DateTime kToday = DateTime::fromDate(2024, 3, 6);

TEST(ImsRecords, HeadersOfEveryKind) {
    const std::string name = "Drogaria São José"_w;
    EXPECT_EQ(ImsHeaderLine(kImsCustomers, "12", name, kDay, kDay, "11222333000181", kToday),
              "1012  " + name + blanks(13) + "11222333000181" "05032024" "05032024" "06032024" "1" + blanks(271) +
                  "imsbrcli1");
    EXPECT_EQ(ImsHeaderLine(kImsProducts, "0012", "Loja", kDay, kDay, "11222333000181", kToday),
              "700012" "Loja" + blanks(26) + "11222333000181" "05032024" "05032024" "06032024" "1" + blanks(118) +
                  "imsbrpro7");
    // The sales header has no name and no CNPJ.
    EXPECT_EQ(ImsHeaderLine(kImsSales, "12", "ignored", kDay, kDay, "ignored", kToday),
              "4012  " "05032024" "05032024" "06032024" "D" "   " "imsbrven4");
    // A default DateTime renders as 30121899, and an empty CNPJ becomes 14 blanks.
    EXPECT_EQ(ImsHeaderLine(kImsPurchases, "12", "Loja", kDay, DateTime(), "", kToday),
              "1C12  " "Loja" + blanks(26) + blanks(14) + "05032024" "30121899" "06032024" "1" + blanks(17) +
                  "imsbrcmp1");

    // tagAt is the 1-based position of the "imsbr" tag, hence the -1 at the find.
    struct Case { int kind; std::size_t length, tagAt; };
    for (const Case c : {Case{kImsCustomers, 355, 347}, Case{kImsProducts, 202, 194}, Case{kImsSales, 43, 35},
                         Case{kImsPurchases, 101, 93}}) {
        // A long name is cut; a long store code is not, and moves the line.
        const std::string line = ImsHeaderLine(c.kind, "7", std::string(50, 'N'), kDay, kDay, "1234567890123456", kToday);
        EXPECT_EQ(line.size(), c.length) << c.kind;
        EXPECT_EQ(line.find("imsbr"), c.tagAt - 1) << c.kind;
        // A five-character code adds exactly one character to every header kind.
        EXPECT_EQ(ImsHeaderLine(c.kind, "12345", "", kDay, kDay, "", kToday).size(), c.length + 1) << c.kind;
    }
}

TEST(ImsRecords, TrailersCarryCountsAndTotals) {
    ImsCounters c;
    c.customerCount = 7;
    c.productCount = 123456789;  // not cut: the line grows
    c.saleCount = 5;
    c.soldQuantity = 12;
    c.returnedQuantity = 2;
    c.purchaseCount = 4;
    c.purchasedQuantity = 30;
    c.purchaseIcmsTotal = *Money::parse("13.50");
    c.purchaseDiscountTotal = *Money::parse("0.05");

    EXPECT_EQ(ImsTrailerLine(kImsCustomers, "12", c), "3012  00000007" + blanks(332) + "imsbrcli3");
    EXPECT_EQ(ImsTrailerLine(kImsProducts, "12", c), "9012  123456789" + blanks(179) + "imsbrpro9");
    EXPECT_EQ(ImsTrailerLine(kImsSales, "12", c), "6012  00000005" "0000000012" "0000000002" "imsbrven6");
    // Money totals go to 12 digits in cents: 13.50 becomes 000000001350 and 0.05 becomes
    // 000000000005.
    EXPECT_EQ(ImsTrailerLine(kImsPurchases, "12", c),
              "3012  00000004" "0000000030" "000000001350" "000000000005" + blanks(44) + "imsbrcmp3");
    // Zeroed counters still give full-width trailers.
    EXPECT_EQ(ImsTrailerLine(kImsCustomers, "12", ImsCounters{}).size(), 355u);
    EXPECT_EQ(ImsTrailerLine(kImsPurchases, "12", ImsCounters{}).size(), 101u);
}

TEST(ImsRecords, PartyRecordByKind) {
    ImsParty p;
    p.documentType = 1;
    p.document = "123.456.789-01";
    p.code = "42";
    p.shortName = "José da Silva"_w;
    p.name = "José da Silva"_w;
    p.address = "Rua das Flores,120";
    p.district = "Apto 3";
    p.cep = "01.310-200";
    p.city = "São Paulo"_w;
    p.state = "sp";
    p.telephone = "(11) 5555-1234";
    p.fax = "";
    p.registrationDate = DateTime::fromDate(2020, 1, 31);
    p.email = "jose@example.com";
    p.partyKind = kPartyCustomer;
    const std::string customer = ImsPartyLine(p);
    // Only a-z are upper-cased: "é" stays small (StripAccents makes it "e" later).
    const std::string expected = "2" "00000000000042" "00012345678901" "1" + "JOSé DA SILVA"_w + blanks(27) +
                                 "JOSé DA SILVA"_w + blanks(27) + "1" "RUA DAS FLORES,120" + blanks(52) +
                                 "APTO 3" + blanks(14) + "01310200" "SãO PAULO"_w + blanks(21) + "SP" +
                                 "(11) 5555-1234" + blanks(6) + blanks(20) + "31012020" "JOSE@EXAMPLE.COM" +
                                 blanks(19) + blanks(25) + blanks(5) + "C";
    EXPECT_EQ(customer, expected);
    EXPECT_EQ(customer.size(), 355u);

    struct Case { int kind; std::string code, document, id; };
    const Case cases[] = {
        {kPartyCustomer, "123456789012345678", "", "12345678901234" "00000000000000"},  // code cut to its first 14
        {kPartyCompany, "77", "11.222.333/0001-81", "80000000000077" "11222333000181"},
        {kPartyEstablishment, "11222333000181", "11222333000181", "11222333000181" "11222333000181"},
        {kPartyPrescriber, "300", "CRM000012345SP", "90000000000300" "CRM000012345SP"},
    };
    for (const auto& c : cases) {
        ImsParty q;
        q.code = c.code;
        q.document = c.document;
        q.partyKind = c.kind;
        const std::string line = ImsPartyLine(q);
        EXPECT_EQ(line.substr(1, 28), c.id) << c.kind;
        EXPECT_EQ(line.size(), 355u) << c.kind;
        EXPECT_EQ(line.substr(201, 8), "00000000") << "empty CEP";
        EXPECT_EQ(line.substr(281, 8), "30121899") << "zero date";
    }
    // The prescriber's council text is written as it is: a short one shortens the line.
    ImsParty doctor;
    doctor.partyKind = kPartyPrescriber;
    doctor.code = "5";
    doctor.document = "CRM12SP";
    doctor.documentType = 3;
    EXPECT_EQ(ImsPartyLine(doctor).size(), 348u);
    // The council text is followed directly by document type 3 and then the blank name field.
    EXPECT_EQ(ImsPartyLine(doctor).substr(0, 24), "2" "90000000000005" "CRM12SP" "3" " ");

    ImsParty cep;
    cep.cep = "1234";
    // A short CEP is padded with zeros on the left to eight digits.
    EXPECT_EQ(ImsPartyLine(cep).substr(201, 8), "00001234");
}

TEST(ImsRecords, ProductAndSaleRecords) {
    ImsProduct p;
    p.productCode = "123456";
    p.barCode = "789100012345";
    p.description = "Dipirona Sódica 500mg"_w;
    p.manufacturer = "Laboratório Ação"_w;
    p.price = *Money::parse("3.999");  // rounds to 4.00
    p.group = "Medicamentos";
    p.fiscalClass = "30049099";
    p.registrationDate = DateTime::fromDate(2019, 12, 1);
    const std::string product = ImsProductLine(p);
    // Product and bar codes are padded to 13 digits, and the price 4.00 goes to nine digits in
    // cents as 000000400. The registration date is DDMMYYYY.
    EXPECT_EQ(product, "8 0" "0000000123456" "0" "0789100012345" "1" "Dipirona Sódica 500mg"_w + blanks(49) +
                           blanks(8) + "Laboratório Ação"_w + blanks(24) + "000000400" "Medicamentos" + blanks(8) +
                           "30049099" + blanks(7) + "01122019" "P");
    EXPECT_EQ(product.size(), 202u);
    p.barCode = "0";  // a bar code with letters reaches the record as 0
    p.price = *Money::parse("12345678.90");  // cut to its first nine digits
    EXPECT_EQ(ImsProductLine(p).substr(17, 13), "0000000000000");
    EXPECT_EQ(ImsProductLine(p).substr(149, 9), "123456789");

    struct Case { ImsSale sale; std::string expected; };
    const Case cases[] = {
        {{5, 2, "42", "123456", kPartyCustomer, 'N'}, "505" "00000000000042" "10" "0000000123456" "1N" "00000002" "V"},
        {{31, 3, "300", "7", kPartyPrescriber, 'N'}, "531" "90000000000300" "10" "0000000000007" "1N" "00000003" "V"},
        {{1, 1, "77", "7", kPartyCompany, 'N'}, "501" "80000000000077" "10" "0000000000007" "1N" "00000001" "V"},
        {{9, 2, "11222333000181", "7", kPartyEstablishment, 'D'},
         "509" "11222333000181" "10" "0000000000007" "1D" "00000002" "V"},
        {{9, -2, "1", "7", kPartyEstablishment, 'N'}, "509" "00000000000001" "10" "0000000000007" "1N" "-0000002" "V"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImsSaleLine(c.sale), c.expected);
        EXPECT_EQ(ImsSaleLine(c.sale).size(), 43u);
    }
}

TEST(ImsRecords, PurchaseAndStockRecords) {
    ImsPurchase p;
    p.cnpj = "12.345.678/0001-95";
    p.tipo = "1";
    p.dataHora = DateTime::fromDateTime(2024, 3, 5, 14, 30, 0);
    p.numnota = "4567";
    p.produtoId = "123";
    p.quantiuni = "10";
    p.valor = "2500";
    p.icms2 = "1800";
    p.valIcms2 = "450";
    p.descPorcent = "500";
    p.valDesc = "125";
    EXPECT_EQ(ImsPurchaseLine(p), "200001" "1" "0" "05032024" "12345678000195" "1" "000004567" "0000000000123" "1"
                                  "00000010" "0000002500" "1800" "0000000450" "0500" "0000000125" "C");
    EXPECT_EQ(ImsPurchaseLine(p).size(), 101u);
    p.cnpj = "";
    p.numnota = "1234567890";  // not cut: the line grows
    // An empty CNPJ becomes 14 zeros.
    EXPECT_EQ(ImsPurchaseLine(p).substr(16, 14), "00000000000000");
    EXPECT_EQ(ImsPurchaseLine(p).size(), 102u);

    const std::string stock = ImsStockLine(kDay, "11222333000181", "0012", "7891000100103", "Água Oxigenada"_w, "8");
    // The date is YYYYMMDD and the description is padded to 50 characters; "02" precedes an
    // 18-digit quantity. With CRLF the line is 111 bytes.
    EXPECT_EQ(stock, "20240305" "11222333000181" "0012" "7891000100103" "Água Oxigenada"_w + blanks(36) + "02" +
                         "000000000000000008");
    EXPECT_EQ(stock.size(), 109u);
    // An empty CNPJ still takes 14 places. The code is cut to "1234" and the 14-digit bar code to
    // its first 13.
    EXPECT_EQ(ImsStockLine(kDay, "", "12345", "78910001001031", "", "8").substr(22, 17), "1234" "7891000100103");
    for (auto [code, barras, quantity] : {std::tuple{"12", "", "1"}, std::tuple{"12", "789A", "1"},
                                          std::tuple{"x", "789", "1"}, std::tuple{"12", "789", "1.5"}})
        EXPECT_THROW(ImsStockLine(kDay, "", code, barras, "", quantity), ConversionError) << barras << quantity;
}

TEST(ImsRecords, WriterCountsStripsAccentsAndTotalsSales) {
    test::TempDir dir;
    const std::string code = "12";
    ImsRecords records(code, kToday);
    ExportFile sales, customers;
    sales.create(dir.file("V"));
    customers.create(dir.file("C"));
    records.header(customers, kImsCustomers, "Drogaria São José"_w, kDay, kDay, "11222333000181");
    records.header(sales, kImsSales, "", kDay, kDay, "");
    ImsParty p;
    p.code = "1";
    p.name = "José"_w;
    records.party(customers, p);
    records.sale(sales, {5, 3, "1", "10", kPartyCustomer, 'N'});
    records.sale(sales, {5, 4, "1", "10", kPartyCustomer, 'N'});
    // The third sale has kind D, so its 2 units go to the returned total, not the sold one.
    records.sale(sales, {5, 2, "1", "11", kPartyCustomer, 'D'});
    records.trailer(sales, kImsSales);
    records.trailer(customers, kImsCustomers);
    sales.close();
    customers.close();

    const std::string v = dir.read("V");
    // The count is 5 lines: header, three sales and trailer. Sold is 3 + 4 = 7 and returned is 2.
    EXPECT_NE(v.find("6012  00000005" "0000000007" "0000000002" "imsbrven6\r\n"), std::string::npos) << v;
    const std::string c = dir.read("C");
    EXPECT_EQ(c.substr(6, 17), "Drogaria Sao Jose");
    // Upper-casing touches only a-z, so "é" survives it and then loses its accent on output.
    EXPECT_NE(c.find("JOSe"), std::string::npos);  // upper a-z only, then the accent goes
    EXPECT_NE(c.find("3012  00000003"), std::string::npos);
    // Three 355-character lines, each followed by CRLF.
    EXPECT_EQ(c.size(), 3u * 357);

    // A new sales header starts the counts and quantities again.
    ExportFile again;
    again.create(dir.file("V2"));
    // The new sales header resets count and quantities, so this trailer counts only its own two
    // lines.
    records.header(again, kImsSales, "", kDay, kDay, "");
    records.trailer(again, kImsSales);
    again.close();
    EXPECT_NE(dir.read("V2").find("6012  00000002" "0000000000" "0000000000"), std::string::npos);
}

}  // namespace
