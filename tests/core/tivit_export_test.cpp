#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_dispatch.h"
#include "layouts/tivit/tivit_export.h"
#include "scripted_interaction.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// 5 March 2024, in query order (manufacturer CNPJ as stored, then time):
//   manufacturer 22 (no CNPJ) and 0 (none): 08:00 and 08:30, both refused;
//   A 11222333000181: 09:00 client without CPF, 09:30 branch without CEP,
//     11:00 company buyer, 11:30 SNGPC buyer of eighteen zeros;
//   B 55666777000100: 10:00 CPF buyer, 12:00 company without CNPJ, 13:00 a
//     document under eleven characters (a sale of kind 7).
// A cancelled line and a line of another day stay out. 6 March holds a sale
// number that is not a number; 7 March one clean sale.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, cep, apagado) values
  (3, 'Drogaria São José', '11.222.333/0001-81', '1310200', 'N'), (4, 'Loja Quatro', '11222333000181', '', 'N');
insert into grupo (grupo_id, descricao, apagado) values (10, 'Geral', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values
  (20, 'Laboratório A', '11222333000181', 'N'), (21, 'Laboratório B', '55666777000100', 'N'),
  (22, 'Sem CNPJ', '', 'N'), (99, 'Nenhum', '', 'N');
update fabricantes set fabricantes_id = 0 where fabricantes_id = 99;
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, apagado, tipo) values
  (200, 'Água A', '7891000100103', 10, 20, 'N', 'P'), (201, 'Remédio B', '78912345', 10, 21, 'N', 'P'),
  (202, 'Sem CNPJ', '7890000000001', 10, 22, 'N', 'P'), (203, 'Sem fabricante', '7890000000002', 10, 0, 'N', 'P');
insert into clientes (clientes_id, nome, fis_jur, cpf, cgc) values
  (50, 'Ana', 'F', '123.456.789-01', NULL), (51, 'Empresa', 'J', NULL, '11.222.333/0001-81'),
  (52, 'Sem CPF', 'F', NULL, NULL), (53, 'Sem CNPJ', 'J', '123', ''), (54, 'Curto', 'F', '1234567', NULL);
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, valor_tot, numlanc, clientes_id, oper, cancelado) values
  (4, 3, 202, '2024-03-05 08:00:00', 1, 1, '4', 50, 2, 'N'),
  (6, 3, 203, '2024-03-05 08:30:00', 1, 1, '6', NULL, 2, 'N'),
  (3, 3, 200, '2024-03-05 09:00:00', 1, 1, '3', 52, 2, 'N'),
  (5, 4, 200, '2024-03-05 09:30:00', 1, 1, '5', 50, 2, 'N'),
  (2, 3, 200, '2024-03-05 11:00:00', 1, 3.345, '123456789', 51, 3, 'N'),
  (8, 3, 200, '2024-03-05 11:30:00', 1, 7, '8', 52, 2, 'N'),
  (1, 3, 201, '2024-03-05 10:00:00', 2, 12.5, '77', 50, 2, 'N'),
  (7, 3, 201, '2024-03-05 12:00:00', 1, 1, '7', 53, 2, 'N'),
  (9, 3, 201, '2024-03-05 13:00:00', 1, 1, '9', 54, 7, 'N'),
  (10, 3, 201, '2024-03-05 14:00:00', 1, 1, '10', 50, 2, 'S'),
  (11, 3, 201, '2024-03-06 10:00:00', 1, 1, 'A11', 50, 2, 'N'),
  (12, 3, 200, '2024-03-07 10:00:00', 1, 1, '12', 50, 2, 'N');
insert into venda_receita (movment_id, filial_id, qtde, apagado) values (8, 3, 3, 'N');
insert into venda_sngpc (movment_id, filial_id, comprador_doc_num, apagado) values (8, 3, '000000000000000000', 'N');
)";

// Branch part of a V line: the name without accents padded to forty characters (17 plus 23
// spaces), the CEP field built from 1310200, and the request's city code.
const std::string kBranch = "Drogaria Sao Jose" + std::string(23, ' ') + " 1310-200" + "03550";
// Last 21 characters of every V line, the same for all sales here.
const std::string kTail = std::string(13, ' ') + "000000" "00";

