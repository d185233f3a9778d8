// The hub's read-only screens: event details, producer information, and the main list's banner.

#include "client/core/ScreenNames.h"
#include "client/core/ScreenTable.h"
#include "client/screens/Navigator.h"
#include "client/screens/event/BannerFrmU.h"
#include "client/screens/event/EventDetailFrmU.h"
#include "client/screens/event/EventInfoRules.h"
#include "client/screens/event/ProducerInfoFrmU.h"
#include "client/screens/event/ScheduleFrmU.h"
#include "client/screens/kit/DatasetGrid.h"
#include "client/shell/MainFrmU.h"
#include "platform/ui/FormFactory.h"
#include "tests/support/client/CoreFixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

namespace {

// With one value missing neither the comma nor the space may remain, so "TX" alone comes out as
// "TX" and two empty values as an empty text.
TEST(EventInfoRules, CityAndStateJoinWithACommaOnlyWhenBothAreSet) {
    struct Case {
        const char* city;
        const char* state;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{"Fort Worth", "TX", "Fort Worth, TX"},
                                           {"Fort Worth", "", "Fort Worth"},
                                           {"", "TX", "TX"},
                                           {"", "", ""}}) {
        EXPECT_EQ(CityStateText(c.city, c.state), c.shown) << c.city << "|" << c.state;
    }
}

// A contact with only a name gives "Name", its line end, and then the line end of the empty city
// line. An empty name is skipped altogether, so the case with nothing but "555" starts with the
// city line's end. City and state are joined by a space here, not by the comma that
// CityStateText() uses.
TEST(EventInfoRules, ProducerMemoSkipsEmptyValuesAndAlwaysEndsTheCityLine) {
    struct Case {
        ProducerContact producer;
        const char* memo;
    };
    // Filled by position, in the order the memo prints the values; city and state are the two that
    // share a line.
    ProducerContact full{"Lone Star", "1000 N Grand", "Suite 2", "Amarillo", "TX",
                         "79107",     "Pat",          "555",     "p@x.test"};
    for (const Case& c : std::vector<Case>{
             {{"Name"}, "Name\r\n\r\n"},
             {{"Name", "", "", "Amarillo", "TX"}, "Name\r\nAmarillo TX\r\n"},
             {{"Name", "", "", "Amarillo"}, "Name\r\nAmarillo\r\n"},
             {{"", "", "", "", "", "", "", "555", ""}, "\r\n555\r\n"},
             {full,
              "Lone Star\r\n1000 N Grand\r\nSuite 2\r\nAmarillo "
              "TX\r\n79107\r\nPat\r\n555\r\np@x.test\r\n"},
         }) {
        EXPECT_EQ(ProducerMemoText(c.producer), c.memo);
    }
}

// Runs the screens on one data module for the whole suite, with new forms for each test. Rows
// written by one test therefore stay for the next ones: the schedule test uses an association of
// its own, and the banner tests store the picture they need before they look at it.
class EventInfoScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fx = std::make_unique<coretest::DataModuleFixture>("eventinfo");
    }
    static void TearDownTestSuite() { fx.reset(); }
    void SetUp() override {
        // Fixes the default locale, so that text formatted with it, such as a month-first date,
        // does not depend on the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DoruMod->CVConnected = true;
        coretest::SignInAs(1);
    }
    // Deletes only the forms listed here, and deleting a null pointer does nothing, so a test need
    // not open them all. The hub is not in the list, which is why tests that go back to it hide it
    // themselves.
    void TearDown() override {
        delete EventDetailFrm1;
        delete ProducerInfoFrm;
        delete BannerFrm;
        delete ScheduleFrm;
        delete MainFrm;
        QLocale::setDefault(QLocale::system());
    }
    static std::unique_ptr<coretest::DataModuleFixture> fx;
};
std::unique_ptr<coretest::DataModuleFixture> EventInfoScreens::fx;

// Labels shown, in the column's order, by their object names.
std::vector<std::string> ShownDetails() {
    std::vector<std::string> shown;
    for (QLabel* label :
         {EventDetailFrm1->Arena, EventDetailFrm1->AddressLabel, EventDetailFrm1->CityState,
          EventDetailFrm1->Contact, EventDetailFrm1->WebSite, EventDetailFrm1->Approved,
          EventDetailFrm1->Dress, EventDetailFrm1->Eligibility, EventDetailFrm1->MemberDues,
          EventDetailFrm1->Rules}) {
        if (!label->isHidden())
            shown.push_back(label->objectName().toStdString() + "=" + label->text().toStdString());
    }
    return shown;
}

