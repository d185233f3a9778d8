/*
 * Turns edits of the current in-memory row into INSERT, UPDATE and DELETE statements on one update
 * table, and moves the dataset between Browse, Edit and Insert. The Dataset methods handle state,
 * cursor, events and notifications; the Impl methods pick columns and conditions and hand SQL with
 * its values to ExecuteWrite. An update or delete is conditioned on the key and on the stored
 * non-blob columns as read, so a row changed elsewhere matches nothing. The server is asked before
 * the state changes or the local row is erased, so a refusal leaves the user's place intact.
 */
#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/db/Dataset.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/StatusError.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/ValueConvert.h"

namespace platform::db {

// --- Impl ---------------------------------------------------------------------------------------

void Dataset::Impl::RequireUpdateTable() const {
    if (updateTable.empty()) Misuse("has no update table: it cannot post or delete rows");
}

bool Dataset::Impl::InBaseTable(const ColumnInfo& column) const {
    // A column without a base name, such as an expression, never belongs to the table. The
    // relation must equal the configured name as written or in upper case: "orders" matches
    // ORDERS, but it does not match a relation called Orders.
    return !column.sqlName.empty() &&
           (column.relation == updateTable || column.relation == UpperAscii(updateTable));
}

std::string Dataset::Impl::TableReference() const {
    for (const ColumnInfo& column : columns) {
        // The relation name comes from the column, in its exact case, so it can be quoted. The
        // configured text is used unquoted only when no column belongs to the table.
        if (InBaseTable(column)) return QuoteIdentifier(column.relation);
    }
    return updateTable;
}

// Accepts either the base column name or its alias in the query, without regard to case, and the
// first match wins. Callers turn -1 into a misuse error.
int Dataset::Impl::KeyColumnIndex(const std::string& name) const {
    const std::string wanted = UpperAscii(name);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& column = columns[i];
        if (InBaseTable(column) &&
            (UpperAscii(column.sqlName) == wanted || UpperAscii(column.name) == wanted))
            return static_cast<int>(i);
    }
    return -1;
}

void Dataset::Impl::BeginInsert(bool atEnd) {
    RequireActive();
    CheckBrowseMode();
    Fire(self.BeforeScroll);
    // Kept for Cancel, which puts the cursor back here. It is -1 when the dataset was empty.
    insertReturn = current;
    // With three rows and the cursor on row 1, Insert places the new row at 1 and the old row 1
    // becomes row 2, while Append places it at 3. An empty dataset has no current row, so both use
    // 0.
    const size_t at = atEnd || current < 0 ? rows.Count() : static_cast<size_t>(current);
    rows.InsertEmptyRow(at);
    current = static_cast<int>(at);
    self.state_ = DatasetState::Insert;
    // A new row has no values as read. The flags must cover all columns because PostInsert indexes
    // them by column.
    original.clear();
    assigned.assign(columns.size(), false);
    modified = false;
    bof = eof = false;
    // Views learn of the new row before the after-insert handler fills its first fields.
    self.Notify(DataChange::StateChanged);
    Fire(self.AfterInsert);
    // What the after-insert handler fills is stored with the row but is no change of the user's:
    // a new row nobody wrote into is dropped, not posted, when the dataset moves away from it.
    modified = false;
    Fire(self.AfterScroll);
    self.Notify(DataChange::Scrolled);
}

void Dataset::Impl::PostInsert() {
    const Value* row = rows.Row(static_cast<size_t>(current));
    std::vector<std::string> names;
    std::vector<Value> values;
    std::set<std::string> seen;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Unassigned columns are left out rather than sent as NULL, so the server can apply its
        // defaults. The name is recorded last in the test: an unassigned first selection of a
        // column does not block an assigned second one, and no column is named twice.
        if (!assigned[i] || !InBaseTable(columns[i]) || !seen.insert(columns[i].sqlName).second)
            continue;
        names.push_back(columns[i].sqlName);
        values.push_back(row[i]);
    }
    // The row reads back as the server stored it (its key, defaults), so that a later update
    // or delete of it can say what it expects.
    const std::vector<size_t> stored = StoredColumns();
    // SqlNames and ReadBack get the same list, which is what ties output column k to stored[k].
    // Changing the order in one of them would put values into the wrong cells.
    ExecuteWrite(BuildInsertSql(TableReference(), names, SqlNames(stored)), names, values,
                 Context("Unable to insert into " + updateTable), false,
                 ReadBack(stored, static_cast<size_t>(current)));
}

