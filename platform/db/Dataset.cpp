/*
 * Runs a prepared statement, keeps its rows in memory and moves a cursor over them, while event
 * handlers and listeners are told what happens. SetSQL parses the text into parameters; Open and
 * ExecSQL then connect, prepare if needed, bind, execute, read and finish within one
 * StatementTransaction. Cursor moves and Locate first settle a pending edit through
 * CheckBrowseMode, then work on the stored rows. Close drops the rows but keeps the columns and
 * the prepared statement for the next run. A failed run releases its cursor or statement and its
 * rows before the error is passed on.
 */
#include "platform/db/Dataset.h"

#include <algorithm>
#include <stdexcept>

#include "platform/db/DatasetImpl.h"
#include "platform/db/StatusError.h"
#include "platform/db/ValueConvert.h"

namespace platform::db {

// Changes only a to z, so the bytes of accented or multi-byte characters stay as they are.
std::string UpperAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// --- Impl: messages and connection ------------------------------------------------------------

std::string Dataset::Impl::Subject() const {
    return self.name_.empty() ? std::string("The dataset") : "Dataset '" + self.name_ + "'";
}

// For a dataset named Orders and the text X this gives "Dataset 'Orders': X"; an unnamed dataset
// adds nothing, so the result can be empty.
std::string Dataset::Impl::Context(const std::string& what) const {
    if (self.name_.empty()) return what;
    const std::string subject = "Dataset '" + self.name_ + "'";
    return what.empty() ? subject : subject + ": " + what;
}

// Always throws; callers such as Conn rely on that and have no return of their own after it.
void Dataset::Impl::Misuse(const std::string& what) const {
    throw DbError(Subject() + " " + what);
}

Connection& Dataset::Impl::Conn() const {
    if (!self.connection_) Misuse("has no connection");
    return *self.connection_;
}

void Dataset::Impl::EnsureConnected() const {
    if (!Conn().Connected()) Conn().Open();
}

// --- Impl: statement --------------------------------------------------------------------------

void Dataset::Impl::EnsurePrepared(StatementTransaction& transaction) {
    Connection::Handles& native = Native();
    // Reuse needs the same handle generation as at preparation; a statement from another
    // generation is dropped and prepared again.
    if (statement && statement->Prepared() && preparedGeneration == native.generation) return;
    DropStatement();
    if (parsed.text.empty()) Misuse("has no SQL text");

    auto prepared = std::make_unique<Statement>(&native.db);
    prepared->Prepare(transaction.Handle(), parsed.text, Context(""));
    // BindParams fills the markers by position, so the counts must agree before the columns and
    // the statement are stored.
    if (prepared->ParamCount() != parsed.names.size()) {
        Misuse("has " + std::to_string(parsed.names.size()) +
               " named parameters but the server expects " +
               std::to_string(prepared->ParamCount()));
    }
    columns = prepared->Columns();
    // emplace keeps the first entry for a name, so with two columns called ID the lookup finds the
    // left one.
    columnByName.clear();
    for (size_t i = 0; i < columns.size(); ++i)
        columnByName.emplace(columns[i].name, static_cast<int>(i));
    rows.Reset(columns.size());
    // Stored last: a failure above leaves no statement behind, and the next call prepares from
    // scratch.
    statement = std::move(prepared);
    preparedGeneration = native.generation;
}

void Dataset::Impl::DropStatement() noexcept {
    statement.reset();
    preparedGeneration = 0;
}

void Dataset::Impl::BindParams(Statement& st, StatementTransaction& transaction) {
    const BlobAccess blobs{&Native().db, transaction.Handle()};
    // paramOfMarker leads from each marker to its parameter, so a name used twice in the text
    // binds the same value twice.
    for (size_t i = 0; i < paramOfMarker.size(); ++i) {
        const Param& param = *self.params_[paramOfMarker[i]];
        try {
            st.Bind(i, param.AsValue(), blobs);
        } catch (const std::logic_error& e) {  // invalid_argument, out_of_range
            throw DbError(Context("Parameter '" + param.Name() + "': " + e.what()));
        }
    }
}

void Dataset::Impl::ReadCurrentOutputRow(Statement& st, const BlobAccess& blobs) {
    // The row is appended before its cells are read, so a failing read leaves a partial row; Open
    // and ExecSQL clear it through AbandonRun.
    Value* row = rows.AppendRow();
    for (size_t c = 0; c < columns.size(); ++c) {
        try {
            st.Read(c, blobs, row[c]);
        } catch (const std::logic_error& e) {  // a NUMERIC beyond the currency range
            throw DbError(Context("Field '" + columns[c].name + "': " + e.what()));
        }
    }
}

void Dataset::Impl::FetchAll(Statement& st, const BlobAccess& blobs) {
    const std::string context = Context("");
    while (st.Fetch(context)) ReadCurrentOutputRow(st, blobs);
}

// Having no row is expressed as current -1 with bof and eof both true. Unsaved edits are forgotten
// as well, without a Post.
void Dataset::Impl::ClearRows() {
    rows.Clear();
    current = -1;
    bof = eof = true;
    ResetEditing();
}

// --- Impl: fields and cursor ------------------------------------------------------------------

void Dataset::Impl::NoSuchColumn(int index) const {
    Misuse("has no field number " + std::to_string(index));
}

void Dataset::Impl::SetCell(int index, Value v) {
    RequireActive();
    const ColumnInfo& column = Column(index);
    // ResetEditing empties assigned, so outside these two states there may be no slot to mark
    // below.
    if (self.state_ != DatasetState::Edit && self.state_ != DatasetState::Insert)
        Misuse("is not in edit or insert mode");
    Value converted;
    try {
        // Converted before anything is stored, so a value the column cannot take leaves the cell
        // and the modified flag as they were. A valueIndex of 0 means the value is kept as given.
        converted = column.valueIndex ? ConvertValue(v, column.valueIndex) : std::move(v);
    } catch (const std::logic_error& e) {
        throw DbError("Field '" + column.name + "': " + e.what());
    }
    rows.Row(static_cast<size_t>(current))[index] = std::move(converted);
    assigned[static_cast<size_t>(index)] = true;
    modified = true;
    self.Notify(DataChange::FieldChanged, index);
}

int Dataset::Impl::ColumnIndex(const std::string& name) const {
    const auto it = columnByName.find(std::string_view(name));
    return it == columnByName.end() ? -1 : it->second;
}

void Dataset::Impl::MoveCurrent(int target) {
    // A move to the same row raises no events: First on row 0, for instance, stays silent.
    if (target == current) return;
    // BeforeScroll still finds the old row as current; AfterScroll and the Scrolled listeners find
    // the new one.
    Fire(self.BeforeScroll);
    current = target;
    Fire(self.AfterScroll);
    self.Notify(DataChange::Scrolled);
}

void Dataset::Impl::CheckBrowseMode() {
    if (self.state_ == DatasetState::Edit || self.state_ == DatasetState::Insert) {
        // Controls holding typed text write it first, so moving away posts it.
        self.Notify(DataChange::UpdateRecord);
        // Read only after the listeners ran, because their writes through SetCell set it. An edit
        // or new row without changes is cancelled, not posted.
        if (modified)
            self.Post();
        else
            self.Cancel();
    }
}

void Dataset::Impl::ResetEditing() {
    original.clear();
    assigned.clear();
    modified = false;
    insertReturn = -1;
}

// --- Dataset ----------------------------------------------------------------------------------

namespace {

// A run that failed: its server handles (all of them when the connection is gone) and its rows
// are released, so the dataset is consistent whatever the error hook then does with it.
void AbandonRun(Dataset::Impl& impl, bool connectionLost) {
    // With the connection gone the whole statement goes; otherwise only its cursor is closed and
    // the prepared statement can serve the next run.
    if (connectionLost) {
        impl.DropStatement();
    } else if (impl.statement) {
        impl.statement->CloseCursor();
    }
    impl.ClearRows();
}

}  // namespace

// --- Listeners --------------------------------------------------------------------------------

struct DataListenerHandle::Hub {
    struct Entry {
        int id;
        // Shared, so the copy that Notify works on keeps a listener alive even while it removes
        // itself.
        std::shared_ptr<DataListener> listener;
    };
    std::vector<Entry> entries;
    // Ids only count up, so an old handle cannot remove a listener added later.
    int nextId = 1;

