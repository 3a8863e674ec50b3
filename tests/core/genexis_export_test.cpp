/*
 * Runs the Genexis export end to end against a test database seeded once per suite with kFixture.
 * SetUp fills the data module's ExportRequest with branch 3, 4 to 6 March and head office 1 from
 * the system ini; each test then narrows or changes it and calls ExportGenexis, or the dispatcher
 * RunLayoutExport. Expected files are rebuilt with productLine and saleLine, whose fixed widths
 * mirror the record layout, and compared byte for byte under GENEXIS/<year>/<month>/. The scripted
 * interaction records boxes, error logs and the day and main gauges, so the tests check what the
 * user sees as well as what is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_dispatch.h"
#include "layouts/genexis/genexis_export.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// Branch 3 sells on 5 March only (within 4 to 6 March): product 100 in five
// sales, 200 with a prescriber whose prescription names another address,
// 300 with a 15-character bar code. Branch 1 is the head office (CodLogica).
// 8 March sells only a product without description; 9 March has a sale
// number that is not a number.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, cep, escritorio, apagado) values
  (1, 'Matriz Central', '44.555.666/0001-77', '01001-000', 'N', 'N'),
  (3, 'Drogaria São José', '11.222.333/0001-81', '30.110-000', 'N', 'N');
insert into grupo (grupo_id, descricao, apagado) values (10, 'Genéricos', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values
  (21, 'EMS', '57507378000365', 'N'),
  (20, 'Laboratório Ação', '11.222.333/0001-81', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, preco_cmp_un, clasfis, dtcadastro, apagado, tipo) values
  (100, 'Dipirona 500mg', '7891000100103', 10, 21, 1.2250, '30049099', '2020-01-15 08:00:00', 'N', 'P'),
  (200, 'Água Oxigenada 10 volumes', '789100020011', 10, 20, 5.0000, NULL, NULL, 'N', 'P'),
  (300, 'Amoxicilina', '789123456789012', 10, 20, 10.0000, '30042000', '2023-12-31 00:00:00', 'N', 'P'),
  (400, '', '7890000000400', 10, 21, 1.0000, '', '2021-06-01 00:00:00', 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) values
  (100, 3, 40), (200, 3, -3), (300, 3, 12), (400, 3, 1),
  (100, 1, 40), (200, 1, -3), (300, 1, 12), (400, 1, 1);
insert into medico (MEDICO_ID, NOME, CRM, tipo, uf_conselho, uf, CEP, apagado) values
  (300, 'Dr. João', 'CRM 012345', 'CRM', 'SP', 'SP', '01.310-100', 'N'),
  (301, 'Dra. Vet', '98765', 'crmv', 'MG', 'MG', '35.500-000', 'N'),
  (302, 'Dr. Sem Tipo', '000000012345678', '', '', '', NULL, 'N');
insert into medico_enderecos (enderecos_id, medico_id, uf, CEP, apagado) values (400, 300, 'RJ', '20.040-020', 'N');
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, preco_unit, numlanc, oper) values
  (1, 3, 100, '2024-03-05 10:00:00', 2, 3.5000, '1001', 2),
  (2, 3, 100, '2024-03-05 10:05:00', 1, 3.5000, '1002', 2),
  (3, 3, 100, '2024-03-05 10:10:00', 3, 1.2350, '1003', 2),
  (4, 3, 100, '2024-03-05 10:15:00', 1, 3.5000, '1004', 2),
  (5, 3, 100, '2024-03-05 10:20:00', 1, 3.5000, '1005', 2),
  (6, 3, 200, '2024-03-05 11:00:00', 1, 5.9900, '1006', 2),
  (7, 3, 300, '2024-03-05 12:00:00', 2, 10.0000, '1007', 2),
  (8, 1, 100, '2024-03-05 12:30:00', 1, 3.5000, '2001', 2),
  (9, 3, 400, '2024-03-08 09:00:00', 1, 1.0000, '3001', 2),
  (10, 3, 400, '2024-03-08 09:30:00', 2, 1.0000, '3002', 2),
  (11, 3, 300, '2024-03-09 09:00:00', 1, 10.0000, 'ABC', 2),
  (12, 3, 100, '2024-03-09 10:00:00', 1, 3.5000, '5001', 2);
insert into venda_receita (movment_id, filial_id, qtde, medico_id, medico_endereco_id, apagado) values
  (4, 3, NULL, 301, NULL, 'N'), (5, 3, NULL, 302, NULL, 'N'), (6, 3, NULL, 300, 400, 'N');
)";

// Callers keep text no longer than n; otherwise n - text.size() wraps around as a size_t and the
// string constructor throws std::length_error.
std::string blanks(std::size_t n) { return std::string(n, ' '); }
std::string left(const std::string& text, std::size_t n) { return text + blanks(n - text.size()); }

// Branch 3's cgc '11.222.333/0001-81' with its punctuation removed, as every branch line of a
// branch 3 run writes it.
const std::string kBranchCnpj = "11222333000181";

// Takes id and ean already at their final widths of 14; the other texts are padded here, and the
// group is always the unaccented "Genericos" because every fixture product is in group 10.
std::string productLine(const std::string& cgc, const std::string& maker, const std::string& id,
                        const std::string& ean, const std::string& description, const std::string& cents,
                        const std::string& clasfis, const std::string& date) {
    // Fields in order: manufacturer CNPJ 18, name 30, id 14, "0", EAN 14, "1", description 100, 40
    // blanks, group 30, status "A", cents 12, fiscal class 15, date 8, then CRLF.
    return "V" + left(cgc, 18) + left(maker, 30) + id + "0" + ean + "1" + left(description, 100) + blanks(40) +
           left("Genericos", 30) + "A" + cents + left(clasfis, 15) + date + "\r\n";
}

// Fits only branch 3's sales of 5 March: the branch CNPJ, the postcode 30110000 (from
// '30.110-000') and the day 20240305 are fixed here, and the caller passes every other field
// already formatted.
std::string saleLine(const std::string& makerDigits, const std::string& quantity, const std::string& ean,
                     const std::string& cents, const std::string& numlanc, const std::string& prescriber) {
    return "V" + left(makerDigits, 18) + "1" + left(kBranchCnpj, 18) + left("30110000", 9) + quantity + ean + cents +
           "20240305" + numlanc + blanks(13) + "00000000" + prescriber + "\r\n";
}

class GenexisExportTest : public test::DatabaseTest {
protected:
    // The fixture is loaded once for the whole suite, so a test that alters a table must restore
    // it before it ends.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        // When the base skipped the test (no database) or already failed, the remaining setup
        // would only fail again.
        if (IsSkipped() || HasFatalFailure()) return;
        // CodFisica and CodLogica 1 make branch 1 the head office, whose data replaces a branch's
        // own when no branch is selected.
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\nCodLogica=1\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        // The queries set into the request below need the module created first.
        ASSERT_TRUE(dm->create());
        // Only the base folder is made here; the year and month folders below it are created by
        // the export when a day has rows.
        std::filesystem::create_directories(dir.path() + "GENEXIS");
        ExportRequest& r = dm->request;
        r.mainQuery = &dm->oConsulta;
        r.auxQuery = &dm->oConsultaAux;
        r.destFolder = dir.path() + "GENEXIS/";
        r.codFisica = r.codLogica = 1;
        // Both ends are inclusive, so 4, 5 and 6 March are three days to step through.
        r.firstDay = DateTime::fromDate(2024, 3, 4);
        r.lastDay = DateTime::fromDate(2024, 3, 6);
        r.selectedBranch = 3;
        r.options.layoutIndex = kLayoutGenexis;
    }

    // Sorted so comparisons do not depend on directory order; the error code turns a missing
    // folder into an empty list rather than an exception.
    std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir.path() + folder, ec))
            if (e.is_regular_file()) out.push_back(e.path().lexically_relative(dir.path() + folder).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Paths follow GENEXIS/2024/<month>/<kind><ddmmyyyy>000000.txt; the year is fixed at 2024.
    std::string file(const std::string& kind, const std::string& stamp, const std::string& month = "03") {
        return dir.read("GENEXIS/2024/" + month + "/" + kind + stamp + "000000.txt");
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

// Only 5 March has sales for branch 3, so 4 and 6 March leave no files at all.
TEST_F(GenexisExportTest, ThreeDaysWithSalesOnTheSecondGiveOneSetByteForByte) {
    ExportStatus status;
    ASSERT_TRUE(ExportGenexis(*dm, &status));
    EXPECT_EQ(status, ExportStatus::Written);
    // Sorted by name: estoque, produto, vendas, each stamped with the day of its sales.
    EXPECT_EQ(filesIn("GENEXIS"), (std::vector<std::string>{"2024/03/estoque05032024000000.txt",
                                                             "2024/03/produto05032024000000.txt",
                                                             "2024/03/vendas05032024000000.txt"}));

    // One product line per product, in the order of their first sale; the
    // manufacturer CNPJ as stored, the empty registration date as day zero,
    // the bar code cut to 14.
    EXPECT_EQ(file("produto", "05032024"),
              "HCADPROD   20240305\r\n"
              "I" + left(kBranchCnpj, 18) + "\r\n" +
              productLine("57507378000365", "EMS", "00000000000100", "7891000100103 ", "Dipirona 500mg",
                          "000000000122", "30049099", "20200115") +
              productLine("11.222.333/0001-81", "Laboratorio Acao", "00000000000200", "789100020011  ",
                          "Agua Oxigenada 10 volumes", "000000000500", "0", "18991230") +
              productLine("11.222.333/0001-81", "Laboratorio Acao", "00000000000300", "78912345678901",
                          "Amoxicilina", "000000001000", "30042000", "20231231") +
              "T");

    // Five sales of product 100; the prescriber of 1006 takes the state and
    // postcode of the prescription's address; the 15-character bar code
    // moves the rest of its line.
    const std::string none = std::string("9") + "00000000" + blanks(9);
    // Sale 1003 is 3 × 1.2350 = 3.705, rounded to 3.71 and so 371 cents. Prescriber kinds map CRM
    // to 3, crmv to 6 and no type to 9; 302's number '000000012345678' is written as 12345678.
    // Branch 1's sale 2001 is left out because only branch 3 is selected.
    EXPECT_EQ(file("vendas", "05032024"),
              "HVENDA00120240305\r\n"
              "I" + left(kBranchCnpj, 18) + "\r\n" +
              saleLine("57507378000365", "0000002", "7891000100103 ", "000000000700", "00001001", none) +
              saleLine("57507378000365", "0000001", "7891000100103 ", "000000000350", "00001002", none) +
              saleLine("57507378000365", "0000003", "7891000100103 ", "000000000371", "00001003", none) +
              saleLine("57507378000365", "0000001", "7891000100103 ", "000000000350", "00001004",
                       "6" "00098765" "MG" + left("35500000", 9)) +
              saleLine("57507378000365", "0000001", "7891000100103 ", "000000000350", "00001005",
                       "9" "12345678" + blanks(9)) +
              saleLine("11222333000181", "0000001", "789100020011  ", "000000000599", "00001006",
                       "3" "00012345" "RJ" + left("20040020", 9)) +
              saleLine("11222333000181", "0000002", "789123456789012", "000000002000", "00001007", none) +
              "T");

    // Manufacturers and products in ascending id; the punctuated CNPJ held
    // as its first 14 characters; stock -3 written as zero.
    EXPECT_EQ(file("estoque", "05032024"),
              "HPOSESTOQ20240305\r\n"
              "I" + left(kBranchCnpj, 18) + left("11.222.333/000", 18) + "\r\n" +
              "I" + left(kBranchCnpj, 18) + left("57507378000365", 18) + "\r\n" +
              "E" "7891000100103 " "0000040\r\n"
              "E" "789100020011  " "0000000\r\n"
              "E" "78912345678901" "0000012\r\n"
              "T");

    // One information box for the whole run, not one for each day.
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Arquivo gerado com sucesso!"});
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Information);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.errorLogs.empty());
    // Three days stepped, the day area shown for the run and hidden after.
    EXPECT_EQ(ui.dayMaximum, 2);
    // The day gauge counts one step per day: three days, so position 3.
    EXPECT_EQ(ui.dayPosition, 3);
    EXPECT_EQ(ui.dayLabelText, "Processando dia: 06/03/2024");
    EXPECT_FALSE(ui.dayVisible);
    // The main gauge moves once per sale row: the seven branch 3 sales of 5 March.
    EXPECT_EQ(ui.mainPosition, 7);
}

TEST_F(GenexisExportTest, TheSameDayAgainReplacesItsFilesWithoutAQuestion) {
    // One day only, so the second run writes the same three names as the first.
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 5);
    ASSERT_TRUE(ExportGenexis(*dm));
    const std::string sales = file("vendas", "05032024");
    // Junk in the product file shows that the second run replaces it rather than keeping the old
    // file.
    dir.write("GENEXIS/2024/03/produto05032024000000.txt", "antigo");

    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 5);
    ASSERT_TRUE(ExportGenexis(*dm));
    EXPECT_TRUE(ui.questions.empty());
    // Identical output proves the rerun rebuilds the day from the same rows.
    EXPECT_EQ(file("vendas", "05032024"), sales);
    EXPECT_EQ(file("produto", "05032024").substr(0, 19), "HCADPROD   20240305");
    EXPECT_EQ(filesIn("GENEXIS").size(), 3u);  // no temporary left beside them
}

TEST_F(GenexisExportTest, ADayWhoseRowsAllFailTheCheckStillHasItsFiles) {
    // This requirement file makes a product description mandatory; product 400's description is
    // empty, so both sales of 8 March fail the check.
    dir.write("Obrigatorios.ini", "[GENEXIS]\r\ndesc_prod=1\r\n");
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 8);
    ExportStatus status;
    ASSERT_TRUE(ExportGenexis(*dm, &status));
    EXPECT_EQ(status, ExportStatus::Written);
    EXPECT_EQ(file("produto", "08032024"), "HCADPROD   20240308\r\nI" + left(kBranchCnpj, 18) + "\r\nT");
    EXPECT_EQ(file("vendas", "08032024"), "HVENDA00120240308\r\nI" + left(kBranchCnpj, 18) + "\r\nT");
    EXPECT_EQ(file("estoque", "08032024"), "HPOSESTOQ20240308\r\nT");

    // One log for the run, holding a NumLanc and Produto pair for each rejected row, with the
    // product id in 13 digits.
    ASSERT_EQ(ui.errorLogs.size(), 1u);
    EXPECT_EQ(ui.errorLogs[0], (std::vector<std::string>{"NumLanc......: 3001",
                                                         "Produto ID...: 0000000000400 - Produto sem descri\xE7\xE3o",
                                                         "NumLanc......: 3002",
                                                         "Produto ID...: 0000000000400 - Produto sem descri\xE7\xE3o"}));
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Arquivo gerado com sucesso!"});
    EXPECT_EQ(ui.mainPosition, 2);  // skipped rows move the gauge too
}

TEST_F(GenexisExportTest, ASaleNumberThatIsNotANumberCostsOnlyItsSalesLine) {
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 9);
    ASSERT_TRUE(ExportGenexis(*dm));
    const std::string products = file("produto", "09032024");
    // Product and stock lines come from the day's sales whatever their sale number, so product 300
    // stays listed.
    EXPECT_NE(products.find("00000000000300" "0" "78912345678901"), std::string::npos);  // its product is there
    const std::string sales = file("vendas", "09032024");
    // The sale numbered 'ABC' cannot be written as an eight-digit number, so its line is dropped.
    EXPECT_EQ(sales.find("ABC"), std::string::npos);
    EXPECT_NE(sales.find("00005001"), std::string::npos);
    EXPECT_EQ(std::count(sales.begin(), sales.end(), '\n'), 3);  // H, I and the one good sale
    EXPECT_NE(file("estoque", "09032024").find("E78912345678901"), std::string::npos);

    // The missing line is named in the error log rather than lost in silence.
    ASSERT_EQ(ui.errorLogs.size(), 1u);
    ASSERT_EQ(ui.errorLogs[0].size(), 2u);
    EXPECT_EQ(ui.errorLogs[0][0], "NumLanc......: ABC");
    // Only the start of the second entry is fixed; the reason that follows it is left free.
    EXPECT_EQ(ui.errorLogs[0][1].rfind("Produto ID...: 0000000000300 - Linha da venda n\xE3o gerada: ", 0), 0u);
}

TEST_F(GenexisExportTest, AllBranchesSpeakAsTheHeadOffice) {
    // With no branch selected (0), every branch's sales are taken and each line speaks for head
    // office 1.
    dm->request.selectedBranch = 0;
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 5);
    ASSERT_TRUE(ExportGenexis(*dm));
    const std::string headOffice = "44555666000177";
    // 42 characters are the 19 of the header, CRLF, "I", the 18-wide CNPJ and CRLF.
    EXPECT_EQ(file("produto", "05032024").substr(0, 42), "HCADPROD   20240305\r\nI" + left(headOffice, 18) + "\r\n");
    const std::string sales = file("vendas", "05032024");
    // Header and branch lines plus all eight sales of 5 March.
    EXPECT_EQ(std::count(sales.begin(), sales.end(), '\n'), 2 + 8);  // branch 1's sale too
    // Every sale line speaks for the head office, its CNPJ and postcode.
    EXPECT_NE(sales.find("1" + left(headOffice, 18) + left("01001000", 9) + "0000001"), std::string::npos);
    // Branch 3's CNPJ (14 digits plus 4 blanks), followed by its postcode, never appears.
    EXPECT_EQ(sales.find(kBranchCnpj + blanks(4) + left("30110000", 9)), std::string::npos);
    EXPECT_NE(file("estoque", "05032024").find("I" + left(headOffice, 18) + left("11.222.333/000", 18)),
              std::string::npos);
}

TEST_F(GenexisExportTest, NothingToExportAndTheWayInThroughTheDispatcher) {
    dm->request.firstDay = DateTime::fromDate(2024, 2, 1);
    dm->request.lastDay = DateTime::fromDate(2024, 2, 3);
    // February has no sales: NoData, a warning box, and not even the year folder is created.
    EXPECT_EQ(RunLayoutExport(*dm, false), ExportStatus::NoData);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não existem registros para esta seleção!"});
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Warning);
    EXPECT_TRUE(filesIn("GENEXIS").empty());
    EXPECT_FALSE(dir.exists("GENEXIS/2024"));

    ui.messages.clear();
    dm->request.firstDay = DateTime::fromDate(2024, 3, 5);
    dm->request.lastDay = DateTime::fromDate(2024, 3, 8);
    // 5 and 8 March have rows and 6 and 7 have none; without the requirement file, 8 March's sales
    // now pass.
    EXPECT_EQ(RunLayoutExport(*dm, false), ExportStatus::Written);
    EXPECT_EQ(filesIn("GENEXIS").size(), 6u);  // 5 and 8 March
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Arquivo gerado com sucesso!"});
}

TEST_F(GenexisExportTest, AFailedStatementIsShownForItsDayAndTheRunIsAFailure) {
    // A missing table makes each day's statement fail.
    database().exec("rename table grupo to grupo_fora");
    dm->request.firstDay = DateTime::fromDate(2024, 3, 5);
    dm->request.lastDay = DateTime::fromDate(2024, 3, 6);
    ExportStatus status;
    const bool written = ExportGenexis(*dm, &status);
    // Restored before any assertion, so that a failed ASSERT cannot return early and leave the
    // shared fixture broken for later tests.
    database().exec("rename table grupo_fora to grupo");
    EXPECT_FALSE(written);
    EXPECT_EQ(status, ExportStatus::Failed);
    ASSERT_EQ(ui.messages.size(), 3u);  // each day's error, then the run's end
    for (int day = 0; day < 2; ++day) {
        // Each failing day shows its own box at once, and the run continues to the next day.
        EXPECT_EQ(ui.messages[day].text.rfind("Erro ao executar SQL!\r", 0), 0u) << ui.messages[day].text;
        EXPECT_EQ(ui.messages[day].kind, AlertKind::Error);
    }
    // The end text is compared after converting it from Windows-1252, the encoding the boxes
    // carry.
    EXPECT_EQ(cp1252ToUtf8(ui.messages[2].text), "Não existem registros para esta seleção!");
    // Both days are still stepped even though both failed.
    EXPECT_EQ(ui.dayPosition, 2);
    EXPECT_TRUE(filesIn("GENEXIS").empty());
}

TEST_F(GenexisExportTest, AFileThatCannotBeWrittenStopsTheRunAndLeavesNoPartialFile) {
    // A file where the year folder should be: the day's files cannot be created.
    dir.write("GENEXIS/2024", "no folder here");
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 5);
    // Preset to Written so that the test proves the export sets Failed even as it throws.
    ExportStatus status = ExportStatus::Written;
    EXPECT_THROW(ExportGenexis(*dm, &status), std::runtime_error);
    EXPECT_EQ(status, ExportStatus::Failed);
    // Only the blocking file remains; no partial day file was left behind.
    EXPECT_EQ(filesIn("GENEXIS"), std::vector<std::string>{"2024"});
    EXPECT_FALSE(ui.dayVisible);
    // The day area is hidden and the main query closed, even though the run ended by an exception.
    EXPECT_FALSE(dm->oConsulta.isOpen());
}

}  // namespace
