#include "db/connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>

#include "base/encoding.h"
#include "base/errors.h"
#include "base/text.h"

namespace kel::db {

using namespace kel::literals;

bool SplitHostPort(const std::string& text, unsigned defaultPort, std::string& host, unsigned& port,
                   bool* portWritten) {
    std::string t = Trim(text);
    port = defaultPort;
    if (portWritten) *portWritten = false;
    std::string portText;
    if (!t.empty() && t.front() == '[') {
        auto close = t.find(']');
        if (close == std::string::npos) { host = t; return true; }
        host = t.substr(1, close - 1);
        if (close + 1 < t.size() && t[close + 1] == ':') portText = t.substr(close + 2);
    } else {
        auto colon = t.find(':');
        // More than one colon is a bare IPv6 address without a port.
        if (colon != std::string::npos && t.find(':', colon + 1) == std::string::npos) {
            host = t.substr(0, colon);
            portText = t.substr(colon + 1);
        } else {
            host = t;
        }
    }
    if (portText.empty()) return true;
    auto parsed = ParseInt32(portText);
    if (!parsed || *parsed <= 0 || *parsed > 65535) return false;
    port = static_cast<unsigned>(*parsed);
    if (portWritten) *portWritten = true;
    return true;
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

void Connection::throwLastError() const {
    if (handle_) {
        const unsigned code = mysql_errno(handle_);
        if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == ER_CONNECTION_KILLED) suspect_ = true;
    }
    throw DatabaseError(handle_ ? mysql_error(handle_) : "no connection", handle_ ? mysql_errno(handle_) : 0);
}

void Connection::open(const ConnectionParams& params) {
    close();
    params_ = params;
    MYSQL* h = mysql_init(nullptr);
    if (!h) throw DatabaseError("mysql_init failed");
    unsigned timeout = 15;
    mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    if (params.readTimeoutSeconds > 0) mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &params.readTimeoutSeconds);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "latin1");
    if (params.overTcp) {
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(h, MYSQL_OPT_PROTOCOL, &protocol);
    }
    // Needed before connecting for the non-blocking calls; blocking ones
    // keep working on the same handle.
    mysql_options(h, MYSQL_OPT_NONBLOCK, nullptr);
    const char* host = params.host.empty() ? "localhost" : params.host.c_str();
    handle_ = h;
    ++session_;
    MYSQL* connected = nullptr;
    try {
        await([&] {
                  return mysql_real_connect_start(&connected, h, host, params.user.c_str(), params.password.c_str(),
                                                  params.database.empty() ? nullptr : params.database.c_str(),
                                                  params.port, nullptr, 0);
              },
              [&](int status) { return mysql_real_connect_cont(&connected, h, status); });
    } catch (...) {
        // Unless the wait already dropped it.
        if (handle_ == h) {
            handle_ = nullptr;
            mysql_close(h);
        }
        throw;
    }
    if (!connected) {
        DatabaseError error(mysql_error(h), mysql_errno(h));
        handle_ = nullptr;
        mysql_close(h);
        throw error;
    }
    try {
        setKeepalive();
        my_bool failed = 0;
        await([&] { return mysql_autocommit_start(&failed, h, 1); },
              [&](int status) { return mysql_autocommit_cont(&failed, h, status); });
        if (failed) throwLastError();
        // The statements group without aggregating and quote strings with
        // double quotes, as the ERP's own server was configured to accept.
        sendQuery("SELECT @@SESSION.sql_mode");
        MYSQL_RES* res = storeResult();
        std::string mode;
        if (res) {
            if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0]) mode = row[0];
            mysql_free_result(res);
        }
        std::string kept;
        std::stringstream parts(mode);
        for (std::string item; std::getline(parts, item, ',');) {
            if (item.empty() || item == "ONLY_FULL_GROUP_BY" || item == "ANSI_QUOTES" || item == "ANSI") continue;
            kept += (kept.empty() ? "" : ",") + item;
        }
        execute("SET SESSION sql_mode = '" + escape(kept) + "'");
        for (const auto& statement : params.sessionSetup) execute(statement);
    } catch (...) {
        close();
        throw;
    }
    reopenable_ = true;
    lastStatement_ = std::chrono::steady_clock::now();
}

void Connection::close() {
    reopenable_ = false;
    if (handle_) {
        mysql_close(handle_);
        handle_ = nullptr;
        ++session_;
    }
}

void Connection::abandon() {
    const bool wanted = reopenable_;
    close();
    reopenable_ = wanted;
}