class TivitExportTest : public test::DatabaseTest {
protected:
    // The fixture is loaded once for the suite, not before each test.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        // Nothing is built when the base class skipped the test or failed to set the database up.
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(dir.path());
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
        std::filesystem::create_directories(dir.path() + "TIVIT");
        ExportRequest& r = dm->request;
        r.mainQuery = &dm->oConsulta;
        r.auxQuery = &dm->oConsultaAux;
        r.destFolder = dir.path() + "TIVIT/";
        r.tivitCityCode = "03550";
        r.tivitCnpj = "99.888.777/0001-66";
        r.firstDay = r.lastDay = DateTime::fromDate(2024, 3, 5);
        r.options.layoutIndex = kLayoutTivit;
    }

    std::string header() const { return "HVENDA001" + FormatDateText("yyyymmdd", DateTime::today()) + "\r\n"; }
    static std::string identification(const char* manufacturer) {
        return std::string("I99.888.777/0001-66") + manufacturer + "\r\n";
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

TEST_F(TivitExportTest, ManufacturersInOrderWithTheirSalesAndTheReport) {
    ASSERT_TRUE(ExportTivit(*dm));
    // Manufacturer A comes first by its stored CNPJ. Sale 2's amount 3.345 rounds to 3.35 and its
    // number 123456789 is cut to 12345678. Sale 8 takes the eighteen-zero SNGPC buyer and its
    // prescription's quantity 3 instead of its own 1. Sale 9's seven-character CPF gives the zero
    // CNPJ, and barcode 78912345 is padded to thirteen.
    const std::string expected =
        header() + identification("11.222.333/0001-81") +
        "V11.222.333/0001-81" + kBranch + "7891000100103" "0000001" "000000003.35" "20240305" "12345678" + kTail + "\r\n" +
        "V00.000.000/0000-00" + kBranch + "7891000100103" "0000003" "000000007.00" "20240305" "00000008" + kTail + "\r\n" +
        identification("55.666.777/0001-00") +
        "V123.456.789-01    " + kBranch + "78912345     " "0000002" "000000012.50" "20240305" "00000077" + kTail + "\r\n" +
        "V00.000.000/0000-00" + kBranch + "78912345     " "0000001" "000000001.00" "20240305" "00000009" + kTail + "\r\n" +
        "T\r\n";
    const std::string content = dir.read("TIVIT/tivit.txt");
    EXPECT_EQ(content, expected);
    // Each V line must be 142 characters without its CR LF: 1 + 18 document + 54 branch + 13
    // barcode + 7 quantity + 12 amount + 8 date + 8 sale number + 21 tail. Each search resumes at
    // the CR LF that ends the line just measured.
    for (std::size_t start = header().size(), end; (end = content.find("\r\nV", start)) != std::string::npos;) {
        const std::size_t next = content.find("\r\n", end + 2);
        EXPECT_EQ(next - end - 2, 142u);
        start = next;
    }

    // Refused rows go into one log, in groups closed by 76 hyphens. Client 0 comes from sale 6,
    // whose clientes_id is NULL. Client 52 is logged only for sale 3, because sale 8 uses its
    // SNGPC buyer.
    ASSERT_EQ(ui.errorLogs.size(), 1u);
    const std::string hyphens(76, '-');
    EXPECT_EQ(ui.errorLogs[0], (std::vector<std::string>{
                                   "Filial ID.....: 000000004 - Filial sem CEP", hyphens,
                                   "Cliente ID....: 000000000 - Cliente sem CPF ou RG",
                                   "Cliente ID....: 000000052 - Cliente sem CPF ou RG",
                                   "Cliente ID....: 000000053 - Cliente sem CNPJ", hyphens,
                                   "Produto ID....: 000000203 - Produto sem Fabricante", hyphens,
                                   "Fabrincante ID: 000000022 - Fabricante sem CNPJ", hyphens}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Arquivo Gerado com Sucesso!.\r--> " + dir.path() + "TIVIT/tivit.txt");
    // Nine rows fall on 5 March once the cancelled one is left out, and progress counts refused
    // rows too.
    EXPECT_EQ(ui.mainPosition, 9) << "one step per row read";
    // The name used is saved in ConfigIMPORT.ini for the next run.
    EXPECT_EQ(IniFile(dir.file("ConfigIMPORT.ini")).readString("tivit", "file", "?"), "tivit.txt");
}

TEST_F(TivitExportTest, FiltersNarrowTheStatement) {
    struct Case {
        const char* name;
        std::string manufacturer;
        bool prescriptionOnly;
        int branch;
        std::vector<int> labs;
        std::string lines;  // the V lines' sale numbers, in order
    };
    // A CNPJ typed with punctuation still matches the bare stored digits. Branch 4's only sale is
    // refused for its missing CEP, so that case writes a file with no V lines. The laboratory case
    // keeps sales 2 and 8 of product 200, and of all sales only sale 8 has a prescription. The
    // last filter matches no manufacturer.
    const Case cases[] = {
        {"manufacturer B as typed in its box", "55.666.777/0001-00", false, 0, {}, "00000077 00000009"},
        {"prescription sales only", "", true, 0, {}, "00000008"},
        {"one branch", "", false, 4, {}, ""},
        {"laboratory A", "", false, 0, {20}, "12345678 00000008"},
        {"text that tries to widen the condition", "1\" or \"1\"=\"1", false, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedInteraction box;
        // A fresh module and interaction per case keep the messages apart. The copied request
        // still points at dm's queries, so both pointers are moved to this module's own.
        DataModule other(dir.path(), box);
        ASSERT_TRUE(other.create());
        other.request = dm->request;
        other.request.mainQuery = &other.oConsulta;
        other.request.auxQuery = &other.oConsultaAux;
        other.request.options.manufacturerCnpj = c.manufacturer;
        other.request.options.prescriptionOnly = c.prescriptionOnly;
        other.request.selectedBranch = c.branch;
        other.request.labFilter = c.labs;
        // Removed first so no overwrite question is asked.
        std::filesystem::remove(dir.path() + "TIVIT/tivit.txt");
        ExportStatus status;
        const bool written = ExportTivit(other, &status);
        // No V lines without a branch filter means nothing matched: no file, status NoData and a
        // single message.
        if (c.lines.empty() && c.branch == 0) {
            EXPECT_FALSE(written);
            EXPECT_EQ(status, ExportStatus::NoData);
            EXPECT_EQ(box.messageTexts(), std::vector<std::string>{"Não existem registros para esta seleção!"});
            continue;
        }
        ASSERT_TRUE(written);
        std::string numbers;
        const std::string content = dir.read("TIVIT/tivit.txt");
        // Column 114 of a V line, counted from its V, holds the eight-character sale number; at +
        // 2 skips the CR LF.
        for (std::size_t at = 0; (at = content.find("\r\nV", at)) != std::string::npos; at += 2)
            numbers += (numbers.empty() ? "" : " ") + content.substr(at + 2 + 114 - 1, 8);
        EXPECT_EQ(numbers, c.lines);
    }
    // Without a manufacturer filter the query has no CNPJ condition; with one, only its digits are
    // compared.
    EXPECT_EQ(BuildTivitQuery(dm->request).find("fabricantes.cgc ="), std::string::npos);
    dm->request.options.manufacturerCnpj = "12.345.678/0001-90";
    EXPECT_NE(BuildTivitQuery(dm->request).find(" and fabricantes.cgc = \"12345678000190\" order by"), std::string::npos);
}

TEST_F(TivitExportTest, CleanRunOpensNoLogAndKeepsTheConfiguredName) {
    // A name configured under an upper-case section and key is used, and is read back below with
    // lower-case ones.
    dir.write("ConfigIMPORT.ini", "[TIVIT]\r\nFILE=vendas.txt\r\n");
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 7);
    ASSERT_TRUE(ExportTivit(*dm));
    EXPECT_TRUE(ui.errorLogs.empty());
    EXPECT_EQ(dir.read("TIVIT/vendas.txt").size(), header().size() + 39 + 144 + 3);
    EXPECT_FALSE(dir.exists("TIVIT/tivit.txt"));
    EXPECT_EQ(IniFile(dir.file("ConfigIMPORT.ini")).readString("tivit", "file", "?"), "vendas.txt");
}

TEST_F(TivitExportTest, ExistingFileIsReplacedOnlyOnYes) {
    dir.write("TIVIT/tivit.txt", "anterior");
    // The overwrite question is answered no: status Declined, a failure message, and the old file
    // untouched.
    ui.defaultAnswer = false;
    ExportStatus status;
    EXPECT_FALSE(ExportTivit(*dm, &status));
    EXPECT_EQ(status, ExportStatus::Declined);
    EXPECT_EQ(ui.questionTexts(),
              std::vector<std::string>{"O Arquivo \"" + dir.path() + "TIVIT/tivit.txt\" já existe, deseja substitui-lo?"});
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não foi possível gerar o arquivo."});
    EXPECT_EQ(dir.read("TIVIT/tivit.txt"), "anterior");

    ui.defaultAnswer = true;
    EXPECT_TRUE(ExportTivit(*dm, &status));
    EXPECT_EQ(status, ExportStatus::Written);
    EXPECT_EQ(dir.read("TIVIT/tivit.txt").substr(0, 9), "HVENDA001");
}

TEST_F(TivitExportTest, SaleNumberThatIsNotANumberDropsTheWholeFile) {
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 6);
    dm->request.options.layoutIndex = kLayoutTivit;
    EXPECT_EQ(RunLayoutExport(*dm, false), ExportStatus::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Erro ao gerar arquivo Tivit.\n\n'A11' não é um valor inteiro válido (campo numlanc)"_w);
    EXPECT_EQ(ui.messages[0].caption, "Erro");
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Error);
    // The sale number A11 fails the whole export and leaves the TIVIT folder empty.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "TIVIT"));

    // The same failure with an earlier file there: it stays as it was, and
    // no temporary is left beside it.
    dir.write("TIVIT/tivit.txt", "anterior");
    // Overwrite is accepted this time, so the failure comes after the question. The old file still
    // stays, and it is the only entry left in the folder.
    ui.defaultAnswer = true;
    EXPECT_EQ(RunLayoutExport(*dm, false), ExportStatus::Failed);
    EXPECT_EQ(dir.read("TIVIT/tivit.txt"), "anterior");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "TIVIT"),
                            std::filesystem::directory_iterator()),
              1);

    // The main query is free again for the next run.
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 7);
    // A clean day right after the failure succeeds, so the main query was released.
    EXPECT_EQ(RunLayoutExport(*dm, false), ExportStatus::Written);
}

}  // namespace
