// The archive screen on the database, with a web server of the test's own for the file lists:
// the chooser, the comments, marking and storing highlights, the markers, the highlights list,
// and list requests that fail.

#include "platform/ui/Dialogs.h"
#include "tests/video/ListServer.h"
#include "tests/video/VODFixture.h"

#include "client/core/AccountForgetting.h"
#include "client/core/DoruModU.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/AVView.h"
#include "platform/db/Dataset.h"
#include "platform/ui/LayoutGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using namespace videotest;

std::vector<std::string> Items(QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

std::vector<std::string> CommentTexts() {
    std::vector<std::string> texts;
    for (QLabel* label :
         VODFrm->CommentVertScrollBox->widget()->findChildren<QLabel*>("CommentText"))
        texts.push_back(label->text().toStdString());
    return texts;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// A test web server answers the list requests.
class VODFrmWithList : public VODFrmTest {
protected:
    std::string ListBase() const override { return list.Base(); }

    // The begin and the end of a highlight two seconds long. Nothing plays here, so the position
    // stays where it is: the begin is put back by the time the video would have played meanwhile.
    void MarkBeginAndEnd() {
        VODFrm->BookmarkButtonClick();
        VODFrm->dHighlightBegin -= 2.0;
        VODFrm->BookmarkButtonClick();
    }

    ListServer list;
};

TEST_F(VODFrmWithList, TheChooserListsFinishedArchivedArchivesInTheirOrderInOneFixedFormat) {
    fx->Execute(
        "insert into wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, "
        "ATime, "
        "Description, RndName) values (1, 9, false, true, true, 2, DATE '2026-01-02', TIME "
        "'08:30:00', "
        "'Second', 'r_b')");
    fx->Execute(
        "insert into wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, "
        "ATime, "
        "Description, RndName) values (1, 9, false, true, true, 1, DATE '2025-12-31', TIME "
        "'19:05:07', "
        "'First', 'r_a')");
    for (const char* flags : {"true, true, true", "false, false, true", "false, true, false"}) {
        fx->Execute(
            std::string(
                "insert into wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, "
                "ADate, ATime, Description, RndName) values (1, 9, ") +
            flags + ", 0, DATE '2026-01-01', TIME '00:00:00', 'Not offered', 'r_x')");
    }
    fx->Execute(
        "insert into wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, "
        "ATime, "
        "Description, RndName) values (2, 9, false, true, true, 0, DATE '2026-01-01', TIME "
        "'00:00:00', "
        "'Other producer', 'r_y')");
    AppObj->Event = 9;
    VODFrm->VodComboEnter();
    EXPECT_EQ(Items(VODFrm->VodCombo), (std::vector<std::string>{"2025-12-31:19:05:07 First",
                                                                 "2026-01-02:08:30:00 Second"}));
    EXPECT_EQ(VODFrm->Archives[0].fName, "r_a");
    EXPECT_EQ(VODFrm->Archives[1].fName, "r_b");
    EXPECT_EQ(VODFrm->Archives[2].fName, "");

    AppObj->Event = 77;  // no archive at all: an empty chooser, every slot cleared
    VODFrm->VodComboEnter();
    EXPECT_EQ(VODFrm->VodCombo->count(), 0);
    EXPECT_EQ(VODFrm->Archives[0].fName, "");
}

// An event without any archive says so in one line of plain text where the chooser would be; an
// event with archives shows its chooser again.
TEST_F(VODFrmWithList, AnEventWithoutArchivesSaysSoInTheChoosersPlace) {
    AppObj->Event = 77;
    VODFrm->Show();
    auto* note = VODFrm->findChild<QLabel*>("NoArchivesNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(VODFrm));
    EXPECT_EQ(note->text(), "No archives for this event.");
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_FALSE(VODFrm->VodCombo->isVisibleTo(VODFrm));
    VODFrm->VodComboEnter();  // read again: still none
    EXPECT_TRUE(note->isVisibleTo(VODFrm));

    VODFrm->Hide();
    AppObj->Event = 3;
    VODFrm->Show();
    EXPECT_GT(VODFrm->VodCombo->count(), 0);
    EXPECT_TRUE(VODFrm->VodCombo->isVisibleTo(VODFrm));
    EXPECT_FALSE(note->isVisibleTo(VODFrm));
}

// After a log-off the next account meets the archives unchosen, with none of the first one's
// highlights offered.
TEST_F(VODFrmWithList, TheNextAccountMeetsTheArchivesUnchosen) {
    list.Answer(200, "tbra3_r1_part1.mp4|");
    VODFrm->Show();
    Choose(0);
    VODFrm->HighlightsComboBox->addItem("Mine");  // as a file's highlights fill it
    ASSERT_EQ(VODFrm->VodCombo->currentIndex(), 0);
    VODFrm->Hide();

    ForgetAccountInScreens();
    VODFrm->Show();
    EXPECT_EQ(VODFrm->VodCombo->currentIndex(), -1);
    EXPECT_GT(VODFrm->VodCombo->count(), 0);
    EXPECT_TRUE(VODFrm->FileList.empty());
    EXPECT_EQ(VODFrm->sCurrentFileName, "");
    EXPECT_EQ(VODFrm->HighlightsComboBox->count(), 0);
}

TEST_F(VODFrmWithList, TheListIsAskedForTheChosenArchiveAndAnEmptyAnswerOpensNothing) {
    list.Answer(200, "");
    VODFrm->Show();
    Choose(1);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const auto requests = list.RequestLines();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "GET /dir_list.php?prodid=1&event=3&rnd=tbra3_r2 HTTP/1.1");
    EXPECT_TRUE(VODFrm->FileList.empty());
    EXPECT_EQ(VODFrm->sCurrentStreamDirectory, "tbra3_r2");
    EXPECT_EQ(VODFrm->PlayCounter, 0);
    EXPECT_FALSE(VODFrm->AVPlayer1->Playing());
}

TEST_F(VODFrmWithList, CommentsOfEveryArchiveOfTheEventAreListedAndANewOneCarriesTheChosenArchive) {
    VODFrm->Show();
    auto texts = CommentTexts();
    ASSERT_EQ(texts.size(), 2u);  // the demo's, one on each archive, oldest first
    EXPECT_EQ(texts[0].rfind("What a first run! - Dana Demo - ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("The short go was close all the way. - Pat Producer - ", 0), 0u)
        << texts[1];

    // Before any choice in this showing the comment carries no archive.
    VODFrm->CommentEdit->setText("Before choosing");
    VODFrm->PostCommentButton->click();
    EXPECT_EQ(VODFrm->CommentEdit->text(), "");
    EXPECT_TRUE(VODFrm->PostCommentButton->isEnabled());

    list.Answer(200, "");
    Choose(0);
    VODFrm->CommentEdit->setText("On the first go");
    VODFrm->PostCommentButton->click();
    Choose(1);  // another archive: the comment is still listed
    texts = CommentTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3].rfind("On the first go - Dana Demo - ", 0), 0u) << texts[3];
    EXPECT_EQ(
        fx->CountRows(
            "select * from WVODCOMMENTS where COMMENT = 'Before choosing' and DIRECTORY = '' and "
            "CUSTID = 1 and USERNAME = 'Dana Demo' and PRODID = 1 and EVENT = 3"),
        1);
    EXPECT_EQ(fx->CountRows("select * from WVODCOMMENTS where COMMENT = 'On the first go' and "
                            "DIRECTORY = 'tbra3_r1'"),
              1);

    // An empty text posts nothing; the edit takes at most 135 characters.
    VODFrm->PostCommentButton->click();
    EXPECT_EQ(fx->CountRows("select * from WVODCOMMENTS"), 4);
    VODFrm->CommentEdit->setText(QString(200, 'x'));
    EXPECT_EQ(VODFrm->CommentEdit->text().size(), 135);

    // Showing again forgets the chosen archive.
    VODFrm->Hide();
    VODFrm->Show();
    EXPECT_EQ(VODFrm->sCurrentStreamDirectory, "");
}

TEST_F(VODFrmWithList, ListRequestsThatFailReachTheDefaultHandlerWithoutLoginAndChangeNothing) {
    VODFrm->Show();
    list.Answer(200, "");
    Choose(0);
    VODFrm->FileList = {"kept.mp4", ""};
    VODFrm->PlayCounter = 0;
    const std::string directory = VODFrm->sCurrentStreamDirectory;

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string expected;  // a part of the message
    };
    const Case cases[] = {
        {"not found", [&] { list.Answer(404, "no such list"); }, "status 404"},
        {"bad name", [&] { list.Answer(200, "../../secret.mp4|"); }, "\"../../secret.mp4\""},
        {"bad first name", [&] { list.Answer(200, "|a.mp4|"); }, "not a plain file name"},
    };
    for (const Case& c : cases) {
        fx->dialogs->Clear();
        c.arrange();
        Choose(1);
        ASSERT_EQ(Messages().size(), 1u) << c.what;
        EXPECT_NE(Messages()[0].find(c.expected), std::string::npos)
            << c.what << ": " << Messages()[0];
        EXPECT_EQ(VODFrm->FileList, (std::vector<std::string>{"kept.mp4", ""})) << c.what;
        EXPECT_EQ(VODFrm->sCurrentStreamDirectory, directory) << c.what;
    }
}

class VODFrmRefused : public VODFrmTest {
protected:
    std::string ListBase() const override {
        return "http://lister:s3cret@127.0.0.1:" + std::to_string(coretest::ClosedLoopbackPort());
    }
};

TEST_F(VODFrmRefused, ARefusedRequestIsReportedAtOnceWithoutTheLogin) {
    VODFrm->Show();
    QElapsedTimer clock;
    clock.start();
    Choose(0);
    EXPECT_LT(clock.elapsed(), 4000);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("archive list could not be fetched"), std::string::npos)
        << Messages()[0];
    EXPECT_EQ(Messages()[0].find("s3cret"), std::string::npos) << Messages()[0];
    EXPECT_EQ(VODFrm->sCurrentStreamDirectory, "");
}

