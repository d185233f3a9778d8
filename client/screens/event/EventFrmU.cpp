/*
 * Builds the hub window of one event and decides at each showing which panels it offers. The
 * constructor creates the tool bar, the side menu and a scrolling column of panels, then connects
 * the controls. FormShow reads texts from the open event row and flags and dates from AppObj, and
 * loads neither itself, so both must be in place beforehand. Most handlers pass the form and a
 * screen name to HandOff, while Back picks its target from AppObj's Live and Path. The favorite
 * box is stored as rows through AppObj, even when code changes it.
 */
#include "client/screens/event/EventFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"
#include "client/screens/event/EventHubRules.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/ScreenToolBar.h"
#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"
#include "platform/os/Clock.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TEventFrm* EventFrm = nullptr;

using platform::db::Dataset;
using platform::ui::GuardedSlot;
using namespace screen_names;

namespace {

constexpr int kToolBarEnd = 100;  // room for the Live button at the right end
constexpr int kMemoHeight = 85;
constexpr int kColumnWidth = 800;
// A 40-unit button centred in a 60-unit panel leaves 10 units above and below. All eleven panels
// together need 660 units, more than a 600-unit window has, hence the scroll area.
constexpr int kEntryHeight = 60;
constexpr int kEntryButtonWidth = 200;
constexpr int kEntryButtonHeight = 40;
constexpr int kSideMenuWidth = 145;
constexpr int kSideMenuButtonHeight = 48;

// A column of the open event row; empty while no event row is open.
std::string EventColumn(const char* name) {
    Dataset* event = AppObj->CurrentEventRow();
    // A column the row does not have reads as empty too, so the caller shows a blank text and
    // needs no check of its own.
    if (event == nullptr || !event->HasField(name)) return {};
    return event->FieldByName(name).AsString();
}

bool EventTakesRegistrations() {
    Dataset* event = AppObj->CurrentEventRow();
    // Without an open row the answer is no; the null test has to come first because the right side
    // follows the pointer.
    return event != nullptr && event->FieldByName("TakeRegs").AsBoolean();
}

// One 60-unit panel of the column with its centred button.
QFrame* AddEntry(QVBoxLayout* column, const char* name, const char* caption, QPushButton*& button) {
    auto* panel = new QFrame;
    panel->setObjectName(name);
    panel->setFixedHeight(kEntryHeight);
    button = new QPushButton(caption, panel);
    // "StandingsPanel" gives "StandingsBtn". The name does not always match the member: DrawBtn is
    // named "DrawsBtn" and DragBtn "DragsBtn". "Panel1" would give "Btn1", so the caller renames
    // that button.
    button->setObjectName(QString(name).replace("Panel", "Btn"));
    button->setFixedSize(kEntryButtonWidth, kEntryButtonHeight);
    button->setAutoDefault(false);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button, 0, Qt::AlignCenter);
    // The panel has no parent until here; the layout makes it a child of the column's widget,
    // which then owns it and its button.
    column->addWidget(panel);
    return panel;
}

// Sets no object name, so a menu button that must be found by name has to be given one by the
// caller, as HighlightsButton is.
QPushButton* AddMenuButton(QVBoxLayout* menu, const char* caption) {
    auto* button = new QPushButton(caption);
    button->setFixedHeight(kSideMenuButtonHeight);
    button->setAutoDefault(false);
    menu->addWidget(button);
    return button;
}

}  // namespace

// --- building -----------------------------------------------------------------------------------

TEventFrm::TEventFrm() : TClosingForm("Event Info") {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildToolBar());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    Layout2 = BuildSideMenu();
    body->addWidget(Layout2);
    // The stretch gives the panel all the width the menu leaves. A hidden menu takes none, so
    // showing or hiding it resizes the panel without further code.
    body->addWidget(BuildInfoPanel(), 1);
    root->addLayout(body, 1);

    // Comes last because it connects controls that the build steps above have to create first.
    WireHandlers();
}

