#pragma once
// Another computer signed in as the same account: a connection of its own with the client's
// login, whose writes land between this computer's read and its write.

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <chrono>
#include <string>
#include <thread>

namespace coretest {

constexpr auto kOtherCommitsAfter = std::chrono::milliseconds(700);

// The other computer: the same login, its own connection and transactions.
class OtherComputer {
public:
    explicit OtherComputer(const platform::db::ConnectionParams& params) : db_(params) {
        db_.Open();
    }
    ~OtherComputer() { Join(); }

    void Run(const std::string& sql) {
        platform::db::Dataset q(db_);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    void Begin() { db_.StartTransaction(); }
    void Commit() { db_.Commit(); }
    void Rollback() { db_.Rollback(); }
    // Commits a little later on a thread of its own, while this computer is writing.
    void CommitLater() {
        committer_ = std::thread([this] {
            std::this_thread::sleep_for(kOtherCommitsAfter);
            db_.Commit();
        });
    }
    void Join() {
        if (committer_.joinable()) committer_.join();
    }
    // Pays the account's open lines of event 1/TBRA/1 as the cheque payment does: onto an invoice
    // of their own, a payment line, and the database's payment step.
    void PaysTheOpenLines() {
        Begin();
        Run("insert into wInvoices (INVOICE, PRODUCERID, ASSOCIATION, EVENT, CUSTID, PAID) values "
            "(500, 1, 'TBRA', 1, 1, FALSE)");
        Run("update wJournal set Invoice = 500 where CustID = 1 and ProducerID = 1 and "
            "Association = 'TBRA' and Event = 1 and Invoice = -1");
        Run("insert into wJournal (CustID, ProducerID, Association, Event, Invoice, Memo, Debit, "
            "Paid) values (1, 1, 'TBRA', 1, 500, 'ACH Payment', 101.5, TRUE)");
        Run("execute procedure MARK_INVOICE_PAID(1, 500, 'CH')");
        Commit();
    }

private:
    platform::db::Connection db_;
    std::thread committer_;
};

}  // namespace coretest
