/*
 * The constructor takes the lock from its own session; release() unlocks once, guarded by held_,
 * and the destructor calls it.
 */
#include "table_lock.h"

namespace kel::test {

TableLock::TableLock(const TestDatabase& database, const std::string& table) {
    session_.open(database.params());
    session_.execute("LOCK TABLES " + table + " WRITE");
    held_ = true;
}

TableLock::~TableLock() { release(); }

void TableLock::release() {
    if (!held_) return;
    held_ = false;
    session_.execute("UNLOCK TABLES");
}

}  // namespace kel::test
