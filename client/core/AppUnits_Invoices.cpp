// The account's invoices and journal lines: the ledger lists, the totals of one invoice or of an
// event's open lines, the invoice screens' paid state, and the whole-event pass purchase. Viewing
// writes nothing; every write takes the account's lock and says what it expects to find.

#include "client/core/AccountLock.h"
#include "client/core/AppUnits.h"
#include "client/core/BillingRules.h"
#include "client/core/ChangedElsewhere.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/InvoiceMath.h"
#include "client/core/InvoiceScreens.h"
#include "client/core/SharedRequery.h"
#include "platform/db/ValueConvert.h"

using platform::db::Currency;
using platform::db::Dataset;

namespace {

constexpr const char* kInvoiceColumns =
    "select INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, CUSTNAME, PAYWATCH, TERMS, ADDRESS, "
    "CSZ, ATTN, SHIPNAME, SHIPADDRESS, SHIPADDRESS2, SHIPCSZ, SHIPPHONE, SHIPPED, INHOUSE, IMEMO, "
    "CHARGES, SALESTAX, POSTAGE, PAYMENT, BALANCE, PMTTYPE, PAID, IDATE, ADBATCH from vInvoices ";

// The invoice-list statement of the ledger's filter: all, paid, or (in every other case) unpaid.
std::string InvoiceListSql(bool showAll) {
    std::string sql = std::string(kInvoiceColumns) + "where CustID = :CustID ";
    if (!showAll) sql += "and Paid = :Paid ";
    return sql + "order by IDate desc, Invoice desc";
}

// Adds every line of the open journal into the totals (the list ends after its last row). The
// rows are read where they lie, not walked: a grid follows the journal's current row, and walking
// an event's 5 000 open lines made it select and scroll to each of them, which cost the screen
// more than fetching the lines.
void TotalJournal(TAppObj& app, Dataset& journal) {
    const int credit = journal.FieldIndex("Credit");
    const int debit = journal.FieldIndex("Debit");
    std::vector<JournalLineAmounts> lines;
    lines.reserve(static_cast<std::size_t>(journal.RecordCount()));
    for (int row = 0; row < journal.RecordCount(); ++row)
        lines.push_back({platform::db::ValueToCurrency(journal.CellAt(row, credit)),
                         platform::db::ValueToCurrency(journal.CellAt(row, debit))});
    journal.Last();
    const JournalTotals totals = TotalOfLines(lines);
    app.ICharges += totals.Charges;
    app.IPayment += totals.Payment;
    app.IBalance = app.ICharges - app.IPayment;
}

}  // namespace

void TAppObj::RefreshInvoices(bool ShowAll, bool ShowPaid, bool ShowUnpaid) {
    (void)ShowUnpaid;  // unpaid is what remains when neither all nor paid is asked for
    ReportElapsedTime("TAppOb.RefreshInvoices Begin");
    if (ServiceConnected()) {
        const int32_t previous = Invoice;
        Dataset& invoices = DoruMod->wInvoices;
        Dataset& events = DoruMod->wUnpaidInvoices;
        invoices.Close();
        events.Close();

        events.SetSQL(
            "select distinct e.ENAME, j.PRODUCERID, j.EVENT, j.ASSOCIATION from vJournal j join "
            "wEvents e on e.ProducerID = j.ProducerID and e.Event = j.Event and e.Association = "
            "j.Association where j.CustID = :CustID and j.Invoice = -1");
        events.ParamByName("CustID").SetInteger(CustID);
        events.Open();

        invoices.SetSQL(InvoiceListSql(ShowAll));
        invoices.ParamByName("CustID").SetInteger(CustID);
        if (!ShowAll) invoices.ParamByName("Paid").SetBoolean(ShowPaid);
        invoices.Open();  // a non-empty result copies its first row into the invoice fields

        if (invoices.IsEmpty()) {
            Invoice = 0;
        } else if (previous > 0) {
            invoices.Locate({"INVOICE"}, {previous});  // absent: stays on the newest
        }
    }
    ReportElapsedTime("TAppOb.RefreshInvoices End");
}

void TAppObj::RefreshJournal() {
    if (!ServiceConnected()) return;
    ICharges = IPayment = IBalance = Currency{};
    Dataset& journal = DoruMod->wJournal;
    Requery(journal,
            "select * from vJournal where CustID = :CustID and Invoice = :Invoice order by EOrder, "
            "Rec desc",
            [this](Dataset& q) {
                BindAccount(q, *this);
                q.ParamByName("Invoice").SetInteger(Invoice);
            });
    TotalJournal(*this, journal);
}

