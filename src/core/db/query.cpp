/*
 * Runs the SQL text through the connection and keeps the result in one of two forms. Either every
 * row is fetched into one byte buffer with an end offset per cell, or rows are streamed one at a
 * time from the client library. Both openings go through runStatement, which first calls close();
 * close() resets every member, so each opening starts clean. Rows are pulled with the library's
 * nonblocking start/cont pairs through Connection::await. The session number taken at opening
 * tells close() and fetchStreamRow whether the result's connection is still the same session.
 */
#include "db/query.h"

#include <mysql.h>

#include <algorithm>

#include "base/encoding.h"
#include "base/errors.h"
#include "db/connection.h"

namespace kel::db {

using namespace kel::literals;

namespace {

// Marks a NULL cell in its end offset. Offsets count bytes of bytes_, so the top bit is free.
constexpr std::uint64_t kNullBit = 1ULL << 63;

// Integer kinds, including YEAR, become Integer; blobs, ENUM and SET become Text. Anything
// unlisted becomes Other, which Field reads like text.
ColumnType typeOf(const MYSQL_FIELD& f) {
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return ColumnType::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ColumnType::Decimal;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return ColumnType::Float;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return ColumnType::Date;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ColumnType::DateTime;
    case MYSQL_TYPE_TIME:
        return ColumnType::Time;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return ColumnType::Text;
    default:
        return ColumnType::Other;
    }
}

// Lowers ASCII letters only; other bytes are kept, so lookups ignore case only for A–Z.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace

Query::Query(Connection& connection, std::string name) : connection_(&connection), name_(std::move(name)) {}

Query::~Query() { close(); }

void Query::bind(Connection& connection) {
    close();
    connection_ = &connection;
}

void Query::clearSql() { sql_.clear(); }
void Query::setSql(std::string sql) { sql_ = std::move(sql); }

void Query::addLine(std::string_view line) {
    if (!sql_.empty()) sql_ += '\n';
    sql_ += line;
}

void Query::close() {
    if (stream_) {
        MYSQL_RES* res = stream_;
        stream_ = nullptr;
        // A changed session number means the result's connection is gone. Clearing the handle
        // leaves only client memory to free.
        if (connection_->sessionNumber() != streamSession_) {
            // The session was closed under the result: only its memory is left.
            res->handle = nullptr;
            mysql_free_result(res);
        } else {
            // Reading the rest is how the protocol frees the connection; it
            // may take a while when a run stops early.
            try {
                // Freeing an unfinished unbuffered result makes the library read the remaining
                // rows. It runs through await like any other fetch.
                connection_->await([&] { return mysql_free_result_start(res); },
                                   [&](int status) { return mysql_free_result_cont(res, status); });
            } catch (const std::exception&) {
                // Another call of the session is still waiting (or the wait
                // was abandoned, which dropped the session): the rest of the
                // rows cannot be read now; the session is given up.
                res->handle = nullptr;
                mysql_free_result(res);
            }
        }
    }
    open_ = false;
    streaming_ = false;
    columns_.clear();
    columnByName_.clear();
    bytes_.clear();
    // Releases the capacity of a large previous result instead of keeping it for the next one.
    bytes_.shrink_to_fit();
    cellEnd_.clear();
    cellEnd_.shrink_to_fit();
    edits_.clear();
    rows_ = 0;
    current_ = 0;
    expectedRows_ = 0;
    streamEof_ = false;
    streamed_ = 0;
    streamRow_ = nullptr;
    streamLengths_ = nullptr;
}

void Query::runStatement() {
    // One counter for every Query object, so two queries or two openings never share a generation.
    // It is bumped before sending, so even a failed opening changes it.
    static std::uint64_t openings = 0;
    close();
    generation_ = ++openings;
    connection_->sendQuery(sql_);
}

void Query::readColumns(MYSQL_RES* res) {
    unsigned n = mysql_num_fields(res);
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    columns_.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Column c{std::string(fields[i].name, fields[i].name_length), {}, typeOf(fields[i])};
        c.lowerName = lower(c.name);
        // try_emplace keeps the first column with a given lowercase name, so duplicate names
        // resolve to the leftmost column.
        columnByName_.try_emplace(c.lowerName, static_cast<int>(i));
        columns_.push_back(std::move(c));
    }
}

