/*
 * Runs the IMS layout export end to end against a seeded test database and checks the fixed-width
 * files it writes under IMS/<year>/<month>. The fixture puts fake "rar" and "xdg-open" scripts
 * first on PATH, and each script records its arguments in a file. It then builds a DataModule over
 * a temporary folder, points the export request at the module's queries and an IMS/ destination,
 * and sets a default period of 4 to 6 March 2024. Each test marks branches in oFilial, calls
 * RunLayoutExport, and then reads back the CRLF-separated lines of the written files, the messages
 * raised through WindowInteraction and the recorded script arguments. TearDown puts PATH back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_dispatch.h"
#include "db/query.h"
#include "layouts/ims/ims_export.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// IMS code 12: branches 3 (the standard store), 5, and 7 (marked "P": never
// exported). IMS code 34: branch 8. Branch 1 has no IMS code.
//
// 4 March: customer 50 buys twice at branch 3; branch 5 sells without a
// customer; branch 7 and branch 8 sell too; branch 3 receives goods.
// 5 March: nothing. 6 March: a return and a prescription sale at branch 3.
const char* kFixture = R"(
insert into cidade (cidade_id, nome_cidade, uf) values (1, 'São Paulo', 'SP');
insert into filial (filial_id, nome, reduz, cgc, ender, numero, bairro, cidade, uf, cep, telefone, email, escritorio,
                    apagado, codigo_ims, loja_padrao_ims) values
  (1, 'Matriz', 'Matriz', '11222333000181', 'Rua M', '1', 'Centro', 'São Paulo', 'SP', '01000-000', '', '', 'N', 'N', NULL, 'N'),
  (3, 'Drogaria São José', 'São José', '11222333000181', 'Rua A', '10', 'Centro', 'São Paulo', 'SP', '01310-200',
   '1133334444', 'loja3@example.com', 'N', 'N', 12, 'S'),
  (5, 'Loja Cinco', 'Cinco', '11444777000161', 'Rua B', '20', 'Vila', 'Campinas', 'SP', '13010-000', '', '', 'N', 'N', 12, 'N'),
  (7, 'Loja Parceira', 'Parceira', '11444777000161', 'Rua P', '70', '', 'Campinas', 'SP', '', '', '', 'N', 'N', 12, 'P'),
  (8, 'Loja Oito', 'Oito', '11444777000161', 'Rua O', '80', '', 'Santos', 'SP', '11010-000', '', '', 'N', 'N', 34, 'N');
insert into grupo (grupo_id, descricao, apagado) values (10, 'Genéricos', 'N');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values (20, 'Laboratório Ação', '11222333000181', 'N');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, preco_cmp_un, apagado, tipo) values
  (100, 'Dipirona 500mg', '7891000100103', 10, 20, 1.2250, 'N', 'P'),
  (101, 'Água Oxigenada', '7891000100110', 10, 20, 3.9990, 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque) values
  (100, 3, 10), (101, 3, 5), (100, 5, 2), (101, 5, 1), (100, 7, 99), (101, 7, 99), (100, 8, 3), (101, 8, 4),
  (100, 1, 1), (101, 1, 1);
insert into clientes (clientes_id, nome, fis_jur, cgc, inscr, endereco, numero1, numero2, cep, bairro, cidade_id, uf,
                      email, telefone1, complemento, dtcadastro) values
  (50, 'Empresa Cliente Ltda', 'J', '12345678000195', '123', 'Rua C', '', '120', '04567-000', 'Bairro', 1, 'SP',
   'c@example.com', '1155556666', 'Sala 1', '2020-01-31 00:00:00');
insert into medico (MEDICO_ID, NOME, CRM, tipo, uf_conselho, uf, apagado) values (300, 'Dr. João', '12345', 'CRM', 'SP', 'SP', 'N');
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, numlanc, clientes_id, oper, cancelado) values
  (1, 3, 100, '2024-03-04 10:00:00', 2, '1001', 50, 2, 'N'),
  (2, 3, 101, '2024-03-04 11:00:00', 1, '1002', 50, 2, 'N'),
  (3, 5, 100, '2024-03-04 12:00:00', 1, '2001', NULL, 2, 'N'),
  (4, 7, 100, '2024-03-04 12:00:00', 5, '7001', NULL, 2, 'N'),
  (5, 3, 100, '2024-03-06 09:00:00', -2, '1003', NULL, 2, 'S'),
  (6, 3, 101, '2024-03-06 10:00:00', 1, '1004', NULL, 2, 'N'),
  (7, 8, 100, '2024-03-04 10:00:00', 3, '8001', NULL, 2, 'N');
insert into venda_receita (movment_id, filial_id, medico_id, apagado) values (6, 3, 300, 'N');
insert into fornece (fornece_id, nome, cgc) values (1, 'Distribuidora', '12.345.678/0001-95');
insert into entradas (filial_id, fornece_id, produto_id, data_hora, numnota, quantiuni, valorit, icms,
                      substituicao_tributaria, descit1, descit2) values
  (3, 1, 100, '2024-03-04 08:00:00', 4567, 10, 250.00, 18, 0, 5, 0);
)";

// What the window does besides messages and gauges.
class WindowInteraction : public test::ScriptedInteraction {
public:
    // Counts each request to open the branch selection, so a test can check that a declined run
    // sent the user there exactly once.
    void openBranchSelection() override { ++branchSelections; }
    void openImsRegistration() override { ++registrations; }
    // Records every enable/disable call in order, so a test can assert the whole sequence, for
    // example {false, true, true} after a successful delivery run.
    void enableImsRegistration(bool enable) override { imsButton.push_back(enable); }

    int branchSelections = 0;
    int registrations = 0;
    std::vector<bool> imsButton;
};

// Splits on CRLF only, and any text after the last CRLF is dropped. "a\r\nb\r\n" gives {"a", "b"},
// and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // Each pass finds the next separator and moves start two bytes past it, so consecutive CRLFs
    // yield empty lines rather than being merged.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Polls up to 200 times at 25 ms, about 5 seconds, because the test does not assume the export
// waits for the launched scripts. The sentinel return makes the following EXPECT_EQ fail with a
// readable value instead of throwing on a missing file.
std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(path)) return test::ReadFileBytes(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return "(never written)";
}

class ImsExportTest : public test::DatabaseTest {
protected:
    // The fixture SQL is loaded once for the whole suite, so a test that edits rows must restore
    // them itself.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        // When the base fixture skipped or failed there is no usable database, so nothing below is
        // set up.
        if (IsSkipped() || HasFatalFailure()) return;
        // A fake archiver and text viewer on PATH write their arguments down.
        std::filesystem::create_directories(dir.path() + "bin");
        fake("rar", "rar.args");
        fake("xdg-open", "viewer.args");
        // getenv can return null, so an unset PATH is kept as an empty string for TearDown to
        // restore.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // Prepending the fake bin folder makes its scripts shadow any real rar or xdg-open. The 1
        // overwrites the existing value.
        setenv("PATH", (dir.path() + "bin:" + oldPath_).c_str(), 1);

        // The settings file is written before the DataModule is built over the same folder.
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
        // The export writes into month subfolders of this folder, which is where files() and
        // lines() look.
        std::filesystem::create_directories(dir.path() + "IMS");
        // The request holds raw pointers into dm, which stays alive for the whole test.
        ExportRequest& r = dm->request;
        r.mainQuery = &dm->oConsulta;
        r.auxQuery = &dm->oConsultaAux;
        r.destFolder = dir.path() + "IMS/";
        r.options.layoutIndex = kLayoutIms;
        r.options.imsProfile = kProfileDelivery;
        // Every test starts with the three-day period; tests that need another one call period()
        // again before run().
        period(DateTime::fromDate(2024, 3, 4), DateTime::fromDate(2024, 3, 6));
    }

    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    void fake(const std::string& name, const std::string& record) {
        const std::string path = dir.path() + "bin/" + name;
        // The script writes to a .tmp file and then renames it, so WaitForFile never sees a
        // half-written record. Each argument goes on its own line.
        test::WriteFileBytes(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                       dir.file(record) + ".tmp'\nmv '" + dir.file(record) + ".tmp' '" +
                                       dir.file(record) + "'\n");
        // Marks the script executable so the PATH lookup can run it.
        chmod(path.c_str(), 0755);
    }

    void period(const DateTime& first, const DateTime& last) {
        ExportRequest& r = dm->request;
        // The same date goes to both the request day and the option shown, so the two never
        // disagree within a test.
        r.firstDay = r.options.firstDayShown = first;
        r.lastDay = r.options.lastDayShown = last;
    }

    void mark(const std::vector<int>& ids) {
        db::Query& q = dm->oFilial;
        for (q.first(); !q.eof(); q.next()) {
            const int id = q.field("filial_id").asInteger();
            // Every row is set explicitly to "S" or "N", which clears marks left by an earlier
            // run() in the same test.
            q.setValue("marcado", std::string(std::count(ids.begin(), ids.end(), id) ? "S" : "N"));
        }
        // Rewinds the cursor after the walk so the export starts from the first branch.
        q.first();
    }

    ExportStatus run(const std::vector<int>& marked) {
        mark(marked);
        return RunLayoutExport(*dm, false);
    }

    std::vector<std::string> files(const std::string& month = "2024/03") {
        std::vector<std::string> out;
        std::error_code ec;
        // The error_code overload turns a missing month folder into an empty list instead of an
        // exception, which RunsThatCannotStart relies on.
        for (auto& e : std::filesystem::directory_iterator(dir.path() + "IMS/" + month, ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> lines(const std::string& name, const std::string& month = "2024/03") {
        return Lines(dir.read("IMS/" + month + "/" + name));
    }

    test::TempDir dir;
    WindowInteraction ui;
    // Declared after ui, so dm is destroyed first and never outlives the interaction it was built
    // with.
    std::unique_ptr<DataModule> dm;
    std::string oldPath_;
};

TEST_F(ImsExportTest, DeliveryOverThreeDays) {
    dm->request.options.dailySalesListing = true;
    // Branch 7 is marked but its "P" flag must still keep it out of every file.
    ASSERT_EQ(run({3, 5, 7}), ExportStatus::Written);

    // Purchases only on the day with goods received; stock, customers,
    // products and sales every day, the day without sales included.
    EXPECT_EQ(files(), (std::vector<std::string>{"B0012M03.D04", "C0012M03.D04", "C0012M03.D05", "C0012M03.D06",
                                                 "ListaProduto.txt", "P0012M03.D04", "P0012M03.D05", "P0012M03.D06",
                                                 "S0012M03.D04", "S0012M03.D05", "S0012M03.D06", "V0012M03.D04",
                                                 "V0012M03.D05", "V0012M03.D06"}));

    // The standard store heads the files; the customer who bought twice is
    // written once, branch 5 (no customer) as an establishment; branch 7 ("P")
    // never appears.
    const auto c4 = lines("C0012M03.D04");
    // Header, customer 50, branch 5 as an establishment, and trailer.
    ASSERT_EQ(c4.size(), 4u);
    // The standard store's name loses its accents in the file ("São" becomes "Sao").
    EXPECT_EQ(c4[0].substr(0, 50), "1012  Drogaria Sao Jose             11222333000181");
    EXPECT_EQ(c4[1].substr(0, 37), "2" "00000000000050" "12345678000195" "1" "EMPRESA");
    EXPECT_EQ(c4[2].substr(0, 35), "2" "11444777000161" "11444777000161" "1" "CINCO");
    // The trailer count is 4, the number of lines in the file including header and trailer.
    EXPECT_EQ(c4[3].substr(0, 14), "3012  00000004");
    // Every customer line is fixed at 355 characters.
    for (const auto& l : c4) EXPECT_EQ(l.size(), 355u);

    const auto v4 = lines("V0012M03.D04");
    ASSERT_EQ(v4.size(), 5u);
    // "5" and the day "04", customer 50's code padded to 14 digits, the product id padded to 13,
    // kind N, then 2 units.
    EXPECT_EQ(v4[1], "504" "00000000000050" "10" "0000000000100" "1N" "00000002" "V");
    EXPECT_EQ(v4[2], "504" "00000000000050" "10" "0000000000101" "1N" "00000001" "V");
    EXPECT_EQ(v4[3], "504" "11444777000161" "10" "0000000000100" "1N" "00000001" "V");
    // Count 5 lines, sold 2 + 1 + 1 = 4, returned 0. Branch 7's 5 units and branch 8's 3 units are
    // not in code 12's total.
    EXPECT_EQ(v4[4], "6012  00000005" "0000000004" "0000000000" "imsbrven6");
    // Header, the two products sold that day, and trailer.
    EXPECT_EQ(lines("P0012M03.D04").size(), 4u);

    // A day without sales: header and trailer in each file.
    for (const char* name : {"C0012M03.D05", "P0012M03.D05", "V0012M03.D05"}) EXPECT_EQ(lines(name).size(), 2u);
    // Count 2 with both quantities zero: only header and trailer exist.
    EXPECT_EQ(lines("V0012M03.D05")[1], "6012  00000002" "0000000000" "0000000000" "imsbrven6");

    // The return and the prescription sale of 6 March.
    const auto v6 = lines("V0012M03.D06");
    ASSERT_EQ(v6.size(), 4u);
    // The -2 unit return has no customer, so it is written under branch 3's CNPJ as kind D with
    // 00000002 units.
    EXPECT_EQ(v6[1], "506" "11222333000181" "10" "0000000000100" "1D" "00000002" "V");
    // The prescription sale is keyed to the prescriber: "9" followed by doctor 300 padded.
    EXPECT_EQ(v6[2], "506" "90000000000300" "10" "0000000000101" "1N" "00000001" "V");
    // Count 4 lines, sold 1, returned 2.
    EXPECT_EQ(v6[3], "6012  00000004" "0000000001" "0000000002" "imsbrven6");
    const auto c6 = lines("C0012M03.D06");
    ASSERT_EQ(c6.size(), 4u);
    // Only a-z are upper-cased; the accented letters then lose their accent.
    EXPECT_EQ(c6[1].substr(0, 44), "2" "11222333000181" "11222333000181" "1" "SaO JOSe      ");
    // The prescriber's document combines council type, number padded to nine digits, and state,
    // followed by kind 3.
    EXPECT_EQ(c6[2].substr(0, 38), "2" "90000000000300" "CRM000012345SP" "3" "DR. JOaO");

    const auto b4 = lines("B0012M03.D04");
    ASSERT_EQ(b4.size(), 3u);
    // From the 4 March receipt of 10 units for 250.00: a unit value of 25.00 as 2500, ICMS 18% as
    // 1800, 4.50 of ICMS as 450, a 5% discount as 0500, and 1.25 of discount as 125. The date is
    // DDMMYYYY and the supplier CNPJ has no punctuation.
    EXPECT_EQ(b4[1], "200001" "1" "0" "04032024" "12345678000195" "1" "000004567" "0000000000100" "1" "00000010"
                     "0000002500" "1800" "0000000450" "0500" "0000000125" "C");
    // Stock of branches 3 and 5 (not 7): 12 of product 100 and 7 of 101 at
    // the end of 4 March (the prescription sale after it rolled back).
    const auto s4 = lines("S0012M03.D04");
    // Stock files have no header or trailer, only one line per product.
    ASSERT_EQ(s4.size(), 2u);
    // The date is YYYYMMDD, followed by the standard store's CNPJ, the code padded to four digits,
    // and the bar code.
    EXPECT_EQ(s4[0].substr(0, 39), "20240304" "11222333000181" "0012" "7891000100103");
    // For product 100, 10 at branch 3 plus 2 at branch 5 gives 12. The cancelled return of 6 March
    // is not added back.
    EXPECT_EQ(s4[0].substr(89), "02" "000000000000000012");
    // For product 101, 5 + 1 in stock plus the 1 unit sold on 6 March added back gives 7. Branch
    // 7's 99 stays out.
    EXPECT_EQ(s4[1].substr(89), "02" "000000000000000007");

    // The listing holds every exported row, and is opened for reading.
    const auto listing = lines("ListaProduto.txt");
    EXPECT_EQ(listing[0], "Gerando arquivo de Vendas do dia 04/03/2024 até 06/03/2024"_w);
    EXPECT_NE(std::find(listing.begin(), listing.end(), "Total Geral Arquivo 7"), listing.end());
    // The viewer gets exactly one argument, the listing's full path.
    EXPECT_EQ(WaitForFile(dir.file("viewer.args")), dir.path() + "IMS/2024/03/ListaProduto.txt\n");
    // The archiver gets "a", an archive named after year and month inside the month folder, and
    // the folder itself.
    EXPECT_EQ(WaitForFile(dir.file("rar.args")),
              "a\n" + dir.path() + "IMS/2024/03/202403.rar\n" + dir.path() + "IMS/2024/03\n");

    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messageTexts().back(), "Arquivo gerado com sucesso!");
    EXPECT_EQ(ui.messages.size(), 1u) << ui.messageTexts().front();
    // The IMS button goes off during the run and is switched on again afterwards.
    EXPECT_EQ(ui.imsButton, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(ui.dayVisible);
    // The last sales statement is kept beside the settings.
    EXPECT_NE(dir.read("sql.txt").find("Order by data_hora"), std::string::npos);
    // With formatImsCode unset, the request ends up holding the standard store's code as stored,
    // "12".
    EXPECT_EQ(dm->request.imsCode, "12");
}

TEST_F(ImsExportTest, DistributorWritesNoPurchases) {
    dm->request.options.imsProfile = kProfileDistributor;
    period(DateTime::fromDate(2024, 3, 4), DateTime::fromDate(2024, 3, 4));
    ASSERT_EQ(run({3, 5}), ExportStatus::Written);
    // The distributor profile writes no B file, even on a day with a receipt.
    EXPECT_EQ(files(), (std::vector<std::string>{"C0012M03.D04", "P0012M03.D04", "S0012M03.D04", "V0012M03.D04"}));
    // The customer with a plain document is written as the distributor's
    // customer; a sale without a customer document has no customer code.
    const auto c4 = lines("C0012M03.D04");
    ASSERT_EQ(c4.size(), 3u);
    // The customer's own CNPJ replaces the padded customer code as its id.
    EXPECT_EQ(c4[1].substr(0, 37), "2" "12345678000195" "12345678000195" "1" "EMPRESA");
    const auto v4 = lines("V0012M03.D04");
    ASSERT_EQ(v4.size(), 4u);
    EXPECT_EQ(v4[1].substr(0, 17), "504" "12345678000195");
}

TEST_F(ImsExportTest, EachImsCodeKeepsItsOwnFiles) {
    period(DateTime::fromDate(2024, 3, 4), DateTime::fromDate(2024, 3, 4));
    dm->request.options.imsProfile = kProfileNetwork;
    ASSERT_EQ(run({3, 5, 8}), ExportStatus::Written);
    // Branch 8 gets its own C, P, S and V files under code 34. There is no B0034 because branch 8
    // received nothing.
    EXPECT_EQ(files(), (std::vector<std::string>{"B0012M03.D04", "C0012M03.D04", "C0034M03.D04", "P0012M03.D04",
                                                 "P0034M03.D04", "S0012M03.D04", "S0034M03.D04", "V0012M03.D04",
                                                 "V0034M03.D04"}));
    // Code 34 has its own sales, products and stock; the standard store's
    // identity heads its files as well.
    const auto v34 = lines("V0034M03.D04");
    ASSERT_EQ(v34.size(), 3u);
    // The header of the code 34 file still carries code 12, the standard store's code.
    EXPECT_EQ(v34[0].substr(0, 6), "4012  ");
    EXPECT_EQ(v34[1], "504" "11444777000161" "10" "0000000000100" "1N" "00000003" "V");
    EXPECT_EQ(lines("P0034M03.D04").size(), 3u);
    EXPECT_EQ(lines("S0034M03.D04").size(), 2u);
    // Branch 8's stock of 3 for product 100. Its 3-unit sale on the 4th falls inside the day and
    // is not rolled back.
    EXPECT_EQ(lines("S0034M03.D04")[0].substr(89), "02" "000000000000000003");
    // Code 12's sales file is unchanged by branch 8: still five lines.
    EXPECT_EQ(lines("V0012M03.D04").size(), 5u);
}

TEST_F(ImsExportTest, StoreCodeFormatAndStandardStoreOutsideTheMarks) {
    period(DateTime::fromDate(2024, 3, 5), DateTime::fromDate(2024, 3, 5));
    struct Case { bool format; const char* header; };
    // The unformatted "12" gives "1012  " and the four-digit "0012" gives "100012". The name that
    // follows is the same in both cases.
    for (const Case c : {Case{false, "1012  Drogaria Sao Jose"}, Case{true, "100012Drogaria Sao Jose"}}) {
        dm->request.formatImsCode = c.format;
        dm->request.imsCode = "999";  // replaced by the standard store's code
        // Only branch 5 marked: branch 3 is still the standard store.
        ASSERT_EQ(run({5}), ExportStatus::Written);
        EXPECT_EQ(lines("C0012M03.D05")[0].substr(0, 23), c.header) << c.format;
        // The stock line always carries the code as four digits, whatever formatImsCode says.
        EXPECT_EQ(lines("S0012M03.D05")[0].substr(8, 18), "11222333000181" "0012");
        EXPECT_EQ(dm->request.imsCode, c.format ? "0012" : "12");
    }
}

TEST_F(ImsExportTest, PeriodAcrossTwoMonths) {
    period(DateTime::fromDate(2024, 4, 30), DateTime::fromDate(2024, 5, 2));
    ASSERT_EQ(run({3}), ExportStatus::Written);
    EXPECT_EQ(files("2024/04"), (std::vector<std::string>{"C0012M04.D30", "P0012M04.D30", "S0012M04.D30",
                                                          "V0012M04.D30"}));
    // 1 and 2 May give four files each.
    EXPECT_EQ(files("2024/05").size(), 8u);
    // Only the month of the last day is packed.
    EXPECT_EQ(WaitForFile(dir.file("rar.args")),
              "a\n" + dir.path() + "IMS/2024/05/202405.rar\n" + dir.path() + "IMS/2024/05\n");
}

TEST_F(ImsExportTest, RunsThatCannotStart) {
    // Nothing marked: the branch selection opens and nothing is written.
    EXPECT_EQ(run({}), ExportStatus::Declined);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"É necessário selecionar pelo menos uma filial."});
    EXPECT_EQ(ui.branchSelections, 1);
    EXPECT_TRUE(files().empty());
    // Even a declined run switches the IMS button back on.
    EXPECT_EQ(ui.imsButton.back(), true);

    // No standard store: the IMS registration opens.
    ui.messages.clear();
    database().exec("update filial set loja_padrao_ims = 'N' where filial_id = 3");
    const ExportStatus status = run({3, 5});
    // The row is restored before any assertion, so a failing check cannot leave the suite-wide
    // fixture changed for later tests.
    database().exec("update filial set loja_padrao_ims = 'S' where filial_id = 3");
    EXPECT_EQ(status, ExportStatus::Declined);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Defina pelo menos uma filial como padrão!"});
    EXPECT_EQ(ui.messages[0].caption, "Aten\xE7\xE3o");
    EXPECT_EQ(ui.registrations, 1);
    EXPECT_FALSE(ui.dayVisible);

    // A standard store without a valid CNPJ: no file at all.
    ui.messages.clear();
    // Changing the last check digit makes the CNPJ invalid.
    database().exec("update filial set cgc = '11222333000182' where filial_id = 3");
    const ExportStatus invalid = run({3, 5});
    database().exec("update filial set cgc = '11222333000181' where filial_id = 3");
    EXPECT_EQ(invalid, ExportStatus::NoData);
    EXPECT_EQ(ui.messageTexts(), std::vector<std::string>{"Não existem registros para esta seleção!"});
    EXPECT_TRUE(files().empty());
}

TEST_F(ImsExportTest, MissingArchiverIsToldAndTheRunStillSucceeds) {
    std::filesystem::remove(dir.path() + "bin/rar");
    // PATH is cut to the fake folder alone, so no real rar can be found; the fake viewer is still
    // there.
    setenv("PATH", (dir.path() + "bin").c_str(), 1);
    period(DateTime::fromDate(2024, 3, 5), DateTime::fromDate(2024, 3, 5));
    ASSERT_EQ(run({3}), ExportStatus::Written);
    const auto texts = ui.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"rar\" não foi encontrado"), std::string::npos) << texts[0];
    // The message names both the missing program and the archive it would have written, yet the
    // run still ends with the success message.
    EXPECT_NE(texts[0].find("IMS/2024/03/202403.rar"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Arquivo gerado com sucesso!");
}

}  // namespace
