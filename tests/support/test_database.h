#pragma once
// A private database on the test server (started by scripts/test), created
// from db/schema.sql for one test suite and dropped afterwards.
//
// The server comes from KEL_TEST_DB_HOST / KEL_TEST_DB_PORT /
// KEL_TEST_DB_PASSWORD. Without them the database tests are skipped, unless
// KEL_REQUIRE_SERVICES=1 says they must run.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/query.h"

namespace kel::test {

struct TestServer {
    std::string host;
    unsigned port = 3306;
    std::string password;
    static std::optional<TestServer> fromEnvironment();
};

class TestDatabase {
public:
    // Creates the database and loads the schema. Throws on failure.
    explicit TestDatabase(const TestServer& server);
    ~TestDatabase();

    const std::string& name() const { return name_; }
    const TestServer& server() const { return server_; }
    db::ConnectionParams params() const;
    db::Connection& connection() { return connection_; }

    // Runs statements written in UTF-8 (converted to Windows-1252 first),
    // separated by ";" at the ends of lines.
    void exec(const std::string& sqlUtf8);
    // Empties every table.
    void truncateAll();
    // Ends, from the server's side, every session on `database` (this
    // suite's by default) but the fixture's own: what the server does to a
    // session left idle past its wait_timeout. Returns how many it ended.
    int killSessions(const std::string& database = {});

    // sistema_kel.ini for this database in `folder` (with its enciphered
    // password); `extra` is appended as it stands.
    void writeSystemIni(const std::string& folder, const std::string& extra = {}) const;

private:
    TestServer server_;
    std::string name_;
    db::Connection connection_;
};

// Splits SQL text into statements at ";" outside quotes and comments.
std::vector<std::string> SplitSqlStatements(const std::string& sql);

// The schema file of the project.
std::string SchemaPath();

}  // namespace kel::test

// Skips the test (or fails it when services are required) without a server.
#define KEL_REQUIRE_DATABASE()                                                        \
    do {                                                                              \
        if (!::kel::test::TestServer::fromEnvironment()) {                            \
            const char* req = std::getenv("KEL_REQUIRE_SERVICES");                    \
            if (req && std::string(req) == "1") FAIL() << "no test database server"; \
            GTEST_SKIP() << "no test database server (run ./scripts/test)";           \
        }                                                                             \
    } while (0)

namespace kel::test {

// A test fixture with one database per test suite.
class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    // For suites whose database starts with rows of their own:
    //   static void SetUpTestSuite() { SetUpTestSuiteWith(kFixture); }
    static void SetUpTestSuiteWith(const char* fixtureSqlUtf8);
    static void TearDownTestSuite();
    void SetUp() override;

    static TestDatabase& database() { return *database_; }

private:
    static std::unique_ptr<TestDatabase> database_;
};

}  // namespace kel::test