QWidget* TEventFrm::BuildToolBar() {
    // The title starts empty; ShowEventTexts fills it from the event row at each showing.
    ScreenToolBar tb = MakeScreenToolBar(this, QString(), kToolBarEnd);
    BackBtn = tb.back;
    EName = tb.title;
    EName->setObjectName("EName");

    MenuBtn = new QToolButton(tb.bar);
    MenuBtn->setObjectName("MenuBtn");
    MenuBtn->setText(QString::fromUtf8("\u2630"));  // the drawer symbol
    MenuBtn->setAutoRaise(true);
    MenuBtn->setFixedSize(style::kScreenToolBarHeight, style::kScreenToolBarHeight);
    MenuBtn->hide();  // as stored: nothing shows it
    // Index 1 makes it the second item of the bar's left part.
    tb.left->insertWidget(1, MenuBtn);

    BroadcastBtn = new QToolButton(tb.bar);
    BroadcastBtn->setObjectName("BroadcastBtn");
    BroadcastBtn->setText("Live");
    BroadcastBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    BroadcastBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BroadcastBtn->setAutoRaise(true);
    BroadcastBtn->setFixedHeight(style::kScreenToolBarHeight - 6);
    BroadcastBtn->hide();  // as stored
    tb.right->addWidget(BroadcastBtn);
    tb.right->addSpacing(4);
    return tb.bar;
}

QWidget* TEventFrm::BuildInfoPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("InfoPanel");

    // Starts unchecked. The first showing of an event with one favorite row therefore toggles it
    // and runs FavoriteCkChange, which finds that row and inserts nothing.
    FavoriteCk = new QCheckBox("Favorite", panel);
    FavoriteCk->setObjectName("FavoriteCk");

    EventMemo = new QTextEdit(panel);
    EventMemo->setObjectName("EventMemo");
    EventMemo->setReadOnly(true);
    EventMemo->setLineWrapMode(QTextEdit::WidgetWidth);
    // The height is fixed, so a long text scrolls inside the memo and does not push the panels
    // down.
    EventMemo->setFixedHeight(kMemoHeight);
    EventMemo->setFrameShape(QFrame::NoFrame);

    CityLbl = new TElidedLabel(panel);
    CityLbl->setObjectName("CityLbl");
    StateLbl = new TElidedLabel(panel);
    StateLbl->setObjectName("StateLbl");
    for (QLabel* label : {CityLbl, StateLbl})
        label->setStyleSheet("color: #555555; font-size: 11px;");
    auto* place = new QHBoxLayout;
    place->setContentsMargins(0, 0, 8, 0);
    // The stretch in front pushes the city and state to the right edge.
    place->addStretch(1);
    place->addWidget(CityLbl);
    place->addWidget(StateLbl);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 0);
    layout->setSpacing(2);
    layout->addWidget(FavoriteCk);
    layout->addWidget(EventMemo);
    layout->addLayout(place);
    // The column is the only part with a stretch, so it gets all the height left by the box, the
    // memo and the place line.
    layout->addWidget(BuildColumn(), 1);
    return panel;
}