void Query::open() {
    runStatement();
    MYSQL* h = connection_->handle();
    // Taken before fetching, so the catch below can tell whether the wait dropped the session.
    const std::uint64_t session = connection_->sessionNumber();
    MYSQL_RES* res = mysql_use_result(h);
    if (!res) {
        // A null result with no fields means the statement returned no result set, such as an
        // UPDATE. A nonzero field count means a real error, reported as the server gave it.
        if (mysql_field_count(h) != 0) connection_->throwLastError();
        throw DatabaseError("A consulta não retornou registros."_w);
    }
    readColumns(res);
    const std::size_t n = columns_.size();
    std::uint64_t end = 0;
    for (;;) {
        MYSQL_ROW row = nullptr;
        try {
            connection_->await([&] { return mysql_fetch_row_start(&row, res); },
                               [&](int status) { return mysql_fetch_row_cont(&row, res, status); });
        } catch (...) {
            if (connection_->sessionNumber() != session) res->handle = nullptr;
            mysql_free_result(res);
            // stream_ is null in this path, so close() only discards the partial rows and does not
            // free res again.
            close();
            throw;
        }
        if (!row) break;
        unsigned long* lengths = mysql_fetch_lengths(res);
        for (std::size_t i = 0; i < n; ++i) {
            if (row[i]) {
                // Example: a row "ab", NULL, "xyz" appends "abxyz" and pushes ends 2, 2|kNullBit
                // and 5. The NULL repeats the previous end, so the next cell still starts at 2.
                bytes_.append(row[i], lengths[i]);
                end += lengths[i];
                cellEnd_.push_back(end);
            } else {
                cellEnd_.push_back(end | kNullBit);
            }
        }
        ++rows_;
    }
    // A null row means either the end or an error, and errno tells them apart. It is read before
    // the result is freed.
    bool failed = mysql_errno(h) != 0;
    mysql_free_result(res);
    if (failed) {
        DatabaseError error(mysql_error(h), mysql_errno(h));
        // close() drops the rows already stored, so a failed opening leaves the query closed.
        close();
        throw error;
    }
    open_ = true;
}

void Query::openStreaming() {
    runStatement();
    MYSQL* h = connection_->handle();
    stream_ = mysql_use_result(h);
    if (!stream_) {
        if (mysql_field_count(h) != 0) connection_->throwLastError();
        throw DatabaseError("A consulta não retornou registros."_w);
    }
    // Recorded only after the result exists, so close() can compare sessions.
    streamSession_ = connection_->sessionNumber();
    readColumns(stream_);
    open_ = true;
    streaming_ = true;
    // The first row is fetched at once, so eof() and isEmpty() are right straight after opening.
    // current_ stays 0 on that row.
    fetchStreamRow();
}

void Query::fetchStreamRow() {
    if (streamEof_) return;
    // The connection was reopened since this result was started, so the result cannot be read
    // further.
    if (connection_->sessionNumber() != streamSession_)
        throw DatabaseError("A conexão com o banco de dados foi fechada."_w);
    MYSQL_ROW row = nullptr;
    MYSQL_RES* res = stream_;
    connection_->await([&] { return mysql_fetch_row_start(&row, res); },
                       [&](int status) { return mysql_fetch_row_cont(&row, res, status); });
    // Cleared before the end check, so no pointer to a freed row survives the last fetch.
    streamRow_ = nullptr;
    streamLengths_ = nullptr;
    if (!row) {
        streamEof_ = true;
        MYSQL* h = connection_->handle();
        if (mysql_errno(h) != 0) {
            DatabaseError error(mysql_error(h), mysql_errno(h));
            close();
            throw error;
        }
        // Every row was read: freeing needs no further answer.
        mysql_free_result(stream_);
        stream_ = nullptr;
        return;
    }
    // The client library keeps the row until the next fetch: it is read in place.
    streamRow_ = row;
    streamLengths_ = mysql_fetch_lengths(stream_);
    ++streamed_;
}

void Query::execSql() {
    runStatement();
    // Any result set is read off the connection and dropped, leaving the connection ready for the
    // next statement.
    if (MYSQL_RES* res = connection_->storeResult()) mysql_free_result(res);
}

