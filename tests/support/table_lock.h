#pragma once
// Holds a table of the suite's database with LOCK TABLES ... WRITE from a
// session of its own: every other session's statement that reads the table
// waits on the server until release(), as behind a long statement.

#include <string>

#include "db/connection.h"
#include "test_database.h"

namespace kel::test {

class TableLock {
public:
    TableLock(const TestDatabase& database, const std::string& table);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // Lets the waiting statements go on; may be called from another thread
    // than the one that took the lock, and more than once.
    void release();
    bool held() const { return held_; }

private:
    db::Connection session_;
    bool held_ = false;
};

}  // namespace kel::test
