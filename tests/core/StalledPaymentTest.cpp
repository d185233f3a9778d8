// A payment whose connection stops answering: the user is told what became of it. Cut off before
// its commit it left nothing; with the commit sent and its answer lost, the invoice is read again
// on the reopened connection and a recorded payment counts as made.

#include "tests/support/TcpProxy.h"
#include "tests/support/client/CoreFixture.h"

#include "client/core/BillingRules.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using platform::db::Currency;
using testsupport::TcpProxy;
using Clock = std::chrono::steady_clock;

namespace {

// The statement timeout of these tests; the rest is the three reconnection attempts.
constexpr auto kBound = std::chrono::seconds(2 + 3 * 1 + 2);

// When the answers stop: before the payment's last statement or just before its commit; or the
// server goes away at the commit and cannot be reached again.
enum class Stall { LastStatement, Commit, GoneAtCommit };

struct Case {
    const char* what;
    Stall stall;
    bool recorded;
    const char* message;  // the start of the error shown; none when the payment counts as made
};

TEST(StalledPayment, TheUserIsToldWhatBecameOfThePayment) {
    const Case cases[] = {
        {"cut off before the commit", Stall::LastStatement, false, "The payment was not made"},
        {"commit sent, answer lost", Stall::Commit, true, nullptr},
        {"server gone at the commit", Stall::GoneAtCommit, false,
         "The connection to the service was lost while the payment was being recorded; whether"},
    };
    const int sharedPort = testsupport::Settings().dbPort;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TcpProxy proxy(sharedPort);
        coretest::DataModuleFixture fx("stalled_payment", true, [&](InstallSettings& s) {
            s.dbPort = proxy.Port();
            s.dbStatementTimeoutSeconds = 2;
            s.dbConnectTimeoutSeconds = 1;
        });
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
        AppObj->Email = coretest::kDemoEmail;
        AppObj->RName = "Dana Demo";
        AppObj->Bill_Min = Currency::Parse("2.50");
        AppObj->CPayments = "CPayments";
        AppObj->ProducerID = 1;
        AppObj->Association = "TBRA";
        AppObj->Event = 1;
        AppObj->EName = AppObj->IMemo = "Test Event";

        ChequePayment cheque;
        cheque.Bank = {"Prairie Bank", "123456789", "Dana Demo", "0000987654", true};
        const PaymentOutcome shown = AppObj->PayByCheck(cheque);  // learns the amount due
        ASSERT_EQ(shown.Result, PaymentResult::AmountChanged) << shown.Message;
        cheque.AmountShown = shown.NewAmount;

        const auto deafen = [&] { proxy.Deafen(TcpProxy::Deaf::Replies); };
        if (c.stall == Stall::Commit) {
            DoruMod->Corvella.BeforeCommit = deafen;
        } else if (c.stall == Stall::GoneAtCommit) {
            DoruMod->Corvella.BeforeCommit = [&] { proxy.Stop(); };
        } else {
            DoruMod->Corvella.OnStatement = [&](const std::string& sql) {
                if (sql.rfind("update vJournal set Paid", 0) == 0) deafen();
            };
        }
        const Clock::time_point start = Clock::now();
        std::optional<std::string> error;
        PaymentOutcome outcome;
        try {
            outcome = AppObj->PayByCheck(cheque);
        } catch (const platform::db::DbError& e) {
            error = e.what();
        }
        DoruMod->Corvella.OnStatement = nullptr;
        DoruMod->Corvella.BeforeCommit = nullptr;
        EXPECT_LT(Clock::now() - start, kBound + std::chrono::seconds(4));

        if (c.message) {
            ASSERT_TRUE(error.has_value()) << "the payment went through";
            EXPECT_EQ(error->rfind(c.message, 0), 0u) << *error;
        } else {
            EXPECT_FALSE(error.has_value()) << *error;
            EXPECT_EQ(outcome.Result, PaymentResult::Paid);
        }
        const int paid = fx.CountRows(
            "select Invoice from wInvoices where CustID = 1 and ProducerID = 1 and "
            "Association = 'TBRA' and Event = 1 and Paid = true and Balance = 0");
        const int cheques = fx.CountRows(
            "select c.Rec from wChecks c join wInvoices i on i.Invoice = c.Invoice "
            "where i.CustID = 1 and i.Event = 1 and i.Association = 'TBRA'");
        EXPECT_EQ(paid, c.recorded ? 1 : 0);
        EXPECT_EQ(cheques, c.recorded ? 1 : 0) << "invoice and cheque go together";
        // The connection works again for the next action (or waits for the server to be back).
        EXPECT_EQ(DoruMod->Corvella.Connected(), c.stall != Stall::GoneAtCommit);
        EXPECT_TRUE(fx.dialogs->Shown().empty());
    }
}

}  // namespace
