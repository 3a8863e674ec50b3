#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "run/export_request.h"
#include "db/query.h"
#include "extract/sales_query.h"
#include "test_database.h"

using namespace kel;

namespace {

// A small chain on 5 March 2024: branches 1 (head office), 3 and 5; group 11
// is controlled; prescriber 301 has no state (dropped under the IMS rules).
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, codigo_ims, escritorio, apagado) values
  (1, 'Matriz', '11.222.333/0001-81', 10, 'N', 'N'), (3, 'Loja Três', '11222333000181', 30, 'N', 'N'),
  (5, 'Loja Cinco', '11222333000181', 50, 'N', 'N');
insert into filial_config_layout (filial_id, cod_closeup, cod_ims, apagado) values (3, 33, NULL, 'N'), (5, 55, NULL, 'N');
insert into grupo (grupo_id, descricao, controlado, apagado) values (10, 'Geral', 'N', 'N'), (11, 'Controlados', 'S', 'N'),
  (12, 'Apagado', 'N', 'S');
insert into fabricantes (fabricantes_id, descricao, cgc, apagado) values (20, 'Lab Bom', '11222333000181', 'N'),
  (21, 'Lab Outro', '', 'N'), (22, 'Lab Apagado', '', 'S');
insert into produto (produto_id, descricao, barras, grupo_id, fabricantes_id, apagado, tipo, controla_validade) values
  (100, 'Dipirona', '7890000000100', 10, 20, 'N', 'P', 'N'),
  (101, 'Clonazepam', '7890000000101', 11, 20, 'N', 'P', 'N'),
  (102, 'Antibiótico', '7890000000102', 10, 21, 'N', 'P', 'A'),
  (103, 'Produto apagado', '', 10, 20, 'S', 'P', 'N'),
  (104, 'Serviço', '', 10, 20, 'N', 'S', 'N'),
  (105, 'De fabricante apagado', '', 10, 22, 'N', 'P', 'N'),
  (106, 'De grupo apagado', '', 12, 20, 'N', 'P', 'N'),
  (107, 'Vitamina', '7890000000107', 10, 21, 'N', 'P', 'N');
insert into estoque_minimo (produto_id, filial_id, estoque) select p.produto_id, f.filial_id, 7 from produto p, filial f;
insert into estoque_minimo (produto_id, filial_id, estoque) values (101, 0, 99);
insert into medico (MEDICO_ID, NOME, CRM, tipo, uf_conselho, uf, apagado) values
  (300, 'Dra. Ana', '12345', 'CRM', 'SP', 'SP', 'N'), (301, 'Dr. Sem UF', '555', '', NULL, '', 'N'),
  (302, 'Dr. Vet', '777', 'CRMV', 'MG', 'MG', 'N');
