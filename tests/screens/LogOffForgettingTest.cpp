// Nothing one account typed outlives it: after a log-off every typed field of every screen is
// empty (or back to its designed text), whatever the screen does on its next showing. One table
// over every screen that takes typing.

#include "client/core/TimingLog.h"
#include "client/screens/account/AccountFrmU.h"
#include "client/screens/account/AnimalFrmU.h"
#include "client/screens/account/BankFrmU.h"
#include "client/screens/account/ChildFrmU.h"
#include "client/screens/account/EmailFrmU.h"
#include "client/screens/account/MembershipFrmU.h"
#include "client/screens/account/MyEventFrmU.h"
#include "client/screens/account/MyEventJoinsFrmU.h"
#include "client/screens/account/MyTeamFrmU.h"
#include "client/screens/billing/PaymentFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "client/video/BookmarkDescFrmU.h"
#include "client/video/LiveFrmU.h"
#include "client/video/VODFrmU.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

using logontest::DestroyForm;

// One row of the table below. The field is looked up by object name at run time, so a renamed
// widget shows up as a failed expectation, not as a compile error.
struct TypedField {
    std::function<platform::ui::Form*()> screen;  // creates the screen on first use
    const char* field;                            // the field's object name
    // The default covers fields that must end up empty. A row gives a third value just where the
    // design has its own text: BookmarkDescriptionEdit must go back to "my highlight".
    const char* afterLogOff = "";                 // what it holds then
};

// Makes the row's function for one global form pointer. Capturing the reference parameter by
// reference binds to the global itself, so the function stays valid after Screen returns and the
// table can be built while the pointer is still null.
template <class T>
std::function<platform::ui::Form*()> Screen(T*& form) {
    return [&form] { return platform::ui::CreateForm(form); };
}

// Reads a one-line or a many-line edit as plain text. Another kind of widget adds a failure here,
// which is needed because the empty result would match the default of afterLogOff. The field must
// not be null: the failure text asks it for its name.
QString Text(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) return memo->toPlainText();
    ADD_FAILURE() << "no text field: " << field->objectName().toStdString();
    return {};
}

// Replaces the content directly, without key events. A widget of another kind is left alone here
// and gets reported later by Text().
void Type(QWidget* field, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->setText(text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) memo->setPlainText(text);
}

