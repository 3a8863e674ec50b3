#pragma once
// The one connection to the ERP's MariaDB/MySQL server (libmariadb). Texts
// travel as latin1, which the server treats as Windows-1252, byte for byte.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;

namespace kel::db {

struct ConnectionParams {
    std::string host;       // empty: this machine
    unsigned port = 3306;
    std::string user = "root";
    std::string password;
    std::string database;
    // Statements run on every opening, reopenings included, after the
    // session is prepared (settings of the session beyond the defaults).
    std::vector<std::string> sessionSetup;
    // The port was written with the host: connect over TCP even to
    // "localhost", which the client library would otherwise reach through
    // the local socket, ignoring the port.
    bool overTcp = false;
};

// "host", "host:port" or "[ipv6]:port"; a missing port gives `defaultPort`.
// Returns false when the port part is not a valid port number.
// `portWritten`, when given, tells whether the text carried a port.
bool SplitHostPort(const std::string& text, unsigned defaultPort, std::string& host, unsigned& port,
                   bool* portWritten = nullptr);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects and prepares the session (charset latin1, sql_mode without
    // ONLY_FULL_GROUP_BY and ANSI_QUOTES). Throws DatabaseError with the
    // client's or server's text.
    void open(const ConnectionParams& params);
    // Closing on purpose: the session is not reopened before later statements.
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // The window waits days between runs; the server drops a session idle
    // longer than its wait_timeout (8 hours by default), and restarts drop
    // all. When the server no longer answers this session (or an earlier
    // reopening failed), it is opened again with the same parameters. True
    // when it was reopened; throws DatabaseError when the server cannot be
    // reached (the next call tries again). A connection never opened, or
    // closed on purpose, is left as it is.
    bool reopenIfDropped();
    // Called before each statement: after at least idleCheckAfter() without
    // one, the session is checked as above first, so a run's statements pay
    // nothing and the first one after a long pause still finds a session.
    void beforeStatement();
    static std::chrono::milliseconds idleCheckAfter();
    static void setIdleCheckAfter(std::chrono::milliseconds idle);
    const ConnectionParams& params() const { return params_; }

    // Runs a statement that returns no rows. Throws DatabaseError.
    void execute(std::string_view sql);

    // The text escaped for use between quotes in a statement of this
    // connection (single or double quotes alike).
    std::string escape(std::string_view text) const;
    // escape() between double quotes.
    std::string quote(std::string_view text) const { return "\"" + escape(text) + "\""; }

    st_mysql* handle() const { return handle_; }
    // Throws DatabaseError built from the handle's last error.
    [[noreturn]] void throwLastError() const;

private:
    st_mysql* handle_ = nullptr;
    ConnectionParams params_;
    bool reopenable_ = false;
    // A statement failed because the server went away: check before the next.
    mutable bool suspect_ = false;
    std::chrono::steady_clock::time_point lastStatement_ = std::chrono::steady_clock::now();
};

}  // namespace kel::db
