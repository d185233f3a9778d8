// Registration for the current event: the class list with its rounds, the contestant and animal
// choices, and writing an entry as open journal lines.

#include "client/core/AccountLock.h"
#include "client/core/AppUnits.h"
#include "client/core/ChangedElsewhere.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/InvoiceMath.h"
#include "client/core/ProcedureCall.h"
#include "client/core/RegistrationEntry.h"

#include <optional>
#include <utility>

using platform::db::Currency;
using platform::db::Dataset;
using platform::db::Value;

namespace {

// Value of Invoice for lines not yet on an invoice; payment later moves the rows with this value
// onto a numbered one. Several SQL texts here and in the payment code spell out -1 themselves, so
// changing the constant alone would separate the lines written from the lines looked up.
constexpr int32_t kOpenLines = -1;
// EOrder of the processing fee. It is fixed, while class lines take their numbers from NextOrder.
constexpr int32_t kBankFeeOrder = 100;
// EOrder of the first item line. WriteItems starts from it at every call, so a later entry uses
// the same numbers again.
constexpr int32_t kFirstItemOrder = 200;

using Arguments = ProcedureArguments;

// A fresh dataset for each call, so no parameter or result of an earlier procedure carries over
// into the next line.
void ExecuteProcedure(platform::db::Connection& db, const std::string& procedure,
                      const Arguments& args) {
    Dataset call(db);
    ExecuteProcedureOn(call, procedure, args);
}

// The columns every journal line of the entry carries, from the current event and account.
Arguments LineHead(const TAppObj& app, int32_t eOrder) {
    return {{"UserName", app.Email}, {"ProducerID", app.ProducerID},
            {"CustID", app.CustID},  {"Association", app.Association},
            {"Event", app.Event},    {"EOrder", eOrder}};
}

// The bookkeeping flags between Memo and the amounts, as every registration line has them.
void AppendBookkeeping(Arguments& args, bool dcFee) {
    // Only WriteBankFee passes true for dcFee. That flag is what Write looks for when it decides
    // whether the open lines already have their fee.
    args.insert(args.end(), {{"Refund", false},
                             {"Refunded", false},
                             {"Funded", false},
                             {"FundedRec", 0},
                             {"DCFee", dcFee},
                             {"Charge", false},
                             {"ChargeRec", 0},
                             {"ComFunded", false},
                             {"ComRec", 0}});
}

// The charge goes into Credit; a payment's amount goes into Debit, as the cheque line has it.
// Class and round lines pass fixed false and showDelBtn true, items and the processing fee the
// reverse.
void AppendTail(Arguments& args, Currency credit, const std::string& account, bool fixed,
                bool showDelBtn, bool child) {
    args.insert(args.end(), {{"Credit", credit},
                             {"Account", account},
                             {"Fixed", fixed},
                             {"Printed", false},
                             {"Posted", false},
                             {"ShowDelBtn", showDelBtn},
                             {"Child", child}});
}

// The single row of a lookup, or false when there is not exactly one.
bool OpenSingleRow(Dataset& query) {
    // The query stays open after a true result, so the caller can read the row's fields at once.
    // Parameters have to be bound before the call.
    query.Open();
    return query.RecordCount() == 1;
}

// For the contestant Ann with the animal Star and "Novice, Round 1" as entered, the text is "Ann
// with Star is already entered in Novice, Round 1. Nothing was added." The last sentence holds
// because the exception that carries it makes RegisterEntry roll everything back.
std::string AlreadyEnteredMessage(const RegistrationEntry& entry, const std::string& entered) {
    std::string who = entry.Contestant.empty() ? std::string("This entry") : entry.Contestant;
    if (!entry.Animal.empty()) who += " with " + entry.Animal;
    return who + " is already entered in " + entered + ". Nothing was added.";
}

// Writes one entry in the transaction that RegisterEntry has opened; it neither starts nor ends
// one itself. Race, EClass, ERound and Invoice of the context object serve as working state
// between the steps, so the order of the calls in Write matters. The writer keeps references to
// the context object and the entry, and both must outlive it.
class EntryWriter {
public:
    // A contestant whose name differs from the account holder's makes every line of the entry a
    // Child line, items and processing fee included. The comparison is exact, so a difference in
    // case counts as another person.
    EntryWriter(TAppObj& app, const RegistrationEntry& entry)
        : app_(app), entry_(entry), db_(DoruMod->Corvella), child_(entry.Contestant != app.RName) {}

