#pragma once
// A transaction on one connection: begun on construction, committed by
// commit(), rolled back when it goes out of scope uncommitted (an error
// half-way through a save leaves the tables as they were).

namespace kel::db {

class Connection;

class Transaction {
public:
    // Throws DatabaseError when the transaction cannot begin.
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DatabaseError; the transaction is then rolled back.
    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

}  // namespace kel::db