// Panels that tie in position go in the order listed.
QWidget* TEventFrm::BuildColumn() {
    Layout1Scroll = new QScrollArea(this);
    Layout1Scroll->setObjectName("Layout1Scroll");
    // Lets the column follow the viewport's width, up to the maximum set below. With the
    // horizontal bar switched off, anything wider could not be scrolled to.
    Layout1Scroll->setWidgetResizable(true);
    Layout1Scroll->setFrameShape(QFrame::NoFrame);
    Layout1Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Layout1 = new QWidget;
    Layout1->setObjectName("Layout1");
    Layout1->setMaximumWidth(kColumnWidth);
    // Applies to the buttons inside Layout1 only; the side menu has another parent and keeps its
    // own font.
    Layout1->setStyleSheet("QPushButton { font-size: 14px; }");
    auto* column = new QVBoxLayout(Layout1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel1 = AddEntry(column, "Panel1", "Registration", RegistrationBtn);
    // AddEntry has set the pointer through its reference argument by now, so the button can be
    // renamed straight away.
    RegistrationBtn->setObjectName("RegistrationBtn");
    StandingsPanel = AddEntry(column, "StandingsPanel", "Standings", StandingsBtn);
    DrawsPanel = AddEntry(column, "DrawsPanel", "Draws", DrawBtn);
    LiveStreamsPanel = AddEntry(column, "LiveStreamsPanel", "Live Streams", LiveStreamsBtn);
    ResultsPanel = AddEntry(column, "ResultsPanel", "Results", ResultsBtn);
    DragsPanel = AddEntry(column, "DragsPanel", "Drags", DragBtn);
    ArchivesPanel = AddEntry(column, "ArchivesPanel", "Archives", ArchivesBtn);
    WhosComingPanel = AddEntry(column, "WhosComingPanel", "Who's Coming", WhosComingBtn);
    SchedulePanel = AddEntry(column, "SchedulePanel", "Schedule", ScheduleBtn);
    ProducerInfoPanel = AddEntry(column, "ProducerInfoPanel", "Producer Info", ProducerInfoBtn);
    PoliciesPanel = AddEntry(column, "PoliciesPanel", "Policies", PoliciesButton);
    PoliciesButton->setObjectName("PoliciesButton");
    column->addStretch(1);
    // As stored; every showing sets them again.
    for (QFrame* hidden : {Panel1, StandingsPanel, LiveStreamsPanel, ResultsPanel, ArchivesPanel})
        hidden->hide();

    // Hands the parentless column to the scroll area, after its layout is complete.
    Layout1Scroll->setWidget(Layout1);
    return Layout1Scroll;
}

// Gives back a hidden menu; the caller keeps it in Layout2, which MenuBtnClick toggles.
QFrame* TEventFrm::BuildSideMenu() {
    auto* menu = new QFrame(this);
    menu->setObjectName("Layout2");
    menu->setFixedWidth(kSideMenuWidth);
    auto* layout = new QVBoxLayout(menu);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MenuWhosComingBtn = AddMenuButton(layout, "Who's Coming");
    MenuRegistrationBtn = AddMenuButton(layout, "Registration");
    MenuScheduleBtn = AddMenuButton(layout, "Schedule");
    MenuProducerInfoBtn = AddMenuButton(layout, "Producer Info");
    MenuDrawsBtn = AddMenuButton(layout, "Draws");
    MenuDragBtn = AddMenuButton(layout, "Drag");
    MenuStandingsBtn = AddMenuButton(layout, "Standings");
    MenuResultsBtn = AddMenuButton(layout, "Results");
    MenuArchivesBtn = AddMenuButton(layout, "Archives");
    MenuLiveStreamsBtn = AddMenuButton(layout, "Live Streams");
    HighlightsButton = AddMenuButton(layout, "Highlights");
    HighlightsButton->setObjectName("HighlightsButton");
    HighlightsButton->hide();  // as stored
    layout->addStretch(1);
    menu->hide();  // as stored; its toggle is hidden too
    return menu;
}

// Runs once per form. A second call would connect the handlers again, and each click would then
// run them twice.
void TEventFrm::WireHandlers() {
    OnClick(BackBtn, [this] { BackBtnClick(); });
    OnClick(MenuBtn, [this] { MenuBtnClick(); });
    OnClick(BroadcastBtn, [this] { BroadcastBtnClick(); });
    // A state change by the show step counts as a click too.
    QObject::connect(FavoriteCk, &QCheckBox::toggled, GuardedSlot([this] { FavoriteCkChange(); }));

    OnClick(RegistrationBtn, [this] { RegistrationBtnClick(); });
    OnClick(StandingsBtn, [this] { StandingsBtnClick(); });
    OnClick(DrawBtn, [this] { DrawBtnClick(); });
    OnClick(LiveStreamsBtn, [this] { LiveStreamsBtnClick(); });
    OnClick(ResultsBtn, [this] { ResultsBtnClick(); });
    OnClick(DragBtn, [this] { DragBtnClick(); });
    OnClick(ArchivesBtn, [this] { ArchivesBtnClick(); });
    OnClick(WhosComingBtn, [this] { WhosComingBtnClick(); });
    OnClick(ScheduleBtn, [this] { ScheduleBtnClick(); });
    OnClick(ProducerInfoBtn, [this] { ProducerInfoBtnClick(); });
    OnClick(PoliciesButton, [this] { PoliciesButtonClick(); });

    // The menu entries call the same methods as the column's buttons, so a change to a handler
    // reaches both ways in.
    OnClick(MenuWhosComingBtn, [this] { WhosComingBtnClick(); });
    OnClick(MenuRegistrationBtn, [this] { RegistrationBtnClick(); });
    OnClick(MenuScheduleBtn, [this] { ScheduleBtnClick(); });
    OnClick(MenuProducerInfoBtn, [this] { ProducerInfoBtnClick(); });
    OnClick(MenuDrawsBtn, [this] { DrawBtnClick(); });
    OnClick(MenuDragBtn, [this] { DragBtnClick(); });
    OnClick(MenuStandingsBtn, [this] { StandingsBtnClick(); });
    OnClick(MenuResultsBtn, [this] { ResultsBtnClick(); });
    OnClick(MenuArchivesBtn, [this] { ArchivesBtnClick(); });
    OnClick(MenuLiveStreamsBtn, [this] { LiveStreamsBtnClick(); });
    OnClick(HighlightsButton, [this] { HighlightsButtonClick(); });
}

// --- show step ----------------------------------------------------------------------------------

// The window is 800 x 600 already (a full-window screen); the rest is recomputed on every showing.
void TEventFrm::FormShow() {
    ShowEventTexts();
    // This step can write as well as read, because the box still holds the state of the last
    // showing. If it was checked and this event has no favorite row, unchecking it runs
    // DeleteFavorites for the current event. The event must therefore be the right one in AppObj
    // before the form is shown.
    SetFavoriteBox();
    BroadcastBtn->setVisible(AppObj->Broadcast);
    BringToFront();
    OfferPanels();
    CheckArchives();
}

void TEventFrm::ShowEventTexts() {
    EName->setText(QString::fromStdString(EventColumn("ENAME")));
    EventMemo->setPlainText(QString::fromStdString(EventColumn("MEMO")));
    // The alignment applies to the paragraphs under the selection. Without selecting everything,
    // only the paragraph with the cursor would be centred.
    EventMemo->selectAll();
    EventMemo->setAlignment(Qt::AlignHCenter);
    // Drops the selection, which would otherwise stay highlighted, and brings the start of the
    // text into view.
    EventMemo->moveCursor(QTextCursor::Start);
    CityLbl->setText(QString::fromStdString(EventColumn("CITY")));
    StateLbl->setText(QString::fromStdString(EventColumn("STATE")));
}

// Checked exactly when one row exists. A change of state runs FavoriteCkChange: unchecking
// after duplicate rows deletes them all.
void TEventFrm::SetFavoriteBox() {
    // Qt signals a change only when the state differs, so setting the value the box already has
    // runs no handler and writes nothing.
    FavoriteCk->setChecked(AppObj->FavoriteRows() == 1);
}

// Gathers the facts first and lets PanelsFor decide from them and today's date, so the rules stay
// out of the form. The registration fact comes from the event row, the others from AppObj.
void TEventFrm::OfferPanels() {
    EventHubFacts facts;
    facts.takeRegs = EventTakesRegistrations();
    facts.standings = AppObj->Standings;
    facts.draws = AppObj->Draws;
    facts.drags = AppObj->Drags;
    facts.results = AppObj->Results;
    facts.bDate = AppObj->BDate;
    facts.eDate = AppObj->EDate;
    const OfferedPanels offered = PanelsFor(facts, platform::os::Today());

    // Each result is applied whether true or false, so a panel shown for the last event is hidden
    // again when this one does not offer it.
    Panel1->setVisible(offered.registration);
    MenuRegistrationBtn->setText(offered.registration ? "Registration" : "No Registrations");
    MenuRegistrationBtn->hide();
    DragsPanel->setVisible(offered.drags);
    DrawsPanel->setVisible(offered.draws);
    StandingsPanel->setVisible(offered.standings);
    ResultsPanel->setVisible(offered.results);
    // These two entries stay hidden whatever is offered; the panels in the column are what leads
    // to archives and live streams.
    MenuArchivesBtn->hide();
    MenuLiveStreamsBtn->hide();
    LiveStreamsPanel->setVisible(offered.liveStreams);
}

// Kept apart from OfferPanels because its answer comes from a question to AppObj and not from
// PanelsFor.
void TEventFrm::CheckArchives() {
    ArchivesPanel->setVisible(AppObj->HasArchivedRecordings());
}

// --- handlers -----------------------------------------------------------------------------------

void TEventFrm::FavoriteCkChange() {
    if (FavoriteCk->isChecked()) {
        // The show step can check the box for an event that already has its row. Inserting without
        // this test would make a second row, and SetFavoriteBox, which expects exactly one, would
        // then uncheck the box.
        if (AppObj->FavoriteRows() == 0) AppObj->InsertFavorite();
    } else {
        // Removes the rows without counting them, so it also runs when there are none.
        AppObj->DeleteFavorites();
    }
}

void TEventFrm::BackBtnClick() {
    // The form is hidden before the target is chosen. The switch has no default, so a new target
    // without a case here would leave this form hidden and show no other.
    Hide();
    switch (HubBackTargetFor(AppObj->Live, AppObj->Path)) {
        case BackTarget::LiveScreen:
            ShowScreen(kLiveFrm);
            break;
        case BackTarget::ArchiveScreen:
            ShowScreen(kVODFrm);
            break;
        // This form is the event hub itself, so going back to the hub would lead nowhere; it goes
        // to the main screen as well.
        case BackTarget::EventHub:
        case BackTarget::MainScreen:
            ShowMainScreen();
            break;
    }
}

void TEventFrm::MenuBtnClick() {
    // isHidden tells whether the menu itself was hidden. A test of isVisible would also fail while
    // the form is not on screen, and the toggle would go wrong.
    Layout2->setVisible(Layout2->isHidden());
}

// Leads to the same screen as LiveStreamsBtnClick. The two differ only in when their buttons show:
// this one follows AppObj's Broadcast, the panel follows PanelsFor.
void TEventFrm::BroadcastBtnClick() {
    HandOff(*this, kLiveFrm);
}
void TEventFrm::LiveStreamsBtnClick() {
    HandOff(*this, kLiveFrm);
}
// Opens the screen that BackBtnClick returns to for the ArchiveScreen target.
void TEventFrm::ArchivesBtnClick() {
    HandOff(*this, kVODFrm);
}
void TEventFrm::RegistrationBtnClick() {
    HandOff(*this, kRegistrationFrm);
}
void TEventFrm::ResultsBtnClick() {
    HandOff(*this, kResultsFrm);
}
void TEventFrm::StandingsBtnClick() {
    HandOff(*this, kStandingsFrm);
}
void TEventFrm::DragBtnClick() {
    HandOff(*this, kDragFrm);
}
void TEventFrm::DrawBtnClick() {
    HandOff(*this, kDrawFrm);
}
void TEventFrm::WhosComingBtnClick() {
    HandOff(*this, kComingFrm);
}
void TEventFrm::ScheduleBtnClick() {
    HandOff(*this, kScheduleFrm);
}
void TEventFrm::ProducerInfoBtnClick() {
    HandOff(*this, kProducerInfoFrm);
}
// Opens the event details form, which holds the rules, dress and eligibility texts of this event.
void TEventFrm::PoliciesButtonClick() {
    HandOff(*this, kEventDetailFrm1);
}

// The highlights list returns here only when Path says so.
void TEventFrm::HighlightsButtonClick() {
    // Set before the hand-off so that the next screen finds it in place. Path is shared state:
    // BackBtnClick also passes it to HubBackTargetFor, so the value can still affect this form's
    // own Back later.
    AppObj->Path = kEventFrm;
    HandOff(*this, kHighlightsFrm);
}