    // Under the account's lock: the checks below see every entry another computer committed.
    void Write() {
        // The lock has to come first: taken after the checks, two computers could both find no
        // earlier entry or fee and both write one.
        LockAccountLines(db_, app_.CustID);
        RefuseUnlessRegistrationOpen();
        app_.Invoice = kOpenLines;
        if (!entry_.Comment.empty()) WriteComment();
        // Read once and then counted up in memory: WriteClass takes n by reference and raises it
        // for each line it writes.
        int32_t n = NextOrder();
        // Starts afresh, or a race class of an earlier entry would give this one the race account
        // and the items.
        app_.Race = false;
        for (const TickedClass& ticked : entry_.Classes) WriteClass(ticked, n);
        // Items come after all classes because only then is it known whether one of them was a
        // race; an entry without a race class gets none.
        if (app_.Race) WriteItems();
        // One fee for all open lines of the event: a second entry made before paying finds the
        // first one's fee and adds none. Once payment has moved that line onto an invoice, the
        // next entry gets a new fee.
        if (!OpenLineExists("DCFee", true)) WriteBankFee();
    }

    // Covers every open line of the account for this event, earlier entries included, not just the
    // lines of this entry. Called after Write and before the commit, it sees the new lines while
    // the account is still locked.
    JournalTotals OpenLineTotals() {
        Dataset lines(db_);
        lines.SetSQL(
            "select Credit, Debit from vJournal where ProducerID = :ProducerID and Association = "
            ":Association and Event = :Event and CustID = :CustID and Invoice = -1");
        BindEventKey(lines, app_);
        BindAccount(lines, app_);
        lines.Open();
        std::vector<JournalLineAmounts> amounts;
        for (lines.First(); !lines.Eof(); lines.Next())
            amounts.push_back({lines.FieldByName("Credit").AsCurrency(),
                               lines.FieldByName("Debit").AsCurrency()});
        return TotalOfLines(amounts);
    }

private:
    // On the database server's day, in the writing transaction: a computer whose clock is behind
    // writes nothing after the close, one ahead is not refused before it.
    void RefuseUnlessRegistrationOpen() {
        // The columns are read by position below: 0 is the server's day, 1 the closing day, 2
        // whether registrations are taken. A change to the select list must keep that order.
        Dataset ev(db_);
        ev.SetSQL(
            "select CURRENT_DATE, CDate, TakeRegs from wEvents where ProducerID = :ProducerID and "
            "Association = :Association and Event = :Event");
        BindEventKey(ev, app_);
        ev.Open();
        std::optional<platform::db::Date> closingDay;
        // Stays empty when the event has no closing day, so a NULL is not passed on as a date.
        if (!ev.IsEmpty() && !ev.FieldAt(1).IsNull()) closingDay = ev.FieldAt(1).AsDate();
        // An event that is no longer stored counts as one that takes no registrations; an empty
        // date stands in for the server's day in the call below.
        const bool takeRegs = !ev.IsEmpty() && ev.FieldAt(2).AsBoolean();
        switch (RegistrationStateFor(ev.IsEmpty() ? platform::db::Date{} : ev.FieldAt(0).AsDate(),
                                     closingDay, takeRegs)) {
            case RegistrationState::Open:
                return;
            case RegistrationState::NoRegistrations:
                throw TChangedElsewhere(kNoRegistrationsMessage);
            case RegistrationState::Closed:
                throw TChangedElsewhere(kRegistrationClosedMessage);
        }
    }

    // Stored with Invoice -1 like the journal lines, so that payment finds the comment by the same
    // event key and account and moves it onto the invoice together with them.
    void WriteComment() {
        Dataset insert(db_);
        insert.SetSQL(
            "insert into VCOMMENTS (PRODUCERID, ASSOCIATION, EVENT, CUSTID, RNAME, HORSE, INVOICE, "
            "DESCRIPTION) values (:ProducerID, :Association, :Event, :CustID, :RName, :Horse, -1, "
            ":Description)");
        BindEventKey(insert, app_);
        BindAccount(insert, app_);
        insert.ParamByName("RName").SetString(entry_.Contestant);
        insert.ParamByName("Horse").SetString(entry_.Animal);
        insert.ParamByName("Description").SetString(entry_.Comment);
        insert.ExecSQL();
    }

    // The procedure gets the account and the open-lines number but not the event, unlike the other
    // lookups here, which bind the whole event key.
    int32_t NextOrder() {
        Dataset next(db_);
        next.SetSQL("select NEXT_EORDER from GET_NEXT_EORDER_FROM_WJOURNAL(:CustID, :Invoice)");
        BindAccount(next, app_);
        next.ParamByName("Invoice").SetInteger(kOpenLines);
        next.Open();
        return next.FieldByName("NEXT_EORDER").AsInteger();
    }