class VODFrmSilent : public VODFrmTest {
protected:
    std::string ListBase() const override { return list.Base(); }
    ListServer list;
};

TEST_F(VODFrmSilent, ASilentServerIsReportedAfterTheFiveSecondLimit) {
    list.BeSilent();
    VODFrm->Show();
    QElapsedTimer clock;
    clock.start();
    Choose(0);
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 4500);
    EXPECT_LT(waited, 30000);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("archive list could not be fetched"), std::string::npos)
        << Messages()[0];
}

class VODFrmNoSetting : public VODFrmTest {
protected:
    std::string ListBase() const override { return ""; }
};

TEST_F(VODFrmNoSetting, AnEmptyListSettingIsAnErrorNamingIt) {
    VODFrm->Show();
    Choose(0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("[Web] ArchiveListURL"), std::string::npos) << Messages()[0];
}

TEST_F(VODFrmWithList, ThreePressesStoreOneHighlightThroughTheDialogAndCancelStoresNothing) {
    list.Answer(200, "");
    VODFrm->Show();
    Choose(0);
    VODFrm->sCurrentFileName = "tbra3_r1_part1.mp4";
    const char* countMine =
        "select * from VIDEOBOOKMARKS where CUSTID = 1 and FILENAME = 'tbra3_r1_part1.mp4' and "
        "DELETED = false";
    const int before = fx->CountRows(countMine);

    // Cancel: nothing stored, the marking starts anew.
    VODFrm->BookmarkButtonClick();
    EXPECT_EQ(VODFrm->HighlightStopStartButton->text(), "Stop");
    VODFrm->dHighlightBegin -= 2.0;  // as MarkBeginAndEnd does
    VODFrm->BookmarkButtonClick();
    EXPECT_EQ(VODFrm->HighlightStopStartButton->text(), "Save");
    AnswerDescriptionDialog(false);
    VODFrm->BookmarkButtonClick();
    EXPECT_EQ(BookmarkDescFrm->ModalResult, platform::ui::DialogButton::Cancel);
    EXPECT_EQ(VODFrm->HighlightStopStartButton->text(), "New");
    EXPECT_FALSE(VODFrm->bIsHighlightStarted || VODFrm->bIsHighlightFinished);
    EXPECT_EQ(fx->CountRows(countMine), before);
    EXPECT_EQ(BookmarkDescFrm->BookmarkDescriptionEdit->text(), "my highlight");
    EXPECT_EQ(BookmarkDescFrm->width(), 292);
    EXPECT_EQ(BookmarkDescFrm->height(), 152);

    // Save: the two seconds between begin and end are stored.
    MarkBeginAndEnd();
    AnswerDescriptionDialog(true, "Two seconds");
    VODFrm->BookmarkButtonClick();
    EXPECT_EQ(BookmarkDescFrm->ModalResult, platform::ui::DialogButton::OK);
    EXPECT_FALSE(BookmarkDescFrm->Visible());
    EXPECT_EQ(VODFrm->HighlightStopStartButton->text(), "New");
    EXPECT_EQ(
        fx->CountRows(
            std::string(countMine) +
            " and VIDEONAME = 'Two seconds' and ENDPOINTER - STARTPOINTER = 2 and EVENTID = 3 and "
            "PRODID = 1 and PUBLIC = true and CREATEDDATE is not null"),
        1);
    EXPECT_EQ(VODFrm->sHighlightName, "Two seconds");

    // The dialog offers the last text again; it takes at most 100 characters.
    MarkBeginAndEnd();
    QTimer::singleShot(0, [] {
        EXPECT_EQ(BookmarkDescFrm->BookmarkDescriptionEdit->text(), "Two seconds");
        BookmarkDescFrm->BookmarkDescriptionEdit->setText(QString(150, 'y'));
        EXPECT_EQ(BookmarkDescFrm->BookmarkDescriptionEdit->text().size(), 100);
        BookmarkDescFrm->SaveButton->click();
    });
    VODFrm->BookmarkButtonClick();
    EXPECT_EQ(fx->CountRows(std::string(countMine) + " and char_length(VIDEONAME) = 100"), 1);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_TRUE(AnyContains(timingLines, "TBookmarkDescFrm.FormCreate Begin"));

    // Offered for the file on the next choice, after the demo's row (its deleted one is not).
    list.Answer(200, "");
    Choose(0);
    const auto offered = Items(VODFrm->HighlightsComboBox);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0], "Clean second barrel");
    EXPECT_EQ(offered[1], "Two seconds");
}

