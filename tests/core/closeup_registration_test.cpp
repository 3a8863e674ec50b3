/*
 * Checks the Close-Up registration helpers. LoadCloseUpRegistration turns each valid, non-office
 * branch into rows holding its Close-Up codes, with a code-0 placeholder where the branch has
 * none. IsCloseUpRowConsistent and CloseUpGridIsConsistent decide whether rows may be saved.
 * SaveCloseUpRegistration refuses inconsistent rows and otherwise rewrites the existing
 * configuration rows and inserts new ones, all or nothing. The table() dump is compared with the
 * fixture text to see exactly what each call wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_module.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "db/query.h"
#include "registration/closeup_registration.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// Branch 1 has one Close-Up row (10), 2 has two (20, 21), 3 only a deleted
// one and an IMS one (so none), 4 fails the check digits, 5 carries the
// short 8-digit number, 6 has no row at all, 7 is an office.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, apagado, escritorio) values
  (1, 'Matriz', '11.222.333/0001-81', 'N', 'N'),
  (2, 'Loja Dois', '11444777000161', 'N', 'N'),
  (3, 'Loja Três', '22333444000181', 'N', 'N'),
  (4, 'CNPJ errado', '22333444000182', 'N', 'N'),
  (5, 'Curta', '1234567-4', 'N', 'N'),
  (6, 'Nova', '33444555000181', 'N', 'N'),
  (7, 'Escritório', '44555666000181', 'N', 'S');
insert into filial_config_layout
  (filial_config_layout_id, filial_id, cod_closeup, cod_ims, apagado, dtcadastro, dtalteracao, lojas_leram) values
  (10, 1, 501, NULL, 'N', '2020-01-01 08:00:00', '2020-01-01 08:00:00', 'z'),
  (20, 2, 502, NULL, 'N', '2020-01-01 08:00:00', '2020-01-01 08:00:00', 'z'),
  (21, 2, 503, NULL, 'N', '2020-01-01 08:00:00', '2020-01-01 08:00:00', 'z'),
  (30, 3, 999, 77, 'N', '2020-01-01 08:00:00', '2020-01-01 08:00:00', 'z'),
  (31, 3, 888, NULL, 'S', '2020-01-01 08:00:00', '2020-01-01 08:00:00', 'z'),
  (40, 4, 504, NULL, 'N', '2020-01-01 08:00:00', '2020-01-01 08:00:00', 'z')
)";

class CloseUpRegistrationTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Unlike the export suite, this truncates and reloads the fixture before every test, since
        // saves change the table.
        database().truncateAll();
        database().exec(kFixture);
        // Makes branch 1 the head office for this module.
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=1\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
    }

    // The Close-Up configuration rows, one "id:branch:code:ims:apagado:
    // lojas_leram:changed" entry each, "now" for a date within the last
    // minute.
    std::string table() {
        // Dates from the last minute print as "now", so expectations do not depend on the clock;
        // the last column is 1 while dtcadastro equals dtalteracao.
        db::Query q(database().connection());
        q.setSql(
            "select filial_config_layout_id, filial_id, cod_closeup, ifnull(cod_ims, '-'), apagado, lojas_leram, "
            "if(dtalteracao > now() - interval 1 minute, 'now', dtalteracao), "
            "if(dtcadastro > now() - interval 1 minute, 'now', dtcadastro), dtcadastro = dtalteracao "
            "from filial_config_layout order by filial_config_layout_id");
        q.open();
        std::string out;
        for (; !q.eof(); q.next()) {
            for (int i = 0; i < q.columnCount(); ++i) out += q.field(i).asString() + (i + 1 < q.columnCount() ? ":" : "");
            out += "\n";
        }
        return out;
    }

    // The load orders by branch only; two rows of one branch come in the
    // server's order, so the tests put them in key order.
    static std::vector<CloseUpRegistrationRow> inConfigOrder(std::vector<CloseUpRegistrationRow> rows) {
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.filialId != b.filialId ? a.filialId < b.filialId : a.filialConfigLayoutId < b.filialConfigLayoutId;
        });
        return rows;
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

// Holds the fixture as table() prints it; every check that nothing was written compares against
// this.
const char* kUntouched =
    "10:1:501:-:N:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
    "20:2:502:-:N:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
    "21:2:503:-:N:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
    "30:3:999:77:N:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
    "31:3:888:-:S:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
    "40:4:504:-:N:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n";

TEST_F(CloseUpRegistrationTest, LoadListsEveryCloseUpRowOfTheValidBranches) {
    // Branch 4 (bad check digits) and office 7 are absent; branches 3, 5 and 6 get one placeholder
    // each, with code 0 and configuration id 0.
    auto rows = inConfigOrder(LoadCloseUpRegistration(*dm));
    struct Expected {
        int id;
        int codigo;
        const char* filial;
        const char* cnpj;
        int configId;
    };
    const Expected expected[] = {
        {1, 501, "1 - Matriz", "11222333000181", 10},
        {2, 502, "2 - Loja Dois", "11444777000161", 20},
        {2, 503, "2 - Loja Dois", "11444777000161", 21},
        {3, 0, "3 - Loja Três", "22333444000181", 0},  // its rows are deleted or IMS ones
        {5, 0, "5 - Curta", "12345674", 0},
        {6, 0, "6 - Nova", "33444555000181", 0},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].filialId, expected[i].id);
        EXPECT_EQ(rows[i].codigo, expected[i].codigo);
        // The label is "id - name" in CP-1252, and the CNPJ comes back as digits only, so
        // "1234567-4" gives "12345674".
        EXPECT_EQ(cp1252ToUtf8(rows[i].filial), expected[i].filial);
        EXPECT_EQ(rows[i].cnpj, expected[i].cnpj);
        EXPECT_EQ(rows[i].filialConfigLayoutId, expected[i].configId);
    }
    EXPECT_EQ(table(), kUntouched) << "loading writes nothing, not even for the invalid CNPJ";
    // Loading leaves the oTemp query closed.
    EXPECT_FALSE(dm->oTemp.isOpen());
}

TEST_F(CloseUpRegistrationTest, OneRuleForSavingAndDrawing) {
    struct Case {
        const char* what;
        RegistrationCode codigo;
        const char* filial;
        const char* cnpj;
        bool consistent;
    };
    const Case cases[] = {
        {"complete", 12, "1 - Matriz", "11222333000181", true},
        {"code 0", 0, "1 - Matriz", "11222333000181", false},
        {"code cleared", std::nullopt, "1 - Matriz", "11222333000181", false},
        {"8-digit number", 12, "1 - Matriz", "12345674", false},
        {"no CNPJ", 12, "1 - Matriz", " ", false},
        {"blank label", 12, "  ", "11222333000181", false},
    };
    // A code of 0 or none, an 8-digit number, a blank CNPJ or a blank label each make a row
    // inconsistent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseUpRegistrationRow row{c.codigo, c.filial, 1, c.cnpj, 10};
        EXPECT_EQ(IsCloseUpRowConsistent(row), c.consistent);
        // The case row sits beside a consistent row of branch 2, so the grid verdict follows the
        // case row alone.
        EXPECT_EQ(CloseUpGridIsConsistent({CloseUpRegistrationRow{3, "2 - B", 2, "11444777000161", 0}, row}),
                  c.consistent);
    }
}

TEST_F(CloseUpRegistrationTest, CodeZeroIsRefusedWithTheInformationIcon) {
    // The loaded rows include placeholders with code 0, so the save is refused before any write.
    auto rows = LoadCloseUpRegistration(*dm);
    EXPECT_EQ(SaveCloseUpRegistration(*dm, rows), RegistrationSave::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messageTexts()[0], "Existem divergências no cadastro do Close-Up.");
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Information);
    EXPECT_EQ(ui.messages[0].caption, "Atenção"_w);
    EXPECT_EQ(table(), kUntouched);
    // An empty grid is reported as NothingToSave.
    EXPECT_EQ(SaveCloseUpRegistration(*dm, {}), RegistrationSave::NothingToSave);
}

TEST_F(CloseUpRegistrationTest, SaveUpdatesEveryRowAndInsertsTheMissingOnes) {
    // Gives branch 5 a full CNPJ, since its 8-digit number would make its row inconsistent.
    database().exec("update filial set cgc = '55666777000181' where filial_id = 5");
    auto rows = inConfigOrder(LoadCloseUpRegistration(*dm));
    ASSERT_EQ(rows.size(), 6u);
    ASSERT_EQ(rows[2].filialConfigLayoutId, 21);
    // Index 2 is branch 2's second row (id 21), changed alone; indices 3 to 5 are the placeholders
    // of branches 3, 5 and 6.
    rows[2].codigo = 513;  // the second row of branch 2 on its own
    rows[3].codigo = 600;
    rows[4].codigo = 601;
    rows[5].codigo = 602;
    // With codFisica 36, the saved rows get lojas_leram "@".
    dm->request.codFisica = 36;
    ASSERT_EQ(SaveCloseUpRegistration(*dm, rows), RegistrationSave::Saved);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messageTexts()[0], "Dados salvo com sucesso!!!");
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Information);
    EXPECT_EQ(ui.messages[0].caption, "Atenção"_w);
    // Rows 10, 20 and 21 are rewritten with a new dtalteracao, so created no longer equals changed
    // (0). Rows 30, 31 and 40 (IMS, deleted, branch 4) are untouched, and the new rows take ids 41
    // to 43.
    EXPECT_EQ(table(),
              "10:1:501:-:N:@:now:2020-01-01 08:00:00:0\n"  // unchanged code, rewritten all the same
              "20:2:502:-:N:@:now:2020-01-01 08:00:00:0\n"
              "21:2:513:-:N:@:now:2020-01-01 08:00:00:0\n"
              "30:3:999:77:N:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
              "31:3:888:-:S:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
              "40:4:504:-:N:z:2020-01-01 08:00:00:2020-01-01 08:00:00:1\n"
              "41:3:600:-:N:@:now:now:1\n"  // both dates the same server time
              "42:5:601:-:N:@:now:now:1\n"
              "43:6:602:-:N:@:now:now:1\n");

    ui.messages.clear();
    // Not sorted here, because index 3 is branch 3 whatever order branch 2's two rows come in.
    auto again = LoadCloseUpRegistration(*dm);
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[3].filialConfigLayoutId, 41) << "the new row is the branch's Close-Up row from now on";
    EXPECT_EQ(again[3].codigo, 600);
}

TEST_F(CloseUpRegistrationTest, NothingIsWrittenWhenTheSaveFails) {
    database().exec("update filial set cgc = '55666777000181' where filial_id = 5");
    auto rows = LoadCloseUpRegistration(*dm);
    // With branch 5's CNPJ completed above and code 700 on every row, the grid passes the
    // consistency check.
    for (auto& row : rows) row.codigo = 700;

    // codFisica 80 has no lojas_leram value, so the save throws a runtime_error before writing.
    dm->request.codFisica = 80;
    try {
        SaveCloseUpRegistration(*dm, rows);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(cp1252ToUtf8(e.what()), "O filial_id 80 não pode ser convertido para um \"lojas_leram\" válido");
    }
    EXPECT_EQ(table(), kUntouched);

    dm->request.codFisica = 1;
    // A trigger rejects the insert for branch 6, the last of the writes.
    database().connection().execute(
        "CREATE TRIGGER fcl_recusa BEFORE INSERT ON filial_config_layout FOR EACH ROW "
        "IF NEW.filial_id = 6 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'filial 6 recusada'; END IF");
    // EXPECT_THROW rather than ASSERT, so the next line still drops the trigger; truncating the
    // table between tests would not remove it.
    EXPECT_THROW(SaveCloseUpRegistration(*dm, rows), DatabaseError);
    database().connection().execute("DROP TRIGGER fcl_recusa");
    EXPECT_EQ(table(), kUntouched) << "three updates and two inserts came before the failing insert";
    // Failures arrive as exceptions, with no message shown.
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
