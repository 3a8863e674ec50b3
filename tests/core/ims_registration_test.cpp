/*
 * Tests how the per-branch IMS registration grid is loaded, validated and saved, against a fixture
 * of nine branches. SetUp rebuilds the filial table before every test, writes a system ini with
 * CodFisica 10 and creates a DataModule over that folder. The column helper reads one filial
 * column back in filial_id order, so a test can compare the table before and after a call.
 * consistentGrid loads the grid and patches each row so that a save is accepted; each save test
 * then breaks one row, changes the request or adds a trigger. The save tests cover refusal, a full
 * rewrite, an early error from CodFisica and a rollback after a failed update.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_module.h"
#include "base/encoding.h"
#include "base/errors.h"
#include "db/query.h"
#include "registration/ims_registration.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// 1, 2 and 5 are listed (2 with its role typed in lower case and no code, 5
// with the short 8-digit number, which passes the check digits but is no
// CNPJ); 3 and 4 fail the check digits; 8 and 9 fail them with a CNPJ that
// would rewrite the statement if it were pasted in; 6 is deleted, 7 an office.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, codigo_ims, loja_padrao_ims, apagado, escritorio) values
  (1, 'Matriz', '11.222.333/0001-81', 101, 'S', 'N', 'N'),
  (2, 'Loja São José', '11444777000161', NULL, 's', 'N', 'N'),
  (3, 'CNPJ errado', '11.222.333/0001-82', 103, 'N', 'N', 'N'),
  (4, 'Sem CNPJ', NULL, 104, 'N', 'N', 'N'),
  (5, 'Curto', '1234567-4', 105, 'N', 'N', 'N'),
  (6, 'Apagada', '22333444000181', 106, 'N', 'S', 'N'),
  (7, 'Escritório', '33444555000181', 107, 'N', 'N', 'S'),
  (8, 'Aspas', 'x" or 1 or "', 108, 'N', 'N', 'N'),
  (9, 'Barra', '12\\', 109, 'N', 'N', 'N')
)";

class ImsRegistrationTest : public test::DatabaseTest {
protected:
    // The fixture is truncated and reloaded before every test rather than once per suite, because
    // Load writes 'P' into some roles and Save rewrites codes and roles, and each test must start
    // from the same nine rows.
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().truncateAll();
        database().exec(kFixture);
        // Save derives the lojas_leram value from this CodFisica; with 10 the save test expects
        // 'A' on each listed branch. The CodFisica test sets 80 on the request instead.
        database().writeSystemIni(dir.path(), "[FilialMatriz]\r\nCodFisica=10\r\n");
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
    }

    // One column of every branch in filial_id order, NULL as "-".
    std::string column(const std::string& name) {
        db::Query q(database().connection());
        // The name is pasted into the SQL, so a caller can pass an expression such as the concat
        // used in the rollback test.
        q.setSql("select " + name + " from filial order by filial_id");
        q.open();
        std::string out;
        // NULL becomes '-' and each value is followed by '|', so nine branches give a string such
        // as 'S|s|N|N|N|N|N|N|N|', trailing bar included.
        for (; !q.eof(); q.next()) out += (q.field(0).isNull() ? std::string("-") : q.field(0).asString()) + "|";
        return out;
    }

    // The loaded grid, with every row made consistent.
    std::vector<ImsRegistrationRow> consistentGrid() {
        auto rows = LoadImsRegistration(*dm);
        for (auto& row : rows) {
            // A missing or zero code makes a row inconsistent, so it is replaced with 900 plus the
            // id: branch 2 gets 902, which the save test expects. Any CNPJ that isn't 14 digits
            // long, such as branch 5's '12345674', is replaced with one that passes the check.
            if (!row.codigo || *row.codigo == 0) row.codigo = 900 + row.filialId;
            if (row.cnpj.size() != 14) row.cnpj = "55666777000181";
        }
        return rows;
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

// Load lists only branches 1, 2 and 5, in id order. As a side effect it writes 'P' into
// loja_padrao_ims of branches 3, 4, 8 and 9, the ones failing the check digits, and leaves
// codigo_ims untouched.
TEST_F(ImsRegistrationTest, LoadListsValidBranchesAndMarksTheOthersNotTakingPart) {
    const std::string rolesBefore = column("loja_padrao_ims");
    auto rows = LoadImsRegistration(*dm);
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        int id;
        std::optional<int> codigo;
        const char* filial;
        const char* cnpj;
        const char* padrao;
    };
    const Expected expected[] = {
        {1, 101, "1 - Matriz", "11222333000181", "S"},
        {2, 0, "2 - Loja São José", "11444777000161", "S"},  // NULL code reads 0; "s" stored as "S"
        {5, 105, "5 - Curto", "12345674", "N"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(rows[i].filialId, expected[i].id);
        EXPECT_EQ(rows[i].codigo, expected[i].codigo);
        EXPECT_EQ(rows[i].filial, utf8ToCp1252(expected[i].filial));
        EXPECT_EQ(rows[i].cnpj, expected[i].cnpj);
        EXPECT_EQ(rows[i].padrao, expected[i].padrao);
    }
    // This read was taken before Load, so it shows the fixture's roles, with branch 2 still in
    // lower case.
    EXPECT_EQ(rolesBefore, "S|s|N|N|N|N|N|N|N|");
    EXPECT_EQ(column("loja_padrao_ims"), "S|s|P|P|N|N|N|P|P|")
        << "only the branches failing the check digits change, quotes and backslashes included";
    EXPECT_EQ(column("codigo_ims"), "101|-|103|104|105|106|107|108|109|");
    EXPECT_FALSE(dm->oTemp.isOpen());
    // Seven is the nine branches less the deleted branch 6 and the office 7.
    EXPECT_EQ(ui.breaths, 7) << "the window repaints after every branch read";
}

// The label is the id, ' - ' and the name, cut to 50 characters: 10 digits and 3 separator
// characters leave 37 of the name's 41, so 's SA' is dropped.
TEST_F(ImsRegistrationTest, LabelIsCutToFiftyCharacters) {
    database().exec("insert into filial (filial_id, nome, cgc) values "
                    "(1234567890, 'Drogaria de Nome Muito Comprido Demais SA', '22333444000181')");
    auto rows = LoadImsRegistration(*dm);
    ASSERT_EQ(rows.back().filialId, 1234567890);
    EXPECT_EQ(rows.back().filial, "1234567890 - Drogaria de Nome Muito Comprido Demai");
    EXPECT_EQ(rows.back().filial.size(), 50u);
}

// IsImsRowConsistent decides saving and IsImsRowDrawnConsistent how the row is drawn. They agree
// on the code and the CNPJ: a code of 0 or cleared, or a CNPJ that isn't 14 digits, fails both,
// and a negative code passes both. They differ only on the role: a letter other than S, N or P, in
// either case, blocks saving yet still draws as consistent, while an empty or blank role fails
// both.
TEST_F(ImsRegistrationTest, SaveAndDrawingRulesDifferOnlyInTheRole) {
    struct Case {
        const char* what;
        RegistrationCode codigo;
        const char* cnpj;
        const char* padrao;
        bool saves;
        bool drawnConsistent;
    };
    const Case cases[] = {
        {"complete", 7, "11222333000181", "N", true, true},
        {"lower-case role", 7, "11222333000181", "p", true, true},
        {"other letter", 7, "11222333000181", "X", false, true},
        {"no role", 7, "11222333000181", "", false, false},
        {"blank role", 7, "11222333000181", " ", false, false},
        {"code 0", 0, "11222333000181", "S", false, false},
        {"code cleared", std::nullopt, "11222333000181", "S", false, false},
        {"negative code", -3, "11222333000181", "S", true, true},
        {"8-digit number", 7, "12345674", "S", false, false},
        {"no CNPJ", 7, "", "S", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImsRegistrationRow row{c.codigo, "1 - Matriz", 1, c.cnpj, c.padrao};
        EXPECT_EQ(IsImsRowConsistent(row), c.saves);
        EXPECT_EQ(IsImsRowDrawnConsistent(row), c.drawnConsistent);
        // The case is paired with a row known to be good, showing that one bad row makes the whole
        // grid inconsistent.
        EXPECT_EQ(ImsGridIsConsistent({ImsRegistrationRow{7, "2 - B", 2, "11444777000161", "S"}, row}), c.saves);
    }
    EXPECT_TRUE(ImsGridIsConsistent({}));
    // Per these checks, the stored role is the first character upper-cased, so 'nx' becomes 'N',
    // and an empty role stays empty.
    EXPECT_EQ(ImsPadraoAsStored("s"), "S");
    EXPECT_EQ(ImsPadraoAsStored("nx"), "N");
    EXPECT_EQ(ImsPadraoAsStored(""), "");
}

// Each breakage on its own (code 0, an unknown role or an 8-digit number) makes Save return
// Refused with exactly one warning, and neither codigo_ims nor lojas_leram changes. An empty grid
// gives NothingToSave instead.
TEST_F(ImsRegistrationTest, InconsistentGridIsRefusedWithTheWarningAndNothingWritten) {
    auto rows = consistentGrid();
    const std::string codesBefore = column("codigo_ims"), lojasBefore = column("lojas_leram");
    for (auto broken : {0, 1, 2}) {
        SCOPED_TRACE(broken);
        // Each pass works on a fresh copy, so exactly one row is broken at a time.
        auto grid = rows;
        if (broken == 0) grid[1].codigo = 0;
        if (broken == 1) grid[2].padrao = "X";
        if (broken == 2) grid[0].cnpj = "12345674";
        ui.messages.clear();
        EXPECT_EQ(SaveImsRegistration(*dm, grid), RegistrationSave::Refused);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messageTexts()[0], "Existem divergências no cadastro do IMS.");
        EXPECT_EQ(ui.messages[0].kind, AlertKind::Warning);
        EXPECT_EQ(ui.messages[0].caption, "Atenção"_w);
    }
    EXPECT_EQ(column("codigo_ims"), codesBefore);
    EXPECT_EQ(column("lojas_leram"), lojasBefore);
    EXPECT_EQ(SaveImsRegistration(*dm, {}), RegistrationSave::NothingToSave);
}

// Every listed row is written, not only the changed ones: branch 2 keeps its role but is rewritten
// as 'S' with code 902, branch 1 becomes 'N' and branch 5 'P'. lojas_leram gets 'A' on 1, 2 and 5
// only.
TEST_F(ImsRegistrationTest, SaveRewritesEveryListedBranch) {
    auto rows = consistentGrid();
    rows[0].padrao = ImsPadraoAsStored("n");
    rows[2].padrao = "P";
    ASSERT_EQ(SaveImsRegistration(*dm, rows), RegistrationSave::Saved);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messageTexts()[0], "Dados salvo com sucesso!!!");
    EXPECT_EQ(ui.messages[0].kind, AlertKind::Information);
    EXPECT_EQ(ui.messages[0].caption, "Atenção"_w);
    EXPECT_EQ(column("codigo_ims"), "101|902|103|104|105|106|107|108|109|");
    EXPECT_EQ(column("loja_padrao_ims"), "N|S|P|P|P|N|N|P|P|") << "2 unchanged but rewritten upper-case";
    EXPECT_EQ(column("lojas_leram"), "A|A|-|-|A|-|-|-|-|") << "CodFisica 10, on every listed branch only";
}

// CodFisica 80 has no valid lojas_leram value, so Save throws runtime_error before any code is
// written and before any message is shown.
TEST_F(ImsRegistrationTest, CodFisicaWithoutCodeEndsTheSaveBeforeAnyWrite) {
    auto rows = consistentGrid();
    dm->request.codFisica = 80;
    try {
        SaveImsRegistration(*dm, rows);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(cp1252ToUtf8(e.what()), "O filial_id 80 não pode ser convertido para um \"lojas_leram\" válido");
    }
    EXPECT_EQ(column("codigo_ims"), "101|-|103|104|105|106|107|108|109|");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ImsRegistrationTest, FailureHalfWayLeavesTheTableAsItWas) {
    auto rows = consistentGrid();
    for (auto& row : rows) row.codigo = 555;
    // The trigger refuses only branch 5, the third listed row, so branches 1 and 2 have already
    // been updated when the save fails.
    database().connection().execute(
        "CREATE TRIGGER filial_recusa BEFORE UPDATE ON filial FOR EACH ROW "
        "IF NEW.filial_id = 5 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'filial 5 recusada'; END IF");
    const std::string before = column("concat(codigo_ims, loja_padrao_ims, ifnull(lojas_leram, ''))");
    EXPECT_THROW(SaveImsRegistration(*dm, rows), DatabaseError);
    // The trigger is dropped before the table is read again, so that the retry below is not
    // refused.
    database().connection().execute("DROP TRIGGER filial_recusa");
    EXPECT_EQ(column("concat(codigo_ims, loja_padrao_ims, ifnull(lojas_leram, ''))"), before)
        << "branches 1 and 2 were updated before 5 failed, and rolled back";
    EXPECT_TRUE(ui.messages.empty());

    // The retry on the same DataModule succeeds, which shows the failed save left its session
    // usable.
    ASSERT_EQ(SaveImsRegistration(*dm, rows), RegistrationSave::Saved) << "the session is usable afterwards";
    EXPECT_EQ(column("codigo_ims"), "555|555|103|104|555|106|107|108|109|");
}

}  // namespace