    void Remove(int id) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [id](const Entry& e) { return e.id == id; }),
                      entries.end());
    }
    bool Has(int id) const {
        return std::any_of(entries.begin(), entries.end(),
                           [id](const Entry& e) { return e.id == id; });
    }
};

DataListenerHandle::DataListenerHandle(DataListenerHandle&& other) noexcept
    : hub_(std::move(other.hub_)), id_(other.id_) {
    // An empty hub_ makes Reset, and with it the destructor, do nothing on the moved-from handle;
    // its leftover id_ is not used.
    other.hub_.reset();
}

DataListenerHandle& DataListenerHandle::operator=(DataListenerHandle&& other) noexcept {
    if (this != &other) {
        // Ends the listener this handle has kept so far before taking over the other one.
        Reset();
        hub_ = std::move(other.hub_);
        id_ = other.id_;
        other.hub_.reset();
    }
    return *this;
}

DataListenerHandle::~DataListenerHandle() {
    Reset();
}

void DataListenerHandle::Reset() {
    // lock gives null once the dataset's hub is gone, and then there is nothing to remove.
    if (auto hub = hub_.lock()) hub->Remove(id_);
    hub_.reset();
}

// Listeners are told in the order in which they were added.
DataListenerHandle Dataset::Listen(DataListener listener) {
    const int id = listeners_->nextId++;
    listeners_->entries.push_back({id, std::make_shared<DataListener>(std::move(listener))});
    return DataListenerHandle(listeners_, id);
}

