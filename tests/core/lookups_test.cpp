/*
 * Runs the lookup functions against a seeded database. EmpresaIsValid, CityName and
 * DefaultImsStore each take a Query the caller already built, and each is checked on rows that
 * exist and rows that don't.
 */
#include <gtest/gtest.h>

#include "base/encoding.h"
#include "data/lookups.h"
#include "db/query.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

class LookupsTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().truncateAll();
        // Company 3 differs from company 1's number only in its last digit, and company 2 has a
        // blank state. Branches 2 and 3 carry the default flag too, but one is deleted and the
        // other is an office.
        database().exec(R"(
insert into empresa (empresa_id, nome, cgc, estado) values (1, 'Boa', '11.222.333/0001-81', 'MG');
insert into empresa (empresa_id, nome, cgc, estado) values (2, 'Sem estado', '11222333000181', '  ');
insert into empresa (empresa_id, nome, cgc, estado) values (3, 'CNPJ ruim', '11222333000182', 'SP');
insert into cidade (cidade_id, nome_cidade) values (10, 'São Paulo');
insert into filial (filial_id, nome, apagado, escritorio, loja_padrao_ims) values
  (1, 'A', 'N', 'N', 'N'), (2, 'Apagada', 'S', 'N', 'S'), (3, 'Escr', 'N', 'S', 'S'), (4, 'Padrão', 'N', 'N', 'S');
)");
    }
};

TEST_F(LookupsTest, EmpresaIsValidNeedsRowCnpjAndState) {
    db::Query q(database().connection());
    EXPECT_TRUE(EmpresaIsValid(q, 1));
    EXPECT_FALSE(EmpresaIsValid(q, 2));
    EXPECT_FALSE(EmpresaIsValid(q, 3));
    EXPECT_FALSE(EmpresaIsValid(q, 99));
    // EmpresaIsValid leaves the query it was given closed, even after a lookup that found its row.
    EXPECT_FALSE(q.isOpen());
}

TEST_F(LookupsTest, CityNameAndDefaultImsStore) {
    db::Query q(database().connection());
    EXPECT_EQ(CityName(q, 10), "São Paulo"_w);
    EXPECT_EQ(CityName(q, 11), "");
    // Branches 2 and 3 are still flagged, yet once branch 4 is cleared the result is empty, so a
    // deleted or office branch is never chosen.
    EXPECT_EQ(DefaultImsStore(q), "4");
    database().exec("update filial set loja_padrao_ims = 'N' where filial_id = 4");
    EXPECT_EQ(DefaultImsStore(q), "");
}