// A highlight that cannot be stored: the failure is reported and the dialog asked again with the
// text typed; Cancel then stores nothing and the marking starts anew.
TEST_F(VODFrmWithList, AFailingStoreIsReportedAndTheDialogAskedAgainWithTheText) {
    fx->Execute("create exception NO_HIGHLIGHTS 'highlights are closed'");
    fx->Execute("grant usage on exception NO_HIGHLIGHTS to public");
    fx->Execute(
        "create trigger NO_HIGHLIGHTS_INSERT for VIDEOBOOKMARKS before insert as begin exception "
        "NO_HIGHLIGHTS; end");
    list.Answer(200, "");
    VODFrm->Show();
    Choose(0);
    VODFrm->sCurrentFileName = "tbra3_r1_part1.mp4";
    const int before = fx->CountRows("select * from VIDEOBOOKMARKS");
    MarkBeginAndEnd();

    int showings = 0;
    QString offeredAgain;
    QTimer answer;  // Save on the first showing, Cancel on any later one
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!BookmarkDescFrm || !BookmarkDescFrm->Visible()) return;
        if (++showings == 1) {
            BookmarkDescFrm->BookmarkDescriptionEdit->setText("Closed gate");
            BookmarkDescFrm->SaveButton->click();
        } else {
            offeredAgain = BookmarkDescFrm->BookmarkDescriptionEdit->text();
            BookmarkDescFrm->CancelButton->click();
        }
    });
    answer.start(10);
    VODFrm->BookmarkButtonClick();
    answer.stop();

    EXPECT_EQ(showings, 2);
    EXPECT_EQ(offeredAgain, "Closed gate");
    EXPECT_TRUE(AnyContains(Messages(), "highlights are closed"))
        << (Messages().empty() ? std::string("no message") : Messages().front());
    EXPECT_EQ(BookmarkDescFrm->ModalResult, platform::ui::DialogButton::Cancel);
    EXPECT_EQ(VODFrm->HighlightStopStartButton->text(), "New");
    EXPECT_FALSE(VODFrm->bIsHighlightStarted || VODFrm->bIsHighlightFinished);
    EXPECT_EQ(fx->CountRows("select * from VIDEOBOOKMARKS"), before);
}