TEST(LogOffForgetting, EveryTypedFieldOfEveryScreenIsEmptyForTheNextAccount) {
    SetTimingLogSink([](const std::string&) {});
    coretest::DataModuleFixture fx("logoffforgetting");
    // Marks the data module as connected, so that showing the sign-in screen does not open a
    // connection of its own.
    DoruMod->CVConnected = true;
    AppObj->Email = coretest::kDemoEmail;
    AppObj->UPassword = coretest::kDemoPassword;
    // SignIn() works from the Email and UPassword set just above, so they have to come first.
    ASSERT_TRUE(AppObj->SignIn());
    platform::ui::CreateForm(LogonFrm);
    platform::ui::CreateForm(MainFrm);

    // Object names repeat between screens (CommentEdit is on three of them), so a field is
    // identified by its screen and its name together.
    const std::vector<TypedField> fields = {
        {Screen(LiveFrm), "CommentEdit"},
        {Screen(VODFrm), "CommentEdit"},
        {Screen(BookmarkDescFrm), "BookmarkDescriptionEdit", "my highlight"},
        {Screen(RegistrationFrm), "CommentEdit"},
        {Screen(MainFrm), "EventLookupFld"},
        {Screen(MainFrm), "CityEdit"},
        {Screen(MainFrm), "StateEdit"},
        {Screen(BankFrm), "Bank_Name"},
        {Screen(BankFrm), "Bank_Route"},
        {Screen(BankFrm), "Account_Name"},
        {Screen(BankFrm), "Account_Number"},
        {Screen(PaymentFrm), "Account_Name"},
        {Screen(PaymentFrm), "Bank_Route"},
        {Screen(PaymentFrm), "Account_Number"},
        {Screen(PaymentFrm), "Bank_Name"},
        {Screen(EmailFrm), "Email_Fld"},
        {Screen(EmailFrm), "CurrentPassword_Fld"},
        {Screen(EmailFrm), "Password_Fld"},
        {Screen(AccountFrm), "RName"},
        {Screen(AccountFrm), "Address"},
        {Screen(AccountFrm), "Address2"},
        {Screen(AccountFrm), "City"},
        {Screen(AccountFrm), "State"},
        {Screen(AccountFrm), "Zip"},
        {Screen(AccountFrm), "Country"},
        {Screen(AccountFrm), "Phone"},
        {Screen(MyTeamFrm), "TNameFld"},
        {Screen(MyTeamFrm), "NickNameFld"},
        {Screen(MyTeamFrm), "ManagerFld"},
        {Screen(MyTeamFrm), "CoachFld"},
        {Screen(MyTeamFrm), "EmailFld"},
        {Screen(MyTeamFrm), "TeamMomFld"},
        {Screen(MyTeamFrm), "MEmailFld"},
        {Screen(MyTeamFrm), "CityFld"},
        {Screen(MyTeamFrm), "StateFld"},
        {Screen(ChildFrm), "Edit1"},
        {Screen(AnimalFrm), "Edit1"},
        {Screen(AnimalFrm), "Edit2"},
        {Screen(MembershipFrm), "Edit1"},
        {Screen(MembershipFrm), "Edit2"},
        {Screen(MembershipFrm), "Edit3"},
        {Screen(MembershipFrm), "Edit4"},
        {Screen(MembershipFrm), "Edit5"},
        {Screen(MyEventFrm), "EName"},
        {Screen(MyEventFrm), "EMemo"},
        {Screen(MyEventJoinsFrm), "AddEmailEdit"},
        {Screen(LogonFrm), "SigninEmail"},
        {Screen(LogonFrm), "SigninPassword"},
        {Screen(LogonFrm), "NameFld"},
        {Screen(LogonFrm), "EmailFld"},
        {Screen(LogonFrm), "PasswordFld"},
    };
    // A missing field is recorded as a failure and comes back as null, so the loops can go on with
    // the other rows. Callers have to allow for null.
    auto field = [](const TypedField& f) {
        platform::ui::Form* form = f.screen();
        auto* widget = form->findChild<QWidget*>(f.field);
        EXPECT_NE(widget, nullptr) << form->objectName().toStdString() << "." << f.field;
        return widget;
    };
    // Fills the fields of all screens before the one log-off, so it has to clear them together.
    // The typed text differs from "" and from "my highlight", so a field the log-off missed cannot
    // pass by chance.
    for (const TypedField& f : fields) {
        if (QWidget* w = field(f)) Type(w, "1234 typed by demo");
    }
    QTest::qWait(400);  // the clear buttons fade in
    // Gives an empty list for a memo, for an edit without a clear button and for null, so callers
    // need no checks of their own.
    const auto clearButtons = [](QWidget* w) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        return edit != nullptr && edit->isClearButtonEnabled() ? edit->findChildren<QToolButton*>()
                                                               : QList<QToolButton*>();
    };
    // Guards the check after the log-off. A property that does not exist reads as 0.0, so without
    // proof that some button reached 1.0 first, the later comparison with 0.0 could pass without
    // testing anything.
    int offered = 0;
    for (const TypedField& f : fields) {
        for (QToolButton* clear : clearButtons(field(f)))
            offered += clear->property("opacity").toDouble() == 1.0 ? 1 : 0;
    }
    EXPECT_GT(offered, 0) << "no typed field offers its clear button";

    MainFrm->LogOffBtnClick();

    for (const TypedField& f : fields) {
        // A null field was already reported by the lookup, and Text() cannot take one.
        QWidget* w = field(f);
        if (w == nullptr) continue;
        EXPECT_EQ(Text(w).toStdString(), f.afterLogOff)
            << f.screen()->objectName().toStdString() << "." << f.field;
        // An emptied field with a clear button no longer offers it (the button is see-through).
        for (QToolButton* clear : clearButtons(w))
            EXPECT_EQ(clear->property("opacity").toDouble(), 0.0)
                << f.screen()->objectName().toStdString() << "." << f.field
                << ": its clear button still shows";
    }

    // The forms are globals and would stay around for the next test. They go while the data module
    // fixture, a local of this test, still exists, with MainFrm and LogonFrm last.
    DestroyForm(LiveFrm);
    DestroyForm(VODFrm);
    DestroyForm(BookmarkDescFrm);
    DestroyForm(RegistrationFrm);
    DestroyForm(BankFrm);
    DestroyForm(PaymentFrm);
    DestroyForm(EmailFrm);
    DestroyForm(AccountFrm);
    DestroyForm(MyTeamFrm);
    DestroyForm(ChildFrm);
    DestroyForm(AnimalFrm);
    DestroyForm(MembershipFrm);
    DestroyForm(MyEventFrm);
    DestroyForm(MyEventJoinsFrm);
    DestroyForm(MainFrm);
    DestroyForm(LogonFrm);
    SetTimingLogSink({});
}

}  // namespace
