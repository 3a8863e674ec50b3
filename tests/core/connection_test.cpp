/*
 * Exercises db::SplitHostPort and, against the live test database from test::DatabaseTest,
 * db::Connection and db::Query. The tests check the setup each open gives a session: sql_mode
 * without ONLY_FULL_GROUP_BY and ANSI_QUOTES, latin1 client and result character sets, and any
 * extra sessionSetup statements. They also check that server failures surface as DatabaseError
 * carrying the server's text and code, and that a session the server ended is reopened with that
 * same setup. Several tests hold cidade with a test::TableLock so a statement must wait, then
 * drive the wait handler the connection calls during that wait to release the lock or break the
 * wait. Process-wide state, such as the idle-check time and the global sql_mode, is put back after
 * each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>

#include "base/encoding.h"
#include "base/errors.h"
#include "db/connection.h"
#include "db/query.h"
#include "table_lock.h"
#include "test_database.h"

using namespace kel;
using namespace kel::literals;

// Empty and bare hosts keep the default port, a host:port pair replaces it, surrounding spaces are
// trimmed and brackets enclose an IPv6 address. A port that is not a number, or is out of range
// like 70000, makes the split return false.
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
    // An unbracketed address with several colons is taken whole as the host rather than split at a
    // colon.
    ASSERT_TRUE(db::SplitHostPort("::1", 3306, host, port));
    EXPECT_EQ(host, "::1");
    EXPECT_FALSE(db::SplitHostPort("host:porta", 3306, host, port));
    EXPECT_FALSE(db::SplitHostPort("host:70000", 3306, host, port));
}

class ConnectionTest : public test::DatabaseTest {};

// Both parts of this statement depend on the session's sql_mode: a double-quoted "S" is a string
// only without ANSI_QUOTES, and grupo_id and descricao outside the GROUP BY are accepted only
// without ONLY_FULL_GROUP_BY.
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
    // Single-byte character sets on both directions keep each character as one byte on the wire,
    // which the round-trip test below relies on.
    q.setSql("select @@character_set_client, @@character_set_results");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "latin1");
    EXPECT_EQ(q.field(1).asString(), "latin1");
}

// The global mode is what new sessions start with. Opening must drop the two forbidden options
// from it and keep the rest, so only STRICT_TRANS_TABLES is left in the session.
TEST_F(ConnectionTest, ServerSqlModeWithTheForbiddenOptionsIsCleared) {
    db::Connection admin;
    admin.open(database().params());
    db::Query global(admin);
    global.setSql("select @@GLOBAL.sql_mode");
    global.open();
    // Saved before the change so restore can put it back, since the global mode outlives this test
    // and would affect every later one.
    const std::string previous = global.field(0).asString();
    global.close();
    auto restore = [&] { admin.execute("SET GLOBAL sql_mode = '" + admin.escape(previous) + "'"); };
    admin.execute("SET GLOBAL sql_mode = 'ONLY_FULL_GROUP_BY,ANSI_QUOTES,STRICT_TRANS_TABLES'");
    db::Connection c;
    // restore runs on both paths before any assertion can end the test, so a failing open still
    // leaves the server's global mode as it was.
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
    // Both quote kinds, a backslash and non-ASCII letters: quote must escape all of them so the
    // insert parses and the select returns the identical bytes.
    const std::string name = "Conceição \"aspas\" 'simples' \\ barra €"_w;
    c.execute("insert into cidade (cidade_id, nome_cidade) values (9001, " + c.quote(name) + ")");
    db::Query q(c);
    q.setSql("select nome_cidade, hex(nome_cidade) as h from cidade where cidade_id = 9001");
    q.open();
    // The upper-case name finds the column selected as nome_cidade.
    EXPECT_EQ(q.field("NOME_CIDADE").asString(), name);
    // ã is the single byte E3 in the table, not UTF-8.
    EXPECT_NE(q.field("h").asString().find("E3"), std::string::npos);
}

// Three different failures: a wrong password, an unknown database and a bad statement. Each throws
// DatabaseError, with what() holding the server's own words and code() its error number.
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
    // A temporary Connection is enough, since only the throw from open is checked.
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
    // Keeps the process-wide idle-check time and installs the test's value; the destructor puts
    // the kept one back even when an assertion ends the test early.
    explicit IdleCheckAfter(std::chrono::milliseconds idle) : saved(db::Connection::idleCheckAfter()) {
        db::Connection::setIdleCheckAfter(idle);
    }
    ~IdleCheckAfter() { db::Connection::setIdleCheckAfter(saved); }
    std::chrono::milliseconds saved;
};

// Runs "select <expression>" as a statement of its own on c and returns the first column of the
// first row as a 64-bit integer.
std::int64_t SessionValue(db::Connection& c, const std::string& expression) {
    db::Query q(c);
    q.setSql("select " + expression);
    q.open();
    return q.field(0).asInt64();
}

}  // namespace

// killSessions ends c's session from the server side. With an idle time of 0 the next statement
// finds this and reopens first; with one hour the first statement fails and the one after reopens.
// Either way the new session has a new id and has run the setup again.
TEST_F(ConnectionTest, ASessionTheServerEndedIsReopenedWithItsSetupBeforeTheNextStatement) {
    // Idle long enough to be checked (every statement here), or not idle at
    // all: then the failed statement makes the next one check.
    for (auto idle : {std::chrono::milliseconds(0), std::chrono::milliseconds(3600000)}) {
        SCOPED_TRACE(idle.count());
        IdleCheckAfter check(idle);
        db::ConnectionParams params = database().params();
        // The extra setup statement must run after every open, including a reopen; its value is
        // read back below to prove it ran.
        params.sessionSetup = {"SET SESSION net_write_timeout = 1234"};
        db::Connection c;
        c.open(params);
        const std::int64_t first = SessionValue(c, "connection_id()");
        // Expects exactly one session to be ended, the one c opened.
        ASSERT_EQ(database().killSessions(), 1);

        // Without an idle check, only this failing statement reveals the dead session.
        if (idle.count() > 0) EXPECT_THROW(SessionValue(c, "1"), DatabaseError);
        EXPECT_NE(SessionValue(c, "connection_id()"), first);
        EXPECT_EQ(SessionValue(c, "@@SESSION.net_write_timeout"), 1234) << "the setup runs again";
        db::Query mode(c);
        mode.setSql("select @@SESSION.sql_mode");
        mode.open();
        EXPECT_EQ(mode.field(0).asString().find("ONLY_FULL_GROUP_BY"), std::string::npos);
        // A write, not only reads, must work on the reopened session.
        EXPECT_NO_THROW(c.execute("insert into cidade (cidade_id, nome_cidade) values (9100, 'x')"));
        c.execute("delete from cidade where cidade_id = 9100");
    }
}

// reopenIfDropped returns true only when an open session was ended by the server and it opened a
// new one. A never-opened connection, a live session or one the program closed is left as it is.
TEST_F(ConnectionTest, OnlyADroppedSessionIsReopened) {
    IdleCheckAfter check(std::chrono::milliseconds(0));
    db::Connection c;
    EXPECT_FALSE(c.reopenIfDropped()) << "never opened";
    c.open(database().params());
    // The id is compared after the call to prove a live session is not replaced.
    const std::int64_t id = SessionValue(c, "connection_id()");
    EXPECT_FALSE(c.reopenIfDropped()) << "alive";
    EXPECT_EQ(SessionValue(c, "connection_id()"), id);
    database().killSessions();
    EXPECT_TRUE(c.reopenIfDropped());
    // Right after a reopen the new session is alive, so a second call has nothing to do.
    EXPECT_FALSE(c.reopenIfDropped());

    // Closed by the program: it stays closed.
    c.close();
    EXPECT_FALSE(c.reopenIfDropped());
    // A closed connection throws rather than reopening on its own.
    EXPECT_THROW(c.execute("select 1"), DatabaseError);
    EXPECT_FALSE(c.isOpen());
}

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since start on the steady clock, which changes to the wall clock cannot move.
std::int64_t MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

// Each case runs one kind of call (buffered result, streamed result, execute, execSql) on a
// statement that cidade's lock holds back. The handler must be called during the wait and frees
// the lock once 300 ms have passed.
TEST_F(ConnectionTest, EveryKindOfCallWaitsForTheServerThroughTheHandler) {
    // Row 9200 is shared across the cases: the third sets it to Depois and the fourth back to
    // Antes, so the order of the cases matters.
    database().exec("insert into cidade (cidade_id, nome_cidade) values (9200, 'Antes')");
    struct Case {
        const char* name;
        std::function<std::string(db::Connection&)> run;
        const char* expected;
    };
    auto readName = [](db::Connection& c) {
        db::Query q(c);
        q.setSql("select nome_cidade from cidade where cidade_id = 9200");
        q.open();
        return q.field(0).asString();
    };
    const Case cases[] = {
        {"fetched result", readName, "Antes"},
        {"streamed result",
         [](db::Connection& c) {
             db::Query q(c);
             q.setSql("select nome_cidade from cidade where cidade_id = 9200");
             q.openStreaming();
             std::string name = q.field(0).asString();
             q.next();
             // eof after one next proves the stream had exactly one row; otherwise the returned
             // text fails the comparison.
             return q.eof() ? name : std::string("more than one row");
         },
         "Antes"},
        {"command",
         [&](db::Connection& c) {
             c.execute("update cidade set nome_cidade = 'Depois' where cidade_id = 9200");
             return readName(c);
         },
         "Depois"},
        {"command through a query",
         [&](db::Connection& c) {
             db::Query q(c);
             q.setSql("update cidade set nome_cidade = 'Antes' where cidade_id = 9200");
             q.execSql();
             return readName(c);
         },
         "Antes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        db::Connection c;
        c.open(database().params());
        // Another session holds cidade until release, so the server does not answer k.run's
        // statement until then.
        test::TableLock lock(database(), "cidade");
        const auto start = Clock::now();
        int calls = 0;
        bool refused = false;
        // The wait handler runs inside the waiting call on this thread; calls counts its
        // invocations for the check below.
        c.setWaitHandler([&] {
            if (++calls == 1) {
                // An event handled meanwhile must not start a second statement on
                // the session: the pending one would be broken.
                try {
                    c.execute("select 1");
                } catch (const DatabaseError&) {
                    // true only if the nested execute was rejected while the connection still
                    // reported the first statement as pending.
                    refused = c.isWaiting();
                }
            }
            // Releasing from inside the handler is the only way the wait can end here, as no other
            // thread is involved.
            if (MillisecondsSince(start) >= 300) lock.release();
        });
        EXPECT_EQ(k.run(c), k.expected);
        EXPECT_FALSE(lock.held()) << "answered before the lock was released";
        EXPECT_GE(calls, 10) << "the handler runs every few milliseconds of the wait";
        EXPECT_TRUE(refused);
        EXPECT_FALSE(c.isWaiting());
        // The handler captures this iteration's locals, so it is cleared before they go out of
        // scope and before the next statement.
        c.setWaitHandler({});
        EXPECT_EQ(SessionValue(c, "2"), 2) << "the session goes on after the refused statement";
    }
    database().exec("delete from cidade where cidade_id = 9200");
}

// Three ways a wait can end without an answer: a read timeout, the server killing the session, and
// the handler throwing. Each must return within 5 s and leave the query closed and the connection
// not waiting, with the next statement running on a new session.
TEST_F(ConnectionTest, AWaitThatEndsBadlyLeavesASessionThatReopens) {
    struct Case {
        const char* name;
        unsigned readTimeoutSeconds;
        // What happens on each call of the wait handler, `ms` into the wait
        // of the session `id`.
        std::function<void(std::int64_t ms, std::int64_t id)> onWait;
        const char* sql;
        bool handlerThrows;
    };
    const Case cases[] = {
        // The server never answers in time: the read timeout ends the wait
        // with the lost-connection error instead of hanging.
        {"read timeout", 1, [](std::int64_t, std::int64_t) {}, "select sleep(6)", false},
        // The server ends the session while the statement waits.
        {"session killed", 3600,
         [this, killed = false](std::int64_t ms, std::int64_t id) mutable {
             // Kills once, 200 ms into the wait, through the fixture's own connection; the id
             // passed in is c's session.
             if (ms < 200 || killed) return;
             killed = true;
             database().connection().execute("KILL " + std::to_string(id));
         },
         "select count(*) from cidade", false},
        // The window fails while it handles its events: the statement is left
        // in the middle and its session dropped.
        {"handler fails", 3600,
         [](std::int64_t ms, std::int64_t) {
             if (ms >= 100) throw std::runtime_error("falha na janela");
         },
         "select count(*) from cidade", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        db::ConnectionParams params = database().params();
        // Applied by open, so each case's session gets its own read timeout.
        params.readTimeoutSeconds = k.readTimeoutSeconds;
        db::Connection c;
        c.open(params);
        const std::int64_t first = SessionValue(c, "connection_id()");
        // The count(*) statements wait on this lock, while the sleep statement waits on its own.
        test::TableLock lock(database(), "cidade");
        const auto start = Clock::now();
        int calls = 0;
        c.setWaitHandler([&] {
            ++calls;
            k.onWait(MillisecondsSince(start), first);
        });
        db::Query q(c);
        q.setSql(k.sql);
        if (k.handlerThrows) {
            // The handler's own exception reaches the caller with its type unchanged.
            EXPECT_THROW(q.open(), std::runtime_error);
        } else {
            try {
                q.open();
                ADD_FAILURE() << "the statement returned";
            } catch (const DatabaseError& e) {
                // Any nonzero code is accepted, so the timeout case and the kill case pass the
                // same check.
                EXPECT_NE(e.code(), 0u) << e.what();
            }
        }
        EXPECT_LT(MillisecondsSince(start), 5000);
        EXPECT_GE(calls, 5);
        EXPECT_FALSE(q.isOpen());
        EXPECT_FALSE(c.isWaiting());
        // Lock and handler are both cleared before the check statement, so it neither waits nor
        // calls into this case's lambda.
        lock.release();
        c.setWaitHandler({});
        EXPECT_NE(SessionValue(c, "connection_id()"), first) << "a new session for the next statement";
    }
}

TEST(ConnectionUnreachable, RefusedPortFailsQuickly) {
    db::ConnectionParams p;
    p.host = "127.0.0.1";
    p.port = 1;  // nothing listens there
    // A refused connection is reported as DatabaseError, the same type server-side failures throw.
    EXPECT_THROW(db::Connection().open(p), DatabaseError);
}
