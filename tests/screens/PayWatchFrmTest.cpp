// The pay-to-watch screen and the refund window on the demo database, signed in as demo@: what the
// screen shows, the purchase with its checks, the screen that follows and the gate afterwards.

#include "client/core/BankCheck.h"
#include "client/core/TimingLog.h"
#include "client/screens/billing/PayWatchFrmU.h"
#include "client/screens/billing/PayWatchRules.h"
#include "client/screens/billing/RefundFrmU.h"
#include "client/screens/event/EventFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/video/LiveFrmU.h"
#include "client/video/VODFrmU.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/DelayingProxy.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/DoublePress.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <memory>
#include <string>

using logontest::Click;
using logontest::DestroyForm;

namespace {

bool Shown(const QWidget* w) {
    return w != nullptr && w->isVisible();
}

struct EventKey {
    int producer;
    const char* association;
    int event;
};
constexpr EventKey kFuturity{1, "TBRA", 2};  // starts in 10 days, broadcast, 15.00
constexpr EventKey kFestival{2, "PYSL", 5};  // ended 6 days ago, broadcast, archived, 12.50
constexpr EventKey kClinic{2, "PYSL", 4};    // pay-to-watch without a pass

class PayWatch : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink([](const std::string&) {});
        fx = std::make_unique<coretest::DataModuleFixture>(
            "paywatch", true, [this](InstallSettings& settings) {
                if (linkDelay_.count() == 0) return;
                link_ = std::make_unique<testsupport::DelayingProxy>(settings.dbPort, linkDelay_);
                settings.dbPort = link_->Port();
            });
        DoruMod->CVConnected = true;
        ASSERT_TRUE(logontest::SignInToMainScreen());
    }
    void TearDown() override {
        DestroyForm(RefundFrm);
        DestroyForm(PayWatchFrm);
        DestroyForm(LiveFrm);
        DestroyForm(VODFrm);
        DestroyForm(EventFrm);
        DestroyForm(MainFrm);
        DestroyForm(LogonFrm);
        fx.reset();
        link_.reset();
        platform::ui::Application::ProcessMessages();
        platform::ui::Application::ResetTerminatedForTesting();
        SetTimingLogSink({});
    }

    // The event chosen on the main screen: its gate opens the pay-to-watch screen or the hub.
    static void Choose(const EventKey& key) {
        AppObj->LoadEventRow(key.producer, key.event, key.association);
        MainFrm->SelEventBtnClick();
    }

    int AllRows() const {
        return fx->CountRows("select * from wInvoices") + fx->CountRows("select * from wJournal");
    }

    std::chrono::milliseconds linkDelay_{0};  // the database behind a delaying link when set
    std::unique_ptr<testsupport::DelayingProxy> link_;
    std::unique_ptr<coretest::DataModuleFixture> fx;
};

// The database 60 ms away each way, as on a real network.
class PayWatchOverASlowLink : public PayWatch {
protected:
    PayWatchOverASlowLink() { linkDelay_ = std::chrono::milliseconds(60); }
};

TEST_F(PayWatch, ShowsTheEventItsPriceAndTheProducersText) {
    Choose(kFuturity);
    ASSERT_TRUE(Shown(PayWatchFrm));
    EXPECT_FALSE(Shown(MainFrm));
    EXPECT_EQ(PayWatchFrm->Caption(), "PayWatch");
    EXPECT_EQ(PayWatchFrm->size(), QSize(800, 600));
    EXPECT_EQ(PayWatchFrm->ENameFld->text(), "Summer Barrel Futurity");
    EXPECT_EQ(PayWatchFrm->AmountFld->text(), "15");
    EXPECT_TRUE(PayWatchFrm->AmountFld->isReadOnly());
    EXPECT_TRUE(Shown(PayWatchFrm->PWMemo));
    EXPECT_EQ(PayWatchFrm->PWMemo->toPlainText(),
              "One pass covers all three days of live video and the archives.");
    EXPECT_EQ(PayWatchFrm->focusWidget(), PayWatchFrm->PaymentBtn);

    // Back: the main screen, nothing bought.
    const int before = AllRows();
    Click(PayWatchFrm->BackBtn);
    EXPECT_TRUE(Shown(MainFrm));
    EXPECT_FALSE(Shown(PayWatchFrm));
    EXPECT_EQ(AllRows(), before);

    // Another event without a text: the memo hides, the amount follows.
    fx->Execute(
        "update wEvents set PWText = '', PayAllAmt = 12.50 where ProducerID = 1 and Event = 2");
    Choose(kFuturity);
    EXPECT_FALSE(Shown(PayWatchFrm->PWMemo));
    EXPECT_EQ(PayWatchFrm->AmountFld->text(), "12.5");
}