void Dataset::Notify(DataChange change, int fieldIndex) {
    // A listener may remove itself or others: work on a copy and skip the ones gone meanwhile.
    const std::shared_ptr<DataListenerHandle::Hub> hub = listeners_;
    // Listeners added during the loop are not in this copy and hear only of later changes.
    const std::vector<DataListenerHandle::Hub::Entry> snapshot = hub->entries;
    for (const auto& entry : snapshot) {
        if (hub->Has(entry.id)) (*entry.listener)(change, fieldIndex);
    }
}

Dataset::Dataset(Connection& connection, std::string name)
    : connection_(&connection),
      name_(std::move(name)),
      impl_(std::make_unique<Impl>(*this)),
      listeners_(std::make_shared<DataListenerHandle::Hub>()) {
    // The connection keeps this address to call ConnectionClosing and ConnectionDestroyed, which
    // is why a dataset cannot be copied.
    connection_->Register(this);
}

Dataset::~Dataset() {
    // The statement was built on a pointer to the connection's database handle, so it is released
    // while that still exists. Neither AfterClose nor Closed is raised from here.
    impl_->DropStatement();
    if (connection_) connection_->Unregister(this);
}

void Dataset::SetSQL(const std::string& sql) {
    if (Active()) impl_->Misuse("is open: its SQL text cannot change until it is closed");
    // Setting the same text again keeps the prepared statement and its columns, but the parameters
    // below are still rebuilt and lose their values.
    if (sql != sql_) {
        impl_->DropStatement();
        impl_->columns.clear();
        impl_->columnByName.clear();
        impl_->rows.Reset(0);
    }
    sql_ = sql;
    impl_->parsed = ParseNamedParams(sql);
    params_.clear();
    impl_->paramOfMarker.clear();
    // For the markers :A, :B, :A this creates the parameters A and B and the map 0, 1, 0.
    for (const std::string& name : impl_->parsed.names) {
        auto it = std::find_if(params_.begin(), params_.end(),
                               [&](const auto& p) { return p->Name() == name; });
        if (it == params_.end()) {
            // The constructor of Param is private, which rules out make_unique.
            params_.push_back(std::unique_ptr<Param>(new Param(name)));
            // push_back may move the vector's storage, so the iterator is taken anew.
            it = params_.end() - 1;
        }
        impl_->paramOfMarker.push_back(static_cast<size_t>(it - params_.begin()));
    }
}