// An end pressed where the begin was would store a highlight of no length: it is refused with a
// message, and the next press, once the video has played on, takes the end.
TEST_F(VODFrmWithList, AnEndAtItsBeginIsRefusedAndTheEndAskedForAgain) {
    list.Answer(200, "");
    VODFrm->Show();
    Choose(0);
    VODFrm->sCurrentFileName = "tbra3_r1_part1.mp4";
    const int before = fx->CountRows("select * from VIDEOBOOKMARKS");

    VODFrm->HighlightStopStartButtonClick();
    VODFrm->HighlightStopStartButtonClick();  // in place: the position has not moved
    EXPECT_TRUE(AnyContains(Messages(), "would end where it begins"))
        << (Messages().empty() ? std::string("no message") : Messages().front());
    EXPECT_TRUE(VODFrm->bIsHighlightStarted);
    EXPECT_EQ(VODFrm->HighlightStopStartButton->text(), "Stop");
    ASSERT_FALSE(VODFrm->bIsHighlightFinished) << "an end of no length was taken";

    VODFrm->dHighlightBegin -= 2.0;  // the video played on meanwhile
    VODFrm->HighlightStopStartButtonClick();
    EXPECT_TRUE(VODFrm->bIsHighlightFinished);
    EXPECT_EQ(VODFrm->HighlightStopStartButton->text(), "Save");
    AnswerDescriptionDialog(true, "After a refusal");
    VODFrm->HighlightStopStartButtonClick();
    EXPECT_EQ(fx->CountRows("select * from VIDEOBOOKMARKS where VIDEONAME = 'After a refusal' and "
                            "STARTPOINTER < ENDPOINTER"),
              1);
    EXPECT_EQ(fx->CountRows("select * from VIDEOBOOKMARKS where STARTPOINTER = ENDPOINTER"), 0);
    EXPECT_EQ(fx->CountRows("select * from VIDEOBOOKMARKS"), before + 1);
}