std::vector<size_t> Dataset::Impl::StoredColumns() const {
    std::vector<size_t> stored;
    std::set<std::string> seen;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& column = columns[i];
        switch (column.kind) {
            case ColumnKind::TextBlob:
            case ColumnKind::BinaryBlob:
            case ColumnKind::Null:
            case ColumnKind::Unsupported:
                continue;  // the server compares no blob
            default:
                break;
        }
        // A column selected twice is represented by its first selection. Names are compared in
        // upper case here, just as ExpectAsRead does.
        if (InBaseTable(column) && seen.insert(UpperAscii(column.sqlName)).second)
            stored.push_back(i);
    }
    return stored;
}

std::vector<std::string> Dataset::Impl::SqlNames(const std::vector<size_t>& indexes) const {
    std::vector<std::string> names;
    for (size_t i : indexes) names.push_back(columns[i].sqlName);
    return names;
}

void Dataset::Impl::ExpectAsRead(const Value* row, std::vector<KeyColumn>& conditions,
                                 std::vector<std::string>& names,
                                 std::vector<Value>& values) const {
    for (size_t i : StoredColumns()) {
        const std::string& column = columns[i].sqlName;
        // The caller has already added the key columns, so those are passed over and keep their
        // place at the front.
        if (std::any_of(conditions.begin(), conditions.end(), [&](const KeyColumn& k) {
                return UpperAscii(k.name) == UpperAscii(column);
            }))
            continue;
        // Each column gets a condition, but only a non-null one gets a value, because in SQL a
        // comparison with NULL is never true. A row with ID 7, NAME null and QTY 3 gives three
        // conditions and two values; adding a value for the null would shift all later parameters.
        conditions.push_back({column, IsNullValue(row[i])});
        if (!IsNullValue(row[i])) {
            names.push_back(column);
            values.push_back(row[i]);
        }
    }
}

std::function<void(Statement&, const BlobAccess&)> Dataset::Impl::ReadBack(
    std::vector<size_t> stored, size_t at) {
    // The closure owns its column list but refers to the row by index, so it has to run before
    // rows are inserted or erased. ExecuteWrite calls it while the statement is still open.
    return [this, stored = std::move(stored), at](Statement& st, const BlobAccess& blobs) {
        for (size_t k = 0; k < stored.size(); ++k) {
            const ColumnInfo& column = columns[stored[k]];
            // Variants holding different alternatives compare unequal, so the value is converted
            // for the column first; PostUpdate later compares cells with their earlier values.
            rows.Row(at)[stored[k]] = ConvertValue(st.Read(k, blobs), column.valueIndex);
        }
    };
}

void Dataset::Impl::PostUpdate() {
    const Value* row = rows.Row(static_cast<size_t>(current));
    std::vector<std::string> setColumns;
    std::vector<Value> values;
    std::set<std::string> seen;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Being assigned is not enough, the value must also differ from the one read. A quantity
        // changed from 5 to 8 and back to 5 is not sent.
        if (!assigned[i] || row[i] == original[i] || !InBaseTable(columns[i]) ||
            !seen.insert(columns[i].sqlName).second)
            continue;
        setColumns.push_back(columns[i].sqlName);
        values.push_back(row[i]);
    }
    // Leaves before the key check, so an unchanged row can be posted even without key fields. Post
    // then completes as usual.
    if (setColumns.empty()) return;  // nothing changed

    if (keyFields.empty()) Misuse("has no key fields: it cannot update rows");
    // Names and values run in parallel and follow the order of the markers: new values, then the
    // old key, then the other columns as read. Changing NAME in a row of ID, NAME and QTY gives
    // new NAME, ID, old NAME, QTY.
    std::vector<std::string> names = setColumns;
    std::vector<KeyColumn> keys;
    for (const std::string& key : keyFields) {
        const int index = KeyColumnIndex(key);
        if (index < 0) Misuse("has no key field '" + key + "' of " + updateTable);
        // The row is found by the key it had when it was read.
        const Value& old = original[static_cast<size_t>(index)];
        const std::string& column = columns[static_cast<size_t>(index)].sqlName;
        keys.push_back({column, IsNullValue(old)});
        if (!IsNullValue(old)) {
            names.push_back(column);
            values.push_back(old);
        }
    }
    // ... and only while it still is as it was read: another computer's change is not lost.
    ExpectAsRead(original.data(), keys, names, values);
    const std::vector<size_t> stored = StoredColumns();
    // Here a statement that affects no row is a failure, unlike in PostInsert.
    ExecuteWrite(BuildUpdateSql(TableReference(), setColumns, keys, SqlNames(stored)), names,
                 values, Context("Unable to update " + updateTable), true,
                 ReadBack(stored, static_cast<size_t>(current)));
}