TEST_F(PayWatch, NothingIsBoughtWithoutAPassOrWithoutStoredBankDetails) {
    // Without a pass the user is told why, stays, and Back takes him home.
    Choose(kClinic);
    ASSERT_TRUE(Shown(PayWatchFrm));
    const int before = AllRows();
    Click(PayWatchFrm->PaymentBtn);
    EXPECT_TRUE(Shown(PayWatchFrm));
    EXPECT_EQ(fx->dialogs->LastText(), kNoPassForSale);
    EXPECT_EQ(AllRows(), before);
    Click(PayWatchFrm->BackBtn);
    EXPECT_FALSE(Shown(PayWatchFrm));
    EXPECT_TRUE(Shown(MainFrm));
    EXPECT_EQ(AllRows(), before);

    PayWatchFrm->Hide();
    Choose(kFuturity);
    std::string* fields[] = {&AppObj->Bank_Name, &AppObj->Bank_Route, &AppObj->Account_Name,
                             &AppObj->Account_Number};
    for (std::string* field : fields) {
        const std::string kept = *field;
        *field = "";
        fx->dialogs->Clear();
        Click(PayWatchFrm->PaymentBtn);
        EXPECT_EQ(fx->dialogs->LastText(), kPaymentInfoIncomplete);
        EXPECT_TRUE(Shown(PayWatchFrm));
        EXPECT_EQ(AllRows(), before);
        *field = kept;
    }
}

TEST_F(PayWatch, APurchaseRecordsOnePaidPassAndContinuesAsTheEventsDaysSay) {
    Choose(kFuturity);
    Click(PayWatchFrm->PaymentBtn);
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
    EXPECT_FALSE(Shown(PayWatchFrm));
    EXPECT_TRUE(Shown(LiveFrm));  // broadcast and not over yet
    EXPECT_EQ(AppObj->Path, "MainFrm");
    EXPECT_EQ(fx->CountRows(
                  "select * from wInvoices where CustID = 1 and ProducerID = 1 and Event = 2 and "
                  "Paid = TRUE and Charges = 15 and Payment = 15 and Balance = 0"),
              1);
    EXPECT_EQ(fx->CountRows(
                  "select * from wJournal where CustID = 1 and ProducerID = 1 and Event = 2 and "
                  "PayAll = TRUE and Debit = 15 and PDebit = 11.25"),
              1);

    // The gate now sends the tile to the hub.
    LiveFrm->Hide();
    MainFrm->Show();
    Choose(kFuturity);
    EXPECT_TRUE(Shown(EventFrm));
    EXPECT_FALSE(Shown(PayWatchFrm));

    // The ended festival continues to its archives.
    EventFrm->Hide();
    MainFrm->Show();
    Choose(kFestival);
    ASSERT_TRUE(Shown(PayWatchFrm));
    EXPECT_EQ(PayWatchFrm->AmountFld->text(), "12.5");
    Click(PayWatchFrm->PaymentBtn);
    EXPECT_TRUE(Shown(VODFrm));
    EXPECT_FALSE(Shown(PayWatchFrm));
    EXPECT_EQ(fx->CountRows("select * from wJournal where CustID = 1 and ProducerID = 2 and Event "
                            "= 5 and PayAll = TRUE"),
              1);
}