    // Race keeps the value reached so far in tree order: a line takes the account of that value.
    std::string SalesAccount() const { return app_.Race ? app_.Sales : app_.FSales; }

    // Writes one line for a class with its own fee, otherwise one for each ticked round. With n at
    // 5 and two rounds written, the lines get 5 and 6 and the next class starts at 7.
    void WriteClass(const TickedClass& ticked, int32_t& n) {
        app_.EClass = ticked.EClass;
        Dataset klass(db_);
        klass.SetSQL(
            "select * from wClasses where ProducerID = :ProducerID and Association = :Association "
            "and Event = :Event and EClass = :EClass");
        BindEventKey(klass, app_);
        klass.ParamByName("EClass").SetString(ticked.EClass);
        // A class that is not found exactly once is passed over without an error; the entry goes
        // on with the next one and n stays as it is.
        if (!OpenSingleRow(klass)) return;
        // Only ever set to true here, never back, so the order of the classes counts. With a plain
        // class, a race class and another plain class, the first line takes FSales and the other
        // two take Sales.
        if (klass.FieldByName("Race").AsBoolean()) app_.Race = true;
        const bool classCarry = klass.FieldByName("Carry").AsBoolean();

        // The class has one fee for everything, so a single line is written and the return below
        // leaves the ticked rounds aside.
        if (klass.FieldByName("UseFee").AsBoolean()) {
            // This line is written without a Round, so the check passes an empty value for it. The
            // comparison there is made with "is not distinct from", as a plain "=" would not match
            // a missing round.
            RefuseRepeatedEntry(ticked.EClass, std::monostate{}, ticked.EClass);
            const Currency fee = klass.FieldByName("Fee").AsCurrency();
            Arguments args = LineHead(app_, n);
            args.insert(args.end(), {{"EClass", ticked.EClass},
                                     {"isProduct", false},
                                     {"JDate", kDatedByTheServer},
                                     {"Invoice", kOpenLines},
                                     {"RName", entry_.Contestant},
                                     {"Horse", entry_.Animal},
                                     {"Race", app_.Race},
                                     {"Carry", classCarry},
                                     {"Memo", ticked.EClass}});
            AppendBookkeeping(args, false);
            args.insert(args.end(), {{"QTY", 1}, {"Price", fee}});
            // The fee is both Price and Credit because QTY is 1; a larger quantity would need the
            // Credit worked out from both.
            AppendTail(args, fee, SalesAccount(), false, true, child_);
            ExecuteProcedure(db_, "INSERT_INTO_WJOURNAL_FROM_WCL", args);
            ++n;
            return;
        }

        for (const TickedRound& round : ticked.Rounds) {
            // Kept on the context object as the current round, as EClass is for the class.
            app_.ERound = round.Round;
            Dataset detail(db_);
            detail.SetSQL(
                "select * from wClassesDet where ProducerID = :ProducerID and Association = "
                ":Association and Event = :Event and EClass = :EClass and Round = :ERound");
            BindEventKey(detail, app_);
            detail.ParamByName("EClass").SetString(ticked.EClass);
            detail.ParamByName("ERound").SetInteger(round.Round);
            // Skips only this round, where the same test on the class ends the whole class.
            if (!OpenSingleRow(detail)) continue;
            // The check uses the round's number, while the message shows its stored name after the
            // class, which the user can recognise.
            RefuseRepeatedEntry(ticked.EClass, round.Round,
                                ticked.EClass + ", " + detail.FieldByName("RName").AsString());
            const Currency fee = detail.FieldByName("Fee").AsCurrency();
            Arguments args = LineHead(app_, n);
            // RName is the contestant here, and the round's own RName goes into Memo. Carry needs
            // both sides: a round ticked for it is still written without it when the class does
            // not allow it.
            args.insert(args.end(), {{"EClass", ticked.EClass},
                                     {"Round", round.Round},
                                     {"isProduct", app_.isProduct},
                                     {"JDate", kDatedByTheServer},
                                     {"Invoice", kOpenLines},
                                     {"RName", entry_.Contestant},
                                     {"Horse", entry_.Animal},
                                     {"Race", app_.Race},
                                     {"Carry", classCarry && round.CarryTicked},
                                     {"Memo", detail.FieldByName("RName").AsString()}});
            AppendBookkeeping(args, false);
            args.insert(args.end(), {{"QTY", 1}, {"Price", fee}});
            AppendTail(args, fee, SalesAccount(), false, true, child_);
            ExecuteProcedure(db_, "INSERT_INTO_WJOURNAL_FROM_WDET", args);
            ++n;
        }
    }

