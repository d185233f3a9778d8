#pragma once
// The state behind a Dataset (internal to the data-access layer).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/ColumnCodec.h"
#include "platform/db/Dataset.h"
#include "platform/db/NativeHandles.h"
#include "platform/db/RowSet.h"
#include "platform/db/Statement.h"
#include "platform/db/StatementTransaction.h"
#include "platform/db/UpdateSql.h"

namespace platform::db {

std::string UpperAscii(std::string s);

// Column names are looked up without regard to ASCII case and without building a key string.
struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
        size_t h = 1469598103934665603ull;
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)) *
                1099511628211ull;
        return h;
    }
};
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
            const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
            if (x != y) return false;
        }
        return true;
    }
};

struct Dataset::Impl {
    explicit Impl(Dataset& owner) : self(owner) {}

    Dataset& self;

    // Statement
    ParsedSql parsed;
    std::vector<size_t> paramOfMarker;  // index into self.params_ for every '?'
    std::unique_ptr<Statement> statement;
    uint64_t preparedGeneration = 0;
    std::vector<ColumnInfo> columns;
    std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual>
        columnByName;  // alias -> first column

    // Rows and cursor
    RowSet rows;
    int current = -1;
    bool bof = true;
    bool eof = true;
    int rowsAffected = 0;

    // Editing
    std::vector<Value> original;
    std::vector<bool> assigned;
    bool modified = false;
    int insertReturn = -1;

    // Posting
    std::string updateTable;
    std::vector<std::string> keyFields;
    std::string autoIncField;

    // Messages
    std::string Subject() const;
    std::string Context(const std::string& what) const;
    [[noreturn]] void Misuse(const std::string& what) const;

    Connection& Conn() const;
    Connection::Handles& Native() const { return Conn().Native(); }
    void EnsureConnected() const;

    void EnsurePrepared(StatementTransaction& transaction);
    void DropStatement() noexcept;
    void BindParams(Statement& st, StatementTransaction& transaction);
    void ReadCurrentOutputRow(Statement& st, const BlobAccess& blobs);
    void FetchAll(Statement& st, const BlobAccess& blobs);
    void ClearRows();

    void RequireActive() const {
        if (self.state_ == DatasetState::Inactive) Misuse("is closed");
    }
    const ColumnInfo& Column(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= columns.size()) NoSuchColumn(index);
        return columns[static_cast<size_t>(index)];
    }
    [[noreturn]] void NoSuchColumn(int index) const;
    // The cell of the current row; NULL when there is none.
    const Value& Cell(int index) const {
        static const Value kNull;
        RequireActive();
        Column(index);
        return current < 0 ? kNull : rows.Row(static_cast<size_t>(current))[index];
    }
    void SetCell(int index, Value v);
    int ColumnIndex(const std::string& name) const;  // -1 when unknown

    void Fire(const std::function<void(Dataset&)>& handler) {
        if (handler) handler(self);
    }
    void MoveCurrent(int target);
    void CheckBrowseMode();
    void ResetEditing();

    // Posting (DatasetPosting.cpp)
    void RequireUpdateTable() const;
    std::string TableReference() const;
    bool InBaseTable(const ColumnInfo& column) const;
    int KeyColumnIndex(const std::string& name) const;
    // The base-table columns a posted row is compared on and read back with: each once, no blob.
    std::vector<size_t> StoredColumns() const;
    std::vector<std::string> SqlNames(const std::vector<size_t>& indexes) const;
    // Adds a condition for every stored column not among the conditions yet: the row as read.
    void ExpectAsRead(const Value* row, std::vector<KeyColumn>& conditions,
                      std::vector<std::string>& names, std::vector<Value>& values) const;
    // Writes a RETURNING row of the stored columns into row `at`.
    std::function<void(Statement&, const BlobAccess&)> ReadBack(std::vector<size_t> stored,
                                                                size_t at);
    void BeginInsert(bool atEnd);
    void PostInsert();
    void PostUpdate();
    void DeleteOnServer();
    // Runs one posting statement in the statement's transaction; `names` label the values in
    // conversion errors. Returns the rows it affected.
    int ExecuteWrite(const std::string& sql, const std::vector<std::string>& names,
                     const std::vector<Value>& values, const std::string& context,
                     bool mustAffectRows,
                     const std::function<void(Statement&, const BlobAccess&)>& onOutput);
};

}  // namespace platform::db
