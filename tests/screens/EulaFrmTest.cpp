// The agreement screen: reached from the new-account page, back to it with nothing changed.

#include "tests/support/client/LogonFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

using logontest::Click;

namespace {

// Adds nothing to LogonFormTest: the name only groups these tests, and the forms and fx they use
// come with that fixture.
class Eula : public logontest::LogonFormTest {};

TEST_F(Eula, TheAgreementOpensFromTheLinkAndBackReturnsWithTheEditsAsTheyWere) {
    LogonFrm->Show();
    LogonFrm->NameFld->setText("Ann Example");
    LogonFrm->EmailFld->setText("ann@tavrolan.test");
    LogonFrm->PasswordFld->setText("secret");

    // Two rounds, because the second one meets an EulaFrm that already exists and was hidden by
    // Back; the typed fields must survive both trips.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "second opening");
        // The orange-red text is what the user clicks; the button around it takes the click.
        Click(LogonFrm->EulaLabel);
        // ASSERT rather than EXPECT, since the lines below dereference EulaFrm.
        ASSERT_NE(EulaFrm, nullptr);
        EXPECT_FALSE(LogonFrm->Visible());
        EXPECT_TRUE(EulaFrm->Visible());
        EXPECT_EQ(EulaFrm->Caption(), "Tavrolan EULA");
        EXPECT_EQ(EulaFrm->size(), QSize(800, 600));
        EXPECT_TRUE(EulaFrm->Memo1->isReadOnly());
        EXPECT_EQ(EulaFrm->Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
        EXPECT_EQ(EulaFrm->Memo1->toPlainText().toStdString(), EulaText());

        Click(EulaFrm->BackBtn);
        EXPECT_FALSE(EulaFrm->Visible());
        EXPECT_TRUE(LogonFrm->Visible());
        EXPECT_FALSE(LogonFrm->EulaCk->isChecked())
            << "reading the agreement is not agreeing to it";
        EXPECT_EQ(LogonFrm->LoginControl->currentWidget(), LogonFrm->RegisterTab);
        EXPECT_EQ(LogonFrm->NameFld->text(), "Ann Example");
        EXPECT_EQ(LogonFrm->EmailFld->text(), "ann@tavrolan.test");
        EXPECT_EQ(LogonFrm->PasswordFld->text(), "secret");
    }
    // Two openings but a single FormCreate line: the second opening reused the hidden form.
    EXPECT_EQ(TimingLinesWith("TEulaFrm.FormCreate Begin"), 1) << "created once, on first use";
    EXPECT_TRUE(fx->dialogs->Shown().empty());
}

// Back is the strip screens' Back: the arrow picture at its full size, as on the waiver.
TEST_F(Eula, BackIsAFullSizedArrowButtonAsOnTheOtherStripScreens) {
    LogonFrm->Show();
    Click(LogonFrm->EulaLabel);
    ASSERT_NE(EulaFrm, nullptr);
    EXPECT_EQ(EulaFrm->BackBtn->arrowType(), Qt::NoArrow);
    EXPECT_FALSE(EulaFrm->BackBtn->icon().isNull());
    EXPECT_GE(EulaFrm->BackBtn->iconSize().width(), 24);
    EXPECT_GE(EulaFrm->BackBtn->width(), 40);
}

TEST_F(Eula, ClosingTheAgreementWindowEndsTheProgram) {
    LogonFrm->Show();
    // Calls the handler itself, so this test does not depend on the label passing its click on.
    LogonFrm->EulaLabelClick();
    // Closing the window is not the same as Back, which returns to LogonFrm: here the application
    // ends up terminated.
    EulaFrm->close();
    EXPECT_TRUE(platform::ui::Application::Terminated());
}

TEST(EulaText, IsAPlainAgreementOfSeveralParagraphs) {
    const std::string text = EulaText();
    // rfind with start position 0 can match only at index 0, so this tests how the text begins.
    EXPECT_EQ(text.rfind("Tavrolan End User License Agreement", 0), 0u);
    size_t paragraphs = 1;
    // Each blank line separates two paragraphs, which is why the count starts at 1: three
    // separators give 4, the least accepted. Stepping by 2 passes the pair just found.
    for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2))
        ++paragraphs;
    EXPECT_GE(paragraphs, 4u);
}

}  // namespace
