#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/data_module.h"
#include "base/encoding.h"
#include "registration/ims_registration_check.h"
#include "scripted_interaction.h"
#include "temp_dir.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

namespace {

// Ordered by codigo_ims in the check: 0 (branch 4) comes before 5 and 30.
// Branches 6 to 9 are never reported: marked "P", a NULL role (the
// comparison with "P" leaves it out), a CNPJ failing the check digits and a
// deleted branch. 11 is an office.
const char* kFixture = R"(
insert into filial (filial_id, nome, cgc, codigo_ims, loja_padrao_ims, apagado, escritorio) values
  (1, 'Completa', '11.222.333/0001-81', 30, 'S', 'N', 'N'),
  (4, '', '11444777000161', 0, 'N', 'N', 'N'),
  (5, 'Curta', '1234567-4', 5, 'N', 'N', 'N'),
  (6, 'Fora', '22333444000181', NULL, 'P', 'N', 'N'),
  (7, 'Sem papel', '22333444000181', NULL, NULL, 'N', 'N'),
  (8, 'CNPJ errado', '22333444000182', NULL, 'N', 'N', 'N'),
  (9, 'Apagada', '22333444000181', NULL, 'N', 'S', 'N'),
  (11, 'Escritório', '22333444000181', NULL, 'N', 'N', 'S')
)";

class ImsRegistrationCheckTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().writeSystemIni(dir.path());
        dm = std::make_unique<DataModule>(dir.path(), ui);
        ASSERT_TRUE(dm->create());
    }

    test::TempDir dir;
    test::ScriptedInteraction ui;
    std::unique_ptr<DataModule> dm;
};

TEST_F(ImsRegistrationCheckTest, ReportsEachMissingPieceOfTheBranchesTakingPart) {
    struct Case {
        int branch;
        bool complete;
        const char* message;  // "~" when the message is left untouched
    };
    const Case cases[] = {
        {0, false,
         "Filial  sem código do IMS.\r\nFilial  sem nome cadastrado.\r\nFilial Curta sem CNPJ cadastrado.\r\n"},
        {4, false, "Filial  sem código do IMS.\r\nFilial  sem nome cadastrado.\r\n"},
        {5, false, "Filial Curta sem CNPJ cadastrado.\r\n"},
        {1, true, "~"},
        {6, true, "~"},
        {7, true, "~"},
        {8, true, "~"},
        {9, true, "~"},
        {11, true, "~"},
        {99, true, "~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branch);
        std::string message = "~";
        EXPECT_EQ(CheckImsRegistration(*dm, c.branch, message), c.complete);
        EXPECT_EQ(cp1252ToUtf8(message), c.message);
    }
    EXPECT_FALSE(dm->oTemp.isOpen());
}

}  // namespace
