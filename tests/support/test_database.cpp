/*
 * Builds a throwaway database for a suite: server settings come from the environment, a uniquely
 * named latin1 database is created, and the schema file is split into statements and run one by
 * one. Helpers then run more SQL, empty tables, end sessions and write an ini file pointing the
 * program at this database. DatabaseTest keeps one such database in a static for the whole suite,
 * made in SetUpTestSuite only when a server is configured; each test's SetUp then skips or fails
 * when there is none.
 */
#include "test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <random>
#include <thread>

#include "base/cipher.h"
#include "base/encoding.h"
#include "base/maker.h"
#include "temp_dir.h"

#ifndef KEL_SOURCE_DIR
#define KEL_SOURCE_DIR "."
#endif

namespace kel::test {

std::optional<TestServer> TestServer::fromEnvironment() {
    const char* host = std::getenv("KEL_TEST_DB_HOST");
    const char* port = std::getenv("KEL_TEST_DB_PORT");
    const char* pw = std::getenv("KEL_TEST_DB_PASSWORD");
    // Host must be non-empty, but port and password need only be set: an empty port string gives
    // port 0 through atoi.
    if (!host || !*host || !port || !pw) return std::nullopt;
    return TestServer{host, static_cast<unsigned>(std::atoi(port)), pw};
}

std::string SchemaPath() {
    if (const char* p = std::getenv("KEL_TEST_SCHEMA"); p && *p) return p;
    return std::string(KEL_SOURCE_DIR) + "/db/schema.sql";
}

std::vector<std::string> SplitSqlStatements(const std::string& sql) {
    std::vector<std::string> out;
    std::string current;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            current += c;
            // A backslash copies the next character too, so in 'it\'s; ok' the escaped quote does
            // not close the string and the ";" stays inside one statement.
            if (c == '\\' && i + 1 < sql.size()) current += sql[++i];
            else if (c == quote) quote = 0;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
            // The comment is dropped up to its newline, and one newline is kept so the text around
            // it does not run together.
            current += '\n';
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            auto end = sql.find("*/", i + 2);
            // i lands on the closing "/" so the loop's ++i steps past it; an unclosed comment
            // swallows the rest of the text.
            i = end == std::string::npos ? sql.size() : end + 1;
            continue;
        }
        // No continue here: the opening quote falls through and is appended below.
        if (c == '\'' || c == '"' || c == '`') quote = c;
        if (c == ';') {
            // Only pieces with non-blank text are kept, so ";;" or a trailing ";" adds no empty
            // statement.
            if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
    return out;
}

TestDatabase::TestDatabase(const TestServer& server) : server_(server) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // Process id, a per-process counter and a random part, as in "kel_t4242_0_1234", so databases
    // made in parallel processes or one after another in one process get different names.
    name_ = "kel_t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
    db::ConnectionParams p;
    p.host = server.host;
    p.port = server.port;
    p.password = server.password;
    connection_.open(p);
    connection_.execute("CREATE DATABASE " + name_ + " CHARACTER SET latin1");
    connection_.execute("USE " + name_);
    // The schema file is run as read, with no conversion, unlike exec().
    for (const auto& stmt : SplitSqlStatements(ReadFileBytes(SchemaPath()))) connection_.execute(stmt);
}

TestDatabase::~TestDatabase() {
    try {
        // Errors are swallowed, since this runs in a destructor.
        connection_.execute("DROP DATABASE IF EXISTS " + name_);
    } catch (...) {
    }
}

db::ConnectionParams TestDatabase::params() const {
    db::ConnectionParams p;
    p.host = server_.host;
    p.port = server_.port;
    p.password = server_.password;
    // Unlike the constructor's own connection, which selects the database with USE, these
    // parameters name it for sessions opened elsewhere.
    p.database = name_;
    return p;
}

void TestDatabase::exec(const std::string& sqlUtf8) {
    // Converted before splitting, so the statements reach the server in Windows-1252.
    for (const auto& stmt : SplitSqlStatements(utf8ToCp1252(sqlUtf8))) connection_.execute(stmt);
}

void TestDatabase::truncateAll() {
    db::Query tables(connection_);
    tables.setSql("SHOW TABLES");
    tables.open();
    std::vector<std::string> names;
    for (; !tables.eof(); tables.next()) names.push_back(tables.field(0).asString());
    for (const auto& t : names) connection_.execute("TRUNCATE TABLE " + t);
}

int TestDatabase::killSessions(const std::string& database) {
    db::Query sessions(connection_);
    // An empty argument means this suite's database; the connection_id() check keeps the fixture's
    // own session alive.
    sessions.setSql("select id from information_schema.processlist where db = " +
                    connection_.quote(database.empty() ? name_ : database) + " and id <> connection_id()");
    sessions.open();
    std::vector<std::string> ids;
    for (; !sessions.eof(); sessions.next()) ids.push_back(sessions.field(0).asString());
    for (const auto& id : ids) connection_.execute("KILL " + id);
    // KILL returns before the sessions are gone: wait until the server has ended them.
    for (int tries = 0; tries < 500 && !ids.empty(); ++tries) {
        std::string list;
        for (const auto& id : ids) list += (list.empty() ? "" : ",") + id;
        sessions.setSql("select count(*) from information_schema.processlist where id in (" + list + ")");
        sessions.open();
        if (sessions.field(0).asInteger() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The count of sessions sent KILL, not of those seen gone.
    return static_cast<int>(ids.size());
}

void TestDatabase::writeSystemIni(const std::string& folder, const std::string& extra) const {
    // Lines end in CRLF; the password is enciphered with the built-in key.
    std::string ini = "[ip]\r\ndatabase=" + name_ + "\r\nlocal=" + server_.host + ":" + std::to_string(server_.port) +
                      "\r\nsenha=" + CipherText("E", server_.password, builtin::kCipherKey) + "\r\n" + extra;
    WriteFileBytes(folder + "sistema_kel.ini", ini);
}

std::unique_ptr<TestDatabase> DatabaseTest::database_;

void DatabaseTest::SetUpTestSuite() {
    // Without a server database_ stays null; each test's SetUp then skips or fails before it is
    // used.
    if (auto server = TestServer::fromEnvironment()) database_ = std::make_unique<TestDatabase>(*server);
}

void DatabaseTest::SetUpTestSuiteWith(const char* fixtureSqlUtf8) {
    SetUpTestSuite();
    // The fixture rows are loaded once per suite, so every test in it starts from what earlier
    // tests left.
    if (database_) database_->exec(fixtureSqlUtf8);
}

void DatabaseTest::TearDownTestSuite() { database_.reset(); }

void DatabaseTest::SetUp() {
    KEL_REQUIRE_DATABASE();
    // Reached only when a server is configured, so a null database here means the suite could not
    // create it.
    ASSERT_TRUE(database_) << "test database could not be created";
}

}  // namespace kel::test