void Dataset::Impl::DeleteOnServer() {
    if (keyFields.empty()) Misuse("has no key fields: it cannot delete rows");
    // The conditions come from the live row, not from the saved copy. That works because Delete
    // cancels a pending edit first, which restores the cells as read.
    const Value* row = rows.Row(static_cast<size_t>(current));
    std::vector<KeyColumn> keys;
    std::vector<std::string> names;
    std::vector<Value> values;
    for (const std::string& key : keyFields) {
        const int index = KeyColumnIndex(key);
        if (index < 0) Misuse("has no key field '" + key + "' of " + updateTable);
        const ColumnInfo& column = columns[static_cast<size_t>(index)];
        keys.push_back({column.sqlName, IsNullValue(row[index])});
        if (!IsNullValue(row[index])) {
            names.push_back(column.sqlName);
            values.push_back(row[index]);
        }
    }
    ExpectAsRead(row, keys, names, values);
    ExecuteWrite(BuildDeleteSql(TableReference(), keys), names, values,
                 Context("Unable to delete from " + updateTable), true, {});
}

int Dataset::Impl::ExecuteWrite(
    const std::string& sql, const std::vector<std::string>& names, const std::vector<Value>& values,
    const std::string& context, bool mustAffectRows,
    const std::function<void(Statement&, const BlobAccess&)>& onOutput) {
    int affected = 0;
    try {
        Connection::Handles& native = Native();
        // Declared in this order so that the statement is released before the transaction ends,
        // and both before the error hook runs.
        StatementTransaction transaction(native);
        Statement st(&native.db);
        st.Prepare(transaction.Handle(), sql, context);
        const BlobAccess blobs{&native.db, transaction.Handle()};
        // Parameter i takes values[i], and names[i] is used only to say which field failed.
        for (size_t i = 0; i < values.size(); ++i) {
            try {
                st.Bind(i, values[i], blobs);
            } catch (const std::logic_error& e) {
                // A DbError is not caught by the ServerFailure handler below, so a value that
                // cannot be bound goes straight to the caller without passing through Raise.
                throw DbError(context + ": field '" + names[i] + "': " + e.what());
            }
        }
        Conn().NoteStatement(sql);
        st.Execute(transaction.Handle(), context);
        if (mustAffectRows) {
            affected = st.RowsAffected(context);
            // Thrown with the update conflict code so that it takes the same path as a conflict
            // reported by the server. Finish is not reached.
            if (affected == 0)
                throw ServerFailure(
                    DbError(context + ": the row was not found as it was read; another user has "
                                      "changed or deleted it",
                            {isc_update_conflict}));
        }
        // The output row is read while the statement and its transaction are still open, since
        // blob values need both handles.
        if (onOutput && st.HasOutputRow()) onOutput(st, blobs);
        // Dropped explicitly because the destructor would run only after Finish, too late for the
        // order described above.
        st.Drop();
        transaction.Finish(context);
    } catch (const ServerFailure& failure) {
        Conn().Raise(failure);
    }
    return affected;
}

// --- Dataset ------------------------------------------------------------------------------------

