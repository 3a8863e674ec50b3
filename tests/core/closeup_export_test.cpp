/*
 * Runs ExportCloseUp against a test database of branches, products, prescribers and sales, and
 * checks the fixed-width files it writes to the CLOSE-UP folder. Each test starts from a request
 * for "Todas" on 5 March and then changes the layout, branch, dates or stored data. The new layout
 * writes 190-character records plus an SPFilial.txt branch file, and the old layout writes
 * 159-character records only. ScriptedInteraction captures messages, questions, progress and error
 * logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <filesystem>

#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_dispatch.h"
#include "layouts/closeup/closeup_export.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// Branch 3 is the only one a "Todas" run exports: 1 is the head office, 5 has
// an invalid CNPJ, 6 is an office and 7 is deleted.
const char* kFixture = R"(
insert into filial (filial_id, nome, reduz, cgc, telefone, cep, escritorio, apagado) values
  (1, 'Matriz', 'Matriz', '11222333000181', '', '', 'N', 'N'),
  (3, 'Drogaria São José', 'São José', '11.222.333/0001-81', '(31) 3333-4444', '30.110-000', 'N', 'N'),
  (5, 'Loja Cinco', 'Cinco', '11222333000182', '', '123', 'N', 'N'),
  (6, 'Escritório', 'Escr', '11222333000181', '', '', 'S', 'N'),
  (7, 'Fechada', 'Fechada', '11222333000181', '', '', 'N', 'S');
insert into filial_config_layout (filial_id, cod_closeup, apagado) values (3, 33, 'N'), (5, 55, 'N'), (1, 11, 'N');
insert into grupo (grupo_id, descricao, apagado) values (10, 'Geral', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values (20, 'Laboratório Ação', '11222333000181', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, apagado, tipo) values
  (123456, 'Paracetamol 750mg com 20 comprimidos revestid', '78912345678901', 10, 20, 'N', 'P'),
  (200, 'Água Oxigenada', '7891000100103', 10, 20, 'N', 'P'),
  (201, '', '7891000100110', 10, 20, 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) select p.produto_id, f.filial_id, 5 from produto p, filial f;
insert into medico (MEDICO_ID, NOME, CRM, tipo, uf_conselho, uf, apagado) values
  (300, 'Dr. João Ninguém', '12345', 'CRM', 'SP', 'SP', 'N'), (301, 'Dra. Ana', 'CRM-98765432', 'CRM', 'rj', 'rj', 'N');
insert into medico_enderecos (enderecos_id, medico_id, uf, apagado) values (400, 300, 'RJ', 'N');
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, numlanc, usuario_id, oper) values
  (1, 3, 123456, '2024-03-05 10:00:00', 2, '0000012345', 12345, 2),
  (2, 3, 200, '2024-03-05 11:00:00', 1, '77', 7, 2),
  (3, 3, 200, '2024-03-05 12:00:00', 3, '78', 8, 2),
  (4, 5, 200, '2024-03-05 12:00:00', 1, '79', 8, 2),
  (5, 1, 200, '2024-03-05 12:00:00', 1, '80', 8, 2),
  (6, 3, 200, '2024-03-06 12:00:00', 1, 'ABC123', 8, 2),
  (7, 3, 201, '2024-03-07 12:00:00', 1, '90', 9, 2),
  (10, 3, 200, '2024-03-08 09:00:00', 1, '93', 8, 2), (11, 3, 200, '2024-03-08 10:00:00', 1, '91', 8, 2),
  (12, 3, 200, '2024-03-08 11:00:00', 1, '92', 8, 2), (13, 3, 123456, '2024-03-08 12:00:00', 1, '91', 8, 2);
insert into venda_receita (movment_id, filial_id, qtde, medico_id, medico_endereco_id, apagado) values
  (1, 3, NULL, 300, 400, 'N'), (3, 3, NULL, 301, NULL, 'N');
)";

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Shares one database fixture across the suite, loaded once in SetUpTestSuite, and gives each test
// its own temporary folder, scripted interaction and DataModule.
class CloseUpExportTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        // Stops when the database is unavailable or the base setup failed, so no DataModule is
        // built without a connection.
        if (IsSkipped() || HasFatalFailure()) return;
        // Marks branch 1 as the head office; the notice test expects its name and CNPJ.
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
        std::filesystem::create_directories(dir.path() + "CLOSE-UP");
        // What the window's FillExportRequest gives for "Todas" and 5 March.
        ExportRequest& r = dm->request;
        // The request holds pointers to this DataModule's own queries, so a request copied to
        // another module must be repointed, as the branch-check test does.
        r.mainQuery = &dm->oConsulta;
        r.auxQuery = &dm->oConsultaAux;
        // Keeps the trailing slash because file names are appended directly; the success message
        // shows path + "CLOSE-UP/SP...".
        r.destFolder = dir.path() + "CLOSE-UP/";
        r.closeUpSigla = "SP";
        r.firstDay = r.lastDay = DateTime::fromDate(2024, 3, 5);
        r.selectedBranch = 0;
        r.options.layoutIndex = kLayoutCloseUp;
        r.options.sigla = "SP";
        // Trimmed and zero-padded to four digits, " 12 " opens every new-layout record as "0012".
        r.options.pharmacyCode = " 12 ";
        r.options.branchComboText = "Todas";
    }

    // Lists the export files of one extension, sorted by name, leaving out the SPFilial.txt branch
    // file.
    std::vector<std::string> files(const std::string& extension) {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path() + "CLOSE-UP"))
            if (e.path().extension() == extension && e.path().filename() != "SPFilial.txt")
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string onlyFile(const std::string& extension) {
        auto names = files(extension);
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string{} : dir.read("CLOSE-UP/" + names[0]);
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

TEST_F(CloseUpExportTest, NewLayoutRecordsAndBranchFile) {
    dm->request.options.newCloseUpLayout = true;
    // Prescriber 300's UF comes from his address (RJ) rather than his own SP. Prescriber 301 has
    // no address, so his "rj" stays lower-case, and "CRM-98765432" is cut to seven characters.
    ASSERT_TRUE(ExportCloseUp(*dm, false));

    // Ordered by branch, then prescriber: no prescriber (sale 77), 300, 301.
    const std::string expected =
        "0012" "0033" "11222333000181" "00000007891000100103" "  " "000" "0000000" "M" "0000000077" "05032024"
        "000001" "Agua Oxigenada" + blanks(36) + "Laboratorio Acao" + blanks(34) + "M" "0000000007" "\r\n"
        "0012" "0033" "11222333000181" "00000007891234567890" "RJ" "052" "0012345" "M" "0000012345" "05032024"
        "000002" "Paracetamol 750mg com 20 comprimidos revestid" + blanks(5) + "Laboratorio Acao" + blanks(34) +
        "M" "0000012345" "\r\n"
        "0012" "0033" "11222333000181" "00000007891000100103" "rj" "000" "CRM-987" "M" "0000000078" "05032024"
        "000003" "Agua Oxigenada" + blanks(36) + "Laboratorio Acao" + blanks(34) + "M" "0000000008" "\r\n";
    // New-layout fields are pharmacy code 4, Close-Up code 4, CNPJ 14, barcode cut to 13 digits
    // and zero-padded to 20 (78912345678901 gives 00000007891234567890), UF 2, a 3-digit field,
    // CRM 7, "M", sale number 10, ddmmyyyy date, sequence 6, description 50 and maker 50 without
    // accents, "M" and user 10. That makes 4+4+14+20+2+3+7+1+10+8+6+50+50+1+10 = 190.
    const std::string content = onlyFile(".txt");
    EXPECT_EQ(content, expected);
    for (std::size_t start = 0, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_EQ(end - start, 190u);

    // One line per branch not deleted, offices included; accents kept.
    const std::string branches = dir.read("CLOSE-UP/SPFilial.txt");
    // Branch lines hold id 4, the CNPJ's last 14 characters, short name 50, phone digits 30 and
    // CEP digits right-padded with zeros to 8, so 4+14+50+30+8 = 106 plus CRLF. A CEP of "123"
    // thus becomes 12300000.
    EXPECT_EQ(branches.substr(0, 106 + 2), "0001" "11222333000181" "Matriz" + blanks(44) + blanks(30) + "00000000\r\n");
    // Branch 3's stored "11.222.333/0001-81" keeps its last 14 characters, "(31) 3333-4444"
    // becomes 3133334444 and "30.110-000" becomes 30110000; the name stays in CP-1252 bytes.
    const std::string branch3 = "0003" "22.333/0001-81" "S\xE3o Jos\xE9" + blanks(42) + "3133334444" + blanks(20) + "30110000\r\n";
    EXPECT_NE(branches.find(branch3), std::string::npos) << branches;
    EXPECT_NE(branches.find("0005" "11222333000182" "Cinco" + blanks(45) + blanks(30) + "12300000\r\n"), std::string::npos);
    // Branches 1, 3, 5 and 6 appear; only the deleted branch 7 is left out.
    EXPECT_EQ(branches.size(), 4u * 108);

    ASSERT_EQ(ui.messages.size(), 1u);
    // The success message names a path ending in .kel, while after the run no .kel file is left in
    // the folder.
    EXPECT_EQ(ui.messages[0].text.rfind("Arquivo Gerado com Sucesso!.\r--> " + dir.path() + "CLOSE-UP/SP", 0), 0u);
    EXPECT_EQ(ui.messages[0].text.substr(ui.messages[0].text.size() - 4), ".kel");
    EXPECT_TRUE(files(".kel").empty());
    EXPECT_EQ(ui.mainMaximum, 3);
    EXPECT_EQ(ui.mainPosition, 3);
    EXPECT_TRUE(ui.errorLogs.empty());
}

TEST_F(CloseUpExportTest, OldLayoutRecordsAndNoBranchFile) {
    ASSERT_TRUE(ExportCloseUp(*dm, false));
    // Old-layout fields are Close-Up code 4, product id 5 (123456 cut to 12345), barcode 13, UF 2,
    // CRM 7, "M", prescriber name 30, sale number 10, ddmmyy date, sequence 6, description 40,
    // maker 30, "M" and user 4 (12345 cut to 1234). That makes 4+5+13+2+7+1+30+10+6+6+40+30+1+4 =
    // 159.
    const std::string expected =
        "0033" "00200" "7891000100103" "  " "0000000" "M" + blanks(30) + "0000000077" "050324" "000001" +
        "Agua Oxigenada" + blanks(26) + "Laboratorio Acao" + blanks(14) + "M" "0007" "\r\n"
        "0033" "12345" "7891234567890" "RJ" "0012345" "M" "Dr. Joao Ninguem" + blanks(14) + "0000012345" "050324"
        "000002" "Paracetamol 750mg com 20 comprimidos rev" "Laboratorio Acao" + blanks(14) + "M" "1234" "\r\n"
        "0033" "00200" "7891000100103" "rj" "CRM-987" "M" "Dra. Ana" + blanks(22) + "0000000078" "050324" "000003" +
        "Agua Oxigenada" + blanks(26) + "Laboratorio Acao" + blanks(14) + "M" "0008" "\r\n";
    EXPECT_EQ(onlyFile(".txt"), expected);
    EXPECT_FALSE(dir.exists("CLOSE-UP/SPFilial.txt"));
}

TEST_F(CloseUpExportTest, LinesOfOnePrescriberComeBySaleNumberThenProduct) {
    // Sales of 8 March, none with a prescriber, entered out of order.
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 8);
    ASSERT_TRUE(ExportCloseUp(*dm, false));
    std::vector<std::string> order;
    const std::string content = onlyFile(".txt");
    // Each old-layout line is 159 characters plus CRLF, so records start every 161 bytes. Offset
    // 62 (4+5+13+2+7+1+30) holds the sale number and offset 4 the product id.
    for (std::size_t start = 0; start + 159 <= content.size(); start += 161)
        order.push_back(content.substr(start + 62, 10) + "/" + content.substr(start + 4, 5));
    // Sale 91 holds two products, listed by product id, and comes before 92 and 93, though sale 93
    // was entered first.
    EXPECT_EQ(order, (std::vector<std::string>{"0000000091/00200", "0000000091/12345", "0000000092/00200",
                                               "0000000093/00200"}));
}

TEST_F(CloseUpExportTest, OneChosenBranchAndTheBranchChecks) {
    dm->request.options.newCloseUpLayout = true;
    dm->request.selectedBranch = 3;
    dm->request.options.branchComboText = " 3 - Drogaria São José"_w;
    dm->request.options.currentBranchId = 3;
    ASSERT_TRUE(ExportCloseUp(*dm, false));
    EXPECT_EQ(dir.read("CLOSE-UP/SPFilial.txt").size(), 108u);  // only the chosen branch

    struct Case { int branch; const char* message; };
    const Case cases[] = {{5, "A filial seleciona não possui um CNPJ válido."}, {99, "Filial não localizada."},
                          {7, "Filial não localizada."}};
    for (const auto& c : cases) {
        test::ScriptedInteraction box;
        DataModule other(dir.path(), box);
        ASSERT_TRUE(other.create());
        other.request = dm->request;
        // The copied request still points at dm's queries, so these lines repoint them at this
        // module's.
        other.request.mainQuery = &other.oConsulta;
        other.request.auxQuery = &other.oConsultaAux;
        other.request.selectedBranch = c.branch;
        ExportStatus status;
        EXPECT_FALSE(ExportCloseUp(other, false, &status));
        EXPECT_EQ(status, ExportStatus::NoData);
        ASSERT_EQ(box.messages.size(), 1u) << c.branch;
        // Messages are held as CP-1252 text and are converted here to compare with the UTF-8
        // literals.
        EXPECT_EQ(cp1252ToUtf8(box.messages[0].text), c.message);
        EXPECT_EQ(box.messages[0].caption, "Aviso");
        EXPECT_EQ(box.messages[0].kind, AlertKind::Information);
    }
}

TEST_F(CloseUpExportTest, NoValidBranchUnderTodas) {
    // Without branch 3's CNPJ no branch qualifies under "Todas": 1 is the head office, 5 is
    // invalid, 6 is an office and 7 is deleted.
    database().exec("update filial set cgc = '' where filial_id = 3");
    ExportStatus status;
    bool ok = ExportCloseUp(*dm, false, &status);
    // Restored before any check, since the whole suite shares one loaded fixture.
    database().exec("update filial set cgc = '11.222.333/0001-81' where filial_id = 3");
    EXPECT_FALSE(ok);
    EXPECT_EQ(status, ExportStatus::NoData);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não foi localizada nenhuma filial com CNPJ válido."});
}

TEST_F(CloseUpExportTest, LeftoverKelFilesGoOnlyWhenThereAreRows) {
    dir.write("CLOSE-UP/SP240101_000000.kel", "meio arquivo");
    dir.write("CLOSE-UP/SP240101_000000.txt", "arquivo anterior");
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 2, 1);
    ExportStatus status;
    // 1 February has no sales, so the run stops with NoData and leaves the stray .kel in place.
    EXPECT_FALSE(ExportCloseUp(*dm, false, &status));
    EXPECT_EQ(status, ExportStatus::NoData);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não existem registros para esta seleção!"});
    EXPECT_TRUE(dir.exists("CLOSE-UP/SP240101_000000.kel"));

    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 5);
    // A run with rows removes the leftover .kel but keeps the older .txt, so two .txt files
    // remain.
    ASSERT_TRUE(ExportCloseUp(*dm, false));
    EXPECT_FALSE(dir.exists("CLOSE-UP/SP240101_000000.kel"));
    EXPECT_EQ(dir.read("CLOSE-UP/SP240101_000000.txt"), "arquivo anterior");
    EXPECT_EQ(files(".txt").size(), 2u);
}

TEST_F(CloseUpExportTest, SaleNumberThatIsNotANumberTripsTheGuard) {
    for (bool newLayout : {true, false}) {
        SCOPED_TRACE(newLayout);
        ui.messages.clear();
        dm->request.options.newCloseUpLayout = newLayout;
        dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 6);
        ExportStatus status;
        EXPECT_FALSE(ExportCloseUp(*dm, false, &status));
        // Both layouts fail with status Failed and an error box quoting the value and the numlanc
        // column, and leave no .kel or .txt behind.
        EXPECT_EQ(status, ExportStatus::Failed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "Erro ao gerar arquivo Close-UP.\n\n'ABC123' não é um valor inteiro válido (campo numlanc)"_w);
        EXPECT_EQ(ui.messages[0].caption, "Erro");
        EXPECT_EQ(ui.messages[0].kind, AlertKind::Error);
        EXPECT_TRUE(files(".kel").empty());
        EXPECT_TRUE(files(".txt").empty());
    }
}

TEST_F(CloseUpExportTest, DeclinedOverwriteLeavesNothing) {
    // A name that could not be cleared away (here a folder) makes the run ask.
    const DateTime now = DateTime::now();
    std::vector<std::string> names;
    // Creates folders named as a .kel from this run would be, for the current second and the next
    // four, so the name the run picks is taken even if the clock moves on.
    for (int s = 0; s < 5; ++s) {
        names.push_back("SP" + FormatDateText("yymmdd_hhmmss", DateTime::fromDayNumber(now.dayNumber(), now.secondsOfDay() + s)) + ".kel");
        dir.write("CLOSE-UP/" + names.back() + "/dentro", "x");
    }
    ui.defaultAnswer = false;
    ExportStatus status;
    EXPECT_FALSE(ExportCloseUp(*dm, false, &status));
    EXPECT_EQ(status, ExportStatus::Declined);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text.rfind("O Arquivo \"" + dir.path() + "CLOSE-UP/SP", 0), 0u);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não foi possível gerar o arquivo."});
    EXPECT_TRUE(files(".txt").empty());
}

TEST_F(CloseUpExportTest, DivergentRowsAreReportedAndStillExported) {
    // Makes the product description required; product 201, sold on 7 March, has none.
    dir.write("Obrigatorios.ini", "[CLOSE-UP]\r\ndesc_prod=1\r\n");
    dm->request.firstDay = dm->request.lastDay = DateTime::fromDate(2024, 3, 7);
    ASSERT_TRUE(ExportCloseUp(*dm, false));
    ASSERT_EQ(ui.errorLogs.size(), 1u);
    // A divergent row is logged as two lines: the sale number, then the product id padded to 13
    // digits with its problem.
    EXPECT_EQ(ui.errorLogs[0], (std::vector<std::string>{"NumLanc......: 90", "Produto ID...: 0000000000201 - Produto sem descrição"_w}));
    const std::string content = onlyFile(".txt");
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1);

    ui.errorLogs.clear();
    // With enviar_reg_divergentes=0 the divergence is still logged but the row is left out of the
    // file.
    dir.write("ConfigIMPORT.ini", "[CLOSE]\r\nenviar_reg_divergentes=0\r\n");
    EXPECT_TRUE(ExportCloseUp(*dm, false));
    EXPECT_EQ(ui.errorLogs.size(), 1u);
    // Within the same second the second run still gets a file of its own,
    // holding no line now that divergent rows are skipped.
    auto names = files(".txt");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(dir.read("CLOSE-UP/" + names[1]), "");
}

TEST_F(CloseUpExportTest, LineBreaksStoredInTheErpNeverSplitARecord) {
    // Puts line breaks into a product, a maker, a prescriber's name and UF, and a branch short
    // name.
    const char* breakIn[] = {
        "update produto set descricao = 'Agua\r\nOxigenada' where produto_id = 200",
        "update fabricantes set descricao = 'Lab\nAcao' where fabricantes_id = 20",
        "update medico set nome = 'Dra.\r\nAna', uf = 'r\n' where medico_id = 301",
        "update filial set reduz = 'Sao\r\nJose' where filial_id = 3",
    };
    for (const char* sql : breakIn) database().exec(sql);
    // Puts the suite-wide data back from the destructor, so it happens even when an ASSERT ends
    // the test early.
    struct Restore {
        test::TestDatabase& db;
        ~Restore() {
            db.exec("update produto set descricao = 'Água Oxigenada' where produto_id = 200");
            db.exec("update fabricantes set descricao = 'Laboratório Ação' where fabricantes_id = 20");
            db.exec("update medico set nome = 'Dra. Ana', uf = 'rj' where medico_id = 301");
            db.exec("update filial set reduz = 'São José' where filial_id = 3");
        }
    } restore{database()};
    std::vector<std::string> contents;
    // Runs the new layout, then the old, deleting each run's .txt after reading it so the next
    // listing holds only its own file.
    for (bool newLayout : {true, false}) {
        dm->request.options.newCloseUpLayout = newLayout;
        ASSERT_TRUE(ExportCloseUp(*dm, false));
        for (const auto& name : files(".txt")) contents.push_back(dir.read("CLOSE-UP/" + name));
        for (const auto& name : files(".txt")) std::filesystem::remove(dir.path() + "CLOSE-UP/" + name);
        if (newLayout) contents.push_back(dir.read("CLOSE-UP/SPFilial.txt"));
    }

    // New layout, its branch file, old layout.
    const std::size_t widths[] = {190, 106, 159};
    ASSERT_EQ(contents.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& content = contents[i];
        std::size_t lines = 0;
        for (std::size_t start = 0, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
            EXPECT_EQ(end - start, widths[i]) << content;
            ++lines;
        }
        EXPECT_EQ(lines, i == 1 ? 4u : 3u);
        // Each line keeps its width, and the LF count equals the CRLF count, so no stored CR or LF
        // survives inside a record.
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), static_cast<long>(lines));
    }
    // Each CR and each LF becomes one space, so "Agua\r\nOxigenada" turns into "Agua  Oxigenada".
    EXPECT_NE(contents[0].find("Agua  Oxigenada"), std::string::npos);
    EXPECT_NE(contents[1].find("Sao  Jose"), std::string::npos);
    EXPECT_NE(contents[2].find("Dra.  Ana"), std::string::npos);
}

TEST_F(CloseUpExportTest, AKelFolderAboveTheDestinationIsLeftAlone) {
    const std::string dest = dir.path() + ".kel/exportacao/";
    std::filesystem::create_directories(dest);
    dm->request.destFolder = dest;
    ASSERT_TRUE(ExportCloseUp(*dm, false));
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dest)) names.push_back(e.path().filename().string());
    // The destination holds only the new SP... .txt, and the run leaves nothing there under a .kel
    // name.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".txt");
    EXPECT_EQ(names[0].rfind("SP", 0), 0u);
}

TEST_F(CloseUpExportTest, NoticeBodyNamesTheHeadOffice) {
    std::string body = ComposeCloseUpNotice(*dm);
    // The notice body is HTML with <BR> breaks and opens with the head office's name, CNPJ and
    // phone; composing it leaves oConsulta closed.
    EXPECT_EQ(body.rfind("Razão Social: Matriz<BR>CNPJ: 11222333000181<BR>Telefone: <BR>/<BR><BR><BR><B>Esta é uma mensagem"_w, 0), 0u);
    EXPECT_NE(body.find("<B>KEL SISTEMAS</B><BR>"), std::string::npos);
    EXPECT_EQ(body.substr(body.size() - 7), "</FONT>");
    EXPECT_FALSE(dm->oConsulta.isOpen());
}

}  // namespace
