#include <gtest/gtest.h>

#include <chrono>

#include "base/encoding.h"
#include "base/errors.h"
#include "db/connection.h"
#include "db/query.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

TEST(SplitHostPort, HostWithAndWithoutPort) {
    std::string host;
    unsigned port;
    ASSERT_TRUE(db::SplitHostPort("", 3306, host, port));
    EXPECT_EQ(host, "");
    EXPECT_EQ(port, 3306u);
    ASSERT_TRUE(db::SplitHostPort("servidor", 3306, host, port));
    EXPECT_EQ(host, "servidor");
    ASSERT_TRUE(db::SplitHostPort(" 127.0.0.1:33071 ", 3306, host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 33071u);
    ASSERT_TRUE(db::SplitHostPort("[::1]:3307", 3306, host, port));
    EXPECT_EQ(host, "::1");
    EXPECT_EQ(port, 3307u);
    ASSERT_TRUE(db::SplitHostPort("::1", 3306, host, port));
    EXPECT_EQ(host, "::1");
    EXPECT_FALSE(db::SplitHostPort("host:porta", 3306, host, port));
    EXPECT_FALSE(db::SplitHostPort("host:70000", 3306, host, port));
}

class ConnectionTest : public test::DatabaseTest {};

TEST_F(ConnectionTest, SessionAcceptsTheErpsStatements) {
    db::Connection c;
    c.open(database().params());
    db::Query q(c);
    // Double-quoted strings and columns outside the GROUP BY must work.
    q.setSql("select \"S\" as marca, grupo_id, descricao from grupo group by apagado");
    EXPECT_NO_THROW(q.open());
    q.setSql("select @@SESSION.sql_mode");
    q.open();
    std::string mode = q.field(0).asString();
    EXPECT_EQ(mode.find("ONLY_FULL_GROUP_BY"), std::string::npos);
    EXPECT_EQ(mode.find("ANSI_QUOTES"), std::string::npos);
    q.setSql("select @@character_set_client, @@character_set_results");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "latin1");
    EXPECT_EQ(q.field(1).asString(), "latin1");
}

TEST_F(ConnectionTest, ServerSqlModeWithTheForbiddenOptionsIsCleared) {
    db::Connection admin;
    admin.open(database().params());
    db::Query global(admin);
    global.setSql("select @@GLOBAL.sql_mode");
    global.open();
    const std::string previous = global.field(0).asString();
    global.close();
    auto restore = [&] { admin.execute("SET GLOBAL sql_mode = '" + admin.escape(previous) + "'"); };
    admin.execute("SET GLOBAL sql_mode = 'ONLY_FULL_GROUP_BY,ANSI_QUOTES,STRICT_TRANS_TABLES'");
    db::Connection c;
    try {
        c.open(database().params());
    } catch (...) {
        restore();
        throw;
    }
    restore();
    db::Query q(c);
    q.setSql("select @@SESSION.sql_mode");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "STRICT_TRANS_TABLES");
}

TEST_F(ConnectionTest, BytesAndEscapingSurviveTheRoundTrip) {
    db::Connection c;
    c.open(database().params());
    const std::string name = "Conceição \"aspas\" 'simples' \\ barra €"_w;
    c.execute("insert into cidade (cidade_id, nome_cidade) values (9001, " + c.quote(name) + ")");
    db::Query q(c);
    q.setSql("select nome_cidade, hex(nome_cidade) as h from cidade where cidade_id = 9001");
    q.open();
    EXPECT_EQ(q.field("NOME_CIDADE").asString(), name);
    // ã is the single byte E3 in the table, not UTF-8.
    EXPECT_NE(q.field("h").asString().find("E3"), std::string::npos);
}

TEST_F(ConnectionTest, FailuresCarryTheServersText) {
    db::ConnectionParams p = database().params();
    p.password = "errada";
    try {
        db::Connection c;
        c.open(p);
        FAIL() << "connected with a wrong password";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Access denied"), std::string::npos) << e.what();
    }
    p = database().params();
    p.database = "nao_existe_kel";
    EXPECT_THROW(db::Connection().open(p), DatabaseError);
    db::Connection c;
    c.open(database().params());
    try {
        c.execute("selec 1");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("SQL syntax"), std::string::npos) << e.what();
        EXPECT_EQ(e.code(), 1064u);
    }
}

namespace {

// The idle time after which a session is checked, for one test.
struct IdleCheckAfter {
    explicit IdleCheckAfter(std::chrono::milliseconds idle) : saved(db::Connection::idleCheckAfter()) {
        db::Connection::setIdleCheckAfter(idle);
    }
    ~IdleCheckAfter() { db::Connection::setIdleCheckAfter(saved); }
    std::chrono::milliseconds saved;
};

std::int64_t SessionValue(db::Connection& c, const std::string& expression) {
    db::Query q(c);
    q.setSql("select " + expression);
    q.open();
    return q.field(0).asInt64();
}

}  // namespace

TEST_F(ConnectionTest, ASessionTheServerEndedIsReopenedWithItsSetupBeforeTheNextStatement) {
    // Idle long enough to be checked (every statement here), or not idle at
    // all: then the failed statement makes the next one check.
    for (auto idle : {std::chrono::milliseconds(0), std::chrono::milliseconds(3600000)}) {
        SCOPED_TRACE(idle.count());
        IdleCheckAfter check(idle);
        db::ConnectionParams params = database().params();
        params.sessionSetup = {"SET SESSION net_write_timeout = 1234"};
        db::Connection c;
        c.open(params);
        const std::int64_t first = SessionValue(c, "connection_id()");
        ASSERT_EQ(database().killSessions(), 1);

        if (idle.count() > 0) EXPECT_THROW(SessionValue(c, "1"), DatabaseError);
        EXPECT_NE(SessionValue(c, "connection_id()"), first);
        EXPECT_EQ(SessionValue(c, "@@SESSION.net_write_timeout"), 1234) << "the setup runs again";
        db::Query mode(c);
        mode.setSql("select @@SESSION.sql_mode");
        mode.open();
        EXPECT_EQ(mode.field(0).asString().find("ONLY_FULL_GROUP_BY"), std::string::npos);
        EXPECT_NO_THROW(c.execute("insert into cidade (cidade_id, nome_cidade) values (9100, 'x')"));
        c.execute("delete from cidade where cidade_id = 9100");
    }
}

TEST_F(ConnectionTest, OnlyADroppedSessionIsReopened) {
    IdleCheckAfter check(std::chrono::milliseconds(0));
    db::Connection c;
    EXPECT_FALSE(c.reopenIfDropped()) << "never opened";
    c.open(database().params());
    const std::int64_t id = SessionValue(c, "connection_id()");
    EXPECT_FALSE(c.reopenIfDropped()) << "alive";
    EXPECT_EQ(SessionValue(c, "connection_id()"), id);
    database().killSessions();
    EXPECT_TRUE(c.reopenIfDropped());
    EXPECT_FALSE(c.reopenIfDropped());

    // Closed by the program: it stays closed.
    c.close();
    EXPECT_FALSE(c.reopenIfDropped());
    EXPECT_THROW(c.execute("select 1"), DatabaseError);
    EXPECT_FALSE(c.isOpen());
}

TEST(ConnectionUnreachable, RefusedPortFailsQuickly) {
    db::ConnectionParams p;
    p.host = "127.0.0.1";
    p.port = 1;  // nothing listens there
    EXPECT_THROW(db::Connection().open(p), DatabaseError);
}
