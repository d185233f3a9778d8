#pragma once
// Another computer signed in as the same account: a connection of its own with the client's
// login, signed in to the account like the client, whose writes land between this computer's
// read and its write. It reaches the account's rows through the same views as the client.

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "tests/support/client/CoreFixture.h"

#include <chrono>
#include <string>
#include <thread>

namespace coretest {

constexpr auto kOtherCommitsAfter = std::chrono::milliseconds(700);

// The other computer: the same login, its own connection and transactions.
class OtherComputer {
public:
    explicit OtherComputer(const platform::db::ConnectionParams& params,
                           const std::string& email = kDemoEmail)
        : db_(params) {
        db_.Open();
        BindConnection(db_, email);
    }
    ~OtherComputer() { Join(); }

    void Run(const std::string& sql) {
        platform::db::Dataset q(db_);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    void Begin() { db_.StartTransaction(); }
    void Commit() { db_.Commit(); }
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
    // Pays the account's open lines of event 1/TBRA/1 as the cheque payment does; returns the
    // number of the invoice it made.
    int PaysTheOpenLines() {
        Begin();
        platform::db::Dataset made(db_);
        made.SetSQL(
            "execute procedure INSERT_INTO_NEXT_INVOICE(1, 'TBRA', 1, current_date, 1, "
            "'Spring Barrel Classic', FALSE, FALSE)");
        made.Open();
        const std::string invoice = made.FieldByName("Invoice").AsString();
        Run("update vJournal set Invoice = " + invoice +
            " where CustID = 1 and ProducerID = 1 and Association = 'TBRA' and Event = 1 and "
            "Invoice = -1");
        Run("insert into vJournal (CustID, ProducerID, Association, Event, Invoice, Memo, Debit, "
            "Paid) values (1, 1, 'TBRA', 1, " +
            invoice + ", 'ACH Payment', 101.5, TRUE)");
        Run("update vJournal set Paid = TRUE where Invoice = " + invoice + " and Paid = FALSE");
        Run("update vInvoices set Charges = 101.5, Payment = 101.5, Balance = 0, Paid = TRUE "
            "where Invoice = " +
            invoice);
        Commit();
        return std::stoi(invoice);
    }

private:
    platform::db::Connection db_;
    std::thread committer_;
};

}  // namespace coretest