bool Query::eof() const {
    if (!open_) return true;
    if (streaming_) return streamEof_;
    return current_ >= rows_;
}

bool Query::isEmpty() const {
    if (!open_) return true;
    // Emptiness is known once eof is reached with no row. Because openStreaming already fetched,
    // this holds right after opening.
    if (streaming_) return streamed_ == 0 && streamEof_;
    return rows_ == 0;
}

void Query::first() {
    if (streaming_) {
        // streamed_ of 1 means the cursor is still on the first row, so first() has nothing to do.
        if (streamed_ > 1) throw DatabaseError("Consulta sequencial não pode voltar ao início."_w);
        return;
    }
    current_ = 0;
}

void Query::next() {
    if (!open_) return;
    if (streaming_) {
        if (!streamEof_) {
            fetchStreamRow();
            // current_ grows only when a row arrived. At the end it stays on the last row's index
            // while eof() turns true.
            if (!streamEof_) ++current_;
        }
        return;
    }
    if (current_ < rows_) ++current_;
}

void Query::moveTo(std::int64_t row) {
    if (streaming_) throw DatabaseError("Consulta sequencial não pode mudar de posição."_w);
    // Clamped: moveTo(-5) gives 0, and moveTo(rows_ + 10) gives rows_, which reads as eof.
    current_ = row < 0 ? 0 : (row > rows_ ? rows_ : row);
}

std::int64_t Query::recordCount() const { return streaming_ ? streamed_ : rows_; }

std::int64_t Query::progressTotal() const {
    if (!streaming_) return rows_;
    // Example: 1000 rows expected and 1200 read so far gives 1200. Once eof is reached, it gives
    // the exact count read.
    return streamEof_ ? streamed_ : std::max(expectedRows_, streamed_);
}

int Query::findColumn(std::string_view name) const {
    auto it = columnByName_.find(lower(name));
    return it == columnByName_.end() ? -1 : it->second;
}

int Query::columnIndex(std::string_view name) const {
    int i = findColumn(name);
    if (i < 0) throw DatabaseError(std::string(name) + ": campo não encontrado"_w);
    return i;
}

std::pair<std::string_view, bool> Query::cell(std::int64_t row, int column) const {
    if (streaming_) {
        // A streamed result holds only the current row, so `row` is not used here.
        const char* value = streamRow_[column];
        if (!value) return {{}, true};
        return {std::string_view(value, streamLengths_[column]), false};
    }
    // Cells are stored row-major: row 2, column 1 of a 5-column result is cell 11.
    std::size_t idx = static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(column);
    // An edit, present or NULL (nullopt), hides the fetched value. The empty check skips hashing
    // when nothing was edited.
    if (!edits_.empty()) {
        if (auto it = edits_.find(idx); it != edits_.end()) {
            if (!it->second) return {{}, true};
            return {*it->second, false};
        }
    }
    std::uint64_t endRaw = cellEnd_[idx];
    if (endRaw & kNullBit) return {{}, true};
    // A cell starts where the previous one ended, with the NULL bit masked off. For the first cell
    // it starts at 0.
    std::uint64_t begin = idx == 0 ? 0 : (cellEnd_[idx - 1] & ~kNullBit);
    return {std::string_view(bytes_).substr(begin, endRaw - begin), false};
}

Field Query::field(int index) const {
    if (!open_ || eof()) throw DatabaseError("Nenhum registro atual na consulta."_w);
    if (index < 0 || index >= columnCount()) throw DatabaseError("Coluna inexistente na consulta.");
    auto [value, isNull] = cell(current_, index);
    // The Field holds views into this query's memory. They stay valid only until the cursor moves,
    // the query closes or that cell is edited.
    return Field(columns_[index].name, value, isNull, columns_[index].type);
}

void Query::setValue(int column, std::optional<std::string> value) {
    if (!open_ || eof() || streaming_) throw DatabaseError("Nenhum registro atual na consulta."_w);
    // Uses the same row-major index as cell(), so the edit hides the fetched value on later reads.
    std::size_t idx = static_cast<std::size_t>(current_) * columns_.size() + static_cast<std::size_t>(column);
    edits_[idx] = std::move(value);
}

}  // namespace kel::db