TEST_F(PayWatchOverASlowLink, ADoubleClickBuysOnePassAndSaysNothing) {
    Choose(kFuturity);
    ASSERT_TRUE(Shown(PayWatchFrm));
    const auto took = clienttest::PressTwiceWithinTheDelay(PayWatchFrm->PaymentBtn);
    EXPECT_GE(took, 2 * linkDelay_) << "the second press came after the first had ended";
    EXPECT_TRUE(fx->dialogs->Shown().empty()) << fx->dialogs->LastText();
    EXPECT_TRUE(Shown(LiveFrm));
    EXPECT_FALSE(Shown(PayWatchFrm));
    EXPECT_EQ(fx->CountRows("select * from wJournal where CustID = 1 and ProducerID = 1 and Event "
                            "= 2 and PayAll = TRUE"),
              1);
    EXPECT_EQ(fx->CountRows("select * from wInvoices where CustID = 1 and ProducerID = 1 and "
                            "Event = 2"),
              1);

    // A failed purchase takes the next press again.
    LiveFrm->Hide();
    fx->Execute("alter table wJournal add constraint refuse_pass check (PayAll = FALSE)");
    // An attachment that wrote through the view before sees the table's new check only once it
    // attaches again (the client signs in again by itself).
    DoruMod->Corvella.Close();
    DoruMod->Corvella.Open();
    Choose(kFestival);
    ASSERT_TRUE(Shown(PayWatchFrm));
    Click(PayWatchFrm->PaymentBtn);
    EXPECT_EQ(fx->dialogs->Shown().size(), 1u);
    Click(PayWatchFrm->PaymentBtn);
    EXPECT_EQ(fx->dialogs->Shown().size(), 2u);
    EXPECT_TRUE(Shown(PayWatchFrm));
}

TEST_F(PayWatch, AFailingPurchaseKeepsTheScreenAndLeavesNoRow) {
    // The client's login may not create objects; the owner adds a check that refuses the row.
    fx->Execute("alter table wJournal add constraint refuse_pass check (PayAll = FALSE)");
    Choose(kFuturity);
    const int before = AllRows();
    Click(PayWatchFrm->PaymentBtn);
    EXPECT_EQ(fx->dialogs->Shown().size(), 1u);
    EXPECT_TRUE(Shown(PayWatchFrm));
    EXPECT_FALSE(Shown(LiveFrm));
    EXPECT_EQ(AllRows(), before);
}

TEST_F(PayWatch, TheRefundWindowOpensOverTheScreenAndOnlyHides) {
    Choose(kFuturity);
    Click(PayWatchFrm->Label3);
    ASSERT_TRUE(Shown(RefundFrm));
    EXPECT_TRUE(Shown(PayWatchFrm));
    EXPECT_EQ(RefundFrm->Caption(), "Refund Policy");
    EXPECT_EQ(RefundFrm->size(), QSize(640, 480));
    EXPECT_FALSE(RefundFrm->FullWindow());
    EXPECT_TRUE(RefundFrm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(RefundFrm->Memo1->isReadOnly());
    const std::string text = RefundFrm->Memo1->toPlainText().toStdString();
    for (const char* part :
         {"Refund policy", "Contacting us", "support@tavrolan.test", "Last updated"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }

    Click(RefundFrm->BackBtn);
    EXPECT_FALSE(Shown(RefundFrm));
    EXPECT_TRUE(Shown(PayWatchFrm));

    Click(PayWatchFrm->Label3);
    ASSERT_TRUE(Shown(RefundFrm));
    RefundFrm->close();  // the window's close button
    EXPECT_FALSE(Shown(RefundFrm));
    EXPECT_TRUE(Shown(PayWatchFrm));
    EXPECT_FALSE(platform::ui::Application::Terminated());
}

}  // namespace
