/*
 * Tests the SQL text that BuildSalesQueryForBranchList and BuildSalesQueryForBranch build for the
 * sales export, running it against seeded chains next to the test-side earlier statements, whose
 * rows it must match. SalesQueryTest runs every case on both builder pairs through Builders,
 * keying the result rows by branch, sale number and product. SalesStatementChoiceTest splits the
 * earlier statement into its UNION parts to list the candidate rows of each grouped key, then
 * checks that both statements return exactly one row per group. Further tests pin the row
 * estimate, the order of the statement's pieces and the validation of branch lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "run/export_request.h"
#include "db/query.h"
#include "extract/sales_query.h"
#include "previous_sales_query.h"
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

// The two builders under one name: today's, and the earlier statement the
// rows must not differ from.
struct Builders {
    // The display name that becomes the suffix of each parameterised test's name.
    const char* name;
    // Builds the statement for a comma-separated branch list; the two flags are groupByBranch and
    // imsRules, in the order SalesQueryTest::list passes them.
    std::string (*list)(const ExportRequest&, const std::string&, bool, bool);
    // Builds the statement for one branch id; 0 means every branch, as
    // BranchZeroHasNoBranchCondition shows.
    std::string (*single)(const ExportRequest&, int, bool, bool);
};
// Both pairs share one signature, so each TEST_P runs unchanged against either of them.
const Builders kCurrent{"Current", BuildSalesQueryForBranchList, BuildSalesQueryForBranch};
const Builders kPrevious{"Previous", test::PreviousSalesQueryForBranchList, test::PreviousSalesQueryForBranch};

class SalesFixtureTest : public test::DatabaseTest {
protected:
    // The rows are inserted once for the whole suite; no test in it writes to the tables.
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        // Every test starts on 5 March 2024 alone; tests that need another day overwrite both
        // bounds.
        request.firstDay = DateTime::fromDate(2024, 3, 5);
        request.lastDay = DateTime::fromDate(2024, 3, 5);
    }

    ExportRequest request;
};

class SalesQueryTest : public SalesFixtureTest, public ::testing::WithParamInterface<Builders> {
protected:
    std::string list(const std::string& branches, bool groupByBranch, bool imsRules) {
        return GetParam().list(request, branches, groupByBranch, imsRules);
    }
    std::string single(int branch, bool groupByBranch, bool imsRules) {
        return GetParam().single(request, branch, groupByBranch, imsRules);
    }

    // Runs the statement with the callers' kind of ORDER BY and returns its rows by key.
    std::map<Row, std::map<std::string, std::string>> run(const std::string& sql) {
        db::Query q(database().connection());
        // The builders end without an ORDER BY, so run appends one. A repeated branch, sale and
        // product key would mean the statement failed to collapse the lines of one sale.
        q.addLine(sql);
        q.addLine("Order by filial_id, numlanc");
        q.open();
        std::map<Row, std::map<std::string, std::string>> rows;
        for (; !q.eof(); q.next()) {
            Row key{q.field("filial_id").asInteger(), q.field("numlanc").asString(), q.field("produto_id").asInteger()};
            EXPECT_FALSE(rows.count(key)) << "duplicate row " << std::get<1>(key);
            auto& cols = rows[key];
            // Each column is kept as text under its name, so a later column with the same name
            // would overwrite an earlier one.
            for (int c = 0; c < q.columnCount(); ++c) cols[q.columnName(c)] = q.field(c).asString();
        }
        return rows;
    }

    static std::set<std::string> sales(const std::map<Row, std::map<std::string, std::string>>& rows) {
        std::set<std::string> out;
        // Reduces the rows to "branch:sale" strings, so a sale with several products appears only
        // once.
        for (const auto& [key, cols] : rows) out.insert(std::to_string(std::get<0>(key)) + ":" + std::get<1>(key));
        return out;
    }
};

TEST_P(SalesQueryTest, CloseUpBranchListWithPrescriptionRecords) {
    auto rows = run(list("3,5", false, false));
    // Deleted, cancelled, undelivered, service, deleted product/group/manufacturer,
    // other operations, other days and other branches stay out; the two lines
    // of sale 1012 collapse; prescription record 2001 has no sale, 1002 has one.
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1001", "3:1002", "3:1012", "3:1014", "3:2001", "5:1005"}));
    // The branch-list statement has 65 columns; the single-branch statement with the IMS rules,
    // checked later, has 62.
    EXPECT_EQ(rows.begin()->second.size(), 65u);

    const auto& sale = rows.at({3, "1002", 101});
    EXPECT_EQ(sale.at("quanti_uni"), "3");  // the prescription's quantity
    EXPECT_EQ(sale.at("com_receita"), "S");
    EXPECT_EQ(sale.at("devolucao"), "N");
    EXPECT_EQ(sale.at("nom_cli"), "Comprador");  // the controlled-drug buyer
    // fis_jur reads 2, not customer 501's J; this matches comprador_doc_tipo of the buyer record.
    EXPECT_EQ(sale.at("fis_jur"), "2");
    EXPECT_EQ(sale.at("Tipo_1"), "2");
    EXPECT_EQ(sale.at("med_uf"), "SP");
    // enderecos_id comes from the prescription's medico_endereco_id, while med_uf stays SP even
    // though that address row holds RJ.
    EXPECT_EQ(sale.at("enderecos_id"), "400");
    // crm_ims joins tipo, the CRM padded with zeros and uf_conselho. Both expected values are 14
    // characters long, so the four-letter CRMV leaves one digit fewer.
    EXPECT_EQ(sale.at("crm_ims"), "CRM000012345SP");
    EXPECT_EQ(sale.at("cod_closeup"), "33");
    EXPECT_EQ(sale.at("cgc_filial"), "11222333000181");

    EXPECT_EQ(rows.at({3, "1001", 100}).at("com_receita"), "N");
    // Branch 5 has its own layout row, so its sale shows 55.
    EXPECT_EQ(rows.at({5, "1005", 100}).at("cod_closeup"), "55");

    const auto& record = rows.at({3, "2001", 101});
    EXPECT_EQ(record.at("quanti_uni"), "2");
    // This prescription record keeps its own quantity of 2 and is not marked com_receita.
    EXPECT_EQ(record.at("com_receita"), "N");
    EXPECT_EQ(record.at("estoque"), "99");  // a longer list reads the stock of branch 0
    EXPECT_EQ(record.at("crm_ims"), "CRMV00000777MG");
}

TEST_P(SalesQueryTest, ConcludedSalesOnlyIsTheMovementPartAlone) {
    // Concluded-only drops the prescription-record part, so record 2001 goes while the sales stay
    // the same.
    request.options.concludedOnly = true;
    auto rows = run(list("3,5", false, false));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1001", "3:1002", "3:1012", "3:1014", "5:1005"}));
}

TEST_P(SalesQueryTest, OneCharacterListReadsThatBranchsStock) {
    // The record part reads stock from the list itself only when the list text is a single
    // character. "3" reads branch 3's 7, while "10", one branch written in two characters, reads
    // branch 0.
    auto rows = run(list("3", false, false));
    EXPECT_EQ(rows.at({3, "2001", 101}).at("estoque"), "7");
    std::string sql = list("3", false, false);
    EXPECT_NE(sql.find("estoque_minimo.filial_id = 3)"), std::string::npos);
    EXPECT_NE(list("10", false, false).find("estoque_minimo.filial_id = 0)"),
              std::string::npos);
}

TEST_P(SalesQueryTest, PrescriptionOnlyKeepsSalesWithAPrescription) {
    // With both flags set, only the sales joined to a venda_receita row remain: movements 2 and
    // 14.
    request.options.prescriptionOnly = true;
    request.options.concludedOnly = true;
    auto rows = run(list("3,5", false, false));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1002", "3:1014"}));
    // Without the IMS rules prescriber 301 is joined; the product is controlled.
    EXPECT_EQ(rows.at({3, "1014", 102}).at("com_receita"), "S");
    // Prescription R-2 has a NULL qtde, so the quantity stays the movement's own 1.
    EXPECT_EQ(rows.at({3, "1014", 102}).at("quanti_uni"), "1");
}

TEST_P(SalesQueryTest, ImsRulesKeepReturnsAndDropPrescribersWithoutState) {
    // With the IMS rules and grouping by branch, the cancelled return 1003 stays as its own row,
    // flagged devolucao S, and its quantity -1 is given as 1.
    auto rows = run(single(3, true, true));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"3:1001", "3:1002", "3:1003", "3:1012", "3:1014", "3:2001"}));
    EXPECT_EQ(rows.at({3, "1003", 100}).at("devolucao"), "S");
    EXPECT_EQ(rows.at({3, "1003", 100}).at("quanti_uni"), "1");
    const auto& noState = rows.at({3, "1014", 102});
    // Prescriber 301 has no state, so no prescriber is joined and the sale is not marked as
    // prescribed.
    EXPECT_EQ(noState.at("MEDICO_ID"), "");
    EXPECT_EQ(noState.at("com_receita"), "N");
    EXPECT_EQ(rows.begin()->second.size(), 62u);
    // The single-branch builder reads the customer, not the buyer.
    EXPECT_EQ(rows.at({3, "1002", 101}).at("nom_cli"), "Comprador");
    // For sale 1001, the person customer 500 supplies fis_jur F, and its CPF becomes doc_1.
    EXPECT_EQ(rows.at({3, "1001", 100}).at("fis_jur"), "F");
    EXPECT_EQ(rows.at({3, "1001", 100}).at("doc_1"), "12345678901");
    EXPECT_EQ(rows.at({3, "1002", 101}).at("Tipo_2"), "9");
}

TEST_P(SalesQueryTest, BranchZeroHasNoBranchCondition) {
    // Branch 0 applies no branch filter, so head-office sale 1011 of branch 1 is added to the
    // sales of branches 3 and 5.
    auto rows = run(single(0, false, false));
    EXPECT_EQ(sales(rows), (std::set<std::string>{"1:1011", "3:1001", "3:1002", "3:1012", "3:1014", "3:2001", "5:1005"}));
    // The prescription part reads branch 0's stock.
    EXPECT_EQ(rows.at({3, "2001", 101}).at("estoque"), "99");
}

TEST_P(SalesQueryTest, TransfersOnlyForTheImsDistributor) {
    // Transfers need kLayoutIms together with kProfileDistributor; even then, with concluded-only
    // set, the pending transfer 1020 stays out.
    request.options.layoutIndex = kLayoutIms;
    request.options.imsProfile = kProfileDistributor;
    request.options.concludedOnly = true;
    auto without = run(single(3, true, true));
    EXPECT_EQ(without.count({5, "1020", 100}), 0u);  // only transfers not yet received when not concluded-only

    request.options.concludedOnly = false;
    auto rows = run(single(3, true, true));
    ASSERT_EQ(rows.count({5, "1020", 100}), 1u);
    const auto& t = rows.at({5, "1020", 100});
    // A transfer row names the destination branch 5 as its customer: its id and name, fis_jur J,
    // complement LOJA, the quantity -4 given as 4, and that branch's codigo_ims 50.
    EXPECT_EQ(t.at("clientes_id"), "5");
    EXPECT_EQ(t.at("nom_cli"), "Loja Cinco");
    EXPECT_EQ(t.at("fis_jur"), "J");
    EXPECT_EQ(t.at("complemento"), "LOJA");
    EXPECT_EQ(t.at("quanti_uni"), "4");
    EXPECT_EQ(t.at("codigo_ims"), "50");

    // The transfer part is left out of the text entirely with prescription-only, with another
    // layout, with the network profile, or with the branch-list builder.
    request.options.prescriptionOnly = true;
    EXPECT_EQ(single(3, true, true).find("transferencia"), std::string::npos);
    request.options.prescriptionOnly = false;
    request.options.layoutIndex = kLayoutGenexis;
    EXPECT_EQ(single(3, true, true).find("transferencia"), std::string::npos);
    request.options.layoutIndex = kLayoutIms;
    request.options.imsProfile = kProfileNetwork;
    EXPECT_EQ(single(3, true, true).find("transferencia"), std::string::npos);
    EXPECT_EQ(list("3", true, true).find("transferencia"), std::string::npos);
}

TEST_P(SalesQueryTest, GroupAndLaboratoryFiltersLimitTheMovementPartOnly) {
    // Filters narrow only the sales. Record 2001, of product 101 in group 11 from manufacturer 20,
    // stays under both filter sets.
    request.groupFilter = {11};
    EXPECT_EQ(sales(run(list("3,5", false, false))),
              (std::set<std::string>{"3:1002", "3:2001"}));
    // Group 10 with manufacturer 21 leaves products 102 and 107, that is, sales 1014 and 1012.
    request.groupFilter = {10};
    request.labFilter = {21};
    EXPECT_EQ(sales(run(list("3,5", false, false))),
              (std::set<std::string>{"3:1012", "3:1014", "3:2001"}));

    std::string sql = single(3, false, false);
    // The filters become conditions of the product join, manufacturer before group; with no filter
    // the join keeps only the key match.
    EXPECT_NE(sql.find("JOIN produto ON (produto.produto_id = movment.produto_id AND produto.fabricantes_id IN (21) "
                       "AND produto.grupo_id IN (10))"),
              std::string::npos);
    request.groupFilter.clear();
    request.labFilter.clear();
    EXPECT_NE(single(3, false, false)
                  .find("JOIN produto ON (produto.produto_id = movment.produto_id)"),
              std::string::npos);
}

TEST_P(SalesQueryTest, DaysRunFromMidnightToTheLastSecond) {
    // Sale 1010, made at midnight of 6 March, belongs to that day alone.
    request.firstDay = DateTime::fromDate(2024, 3, 6);
    request.lastDay = DateTime::fromDate(2024, 3, 6);
    EXPECT_EQ(sales(run(single(3, false, false))), (std::set<std::string>{"3:1010"}));
    request.firstDay = DateTime::fromDate(2024, 3, 4);
    request.lastDay = DateTime::fromDate(2024, 3, 4);
    // 4 March has no rows even with every branch, and the bounds run from 00:00:00 to 23:59:59 of
    // the day.
    EXPECT_TRUE(run(single(0, false, false)).empty());
    std::string sql = single(0, false, false);
    EXPECT_NE(sql.find("BETWEEN \"2024-03-04 00:00:00\" AND \"2024-03-04 23:59:59\""), std::string::npos);
}

TEST_P(SalesQueryTest, GroupingByBranchKeepsEqualSaleNumbersOfTwoBranchesApart) {
    // On 7 March branches 3 and 5 both made sale 3001 of product 100. Grouping only by sale and
    // product merges them into one row; grouping by branch keeps both.
    request.firstDay = DateTime::fromDate(2024, 3, 7);
    request.lastDay = DateTime::fromDate(2024, 3, 7);
    request.options.concludedOnly = true;
    EXPECT_EQ(run(single(0, false, false)).size(), 1u);
    EXPECT_EQ(sales(run(single(0, true, false))),
              (std::set<std::string>{"3:3001", "5:3001"}));
}

INSTANTIATE_TEST_SUITE_P(BothStatements, SalesQueryTest, ::testing::Values(kCurrent, kPrevious),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalesFixtureTest, RowEstimatesCountSaleLinesAndRecordsOfThePeriod) {
    // Runs an estimate statement and reads its single count as a 64-bit value.
    auto count = [&](const std::string& sql) {
        db::Query q(database().connection());
        q.setSql(sql);
        q.open();
        return q.field(0).asInt64();
    };
    // Sales of 5 March in branches 3 and 5 (oper 2/3, not deleted, not cancelled) and two records.
    EXPECT_EQ(count(SalesRowEstimate(request, "3,5", 0, false)), 11 + 2);
    // Branch 3 with the last flag set gives movements 1, 2, 3, 7, 8 and 12 to 16, which includes
    // the cancelled return 3.
    EXPECT_EQ(count(SalesRowEstimate(request, "", 3, true)), 10 + 2);  // the return counts too
    request.options.concludedOnly = true;
    // Concluded-only drops the two records, and every branch adds head-office movement 11 to the
    // eleven.
    EXPECT_EQ(count(SalesRowEstimate(request, "", 0, false)), 12);
    request.options.prescriptionOnly = true;
    // Prescription-only counts movements 2 and 14, the two that have venda_receita rows.
    EXPECT_EQ(count(SalesRowEstimate(request, "3,5", 0, false)), 2);
    // A list separated by a semicolon is rejected with invalid_argument, as the builders reject
    // it.
    EXPECT_THROW(SalesRowEstimate(request, "3;5", 0, false), std::invalid_argument);
}

// A chain on 10 April 2024 built to tell the statements apart: product 200
// is stocked in listed branches 3, 5 and 7 with different quantities, 201
// only in branch 9 (outside the list), 202 in 5 and 7 and in 3 by a deleted
// row, 203 only by that deleted row, 205 in 5 and in branch 0; sale 5007
// carries two prescriptions; sale 5009 of product 200 was made in branches 3
// and 5; sale 5003 was made in branch 9 for branch 7; records 6001 (no sale
// at all) and 5001 of branch 5 (a sale 5001 exists only in branch 3) have no
// sale of their own; movement 5011 is a transfer from 3 to 5, recorded twice.
// Rows a join may find several of: branch 5 has two layout settings (7 only
// a deleted one besides its own), sale 5007 two buyer records after a
// deleted one, and sale 5001 only a deleted prescription.
const char* kStockFixture = R"(
insert into filial (filial_id, nome, cgc, escritorio, apagado) values (1, 'Matriz', '11222333000181', 'N', 'N'),
  (3, 'Três', '11222333000181', 'N', 'N'), (5, 'Cinco', '11222333000181', 'N', 'N'),
  (7, 'Sete', '11222333000181', 'N', 'N'), (9, 'Nove', '11222333000181', 'N', 'N');
insert into filial_config_layout (filial_id, cod_closeup, apagado) values (3, 33, 'N'), (5, 55, 'N'), (7, 77, 'N'),
  (5, 56, 'N'), (7, 70, 'S');
insert into grupo (grupo_id, descricao, controlado, apagado) values (10, 'Geral', 'N', 'N');
insert into fabricantes (fabricantes_id, descricao, apagado) values (20, 'Lab', 'N');
insert into produto (produto_id, descricao, grupo_id, fabricantes_id, apagado, tipo) values
  (200, 'Em várias filiais', 10, 20, 'N', 'P'), (201, 'Só fora da lista', 10, 20, 'N', 'P'),
  (202, 'Apagado numa filial', 10, 20, 'N', 'P'), (203, 'Só apagado', 10, 20, 'N', 'P'),
  (204, 'Duas receitas', 10, 20, 'N', 'P'), (205, 'Na filial 0', 10, 20, 'N', 'P'),
  (206, 'Receita sem venda', 10, 20, 'N', 'P');
insert into estoque_minimo (produto_id, filial_id, estoque, apagado) values
  (200, 3, 5, 'N'), (200, 5, 8, 'N'), (200, 7, 2, 'N'), (201, 9, 4, 'N'),
  (202, 3, 6, 'S'), (202, 5, 11, 'N'), (202, 7, 13, 'N'), (203, 3, 6, 'S'),
  (204, 3, 1, 'N'), (205, 0, 50, 'N'), (205, 5, 9, 'N'), (206, 0, 70, 'N'), (206, 3, 1, 'N');
insert into medico (MEDICO_ID, NOME, CRM, tipo, uf_conselho, uf, apagado) values
  (600, 'Dra. Primeira', '111', 'CRM', 'SP', 'SP', 'N'), (601, 'Dr. Segundo', '222', 'CRO', 'RJ', 'RJ', 'N');
insert into movment (movment_id, filial_id, dafilial_id, parafilial_id, produto_id, data_hora, quanti_uni, numlanc, oper) values
  (1, 3, NULL, NULL, 200, '2024-04-10 08:00:00', 1, '5001', 2), (2, 5, NULL, NULL, 200, '2024-04-10 08:10:00', 1, '5002', 2),
  (3, 9, 7, NULL, 200, '2024-04-10 08:20:00', 1, '5003', 2), (4, 3, NULL, NULL, 201, '2024-04-10 08:30:00', 1, '5004', 2),
  (5, 3, NULL, NULL, 202, '2024-04-10 08:40:00', 1, '5005', 2), (6, 3, NULL, NULL, 203, '2024-04-10 08:50:00', 1, '5006', 2),
  (7, 3, NULL, NULL, 204, '2024-04-10 09:00:00', 1, '5007', 2), (8, 3, NULL, NULL, 205, '2024-04-10 09:10:00', 1, '5008', 2),
  (9, 3, NULL, NULL, 200, '2024-04-10 09:20:00', 1, '5009', 2), (10, 5, NULL, NULL, 200, '2024-04-10 09:30:00', 2, '5009', 2),
  (11, 3, NULL, 5, 200, '2024-04-10 09:40:00', -3, '5011', 10);
insert into venda_receita (movment_id, filial_id, qtde, numero, data, medico_id, apagado) values
  (7, 3, 2, 'R-A', '2024-04-01', 600, 'N'), (7, 3, 3, 'R-B', '2024-04-02', 601, 'N'),
  (1, 3, 1, 'R-X', '2024-04-03', 600, 'S');
insert into venda_sngpc (movment_id, filial_id, comprador_nome, apagado) values
  (7, 3, 'Apagado', 'S'), (7, 3, 'Comprador A', 'N'), (7, 3, 'Comprador B', 'N');
insert into transferencia (movment_id, recebido, recusado, apagado) values (11, 'N', 'N', 'N'), (11, 'N', 'N', 'N');
insert into receitas_crm (filial_id, produto_id, data_hora, quanti_uni, numlanc, medico_id, num_receita, apagado) values
  (3, 206, '2024-04-10 10:00:00', 1, '6001', 600, 'R-C', 'N'), (5, 200, '2024-04-10 10:10:00', 4, '5001', 601, 'R-D', 'N');
)";

using Values = std::vector<std::optional<std::string>>;

// Every row of a statement, each as its values (NULL kept apart from empty).
struct Result {
    // Column names in select order; column() turns a name into its index in this list.
    std::vector<std::string> columns;
    std::vector<Values> rows;
    // An unknown name gives columns.size(), so the row.at lookup that follows throws out_of_range.
    int column(const std::string& name) const {
        return static_cast<int>(std::find(columns.begin(), columns.end(), name) - columns.begin());
    }
};

// Reads the raw field text so values compare byte for byte, keeping NULL as nullopt, whereas
// asString would turn NULL into an empty string.
Result Fetch(db::Connection& connection, const std::string& sql) {
    db::Query q(connection);
    q.setSql(sql);
    q.open();
    Result result;
    for (int c = 0; c < q.columnCount(); ++c) result.columns.push_back(q.columnName(c));
    for (; !q.eof(); q.next()) {
        Values& row = result.rows.emplace_back();
        for (int c = 0; c < q.columnCount(); ++c) {
            db::Field f = q.field(c);
            row.push_back(f.isNull() ? std::nullopt : std::optional<std::string>(std::string(f.raw())));
        }
    }
    return result;
}

class SalesStatementChoiceTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kStockFixture); }

    void SetUp() override {
        DatabaseTest::SetUp();
        // Every movement and record of kStockFixture falls on 10 April 2024.
        request.firstDay = DateTime::fromDate(2024, 4, 10);
        request.lastDay = DateTime::fromDate(2024, 4, 10);
    }

    // The rows the earlier statement chose from: each of its parts without
    // the GROUP BY, the rows collected by the part and the keys it grouped
    // on. The earlier statement, and today's, must give one row of each
    // group and nothing else; where a group holds one row that row is the
    // answer, where it holds several any of them is one the earlier
    // statement could have given.
    std::map<std::vector<std::string>, std::set<Values>> groups(const std::string& previousSql, bool groupByBranch) {
        std::vector<std::string> parts;
        // The earlier statement is split at each " UNION SELECT", searching from one past the
        // current start so the separator just found is not found again. The leading " UNION " is
        // then cut, and everything from " GROUP BY " on is dropped, which leaves the part's
        // ungrouped rows.
        for (std::size_t at = 0, next; at != std::string::npos; at = next) {
            next = previousSql.find(" UNION SELECT", at + 1);
            std::string part = previousSql.substr(at, next == std::string::npos ? next : next - at);
            if (part.rfind(" UNION ", 0) == 0) part = part.substr(7);
            parts.push_back(part.substr(0, part.find(" GROUP BY ")));
        }
        std::map<std::vector<std::string>, std::set<Values>> out;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            // Part 0 is the movement part, a part reading FROM transferencia is the transfer part,
            // and any other part is a record part.
            const bool movement = p == 0, transfer = parts[p].find("FROM transferencia") != std::string::npos;
            const Result result = Fetch(database().connection(), parts[p]);
            for (const Values& row : result.rows) {
                auto value = [&](const char* column) { return row.at(result.column(column)).value_or("NULL"); };
                // Every key starts with the part index, so rows of different parts never share a
                // group. The movement part grouped by branch adds filial_id and devolucao,
                // matching the GROUP BY that PiecesInOrder checks.
                std::vector<std::string> key{std::to_string(p)};
                if (transfer) {
                    for (const auto& v : row) key.push_back(v.value_or("NULL"));  // a plain UNION: one per distinct row
                } else {
                    if (movement && groupByBranch) key.insert(key.end(), {value("filial_id"), value("devolucao")});
                    key.insert(key.end(), {value("numlanc"), value("produto_id")});
                }
                out[key].insert(row);
            }
        }
        return out;
    }

    // Checks that the statement gives exactly one row of every group.
    void expectOneRowPerGroup(const std::string& sql, const std::map<std::vector<std::string>, std::set<Values>>& all,
                              const std::string& what) {
        // Each returned row is matched to the first group that holds exactly those values, and a
        // row in no group fails. Afterwards every group must have been matched exactly once, so a
        // missing or repeated choice is reported.
        std::map<std::vector<std::string>, int> taken;
        for (const Values& row : Fetch(database().connection(), sql).rows) {
            auto found = std::find_if(all.begin(), all.end(), [&](const auto& g) { return g.second.count(row) > 0; });
            if (found == all.end()) {
                ADD_FAILURE() << what << ": a row no group holds, sale " << row.at(6).value_or("NULL");
                continue;
            }
            ++taken[found->first];
        }
        for (const auto& [key, rows] : all)
            EXPECT_EQ(taken[key], 1) << what << ": group " << key[0] << "/" << key[key.size() - 2] << " of "
                                     << rows.size() << " candidate rows";
    }

    // The `estoque` of the row of a sale or record in today's statement.
    std::map<std::string, std::string> stockBySale(const std::string& sql) {
        // Keys by "branch:sale"; if a sale returned several rows, the last one read wins.
        db::Query q(database().connection());
        q.setSql(sql);
        q.open();
        std::map<std::string, std::string> out;
        for (; !q.eof(); q.next())
            out[q.field("filial_id").asString() + ":" + q.field("numlanc").asString()] = q.field("estoque").asString();
        return out;
    }

    ExportRequest request;
};

TEST_F(SalesStatementChoiceTest, BothStatementsGiveOneRowOfEveryGroup) {
    struct Case {
        const char* what;
        const char* branchList;  // empty: the single-branch builder with `branch`
        int branch;
        bool groupByBranch, imsRules, prescriptionOnly, concludedOnly, imsDistributor;
    };
    const Case cases[] = {
        {"Close-Up, three branches", "3,5,7", 0, false, false, false, false, false},
        {"Close-Up, concluded sales only", "3,5,7", 0, false, false, false, true, false},
        {"Close-Up, prescriptions only", "3,5,7", 0, false, false, true, false, false},
        {"Close-Up, branch list of two", "5,7", 0, false, false, false, false, false},
        {"Close-Up, one branch", "3", 0, false, false, false, false, false},
        {"Genexis, every branch", "", 0, false, false, false, false, false},
        {"Genexis, one branch", "", 5, false, false, false, false, false},
        {"IMS, every branch", "", 0, true, true, false, false, false},
        {"IMS, one store", "", 3, true, true, false, false, false},
        {"IMS distributor with transfers", "", 3, true, true, false, false, true},
        {"IMS distributor, every branch", "", 0, true, true, false, true, true},
        {"Inestra, prescriptions only, every branch", "", 0, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        // Options are reset for each case so that one case's flags never reach the next.
        request.options = {};
        request.options.prescriptionOnly = c.prescriptionOnly;
        request.options.concludedOnly = c.concludedOnly;
        if (c.imsDistributor) {
            request.options.layoutIndex = kLayoutIms;
            request.options.imsProfile = kProfileDistributor;
        }
        const bool list = *c.branchList != '\0';
        const std::string previous =
            list ? test::PreviousSalesQueryForBranchList(request, c.branchList, c.groupByBranch, c.imsRules)
                 : test::PreviousSalesQueryForBranch(request, c.branch, c.groupByBranch, c.imsRules);
        const std::string current = list ? BuildSalesQueryForBranchList(request, c.branchList, c.groupByBranch, c.imsRules)
                                         : BuildSalesQueryForBranch(request, c.branch, c.groupByBranch, c.imsRules);
        // The groups are taken from the earlier statement, and both statements are then checked
        // against the same groups.
        const auto all = groups(previous, c.groupByBranch);
        ASSERT_FALSE(all.empty()) << c.what;
        expectOneRowPerGroup(previous, all, std::string(c.what) + ", earlier statement");
        expectOneRowPerGroup(current, all, std::string(c.what) + ", today's statement");
    }
}

TEST_F(SalesStatementChoiceTest, StockIsThatOfTheLowestBranchWithARow) {
    // Product 200 is stocked in 3 (5), 5 (8) and 7 (2); 202 in 3 by a deleted
    // row, 5 (11) and 7 (13); 205 in 0 (50) and 5 (9); 201 only in 9 (4).
    auto listed = stockBySale(BuildSalesQueryForBranchList(request, "3,5,7", false, false));
    // Product 200 takes branch 3's 5, the lowest listed branch with a row, for every sale of it.
    EXPECT_EQ(listed.at("3:5001"), "5");
    EXPECT_EQ(listed.at("5:5002"), "5");  // not the selling branch's own 8
    EXPECT_EQ(listed.at("9:5003"), "5");  // sold by a branch outside the list for branch 7
    // Branch 3's row for product 202 is deleted, so branch 5's 11 is used.
    EXPECT_EQ(listed.at("3:5005"), "11");
    // Product 205 takes branch 5's 9, because branch 0 is not in the list.
    EXPECT_EQ(listed.at("3:5008"), "9");
    EXPECT_EQ(listed.count("3:5004") + listed.count("3:5006"), 0u);  // stocked outside the list, or deleted only

    // Without branch 3 in the list, branch 5 is the lowest and gives 8.
    EXPECT_EQ(stockBySale(BuildSalesQueryForBranchList(request, "5,7", false, false)).at("5:5002"), "8");

    // Every branch: branch 0's row counts as any other.
    auto every = stockBySale(BuildSalesQueryForBranch(request, 0, false, false));
    // With every branch, product 205 takes branch 0's 50 and product 201 branch 9's 4. Product 203
    // has only a deleted row, so sale 5006 stays out.
    EXPECT_EQ(every.at("3:5008"), "50");
    EXPECT_EQ(every.at("3:5004"), "4");
    EXPECT_EQ(every.count("3:5006"), 0u);
}

TEST_F(SalesStatementChoiceTest, OfSeveralCandidateRowsTodaysStatementKeepsTheLowestIds) {
    db::Query q(database().connection());
    q.setSql(BuildSalesQueryForBranchList(request, "3,5,7", false, false));
    q.open();
    std::map<std::string, std::map<std::string, std::string>> bySale;
    for (; !q.eof(); q.next())
        for (const char* column : {"filial_id", "num_receita", "nom_cli", "cod_closeup"})
            bySale[q.field("numlanc").asString()][column] = q.field(column).isNull() ? "NULL" : q.field(column).asString();
    // Sale 5007 has prescriptions R-A and R-B, and R-A is expected; the buyer is Comprador A, so
    // the deleted buyer row is passed over.
    EXPECT_EQ(bySale.at("5007")["num_receita"], "R-A");
    EXPECT_EQ(bySale.at("5007")["nom_cli"], "Comprador A");
    EXPECT_EQ(bySale.at("5009")["filial_id"], "3");  // movement 9 of branch 3, not 10 of branch 5
    // Branch 5 has two layout rows, 55 and 56, and 55 is expected.
    EXPECT_EQ(bySale.at("5002")["cod_closeup"], "55");
    EXPECT_EQ(bySale.at("5003")["cod_closeup"], "NULL");  // branch 9 has no settings
    EXPECT_EQ(bySale.at("5001")["num_receita"], "NULL");  // its only prescription is deleted
}

TEST(SalesQueryText, PiecesInOrder) {
    ExportRequest request;
    // A default request is enough, since only the text is checked.
    std::string sql = BuildSalesQueryForBranchList(request, "3,5", false, false);
    const char* pieces[] = {"SELECT movment.filial_id, movment.produto_id",
                            " FROM (SELECT STRAIGHT_JOIN MIN(movment.movment_id) AS movment_id",
                            " FROM movment JOIN produto", " JOIN grupo", " JOIN fabricantes",
                            " JOIN filial ON (movment.filial_id",
                            " JOIN (SELECT estoque_minimo.produto_id, MIN(estoque_minimo.estoque) AS estoque FROM "
                            "(SELECT produto_id, MIN(filial_id) AS filial_id FROM estoque_minimo WHERE apagado = \"N\" "
                            "AND filial_id IN (3,5) GROUP BY produto_id) AS estoque_filial",
                            " WHERE movment.apagado", "movment.oper in (2, 3)", "BETWEEN", "movment.entrega",
                            "movment.dafilial_id IN (3,5)", "produto.apagado", "movment.cancelado = \"N\"",
                            " GROUP BY movment.numlanc, movment.produto_id) AS venda",
                            " STRAIGHT_JOIN movment ON (movment.movment_id = venda.movment_id)",
                            " LEFT JOIN venda_receita", " JOIN produto", " JOIN grupo", " JOIN fabricantes",
                            " JOIN filial ON (movment.filial_id", " LEFT JOIN medico", " LEFT JOIN (SELECT filial_id",
                            " LEFT JOIN filial_config_layout", " LEFT JOIN medico_enderecos", " LEFT JOIN clientes",
                            " LEFT JOIN venda_sngpc", " LEFT JOIN empresa", " UNION ALL SELECT receitas_crm.filial_id",
                            " GROUP BY receitas_crm.numlanc, receitas_crm.produto_id"};
    // Each piece is searched from where the previous piece was found, so the pieces must occur in
    // this order; the search restarts at the match itself, not after it.
    std::size_t at = 0;
    for (const char* piece : pieces) {
        std::size_t found = sql.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece;
        at = found;
    }
    // With grouping by branch, the movement part also groups on a return flag: S for a cancelled
    // line with a negative quantity, N otherwise.
    EXPECT_NE(BuildSalesQueryForBranch(request, 3, true, false)
                  .find(" GROUP BY movment.filial_id, movment.numlanc, movment.produto_id, IF(movment.cancelado = "
                        "\"S\" AND movment.quanti_uni < 0, \"S\", \"N\")) AS venda"),
              std::string::npos);
}

TEST(SalesQueryText, BranchListsMustBeWholeNumbers) {
    ExportRequest request;
    // The rejected lists cover empty text, stray or doubled commas, spaces, non-digits and a minus
    // sign.
    for (const char* bad : {"", "3,", ",3", "3,,5", "3 ,5", "3;DROP TABLE filial", "3) OR (1=1", "-1", "3,5 "})
        EXPECT_THROW(BuildSalesQueryForBranchList(request, bad, false, false), std::invalid_argument) << bad;
    EXPECT_NO_THROW(BuildSalesQueryForBranchList(request, "3,5,12", false, false));
    // JoinBranchIds produces the same comma-separated form that the branch-list builder accepts.
    EXPECT_EQ(JoinBranchIds({3, 5, 12}), "3,5,12");
}

}  // namespace
