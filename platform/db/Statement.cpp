/*
 * Carries one DSQL statement from allocation to release. Prepare allocates the handle, prepares
 * the text and sizes the descriptors and parameter slots; Bind, Execute and Fetch then work on
 * those, so preparing again discards earlier bindings. Output rows land in the buffers of out_,
 * where Read finds them until the next row replaces them. cursorOpen_ records whether a cursor has
 * to be closed before the next execution. Calls to the server run while a BoundedCall for the
 * connection is alive.
 */
#include "platform/db/Statement.h"

#include "platform/db/CallWatch.h"
#include "platform/db/StatusError.h"

namespace platform::db {

namespace {

// Numbers in an info buffer come least significant byte first, whatever the machine: the bytes 4,
// 0 read as 4.
int InfoInteger(const char* p, short length) {
    return static_cast<int>(isc_vax_integer(p, length));
}

}  // namespace

void Statement::Prepare(isc_tr_handle* transaction, const std::string& sql,
                        const std::string& context) {
    Drop();
    ISC_STATUS_ARRAY status;
    if (BoundedCall call(db_); isc_dsql_allocate_statement(status, db_, &handle_)) {
        handle_ = 0;
        ThrowStatus(status, context);
    }
    try {
        // Sixteen variables are a first guess that saves a second describe for most small
        // statements; the prepare call reports the true count even when it is larger.
        out_.Reserve(16);
        if (BoundedCall call(db_);
            isc_dsql_prepare(status, transaction, &handle_, static_cast<unsigned short>(sql.size()),
                             sql.c_str(), SQL_DIALECT_V6, out_.Get()))
            ThrowStatus(status, context);

        static const char kTypeItem[] = {isc_info_sql_stmt_type};
        char info[16];
        if (BoundedCall call(db_);
            isc_dsql_sql_info(status, &handle_, sizeof kTypeItem, kTypeItem, sizeof info, info))
            ThrowStatus(status, context);
        // The answer is an item byte, a two-byte length and the value from offset 3. A length of 4
        // followed by 1, 0, 0, 0 gives type 1, a SELECT. An answer to another item leaves the type
        // 0.
        type_ = info[0] == isc_info_sql_stmt_type
                    ? InfoInteger(info + 3, static_cast<short>(InfoInteger(info + 1, 2)))
                    : 0;
        DescribeOutput(context);
        DescribeInput(context);
    } catch (...) {
        // A failure after allocation must not leave a half-prepared handle, or Prepared() would
        // report true.
        Drop();
        throw;
    }
}

void Statement::DescribeOutput(const std::string& context) {
    ISC_STATUS_ARRAY status;
    if (out_.Count() > out_.Capacity()) {
        // The count is saved first because Reserve installs a zeroed XSQLDA, whose Count() is 0.
        const int n = out_.Count();
        out_.Reserve(n);
        if (BoundedCall call(db_); isc_dsql_describe(status, &handle_, SQLDA_VERSION1, out_.Get()))
            ThrowStatus(status, context);
    }
    columns_.clear();
    // Columns are described before the row buffers are allocated, as that step sets the NULL flag
    // on every variable and hides what the server said.
    for (int i = 0; i < out_.Count(); ++i) columns_.push_back(DescribeColumn(out_[i]));
    out_.AllocateRowBuffers();
}

void Statement::DescribeInput(const std::string& context) {
    ISC_STATUS_ARRAY status;
    in_.Reserve(16);
    if (BoundedCall call(db_); isc_dsql_describe_bind(status, &handle_, SQLDA_VERSION1, in_.Get()))
        ThrowStatus(status, context);
    if (in_.Count() > in_.Capacity()) {
        const int n = in_.Count();
        in_.Reserve(n);
        if (BoundedCall call(db_);
            isc_dsql_describe_bind(status, &handle_, SQLDA_VERSION1, in_.Get()))
            ThrowStatus(status, context);
    }
    paramTypes_.clear();
    for (int i = 0; i < in_.Count(); ++i) paramTypes_.push_back(DescribeParam(in_[i]));
    // The slots get their final number here. Bound variables point at the indicators inside them,
    // so the vector must not grow between Bind and Execute.
    slots_.assign(paramTypes_.size(), ParamSlot{});
}

void Statement::Drop() noexcept {
    if (handle_) {
        ISC_STATUS_ARRAY ignored;
        BoundedCall call(db_);
        isc_dsql_free_statement(ignored, &handle_, DSQL_drop);
    }
    handle_ = 0;
    cursorOpen_ = false;
}

// Columns alone do not make a cursor: EXECUTE PROCEDURE can have them too, but its type is not a
// select, so HasOutputRow claims it.
bool Statement::HasCursor() const {
    return !columns_.empty() &&
           (type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd);
}

bool Statement::HasOutputRow() const {
    return !columns_.empty() && !HasCursor();
}

void Statement::Bind(size_t index, const Value& value, const BlobAccess& blobs) {
    BindParam(in_[static_cast<int>(index)], paramTypes_[index], value, slots_[index], blobs);
}

void Statement::Execute(isc_tr_handle* transaction, const std::string& context) {
    ISC_STATUS_ARRAY status;
    // The server refuses to execute a statement whose cursor is still open.
    CloseCursor();
    const XSQLDA* input = paramTypes_.empty() ? nullptr : in_.Get();
    BoundedCall call(db_);
    const ISC_STATUS rc =
        HasOutputRow()
            ? isc_dsql_execute2(status, transaction, &handle_, SQLDA_VERSION1, input, out_.Get())
            : isc_dsql_execute(status, transaction, &handle_, SQLDA_VERSION1, input);
    if (rc) ThrowStatus(status, context);
    cursorOpen_ = HasCursor();
}

bool Statement::Fetch(const std::string& context) {
    ISC_STATUS_ARRAY status;
    BoundedCall call(db_);
    const ISC_STATUS rc = isc_dsql_fetch(status, &handle_, SQLDA_VERSION1, out_.Get());
    // 100 is the client library's code for the end of the cursor, not an error.
    if (rc == 100) return false;
    if (rc) ThrowStatus(status, context);
    return true;
}

// DSQL_close ends the cursor but keeps the prepared statement for another Execute, unlike
// DSQL_drop.
void Statement::CloseCursor() noexcept {
    if (cursorOpen_ && handle_) {
        ISC_STATUS_ARRAY ignored;
        BoundedCall call(db_);
        isc_dsql_free_statement(ignored, &handle_, DSQL_close);
    }
    cursorOpen_ = false;
}

int Statement::RowsAffected(const std::string& context) {
    ISC_STATUS_ARRAY status;
    static const char kItem[] = {isc_info_sql_records};
    char info[64];
    if (BoundedCall call(db_);
        isc_dsql_sql_info(status, &handle_, sizeof kItem, kItem, sizeof info, info))
        ThrowStatus(status, context);
    if (info[0] != isc_info_sql_records) return 0;
    int total = 0;
    // After a three-byte header come entries of an item byte, a two-byte length and a count.
    // Select counts are passed over: an UPDATE that reads 10 rows and changes 3 gives 3.
    const char* p = info + 3;
    const char* end = info + sizeof info;
    while (p < end && *p != isc_info_end) {
        const char item = *p++;
        const short length = static_cast<short>(InfoInteger(p, 2));
        p += 2;
        const int count = InfoInteger(p, length);
        p += length;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            total += count;
    }
    return total;
}

}  // namespace platform::db