void TAppObj::RefreshUnpaidJournal(int ProducerID_, int Event_, const std::string& Association_) {
    if (!ServiceConnected()) return;
    ICharges = IPayment = IBalance = Currency{};
    Dataset& journal = DoruMod->wJournal;
    Requery(
        journal,
        "select * from vJournal where CustID = :CustID and Invoice = -1 and ProducerID = "
        ":ProducerID and Event = :Event and Association = :Association order by EOrder, Rec desc",
        [&](Dataset& q) {
            BindAccount(q, *this);
            q.ParamByName("ProducerID").SetInteger(ProducerID_);
            q.ParamByName("Event").SetInteger(Event_);
            q.ParamByName("Association").SetString(Association_);
        });
    TotalJournal(*this, journal);
}

void TAppObj::RefreshInvoice() {
    if (!ServiceConnected()) return;
    RefreshJournal();
    Dataset& invoice = DoruMod->wInvoice;
    Requery(invoice,
            "select * from vInvoices where CustID = :CustID and Invoice = :Invoice order by IDate "
            "desc, Invoice desc",
            [this](Dataset& q) {
                BindAccount(q, *this);
                q.ParamByName("Invoice").SetInteger(Invoice);
            });
    IPaid = !invoice.IsEmpty() && invoice.FieldByName("Paid").AsBoolean();

    if (IInvoiceScreen* screen = StoredInvoiceScreen())
        ShowInvoiceState(*screen, IPaid ? "PAID" : "OPEN", !IPaid);
}

void TAppObj::RefreshUnpaidInvoice(int ProducerID_, int Event_, const std::string& Association_) {
    if (!ServiceConnected()) return;
    RefreshUnpaidJournal(ProducerID_, Event_, Association_);
    IPaid = false;
    if (IInvoiceScreen* screen = OpenLinesInvoiceScreen()) ShowInvoiceState(*screen, "OPEN", true);
}

// The database writes the purchase at the event's own price (BUY_PASS): the invoice, its charge
// and its payment stand or fall together and add up, and the payment step marks the invoice
// paid. The invoice number is the one the server gave; the server dates the rows.
bool TAppObj::PayAllPmt() {
    platform::db::Connection& db = DoruMod->Corvella;
    int32_t newInvoice = 0;
    db.StartTransaction();
    try {
        LockAccountLines(db, CustID);
        if (PassPurchaseLines() > 0) {  // bought meanwhile, on another computer
            db.Rollback();
            Paid = true;
            return false;
        }
        Dataset purchase(db);
        purchase.SetSQL("select Invoice from BUY_PASS(:CustID, :ProducerID, :Association, :Event)");
        purchase.ParamByName("CustID").SetInteger(CustID);
        purchase.ParamByName("ProducerID").SetInteger(ProducerID);
        purchase.ParamByName("Association").SetString(Association);
        purchase.ParamByName("Event").SetInteger(Event);
        purchase.Open();
        newInvoice = purchase.FieldByName("Invoice").AsInteger();
        db.Commit();
    } catch (...) {
        db.Rollback();
        RethrowInUserWords();
    }
    Invoice = newInvoice;
    Paid = true;
    return true;
}

std::optional<bool> TAppObj::HorsesOn(int32_t ProducerID_, const std::string& Association_,
                                      int32_t Event_) const {
    Dataset q(DoruMod->Corvella);
    q.SetSQL(
        "select HorsesOn from wEvents where ProducerID = :ProducerID and Association = "
        ":Association and Event = :Event");
    q.ParamByName("ProducerID").SetInteger(ProducerID_);
    q.ParamByName("Association").SetString(Association_);
    q.ParamByName("Event").SetInteger(Event_);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldAt(0).AsBoolean();
}

JournalLineRef TAppObj::CurrentJournalLine() const {
    Dataset& journal = DoruMod->wJournal;
    JournalLineRef line;
    if (!journal.Active() || journal.IsEmpty()) return line;
    line.Rec = journal.FieldByName("Rec").AsInteger();
    line.Invoice = journal.FieldByName("Invoice").AsInteger();
    line.Child = journal.FieldByName("Child").AsBoolean();
    line.Race = journal.FieldByName("Race").AsBoolean();
    line.ProducerID = journal.FieldByName("ProducerID").AsInteger();
    line.Association = journal.FieldByName("Association").AsString();
    line.Event = journal.FieldByName("Event").AsInteger();
    return line;
}

