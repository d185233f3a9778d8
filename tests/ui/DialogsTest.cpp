/*
 * Checks the dialog calls at two levels. Most tests run against the recorder, which shows nothing,
 * keeps caption, text, type and buttons, and answers from a script or by a default rule.
 * ProgramDialogsTest takes the recorder out and lets real modal QMessageBoxes open, which a timer
 * inside the box's own loop has to answer. Both levels must agree on one rule: after the end of
 * the program is requested, a box returns None at once and nobody waits for it.
 */
#include "platform/ui/Dialogs.h"

#include "UiTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/Synchronize.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <thread>

using namespace platform::ui;

namespace {

using B = DialogButton;

class DialogsTest : public uitest::UiTest {};

TEST_F(DialogsTest, ShowMessageIsCaptionedWithTheApplicationTitle) {
    const std::string oldTitle = Application::Title();
    Application::SetTitle("Tavrolan Updates");
    Dialogs::ShowMessage("Unable to connect to Corvella!");
    // The title belongs to the whole program, so it is put back before the first ASSERT could
    // leave the test early.
    Application::SetTitle(oldTitle);

    ASSERT_EQ(dialogs->Shown().size(), 1u);
    const auto& shown = dialogs->Shown()[0];
    EXPECT_EQ(shown.caption, "Tavrolan Updates");
    EXPECT_EQ(shown.text, "Unable to connect to Corvella!");
    EXPECT_EQ(shown.buttons, DialogButtons{B::OK});
    EXPECT_EQ(shown.answer, B::OK);
}

TEST_F(DialogsTest, MessageDlgIsCaptionedByItsType) {
    const std::pair<DialogType, const char*> cases[] = {
        {DialogType::Warning, "Warning"},
        {DialogType::Error, "Error"},
        {DialogType::Information, "Information"},
        {DialogType::Confirmation, "Confirm"},
    };
    for (auto [type, caption] : cases) {
        Dialogs::MessageDlg("text", type, {B::OK});
        EXPECT_EQ(dialogs->Shown().back().caption, caption);
        EXPECT_EQ(dialogs->Shown().back().type, type);
    }
}

TEST_F(DialogsTest, RecorderAnswersOkOrYesOrTheFirstButtonUnlessScripted) {
    // The button set and the answer expected without a script. OK or Yes wins wherever it stands,
    // so {No, Yes} gives Yes; with neither, as in {Abort, Retry, Ignore}, the first button is the
    // answer.
    const std::pair<DialogButtons, B> defaults[] = {
        {{B::OK}, B::OK},
        {{B::Yes, B::No}, B::Yes},
        {{B::No, B::Yes}, B::Yes},
        {{B::OK, B::Cancel}, B::OK},
        {{B::Abort, B::Retry, B::Ignore}, B::Abort},
    };
    for (const auto& [buttons, expected] : defaults) {
        EXPECT_EQ(Dialogs::MessageBox("Tavrolan!", "continue?", buttons), expected);
    }

    // Answers are used up in order and shared by MessageBox and MessageDlg: No goes to the first
    // call, Cancel to the second, and the third falls back to the default.
    dialogs->Script({B::No, B::Cancel});
    EXPECT_EQ(Dialogs::MessageBox("Tavrolan!", "first", {B::Yes, B::No}), B::No);
    EXPECT_EQ(Dialogs::MessageDlg("second", DialogType::Confirmation, {B::OK, B::Cancel}),
              B::Cancel);
    EXPECT_EQ(Dialogs::MessageBox("Tavrolan!", "third", {B::Yes, B::No}), B::Yes)
        << "script used up";

    EXPECT_EQ(dialogs->Shown().back().caption, "Tavrolan!");
    EXPECT_EQ(dialogs->LastText(), "third");
}

TEST_F(DialogsTest, BoxesAfterTheEndRequestCloseAtOnceWithoutAnAnswer) {
    // Scripted on purpose: the result must be None although an answer is waiting, so the end
    // request goes before the script.
    dialogs->Script({B::Yes});
    Application::Terminate();
    EXPECT_EQ(Dialogs::MessageBox("Tavrolan", "Update was successful!", {B::Yes, B::No}), B::None);
    ASSERT_EQ(dialogs->Shown().size(), 1u);
    // The box is still recorded, marked as closed at once, so a test can see that it was asked
    // for.
    EXPECT_TRUE(dialogs->Shown()[0].closedAtOnce);
}

TEST_F(DialogsTest, InnerRecorderHandsBackToTheOuterOne) {
    {
        // Takes over until the end of this block; its destruction gives the dialogs back to the
        // fixture's recorder, which must have seen nothing of "inner".
        auto inner = Dialogs::InstallRecorder();
        Dialogs::ShowMessage("inner");
        EXPECT_EQ(inner->Texts(), std::vector<std::string>{"inner"});
    }
    Dialogs::ShowMessage("outer");
    EXPECT_EQ(dialogs->Texts(), std::vector<std::string>{"outer"});
}

TEST_F(DialogsTest, BoxAskedFromAWorkerIsShownOnTheUserInterfaceThread) {
    uitest::Watchdog watchdog("a box asked from a worker", std::chrono::seconds(20));
    bool shownOnUiThread = false;
    // Runs while the box is being shown, so it sees the thread that shows it and not the one that
    // asked.
    dialogs->OnShow = [&](const RecordedDialog&) { shownOnUiThread = IsUiThread(); };
    dialogs->Script({B::No});
    B answer = B::None;

    std::thread worker([&] {
        answer = Dialogs::MessageBox("Tavrolan!", "from worker", {B::Yes, B::No});
    });
    // A plain join would block this thread while the worker waits for it to show the box, and
    // neither would go on. After the join, answer can be read without a lock.
    JoinServing(worker);

    EXPECT_TRUE(shownOnUiThread);
    EXPECT_EQ(answer, B::No);
    EXPECT_EQ(dialogs->LastText(), "from worker");
}

// The program's own implementation: a real modal QMessageBox, answered by a click.
class ProgramDialogsTest : public uitest::UiTest {
protected:
    // Installing nullptr leaves the program's own boxes in charge; the service that was active is
    // kept to be put back.
    void SetUp() override { previous_ = Dialogs::InstallService(nullptr); }
    void TearDown() override {
        // Goes back before the base class's TearDown, so that its cleanup finds the same service
        // as in other tests.
        Dialogs::InstallService(previous_);
        uitest::UiTest::TearDown();
    }
    DialogService* previous_ = nullptr;
};

TEST_F(ProgramDialogsTest, MessageBoxShowsCaptionTextAndButtonsAndReturnsTheClickedOne) {
    uitest::Watchdog watchdog("a real message box", std::chrono::seconds(20));
    QString seenCaption, seenText;
    int seenButtons = 0;
    QTimer clicker;
    clicker.setInterval(10);
    // MessageBox does not return until the box is closed, so the click has to come from a timer
    // that runs inside the box's modal loop.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer can fire before the box is up or active; it then simply tries again 10 ms
        // later.
        if (!box) return;
        // Stopped before the click, so that no further tick looks for a box while this one closes.
        clicker.stop();
        seenCaption = box->windowTitle();
        seenText = box->text();
        seenButtons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::No)->click();
    });
    clicker.start();

    const B answer = Dialogs::MessageBox("Tavrolan!", "TVRapp is about to be updated, continue?",
                                         {B::Yes, B::No});

    EXPECT_EQ(answer, B::No);
    EXPECT_EQ(seenCaption, "Tavrolan!");
    EXPECT_EQ(seenText, "TVRapp is about to be updated, continue?");
    EXPECT_EQ(seenButtons, 2);
}