// The returned reference is valid until the next SetSQL, which destroys the parameters. Stored
// names are already upper case, so only the wanted one is converted.
Param& Dataset::ParamByName(const std::string& name) {
    const std::string wanted = UpperAscii(name);
    for (auto& p : params_) {
        if (p->Name() == wanted) return *p;
    }
    throw DbError("Parameter '" + name + "' not found");
}

std::vector<std::string> Dataset::ParamNames() const {
    std::vector<std::string> names;
    for (const auto& p : params_) names.push_back(p->Name());
    return names;
}

// Fills the column list without running the statement, so FieldCount, HasField and FieldIndex can
// answer before Open.
void Dataset::Prepare() {
    impl_->EnsureConnected();
    try {
        StatementTransaction transaction(impl_->Native());
        impl_->EnsurePrepared(transaction);
        transaction.Finish(impl_->Context(""));
    } catch (const ServerFailure& failure) {
        if (failure.ConnectionLost()) impl_->DropStatement();
        connection_->Raise(failure);
    }
}

void Dataset::Open() {
    // An open dataset is not run again; fresh rows need a Close first.
    if (Active()) return;
    impl_->EnsureConnected();
    try {
        // Declared inside the try, so it is already destroyed when a catch block runs.
        StatementTransaction transaction(impl_->Native());
        impl_->EnsurePrepared(transaction);
        Statement& st = *impl_->statement;
        // Checked before Execute, so a plain UPDATE opened by mistake does not run.
        if (!st.HasCursor() && !st.HasOutputRow())
            impl_->Misuse("has a statement that returns no rows: use ExecSQL");
        impl_->BindParams(st, transaction);
        const std::string context = impl_->Context("");
        // Noted before Execute, so a statement that then fails has been noted too.
        connection_->NoteStatement(sql_);
        st.Execute(transaction.Handle(), context);
        impl_->rows.Reset(impl_->columns.size());
        const BlobAccess blobs{&impl_->Native().db, transaction.Handle()};
        if (st.HasCursor())
            impl_->FetchAll(st, blobs);
        else
            impl_->ReadCurrentOutputRow(st, blobs);
        st.CloseCursor();
        transaction.Finish(context);
    } catch (const ServerFailure& failure) {
        // Handles released and rows dropped before the connection's error hook sees the error.
        AbandonRun(*impl_, failure.ConnectionLost());
        connection_->Raise(failure);
    } catch (...) {
        AbandonRun(*impl_, false);
        throw;
    }
    state_ = DatasetState::Browse;
    impl_->rowsAffected = static_cast<int>(impl_->rows.Count());
    impl_->current = impl_->rows.Empty() ? -1 : 0;
    // bof is true even with rows, while eof is true at once only for an empty result, so a loop
    // that tests Eof first makes no pass over nothing.
    impl_->bof = true;
    impl_->eof = impl_->rows.Empty();
    impl_->Fire(AfterOpen);
    // Looked at again because an AfterOpen handler may have closed the dataset.
    if (!impl_->rows.Empty()) impl_->Fire(AfterScroll);
    Notify(DataChange::Opened);
}

void Dataset::Close() {
    if (!Active()) return;
    // Rows and state change before the handlers run, so they already find the dataset closed.
    impl_->ClearRows();
    state_ = DatasetState::Inactive;
    try {
        impl_->Fire(AfterClose);
        Notify(DataChange::Closed);
    } catch (...) {
        // Closing cannot fail; a failing handler must not leave the dataset half open.
    }
}

bool Dataset::Active() const {
    return state_ != DatasetState::Inactive;
}

