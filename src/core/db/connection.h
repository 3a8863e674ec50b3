#pragma once
// The one connection to the ERP's MariaDB/MySQL server (libmariadb). Texts
// travel as latin1, which the server treats as Windows-1252, byte for byte.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;
struct st_mysql_res;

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
    // How long one wait for the server's answer may last before the session
    // is given up as lost. A grouped and ordered sales statement sends its
    // first row only when the server has finished it, minutes on a large
    // chain, so this is generous; a host that vanishes is noticed sooner by
    // TCP keepalive.
    unsigned readTimeoutSeconds = 3600;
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
    // Sends a statement and reads the server's first answer (an error, the
    // columns of a result or the count of rows changed). Throws DatabaseError.
    void sendQuery(std::string_view sql);
    // The whole result of the statement just sent, or null for a statement
    // without rows. Throws DatabaseError.
    st_mysql_res* storeResult();

    // The text escaped for use between quotes in a statement of this
    // connection (single or double quotes alike).
    std::string escape(std::string_view text) const;
    // escape() between double quotes.
    std::string quote(std::string_view text) const { return "\"" + escape(text) + "\""; }

    st_mysql* handle() const { return handle_; }
    // Throws DatabaseError built from the handle's last error.
    [[noreturn]] void throwLastError() const;

    // Every call that talks to the server runs in the client library's
    // non-blocking mode: while the answer is awaited the socket is watched
    // in short slices and this handler is called between them (every few
    // milliseconds), so the window keeps handling its events however long
    // the server works. Nothing is called for answers that arrive at once.
    using WaitHandler = std::function<void()>;
    void setWaitHandler(WaitHandler handler) { waitHandler_ = std::move(handler); }
    // True while a call of this session waits for the server; a statement
    // started meanwhile (from an event the handler let through) is refused
    // with a DatabaseError instead of breaking the pending one.
    bool isWaiting() const { return waiting_; }
    // Changes whenever the client handle is closed or replaced, so a result
    // read from the session can tell that its handle is gone.
    std::uint64_t sessionNumber() const { return session_; }

    // Runs one call of the client library's non-blocking API to its end:
    // `start` and `proceed(status)` return the library's wait status, 0 once
    // the call is complete. Throws DatabaseError when the session is already
    // waiting; an exception from the wait handler abandons the session (it
    // is opened again before the next statement) and is passed on.
    template <typename Start, typename Proceed>
    void await(Start&& start, Proceed&& proceed) {
        enterWait();
        WaitScope scope(*this);
        int status = start();
        while (status != 0) status = proceed(waitForSocket(status));
        scope.completed = true;
    }

private:
    struct WaitScope {
        explicit WaitScope(Connection& c) : connection(c) {}
        ~WaitScope() { connection.leaveWait(completed); }
        Connection& connection;
        bool completed = false;
    };
    void enterWait();
    void leaveWait(bool completed);
    // Waits for what `status` asks (readable, writable, the library's
    // timeout), calling the wait handler every slice; returns the events
    // that occurred, as the library's continue calls want them.
    int waitForSocket(int status);
    void setKeepalive();
    // Drops a session left in the middle of a call; the next statement
    // opens it again.
    void abandon();

    st_mysql* handle_ = nullptr;
    ConnectionParams params_;
    bool reopenable_ = false;
    // A statement failed because the server went away: check before the next.
    mutable bool suspect_ = false;
    bool waiting_ = false;
    std::uint64_t session_ = 0;
    WaitHandler waitHandler_;
    std::chrono::steady_clock::time_point lastStatement_ = std::chrono::steady_clock::now();
};

}  // namespace kel::db