// Messages carry texts of the database and of servers: shown as they stand, never as markup, and
// a text of any length gives a box that fits the screen with its button on it.
TEST_F(ProgramDialogsTest, AMessageIsPlainTextOfBoundedLength) {
    uitest::Watchdog watchdog("a message box of a hostile text", std::chrono::seconds(20));
    // Starts as a value other than the expected one, so the test fails if the timer never saw a
    // box.
    Qt::TextFormat seenFormat = Qt::AutoText;
    QString seenText;
    QSize seenSize;
    QTimer clicker;
    clicker.setInterval(10);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        clicker.stop();
        seenFormat = box->textFormat();
        seenText = box->text();
        seenSize = box->size();
        box->button(QMessageBox::Ok)->click();
    });
    clicker.start();
    // Far beyond the allowed length, to force the cut at the end while the markup at the start
    // stays visible.
    const std::string name(100000, 'n');
    Dialogs::ShowMessage("<b>bold</b> <img src=\"/tmp/x.png\"> " + name);
    EXPECT_EQ(seenFormat, Qt::PlainText);
    EXPECT_TRUE(seenText.startsWith("<b>bold</b> <img src=\"/tmp/x.png\">"))
        << seenText.left(60).toStdString();
    // Three more than the limit leaves room for the "..." that marks the cut.
    EXPECT_LE(seenText.size(), kMaxMessageLength + 3);
    EXPECT_TRUE(seenText.endsWith("..."));
    EXPECT_LT(seenSize.height(), 1024) << "the box is taller than the screen";
}

TEST_F(ProgramDialogsTest, AfterTheEndRequestNoBoxWaits) {
    uitest::Watchdog watchdog("a message box after the end request", std::chrono::seconds(20));
    Application::Terminate();
    EXPECT_EQ(Dialogs::MessageBox("Tavrolan", "Update was successful!", {B::OK}), B::None);
    // No clicker runs in this test: a box that did open would wait until the watchdog steps in.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