namespace {

// Deletes one unpaid charge of the account that is still on the invoice number it was read with:
// one the user chose only when it is not fixed, a race entry's paired extra item also when it is;
// never a payment line. False when there was no such line.
enum class LineChoice { User, PairedItem };
bool DeleteAccountLine(platform::db::Connection& db, int32_t rec, int32_t invoice, int32_t custID,
                       LineChoice choice) {
    Dataset del(db);
    del.SetSQL(std::string("delete from vJournal where Rec = :Rec and CustID = :CustID and "
                           "Invoice = :Invoice and Paid = false and coalesce(Debit, 0) = 0 and "
                           "coalesce(trim(PmtType), '') = ''") +
               (choice == LineChoice::User ? " and coalesce(Fixed, false) = false" : ""));
    del.ParamByName("Rec").SetInteger(rec);
    del.ParamByName("CustID").SetInteger(custID);
    del.ParamByName("Invoice").SetInteger(invoice);
    del.ExecSQL();
    return del.RowsAffected() > 0;
}

// Why the line shown was not deleted: one the user may not delete (a fixed fee or a payment),
// paid meanwhile (moved onto an invoice), or deleted meanwhile.
std::string LineGoneWords(platform::db::Connection& db, int32_t rec, int32_t custID) {
    Dataset q(db);
    q.SetSQL(
        "select Fixed, Paid, Debit, PmtType from vJournal where Rec = :Rec and CustID = :CustID");
    q.ParamByName("Rec").SetInteger(rec);
    q.ParamByName("CustID").SetInteger(custID);
    q.Open();
    if (q.IsEmpty()) return "This line was just deleted on another computer.";
    const bool paid = q.FieldAt(1).AsBoolean();
    if (!paid && !MayDeleteLine(q.FieldAt(0).AsValue(), q.FieldAt(1).AsValue(),
                                q.FieldAt(2).AsValue(), q.FieldAt(3).AsValue()))
        return kLineNotDeletable;
    return "This invoice was just paid on another computer.";
}

std::vector<PairCandidate> Order200Lines(platform::db::Connection& db, const JournalLineRef& line,
                                         int32_t custID) {
    Dataset q(db);
    q.SetSQL(
        "select Rec, Child from vJournal where CustID = :CustID and ProducerID = :ProducerID and "
        "Association = :Association and Event = :Event and Invoice = :Invoice and EOrder = "
        ":EOrder");
    q.ParamByName("CustID").SetInteger(custID);
    q.ParamByName("ProducerID").SetInteger(line.ProducerID);
    q.ParamByName("Association").SetString(line.Association);
    q.ParamByName("Event").SetInteger(line.Event);
    q.ParamByName("Invoice").SetInteger(line.Invoice);
    q.ParamByName("EOrder").SetInteger(kFirstExtraItemOrder);
    q.Open();
    std::vector<PairCandidate> lines;
    for (q.First(); !q.Eof(); q.Next())
        lines.push_back({q.FieldAt(0).AsInteger(), q.FieldAt(1).AsBoolean()});
    return lines;
}

}  // namespace

// The entry and its pair stand or fall together: a failing pair delete keeps the entry. A line
// paid or deleted meanwhile deletes nothing and says so.
void TAppObj::DeleteJournalLine(const JournalLineRef& line) const {
    platform::db::Connection& db = DoruMod->Corvella;
    db.StartTransaction();
    try {
        LockAccountLines(db, CustID);
        if (!DeleteAccountLine(db, line.Rec, line.Invoice, CustID, LineChoice::User)) {
            const std::string words = LineGoneWords(db, line.Rec, CustID);
            db.Rollback();
            throw TChangedElsewhere(words);
        }
        if (line.Race) {
            if (const auto pair = PairedLineToDelete(line, Order200Lines(db, line, CustID)))
                DeleteAccountLine(db, *pair, line.Invoice, CustID, LineChoice::PairedItem);
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        RethrowInUserWords();
    }
}

void TAppObj::DeleteOpenLines() const {
    platform::db::Connection& db = DoruMod->Corvella;
    db.StartTransaction();
    try {
        LockAccountLines(db, CustID);
        Dataset del(db);
        del.SetSQL(
            "delete from vJournal where CustID = :CustID and ProducerID = :ProducerID and "
            "Association = :Association and Event = :Event and Invoice = -1");
        BindAccount(del, *this);
        BindEventKey(del, *this);
        del.ExecSQL();
        if (del.RowsAffected() == 0) {
            db.Rollback();
            throw TChangedElsewhere("These charges were just paid or deleted on another computer.");
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        RethrowInUserWords();
    }
}
