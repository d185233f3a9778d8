#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::db {

// A failure reported by the database layer: the server's own message (or ours for misuse),
// the Firebird status vector's error codes, and whether the connection itself is gone.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, std::vector<long> gdsCodes = {}, int sqlCode = 0,
            bool connectionLost = false)
        : std::runtime_error(message),
          gdsCodes_(std::move(gdsCodes)),
          sqlCode_(sqlCode),
          connectionLost_(connectionLost) {}
    const std::vector<long>& GdsCodes() const { return gdsCodes_; }
    long GdsCode() const { return gdsCodes_.empty() ? 0 : gdsCodes_.front(); }
    int SqlCode() const { return sqlCode_; }
    bool ConnectionLost() const { return connectionLost_; }
    // Another transaction changed the row meanwhile: an update conflict, a lock that could not be
    // had, or a posted row that was no longer as it was read.
    bool ConcurrentChange() const;

private:
    std::vector<long> gdsCodes_;
    int sqlCode_;
    bool connectionLost_;
};

}  // namespace platform::db
