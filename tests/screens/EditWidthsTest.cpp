// Every edit that stores its text stops at the width of its column while typing, so that nothing
// typed is cut unseen on save: each edit's limit against the column's width on the server.

#include "client/screens/account/AccountFrmU.h"
#include "client/screens/account/AnimalFrmU.h"
#include "client/screens/account/BankFrmU.h"
#include "client/screens/account/ChildFrmU.h"
#include "client/screens/account/EmailFrmU.h"
#include "client/screens/account/MembershipFrmU.h"
#include "client/screens/account/MyEventFrmU.h"
#include "client/screens/account/MyEventJoinsFrmU.h"
#include "client/screens/account/MyTeamFrmU.h"
#include "client/screens/event/RegistrationFrmU.h"
#include "client/shell/LogonFrmU.h"
#include "client/shell/MainFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"
#include "tests/support/client/LogonFixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

namespace {

using logontest::DestroyForm;

// Characters the column holds, as the server declares it.
int ColumnWidth(platform::db::Connection& db, const std::string& table, const std::string& column) {
    platform::db::Dataset q(db);
    // Firebird keeps a column's type in RDB$FIELDS, which the column's own row reaches through
    // RDB$FIELD_SOURCE. The length is read in characters, not bytes, because an edit's limit also
    // counts characters. Unquoted names are stored in upper case, so upper() lets the table below
    // write them in mixed case, such as wNames.
    q.SetSQL(
        "select f.RDB$CHARACTER_LENGTH as W from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
        "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = upper(:T) and "
        "r.RDB$FIELD_NAME = upper(:C)");
    q.ParamByName("T").SetString(table);
    q.ParamByName("C").SetString(column);
    q.Open();
    // An unknown column gives no row and a column that isn't text gives a null length. Both become
    // -1, which the caller's check for a positive width turns into a failure. The empty check
    // comes first so that no field is read without a row.
    return q.IsEmpty() || q.FieldByName("W").IsNull() ? -1 : q.FieldByName("W").AsInteger();
}

// One row pairs an edit with the column it is stored in. The screen is held as a function, so
// listing a row builds nothing and the form is made only when the loop reaches it.
struct Edit {
    std::function<platform::ui::Form*()> form;  // creates the screen on first use
    const char* edit;                           // the edit's object name
    const char* table;
    const char* column;
};

template <class T>
std::function<platform::ui::Form*()> Screen(T*& form) {
    // Captures the caller's form pointer itself, not a copy, so rows naming the same screen share
    // one pointer and the clean-up at the end sees what was created. The pointer must therefore
    // outlive the returned function.
    return [&form] { return platform::ui::CreateForm(form); };
}

TEST(EditWidths, EveryStoringEditStopsAtItsColumnsWidth) {
    // Has to come first, since the next line and the width queries go through DoruMod. As a local
    // it also outlives the DestroyForm calls at the end.
    coretest::DataModuleFixture fx("editwidths");
    DoruMod->CVConnected = true;
    // Only edits listed here are checked, so a new edit that stores text needs its own row. A
    // column may appear more than once: wNames.EMail is filled from three edits, and changing its
    // width means changing all three limits.
    const std::vector<Edit> edits = {
        {Screen(AccountFrm), "RName", "wNames", "RName"},
        {Screen(AccountFrm), "Address", "wNames", "Address"},
        {Screen(AccountFrm), "Address2", "wNames", "Address2"},
        {Screen(AccountFrm), "City", "wNames", "City"},
        {Screen(AccountFrm), "State", "wNames", "State"},
        {Screen(AccountFrm), "Zip", "wNames", "Zip"},
        {Screen(AccountFrm), "Country", "wNames", "Country"},
        {Screen(AccountFrm), "Phone", "wNames", "Phone"},
        {Screen(EmailFrm), "Email_Fld", "wNames", "EMail"},
        {Screen(BankFrm), "Bank_Name", "wNames", "Bank_Name"},
        {Screen(BankFrm), "Bank_Route", "wNames", "Bank_Route"},
        {Screen(BankFrm), "Account_Name", "wNames", "Account_Name"},
        {Screen(BankFrm), "Account_Number", "wNames", "Account_Number"},
        {Screen(ChildFrm), "Edit1", "wChildren", "RNAME"},
        {Screen(ChildFrm), "ClubEdit", "wChildren", "CLUBNAME"},
        {Screen(ChildFrm), "TeamEdit", "wChildren", "TEAMNAME"},
        {Screen(AnimalFrm), "Edit1", "wHorses", "HORSE"},
        {Screen(MembershipFrm), "Edit1", "wMembers", "ASSOCIATION"},
        {Screen(MembershipFrm), "Edit2", "wMembers", "STATE"},
        {Screen(MembershipFrm), "Edit3", "wMembers", "DISTRICT"},
        {Screen(MembershipFrm), "Edit4", "wMembers", "MEMBER"},
        {Screen(MembershipFrm), "Edit5", "wMembers", "RANK"},
        {Screen(MyTeamFrm), "TNameFld", "wTeams", "TNAME"},
        {Screen(MyTeamFrm), "NickNameFld", "wTeams", "NICKNAME"},
        {Screen(MyTeamFrm), "ManagerFld", "wTeams", "MANAGER"},
        {Screen(MyTeamFrm), "CoachFld", "wTeams", "COACH"},
        {Screen(MyTeamFrm), "EmailFld", "wTeams", "EMAIL"},
        {Screen(MyTeamFrm), "TeamMomFld", "wTeams", "TMOM"},
        {Screen(MyTeamFrm), "MEmailFld", "wTeams", "MEMAIL"},
        {Screen(MyTeamFrm), "CityFld", "wTeams", "TCITY"},
        {Screen(MyTeamFrm), "StateFld", "wTeams", "TSTATE"},
        {Screen(MyEventFrm), "EName", "wEvents", "EName"},
        {Screen(MyEventJoinsFrm), "AddEmailEdit", "wJoins", "EMail"},
        {Screen(RegistrationFrm), "CommentEdit", "WCOMMENTS", "DESCRIPTION"},
        {Screen(LogonFrm), "SigninEmail", "wNames", "EMail"},
        {Screen(LogonFrm), "NameFld", "wNames", "RName"},
        {Screen(LogonFrm), "EmailFld", "wNames", "EMail"},
        {Screen(MainFrm), "CityEdit", "wNames", "ECity"},
        {Screen(MainFrm), "StateEdit", "wNames", "EState"},
    };
    for (const Edit& e : edits) {
        platform::ui::Form* form = e.form();
        // Edit names such as Edit1 recur on several screens, so a failure is labelled with form,
        // edit and column, for example the edit's path followed by " -> wHorses.HORSE".
        SCOPED_TRACE(form->objectName().toStdString() + "." + e.edit + " -> " + e.table + "." +
                     e.column);
        // The search covers nested children and matches both type and object name, so a renamed
        // edit, or one that is no longer a QLineEdit, gives null and stops the test before it is
        // used.
        const auto* edit = form->findChild<QLineEdit*>(e.edit);
        ASSERT_NE(edit, nullptr);
        const int width = ColumnWidth(DoruMod->Corvella, e.table, e.column);
        ASSERT_GT(width, 0) << "a text column";
        // Equality also catches a limit that is too short, and an edit left at Qt's default of
        // 32767. Being an EXPECT, it lets the loop go on, so one run reports each mismatch it
        // meets.
        EXPECT_EQ(edit->maxLength(), width);
    }
    // Each screen used in the table is destroyed once, while the fixture still exists. A row for a
    // new screen needs a matching line here.
    DestroyForm(AccountFrm);
    DestroyForm(EmailFrm);
    DestroyForm(BankFrm);
    DestroyForm(ChildFrm);
    DestroyForm(AnimalFrm);
    DestroyForm(MembershipFrm);
    DestroyForm(MyTeamFrm);
    DestroyForm(MyEventFrm);
    DestroyForm(MyEventJoinsFrm);
    DestroyForm(RegistrationFrm);
    DestroyForm(MainFrm);
    DestroyForm(LogonFrm);
}

}  // namespace
