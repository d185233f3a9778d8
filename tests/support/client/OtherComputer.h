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
    // Buys the pass of event 1/TBRA/n for the account as the pass purchase does.
    void BuysThePass(int event) {
        platform::db::Dataset q(db_);
        q.SetSQL("select Invoice from BUY_PASS(1, 1, 'TBRA', " + std::to_string(event) + ")");
        q.Open();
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
    // Pays the account's open lines of event 1/TBRA/1 (101.50 due) as the cheque payment does:
    // onto an invoice of their own, a cheque line, and the database's payment step; returns the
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
        Run("execute procedure INSERT_INTO_WJOURNAL_WCHECKS('demo@tavrolan.test', 1, 'TBRA', 1, "
            "false, null, " +
            invoice +
            ", 1, 'Dana Demo', 'ACH Payment', false, false, false, false, 0, false, false, 0, "
            "false, 0, 100, 101.5, 0, 'CPayments', 'CH', true, 0, false, false, null, "
            "'Dana Demo', 'Spring Barrel Classic', 101.5, 'Bank', '011000015', 'Dana Demo', "
            "'12345', false)");
        Run("execute procedure MARK_INVOICE_PAID(1, " + invoice + ", 'CH')");
        Commit();
        return std::stoi(invoice);
    }

private:
    platform::db::Connection db_;
    std::thread committer_;
};

}  // namespace coretest
