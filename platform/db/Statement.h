#pragma once
// One prepared DSQL statement: its input and output descriptions, parameter binding, execution
// and fetching. Internal to the data-access layer; failures throw ServerFailure.

#include <ibase.h>

#include <string>
#include <vector>

#include "platform/db/ColumnCodec.h"
#include "platform/db/ParamCodec.h"
#include "platform/db/SqlDescriptor.h"

namespace platform::db {

class Statement {
public:
    explicit Statement(isc_db_handle* db) : db_(db) {}
    ~Statement() { Drop(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Prepare(isc_tr_handle* transaction, const std::string& sql, const std::string& context);
    bool Prepared() const { return handle_ != 0; }
    // Releases the server's statement; quiet, for use on every error path.
    void Drop() noexcept;

    int Type() const { return type_; }
    bool HasCursor() const;     // SELECT: rows come through Fetch
    bool HasOutputRow() const;  // EXECUTE PROCEDURE or RETURNING: one row comes with Execute
    const std::vector<ColumnInfo>& Columns() const { return columns_; }
    size_t ParamCount() const { return paramTypes_.size(); }

    // Converts `value` for parameter `index`; std::invalid_argument / std::out_of_range when it
    // does not fit.
    void Bind(size_t index, const Value& value, const BlobAccess& blobs);
    void Execute(isc_tr_handle* transaction, const std::string& context);
    // False after the last row.
    bool Fetch(const std::string& context);
    void CloseCursor() noexcept;
    // Rows inserted, updated or deleted by the last execution.
    int RowsAffected(const std::string& context);

    // Column values of the current output row.
    const XSQLVAR& OutputVar(size_t index) const { return out_[static_cast<int>(index)]; }
    void Read(size_t index, const BlobAccess& blobs, Value& out) const {
        ReadColumn(out_[static_cast<int>(index)], columns_[index], blobs, out);
    }
    Value Read(size_t index, const BlobAccess& blobs) const {
        Value v;
        Read(index, blobs, v);
        return v;
    }

private:
    void DescribeOutput(const std::string& context);
    void DescribeInput(const std::string& context);

    isc_db_handle* db_;
    isc_stmt_handle handle_ = 0;
    int type_ = 0;
    bool cursorOpen_ = false;
    SqlDescriptor out_;
    SqlDescriptor in_;
    std::vector<ColumnInfo> columns_;
    std::vector<ParamType> paramTypes_;
    std::vector<ParamSlot> slots_;
};

}  // namespace platform::db
