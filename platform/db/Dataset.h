#pragma once
// A statement with named parameters and, for SELECTs, all of its rows in memory.
// Short-lived queries and the data module's shared datasets are both Datasets.

#include "platform/db/Connection.h"
#include "platform/db/Values.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::db {

// The enumerators share their names with the value types; GCC's -Wshadow flags that although a
// scoped enumerator cannot hide them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class FieldType {
    Unknown,
    Integer,
    BigInt,
    Double,
    Currency,
    Boolean,
    Date,
    Time,
    DateTime,
    Text,
    Blob,
    Numeric
};
#pragma GCC diagnostic pop

// One column of the current row. NULL reads as empty text, 0, false, zero currency, an empty date.
class Field {
public:
    const std::string& Name() const;      // column alias as the server reports it (upper case)
    const std::string& Relation() const;  // base table of the column, when the server knows it
    FieldType Type() const;
    bool IsNull() const;
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    bool AsBoolean() const;
    Currency AsCurrency() const;
    double AsFloat() const;
    Date AsDate() const;
    DateTime AsDateTime() const;
    TimeOfDay AsTime() const;
    Bytes AsBytes() const;
    const Value& AsValue() const;

    // Writes into the current row; the dataset must be in edit or insert state.
    void SetValue(Value v);
    void SetString(const std::string& v) { SetValue(v); }
    void SetInteger(int32_t v) { SetValue(v); }
    void SetLargeInt(int64_t v) { SetValue(v); }
    void SetBoolean(bool v) { SetValue(v); }
    void SetCurrency(Currency v) { SetValue(v); }
    void SetFloat(double v) { SetValue(v); }
    void SetDate(Date v) { SetValue(v); }
    void SetDateTime(DateTime v) { SetValue(v); }
    void Clear() { SetValue(std::monostate{}); }

private:
    friend class Dataset;
    Field(class Dataset* owner, int index) : owner_(owner), index_(index) {}
    class Dataset* owner_;
    int index_;
};

// A named parameter's value; the server's described type decides the conversion.
class Param {
public:
    const std::string& Name() const { return name_; }
    void SetValue(Value v) { value_ = std::move(v); }
    void SetString(const std::string& v) { value_.emplace<std::string>(v); }
    void SetInteger(int32_t v) { value_ = v; }
    void SetLargeInt(int64_t v) { value_ = v; }
    void SetBoolean(bool v) { value_ = v; }
    void SetCurrency(Currency v) { value_ = v; }
    void SetFloat(double v) { value_ = v; }
    void SetDate(Date v) { value_ = v; }
    void SetDateTime(DateTime v) { value_ = v; }
    void SetTime(TimeOfDay v) { value_ = v; }
    void SetBytes(Bytes v) { value_ = std::move(v); }
    void Clear() { value_ = std::monostate{}; }
    const Value& AsValue() const { return value_; }

private:
    friend class Dataset;
    explicit Param(std::string name) : name_(std::move(name)) {}
    std::string name_;
    Value value_;
};

enum class DatasetState { Inactive, Browse, Edit, Insert };

// What a dataset tells the views that follow it. StateChanged also covers rows that appear or go
// with an insert or its cancel; UpdateRecord comes first in Post, so that a control holding typed
// text writes it (a listener that throws then stops the post, the row staying in edit).
enum class DataChange {
    Opened,
    Closed,
    Scrolled,
    StateChanged,
    FieldChanged,
    Posted,
    Deleted,
    UpdateRecord
};
// fieldIndex: the field written for FieldChanged, -1 otherwise.
using DataListener = std::function<void(DataChange change, int fieldIndex)>;

// Keeps a listener on its dataset until it is destroyed; it may outlive the dataset.
class DataListenerHandle {
public:
    DataListenerHandle() = default;
    DataListenerHandle(DataListenerHandle&& other) noexcept;
    DataListenerHandle& operator=(DataListenerHandle&& other) noexcept;
    ~DataListenerHandle();
    void Reset();

private:
    friend class Dataset;
    struct Hub;
    DataListenerHandle(std::weak_ptr<Hub> hub, int id) : hub_(std::move(hub)), id_(id) {}
    std::weak_ptr<Hub> hub_;
    int id_ = 0;
};