void Dataset::ExecSQL() {
    // Rows of an earlier run go first, since this statement may return none of its own.
    Close();
    impl_->EnsureConnected();
    bool haveRow = false;
    try {
        StatementTransaction transaction(impl_->Native());
        impl_->EnsurePrepared(transaction);
        Statement& st = *impl_->statement;
        impl_->BindParams(st, transaction);
        const std::string context = impl_->Context("");
        connection_->NoteStatement(sql_);
        st.Execute(transaction.Handle(), context);
        const int type = st.Type();
        // Statement types outside these four, DDL for example, report 0. After Open the same field
        // holds the number of rows fetched.
        impl_->rowsAffected =
            (type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
             type == isc_info_sql_stmt_delete || type == isc_info_sql_stmt_exec_procedure)
                ? st.RowsAffected(context)
                : 0;
        impl_->rows.Reset(impl_->columns.size());
        // Rows behind a cursor are not fetched here; the cursor is closed below and the dataset
        // stays inactive.
        if (st.HasOutputRow()) {
            impl_->ReadCurrentOutputRow(st, {&impl_->Native().db, transaction.Handle()});
            haveRow = true;
        }
        st.CloseCursor();
        transaction.Finish(context);
    } catch (const ServerFailure& failure) {
        // Handles released and rows dropped before the connection's error hook sees the error.
        AbandonRun(*impl_, failure.ConnectionLost());
        connection_->Raise(failure);
    } catch (...) {
        AbandonRun(*impl_, false);
        throw;
    }
    // The output row makes the dataset readable, but neither AfterOpen nor Opened is raised for
    // it.
    if (haveRow) {
        state_ = DatasetState::Browse;
        impl_->current = 0;
        impl_->bof = true;
        impl_->eof = false;
    }
}

int Dataset::RowsAffected() const {
    return impl_->rowsAffected;
}

// --- Navigation -------------------------------------------------------------------------------

void Dataset::First() {
    impl_->RequireActive();
    impl_->CheckBrowseMode();
    impl_->MoveCurrent(impl_->rows.Empty() ? -1 : 0);
    impl_->bof = true;
    impl_->eof = impl_->rows.Empty();
}

void Dataset::Next() {
    impl_->RequireActive();
    impl_->CheckBrowseMode();
    if (impl_->rows.Empty()) {
        impl_->bof = impl_->eof = true;
        return;
    }
    // current is read after CheckBrowseMode, since posting or cancelling can change the rows. With
    // three rows, Next on row 2 leaves the cursor there and only sets eof, so a loop until Eof
    // still handles the last row.
    if (impl_->current + 1 < static_cast<int>(impl_->rows.Count())) {
        impl_->MoveCurrent(impl_->current + 1);
        impl_->bof = impl_->eof = false;
    } else {
        impl_->eof = true;
    }
}

void Dataset::Prior() {
    impl_->RequireActive();
    impl_->CheckBrowseMode();
    if (impl_->rows.Empty()) {
        impl_->bof = impl_->eof = true;
        return;
    }
    // On the first row the cursor stays put and only bof changes.
    if (impl_->current > 0) {
        impl_->MoveCurrent(impl_->current - 1);
        impl_->bof = impl_->eof = false;
    } else {
        impl_->bof = true;
    }
}

void Dataset::Last() {
    impl_->RequireActive();
    impl_->CheckBrowseMode();
    // An empty set gives 0 - 1 = -1, the value for no current row.
    impl_->MoveCurrent(static_cast<int>(impl_->rows.Count()) - 1);
    impl_->eof = true;
    impl_->bof = impl_->rows.Empty();
}

void Dataset::MoveTo(int recNo) {
    impl_->RequireActive();
    impl_->CheckBrowseMode();
    if (impl_->rows.Empty()) return;
    const int last = static_cast<int>(impl_->rows.Count()) - 1;
    // With ten rows, 99 leads to row 9 and -5 to row 0.
    impl_->MoveCurrent(std::clamp(recNo, 0, last));
    // Both are false even on the first or last row; a further Next or Prior is what reports the
    // end.
    impl_->bof = impl_->eof = false;
}

