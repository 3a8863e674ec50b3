/*
 * Fills the listing table with known sales rows through ListingRows, then compares
 * DailySalesListingLines with the full expected text and checks that WriteDailySalesListing saves
 * the same text as ListaProduto.txt with CRLF line ends. The fixture builds a DataModule over a
 * temporary folder whose settings name branch 1 as the head office, sets the shown period to the
 * two days of the rows, and creates the listing table. Expected texts with non-ASCII letters use
 * the _w literal, so they match the single-byte text the listing produces.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_module.h"
#include "base/encoding.h"
#include "db/query.h"
#include "layouts/ims/daily_sales_listing.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// Heading repeated at the start of each day's block; the detail lines use its column widths, and
// the test asserts its 142 characters.
const std::string kHeading =
    "Data        NumLanc     Produto                                 Qtde    Fabricante               CRM            "
    "Medico                        ";

// Right-pads text with spaces up to width; text must not be longer than width.
std::string pad(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

// Exported sales rows as the sales statement gives them (only the columns
// the listing reads). Two lines of one product in one sale, quotes and a
// trailing backslash, texts longer than the table's columns, a return, and
// two branches.
const char* kSalesRows =
    "select cast('2024-03-03 10:00:00' as datetime) as data_hora, '10' as numlanc, 'Dipirona' as desc_prod, 2 as quanti_uni,"
    " 'Lab A' as nom_fabr, 'CRM000012345SP' as crm_ims, 'Dr. João' as nom_medico, 3 as filial_id"
    " union all select '2024-03-03 11:00:00', '10', 'Dipirona', 1, 'Lab A', 'CRM000012345SP', 'Dr. João', 3"
    " union all select '2024-03-03 12:00:00', '11', 'Xarope \"Infantil\" d''água', 1, 'Lab \"B\"\\\\', NULL, NULL, 3"
    " union all select '2024-03-03 13:00:00', '12', 'Devolvido', -1, 'Lab A', '', '', 3"
    " union all select '2024-03-04 09:00:00', '20', 'Dipirona', 4, 'Lab A', '', '', 5"
    " union all select '2024-03-04 10:00:00', '21 A', 'Paracetamol 750mg com vinte comprimidos revestidos', 1,"
    "  'Laboratório de Nome Muito Comprido Ltda', 'CRM0000123456789', 'Doutora Maria das Graças Albuquerque Neta', 5";

class DailySalesListingTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // When the base SetUp skipped or failed there is no usable database, so nothing more is
        // set up.
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
        dm->request.destFolder = dir.path();
        dm->request.options.firstDayShown = DateTime::fromDate(2024, 3, 3);
        dm->request.options.lastDayShown = DateTime::fromDate(2024, 3, 4);
        CreateListingTable(*dm);
    }

    // Runs the given statement, hands every row to ListingRows, and calls flush after the last row
    // so all of them reach the listing table before the listing reads it.
    void addRows(const std::string& sql) {
        ListingRows rows(*dm);
        db::Query& q = dm->oTemp;
        // The statement holds UTF-8 literals, while the session works in single-byte characters,
        // so the text is converted first.
        q.setSql(utf8ToCp1252(sql));
        q.open();
        for (q.first(); !q.eof(); q.next()) rows.add(q);
        q.close();
        rows.flush();
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

// Sale 10 has two Dipirona lines, 2 and 1, listed as one line of 3. The first day's total is 3 + 1
// - 1 = 3 and the second's 4 + 1 = 5, giving 8 in all. Dipirona totals 2 + 1 + 4 = 7 across both
// days, and the return shows up only in the totals. Quotes are stripped, and a NULL CRM or doctor
// becomes blank columns.
TEST_F(DailySalesListingTest, DaysTotalsAndProductTotals) {
    addRows(kSalesRows);
    const std::vector<std::string> expected = {
        "Gerando arquivo de Vendas do dia 03/03/2024 até 04/03/2024"_w,
        "",
        kHeading,
        "03/03/2024  10          " + pad("Dipirona", 40) + "3       " + pad("Lab A", 25) + "CRM000012345SP " +
            pad("Dr. João"_w, 30),
        "03/03/2024  11          " + pad("Xarope Infantil dágua"_w, 40) + "1       " + pad("Lab \"B\"\\", 25) +
            std::string(15, ' ') + std::string(30, ' '),
        "",
        "Total Geral Itens ref ao dia 03/03/2024 - 3",
        "",
        "",
        kHeading,
        "04/03/2024  20          " + pad("Dipirona", 40) + "4       " + pad("Lab A", 25) + std::string(15, ' ') +
            std::string(30, ' '),
        // Stored cut to the table's columns, listed cut to the listing's.
        "04/03/2024  21          " + pad("Paracetamol 750mg com vinte comprim", 40) + "1       " +
            "Laboratório de Nome Muito"_w + "CRM000012345678" + "Doutora Maria das Graças Albuq"_w,
        "",
        "Total Geral Itens ref ao dia 04/03/2024 - 5",
        "",
        " ",
        " ",
        " ",
        "Total Geral Arquivo 8",  // the return counts in the totals, not in the details
        " ",
        " ",
        std::string(144, '-'),
        "Totalização dos Produtos no período do dia 03/03/2024 até 04/03/2024"_w,
        " ",
        "Produto                                 Quantidade ",
        pad("Devolvido", 40) + "-1",
        pad("Dipirona", 40) + "7",
        pad("Paracetamol 750mg com vinte comprim", 40) + "1",
        pad("Xarope Infantil dágua"_w, 40) + "1",
    };
    const std::vector<std::string> lines = DailySalesListingLines(*dm);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(kHeading.size(), 142u);
    // Detail lines are exactly as wide as the heading.
    EXPECT_EQ(lines[3].size(), 142u);

    // WriteDailySalesListing expects the year and month folders under destFolder to exist.
    std::filesystem::create_directories(dir.path() + "2024/03");
    const std::string path = WriteDailySalesListing(*dm, "2024/", "03/");
    EXPECT_EQ(path, dir.path() + "2024/03/ListaProduto.txt");
    const std::string file = dir.read("2024/03/ListaProduto.txt");
    // The file holds the lines joined by CRLF in single-byte encoding: é is the byte E9.
    EXPECT_EQ(file.substr(0, 62), "Gerando arquivo de Vendas do dia 03/03/2024 at\xE9 04/03/2024\r\n\r\n");
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
}

// With no rows, one day block is still printed, with the day 30/12/1899 and empty counts, and the
// product table has only its heading.
TEST_F(DailySalesListingTest, RunWithoutSales) {
    const std::vector<std::string> expected = {
        "Gerando arquivo de Vendas do dia 03/03/2024 até 04/03/2024"_w,
        "",
        kHeading,
        "",
        "Total Geral Itens ref ao dia 30/12/1899 - ",
        "",
        " ",
        " ",
        " ",
        "Total Geral Arquivo ",
        " ",
        " ",
        std::string(144, '-'),
        "Totalização dos Produtos no período do dia 03/03/2024 até 04/03/2024"_w,
        " ",
        "Produto                                 Quantidade ",
    };
    EXPECT_EQ(DailySalesListingLines(*dm), expected);
}

TEST(DailySalesListing, StripQuotesTakesBothQuotes) {
    // Every double and single quote is removed; other bytes, including the single-byte á and a
    // trailing backslash, stay as they are.
    EXPECT_EQ(StripQuotes("Xarope \"Infantil\" d'\xE1gua"), "Xarope Infantil d\xE1gua");
    EXPECT_EQ(StripQuotes("'\"'"), "");
    EXPECT_EQ(StripQuotes("sem aspas\\"), "sem aspas\\");
}

}  // namespace