TEST_F(VODFrmWithList, TheViewersHighlightsOfTheFileAreOfferedAndMarkedTheOthersAreNot) {
    list.Answer(200, "");
    VODFrm->Show();
    VODFrm->resize(800, 600);
    Choose(0);
    VODFrm->sCurrentFileName = "tbra3_r1_part1.mp4";
    VODFrm->sCurrentStreamFile = "tbra3_r1_part1.mp4";
    // A bar of known width and maximum, so the markers' places are known.
    VODFrm->PlayerTrackBar->setFixedWidth(462);
    VODFrm->PlayerTrackBar->setMaximum(600);
    platform::ui::Application::ProcessMessages();
    ASSERT_EQ(VODFrm->PlayerTrackBar->width(), 462);

    VODFrm->MarkHighlightsForStream("tbra3_r1_part1.mp4");
    // demo@'s one row that is not deleted (begin 4, end 9): a begin arrow, an end bar and arrow.
    ASSERT_EQ(VODFrm->Markers().size(), 3u);
    const double s = 462.0 / 600;
    EXPECT_EQ(VODFrm->Markers()[0]->geometry(),
              QRect(static_cast<int>(std::lround(4 * s - 8)), 16, 16, 16));
    EXPECT_EQ(VODFrm->Markers()[1]->geometry(),
              QRect(static_cast<int>(std::lround(9 * s + 8)), 0, 4, 16));
    EXPECT_EQ(VODFrm->Markers()[2]->geometry(),
              QRect(static_cast<int>(std::lround(9 * s - 8)), 16, 16, 16));
    EXPECT_EQ(VODFrm->Markers()[0]->parentWidget(), VODFrm->MarkerRectanglePanel);

    // Another file: the previous file's markers go.
    VODFrm->MarkHighlightsForStream("tbra3_r1_part2.mp4");
    EXPECT_TRUE(VODFrm->Markers().empty());

    // The chooser of the file's highlights (filled on a choice) holds demo@'s one row.
    VODFrm->sCurrentFileName = "tbra3_r1_part1.mp4";
    VODFrm->FormShow();
    list.Answer(200, "");
    VODFrm->VodComboEnter();
    VODFrm->VodCombo->setCurrentIndex(-1);
    platform::ui::Guard([] { VODFrm->VodComboChange(); });  // nothing chosen: the rest still runs
    EXPECT_EQ(Items(VODFrm->HighlightsComboBox), (std::vector<std::string>{"Clean second barrel"}));
    EXPECT_EQ(VODFrm->Markers().size(), 3u);
}

