// Payment of the current event's charges by electronic cheque: the open lines and comments go onto
// the account's unpaid invoice of the event (made when there is none), the cheque becomes one
// payment line with its bank data, and the database's payment step marks the invoice and its
// lines paid, all in one transaction. The database dates the rows.

#include "client/core/AccountLock.h"
#include "client/core/AppUnits.h"
#include "client/core/BillingRules.h"
#include "client/core/ChangedElsewhere.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/core/InvoiceMath.h"
#include "client/core/InvoicePaidMark.h"
#include "client/core/ProcedureCall.h"
#include "client/core/SharedRequery.h"

using platform::db::Connection;
using platform::db::Currency;
using platform::db::Dataset;
using platform::db::DbError;

namespace {

constexpr const char* kPaymentNotMade =
    "The payment was not made: the connection to the service was lost. Nothing was recorded; "
    "please try again.";
constexpr const char* kPaymentNotSeen =
    "The connection to the service was lost while the payment was being recorded, and the "
    "invoice is not marked paid. Look at the invoice in the ledger before paying again.";
constexpr const char* kPaymentUnknown =
    "The connection to the service was lost while the payment was being recorded; whether it "
    "was recorded is not known yet. Look at the invoice in the ledger once the connection is "
    "back, before paying again.";

enum class Recorded { Yes, No, Unknown };

// After the answer to the commit was lost: the invoice read again on the reopened connection.
Recorded PaymentRecorded(Connection& db, const TAppObj& app, int32_t invoice, Currency amount) {
    if (!db.Connected()) return Recorded::Unknown;  // the reconnection attempts failed
    try {
        Dataset q(db);
        q.SetSQL(
            "select Paid, Payment from vInvoices where Invoice = :Invoice and CustID = :CustID");
        q.ParamByName("Invoice").SetInteger(invoice);
        BindAccount(q, app);
        q.Open();
        if (q.IsEmpty() || !q.FieldAt(0).AsBoolean()) return Recorded::No;
        return q.FieldAt(1).AsCurrency() == amount ? Recorded::Yes : Recorded::No;
    } catch (const std::exception&) {
        return Recorded::Unknown;
    }
}

// The invoice a payment goes onto: its number and the memo that names its event.
struct PaidInvoice {
    int32_t Invoice = 0;
    std::string IMemo;
};

// The account's first unpaid invoice of the current event (the whole event key), number 0 when
// none.
PaidInvoice OpenInvoiceOfEvent(Connection& db, const TAppObj& app) {
    Dataset q(db);
    q.SetSQL(
        "select Invoice, IMemo from vInvoices where CustID = :CustID and ProducerID = :ProducerID "
        "and "
        "Association = :Association and Event = :Event and Paid = false order by Invoice");
    BindAccount(q, app);
    BindEventKey(q, app);
    q.Open();
    if (q.IsEmpty()) return {};
    return {q.FieldAt(0).AsInteger(), q.FieldAt(1).AsString()};
}

// The account's stored invoice while it is unpaid, number 0 otherwise.
PaidInvoice UnpaidStoredInvoice(Connection& db, const TAppObj& app, int32_t number) {
    Dataset q(db);
    q.SetSQL(
        "select Invoice, IMemo from vInvoices where Invoice = :Invoice and CustID = :CustID and "
        "Paid = false");
    q.ParamByName("Invoice").SetInteger(number);
    BindAccount(q, app);
    q.Open();
    if (q.IsEmpty()) return {};
    return {q.FieldAt(0).AsInteger(), q.FieldAt(1).AsString()};
}

int32_t NewInvoice(Connection& db, const TAppObj& app) {
    Dataset call(db);
    ExecuteProcedureOn(call, "INSERT_INTO_NEXT_INVOICE",
                       {{"ProducerID", app.ProducerID},
                        {"Association", app.Association},
                        {"Event", app.Event},
                        {"IDate", kDatedByTheServer},
                        {"CustID", app.CustID},
                        {"IMemo", app.EName},
                        {"InHouse", false},
                        {"Paid", false}});
    return call.FieldByName("Invoice").AsInteger();
}

// Moves the account's open rows of the current event in `table` onto the invoice.
void MoveOpenRows(Connection& db, const TAppObj& app, const char* table, int32_t invoice) {
    Dataset update(db);
    update.SetSQL(std::string("update ") + table +
                  " set Invoice = :Invoice where Invoice = -1 and ProducerID = :ProducerID and "
                  "Event = :Event and Association = :Association and CustID = :CustID");
    update.ParamByName("Invoice").SetInteger(invoice);
    BindEventKey(update, app);
    BindAccount(update, app);
    update.ExecSQL();
}

// None of the account's lines shown is stored any more (false when none was shown): they were
// deleted, where a payment would have kept them on its invoice.
bool NoLineLeft(Connection& db, const TAppObj& app, const std::vector<int32_t>& recs) {
    if (recs.empty()) return false;
    Dataset q(db);
    q.SetSQL("select Rec from vJournal where CustID = :CustID and Rec = :Rec");
    for (const int32_t rec : recs) {
        BindAccount(q, app);
        q.ParamByName("Rec").SetInteger(rec);
        q.Open();
        const bool left = !q.IsEmpty();
        q.Close();
        if (left) return false;
    }
    return true;
}

// Every line of the account's invoice, as the invoice screen totals it.
JournalTotals InvoiceTotals(Connection& db, const TAppObj& app, int32_t invoice) {
    Dataset q(db);
    q.SetSQL("select Credit, Debit from vJournal where CustID = :CustID and Invoice = :Invoice");
    BindAccount(q, app);
    q.ParamByName("Invoice").SetInteger(invoice);
    q.Open();
    std::vector<JournalLineAmounts> lines;
    for (q.First(); !q.Eof(); q.Next())
        lines.push_back({q.FieldAt(0).AsCurrency(), q.FieldAt(1).AsCurrency()});
    return TotalOfLines(lines);
}

void StoreTotals(Connection& db, const TAppObj& app, int32_t invoice, const JournalTotals& totals) {
    Dataset call(db);
    ExecuteProcedureOn(call, "UPDATE_INVOICE",
                       {{"CustID", app.CustID},
                        {"Invoice", invoice},
                        {"Charges", totals.Charges},
                        {"Payment", totals.Payment},
                        {"Balance", totals.Balance}});
}

void RecordChequeLine(Connection& db, const TAppObj& app, const PaidInvoice& invoice,
                      Currency amount, const BankDetails& bank) {
    Dataset call(db);
    ExecuteProcedureOn(call, "INSERT_INTO_WJOURNAL_WCHECKS",
                       {{"UserName", app.Email},
                        {"ProducerID", app.ProducerID},
                        {"Association", app.Association},
                        {"Event", app.Event},
                        {"isProduct", false},
                        {"JDate", kDatedByTheServer},
                        {"Invoice", invoice.Invoice},
                        {"CustID", app.CustID},
                        {"RName", bank.Account_Name},
                        {"Memo", std::string("ACH Payment")},
                        {"Vendor", false},
                        {"Refund", false},
                        {"Refunded", false},
                        {"Funded", false},
                        {"FundedRec", 0},
                        {"DCFee", false},
                        {"Charge", false},
                        {"ChargeRec", 0},
                        {"ComFunded", false},
                        {"ComRec", 0},
                        {"pDebit", amount - app.Bill_Min},
                        {"Debit", amount},
                        {"Credit", Currency{}},
                        {"Account", app.CPayments},
                        {"PmtType", std::string("CH")},
                        {"Paid", true},
                        {"CHBatch", 0},
                        {"Printed", false},
                        {"Posted", false},
                        {"CDate", kDatedByTheServer},
                        {"RName2", app.RName},
                        {"Memo2", invoice.IMemo},
                        {"Amount", amount},
                        {"Bank_Name", bank.Bank_Name},
                        {"Bank_Route", bank.Bank_Route},
                        {"Account_Name", bank.Account_Name},
                        {"Account_Number", bank.Account_Number},
                        {"Savings", bank.Savings}});
}

void StoreBankDetails(Connection& db, const TAppObj& app, const BankDetails& bank) {
    Dataset update(db);
    update.SetSQL(
        "update vNames set Bank_Name = :Bank_Name, Bank_Route = :Bank_Route, Account_Name = "
        ":Account_Name, Account_Number = :Account_Number, Savings = :Savings where CustID = "
        ":CustID");
    update.ParamByName("Bank_Name").SetString(bank.Bank_Name);
    update.ParamByName("Bank_Route").SetString(bank.Bank_Route);
    update.ParamByName("Account_Name").SetString(bank.Account_Name);
    update.ParamByName("Account_Number").SetString(bank.Account_Number);
    update.ParamByName("Savings").SetBoolean(bank.Savings);
    BindAccount(update, app);
    update.ExecSQL();
}

}  // namespace

