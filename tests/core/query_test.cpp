/*
 * Exercises db::Query against a seeded test database. It covers buffered and streaming opens,
 * reading columns by name or index through the typed Field accessors, local edits to fetched rows,
 * error handling and commands sent through execSql. Each test truncates every table in SetUp and
 * seeds its own rows, and every query uses the fixture's connection.
 */
#include <gtest/gtest.h>

#include "base/encoding.h"
#include "base/errors.h"
#include "db/query.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

class QueryTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        database().truncateAll();
        // Doctor 1 has an empty address and doctor 2 a NULL one with a NULL date, which lets the
        // tests tell NULL from empty. The CRM values give one non-number and one that fits only in
        // 64 bits.
        database().exec(R"(
insert into medico (MEDICO_ID, NOME, CRM, DTCADASTRO, ENDERECO) values (1, 'José', '12A', '2024-03-05 14:25:01', '');
insert into medico (MEDICO_ID, NOME, CRM, DTCADASTRO, ENDERECO) values (2, 'Ana', '9999999999', NULL, NULL);
insert into movment (movment_id, filial_id, produto_id, data_hora, quanti_uni, valor_tot, preco_unit, numlanc)
  values (10, 1, 5, '2024-03-05 08:00:00', 3, 12.5, 4.1666, '0000012345');
)");
    }
};

TEST_F(QueryTest, ColumnsByNameIgnoringCaseAndNullDistinctFromEmpty) {
    db::Query q(database().connection());
    // NOME is read back through its alias, and names match without regard to case, so medico_id
    // finds MEDICO_ID.
    q.setSql("select MEDICO_ID, NOME as nom_medico, ENDERECO, CRM from medico order by MEDICO_ID");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field("medico_id").asInteger(), 1);
    EXPECT_EQ(q.field("NOM_MEDICO").asString(), "José"_w);
    EXPECT_FALSE(q.field("endereco").isNull());
    EXPECT_EQ(q.field("endereco").asString(), "");
    q.next();
    // On a NULL field asString gives an empty string and asInteger gives 0; only isNull tells it
    // apart from the empty address of the first row.
    EXPECT_TRUE(q.field("endereco").isNull());
    EXPECT_EQ(q.field("endereco").asString(), "");
    EXPECT_EQ(q.field("endereco").asInteger(), 0);
    q.next();
    EXPECT_TRUE(q.eof());
    // findColumn reports a missing name with -1, while columnIndex raises DatabaseError for the
    // same name.
    EXPECT_EQ(q.findColumn("nao_existe"), -1);
    EXPECT_THROW(q.columnIndex("nao_existe"), DatabaseError);
}

TEST_F(QueryTest, TypedReadings) {
    db::Query q(database().connection());
    q.setSql("select quanti_uni, valor_tot, preco_unit, numlanc, data_hora, 12.5000 as dec_text, "
             "cast(3 as decimal(10,4)) as whole_dec, null as nothing from movment");
    q.open();
    EXPECT_EQ(q.field("quanti_uni").asString(), "3");
    // Decimals are shown with a comma and without trailing zeros: 12.5 reads as 12,5, and 3.0000
    // reads as 3.
    EXPECT_EQ(q.field("valor_tot").asString(), "12,5");
    EXPECT_EQ(q.field("whole_dec").asString(), "3");
    // asMoney keeps all four decimal places, so 4.1666 becomes 41666 units.
    EXPECT_EQ(q.field("valor_tot").asMoney(), Money::fromUnits(125000));
    EXPECT_EQ(q.field("preco_unit").asMoney(), Money::fromUnits(41666));
    EXPECT_EQ(q.field("numlanc").asString(), "0000012345");
    // Zero-padded text still converts to an integer, with the leading zeros dropped.
    EXPECT_EQ(q.field("numlanc").asInteger(), 12345);
    EXPECT_EQ(q.field("data_hora").asDateTime(), DateTime::fromDateTime(2024, 3, 5, 8, 0, 0));
    // Date-times read as text use day/month/year followed by the time; at exactly midnight, as in
    // the later 2024-01-01 select, only the date is shown.
    EXPECT_EQ(q.field("data_hora").asString(), "05/03/2024 08:00:00");
    EXPECT_EQ(q.field("valor_tot").asInteger(), 12);  // 12.5 rounds to even
    EXPECT_DOUBLE_EQ(q.field("preco_unit").asFloat(), 4.1666);
    EXPECT_TRUE(q.field("nothing").isNull());
    // A NULL column read as a date gives the default DateTime instead of throwing.
    EXPECT_EQ(q.field("nothing").asDateTime(), DateTime{});
}