class Dataset {
public:
    explicit Dataset(Connection& connection, std::string name = {});
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const std::string& Name() const { return name_; }
    Connection& GetConnection() { return *connection_; }

    // SQL text with :Name parameters. Replacing it while open throws; it drops the parameters.
    void SetSQL(const std::string& sql);
    const std::string& SQL() const { return sql_; }
    // Throws DbError("Parameter 'X' not found") for a name the SQL text does not hold.
    Param& ParamByName(const std::string& name);
    std::vector<std::string> ParamNames() const;

    // Parses and prepares on the server; Open and ExecSQL prepare when needed.
    void Prepare();
    // Runs the statement and fetches every row; an empty result is open with RecordCount 0.
    // Opening a closed connection first opens it.
    void Open();
    void Close();  // never throws
    bool Active() const;
    // Runs a statement without a result set (or EXECUTE PROCEDURE: its output row becomes the
    // single current row, readable through FieldByName).
    void ExecSQL();
    int RowsAffected() const;

    // Navigation over the fetched rows. AfterScroll runs when the current row changes.
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int recNo);  // 0-based
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;  // 0-based; -1 when empty
    // Finds the first row whose fields equal the values (case-sensitive, exact); moves there.
    bool Locate(const std::vector<std::string>& fieldNames, const std::vector<Value>& values);

    int FieldCount() const;
    Field FieldAt(int index);
    // Case-insensitive; in a join the first column of a name wins. Throws for an unknown name.
    Field FieldByName(const std::string& name);
    bool HasField(const std::string& name) const;
    // Read-only access to any fetched row without moving the cursor (views that draw only the
    // rows they show). -1 for an unknown name; a row or index out of range reads as NULL.
    int FieldIndex(const std::string& name) const;
    const Value& CellAt(int recNo, int fieldIndex) const;

    // Posting straight to the server: the base table, its key columns and the column the
    // server fills on insert (read back with RETURNING).
    void SetUpdateTable(const std::string& table, std::vector<std::string> keyFields,
                        std::string autoIncField = {});
    DatasetState State() const { return state_; }
    // New rows; AfterInsert runs and what it fills counts as no change, so moving away from a
    // new row nobody wrote into drops it.
    void Append();  // new row at the end
    void Insert();  // new row before the current one
    void Edit();
    void Post();  // writes the row and commits (unless in an explicit transaction); AfterPost runs
    void Cancel();
    void Delete();  // deletes the current row on the server; AfterDelete runs

    std::function<void(Dataset&)> AfterInsert;
    std::function<void(Dataset&)> AfterScroll;
    std::function<void(Dataset&)> BeforeScroll;
    std::function<void(Dataset&)> AfterPost;
    std::function<void(Dataset&)> AfterDelete;
    std::function<void(Dataset&)> AfterOpen;
    std::function<void(Dataset&)> AfterClose;

    // Any number of views may listen; a listener may drop itself or others while it is told.
    [[nodiscard]] DataListenerHandle Listen(DataListener listener);
    void Notify(DataChange change, int fieldIndex = -1);

    // --- internal ---------------------------------------------------------------------------
    struct Impl;
    void ConnectionClosing();    // called by Connection::Close
    void ConnectionDestroyed();  // called by ~Connection for datasets that outlive it

private:
    friend class Field;
    Connection* connection_;
    std::string name_;
    std::string sql_;
    std::vector<std::unique_ptr<Param>> params_;
    DatasetState state_ = DatasetState::Inactive;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<DataListenerHandle::Hub> listeners_;
};

using Query = Dataset;

// Splits SQL text with :Name parameters into positional text ('?') and the parameter order.
// Literals ('...'), quoted identifiers ("...") and comments (-- and /* */) are left alone.
struct ParsedSql {
    std::string text;
    std::vector<std::string> names;  // one per '?', upper-cased; a repeated name appears again
};
ParsedSql ParseNamedParams(const std::string& sql);

}  // namespace platform::db