PaymentOutcome TAppObj::PayByCheck(const ChequePayment& payment) {
    PaymentOutcome outcome;
    if (!ServiceConnected()) return outcome;
    if (std::string problem = BankDetailsProblem(payment.Bank, BankDetailsUse::Paying);
        !problem.empty()) {
        outcome.Result = PaymentResult::BankProblem;
        outcome.Message = std::move(problem);
        return outcome;
    }

    Connection& db = DoruMod->Corvella;
    PaidInvoice paid;
    int32_t& invoice = paid.Invoice;
    JournalTotals totals;
    bool committing = false;
    db.StartTransaction();
    try {
        LockAccountLines(db, CustID);  // what is read from here on stays so until the commit
        if (payment.Invoice > 0) {
            paid = UnpaidStoredInvoice(db, *this, payment.Invoice);  // paid meanwhile: none
        } else {
            paid = OpenInvoiceOfEvent(db, *this);
            if (invoice <= 0) paid = {NewInvoice(db, *this), EName};
        }
        if (paid.IMemo.empty()) paid.IMemo = EName;  // the cheque names the event it pays
        if (payment.Invoice <= 0) {
            MoveOpenRows(db, *this, "vJournal", invoice);
            MoveOpenRows(db, *this, "vComments", invoice);
        }
        totals = invoice > 0 ? InvoiceTotals(db, *this, invoice) : JournalTotals{};
        if (totals.Balance <= Currency{}) {
            const bool deleted = NoLineLeft(db, *this, payment.LinesShown);
            db.Rollback();  // nothing is written for nothing due, nor the invoice made for it
            outcome.Result = deleted ? PaymentResult::Deleted : PaymentResult::NothingDue;
            outcome.Message = deleted ? kInvoiceDeletedMessage : kNothingDueMessage;
            return outcome;
        }
        if (totals.Balance != payment.AmountShown) {
            db.Rollback();
            outcome.Result = PaymentResult::AmountChanged;
            outcome.NewAmount = totals.Balance;
            outcome.Message = AmountChangedMessage(totals.Balance);
            return outcome;
        }
        StoreTotals(db, *this, invoice, totals);
        RecordChequeLine(db, *this, paid, totals.Balance, payment.Bank);
        MarkInvoicePaid(db, CustID, invoice, "CH");
        if (payment.SaveAsDefault) StoreBankDetails(db, *this, payment.Bank);
        committing = true;
        db.Commit();
    } catch (const DbError& error) {
        db.Rollback();  // the error hook may have reconnected already: nothing left to undo then
        if (!error.ConnectionLost()) RethrowInUserWords();
        // A transaction cut off before its commit is rolled back by the server. A commit sent
        // without an answer may have been recorded: the invoice tells.
        if (!committing) throw DbError(kPaymentNotMade, error.GdsCodes(), error.SqlCode(), true);
        switch (PaymentRecorded(db, *this, invoice, totals.Balance)) {
            case Recorded::Yes:
                break;
            case Recorded::No:
                throw DbError(kPaymentNotSeen, error.GdsCodes(), error.SqlCode(), true);
            case Recorded::Unknown:
                throw DbError(kPaymentUnknown, error.GdsCodes(), error.SqlCode(), true);
        }
    } catch (...) {
        db.Rollback();
        throw;
    }

    Invoice = invoice;
    ICharges = totals.Charges;
    IPayment = totals.Payment;
    IBalance = Currency{};
    if (payment.SaveAsDefault) {
        Bank_Name = payment.Bank.Bank_Name;
        Bank_Route = payment.Bank.Bank_Route;
        Account_Name = payment.Bank.Account_Name;
        Account_Number = payment.Bank.Account_Number;
        Savings = payment.Bank.Savings;
    }
    RefreshInvoice();
    RefreshInvoices(true, false, false);
    outcome.Result = PaymentResult::Paid;
    return outcome;
}
