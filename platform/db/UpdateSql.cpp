/*
 * Builds the text of INSERT, UPDATE and DELETE statements with a ? in place of each value. Column
 * names are quoted, while the table name goes in exactly as given. Parameters are bound by
 * position: column values first, then the keys that are not NULL.
 */
#include "platform/db/UpdateSql.h"

namespace platform::db {

namespace {

std::string WhereClause(const std::vector<KeyColumn>& keys) {
    std::string sql = " WHERE ";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) sql += " AND ";
        // A comparison with NULL is never true, so a NULL key uses IS NULL and takes no parameter.
        // Keys A = 5 and B = NULL give "A" = ? AND "B" IS NULL, with one value to bind.
        sql += QuoteIdentifier(keys[i].name) + (keys[i].isNull ? " IS NULL" : " = ?");
    }
    return sql;
}

std::string ReturningClause(const std::vector<std::string>& columns) {
    std::string sql;
    // The first column brings the keyword along, so an empty list adds nothing.
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : " RETURNING ") + QuoteIdentifier(columns[i]);
    return sql;
}

}  // namespace

// A quote inside the name is doubled: a"b becomes "a""b". Quoted names are case-sensitive, so the
// name must match the stored spelling.
std::string QuoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string BuildInsertSql(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<std::string>& returning) {
    std::string sql = "INSERT INTO " + table;
    // An empty column list is not valid SQL, so a row without given values uses this form.
    if (columns.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string names, markers;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) {
                names += ", ";
                markers += ", ";
            }
            names += QuoteIdentifier(columns[i]);
            markers += '?';
        }
        sql += " (" + names + ") VALUES (" + markers + ")";
    }
    return sql + ReturningClause(returning);
}

// Needs at least one column and one key. Columns A and B with key ID give SET "A" = ?, "B" = ?
// WHERE "ID" = ?, so the key is the third parameter.
std::string BuildUpdateSql(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<KeyColumn>& keys,
                           const std::vector<std::string>& returning) {
    std::string sql = "UPDATE " + table + " SET ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += QuoteIdentifier(columns[i]) + " = ?";
    }
    return sql + WhereClause(keys) + ReturningClause(returning);
}

// The key list must not be empty, since the WHERE keyword is written regardless.
std::string BuildDeleteSql(const std::string& table, const std::vector<KeyColumn>& keys) {
    return "DELETE FROM " + table + WhereClause(keys);
}

}  // namespace platform::db
