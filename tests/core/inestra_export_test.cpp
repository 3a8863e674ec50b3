/*
 * Tests the INESTRA export, which writes one fixed-width, numbered line per prescription sale of
 * the chosen day into a text file in the request's destination folder. SetUp points the request at
 * the data module's two queries, at an INESTRA/ folder in the temporary directory, at 5 March 2024
 * and at the INESTRA layout index. The tests then change the day or the ini before calling
 * RunLayoutExport or ExportInestra. The fixture is loaded once for the suite, and the checks cover
 * the line layout, the choice of state, the file name taken from ConfigIMPORT.ini, an empty day
 * and a declined overwrite.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_dispatch.h"
#include "layouts/inestra/inestra_export.h"
#include "scripted_interaction.h"
#include "settings/ini_file.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// Three sales of 5 March 2024 at branch 3, by prescriber: none (a sale
// without prescription, of an 8-digit bar code), 300 (whose prescription
// names an address in RJ, a 14-character bar code and a long prescription
// number) and 301 (council state MG, a quantity of six digits).
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, apagado) values (3, 'Drogaria São José', '11.222.333/0001-81', 'N');
insert into grupo (grupo_id, descricao, apagado) values (10, 'Geral', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values (20, 'Laboratório', '11222333000181', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, apagado, tipo) values
  (200, 'Ação', '78912345678901', 10, 20, 'N', 'P'), (201, 'Outro', '78912345', 10, 20, 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) values (200, 3, 5), (201, 3, 5);
insert into medico (MEDICO_ID, NOME, CRM, uf_conselho, uf, apagado) values
  (300, 'Dr. João', '12345', 'SP', 'SP', 'N'), (301, 'Dra. Ana', 'CRM98765', 'MG', 'MG', 'N'),
  (302, 'Dr. Paraná', '1', 'PR', 'PR', 'N');
insert into medico_enderecos (enderecos_id, medico_id, uf, apagado) values (400, 300, 'RJ', 'N');
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, numlanc, usuario_id, oper) values
  (1, 3, 200, '2024-03-05 10:00:00', 12, '10', 7, 2),
  (2, 3, 201, '2024-03-05 11:00:00', 1, '11', 1234567, 2),
  (3, 3, 201, '2024-03-05 12:00:00', 123456, '12', 8, 2),
  (4, 3, 201, '2024-03-06 12:00:00', 1, '13', 8, 2);
insert into venda_receita (movment_id, filial_id, numero, data, medico_id, medico_endereco_id, apagado) values
  (1, 3, '1234567890123456', '2024-03-01', 300, 400, 'N'), (3, 3, '77', '2024-02-28', 301, NULL, 'N'),
  (4, 3, '78', '2024-02-28', 302, 999, 'N');
)";

// Forty-four blanks fill each line between the '00' field and the six-digit sequence number.
const std::string kBlanks(44, ' ');

class InestraExportTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(dir.path());
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
        std::filesystem::create_directories(dir.path() + "INESTRA");
        ExportRequest& r = dm->request;
        r.mainQuery = &dm->oConsulta;
        r.auxQuery = &dm->oConsultaAux;
        r.destFolder = dir.path() + "INESTRA/";
        r.firstDay = r.lastDay = DateTime::fromDate(2024, 3, 5);
        r.options.layoutIndex = kLayoutInestra;
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

// Lines follow the prescriber, with the sale that has none first, not the time of sale; the sale
// of 6 March falls outside the day. Fields are cut to width in different ways: user 1234567 keeps
// its last six digits ('234567'), the prescription number keeps its last twelve, the 14-digit bar
// code keeps its first thirteen and the quantity 123456 keeps its first four ('1234').
TEST_F(InestraExportTest, OneNumberedLinePerRowByPrescriber) {
    EXPECT_EQ(RunLayoutExport(*dm, false), ExportStatus::Written);
    const std::string expected =
        // No prescription: zeros and day zero; no state, so two characters fewer.
        "01" "11222333000181" "05/03/2024" "000000000000" "234567" "30/12/1899" "0000000000" "1" ""
        "0000078912345" "0001" "00" + kBlanks + "000001" "\r\n"
        // The address's state wins over the council's; a long number keeps its end.
        "01" "11222333000181" "05/03/2024" "567890123456" "000007" "01/03/2024" "0000012345" "1" "RJ"
        "7891234567890" "0012" "00" + kBlanks + "000002" "\r\n"
        "01" "11222333000181" "05/03/2024" "000000000077" "000008" "28/02/2024" "00CRM98765" "1" "MG"
        "0000078912345" "1234" "00" + kBlanks + "000003" "\r\n";
    const std::string content = dir.read("INESTRA/inestra.txt");
    EXPECT_EQ(content, expected);
    // The first line, which has no state, is 134 characters long, and the second is 136; the
    // second search starts at 136, just past the first CRLF.
    EXPECT_EQ(content.find("\r\n"), 134u);
    EXPECT_EQ(content.find("\r\n", 136) - 136, 136u);

    EXPECT_EQ(ui.messageTexts(),
              std::vector<std::string>{"Arquivo Gerado com Sucesso!.\r--> " + dir.path() + "INESTRA/inestra.txt"});
    EXPECT_TRUE(ui.errorLogs.empty());
    EXPECT_EQ(ui.mainPosition, 3);
    // After a run, the [inestra] section of ConfigIMPORT.ini holds the file name that was used.
    EXPECT_EQ(IniFile(dir.file("ConfigIMPORT.ini")).readString("inestra", "file", "?"), "inestra.txt");
}

// Prescription 4 names address 999, which has no row, so the state falls back to prescriber 302's
// council state, PR. The file name is read from the [INESTRA] section even though it is written in
// upper case.
TEST_F(InestraExportTest, AddressIdWithoutRowKeepsTheCouncilState) {
    // Prescriber 302's prescription names an address that does not exist.
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 6);
    dir.write("ConfigIMPORT.ini", "[INESTRA]\r\nfile=receitas.txt\r\n");
    ASSERT_TRUE(ExportInestra(*dm));
    const std::string content = dir.read("INESTRA/receitas.txt");
    // One line of 136 characters plus its CRLF; offset 64 is where the '1' field sits, followed by
    // the state and the bar code.
    EXPECT_EQ(content.size(), 136u + 2);
    EXPECT_EQ(content.substr(64, 1 + 2 + 13), "1" "PR" "0000078912345");
}

// 7 March has no sales, so the export reports NoData with one message and creates no file. Next,
// with the file already present and the overwrite question answered no, it returns Declined, asks
// once, reports failure and leaves the old content in place.
TEST_F(InestraExportTest, EmptyPeriodAndDeclinedOverwrite) {
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 7);
    ExportStatus status;
    EXPECT_FALSE(ExportInestra(*dm, &status));
    EXPECT_EQ(status, ExportStatus::NoData);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não existem registros para esta seleção!"});
    EXPECT_FALSE(dir.exists("INESTRA/inestra.txt"));

    ui.messages.clear();
    dir.write("INESTRA/inestra.txt", "anterior");
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 5);
    ui.defaultAnswer = false;
    EXPECT_FALSE(ExportInestra(*dm, &status));
    EXPECT_EQ(status, ExportStatus::Declined);
    EXPECT_EQ(ui.questionTexts(),
              std::vector<std::string>{"O Arquivo \"" + dir.path() + "INESTRA/inestra.txt\" já existe, deseja substitui-lo?"});
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não foi possível gerar o arquivo."});
    EXPECT_EQ(dir.read("INESTRA/inestra.txt"), "anterior");
}

}  // namespace
