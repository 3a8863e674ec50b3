#include "db/transaction.h"

#include "db/connection.h"

namespace kel::db {

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.execute("START TRANSACTION");
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        connection_.execute("ROLLBACK");
    } catch (...) {
        // The error that brought us here is the one worth reporting; a lost
        // connection rolls back on the server anyway.
    }
}

void Transaction::commit() {
    open_ = false;
    try {
        connection_.execute("COMMIT");
    } catch (...) {
        try {
            connection_.execute("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

}  // namespace kel::db
