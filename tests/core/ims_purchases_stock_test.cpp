#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/data_module.h"
#include "base/encoding.h"
#include "run/export_file.h"
#include "layouts/ims/ims_purchases_stock.h"
#include "layouts/ims/ims_records.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// Purchases of branch 3 on 5 March: the worked example (line 1), the same
// product under tax substitution with only the second discount (line 2); a
// deleted line, another day and another branch stay out.
//
// Stock of branches 3 and 5 at the end of 5 March: product 100 has 10 in
// stock today, 3 sold and 5 received after the day; 101 is held by both
// branches; 102 comes out negative; 103 is a branch's rounding product; 104
// is a service; 106 has no bar code; 107 follows it.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, produto_arredond) values
  (1, 'Matriz', '11222333000181', NULL), (3, 'Loja Três', '11222333000181', '103'),
  (5, 'Loja Cinco', '11222333000181', '12AB'), (6, 'Loja Seis', '11222333000181', '');
insert into fornece (fornece_id, nome, cgc) values (1, 'Distribuidora', '12.345.678/0001-95');
insert into entradas (entradas_id, filial_id, fornece_id, produto_id, data_hora, numnota, quantiuni, valorit, icms,
                      substituicao_tributaria, descit1, descit2, apagado) values
  (1, 3, 1, 100, '2024-03-05 10:00:00', 4567, 10, 250.00, 18, 0, 5, 0, 'N'),
  (2, 3, 1, 100, '2024-03-05 23:59:59', 4568, 4, 100.00, 18, 1, 0, 3, 'N'),
  (3, 3, 1, 100, '2024-03-05 11:00:00', 4569, 1, 10.00, 18, 0, 0, 0, 'S'),
  (4, 3, 1, 100, '2024-03-06 00:00:00', 4570, 1, 10.00, 18, 0, 0, 0, 'N'),
  (5, 5, 1, 100, '2024-03-05 12:00:00', 4571, 1, 10.00, 18, 0, 0, 0, 'N');
insert into produto (produto_id, descricao, barras, tipo, apagado) values
  (100, 'Água Oxigenada', '7891000100103', 'P', 'N'), (101, 'Dipirona', '7891000100110', 'P', 'N'),
  (102, 'Negativo', '7891000100127', 'P', 'N'), (103, 'Arredondamento', '7891000100134', 'P', 'N'),
  (104, 'Serviço', '7891000100141', 'S', 'N'), (106, 'Sem barras', '', 'P', 'N'),
  (107, 'Depois', '7891000100165', 'P', 'N'), (108, 'Apagado', '7891000100172', 'P', 'S');
insert into estoque_minimo (produto_id, filial_id, estoque) values
  (100, 3, 10), (101, 3, 2), (101, 5, 1), (101, 6, 50), (102, 3, 1), (103, 3, 9), (104, 3, 9), (106, 3, 1),
  (107, 3, 4), (108, 3, 4);
insert into movment (filial_id, dafilial_id, produto_id, data_hora, quanti_uni, e_s, oper, apagado, cancelado) values
  (3, NULL, 100, '2024-03-06 09:00:00', 3, 'S', 2, 'N', 'N'),
  (3, NULL, 100, '2024-03-07 09:00:00', 5, 'E', 1, 'N', 'N'),
  (3, NULL, 100, '2024-03-05 23:59:59', 7, 'S', 2, 'N', 'N'),
  (3, NULL, 100, '2024-03-06 09:00:00', 7, 'S', 2, 'N', 'S'),
  (3, NULL, 100, '2024-03-06 09:00:00', 7, 'S', 2, 'S', 'N'),
  (3, NULL, 100, '2024-03-06 09:00:00', 7, 'S', 8, 'N', 'N'),
  (6, 5, 101, '2024-03-06 09:00:00', 1, 'S', 10, 'N', 'N'),
  (3, NULL, 102, '2024-03-06 09:00:00', 4, 'E', 1, 'N', 'N');
)";

class ImsPurchasesStockTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
        dm->request.mainQuery = &dm->oConsulta;
        dm->request.auxQuery = &dm->oConsultaAux;
    }

    std::string stock(const std::vector<int>& branches, const std::vector<std::string>& excluded,
                      std::int64_t* written = nullptr) {
        ImsRecords records(code);
        ExportFile file;
        file.create(dir.file("S"));
        const std::int64_t n = WriteImsStock(*dm, records, file, "11222333000181", branches, excluded, day);
        if (written) *written = n;
        file.close();
        return dir.read("S");
    }

    static std::string stockLine(const char* barras, const std::string& description, const char* quantity) {
        return "20240305" "11222333000181" "0012" + std::string(barras) + description +
               std::string(50 - description.size(), ' ') + "02" + quantity + "\r\n";
    }

    const DateTime day = DateTime::fromDate(2024, 3, 5);
    std::string code = "12";
    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

TEST_F(ImsPurchasesStockTest, PurchaseRecordsAndTheirTotals) {
    EXPECT_NE(ImsPurchasesSql(3, day).find("where entradas.apagado <> \"S\" and data_hora between "
                                           "\"2024-03-05 00:00:00\" and \"2024-03-05 23:59:59\" and filial_id = 3"),
              std::string::npos);
    ImsRecords records(code);
    ExportFile file;
    file.create(dir.file("B"));
    records.header(file, kImsPurchases, "Loja", day, day, "11222333000181");
    records.resetPurchaseTotals();
    WriteImsPurchases(*dm, records, file, 3, day);
    records.trailer(file, kImsPurchases);
    file.close();

    const std::string b = dir.read("B");
    const std::string line1 = "200001" "1" "0" "05032024" "12345678000195" "1" "000004567" "0000000000100" "1"
                              "00000010" "0000002500" "1800" "0000000450" "0500" "0000000125" "C\r\n";
    // Tax substitution: no ICMS, kind 3; the second discount when the first is 0.
    const std::string line2 = "200001" "1" "0" "05032024" "12345678000195" "3" "000004568" "0000000000100" "1"
                              "00000004" "0000002500" "0000" "0000000000" "0300" "0000000075" "C\r\n";
    EXPECT_EQ(b.substr(103, 2 * 103), line1 + line2);
    // Four lines; 14 units; ICMS 4.50 and discounts 1.25 + 0.75 per unit.
    EXPECT_EQ(b.substr(3 * 103), "3012  00000004" "0000000014" "000000000450" "000000000200" + std::string(44, ' ') +
                                     "imsbrcmp3\r\n");
    EXPECT_EQ(records.counters.purchaseCount, 4);

    // A branch and day without purchases adds nothing.
    records.resetPurchaseTotals();
    ExportFile empty;
    empty.create(dir.file("B2"));
    WriteImsPurchases(*dm, records, empty, 6, day);
    empty.close();
    EXPECT_EQ(dir.read("B2"), "");
    EXPECT_EQ(records.counters.purchasedQuantity, 0);
}

TEST_F(ImsPurchasesStockTest, StockRolledBackToTheEndOfTheDay) {
    const std::vector<std::string> excluded = RoundingProducts(*dm);
    EXPECT_EQ(excluded, std::vector<std::string>{"103"});  // "12AB" is no product id

    std::int64_t written = -1;
    // 100: 10 + 3 sold - 5 received after the day; 101: both listed branches,
    // and the transfer out of branch 5 after the day; 102 negative, 103
    // excluded, 104 a service; 106 has no bar code and ends the file there.
    EXPECT_EQ(stock({3, 5}, excluded, &written),
              stockLine("7891000100103", "Agua Oxigenada", "000000000000000008") +
                  stockLine("7891000100110", "Dipirona", "000000000000000004"));
    EXPECT_EQ(written, 2);

    // Without 106 the file goes on to 107; without exclusions 103 is there.
    const std::string all = stock({3}, {"106"});
    EXPECT_NE(all.find(stockLine("7891000100134", "Arredondamento", "000000000000000009")), std::string::npos);
    EXPECT_NE(all.find(stockLine("7891000100165", "Depois", "000000000000000004")), std::string::npos);
    EXPECT_EQ(all.find("Sem barras"), std::string::npos);
    EXPECT_EQ(all.find("Apagado"), std::string::npos);
    EXPECT_EQ(all.size(), 4u * 111);  // 100, 101, 103 and 107
}

TEST_F(ImsPurchasesStockTest, StockCodeThatIsNoNumberWritesNothing) {
    code = "12A";
    std::int64_t written = -1;
    EXPECT_EQ(stock({3}, {}, &written), "");
    EXPECT_EQ(written, 0);
}

}  // namespace
