#include "db/connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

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
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "latin1");
    if (params.overTcp) {
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(h, MYSQL_OPT_PROTOCOL, &protocol);
    }
    const char* host = params.host.empty() ? "localhost" : params.host.c_str();
    if (!mysql_real_connect(h, host, params.user.c_str(), params.password.c_str(),
                            params.database.empty() ? nullptr : params.database.c_str(), params.port, nullptr, 0)) {
        DatabaseError error(mysql_error(h), mysql_errno(h));
        mysql_close(h);
        throw error;
    }
    handle_ = h;
    try {
        mysql_autocommit(h, 1);
        // The statements group without aggregating and quote strings with
        // double quotes, as the ERP's own server was configured to accept.
        if (mysql_query(h, "SELECT @@SESSION.sql_mode") != 0) throwLastError();
        MYSQL_RES* res = mysql_store_result(h);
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
    }
}

void Connection::execute(std::string_view sql) {
    beforeStatement();
    if (!handle_) throw DatabaseError("Sem conexão com o banco de dados."_w);
    if (mysql_real_query(handle_, sql.data(), sql.size()) != 0) throwLastError();
    // A statement that unexpectedly returns rows must not leave them pending.
    if (MYSQL_RES* res = mysql_store_result(handle_)) mysql_free_result(res);
    else if (mysql_field_count(handle_) != 0) throwLastError();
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
    if (handle_ && mysql_ping(handle_) == 0) return false;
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