insert into medico_enderecos (enderecos_id, medico_id, uf, apagado) values (400, 300, 'RJ', 'N');
insert into clientes (clientes_id, nome, fis_jur, cpf, cgc, uf, apagado) values (500, 'Pessoa', 'F', '12345678901', NULL, 'SP', 'N'),
  (501, 'Empresa', 'J', NULL, '11222333000181', 'SP', 'N');
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, numlanc, clientes_id, oper, cancelado, apagado, entrega, dtchegada_entrega, dafilial_id, parafilial_id) values
  (1, 3, 100, '2024-03-05 08:00:00', 2, '1001', 500, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (2, 3, 101, '2024-03-05 09:00:00', 1, '1002', 501, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (3, 3, 100, '2024-03-05 10:00:00', -1, '1003', NULL, 3, 'S', 'N', 'N', NULL, NULL, NULL),
  (4, 5, 100, '2024-03-05 11:00:00', 1, '1004', NULL, 2, 'N', 'N', 'S', NULL, NULL, NULL),
  (5, 5, 100, '2024-03-05 23:59:59', 1, '1005', NULL, 2, 'N', 'N', 'S', '2024-03-06 10:00:00', NULL, NULL),
  (6, 3, 100, '2024-03-05 12:00:00', 1, '1006', NULL, 2, 'N', 'S', 'N', NULL, NULL, NULL),
  (7, 3, 103, '2024-03-05 12:00:00', 1, '1007', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (8, 3, 104, '2024-03-05 12:00:00', 1, '1008', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (9, 3, 100, '2024-03-05 12:00:00', 1, '1009', NULL, 7, 'N', 'N', 'N', NULL, NULL, NULL),
  (10, 3, 100, '2024-03-06 00:00:00', 1, '1010', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (11, 1, 100, '2024-03-05 12:00:00', 1, '1011', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (12, 3, 107, '2024-03-05 13:00:00', 1, '1012', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (13, 3, 107, '2024-03-05 13:00:00', 1, '1012', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (14, 3, 102, '2024-03-05 14:00:00', 1, '1014', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (15, 3, 105, '2024-03-05 14:00:00', 1, '1015', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (16, 3, 106, '2024-03-05 14:00:00', 1, '1016', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (20, 3, 100, '2024-03-05 15:00:00', -4, '1020', NULL, 10, 'N', 'N', 'N', NULL, 3, 5),
  (30, 3, 100, '2024-03-07 09:00:00', 1, '3001', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL),
  (31, 5, 100, '2024-03-07 09:00:00', 1, '3001', NULL, 2, 'N', 'N', 'N', NULL, NULL, NULL);
insert into venda_receita (movment_id, filial_id, qtde, numero, data, medico_id, medico_endereco_id, apagado) values
  (2, 3, 3, 'R-1', '2024-03-01', 300, 400, 'N'), (14, 3, NULL, 'R-2', '2024-03-02', 301, NULL, 'N');
insert into venda_sngpc (movment_id, filial_id, comprador_nome, comprador_doc_tipo, comprador_doc_num, apagado) values
  (2, 3, 'Comprador', 2, '98765432100', 'N');
insert into transferencia (movment_id, recebido, recusado, apagado) values (20, 'N', 'N', 'N');
insert into receitas_crm (filial_id, produto_id, data_hora, quanti_uni, numlanc, medico_id, num_receita, apagado) values
  (3, 101, '2024-03-05 16:00:00', 2, '2001', 302, 'R-9', 'N'),
  (3, 101, '2024-03-05 16:00:00', 5, '1002', 302, 'R-8', 'N');
)";

using Row = std::tuple<int, std::string, int>;  // filial_id, numlanc, produto_id

class SalesQueryTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        request.firstDay = DateTime::fromDate(2024, 3, 5);
        request.lastDay = DateTime::fromDate(2024, 3, 5);
    }

    // Runs the statement with the callers' kind of ORDER BY and returns its rows by key.
    std::map<Row, std::map<std::string, std::string>> run(const std::string& sql) {
        db::Query q(database().connection());
        q.addLine(sql);
        q.addLine("Order by filial_id, numlanc");
        q.open();
        std::map<Row, std::map<std::string, std::string>> rows;
        for (; !q.eof(); q.next()) {
            Row key{q.field("filial_id").asInteger(), q.field("numlanc").asString(), q.field("produto_id").asInteger()};
            EXPECT_FALSE(rows.count(key)) << "duplicate row " << std::get<1>(key);
            auto& cols = rows[key];
            for (int c = 0; c < q.columnCount(); ++c) cols[q.columnName(c)] = q.field(c).asString();
        }
        return rows;
    }

    static std::set<std::string> sales(const std::map<Row, std::map<std::string, std::string>>& rows) {
        std::set<std::string> out;
        for (const auto& [key, cols] : rows) out.insert(std::to_string(std::get<0>(key)) + ":" + std::get<1>(key));
        return out;
    }

    ExportRequest request;
};

TEST_F(SalesQueryTest, CloseUpBranchListWithPrescriptionRecords) {
    auto rows = run(BuildSalesQueryForBranchList(request, "3,5", false, false));
    // Deleted, cancelled, undelivered, service, deleted product/group/manufacturer,
    // other operations, other days and other branches stay out; the two lines
    // of sale 1012 collapse; prescription record 2001 has no sale, 1002 has one.
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1001", "3:1002", "3:1012", "3:1014", "3:2001", "5:1005"}));
    EXPECT_EQ(rows.begin()->second.size(), 65u);

    const auto& sale = rows.at({3, "1002", 101});
    EXPECT_EQ(sale.at("quanti_uni"), "3");  // the prescription's quantity
    EXPECT_EQ(sale.at("com_receita"), "S");
    EXPECT_EQ(sale.at("devolucao"), "N");
    EXPECT_EQ(sale.at("nom_cli"), "Comprador");  // the controlled-drug buyer
    EXPECT_EQ(sale.at("fis_jur"), "2");
    EXPECT_EQ(sale.at("Tipo_1"), "2");
    EXPECT_EQ(sale.at("med_uf"), "SP");
    EXPECT_EQ(sale.at("enderecos_id"), "400");
    EXPECT_EQ(sale.at("crm_ims"), "CRM000012345SP");
    EXPECT_EQ(sale.at("cod_closeup"), "33");
    EXPECT_EQ(sale.at("cgc_filial"), "11222333000181");

    EXPECT_EQ(rows.at({3, "1001", 100}).at("com_receita"), "N");
    EXPECT_EQ(rows.at({5, "1005", 100}).at("cod_closeup"), "55");

    const auto& record = rows.at({3, "2001", 101});
    EXPECT_EQ(record.at("quanti_uni"), "2");
    EXPECT_EQ(record.at("com_receita"), "N");
    EXPECT_EQ(record.at("estoque"), "99");  // a longer list reads the stock of branch 0
    EXPECT_EQ(record.at("crm_ims"), "CRMV00000777MG");
}

TEST_F(SalesQueryTest, ConcludedSalesOnlyIsTheMovementPartAlone) {
    request.options.concludedOnly = true;
    auto rows = run(BuildSalesQueryForBranchList(request, "3,5", false, false));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1001", "3:1002", "3:1012", "3:1014", "5:1005"}));
}

TEST_F(SalesQueryTest, OneCharacterListReadsThatBranchsStock) {
    auto rows = run(BuildSalesQueryForBranchList(request, "3", false, false));
    EXPECT_EQ(rows.at({3, "2001", 101}).at("estoque"), "7");
    std::string sql = BuildSalesQueryForBranchList(request, "3", false, false);
    EXPECT_NE(sql.find("estoque_minimo.filial_id = 3)"), std::string::npos);
    EXPECT_NE(BuildSalesQueryForBranchList(request, "10", false, false).find("estoque_minimo.filial_id = 0)"),
              std::string::npos);
}

TEST_F(SalesQueryTest, PrescriptionOnlyKeepsSalesWithAPrescription) {
    request.options.prescriptionOnly = true;
    request.options.concludedOnly = true;
    auto rows = run(BuildSalesQueryForBranchList(request, "3,5", false, false));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1002", "3:1014"}));
    // Without the IMS rules prescriber 301 is joined; the product is controlled.
    EXPECT_EQ(rows.at({3, "1014", 102}).at("com_receita"), "S");
    EXPECT_EQ(rows.at({3, "1014", 102}).at("quanti_uni"), "1");
}

TEST_F(SalesQueryTest, ImsRulesKeepReturnsAndDropPrescribersWithoutState) {
    auto rows = run(BuildSalesQueryForBranch(request, 3, true, true));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1001", "3:1002", "3:1003", "3:1012", "3:1014", "3:2001"}));
    EXPECT_EQ(rows.at({3, "1003", 100}).at("devolucao"), "S");
    EXPECT_EQ(rows.at({3, "1003", 100}).at("quanti_uni"), "1");
    const auto& noState = rows.at({3, "1014", 102});
    EXPECT_EQ(noState.at("MEDICO_ID"), "");
    EXPECT_EQ(noState.at("com_receita"), "N");
    EXPECT_EQ(rows.begin()->second.size(), 62u);
    // The single-branch builder reads the customer, not the buyer.
    EXPECT_EQ(rows.at({3, "1002", 101}).at("nom_cli"), "Comprador");
    EXPECT_EQ(rows.at({3, "1001", 100}).at("fis_jur"), "F");
    EXPECT_EQ(rows.at({3, "1001", 100}).at("doc_1"), "12345678901");
    EXPECT_EQ(rows.at({3, "1002", 101}).at("Tipo_2"), "9");
}

TEST_F(SalesQueryTest, BranchZeroHasNoBranchCondition) {
    auto rows = run(BuildSalesQueryForBranch(request, 0, false, false));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"1:1011", "3:1001", "3:1002", "3:1012", "3:1014", "3:2001", "5:1005"}));
    // The prescription part reads branch 0's stock.
    EXPECT_EQ(rows.at({3, "2001", 101}).at("estoque"), "99");
}

TEST_F(SalesQueryTest, TransfersOnlyForTheImsDistributor) {
    request.options.layoutIndex = kLayoutIms;
    request.options.imsProfile = kProfileDistributor;
    request.options.concludedOnly = true;
    auto without = run(BuildSalesQueryForBranch(request, 3, true, true));
    EXPECT_EQ(without.count({5, "1020", 100}), 0u);  // only transfers not yet received when not concluded-only

    request.options.concludedOnly = false;
    auto rows = run(BuildSalesQueryForBranch(request, 3, true, true));
    ASSERT_EQ(rows.count({5, "1020", 100}), 1u);
    const auto& t = rows.at({5, "1020", 100});
    EXPECT_EQ(t.at("clientes_id"), "5");
    EXPECT_EQ(t.at("nom_cli"), "Loja Cinco");
    EXPECT_EQ(t.at("fis_jur"), "J");
    EXPECT_EQ(t.at("complemento"), "LOJA");
    EXPECT_EQ(t.at("quanti_uni"), "4");
    EXPECT_EQ(t.at("codigo_ims"), "50");

    request.options.prescriptionOnly = true;
    EXPECT_EQ(BuildSalesQueryForBranch(request, 3, true, true).find("transferencia"), std::string::npos);
    request.options.prescriptionOnly = false;
    request.options.layoutIndex = kLayoutGenexis;
    EXPECT_EQ(BuildSalesQueryForBranch(request, 3, true, true).find("transferencia"), std::string::npos);
    request.options.layoutIndex = kLayoutIms;
    request.options.imsProfile = kProfileNetwork;
    EXPECT_EQ(BuildSalesQueryForBranch(request, 3, true, true).find("transferencia"), std::string::npos);
    EXPECT_EQ(BuildSalesQueryForBranchList(request, "3", true, true).find("transferencia"), std::string::npos);
}

TEST_F(SalesQueryTest, GroupAndLaboratoryFiltersLimitTheMovementPartOnly) {
    request.groupFilter = {11};
    EXPECT_EQ(sales(run(BuildSalesQueryForBranchList(request, "3,5", false, false))),
              (std::set<std::string>{"3:1002", "3:2001"}));
    request.groupFilter = {10};
    request.labFilter = {21};
    EXPECT_EQ(sales(run(BuildSalesQueryForBranchList(request, "3,5", false, false))),
              (std::set<std::string>{"3:1012", "3:1014", "3:2001"}));

    std::string sql = BuildSalesQueryForBranch(request, 3, false, false);
    EXPECT_NE(sql.find("JOIN produto ON (produto.produto_id = movment.produto_id AND produto.fabricantes_id IN (21) "
                       "AND produto.grupo_id IN (10))"),
              std::string::npos);
    request.groupFilter.clear();
    request.labFilter.clear();
    EXPECT_NE(BuildSalesQueryForBranch(request, 3, false, false)
                  .find("JOIN produto ON (produto.produto_id = movment.produto_id)"),
              std::string::npos);
}

TEST_F(SalesQueryTest, DaysRunFromMidnightToTheLastSecond) {
    request.firstDay = DateTime::fromDate(2024, 3, 6);
    request.lastDay = DateTime::fromDate(2024, 3, 6);
    EXPECT_EQ(sales(run(BuildSalesQueryForBranch(request, 3, false, false))), (std::set<std::string>{"3:1010"}));
    request.firstDay = DateTime::fromDate(2024, 3, 4);
    request.lastDay = DateTime::fromDate(2024, 3, 4);
    EXPECT_TRUE(run(BuildSalesQueryForBranch(request, 0, false, false)).empty());
    std::string sql = BuildSalesQueryForBranch(request, 0, false, false);
    EXPECT_NE(sql.find("BETWEEN \"2024-03-04 00:00:00\" AND \"2024-03-04 23:59:59\""), std::string::npos);
}

TEST_F(SalesQueryTest, GroupingByBranchKeepsEqualSaleNumbersOfTwoBranchesApart) {
    request.firstDay = DateTime::fromDate(2024, 3, 7);
    request.lastDay = DateTime::fromDate(2024, 3, 7);
    request.options.concludedOnly = true;
    EXPECT_EQ(run(BuildSalesQueryForBranch(request, 0, false, false)).size(), 1u);
    EXPECT_EQ(sales(run(BuildSalesQueryForBranch(request, 0, true, false))),
              (std::set<std::string>{"3:3001", "5:3001"}));
}

TEST_F(SalesQueryTest, RowEstimatesCountSaleLinesAndRecordsOfThePeriod) {
    auto count = [&](const std::string& sql) {
        db::Query q(database().connection());
        q.setSql(sql);
        q.open();
        return q.field(0).asInt64();
    };
    // Sales of 5 March in branches 3 and 5 (oper 2/3, not deleted, not cancelled) and two records.
    EXPECT_EQ(count(SalesRowEstimate(request, "3,5", 0, false)), 11 + 2);
    EXPECT_EQ(count(SalesRowEstimate(request, "", 3, true)), 10 + 2);  // the return counts too
    request.options.concludedOnly = true;
    EXPECT_EQ(count(SalesRowEstimate(request, "", 0, false)), 12);
    request.options.prescriptionOnly = true;
    EXPECT_EQ(count(SalesRowEstimate(request, "3,5", 0, false)), 2);
    EXPECT_THROW(SalesRowEstimate(request, "3;5", 0, false), std::invalid_argument);
}

TEST(SalesQueryText, PiecesInOrder) {
    ExportRequest request;
    std::string sql = BuildSalesQueryForBranchList(request, "3,5", false, false);
    const char* pieces[] = {"SELECT movment.filial_id, movment.produto_id", " FROM movment", " LEFT JOIN venda_receita",
                            " JOIN produto", " JOIN grupo", " JOIN fabricantes", " JOIN filial ON (movment.filial_id",
                            " JOIN estoque_minimo ON (estoque_minimo.produto_id = produto.produto_id AND "
                            "estoque_minimo.filial_id IN (3,5))",
                            " LEFT JOIN medico", " LEFT JOIN filial_config_layout", " LEFT JOIN medico_enderecos",
                            " LEFT JOIN clientes", " LEFT JOIN venda_sngpc", " LEFT JOIN empresa",
                            " WHERE movment.apagado", "movment.oper in (2, 3)", "BETWEEN", "movment.entrega",
                            "movment.dafilial_id IN (3,5)", "produto.apagado", "movment.cancelado = \"N\"",
                            " GROUP BY movment.numlanc, movment.produto_id", " UNION SELECT receitas_crm.filial_id",
                            " GROUP BY receitas_crm.numlanc, receitas_crm.produto_id"};
    std::size_t at = 0;
    for (const char* piece : pieces) {
        std::size_t found = sql.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece;
        at = found;
    }
    EXPECT_NE(BuildSalesQueryForBranch(request, 3, true, false)
                  .find(" GROUP BY movment.filial_id, movment.numlanc, movment.produto_id, devolucao"),
              std::string::npos);
}

TEST(SalesQueryText, BranchListsMustBeWholeNumbers) {
    ExportRequest request;
    for (const char* bad : {"", "3,", ",3", "3,,5", "3 ,5", "3;DROP TABLE filial", "3) OR (1=1", "-1", "3,5 "})
        EXPECT_THROW(BuildSalesQueryForBranchList(request, bad, false, false), std::invalid_argument) << bad;
    EXPECT_NO_THROW(BuildSalesQueryForBranchList(request, "3,5,12", false, false));
    EXPECT_EQ(JoinBranchIds({3, 5, 12}), "3,5,12");
}

}  // namespace