    // The same contestant and animal in the same class (or round) once only, whether that line
    // is still open or paid; refunded lines do not count.
    void RefuseRepeatedEntry(const std::string& eClass, const Value& round,
                             const std::string& entered) {
        // There is no condition on Invoice, which is how open and paid lines are both found. Lines
        // written earlier in this transaction count too, so the same round ticked twice in one
        // entry is refused, and the exception undoes the whole entry. "is not distinct from" lets
        // two missing values match, which "=" would not.
        Dataset lines(db_);
        lines.SetSQL(
            "select count(*) from vJournal where ProducerID = :ProducerID and Association = "
            ":Association and Event = :Event and CustID = :CustID and EClass = :EClass and Round "
            "is not distinct from :Round and RName is not distinct from :RName and Horse is not "
            "distinct from :Horse and Refunded = false");
        BindEventKey(lines, app_);
        BindAccount(lines, app_);
        lines.ParamByName("EClass").SetString(eClass);
        lines.ParamByName("Round").SetValue(round);
        lines.ParamByName("RName").SetString(entry_.Contestant);
        lines.ParamByName("Horse").SetString(entry_.Animal);
        lines.Open();
        if (lines.FieldAt(0).AsInteger() > 0)
            throw TChangedElsewhere(AlreadyEnteredMessage(entry_, entered));
    }

    // The column name is put into the SQL text as it stands, so it must be a fixed name from the
    // code, never typed text; the value is bound as a parameter.
    bool OpenLineExists(const char* column, const Value& value) {
        Dataset lines(db_);
        lines.SetSQL(
            "select count(*) from vJournal where ProducerID = :ProducerID and Association = "
            ":Association and Event = :Event and CustID = :CustID and Invoice = -1 and " +
            std::string(column) + " = :Value");
        BindEventKey(lines, app_);
        BindAccount(lines, app_);
        lines.ParamByName("Value").SetValue(value);
        lines.Open();
        return lines.FieldAt(0).AsInteger() > 0;
    }

    // Two passes over the event's items: those with Rep set are written for each entry that has a
    // race class, the others only while no open line has their description. The numbering runs on
    // through both, so three repeated items take 200 to 202 and the first of the others 203.
    void WriteItems() {
        int32_t n = kFirstItemOrder;
        for (const bool repeated : {true, false}) {
            Dataset items(db_);
            items.SetSQL(
                "select * from wItems where ProducerID = :ProducerID and Association = "
                ":Association "
                "and Event = :Event and Rep = :Rep order by Description");
            BindEventKey(items, app_);
            items.ParamByName("Rep").SetBoolean(repeated);
            items.Open();
            for (items.First(); !items.Eof(); items.Next()) {
                const std::string description = items.FieldByName("Description").AsString();
                // Memo holds the description of a written item, so it serves to recognise it. A
                // skipped item uses up no number.
                if (!repeated && OpenLineExists("Memo", Value(description))) continue;
                Arguments args = LineHead(app_, n);
                args.insert(args.end(), {{"JDate", kDatedByTheServer}, {"Invoice", kOpenLines}});
                // The two procedures below get different arguments: RName goes only to the one for
                // items without Rep.
                if (!repeated) args.emplace_back("RName", entry_.Contestant);
                args.insert(args.end(), {{"Race", false}, {"Memo", description}});
                AppendBookkeeping(args, false);
                AppendTail(args, items.FieldByName("Fee").AsCurrency(),
                           repeated ? app_.FSales : app_.CSales, true, false, child_);
                ExecuteProcedure(
                    db_,
                    repeated ? "INSERT_INTO_WJOURNAL_FROM_WI_1" : "INSERT_INTO_WJOURNAL_FROM_WI_2",
                    args);
                ++n;
            }
        }
    }

    // The processing fee is the line with DCFee set, whatever its account: the database's rules
    // know it by that flag too.
    void WriteBankFee() {
        // The amount is Bill_Min, the same value that the cheque line later takes off for pDebit:
        // with a fee of 3.00 and a payment of 53.00, pDebit is 50.00. Both places must keep using
        // the same field.
        Arguments args = LineHead(app_, kBankFeeOrder);
        args.insert(args.end(), {{"JDate", kDatedByTheServer},
                                 {"Invoice", kOpenLines},
                                 {"Race", false},
                                 {"Memo", std::string("Bank Processing Fee")}});
        AppendBookkeeping(args, true);
        AppendTail(args, app_.Bill_Min, app_.BankFees, true, false, child_);
        ExecuteProcedure(db_, "INSERT_INTO_WJOURNAL_FROM_WI_3", args);
    }