TEST_F(VODFrmWithList, TheHighlightsListShowsEveryHighlightOfTheEvent) {
    fx->Execute(
        "insert into VIDEOBOOKMARKS (CUSTID, VIDEONAME, FILENAME, EVENTID, PRODID) values (3, "
        "'Other event', 'x.mp4', 1, 1)");
    AppObj->Path = "EventFrm";
    platform::ui::CreateForm(HighlightsFrm);
    HighlightsFrm->Show();
    // One panel per highlight of the event, eight in view: name, account and date; deleted,
    // private and other accounts' rows too.
    platform::ui::TLayoutGrid* grid = HighlightsFrm->wwLayoutGrid1;
    EXPECT_EQ(grid->SlotCount(), 8);
    std::vector<std::string> shown;
    for (int slot = 0; slot < grid->SlotCount(); ++slot) {
        QWidget* panel = grid->Panel(slot);
        if (panel->isHidden()) continue;
        const auto text = [panel](const char* name) {
            return panel->findChild<QLabel*>(name)->text().toStdString();
        };
        shown.push_back(text("HighlightNameLabel") + " / " + text("HighlightedByLabel") + " / " +
                        (text("HighlightedDate").empty() ? "no date" : "dated"));
        EXPECT_EQ(panel->findChild<QLabel*>("wwImageControl1")->size(), QSize(169, 72));
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Clean second barrel / 1 / dated",
                                               "Fastest turn of the day / 2 / dated",
                                               "Tipped barrel (removed) / 1 / dated"}));
    EXPECT_EQ(HighlightsFrm->HighlightsProdID, 1);
    EXPECT_EQ(HighlightsFrm->HighlightsEventID, 3);
    EXPECT_TRUE(AnyContains(timingLines, "ThighlightsFrm.FormCreate"));
}

}  // namespace