void Dataset::SetUpdateTable(const std::string& table, std::vector<std::string> keyFields,
                             std::string autoIncField) {
    // Nothing is checked here. Key names are looked up among the columns at posting time, so this
    // may be called before the columns are known.
    impl_->updateTable = table;
    impl_->keyFields = std::move(keyFields);
    impl_->autoIncField = std::move(autoIncField);
}

void Dataset::Append() {
    impl_->BeginInsert(true);
}

void Dataset::Insert() {
    impl_->BeginInsert(false);
}

void Dataset::Edit() {
    impl_->RequireActive();
    // A second Edit must not take a new snapshot, or half-edited values would pass for the values
    // read.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
    if (impl_->rows.Empty()) {
        Append();
        return;
    }
    const Value* row = impl_->rows.Row(static_cast<size_t>(impl_->current));
    // This copy serves three purposes: finding changed columns, building the conditions of the
    // update, and restoring the row in Cancel.
    impl_->original.assign(row, row + impl_->columns.size());
    impl_->assigned.assign(impl_->columns.size(), false);
    impl_->modified = false;
    state_ = DatasetState::Edit;
    Notify(DataChange::StateChanged);
}

void Dataset::Post() {
    impl_->RequireActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        impl_->Misuse("is not in edit or insert mode");
    impl_->RequireUpdateTable();
    // Sent before the row is examined, so what a listener writes into it now is still posted.
    Notify(DataChange::UpdateRecord);
    // A refused row throws from here with the state unchanged, so it can be corrected and posted.
    if (state_ == DatasetState::Insert)
        impl_->PostInsert();
    else
        impl_->PostUpdate();
    // The state is Browse again before AfterPost runs, so the handler sees a finished post.
    state_ = DatasetState::Browse;
    impl_->ResetEditing();
    Notify(DataChange::StateChanged);
    impl_->Fire(AfterPost);
    Notify(DataChange::Posted);
}

void Dataset::Cancel() {
    if (state_ == DatasetState::Insert) {
        impl_->Fire(BeforeScroll);
        impl_->rows.EraseRow(static_cast<size_t>(impl_->current));
        const int count = static_cast<int>(impl_->rows.Count());
        // The clamp needs at least one row, as its upper bound would otherwise be below its lower
        // one; hence the separate case for an empty dataset.
        impl_->current = count == 0 ? -1 : std::clamp(impl_->insertReturn, 0, count - 1);
        state_ = DatasetState::Browse;
        impl_->ResetEditing();
        impl_->bof = impl_->eof = count == 0;
        Notify(DataChange::StateChanged);
        if (count > 0) impl_->Fire(AfterScroll);
        Notify(DataChange::Scrolled);
    } else if (state_ == DatasetState::Edit) {
        Value* row = impl_->rows.Row(static_cast<size_t>(impl_->current));
        // The cells are moved back, so the snapshot is spent and must be restored before
        // ResetEditing.
        std::move(impl_->original.begin(), impl_->original.end(), row);
        state_ = DatasetState::Browse;
        impl_->ResetEditing();
        Notify(DataChange::StateChanged);
    }
}

void Dataset::Delete() {
    impl_->RequireActive();
    // The new row was never sent to the server, so cancelling it is the whole deletion.
    if (state_ == DatasetState::Insert) {
        Cancel();
        return;
    }
    if (state_ == DatasetState::Edit) Cancel();
    if (impl_->rows.Empty()) impl_->Misuse("is empty: there is no row to delete");
    impl_->RequireUpdateTable();
    impl_->Fire(BeforeScroll);
    // If this throws, the local row stays and the cursor does not move.
    impl_->DeleteOnServer();
    impl_->rows.EraseRow(static_cast<size_t>(impl_->current));
    const int count = static_cast<int>(impl_->rows.Count());
    // The cursor now stands on the row that followed. Deleting the last of three rows moves it
    // from 2 to 1, and deleting a sole row leaves -1.
    if (impl_->current >= count) impl_->current = count - 1;
    impl_->bof = impl_->eof = count == 0;
    impl_->Fire(AfterDelete);
    Notify(DataChange::Deleted);
    if (count > 0) impl_->Fire(AfterScroll);
    Notify(DataChange::Scrolled);
}

}  // namespace platform::db