TEST_F(QueryTest, ZeroAndNullDatesAndConversionErrors) {
    db::Query q(database().connection());
    q.setSql("select DTCADASTRO, CRM, NOME from medico order by MEDICO_ID");
    q.open();
    EXPECT_EQ(q.field("dtcadastro").asDateTime(), DateTime::fromDateTime(2024, 3, 5, 14, 25, 1));
    EXPECT_THROW(q.field("crm").asInteger(), ConversionError);   // "12A"
    // Non-date text read as a date raises ConversionError, just as non-numeric text read as an
    // integer does.
    EXPECT_THROW(q.field("nome").asDateTime(), ConversionError);
    q.next();
    EXPECT_EQ(q.field("dtcadastro").asDateTime(), DateTime{});
    EXPECT_THROW(q.field("crm").asInteger(), ConversionError);   // too big for 32 bits
    // asInt64 reads the same ten-digit value that overflows asInteger.
    EXPECT_EQ(q.field("crm").asInt64(), 9999999999LL);

    // A zero date that arrives as text maps to the default DateTime, the same value a NULL date
    // gives.
    q.setSql("select cast('0000-00-00' as char) as z, cast('2024-01-01 00:00:00' as datetime) as d");
    q.open();
    EXPECT_EQ(q.field("z").asDateTime(), DateTime{});
    EXPECT_EQ(q.field("d").asString(), "01/01/2024");
}

TEST_F(QueryTest, ErrorsLeaveTheQueryClosed) {
    db::Query q(database().connection());
    q.setSql("select * from tabela_que_nao_existe");
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError& e) {
        // The error text carries the name of the table that was not found.
        EXPECT_NE(std::string(e.what()).find("tabela_que_nao_existe"), std::string::npos);
    }
    // A failed open leaves the query closed and at eof, and reading a field then raises
    // DatabaseError.
    EXPECT_FALSE(q.isOpen());
    EXPECT_TRUE(q.eof());
    EXPECT_THROW(q.field(0), DatabaseError);
}

TEST_F(QueryTest, EditsStayInTheClientCopy) {
    db::Query q(database().connection());
    q.addLine("select MEDICO_ID, \"S\" as MARCADO from medico");
    q.addLine("order by MEDICO_ID");
    // addLine joins the lines with a newline and adds none at the end.
    EXPECT_EQ(q.sql(), "select MEDICO_ID, \"S\" as MARCADO from medico\norder by MEDICO_ID");
    q.open();
    q.next();
    // setValue changes only the fetched copy of the current row: the first row still shows S, and
    // row 1 (the second) shows N when moveTo comes back to it.
    q.setValue("marcado", std::string("N"));
    q.first();
    EXPECT_EQ(q.field("MARCADO").asString(), "S");
    q.moveTo(1);
    EXPECT_EQ(q.field("MARCADO").asString(), "N");
    // Passing nullopt stores NULL in the client copy.
    q.setValue("marcado", std::nullopt);
    EXPECT_TRUE(q.field("MARCADO").isNull());
}

TEST_F(QueryTest, StreamingWalksTheSameRows) {
    db::Query q(database().connection());
    q.setSql("select MEDICO_ID, NOME from medico order by MEDICO_ID");
    // A streaming open is walked the same way; recordCount is read only after the walk and equals
    // the rows seen.
    q.openStreaming();
    std::vector<int> ids;
    for (q.first(); !q.eof(); q.next()) ids.push_back(q.field("medico_id").asInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(q.recordCount(), 2);
    q.close();
    // The connection is free again.
    q.setSql("select count(*) from medico");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);

    // A streaming open with no rows reports empty and is already at eof.
    q.setSql("select MEDICO_ID from medico where 1 = 0");
    q.openStreaming();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
}

TEST_F(QueryTest, CommandsThroughExecSql) {
    db::Query q(database().connection());
    // The update is sent through execSql, and the read-back compares the raw bytes of the stored
    // name rather than UTF-8 text.
    q.setSql("update medico set NOME = 'Zé' where MEDICO_ID = 2"_w);
    q.execSql();
    q.setSql("select NOME from medico where MEDICO_ID = 2");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "Z\xE9");
}
