#pragma once
// The one connection to the ERP's MariaDB/MySQL server (libmariadb). Texts
// travel as latin1, which the server treats as Windows-1252, byte for byte.

#include <memory>
#include <string>
#include <string_view>

struct st_mysql;

namespace kel::db {

struct ConnectionParams {
    std::string host;       // empty: this machine
    unsigned port = 3306;
    std::string user = "root";
    std::string password;
    std::string database;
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
    void close();
    bool isOpen() const { return handle_ != nullptr; }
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
};

}  // namespace kel::db