    TAppObj& app_;
    const RegistrationEntry& entry_;
    platform::db::Connection& db_;
    bool child_;
};

// Opens the query itself, so its parameters must be bound beforehand. No rows give an empty list.
std::vector<std::string> FirstColumnOf(Dataset& query) {
    std::vector<std::string> values;
    query.Open();
    for (query.First(); !query.Eof(); query.Next()) values.push_back(query.FieldAt(0).AsString());
    return values;
}

}  // namespace

// Rows keep the order in which the procedure returns them; nothing is sorted or grouped here.
// Round is taken as text, whereas the writer binds a ticked round as an integer.
std::vector<ClassRoundRow> TAppObj::ClassesAndRounds() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select * from SHOWCLASSES_ROUNDS(:ProducerID, :Association, :Event)");
    BindEventKey(q, *this);
    q.Open();
    std::vector<ClassRoundRow> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        ClassRoundRow row;
        row.RECC = q.FieldByName("RECC").AsInteger();
        row.EClass = q.FieldByName("EClass").AsString();
        row.UseFee = q.FieldByName("UseFee").AsBoolean();
        row.Fee = q.FieldByName("Fee").AsCurrency();
        row.Comments = q.FieldByName("Comments").AsString();
        row.Round = q.FieldByName("Round").AsString();
        row.RName = q.FieldByName("RName").AsString();
        row.NoPay = q.FieldByName("NoPay").AsBoolean();
        row.D_Fee = q.FieldByName("D_Fee").AsCurrency();
        row.Pick = q.FieldByName("Pick").AsBoolean();
        row.Carry = q.FieldByName("Carry").AsBoolean();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Also false when the class is missing or found more than once. It reads the database and leaves
// the Race field alone, which the writer uses for its running state.
bool TAppObj::ClassIsRace(const std::string& EClass_) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select Race from wClasses where ProducerID = :ProducerID and Association = :Association "
        "and "
        "Event = :Event and EClass = :EClass");
    BindEventKey(q, *this);
    q.ParamByName("EClass").SetString(EClass_);
    return OpenSingleRow(q) && q.FieldByName("Race").AsBoolean();
}

// The account holder comes first and the family follows by name, so the two queries are not merged
// into one sorted list. The holder's name has to match RName for the writer to treat the
// contestant as the holder and not as a child.
std::vector<std::string> TAppObj::ContestantNames() const {
    Dataset holder(DoruMod->Corvella);
    holder.SetSQL("select RName from vNames where CustID = :CustID");
    BindAccount(holder, *this);
    std::vector<std::string> names = FirstColumnOf(holder);
    Dataset family(DoruMod->Corvella);
    family.SetSQL("select RName from vChildren where CustID = :CustID order by RName");
    BindAccount(family, *this);
    // The returned vector lives until the loop ends, so its strings can be moved out instead of
    // copied.
    for (std::string& name : FirstColumnOf(family)) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> TAppObj::AnimalNames() const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL("select Horse from vHorses where CustID = :CustID order by Horse");
    BindAccount(q, *this);
    return FirstColumnOf(q);
}

// One transaction for the comment and every line (the procedures and lookups run inside it, so
// the once-per-event checks see this entry's own lines); the totals change only once it stands.
void TAppObj::RegisterEntry(const RegistrationEntry& entry) {
    // Totals are kept in a local variable until the commit has succeeded, so a failed entry leaves
    // the three amounts of the context object as they were.
    platform::db::Connection& db = DoruMod->Corvella;
    JournalTotals totals;
    db.StartTransaction();
    try {
        EntryWriter writer(*this, entry);
        writer.Write();
        // Read before the commit, while the lock is held, so no line from another computer can get
        // in between the writing and the adding up.
        totals = writer.OpenLineTotals();
        db.Commit();
    } catch (...) {
        db.Rollback();  // the error hook may have reconnected already: nothing left to undo then
        // Called inside the handler because it works on the exception being handled. The rollback
        // comes first, so the transaction is closed before the error reaches the caller.
        RethrowInUserWords();
    }
    ICharges = totals.Charges;
    IPayment = totals.Payment;
    IBalance = totals.Balance;
}