bool Dataset::Eof() const {
    // A closed dataset is at both ends, so loops over it stop at once instead of throwing.
    return !Active() || impl_->eof;
}

bool Dataset::Bof() const {
    return !Active() || impl_->bof;
}

bool Dataset::IsEmpty() const {
    return !Active() || impl_->rows.Empty();
}

int Dataset::RecordCount() const {
    return Active() ? static_cast<int>(impl_->rows.Count()) : 0;
}

int Dataset::RecNo() const {
    return Active() ? impl_->current : -1;
}

bool Dataset::Locate(const std::vector<std::string>& fieldNames, const std::vector<Value>& values) {
    impl_->RequireActive();
    if (fieldNames.size() != values.size())
        throw DbError("Locate needs one value for every field name");
    // Runs before the search, so a pending edit is posted or cancelled even when no row matches.
    impl_->CheckBrowseMode();

    std::vector<int> indexes;
    std::vector<Value> wanted;
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        const int index = impl_->ColumnIndex(fieldNames[i]);
        if (index < 0) throw DbError("Field '" + fieldNames[i] + "' not found");
        indexes.push_back(index);
        try {
            // Brought to the column's type once, so the loop below can compare cells directly
            // without converting in every row.
            wanted.push_back(
                ConvertValue(values[i], impl_->columns[static_cast<size_t>(index)].valueIndex));
        } catch (const std::logic_error&) {
            return false;  // a value the column cannot hold matches no row
        }
    }
    for (size_t r = 0; r < impl_->rows.Count(); ++r) {
        const Value* row = impl_->rows.Row(r);
        bool match = true;
        // Stops at the first field that differs. With no field names nothing can differ, so the
        // first row matches.
        for (size_t i = 0; i < indexes.size() && match; ++i) match = row[indexes[i]] == wanted[i];
        if (match) {
            impl_->MoveCurrent(static_cast<int>(r));
            impl_->bof = impl_->eof = false;
            return true;
        }
    }
    return false;
}

// --- Fields -----------------------------------------------------------------------------------

int Dataset::FieldCount() const {
    return static_cast<int>(impl_->columns.size());
}

Field Dataset::FieldAt(int index) {
    impl_->Column(index);
    return Field(this, index);
}

Field Dataset::FieldByName(const std::string& name) {
    impl_->RequireActive();
    const int index = impl_->ColumnIndex(name);
    if (index < 0) throw DbError("Field '" + name + "' not found");
    return Field(this, index);
}

// Looks at the columns only, so it also answers on a closed dataset once a prepare has filled
// them.
bool Dataset::HasField(const std::string& name) const {
    return impl_->ColumnIndex(name) >= 0;
}

int Dataset::FieldIndex(const std::string& name) const {
    return impl_->ColumnIndex(name);
}

const Value& Dataset::CellAt(int recNo, int fieldIndex) const {
    // Static, so that a reference to it can be returned. A reference into the rows, by contrast,
    // lasts only as long as those rows do.
    static const Value kNull;
    const RowSet& rows = impl_->rows;
    if (!Active() || recNo < 0 || fieldIndex < 0 || static_cast<size_t>(recNo) >= rows.Count() ||
        static_cast<size_t>(fieldIndex) >= rows.Width())
        return kNull;
    return rows.Row(static_cast<size_t>(recNo))[fieldIndex];
}

// --- Connection events ------------------------------------------------------------------------

void Dataset::ConnectionClosing() {
    Close();
    // Close returns early on an inactive dataset, so a statement that is prepared but not open has
    // to be released here.
    impl_->DropStatement();
}

void Dataset::ConnectionDestroyed() {
    impl_->DropStatement();
    // Fetched rows stay in memory. With the pointer null, a later Prepare or ExecSQL ends in the
    // "has no connection" error from Conn.
    connection_ = nullptr;
}

}  // namespace platform::db