TEST_F(EventInfoScreens, DetailsShowTheDayAndOnlyTheTextsTheEventHas) {
    platform::ui::CreateForm(EventDetailFrm1);
    // The texts are put into AppObj directly, with no event row loaded, so the test decides
    // exactly which ones are empty.
    AppObj->EName = "Spring Barrel Classic";
    AppObj->BDate =
        platform::db::Date{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{15}};
    AppObj->Arena = "Main Arena";
    AppObj->EventCity = "Fort Worth";
    AppObj->EventState = "TX";
    AppObj->Rules = "Bring a helmet";
    EventDetailFrm1->Show();
    EXPECT_EQ(EventDetailFrm1->EName->text(), "Spring Barrel Classic");
    EXPECT_EQ(EventDetailFrm1->BDate->text(), "12/15/26");
    EXPECT_EQ(ShownDetails(),
              (std::vector<std::string>{"Arena=Main Arena", "CityState=Fort Worth, TX",
                                        "Rules=Bring a helmet"}));

    // A sparser event next: what it lacks is hidden again.
    EventDetailFrm1->Hide();
    AppObj->Arena.clear();
    AppObj->Rules.clear();
    // Only the city is cleared. The state is still "TX", so the line must stay and show the state
    // without a comma.
    AppObj->EventCity.clear();
    EventDetailFrm1->Show();
    EXPECT_EQ(ShownDetails(), (std::vector<std::string>{"CityState=TX"}));
}

TEST_F(EventInfoScreens, ProducerInfoShowsTheEventProducersBlockAndEventGoesBack) {
    AppObj->ProducerID = 1;
    AppObj->ProducerIDLoaded = 0;
    ShowScreen(screen_names::kProducerInfoFrm);
    // The same block that ProducerMemoText() builds, but QTextEdit hands its text back with "\n"
    // where the rules write "\r\n". The final line end remains as an empty last line.
    EXPECT_EQ(ProducerInfoFrm->ProducerMemo->toPlainText().toStdString(),
              "Lone Star Arena Productions\n1000 N Grand Street\nAmarillo TX\n79107\nPat "
              "Producer\n555-0101\n"
              "producer@tavrolan.test\n");
    ProducerInfoFrm->EventBtn->click();
    EXPECT_FALSE(ProducerInfoFrm->isVisible());
    ASSERT_NE(ExistingScreen(screen_names::kEventFrm), nullptr);
    EXPECT_TRUE(ExistingScreen(screen_names::kEventFrm)->isVisible());
    // The hub outlives this test, so it is hidden here and does not stay visible for the next one.
    ExistingScreen(screen_names::kEventFrm)->Hide();
}

// A reconnection after a database error closes every dataset: the producer's row is read again.
TEST_F(EventInfoScreens, ProducerInfoIsReadAgainAfterAReconnection) {
    AppObj->ProducerID = 1;
    AppObj->ProducerIDLoaded = 0;
    ShowScreen(screen_names::kProducerInfoFrm);
    const std::string shown = ProducerInfoFrm->ProducerMemo->toPlainText().toStdString();
    // Two empty texts would compare equal at the end, so the first reading must have found
    // something.
    ASSERT_FALSE(shown.empty());
    ProducerInfoFrm->Hide();
    DoruMod->Corvella.Close();  // as the reconnection after a database error does
    DoruMod->Corvella.Open();
    // Makes sure the producer's row is really gone; otherwise the second showing could pass on the
    // old data.
    ASSERT_FALSE(DoruMod->wProducers.Active());
    ShowScreen(screen_names::kProducerInfoFrm);
    EXPECT_EQ(ProducerInfoFrm->ProducerMemo->toPlainText().toStdString(), shown);
    ProducerInfoFrm->Hide();
}

// Reads the first column through the grid's model, so the lines come in the order the screen lists
// them, whatever the order in the table.
std::vector<std::string> ScheduleLines() {
    std::vector<std::string> lines;
    const QAbstractItemModel* model = ScheduleFrm->ScheduleGrid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        lines.push_back(model->index(row, 0).data().toString().toStdString());
    return lines;
}

