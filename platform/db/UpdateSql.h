#pragma once
// The statements a dataset posts to its base table. Values always travel as parameters ('?').

#include <string>
#include <vector>

namespace platform::db {

// "NAME" with embedded quotes doubled.
std::string QuoteIdentifier(const std::string& name);

// INSERT INTO table (c1, c2) VALUES (?, ?) [RETURNING r1, r2]; DEFAULT VALUES when no column is
// given.
std::string BuildInsertSql(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<std::string>& returning);

// A column the row must still hold as it was read (its key among them). One whose old value is
// NULL is matched with IS NULL and takes no parameter.
struct KeyColumn {
    std::string name;
    bool isNull = false;
};

// UPDATE table SET c1 = ?, c2 = ? WHERE k1 = ? AND k2 IS NULL [RETURNING r1, r2]
std::string BuildUpdateSql(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<KeyColumn>& keys,
                           const std::vector<std::string>& returning = {});

// DELETE FROM table WHERE k1 = ?
std::string BuildDeleteSql(const std::string& table, const std::vector<KeyColumn>& keys);

}  // namespace platform::db