namespace {

using namespace videotest;

// The volume bar and the control panel lie over the picture: the pointer moving from the picture
// onto them keeps them shown and the picture keeps its place; they go when the pointer leaves
// the picture and the controls.
TEST_F(VODFrmWithList, TheControlsStayShownUnderThePointerAndTheirClicksLand) {
    VODFrm->Show();
    VODFrm->resize(800, 600);
    ASSERT_TRUE(RunUntil(
        [] { return VODFrm->AVView1->isVisible() && VODFrm->AVView1->height() > 150; }, 5000));
    const QRect picture = VODFrm->AVView1->geometry();
    QTest::mouseMove(VODFrm->AVView1, QPoint(picture.width() / 2, picture.height() / 3));
    ASSERT_TRUE(RunUntil([] { return VODFrm->PlayerControlPanel->isVisible(); }, 3000));
    EXPECT_TRUE(VODFrm->VolumeTrackBar->isVisible());
    for (QWidget* control :
         {static_cast<QWidget*>(VODFrm->PlayButton), static_cast<QWidget*>(VODFrm->PlayerTrackBar),
          static_cast<QWidget*>(VODFrm->BookmarkButton),
          static_cast<QWidget*>(VODFrm->VolumeTrackBar)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        QTest::mouseMove(control, control->rect().center());
        RunUntil([] { return false; }, 50);
        EXPECT_TRUE(VODFrm->PlayerControlPanel->isVisible());
        EXPECT_TRUE(VODFrm->VolumeTrackBar->isVisible());
        EXPECT_EQ(VODFrm->AVView1->geometry(), picture) << "the picture moved under the pointer";
        // Resting on a control, the panel's own timer leaves it shown.
        VODFrm->Timer1Timer();
        EXPECT_TRUE(VODFrm->PlayerControlPanel->isVisible());
    }
    // A click on the position bar goes where it lands, not a page towards it.
    VODFrm->PlayerTrackBar->setMaximum(600);
    VODFrm->PlayerTrackBar->setValue(0);
    const QSlider* bar = VODFrm->PlayerTrackBar;
    QTest::mouseClick(VODFrm->PlayerTrackBar, Qt::LeftButton, {},
                      QPoint(bar->width() * 3 / 4, bar->height() / 2));
    EXPECT_NEAR(bar->value(), 450, 40);
    EXPECT_TRUE(VODFrm->Timer2.Enabled()) << "the follower goes on after the seek";

    QTest::mouseMove(VODFrm->VodCombo, VODFrm->VodCombo->rect().center());
    EXPECT_TRUE(RunUntil([] { return VODFrm->PlayerControlPanel->isHidden(); }, 3000));
    EXPECT_TRUE(VODFrm->VolumeTrackBar->isHidden());
    EXPECT_EQ(VODFrm->AVView1->geometry(), picture);
}

// The highlight belongs to the file playing at its first press, though the next file opens while
// the description dialog is up; an end pressed in another file begins the highlight there again.
TEST_F(VODFrmWithList, AHighlightIsStoredAgainstTheFileOfItsFirstPress) {
    list.Answer(200, "");
    VODFrm->Show();
    Choose(0);
    VODFrm->sCurrentFileName = "tbra3_first.mp4";
    MarkBeginAndEnd();
    QTimer::singleShot(0, [] {
        VODFrm->sCurrentFileName = "tbra3_next.mp4";  // as the end of the file does meanwhile
        BookmarkDescFrm->BookmarkDescriptionEdit->setText("Across files");
        BookmarkDescFrm->SaveButton->click();
    });
    VODFrm->BookmarkButtonClick();
    EXPECT_EQ(fx->CountRows("select * from VIDEOBOOKMARKS where VIDEONAME = 'Across files' and "
                            "FILENAME = 'tbra3_first.mp4'"),
              1);
    EXPECT_EQ(fx->CountRows("select * from VIDEOBOOKMARKS where VIDEONAME = 'Across files' and "
                            "FILENAME = 'tbra3_next.mp4'"),
              0);

    VODFrm->sCurrentFileName = "tbra3_first.mp4";
    VODFrm->BookmarkButtonClick();
    VODFrm->sCurrentFileName = "tbra3_next.mp4";
    VODFrm->BookmarkButtonClick();
    EXPECT_TRUE(VODFrm->bIsHighlightStarted);
    EXPECT_FALSE(VODFrm->bIsHighlightFinished) << "an end was taken in another file than the begin";
    EXPECT_EQ(VODFrm->sHighlightFileName, "tbra3_next.mp4");
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// Showing the screen for another event lists that event's archives at once; showing it again for
// the same event keeps the archive chosen.
TEST_F(VODFrmWithList, TheChooserListsTheCurrentEventsArchivesWhenShown) {
    fx->Execute(
        "insert into wArchives (ProducerID, Event, isProduct, Finished, Archived, EOrder, ADate, "
        "ATime, "
        "Description, RndName) values (1, 91, false, true, true, 1, DATE '2026-02-01', TIME "
        "'10:00:00', "
        "'Other event', 'r_other')");
    list.Answer(200, "");
    VODFrm->Show();
    const int count = VODFrm->VodCombo->count();
    ASSERT_GT(count, 1);
    Choose(1);
    VODFrm->Hide();
    VODFrm->Show();
    EXPECT_EQ(VODFrm->VodCombo->count(), count);
    EXPECT_EQ(VODFrm->VodCombo->currentIndex(), 1);

    VODFrm->Hide();
    AppObj->Event = 91;
    VODFrm->Show();
    EXPECT_EQ(Items(VODFrm->VodCombo),
              (std::vector<std::string>{"2026-02-01:10:00:00 Other event"}));
    EXPECT_EQ(VODFrm->Archives[0].fName, "r_other");
    EXPECT_EQ(VODFrm->Archives[1].fName, "");
}

// Lists beyond their bounds and hosts that are not hosts are refused with a message of bounded
// length before anything plays.
TEST_F(VODFrmWithList, OversizedListsAndBadMediaHostsAreRefusedBeforeAnythingOpens) {
    VODFrm->Show();
    std::string manyNames;
    for (int i = 0; i < 1001; ++i) manyNames += "f" + std::to_string(i) + ".mp4|";
    struct Case {
        const char* what;
        std::string answer;
        std::string host;
        std::string inMessage;
    };
    const Case cases[] = {
        {"a list of 5 MB", std::string(5 * 1024 * 1024, 'x'), "127.0.0.1", ""},
        {"too many names", manyNames, "127.0.0.1", "more than 1000 files"},
        {"one endless name", std::string(100000, 'n') + "/x|", "127.0.0.1",
         "not a plain file name"},
        {"a media host with a path", "a.mp4|", "127.0.0.1/#", "Media_Host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx->dialogs->Clear();
        list.Answer(200, c.answer);
        AppObj->Media_Host = c.host;
        QElapsedTimer clock;
        clock.start();
        Choose(0);
        EXPECT_LT(clock.elapsed(), 10000);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find(c.inMessage), std::string::npos)
            << Messages()[0].substr(0, 200);
        EXPECT_LE(QString::fromStdString(Messages()[0]).size(),
                  platform::ui::kMaxMessageLength + 3);
        EXPECT_TRUE(VODFrm->FileList.empty());
        EXPECT_FALSE(VODFrm->AVPlayer1->Playing());
    }
}

// A long event name and a long comment of one endless word: the window stays within an 800 x 600
// screen, the title is shortened with its whole text in the tool tip, and the comment wraps
// inside the list, the picture keeping its width.
TEST_F(VODFrmWithList, LongNamesAndCommentsStayInsideAnEightHundredWideWindow) {
    const std::string name(300, 'W');
    AppObj->EName = name;
    VODFrm->Show();
    VODFrm->resize(800, 600);
    QApplication::processEvents();
    const int viewWidth = VODFrm->AVView1->width();
    VODFrm->CommentButtonClick();  // the comments show
    VODFrm->AddCommentToVSB(std::string(135, 'w'), std::string(60, 'N'), "1/2/26 10:00 AM");
    QApplication::processEvents();

    EXPECT_LE(VODFrm->minimumSizeHint().width(), 800);
    EXPECT_LE(VODFrm->width(), 800);
    EXPECT_LE(VODFrm->height(), 600);
    EXPECT_EQ(VODFrm->AVView1->width(), viewWidth);
    QWidget* comments = VODFrm->CommentVertScrollBox->widget();
    EXPECT_LE(comments->minimumSizeHint().width(),
              VODFrm->CommentVertScrollBox->viewport()->width());
    EXPECT_EQ(VODFrm->EName_Lbl->text().toStdString(), name + " Archives");
    VODFrm->grab();  // paints the title
    QTextDocument tip;
    tip.setHtml(VODFrm->EName_Lbl->toolTip());
    EXPECT_EQ(tip.toPlainText().toStdString(), name + " Archives");
}

// A host that is not a host is refused before anything is asked of the web server.
TEST_F(VODFrmWithList, TheMediaHostIsCheckedBeforeTheListIsAsked) {
    VODFrm->Show();
    list.Answer(200, "a.mp4|");
    AppObj->Media_Host = "127.0.0.1/#";
    Choose(0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("Media_Host"), std::string::npos) << Messages()[0];
    EXPECT_TRUE(list.RequestLines().empty()) << list.RequestLines().front();
    EXPECT_TRUE(VODFrm->FileList.empty());
}

TEST_F(VODFrmTest, BackFollowsLiveThenTheHubAndEventOpensTheHubMarkedAsFromHere) {
    struct Case {
        bool live;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {true, "EventFrm", "Event Broadcasts"},
        {false, "EventFrm", "Event Info"},
        {false, "VODFrm", "Tavrolan"},
        {false, "", "Tavrolan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.live ? "live " : "") + c.path);
        VODFrm->Show();
        AppObj->Live = c.live;
        AppObj->Path = c.path;
        VODFrm->BackBtn->click();
        EXPECT_FALSE(VODFrm->isVisible());
        std::vector<std::string> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = dynamic_cast<platform::ui::Form*>(w);
            if (form == nullptr || !form->isVisible()) continue;
            shown.push_back(form->Caption());
            form->Hide();
        }
        EXPECT_EQ(shown, std::vector<std::string>{c.expected});
    }
    AppObj->Live = false;
    AppObj->Path = "";
    VODFrm->Show();
    VODFrm->EventBtn->click();
    EXPECT_EQ(AppObj->Path, "VODFrm");
    EXPECT_FALSE(VODFrm->isVisible());
    ASSERT_NE(EventFrm, nullptr);
    EXPECT_TRUE(EventFrm->isVisible());
}

}  // namespace