TEST_F(EventInfoScreens, ScheduleListsTheEventsLinesInTheirOrderAndEventGoesBack) {
    fx->Execute(
        "insert into wSchedule (Event, Association, EORDER, COMMENTS) values (77, 'ZZ', 2, "
        "'Second: barrels')");
    fx->Execute(
        "insert into wSchedule (Event, Association, EORDER, COMMENTS) values (77, 'ZZ', 1, 'First: "
        "warm-up')");
    fx->Execute(
        "insert into wSchedule (Event, Association, EORDER, COMMENTS) values (78, 'ZZ', 1, "
        "'Another event')");
    AppObj->ProducerID = 1;
    AppObj->Association = "ZZ";
    AppObj->Event = 77;
    ShowScreen(screen_names::kScheduleFrm);
    EXPECT_EQ(ScheduleLines(), (std::vector<std::string>{"First: warm-up", "Second: barrels"}));

    ScheduleFrm->EventBtn->click();
    EXPECT_FALSE(ScheduleFrm->isVisible());
    // The form is kept and only hidden, so showing it for an event without lines checks that the
    // two earlier lines are cleared.
    AppObj->Event = 79;  // no lines
    ScheduleFrm->Show();
    EXPECT_TRUE(ScheduleLines().empty());
    ScheduleFrm->Hide();
    ExistingScreen(screen_names::kEventFrm)->Hide();
}

// Builds a small picture in memory, so no image file is needed. Its 40 by 20 size is what the
// banner test looks for after decoding.
QByteArray Encoded(const char* format) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Stores the bytes as event 1's banner (the producer's, with the owner's login) and makes that
// event the main list's row.
void ListEventWithBanner(const platform::db::ConnectionParams& db, const QByteArray& bytes) {
    platform::db::Connection owner(testsupport::OwnerParams(db));
    owner.Open();
    platform::db::Dataset update(owner);
    update.SetSQL("update wEvents set BANNER = :Banner where ProducerID = 1 and Event = 1");
    // A null QByteArray stands for "no banner" and is stored as a database NULL.
    if (bytes.isNull()) {
        update.ParamByName("Banner").SetValue(platform::db::Value{});
    } else {
        update.ParamByName("Banner").SetValue(platform::db::Bytes(bytes.begin(), bytes.end()));
    }
    update.ExecSQL();
    // Comes after the update, so that the row is loaded with the banner just stored.
    AppObj->LoadEventRow(1, 1, "TBRA");
}

TEST_F(EventInfoScreens, BannerShowsTheStoredPictureOrAnEmptyAreaWithoutABox) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool picture;
    };
    // The damaged entry starts like a PNG but holds no picture. It must end as an empty area, the
    // same as no banner at all, and without a message.
    for (const Case& c : std::vector<Case>{{"png", Encoded("PNG"), true},
                                           {"jpeg", Encoded("JPG"), true},
                                           {"none", QByteArray(), false},
                                           {"damaged", QByteArray("\x89PNG garbage", 12), false}}) {
        // Forgets earlier dialogs, so a message is blamed on the case that caused it.
        fx->dialogs->Clear();
        ListEventWithBanner(fx->db, c.bytes);
        platform::ui::CreateForm(BannerFrm)->Show();
        EXPECT_EQ(!BannerFrm->Picture().isNull(), c.picture) << c.name;
        if (c.picture) {
            EXPECT_EQ(BannerFrm->Picture().size(), QSize(40, 20)) << c.name;
        }
        EXPECT_TRUE(fx->dialogs->Texts().empty()) << c.name;
        BannerFrm->Hide();
    }
}

TEST_F(EventInfoScreens, BannerFollowsTheListsRowAndBackShowsTheEventTabs) {
    ListEventWithBanner(fx->db, Encoded("PNG"));
    AppObj->EName = "Spring Barrel Classic";
    platform::ui::CreateForm(BannerFrm)->Show();
    ASSERT_FALSE(BannerFrm->Picture().isNull());
    EXPECT_EQ(BannerFrm->EName->text().toStdString(), "Spring Barrel Classic");
    // The banner form stays open and is not shown again: it has to follow the change of row by
    // itself, picture and title alike.
    AppObj->LoadEventRow(1, 2, "TBRA");  // an event without a picture becomes the row
    EXPECT_TRUE(BannerFrm->Picture().isNull());
    EXPECT_EQ(BannerFrm->EName->text().toStdString(), "Summer Barrel Futurity")
        << "the title follows the row too";

    platform::ui::CreateForm(MainFrm);
    // Shown beforehand, so that finding it hidden after the click is the work of Back.
    MainFrm->MasterPanel->show();
    BannerFrm->BannerBackBtn->click();
    EXPECT_FALSE(BannerFrm->isVisible());
    EXPECT_TRUE(MainFrm->isVisible());
    EXPECT_TRUE(MainFrm->MasterPanel->isHidden());
    EXPECT_FALSE(MainFrm->EventsControl->isHidden());
    MainFrm->Hide();
}

}  // namespace
