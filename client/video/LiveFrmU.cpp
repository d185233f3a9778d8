/*
 * Plays an event's live streams beside their list, comments, camera buttons and standings.
 * FormShow loads the list through GetStreams; picking a row, or having just one, runs
 * FieldBtnClick, which stores the producer and event, loads the comments and opens the stream.
 * iCurrentStreamProdID and iCurrentStreamEvent carry that choice between the methods, while the
 * rows come from DoruMod's shared datasets, so FieldBtnClick acts on whichever row wStreams stands
 * on. EmptyView clears the picture when a stream cannot be opened or ends. The player feeds
 * MediaPlayerControl and must be freed before it.
 */
#include "client/video/LiveFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/LiveStreams.h"
#include "client/core/ScreenNames.h"
#include "client/player/view/AVView.h"
#include "client/player/view/UiDispatcher.h"
#include "client/screens/Navigator.h"
#include "client/screens/event/StandingsBuilders.h"
#include "client/screens/kit/DatasetGrid.h"
#include "client/screens/kit/Formats.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"
#include "platform/db/ValueConvert.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/FocusHook.h"
#include "platform/ui/Guard.h"
#include "platform/ui/LayoutGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TLiveFrm* LiveFrm = nullptr;

using namespace screen_names;

namespace {

constexpr int kStreamsPanelWidth = 217;
constexpr int kStandingsPanelWidth = 329;
constexpr int kCameraLayoutHeight = 36;
constexpr int kCommentPanelHeight = 203;
constexpr int kEnterCommentPanelHeight = 48;
constexpr int kViewHeight = 224;
constexpr int kViewHeightUnderKeyboard = 100;
constexpr int kViewHeightWithoutKeyboard = 281;
constexpr int kMaxStreamRows = 10;
constexpr int kStreamRowHeight = 44;
constexpr int kVolumeBarDelay = 3000;             // ms
constexpr const char* kBubbleColour = "#FFE4C4";  // bisque, opaque
constexpr const char* kChooseStreamText = "Choose a stream from the list to watch it.";

// Runs a handler, guarded, for one kind of event of a widget.
class EventHook : public QObject {
public:
    // The hook becomes a child of its target, so Qt deletes it along with the widget. That is why
    // OnEvent can create one and keep no pointer to it.
    EventHook(QObject* target, QEvent::Type type, std::function<void()> handler)
        : QObject(target), type_(type), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            // For a mouse release only the left button counts. The type is tested first because
            // the cast to QMouseEvent is valid for mouse events alone; a Resize or FocusOut runs
            // the handler without it.
            if (type_ != QEvent::MouseButtonRelease ||
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                platform::ui::Guard(handler_);
        }
        // The base filter returns false, so the event still goes on to the widget: the handler
        // runs ahead of the normal treatment and does not replace it.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

void OnEvent(QWidget* widget, QEvent::Type type, std::function<void()> handler) {
    new EventHook(widget, type, std::move(handler));
}

QToolButton* AddToolButton(QWidget* bar, QHBoxLayout* row, const char* name,
                           QStyle::StandardPixmap icon, const char* hint,
                           const char* caption = nullptr) {
    QToolButton* button = MakeToolButton(bar, name, icon, hint, style::kScreenToolBarHeight);
    if (caption != nullptr) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Room for the icon plus 8 pixels per character of the caption: "Join" adds 32 to the bar
        // height, "Event Info" adds 80.
        button->setFixedWidth(style::kScreenToolBarHeight +
                              8 * static_cast<int>(std::string(caption).size()));
    }
    row->addWidget(button);
    return button;
}

// The arrow of the list button tells which way the list goes next.
void SetArrowStyle(QToolButton* button, bool listVisible) {
    button->setProperty("StyleLookup", listVisible ? "arrowuptoolbutton" : "arrowdowntoolbutton");
    button->setIcon(
        button->style()->standardIcon(listVisible ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
}

// The panel is narrower than the chooser strip of the full-width screens: each list goes on a
// row of its own beside its caption, Refresh under them, all inside the panel's width.
void FitChooserStripToPanel(const ChooserStrip& strip) {
    QGridLayout* grid = strip.grid;
    QList<QWidget*> captions;
    // The captions are collected first and removed afterwards, because removing an item during
    // this count would shift the later indexes and some captions would be passed over.
    for (int i = 0; i < grid->count(); ++i) {
        if (auto* caption = qobject_cast<QLabel*>(grid->itemAt(i)->widget()))
            captions.append(caption);
    }
    for (QWidget* w : captions) grid->removeWidget(w);
    for (QWidget* w :
         {static_cast<QWidget*>(strip.classCombo), static_cast<QWidget*>(strip.roundCombo),
          static_cast<QWidget*>(strip.refresh)})
        grid->removeWidget(w);
    // Gives up any minimum width set for the wide strip, which could otherwise push the lists
    // beyond the 329 pixels of the panel.
    for (QComboBox* combo : {strip.classCombo, strip.roundCombo}) combo->setMinimumWidth(0);
    // The captions are known only by their order in the grid: the first goes beside the class
    // list, the second beside the round list. They are placed only when exactly two were found.
    if (captions.size() == 2) {
        grid->addWidget(captions[0], 0, 0);
        grid->addWidget(captions[1], 1, 0);
    }
    grid->addWidget(strip.classCombo, 0, 1);
    grid->addWidget(strip.roundCombo, 1, 1);
    grid->addWidget(strip.refresh, 2, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    // Both height limits are lifted so that the strip can hold three rows instead of its former
    // height. The Fixed policy then keeps it at its size hint, and spare height goes to the
    // standings below.
    strip.strip->setMinimumHeight(0);
    strip.strip->setMaximumHeight(QWIDGETSIZE_MAX);
    strip.strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The strip's own row ends in a stretch: the grid takes the whole width instead.
    QLayout* row = strip.strip->layout();
    // Counted downwards because takeAt moves the later items up by one. An item that has been
    // taken belongs to the caller, hence the delete.
    for (int i = row->count() - 1; i >= 0; --i) {
        if (row->itemAt(i)->spacerItem() != nullptr) delete row->takeAt(i);
    }
}

}  // namespace

// choosers_ starts with null lists, as the combo boxes do not exist yet; BuildStandingsPanel
// assigns it the real pair.
TLiveFrm::TLiveFrm()
    : TToolBarScreen("Event Broadcasts"), choosers_(nullptr, nullptr, WithoutClass::KeepRounds) {
    UsePlatformUiDispatcher();
    BuildToolBar();

    auto* row = new QHBoxLayout(Body());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(BuildStreamsPanel());
    row->addWidget(BuildStandingsPanel());
    row->addWidget(BuildStreamingPanel(), 1);

    // Has to follow the panels: SetupPlayer attaches the player to MediaPlayerControl, which
    // BuildStreamingPanel creates.
    SetupPlayer();

    Timer1.SetInterval(kVolumeBarDelay);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    // The volume bar starts out visible, and this first run of the timer hides it after 3000 ms.
    Timer1.SetEnabled(true);

    AniIndicator1 = new QProgressBar(this);
    AniIndicator1->setObjectName("AniIndicator1");
    AniIndicator1->setRange(0, 0);  // busy, no progress
    AniIndicator1->setTextVisible(false);
    AniIndicator1->setFixedSize(120, 12);
    AniIndicator1->hide();
    AniIndicator1->setEnabled(false);
}

// The player goes first: it ends its threads while the view it feeds still exists.
TLiveFrm::~TLiveFrm() {
    // The view is told to let go of the player before the player is freed, so it is not left with
    // a dangling pointer. The view itself is a child widget and is deleted later, by the base
    // class destructors.
    if (MediaPlayerControl != nullptr) MediaPlayerControl->SetPlayer(nullptr);
    MediaPlayer.reset();
}

void TLiveFrm::BuildToolBar() {
    const ScreenToolBar& tb = ToolBar();
    tb.left->parentWidget()->setFixedWidth(5 * style::kScreenToolBarHeight + 40);
    tb.right->parentWidget()->setFixedWidth(5 * style::kScreenToolBarHeight + 40);
    // After the Back button, before the stretch that closes the left end.
    auto* left = new QHBoxLayout;
    left->setSpacing(2);
    tb.left->insertLayout(1, left);
    JoinBtn = AddToolButton(tb.bar, left, "JoinBtn", QStyle::SP_MediaPlay,
                            "Join with your own stream", "Join");
    LiveMenuBtn = AddToolButton(tb.bar, left, "LiveMenuBtn", QStyle::SP_ArrowDown, "Streams");
    SetArrowStyle(LiveMenuBtn, false);
    RefreshListBtn = AddToolButton(tb.bar, left, "RefreshListBtn", QStyle::SP_BrowserReload,
                                   "Refresh the streams");
    StandingsButton = AddToolButton(tb.bar, left, "StandingsButton",
                                    QStyle::SP_FileDialogDetailedView, "Standings");
    ArchivesBtn = AddToolButton(tb.bar, tb.right, "ArchivesBtn", QStyle::SP_MediaPlay, "Archives",
                                "Archives");
    EventBtn = AddToolButton(tb.bar, tb.right, "EventBtn", QStyle::SP_MessageBoxInformation,
                             "Event Info", "Event Info");

    OnClick(JoinBtn, [this] { JoinBtnClick(); });
    OnClick(LiveMenuBtn, [this] { LiveMenuBtnClick(); });
    OnClick(RefreshListBtn, [this] { RefreshListBtnClick(); });
    OnClick(StandingsButton, [this] { StandingsButtonClick(); });
    OnClick(ArchivesBtn, [this] { ArchivesBtnClick(); });
    OnClick(EventBtn, [this] { EventBtnClick(); });
}

// One panel per stream row: the event name under a transparent button covering the row.
QWidget* TLiveFrm::BuildStreamsPanel() {
    StreamsPanel = new QWidget(Body());
    StreamsPanel->setObjectName("StreamsPanel");
    StreamsPanel->setFixedWidth(kStreamsPanelWidth);
    auto* layout = new QVBoxLayout(StreamsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    StreamsGrid = new platform::ui::TLayoutGrid(StreamsPanel, "StreamsGrid", DoruMod->wStreams);
    StreamsGrid->SetPanelHeight(kStreamRowHeight);
    StreamsGrid->BuildPanel = [this](QWidget* panel, int) {
        // A name wider than the row is shortened at its end; the hint then holds it all.
        auto* name = new TElidedLabel(panel);
        name->setObjectName("ENameFld");
        name->setAlignment(Qt::AlignCenter);
        name->ElideAtTheRight();
        name->setStyleSheet(
            "QLabel { background: white; border: 1px solid #8a94a0; border-radius: 3px; }");
        QFont font = name->font();
        font.setPixelSize(18);
        name->setFont(font);
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(2, 2, 2, 2);
        panelLayout->addWidget(name);
        StreamsGrid->AddCoveringButton(panel, "FieldBtn");
    };
    StreamsGrid->FillPanel = [](QWidget* panel, int recNo) {
        if (auto* name = panel->findChild<TElidedLabel*>("ENameFld"))
            name->setText(platform::ui::CellText(DoruMod->wStreams, recNo, "EName"));
    };
    // The panel number is ignored. FieldBtnClick reads the current row of wStreams, so the dataset
    // must already stand on the clicked record when this runs.
    StreamsGrid->OnPanelClick = [this](int) { FieldBtnClick(); };
    layout->addWidget(StreamsGrid);
    // Starts hidden, in step with the down arrow that BuildToolBar gave LiveMenuBtn. Code that
    // shows or hides the panel later calls SetArrowStyle as well, to keep the two together.
    StreamsPanel->hide();
    return StreamsPanel;
}

QWidget* TLiveFrm::BuildStreamingPanel() {
    StreamingPanel = new QWidget(Body());
    StreamingPanel->setObjectName("StreamingPanel");
    auto* layout = new QVBoxLayout(StreamingPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CameraLayout = new QWidget(StreamingPanel);
    CameraLayout->setObjectName("CameraLayout");
    CameraLayout->setFixedHeight(kCameraLayoutHeight);
    auto* cameraRow = new QHBoxLayout(CameraLayout);
    cameraRow->setContentsMargins(0, 0, 0, 0);
    cameraRow->setSpacing(2);
    // Must remain the last item of the row: NewCameraBtn inserts each button at count() - 1, just
    // in front of it.
    cameraRow->addStretch(1);
    CameraLayout->hide();
    layout->addWidget(CameraLayout);

    MediaPlayerControl = new TAVView(StreamingPanel);
    MediaPlayerControl->setObjectName("MediaPlayerControl");
    MediaPlayerControl->SetConvertToPaintedSize(true);  // only painted: nothing reads its bitmap
    MediaPlayerControl->setFixedHeight(kViewHeight);
    auto* inView = new QGridLayout(MediaPlayerControl);
    inView->setContentsMargins(0, 0, 4, 0);
    NoStreamLabel = new QLabel("No Streams", MediaPlayerControl);
    NoStreamLabel->setTextFormat(Qt::PlainText);
    NoStreamLabel->setObjectName("NoStreamLabel");
    NoStreamLabel->setAlignment(Qt::AlignCenter);
    QFont labelFont = NoStreamLabel->font();
    labelFont.setPixelSize(20);
    NoStreamLabel->setFont(labelFont);
    NoStreamLabel->setStyleSheet("color: crimson;");
    // Clicks go through the label to the view beneath, so MediaPlayerControlClick still gets them
    // while the text is up.
    NoStreamLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    NoStreamLabel->hide();
    inView->addWidget(NoStreamLabel, 0, 0);
    ChooseStreamLabel = new QLabel(kChooseStreamText, MediaPlayerControl);
    ChooseStreamLabel->setTextFormat(Qt::PlainText);
    ChooseStreamLabel->setObjectName("ChooseStreamLabel");
    ChooseStreamLabel->setAlignment(Qt::AlignCenter);
    ChooseStreamLabel->setWordWrap(true);
    ChooseStreamLabel->setFont(labelFont);
    ChooseStreamLabel->setStyleSheet("color: white;");
    ChooseStreamLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ChooseStreamLabel->hide();
    // Shares cell (0, 0) with NoStreamLabel, so the two texts would lie on top of each other if
    // both were shown. FormShow and FieldBtnClick therefore hide both before either can come up
    // again.
    inView->addWidget(ChooseStreamLabel, 0, 0);
    EName = new QLabel(MediaPlayerControl);
    EName->setTextFormat(Qt::PlainText);
    EName->setObjectName("EName");
    EName->hide();
    VolumeTrackBar = new QSlider(Qt::Vertical, MediaPlayerControl);
    VolumeTrackBar->setObjectName("VolumeTrackBar");
    VolumeTrackBar->setRange(0, 100);
    VolumeTrackBar->setValue(50);
    inView->addWidget(VolumeTrackBar, 0, 1);
    inView->setColumnStretch(0, 1);
    layout->addWidget(MediaPlayerControl);

    layout->addWidget(BuildCommentPanel(StreamingPanel), 1);

    OnEvent(MediaPlayerControl, QEvent::MouseButtonRelease, [this] { MediaPlayerControlClick(); });
    QObject::connect(VolumeTrackBar, &QSlider::valueChanged,
                     platform::ui::GuardedSlot([this] { VolumeTrackBarChange(); }));
    platform::ui::OnFocusIn(VolumeTrackBar, [this] { VolumeTrackBarEnter(); });
    OnEvent(VolumeTrackBar, QEvent::FocusOut, [this] { VolumeTrackBarExit(); });
    return StreamingPanel;
}

QWidget* TLiveFrm::BuildCommentPanel(QWidget* parent) {
    CommentPanel = new QWidget(parent);
    CommentPanel->setObjectName("CommentPanel");
    CommentPanel->setMinimumHeight(kCommentPanelHeight);
    auto* layout = new QVBoxLayout(CommentPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    EnterCommentPanel = new QWidget(CommentPanel);
    EnterCommentPanel->setObjectName("EnterCommentPanel");
    EnterCommentPanel->setFixedHeight(kEnterCommentPanelHeight);
    auto* enterRow = new QHBoxLayout(EnterCommentPanel);
    enterRow->setContentsMargins(4, 4, 4, 4);
    // The edit is placed by hand: its width follows Panel1 as the resize handler says.
    Panel1 = new QWidget(EnterCommentPanel);
    Panel1->setObjectName("Panel1");
    CommentEdit = new QLineEdit(Panel1);
    CommentEdit->setObjectName("CommentEdit");
    CommentEdit->setMaxLength(kMaxLiveCommentLength);
    CommentEdit->setPlaceholderText("Comment");
    CommentEdit->move(0, 4);
    enterRow->addWidget(Panel1, 1);
    PostCommentButton =
        MakeButton(EnterCommentPanel, "PostCommentButton", "Post", kEnterCommentPanelHeight - 10);
    enterRow->addWidget(PostCommentButton);
    layout->addWidget(EnterCommentPanel);

    CommentVertScrollBox = new QScrollArea(CommentPanel);
    CommentVertScrollBox->setObjectName("CommentVertScrollBox");
    // Makes the content follow the width of the scroll area, which is what lets the bubbles wrap
    // instead of needing a horizontal scroll bar.
    CommentVertScrollBox->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName("CommentContent");
    auto* bubbles = new QVBoxLayout(content);
    // Each bubble 5 below the one before and 5 from the right edge; the oldest at the top.
    bubbles->setContentsMargins(0, 5, 5, 0);
    bubbles->setSpacing(5);
    // Without this a few bubbles would be spread over the whole height of the area instead of
    // standing together at its top.
    bubbles->setAlignment(Qt::AlignTop);
    CommentVertScrollBox->setWidget(content);
    layout->addWidget(CommentVertScrollBox, 1);

    CommentListView = new QListWidget(CommentPanel);
    CommentListView->setObjectName("CommentListView");
    CommentListView->hide();

    OnClick(PostCommentButton, [this] { PostCommentButtonClick(); });
    // Enter in the edit runs the same handler as the button but does not depend on the button
    // being enabled, so the handler makes its own checks before posting.
    QObject::connect(CommentEdit, &QLineEdit::returnPressed,
                     platform::ui::GuardedSlot([this] { PostCommentButtonClick(); }));
    OnEvent(Panel1, QEvent::Resize, [this] { Panel1Resized(); });
    return CommentPanel;
}

QWidget* TLiveFrm::BuildStandingsPanel() {
    StandingsPanel = new QWidget(Body());
    StandingsPanel->setObjectName("StandingsPanel");
    StandingsPanel->setFixedWidth(kStandingsPanelWidth);
    auto* layout = new QVBoxLayout(StandingsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ChooserStrip strip = MakeChooserStrip(StandingsPanel, "Stand", "RefreshStandingsBtn");
    FitChooserStripToPanel(strip);
    layout->addWidget(strip.strip);
    StandClassCombo = strip.classCombo;
    StandRoundCombo = strip.roundCombo;
    RefreshStandingsBtn = strip.refresh;
    choosers_ = ClassRoundChoosers(StandClassCombo, StandRoundCombo, WithoutClass::KeepRounds);

    TimedStandingsView = new QTreeWidget(StandingsPanel);
    TimedStandingsView->setObjectName("TimedStandingsView");
    TimedStandingsView->setHeaderHidden(true);
    TimedStandingsView->setUniformRowHeights(true);
    // Stored hidden: the timed builder shows it.
    TimedStandingsView->hide();
    // The grids are tied to DoruMod's datasets here once; later refreshes reload those datasets
    // and set which grid is visible, and the grids themselves stay.
    GamesStandingsGrid = new TDatasetGrid(StandingsPanel, "GamesStandingsGrid",
                                          DoruMod->GamesStandings, StandingsGamesColumns());
    JudgedStandingsGrid = new TDatasetGrid(StandingsPanel, "JudgedStandingsGrid",
                                           DoruMod->JudgedStandings, StandingsJudgedColumns());
    SayWhenTheRoundHasNone(*GamesStandingsGrid);
    SayWhenTheRoundHasNone(*JudgedStandingsGrid);
    layout->addWidget(TimedStandingsView, 1);
    layout->addWidget(GamesStandingsGrid, 1);
    layout->addWidget(JudgedStandingsGrid, 1);
    // While no standings show, the choosers stay at the top of the panel.
    layout->addStretch(0);

    platform::ui::OnFocusIn(StandClassCombo, [this] { StandClassComboEnter(); });
    platform::ui::OnFocusIn(StandRoundCombo, [this] { StandRoundComboEnter(); });
    OnClick(RefreshStandingsBtn, [this] { RefreshStandingsBtnClick(); });
    StandingsPanel->hide();
    return StandingsPanel;
}

// Stream addresses come from the database: the whitelist keeps them to network protocols and the
// media library's own.
void TLiveFrm::SetupPlayer() {
    MediaPlayer = std::make_unique<TAVPlayer>();
    MediaPlayer->SetVolume(1.0);
    MediaPlayer->SetClockType(clAudio);
    MediaPlayer->SetDisableVideo(false);
    MediaPlayer->SetDisableAudio(false);
    MediaPlayer->SetDisableSubtitle(false);
    // Options is a list that grows with each push. This method runs once per form, from the
    // constructor, so the entry goes in a single time and is there before the first OpenMovie.
    MediaPlayer->Options().push_back(StreamWhitelistOption());
    MediaPlayer->OnPlaybackFinished = [this](TAVPlayer*) { MediaPlayerPlaybackFinished(); };
    MediaPlayer->OnConnectionError = [this](TAVPlayer*, const std::string&) {
        MediaPlayerConnectionError();
    };
    MediaPlayerControl->SetPlayer(MediaPlayer.get());
}

void TLiveFrm::FormCreate() {
    AppObj->ReportElapsedTime("TliveFrm.FormCreate");
    // Zero in both numbers stands for no stream chosen, the state that ForgetChosenStream also
    // goes back to.
    iCurrentStreamProdID = 0;
    iCurrentStreamEvent = 0;
}

void TLiveFrm::FormShow() {
    CommentPanel->setMinimumHeight(kCommentPanelHeight);
    MediaPlayerControl->setFixedHeight(kViewHeight);
    EName->setText(QString::fromStdString(AppObj->EName));
    StreamsPanel->hide();
    SetArrowStyle(LiveMenuBtn, false);
    // Both texts are taken down first because GetStreams only puts up the one that fits the new
    // list. If the last showing ended with "choose a stream" and the list is now empty, the two
    // would otherwise overlap.
    NoStreamLabel->hide();
    ChooseStreamLabel->hide();
    GetStreams();
    BringToFront();
    JoinBtn->setVisible(AppObj->AllowJoin);
    AppObj->Live = true;
    // In a panel narrower than 800 the edit is held to the panel width less 90: at 600 it may be
    // 510 wide at most. At 90 or below, room is not positive and the width is left alone.
    const int room = StreamingPanel->width() - 90;
    if (StreamingPanel->width() < 800 && CommentEdit->width() > room && room > 0)
        CommentEdit->setFixedWidth(room);
    // GetStreams loads comments only when it opens a single stream by itself. A stream kept from
    // the last showing among several gets its comments refreshed here, and with no choice the old
    // bubbles are removed.
    if (StreamChosen())
        GetComments(iCurrentStreamProdID, iCurrentStreamEvent);
    else
        ClearComments();
    ClearStandings();
}

// The standings datasets are shared and the lists were filled for the event shown before: the
// panel starts empty on every showing, and Refresh fills it for the current event.
void TLiveFrm::ClearStandings() {
    choosers_.Clear();
    TimedStandingsView->clear();
    TimedStandingsView->hide();
    GamesStandingsGrid->hide();
    JudgedStandingsGrid->hide();
}

void TLiveFrm::FormHide() {
    if (MediaPlayer->Playing() && !MediaPlayer->Paused()) MediaPlayer->Pause();
}

// From the 224 pixels that FormShow sets, this frees 124 for the comment panel below, which takes
// the spare height of the column and holds the edit being typed in.
void TLiveFrm::FormVirtualKeyboardShown() {
    MediaPlayerControl->setFixedHeight(kViewHeightUnderKeyboard);
}

void TLiveFrm::FormVirtualKeyboardHidden() {
    MediaPlayerControl->setFixedHeight(kViewHeightWithoutKeyboard);
}

// One stream opens at once. Of several, the one watched before stays (paused) while it is still
// listed; else the list shows with a line saying to choose. None: "No Streams".
void TLiveFrm::GetStreams() {
    AppObj->OpenStreamList();
    platform::db::Dataset& streams = DoruMod->wStreams;
    streams.Last();
    // Three streams give three rows and 25 give ten, each 44 pixels high, so the list asks for no
    // more than 440 pixels of rows.
    StreamsGrid->SetRowCount(std::min(streams.RecordCount(), kMaxStreamRows));
    // Leaves the dataset on its first row, which is the row FieldBtnClick opens below when there
    // is just one.
    streams.First();
    // Must come before the StreamChosen test below: once a stream that is no longer listed has
    // been forgotten, a list of several opens for a new choice instead of leaving the old picture
    // up.
    if (!ListHoldsChosenStream()) ForgetChosenStream();
    const int rows = streams.RecordCount();
    // A lone stream is opened on every showing, even when it is the one watched before. With
    // several rows and a choice still listed, none of the three branches runs and the view stays
    // as it is.
    if (rows == 1) {
        StreamsPanel->hide();
        SetArrowStyle(LiveMenuBtn, false);
        FieldBtnClick();
    } else if (rows == 0) {
        NoStreamLabel->show();
    } else if (!StreamChosen()) {
        StreamsPanel->show();
        SetArrowStyle(LiveMenuBtn, true);
        ChooseStreamLabel->show();
    }
    // Needed for the paths that do not go through FieldBtnClick: after a forgotten choice this is
    // what disables the comment field and its button.
    OfferComments();
}

bool TLiveFrm::ListHoldsChosenStream() const {
    const platform::db::Dataset& streams = DoruMod->wStreams;
    if (!StreamChosen() || !streams.Active()) return false;
    // Reads cells by record number, so the search does not depend on the dataset's current row and
    // leaves it where GetStreams put it. A null counts as -1 and so cannot match a positive
    // producer or event number.
    auto number = [&streams](int recNo, const char* field) {
        const platform::db::Value& v = platform::ui::CellValue(streams, recNo, field);
        return platform::db::IsNullValue(v) ? -1 : platform::db::ValueToInt32(v);
    };
    for (int recNo = 0; recNo < streams.RecordCount(); ++recNo) {
        // Both numbers have to match: another event of the same producer is a different stream.
        if (number(recNo, "ProducerID") == iCurrentStreamProdID &&
            number(recNo, "Event") == iCurrentStreamEvent)
            return true;
    }
    return false;
}

// Stops the movie and removes what belongs to the choice: its numbers, camera buttons, comments
// and unsent text. It does not disable the comment field itself, so its callers run OfferComments
// afterwards.
void TLiveFrm::ForgetChosenStream() {
    EmptyView();
    iCurrentStreamProdID = 0;
    iCurrentStreamEvent = 0;
    ClearCameraButtons();
    CameraLayout->hide();
    ClearComments();
    CommentEdit->clear();  // written for that stream
}

// Keeps the next account from finding the stream, the comments or the half-written text of the one
// before.
void TLiveFrm::ForgetAccount() {
    ForgetChosenStream();
    OfferComments();
}

void TLiveFrm::OfferComments() {
    CommentEdit->setEnabled(StreamChosen());
    PostCommentButton->setEnabled(StreamChosen());
}

void TLiveFrm::FieldBtnClick() {
    platform::db::Dataset& row = DoruMod->wStreams;
    if (row.IsEmpty()) return;
    NoStreamLabel->hide();
    ChooseStreamLabel->hide();
    // A camera button may have hidden the view; picking a stream has to bring it back.
    MediaPlayerControl->show();
    // Stored before the stream is opened, since OfferComments and GetComments go by these numbers.
    // The choice, and with it the comments, therefore stands even when the stream itself fails to
    // open.
    iCurrentStreamProdID = row.FieldByName("ProducerID").AsInteger();
    iCurrentStreamEvent = row.FieldByName("Event").AsInteger();
    OfferComments();
    const int fieldNum = row.FieldByName("FieldNum").AsInteger();
    GetComments(iCurrentStreamProdID, iCurrentStreamEvent);
    OpenStreamRow();
    ClearCameraButtons();
    // The field number counts only while AppObj->FieldStream is set: a row with FieldNum 2 then
    // asks for the cameras of field 2, and otherwise 0 is passed. This flag is separate from the
    // row's own FieldStream column, which OpenStreamRow reads.
    for (const StreamCamera& camera :
         AppObj->StreamCameras(iCurrentStreamProdID, AppObj->FieldStream ? fieldNum : 0))
        NewCameraBtn(camera.position, CameraButtonName(camera.position), camera.description,
                     camera.ip);
    // Without cameras the strip is hidden, and its 36 pixels go back to the column.
    CameraLayout->setVisible(!cameraButtons_.empty());
}

// A per-field row plays its own address as stored, and its failures reach the default handler;
// any other row plays the producer's live stream, and any failure there shows "No Streams". A
// failure of either leaves nothing of the stream watched before on the view.
void TLiveFrm::OpenStreamRow() {
    platform::db::Dataset& row = DoruMod->wStreams;
    if (row.FieldByName("FieldStream").AsBoolean()) {
        try {
            MediaPlayer->OpenMovie(row.FieldByName("IP").AsString(), false, true);
        } catch (...) {
            EmptyView();
            throw;
        }
        return;
    }
    std::string address;
    try {
        address = LiveStreamAddress(AppObj->Media_Host, AppObj->Media_Port,
                                    row.FieldByName("Association").AsString(),
                                    row.FieldByName("ProducerID").AsInteger());
    } catch (...) {
        // A host that is not a host: the default handler names the setting.
        EmptyView();
        NoStreamLabel->show();
        throw;
    }
    // Kept apart from the block above because the two failures end differently: an address that
    // cannot be built is thrown on to the default handler, while a stream that does not open ends
    // here, with the label as the only message.
    try {
        MediaPlayer->OpenMovie(address, false, true);
        MediaPlayer->Play();
    } catch (const std::exception&) {
        EmptyView();
        NoStreamLabel->show();
    }
}

// Leaves the chosen producer and event alone; only ForgetChosenStream resets those. After a
// broadcast has ended, its comments can thus still be read and posted.
void TLiveFrm::EmptyView() {
    MediaPlayer->CloseMovie();
    MediaPlayerControl->SetVideoSize(0, 0);
}

// A stream's buttons replace those of the stream before, so a camera position the two share
// names one button only.
void TLiveFrm::ClearCameraButtons() {
    // Qt takes a deleted widget out of its layout, so only the vector is left to clear. The
    // buttons are deleted at once, so this must not be called from a camera button's own click
    // handler.
    for (TCameraBtn* button : cameraButtons_) delete button;
    cameraButtons_.clear();
}

void TLiveFrm::NewCameraBtn(int Pos, const std::string& Name, const std::string& Caption,
                            const std::string& IP) {
    auto* button = new TCameraBtn(CameraLayout);
    button->CPos = Pos;
    button->setObjectName(QString::fromStdString(Name));
    button->SetCaption(QString::fromStdString(Caption));
    button->IP = IP;
    // As wide as 8 per character where there is room; narrower, its caption shortened, where the
    // row holds more.
    button->setMaximumWidth(8 * static_cast<int>(QString::fromStdString(Caption).size()));
    auto* row = static_cast<QHBoxLayout*>(CameraLayout->layout());
    row->insertWidget(row->count() - 1, button);  // left-aligned, before the closing stretch
    OnClick(button, [this, button] { CameraClick(button); });
    button->show();
    cameraButtons_.push_back(button);
}

void TLiveFrm::CameraClick(TCameraBtn* /*Sender: every camera button does the same*/) {
    if (MediaPlayerControl->isVisible()) {
        MediaPlayerControl->hide();
        if (MediaPlayerControl->Player() != nullptr) MediaPlayerControl->Player()->Pause();
    } else {
        MediaPlayerControl->show();
        // The view comes back at half the height of the streaming panel, rounded to the nearest
        // pixel: 600 gives 300, and 501 gives 251.
        MediaPlayerControl->setFixedHeight(
            static_cast<int>(std::lround(StreamingPanel->height() / 2.0)));
    }
}

void TLiveFrm::LiveMenuBtnClick() {
    // isHidden looks at the panel's own state. isVisible would also be false while a parent is not
    // on screen, and the toggle would then go the wrong way.
    const bool show = StreamsPanel->isHidden();
    StreamsPanel->setVisible(show);
    SetArrowStyle(LiveMenuBtn, show);
}

void TLiveFrm::MediaPlayerControlClick() {
    if (VolumeTrackBar->isVisible()) {
        VolumeTrackBar->hide();
    } else {
        VolumeTrackBar->show();
        // Arms the timer, so that the bar goes away by itself 3000 ms later if nothing else
        // intervenes.
        Timer1.SetEnabled(true);
    }
    // A click on the picture also toggles the stream list. The bar and the list each flip from
    // their own state, so one may open while the other closes.
    LiveMenuBtnClick();
}

void TLiveFrm::VolumeTrackBarChange() {
    // The slider runs from 0 to 100 and the player takes a fraction: 50 becomes 0.5. The divisor
    // is written 100.0 because an integer division would give 0 for everything below 100.
    if (MediaPlayerControl->Player() != nullptr)
        MediaPlayerControl->Player()->SetVolume(VolumeTrackBar->value() / 100.0);
}

void TLiveFrm::Timer1Timer() {
    // Switching the timer off makes it fire once per arming; otherwise it would keep hiding the
    // bar every three seconds.
    Timer1.SetEnabled(false);
    VolumeTrackBar->hide();
}

// A live stream ends when its publisher stops: a still picture would look live, so the view goes
// empty and says so, as for a stream that does not open. The list stays to choose it again.
void TLiveFrm::MediaPlayerPlaybackFinished() {
    EmptyView();
    NoStreamLabel->show();
}

// Opens the list, with its arrow in step, so that another stream can be picked at once. The error
// text does not get this far: the callback in SetupPlayer drops it.
void TLiveFrm::MediaPlayerConnectionError() {
    StreamsPanel->show();
    SetArrowStyle(LiveMenuBtn, true);
}

void TLiveFrm::ClearComments() {
    QWidget* content = CommentVertScrollBox->widget();
    // findChildren returns a list of its own, so the bubbles can be deleted while it is walked.
    // The object name given in AddCommentToVSB is what marks them, and a bubble under another name
    // would stay behind.
    for (QFrame* bubble :
         content->findChildren<QFrame*>("CommentBubble", Qt::FindDirectChildrenOnly))
        delete bubble;
}

void TLiveFrm::GetComments(int ProdID, int Event) {
    AppObj->OpenLiveComments(ProdID, Event);
    ClearComments();
    platform::db::Dataset& comments = DoruMod->wLiveStreamComments;
    // Bubbles are appended in the order in which the dataset delivers the rows. Nothing is sorted
    // here, so having the oldest at the top depends on the order of the opened rows.
    for (comments.First(); !comments.Eof(); comments.Next())
        AddCommentToVSB(
            comments.FieldByName("Comment").AsString(), comments.FieldByName("UserName").AsString(),
            RegionalShortDateTime(comments.FieldByName("CommentDate").AsDateTime()).toStdString());
}

void TLiveFrm::AddCommentToVSB(const std::string& Comment, const std::string& UserName,
                               const std::string& Date) {
    QWidget* content = CommentVertScrollBox->widget();
    auto* bubble = new QFrame(content);
    bubble->setObjectName("CommentBubble");
    // The selector limits the style to the frame that bears this object name. QLabel is itself a
    // QFrame, so a rule for the class would also give the text inside its own background and
    // rounded corners.
    bubble->setStyleSheet(QString("#CommentBubble { background-color: %1; border-radius: 10px; }")
                              .arg(kBubbleColour));
    bubble->setMinimumHeight(50);
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(15, 0, 5, 0);
    // Wrapped inside the list's width, a long word included: the list never widens.
    auto* text = new TWrappedLabel(
        QString::fromStdString(CommentBubbleText(Comment, UserName, Date)), bubble);
    // Comments and user names are typed by other people; as plain text, any markup in them appears
    // as typed.
    text->setTextFormat(Qt::PlainText);
    text->setObjectName("CommentText");
    text->setWordWrap(true);
    inside->addWidget(text);
    content->layout()->addWidget(bubble);
}

void TLiveFrm::PostCommentButtonClick() {
    const std::string text = CommentEdit->text().toStdString();
    // Nothing is sent for an empty field or without a chosen stream. This also stops a second
    // Enter after a post, as the field has been cleared by then.
    if (text.empty() || !StreamChosen()) return;
    AniIndicator1->show();
    AniIndicator1->setEnabled(true);
    CommentEdit->clear();
    PostCommentButton->setEnabled(false);
    // Its destructor runs on every way out, including an exception from the post or the reload, so
    // the busy bar cannot stay up. It goes through OfferComments instead of simply enabling the
    // button, which keeps the button off if no stream is chosen by then.
    struct Restore {
        TLiveFrm* form;
        ~Restore() {
            form->OfferComments();
            form->AniIndicator1->hide();
            form->AniIndicator1->setEnabled(false);
        }
    } restore{this};
    AppObj->PostLiveComment(iCurrentStreamProdID, iCurrentStreamEvent, text);
    // The list is loaded again instead of adding the new text by hand, so the bubble shows the
    // stored comment with its name and date, along with anything others have posted meanwhile.
    GetComments(iCurrentStreamProdID, iCurrentStreamEvent);
}

void TLiveFrm::Panel1Resized() {
    // A panel of 300 gives an edit of 290, and at 10 or less the old width stays. The edit is in
    // no layout, so setting its width does not resize Panel1 and cause another round of this
    // handler.
    const int width = Panel1->width() - 10;
    if (width > 0) CommentEdit->setFixedWidth(width);
}

void TLiveFrm::JoinBtnClick() {
    // Runs first because it may change the event and producer that ShowRemoteStream is given
    // below.
    AppObj->JoinBroadcast();
    AppObj->Path = kLiveFrm;
    ShowRemoteStream(*this, AppObj->MyEvent, AppObj->MyProducerID);
}

void TLiveFrm::BackBtnClick() {
    ReturnFromVideo(*this, false);
}

void TLiveFrm::EventBtnClick() {
    // Like joining and opening the archives, this leaves the live screen's name in AppObj->Path
    // before handing over; BackBtnClick does not.
    AppObj->Path = kLiveFrm;
    HandOff(*this, kEventFrm);
}

void TLiveFrm::ArchivesBtnClick() {
    AppObj->Path = kLiveFrm;
    HandOff(*this, kVODFrm);
}

void TLiveFrm::StandingsButtonClick() {
    // Only shows or hides the panel. After FormShow has cleared the standings it opens empty, and
    // they are loaded when Refresh is pressed.
    StandingsPanel->setVisible(StandingsPanel->isHidden());
}

void TLiveFrm::RefreshStandingsBtnClick() {
    RunStandingsRefresh([this] {
        // When the check fails, the refresh ends before anything is loaded or shown, and the panel
        // stays as it was.
        if (!choosers_.CheckSelection()) return;
        // The three flags are tested independently, so an event that is both timed and judged
        // fills two views, which then share the height of the panel.
        if (AppObj->Timed) TimedStandings(*TimedStandingsView);
        if (AppObj->Games) GamesStandings();
        if (AppObj->Judged) JudgedStandings();
        // The grids are shown only after they have been filled, and the one whose flag is off is
        // hidden. The timed view has no line here because its builder shows it.
        GamesStandingsGrid->setVisible(AppObj->Games);
        JudgedStandingsGrid->setVisible(AppObj->Judged);
    });
}