void Connection::setKeepalive() {
    // A server busy with a long statement still answers TCP's probes; a host
    // that went away (switched off, network cut) stops answering, and the
    // wait ends with the lost-connection error after about a minute instead
    // of at the read timeout. Not available on a local socket: ignored there.
    const int fd = static_cast<int>(mysql_get_socket(handle_));
    if (fd < 0) return;
    int on = 1, idle = 30, interval = 10, count = 3;
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

void Connection::enterWait() {
    if (waiting_) throw DatabaseError("O banco de dados ainda está respondendo a uma consulta anterior."_w);
    waiting_ = true;
}

void Connection::leaveWait(bool completed) {
    waiting_ = false;
    // Left in the middle of a call, the handle cannot be used again.
    if (!completed && handle_) abandon();
}

namespace {
// Short enough that the window handles its events well within 100 ms, long
// enough that a wait costs nothing measurable.
constexpr int kWaitSliceMs = 10;
}  // namespace

int Connection::waitForSocket(int status) {
    pollfd p{};
    p.fd = static_cast<int>(mysql_get_socket(handle_));
    if (status & MYSQL_WAIT_READ) p.events |= POLLIN;
    if (status & MYSQL_WAIT_WRITE) p.events |= POLLOUT;
    if (status & MYSQL_WAIT_EXCEPT) p.events |= POLLPRI;
    using Clock = std::chrono::steady_clock;
    const bool timed = (status & MYSQL_WAIT_TIMEOUT) != 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timed ? mysql_get_timeout_value_ms(handle_) : 0);
    for (;;) {
        int slice = kWaitSliceMs;
        if (timed) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return MYSQL_WAIT_TIMEOUT;
            slice = static_cast<int>(std::min<long long>(slice, left));
        }
        const int ready = ::poll(&p, 1, slice);
        if (ready > 0) {
            int events = 0;
            if (p.revents & POLLIN) events |= MYSQL_WAIT_READ;
            if (p.revents & POLLOUT) events |= MYSQL_WAIT_WRITE;
            if (p.revents & POLLPRI) events |= MYSQL_WAIT_EXCEPT;
            // A closed or failed socket: the library's next read or write
            // meets the error and reports it.
            if (events == 0) events = status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
            return events;
        }
        if (ready < 0 && errno != EINTR) return status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
        if (waitHandler_) {
            const std::uint64_t session = session_;
            waitHandler_();
            // Something the handler let through closed the session under the call.
            if (session_ != session) throw DatabaseError("A conexão com o banco de dados foi fechada."_w);
        }
    }
}

void Connection::sendQuery(std::string_view sql) {
    beforeStatement();
    MYSQL* h = handle_;
    if (!h) throw DatabaseError("Sem conexão com o banco de dados."_w);
    int failed = 0;
    await([&] { return mysql_real_query_start(&failed, h, sql.data(), sql.size()); },
          [&](int status) { return mysql_real_query_cont(&failed, h, status); });
    if (failed != 0) throwLastError();
}

st_mysql_res* Connection::storeResult() {
    MYSQL* h = handle_;
    MYSQL_RES* res = nullptr;
    await([&] { return mysql_store_result_start(&res, h); },
          [&](int status) { return mysql_store_result_cont(&res, h, status); });
    if (!res && mysql_field_count(h) != 0) throwLastError();
    return res;
}

void Connection::execute(std::string_view sql) {
    sendQuery(sql);
    // A statement that unexpectedly returns rows must not leave them pending.
    if (MYSQL_RES* res = storeResult()) mysql_free_result(res);
}

std::string Connection::escape(std::string_view text) const {
    std::string out(text.size() * 2 + 1, '\0');
    unsigned long n;
    if (handle_) {
        n = mysql_real_escape_string(handle_, out.data(), text.data(), text.size());
    } else {
        n = mysql_escape_string(out.data(), text.data(), text.size());
    }
    out.resize(n);
    return out;
}

namespace {
// Long enough that the rows of a run never trigger a check, short enough
// for servers configured with a small wait_timeout.
std::chrono::milliseconds idleCheck{30000};
}  // namespace

std::chrono::milliseconds Connection::idleCheckAfter() { return idleCheck; }
void Connection::setIdleCheckAfter(std::chrono::milliseconds idle) { idleCheck = idle; }

bool Connection::reopenIfDropped() {
    if (!reopenable_) return false;
    // Without automatic reconnection (the library's default) a ping fails
    // once the server has closed the session.
    if (handle_) {
        MYSQL* h = handle_;
        int failed = 0;
        await([&] { return mysql_ping_start(&failed, h); },
              [&](int status) { return mysql_ping_cont(&failed, h, status); });
        if (failed == 0) return false;
    }
    const ConnectionParams params = params_;
    try {
        open(params);
    } catch (...) {
        reopenable_ = true;  // still wanted: the next statement tries again
        throw;
    }
    return true;
}

void Connection::beforeStatement() {
    const auto now = std::chrono::steady_clock::now();
    const bool idle = now - lastStatement_ >= idleCheck || suspect_;
    lastStatement_ = now;
    suspect_ = false;
    // A session whose reopening failed is tried again at once: the user may
    // press OK again as soon as the server is back.
    if (idle || (!handle_ && reopenable_)) reopenIfDropped();
}

}  // namespace kel::db
