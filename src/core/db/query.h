#pragma once
// A statement and its result, in the manner of the data module's query
// components: the SQL is set as text (line by line), the query is opened and
// its rows walked with a cursor, columns are found by name without regard to
// case. Opening fetches the whole result (row count known) unless streaming is
// asked for, which keeps one row at a time for very large exports.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/field.h"

struct st_mysql_res;

namespace kel::db {

class Connection;

class Query {
public:
    explicit Query(Connection& connection, std::string name = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& name() const { return name_; }
    Connection& connection() const { return *connection_; }
    // Lends the query to another connection (closes it first).
    void bind(Connection& connection);

    // SQL text, kept as lines joined by line breaks.
    void clearSql();
    void setSql(std::string sql);
    void addLine(std::string_view line);
    const std::string& sql() const { return sql_; }

    // Runs the statement and fetches every row. Throws DatabaseError.
    void open();
    // Runs the statement; rows are read from the server as next() moves.
    // The connection stays busy until the last row was read or the query
    // is closed; recordCount() counts the rows read so far.
    void openStreaming();
    // Runs the statement as a command (no rows). Throws DatabaseError.
    void execSql();
    void close();
    bool isOpen() const { return open_; }
    bool isStreaming() const { return streaming_; }
    // Changes with every opening, so a reader can tell a result it already
    // resolved columns for from a new one.
    std::uint64_t generation() const { return generation_; }

    // Cursor.
    bool eof() const;
    bool isEmpty() const;
    void first();
    void next();
    void moveTo(std::int64_t row);
    std::int64_t recNo() const { return current_; }
    // Rows of a fetched result; of a streamed one, the rows read so far.
    std::int64_t recordCount() const;
    // What a progress gauge should run to: the row count when it is known,
    // else the expected number of rows given for the streamed result (never
    // less than the rows read so far).
    std::int64_t progressTotal() const;
    void setExpectedRows(std::int64_t rows) { expectedRows_ = rows; }

    // Columns.
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& columnName(int index) const { return columns_[index].name; }
    // -1 when there is no such column.
    int findColumn(std::string_view name) const;
    // Throws DatabaseError naming the column when there is none.
    int columnIndex(std::string_view name) const;
    Field field(std::string_view name) const { return field(columnIndex(name)); }
    Field field(int index) const;

    // Changes a value of the current row in the client copy only (the mark
    // columns of the selection lists); nothing reaches the database.
    void setValue(int column, std::optional<std::string> value);
    void setValue(std::string_view column, std::optional<std::string> value) {
        setValue(columnIndex(column), std::move(value));
    }

private:
    struct Column {
        std::string name;
        std::string lowerName;
        ColumnType type;
    };

    void runStatement();
    void readColumns(st_mysql_res* res);
    void fetchStreamRow();
    std::pair<std::string_view, bool> cell(std::int64_t row, int column) const;

    Connection* connection_;
    std::string name_;
    std::string sql_;
    bool open_ = false;
    bool streaming_ = false;
    std::vector<Column> columns_;
    std::unordered_map<std::string, int> columnByName_;

    // Stored result: the bytes of every cell one after the other; cellEnd_
    // holds where each cell ends, the high bit marking NULL.
    std::string bytes_;
    std::vector<std::uint64_t> cellEnd_;
    std::int64_t rows_ = 0;
    std::unordered_map<std::uint64_t, std::optional<std::string>> edits_;

    // Streamed result: the current row only, in the client library's memory.
    st_mysql_res* stream_ = nullptr;
    char** streamRow_ = nullptr;
    unsigned long* streamLengths_ = nullptr;
    bool streamEof_ = false;
    // The session the streamed result came from (Connection::sessionNumber).
    std::uint64_t streamSession_ = 0;
    std::int64_t streamed_ = 0;

    std::int64_t current_ = 0;
    std::uint64_t generation_ = 0;
    std::int64_t expectedRows_ = 0;
};

}  // namespace kel::db
