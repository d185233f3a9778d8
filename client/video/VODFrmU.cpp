#include "client/video/VODFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/ArchiveList.h"
#include "client/core/DoruModU.h"
#include "client/core/MediaHost.h"
#include "client/core/ScreenNames.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/view/AVView.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Formats.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/ScreenToolBar.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "client/video/BookmarkDescFrmU.h"
#include "client/video/VODRules.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FocusHook.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"
#include "platform/ui/WaitWithoutFreezing.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <QProxyStyle>

#include <algorithm>
#include <chrono>
#include <cmath>

TVODFrm* VODFrm = nullptr;

using platform::ui::GuardedSlot;

namespace {

constexpr int kTopBarHeight = 49;
constexpr int kControlPanelHeight = 48;
constexpr int kMarkerStripHeight = 32;  // room for the arrows, which lie 16 below the strip's top
constexpr int kCommentPanelHeight = 240;
constexpr int kCommentMaxLength = 135;
constexpr int kVolumeBarWidth = 30;
constexpr const char* kNoLengthHighlight =
    "This highlight would end where it begins: let the video play on, then mark its end.";
// The on-demand server sends a file's first picture before any sound: a probe of 1000 bytes
// ends inside that picture and the file plays without its sound track. The probe still ends
// after a tenth of a second of media (analyzeduration), so opening is no slower.
constexpr const char* kProbeSizeOption = "probesize=500000";

QPixmap ArrowPixmap() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(8, 0);
    path.lineTo(16, 16);
    path.lineTo(0, 16);
    path.closeSubpath();
    painter.fillPath(path, QColor(0xFF, 0xA5, 0x00));
    return pixmap;
}

int Seconds(double position) {
    return static_cast<int>(std::lround(position));
}

// A seek has landed once the player's position is this close to where it was sent (a key-frame
// seek lands at the picture before the target); after the limit the follower goes on regardless.
constexpr double kSeekLandedSeconds = 3.0;
constexpr auto kSeekLandingLimit = std::chrono::seconds(10);

class AbsoluteClickStyle : public QProxyStyle {
public:
    explicit AbsoluteClickStyle(QStyle* base) : QProxyStyle(base->name()) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        if (hint == SH_Slider_PageSetButtons) return Qt::NoButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

TVODFrm::TVODFrm() : TClosingForm("Archived Broadcasts"), Archives(kArchiveSlots) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Top bar: Back and the highlight panel at the left, the event's name, Event and comments.
    ScreenToolBar bar = MakeScreenToolBar(this, "", 150);
    TopLayout = bar.bar;
    TopLayout->setObjectName("TopLayout");
    TopLayout->setFixedHeight(kTopBarHeight);
    BackBtn = bar.back;
    EName_Lbl = bar.title;
    EName_Lbl->setObjectName("EName_Lbl");
    EName_Lbl->setStyleSheet("color: ghostwhite;");
    TopLayout->setStyleSheet({});
    QPalette brand = TopLayout->palette();
    brand.setColor(QPalette::Window, QColor(style::kBrandBackground));
    TopLayout->setPalette(brand);
    TopLayout->setAutoFillBackground(true);
    HighlightPanel = new QWidget(TopLayout);
    HighlightPanel->setObjectName("HighlightPanel");
    HighlightPanel->setFixedWidth(326);
    auto* highlightRow = new QHBoxLayout(HighlightPanel);
    highlightRow->setContentsMargins(0, 0, 0, 0);
    HighlightStopStartButton = MakeButton(HighlightPanel, "HighlightStopStartButton", "New", 30);
    PlayHighlightButton = MakeButton(HighlightPanel, "PlayHighlightButton", "Play", 30);
    HighlightsComboBox = new QComboBox(HighlightPanel);
    HighlightsComboBox->setObjectName("HighlightsComboBox");
    ElideItems(HighlightsComboBox);
    highlightRow->addWidget(HighlightStopStartButton);
    highlightRow->addWidget(PlayHighlightButton);
    highlightRow->addWidget(HighlightsComboBox, 1);
    HighlightStopStartButton->hide();  // as stored
    PlayHighlightButton->hide();
    HighlightPanel->hide();
    bar.left->insertWidget(1, HighlightPanel);
    EventBtn = MakeButton(TopLayout, "EventBtn", "Event", 30);
    EventBtn->setStyleSheet(
        "QPushButton { color: white; background-color: #1565c0; border-radius: 4px; padding: 0 "
        "10px; }");
    CommentButton =
        MakeToolButton(TopLayout, "CommentButton", QStyle::SP_ArrowDown, "Comments", 40);
    bar.right->addWidget(EventBtn);
    bar.right->addWidget(CommentButton);
    page->addWidget(TopLayout);

    // Media area: the view with the volume bar at its right, the control panel below it.
    MediaRectangle = new QWidget(this);
    MediaRectangle->setObjectName("MediaRectangle");
    MediaRectangle->setAttribute(Qt::WA_StyledBackground, true);
    MediaRectangle->setStyleSheet("#MediaRectangle { background-color: #070707; }");
    auto* media = new QVBoxLayout(MediaRectangle);
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(0);
    StreamsPanel = new QWidget(MediaRectangle);
    StreamsPanel->setObjectName("StreamsPanel");
    StreamsPanel->hide();
    AVView1 = new TAVView(MediaRectangle);
    AVView1->setObjectName("AVView1");
    AVView1->setMouseTracking(true);
    AVView1->SetConvertToPaintedSize(true);  // only painted: nothing reads its bitmap
    // The volume bar and the control panel lie over the picture, as children of the view: the
    // picture keeps its size when they show or hide, and the pointer on them is still on the view.
    VolumeTrackBar = new QSlider(Qt::Vertical, AVView1);
    VolumeTrackBar->setObjectName("VolumeTrackBar");
    VolumeTrackBar->setRange(0, 100);
    VolumeTrackBar->setValue(50);
    VolumeTrackBar->setFixedWidth(kVolumeBarWidth);
    VolumeTrackBar->setMouseTracking(true);
    media->addWidget(AVView1, 1);

    PlayerControlPanel = new QWidget(AVView1);
    PlayerControlPanel->setObjectName("PlayerControlPanel");
    PlayerControlPanel->setAttribute(Qt::WA_StyledBackground, true);
    PlayerControlPanel->setStyleSheet("#PlayerControlPanel { background-color: #e8e8e8; }");
    PlayerControlPanel->setFixedHeight(kControlPanelHeight + kMarkerStripHeight - 16);
    PlayerControlPanel->setMouseTracking(true);
    auto* controls = new QHBoxLayout(PlayerControlPanel);
    controls->setContentsMargins(4, 0, 4, 0);
    PlayButton =
        MakeToolButton(PlayerControlPanel, "PlayButton", QStyle::SP_MediaPause, "Play / Pause", 40);
    auto* barColumn = new QVBoxLayout;
    barColumn->setSpacing(0);
    PlayerTrackBar = new QSlider(Qt::Horizontal, PlayerControlPanel);
    PlayerTrackBar->setObjectName("PlayerTrackBar");
    PlayerTrackBar->setRange(0, 1000);
    PlayerTrackBar->setTracking(false);  // a drag seeks once, where it ends
    // A click moves the knob to the point clicked, not a page towards it.
    auto* absoluteClicks = new AbsoluteClickStyle(PlayerTrackBar->style());
    absoluteClicks->setParent(PlayerTrackBar);
    PlayerTrackBar->setStyle(absoluteClicks);
    PlayerTrackBar->setMouseTracking(true);
    MarkerRectanglePanel = new QWidget(PlayerControlPanel);
    MarkerRectanglePanel->setObjectName("MarkerRectanglePanel");
    MarkerRectanglePanel->setFixedHeight(kMarkerStripHeight);
    barColumn->addWidget(PlayerTrackBar);
    barColumn->addWidget(MarkerRectanglePanel);
    MasterBeginArrow = NewArrow();
    MasterBeginArrow->setParent(PlayerTrackBar);
    MasterBeginArrow->setObjectName("MasterBeginArrow");
    MasterBeginArrow->hide();
    BookmarkButton = MakeToolButton(PlayerControlPanel, "BookmarkButton",
                                    QStyle::SP_FileDialogContentsView, "Mark a highlight", 40);
    ImageButton = MakeToolButton(PlayerControlPanel, "ImageButton", QStyle::SP_DesktopIcon,
                                 "Take the highlight's picture here", 40);
    controls->addWidget(PlayButton);
    controls->addLayout(barColumn, 1);
    controls->addWidget(BookmarkButton);
    controls->addWidget(ImageButton);
    PlayerControlPanel->hide();
    VolumeTrackBar->hide();
    page->addWidget(MediaRectangle, 1);

    VodCombo = new QComboBox(this);
    ElideItems(VodCombo);
    VodCombo->setObjectName("VodCombo");
    VodCombo->setMinimumHeight(30);
    page->addWidget(VodCombo);
    NoArchivesNote = MakeEmptyNote(this, "NoArchivesNote");  // in the chooser's place
    NoArchivesNote->setMinimumHeight(30);
    page->addWidget(NoArchivesNote);

    // Comments: the edit and Post on top, the bubbles below.
    CommentPanel = new QWidget(this);
    CommentPanel->setObjectName("CommentPanel");
    CommentPanel->setFixedHeight(kCommentPanelHeight);
    auto* commentColumn = new QVBoxLayout(CommentPanel);
    commentColumn->setContentsMargins(0, 4, 0, 0);
    EnterCommentPanel = new QWidget(CommentPanel);
    EnterCommentPanel->setObjectName("EnterCommentPanel");
    auto* enterRow = new QHBoxLayout(EnterCommentPanel);
    enterRow->setContentsMargins(4, 0, 4, 0);
    CommentEdit = MakeEdit(EnterCommentPanel, "CommentEdit", 30, "Your comment");
    CommentEdit->setMaxLength(kCommentMaxLength);
    PostCommentButton = MakeButton(EnterCommentPanel, "PostCommentButton", "Post", 30);
    PostCommentButton->setFixedWidth(80);
    enterRow->addWidget(CommentEdit, 1);
    enterRow->addWidget(PostCommentButton);
    CommentVertScrollBox = new QScrollArea(CommentPanel);
    CommentVertScrollBox->setObjectName("CommentVertScrollBox");
    CommentVertScrollBox->setWidgetResizable(true);
    auto* content = new QWidget;
    comments_ = new QVBoxLayout(content);
    comments_->setContentsMargins(0, 0, 0, 0);
    comments_->setSpacing(0);
    comments_->addStretch(1);
    CommentVertScrollBox->setWidget(content);
    commentColumn->addWidget(EnterCommentPanel);
    commentColumn->addWidget(CommentVertScrollBox, 1);
    CommentPanel->hide();  // as stored
    page->addWidget(CommentPanel);

    AVPlayer1 = std::make_unique<TAVPlayer>();
    AVPlayer1->SetFrameDrop(false);
    AVPlayer1->SetVolume(1.0);
    AVPlayer1->SetClockType(clAudio);
    AVPlayer1->OnPlaybackFinished = [this](TAVPlayer*) { AVPlayer1PlaybackFinished(); };
    AVView1->SetPlayer(AVPlayer1.get());

    Timer1.SetInterval(5000);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.SetInterval(2000);
    Timer2.OnTimer = [this] { Timer2Timer(); };

    OnClick(BackBtn, [this] { BackBtnClick(); });
    OnClick(EventBtn, [this] { EventBtnClick(); });
    OnClick(CommentButton, [this] { CommentButtonClick(); });
    OnClick(PlayButton, [this] { PlayBtnClick(); });
    OnClick(BookmarkButton, [this] { BookmarkButtonClick(); });
    OnClick(HighlightStopStartButton, [this] { HighlightStopStartButtonClick(); });
    OnClick(ImageButton, [this] { ImageButtonClick(); });
    OnClick(PlayHighlightButton, [this] { PlayHighlightButtonClick(); });
    OnClick(PostCommentButton, [this] { PostCommentButtonClick(); });
    platform::ui::OnFocusIn(VodCombo, [this] { VodComboEnter(); });
    QObject::connect(VodCombo, qOverload<int>(&QComboBox::activated),
                     GuardedSlot([this] { VodComboChange(); }));
    QObject::connect(VolumeTrackBar, &QSlider::valueChanged,
                     GuardedSlot([this] { VolumeTrackBarChange(); }));
    QObject::connect(PlayerTrackBar, &QSlider::valueChanged,
                     GuardedSlot([this] { PlayerTrackBarChange(); }));
    QObject::connect(PlayerTrackBar, &QSlider::sliderMoved,
                     GuardedSlot([this] { PlayerTrackBarTracking(); }));

    for (QWidget* w : {static_cast<QWidget*>(AVView1), static_cast<QWidget*>(VolumeTrackBar),
                       PlayerControlPanel, static_cast<QWidget*>(PlayButton),
                       static_cast<QWidget*>(PlayerTrackBar), MarkerRectanglePanel,
                       static_cast<QWidget*>(BookmarkButton), static_cast<QWidget*>(ImageButton)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    PlaceControls();
    EnterCommentPanel->installEventFilter(this);
}

TVODFrm::~TVODFrm() {
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    AVPlayer1->OnPlaybackFinished = nullptr;
    AVView1->SetPlayer(nullptr);
    AVPlayer1.reset();
}

void TVODFrm::PlaceControls() {
    const int w = AVView1->width();
    const int h = AVView1->height();
    const int panel = PlayerControlPanel->height();
    PlayerControlPanel->setGeometry(0, std::max(0, h - panel), w, panel);
    VolumeTrackBar->setGeometry(std::max(0, w - kVolumeBarWidth), 0, kVolumeBarWidth,
                                std::max(0, h - panel));
    PlayerControlPanel->raise();
    VolumeTrackBar->raise();
}

QLabel* TVODFrm::NewArrow() {
    auto* arrow = new QLabel;
    arrow->setFixedSize(16, 16);
    arrow->setPixmap(ArrowPixmap());
    return arrow;
}

bool TVODFrm::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == EnterCommentPanel) {
        if (type == QEvent::Resize) platform::ui::Guard([this] { EnterCommentPanelResized(); });
        return false;
    }
    if (watched == PlayerTrackBar) {
        if (type == QEvent::Enter) PlayerTrackBarMouseEnter();
        if (type == QEvent::Leave) PlayerTrackBarMouseLeave();
        if (type == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            PlayerTrackBarMouseDown();
    }
    if (watched == AVView1 && type == QEvent::Resize) PlaceControls();
    if ((watched == PlayerControlPanel || watched == VolumeTrackBar) &&
        (type == QEvent::Enter || type == QEvent::Leave))
        pointerOnControls_ = type == QEvent::Enter;
    if (type == QEvent::MouseMove) platform::ui::Guard([this] { AVView1MouseMove(); });
    if (watched == AVView1 && type == QEvent::Leave)
        platform::ui::Guard([this] { AVView1MouseLeave(); });
    return false;
}

void TVODFrm::FormCreate() {
    AppObj->ReportElapsedTime("TVODFrm.FormCreate Begin");
    for (TArchive& slot : Archives) slot.fName.clear();
    FileList.clear();
    PlayCounter = 0;
    FUserDrag = false;
    FTracking = false;
    FMouse = false;
    TrackingWaitCount = 0;
    AppObj->ReportElapsedTime("TVODFrm.FormCreate End");
}

void TVODFrm::FormShow() {
    bIsPlayingHighlight = false;
    bIsHighlightStarted = false;
    bIsHighlightFinished = false;
    sHighlightName = "Test Highlight";
    EName_Lbl->setText(QString::fromStdString(AppObj->EName + " Archives"));
    BringToFront();
    EnterCommentPanelResized();
    iCurrentStreamProdID = AppObj->ProducerID;
    iCurrentStreamEvent = AppObj->Event;
    sCurrentStreamDirectory.clear();
    GetComments(iCurrentStreamProdID, iCurrentStreamEvent, sCurrentStreamDirectory);
    RefillChooser();
}

// The screen may come back for another event (after a pass purchase, say): the chooser lists the
// current event's archives, keeping the archive chosen when it is still among them.
void TVODFrm::RefillChooser() {
    const bool sameEvent = chooserProducer_ == AppObj->ProducerID && chooserEvent_ == AppObj->Event;
    if (!sameEvent) ForgetEarlierEvent();
    VodComboEnter();
}

// Nothing of another event's archive stays: neither its picture nor its file to play on, nor
// the rest of its play list.
void TVODFrm::ForgetEarlierEvent() {
    AVPlayer1->CloseMovie();
    FileList.clear();
    PlayCounter = 0;
    sCurrentStreamFile.clear();
    sCurrentFileName.clear();
    ClearMarkers();
    seekTarget_.reset();
    SetBarValue(0);
    SetBarMaximum(0);
    SetPlayButtonStyle("playtoolbutton");
}

void TVODFrm::ForgetAccount() {
    ForgetEarlierEvent();
    HighlightsComboBox->clear();  // the account's own highlights
    chooserProducer_ = -1;        // the next showing fills the chooser anew, nothing chosen
    chooserEvent_ = -1;
}

void TVODFrm::FormHide() {
    if (!AVPlayer1->Playing()) return;
    AVPlayer1->Pause();
    SetPlayButtonStyle("playtoolbutton");
}

void TVODFrm::FormVirtualKeyboardShown() {
    AVView1->setFixedHeight(100);
}
void TVODFrm::FormVirtualKeyboardHidden() {
    AVView1->setFixedHeight(191);
}

// ---- archives and their files ----

// Each focus reads the rows again. The chooser keeps its rows and its choice while they are still
// the event's (a file may be playing from the archive chosen): the rows are read before anything
// is cleared, an unchanged list is left as it is, and a changed one keeps the archive chosen.
void TVODFrm::VodComboEnter() {
    const auto choices = AppObj->ArchiveChoices();
    const bool sameEvent = chooserProducer_ == AppObj->ProducerID && chooserEvent_ == AppObj->Event;
    const std::size_t count = std::min(choices.size(), Archives.size());
    bool unchanged = sameEvent && static_cast<int>(count) == VodCombo->count();
    for (std::size_t j = 0; unchanged && j < count; ++j) {
        unchanged = Archives[j].fName == choices[j].RndName &&
                    VodCombo->itemText(static_cast<int>(j)).toStdString() == choices[j].text;
    }
    if (unchanged) {
        ShowChooserOrNote();
        return;
    }

    const int chosen = VodCombo->currentIndex();
    const std::string chosenArchive =
        sameEvent && chosen >= 0 && chosen < static_cast<int>(Archives.size())
            ? Archives[chosen].fName
            : std::string();
    for (TArchive& slot : Archives) slot.fName.clear();
    chooserProducer_ = AppObj->ProducerID;
    chooserEvent_ = AppObj->Event;
    VodCombo->clear();
    int keep = -1;
    for (std::size_t j = 0; j < count; ++j) {
        VodCombo->addItem(QString::fromStdString(choices[j].text));
        Archives[j].fName = choices[j].RndName;
        if (!chosenArchive.empty() && choices[j].RndName == chosenArchive)
            keep = static_cast<int>(j);
    }
    VodCombo->setCurrentIndex(keep);
    ShowChooserOrNote();
}

// An event without archives shows the line saying so where the chooser would be.
void TVODFrm::ShowChooserOrNote() {
    const bool none = VodCombo->count() == 0;
    ShowEmptyNote(NoArchivesNote, none ? QString("No archives for this event.") : QString());
    VodCombo->setVisible(!none);
}

void TVODFrm::VodComboChange() {
    const int i = VodCombo->currentIndex();
    if (i >= 0 && i < static_cast<int>(Archives.size())) {
        const std::string rnd = Archives[i].fName;
        // A host that is not a host is refused before anything is asked of any server.
        CheckedMediaHost(AppObj->Media_Host);
        // The request runs on a worker; the window repaints meanwhile, says what it waits for
        // and takes no input.
        const std::string address =
            AppObj->ArchiveFileListAddress(AppObj->ProducerID, AppObj->Event, rnd);
        const std::string caFile = DoruMod->Settings().caFile;
        const std::string answer = platform::ui::WaitWithoutFreezing(
            "Loading the archive's file list", [&] { return FetchArchiveList(address, caFile); });
        const auto names = FileListFromString(answer);
        // A name the server would join to its folder unchecked is refused before anything
        // changes, so the file playing now goes on.
        if (!names.empty()) VodAddress(AppObj->Media_Host, AppObj->Media_Port, names.front());
        GetFileListFromString(answer);
        PlayCounter = 0;
        iCurrentStreamProdID = AppObj->ProducerID;
        iCurrentStreamEvent = AppObj->Event;
        sCurrentStreamDirectory = rnd;
        if (!FileList.empty()) {
            sCurrentStreamFile = FileList.front();
            sCurrentFileName = FileList.front();
            OpenFile(FileList.front());
        }
    }
    AVPlayer1->SetVolume(VolumeTrackBar->value() / 100.0);
    SetBarMaximum(Seconds(AVPlayer1->Duration()));
    GetComments(iCurrentStreamProdID, iCurrentStreamEvent, sCurrentStreamDirectory);
    FillHighlightList();
    MarkHighlightsForStream(sCurrentStreamFile);
}

void TVODFrm::GetFileListFromString(const std::string& text) {
    FileList.clear();
    Split('|', text, FileList);
}

void TVODFrm::Split(char delimiter, const std::string& text, std::vector<std::string>& target) {
    if (delimiter == '|') {
        const auto names = FileListFromString(text);
        target.insert(target.end(), names.begin(), names.end());
        return;
    }
    std::string::size_type start = 0;
    if (text.empty()) return;
    for (auto at = text.find(delimiter); at != std::string::npos;
         at = text.find(delimiter, start)) {
        target.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    target.push_back(text.substr(start));
}

void TVODFrm::OpenFile(const std::string& name) {
    const std::string address = VodAddress(AppObj->Media_Host, AppObj->Media_Port, name);
    auto& options = AVPlayer1->Options();
    options.clear();
    options.emplace_back("analyzeduration=100000");
    options.emplace_back(kProbeSizeOption);
    options.emplace_back("sync=ext");
    // A file chosen while the player is paused (Play/Pause with nothing loaded, say) opens paused
    // on its first picture, the play button still showing Play.
    const bool paused = AVPlayer1->PausedOrStepping();
    AVPlayer1->OpenMovie(address, paused, true);
    SetPlayButtonStyle(paused ? "playtoolbutton" : "pausetoolbutton");
}

void TVODFrm::AVPlayer1PlaybackFinished() {
    const auto next = NextPlaylistIndex(PlayCounter, static_cast<int>(FileList.size()));
    ++PlayCounter;
    if (!next) return;
    sCurrentFileName = FileList[*next];
    sCurrentStreamFile = FileList[*next];
    OpenFile(sCurrentStreamFile);
    SetBarMaximum(Seconds(AVPlayer1->Duration()));
    FillHighlightList();
    MarkHighlightsForStream(sCurrentStreamFile);
}

// ---- player controls ----

std::string TVODFrm::PlayButtonStyle() const {
    return playButtonStyle_;
}

void TVODFrm::SetPlayButtonStyle(const std::string& style) {
    playButtonStyle_ = style;
    PlayButton->setIcon(PlayButton->style()->standardIcon(
        style == "playtoolbutton" ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
}

void TVODFrm::PlayBtnClick() {
    if (AVPlayer1->PausedOrStepping()) {
        AVPlayer1->Play();
        SetPlayButtonStyle("pausetoolbutton");
    } else {
        AVPlayer1->Pause();
        SetPlayButtonStyle("playtoolbutton");
    }
}

void TVODFrm::VolumeTrackBarChange() {
    if (TAVPlayer* player = AVView1->Player()) player->SetVolume(VolumeTrackBar->value() / 100.0);
}

void TVODFrm::AVView1MouseMove() {
    VolumeTrackBar->show();
    StreamsPanel->hide();
    PlayerControlPanel->show();
    Timer1.SetEnabled(false);
    Timer1.SetEnabled(true);
}

void TVODFrm::AVView1MouseLeave() {
    pointerOnControls_ = false;
    Timer1.SetEnabled(false);
    PlayerControlPanel->hide();
    VolumeTrackBar->hide();
}

void TVODFrm::Timer1Timer() {
    Timer1.SetEnabled(false);
    if (PlayerControlPanel->isVisible() && pointerOnControls_) {
        // Controls under the pointer stay usable.
    } else if (PlayerControlPanel->isVisible()) {
        PlayerControlPanel->hide();
        VolumeTrackBar->hide();
    } else {
        SetPlayButtonStyle(AVPlayer1->PausedOrStepping() ? "playtoolbutton" : "pausetoolbutton");
        VolumeTrackBar->show();
        PlayerControlPanel->show();
    }
    Timer1.SetEnabled(true);
    if (!Timer2.Enabled()) {
        ++TrackingWaitCount;
        if (TrackingWaitCount > 2) Timer2.SetEnabled(true);
    }
}

void TVODFrm::Timer2Timer() {
    if (!AVPlayer1->Playing()) return;
    if (seekTarget_) {
        // Until the seek lands the position is the one before it: it neither moves the knob back
        // nor ends a highlight that is about to start.
        const bool landed = std::abs(AVPlayer1->Position() - *seekTarget_) <= kSeekLandedSeconds;
        if (!landed && std::chrono::steady_clock::now() < seekSent_ + kSeekLandingLimit) return;
        seekTarget_.reset();
    }
    if (bIsPlayingHighlight && AVPlayer1->Position() > dHighlightEnd) {
        AVPlayer1->Pause();
        bIsPlayingHighlight = false;
    }
    if (!FMouse) SetBarValue(Seconds(AVPlayer1->Position()));
}

// The follower's own changes are marked so the change handler skips them, and the mark is taken
// back at once: a value the bar already had raises no change, and a mark left behind would
// swallow the user's next move.
void TVODFrm::SetBarValue(int value) {
    FUserDrag = true;
    PlayerTrackBar->setValue(value);
    FUserDrag = false;
}

void TVODFrm::SetBarMaximum(int maximum) {
    FUserDrag = true;
    PlayerTrackBar->setMaximum(maximum);
    FUserDrag = false;
}

void TVODFrm::PlayerTrackBarChange() {
    if (FUserDrag) {
        FUserDrag = false;
        return;
    }
    TrackingWaitCount = 0;
    SeekTo(PlayerTrackBar->value());
}

// The follower goes on at once and picks the knob up where the seek lands.
void TVODFrm::SeekTo(double position) {
    AVPlayer1->SetPosition(position);
    seekTarget_ = position;
    seekSent_ = std::chrono::steady_clock::now();
    Timer2.SetEnabled(false);
    Timer2.SetEnabled(true);
}

// A press on the bar is the user's move: it is not skipped (see SetBarValue).
void TVODFrm::PlayerTrackBarMouseDown() {}
void TVODFrm::PlayerTrackBarMouseEnter() {
    FMouse = true;
}
void TVODFrm::PlayerTrackBarMouseLeave() {
    FMouse = false;
}
void TVODFrm::PlayerTrackBarTracking() {
    FTracking = true;
}

// ---- highlights ----

void TVODFrm::MarkHighlightStep(bool drawMarkers) {
    if (!bIsHighlightStarted) {
        dHighlightBegin = AVPlayer1->Position();
        sHighlightFileName = sCurrentFileName;
        bIsHighlightStarted = true;
        HighlightStopStartButton->setText("Stop");
        if (drawMarkers) AddBeginMarker(dHighlightBegin);
    } else if (!bIsHighlightFinished && sHighlightFileName != sCurrentFileName) {
        // The file ended since the begin was marked: its end cannot be taken in the next file,
        // so the highlight begins again here.
        dHighlightBegin = AVPlayer1->Position();
        sHighlightFileName = sCurrentFileName;
        if (drawMarkers) AddBeginMarker(dHighlightBegin);
    } else if (!bIsHighlightFinished) {
        const double end = AVPlayer1->Position();
        if (!(end > dHighlightBegin)) {
            // A highlight of no length plays nothing: the end is asked for again.
            platform::ui::Dialogs::ShowMessage(kNoLengthHighlight);
            return;
        }
        dHighlightEnd = end;
        bIsHighlightFinished = true;
        HighlightStopStartButton->setText("Save");
        if (drawMarkers) AddEndMarker(dHighlightEnd);
    } else {
        platform::ui::CreateForm(BookmarkDescFrm);
        // A store that fails is reported and the dialog asked again, with the text typed, until
        // the highlight is stored or the dialog cancelled.
        while (BookmarkDescFrm->ShowModal() == platform::ui::DialogButton::OK) {
            sHighlightName = BookmarkDescFrm->Description();
            bool stored = false;
            platform::ui::Guard([&] {
                SaveNewHighlight();
                stored = true;
            });
            if (stored) break;
        }
        bIsHighlightStarted = false;
        bIsHighlightFinished = false;
        HighlightStopStartButton->setText("New");
    }
}

void TVODFrm::BookmarkButtonClick() {
    MarkHighlightStep(false);
}
void TVODFrm::HighlightStopStartButtonClick() {
    MarkHighlightStep(true);
}
void TVODFrm::ImageButtonClick() {
    dImageMarker = AVPlayer1->Position();
}

void TVODFrm::SaveNewHighlight() {
    Highlight h;
    h.VIDEONAME = sHighlightName;
    h.FILENAME = sHighlightFileName;  // the next file may have opened while the dialog was up
    h.STARTPOINTER = dHighlightBegin;
    h.ENDPOINTER = dHighlightEnd;
    h.IMAGEPOINTER = dImageMarker;
    AppObj->InsertHighlight(iCurrentStreamProdID, iCurrentStreamEvent, h);
}

void TVODFrm::LoadHighlight(const std::string& name) {
    for (const Highlight& h :
         AppObj->ViewerHighlights(iCurrentStreamProdID, iCurrentStreamEvent, sCurrentFileName)) {
        if (h.VIDEONAME != name) continue;
        dHighlightBegin = h.STARTPOINTER;
        dHighlightEnd = h.ENDPOINTER;
        dImageMarker = h.IMAGEPOINTER;
        return;
    }
}

void TVODFrm::FillHighlightList() {
    HighlightsComboBox->clear();
    for (const Highlight& h :
         AppObj->ViewerHighlights(iCurrentStreamProdID, iCurrentStreamEvent, sCurrentFileName))
        HighlightsComboBox->addItem(QString::fromStdString(h.VIDEONAME));
}

// Shows the file's highlights only: the markers of the file played before go.
void TVODFrm::MarkHighlightsForStream(const std::string& fileName) {
    ClearMarkers();
    for (const Highlight& h :
         AppObj->ViewerHighlights(iCurrentStreamProdID, iCurrentStreamEvent, fileName)) {
        AddBeginMarker(h.STARTPOINTER);
        AddEndMarker(h.ENDPOINTER);
    }
}

void TVODFrm::ClearMarkers() {
    for (QWidget* marker : markers_) delete marker;
    markers_.clear();
}

void TVODFrm::AddBeginMarker(double position) {
    const MarkerGeometry g =
        MarkerAt(position, MarkerScale(PlayerTrackBar->width(), PlayerTrackBar->maximum()));
    QLabel* arrow = NewArrow();
    arrow->setParent(MarkerRectanglePanel);
    arrow->move(static_cast<int>(std::lround(g.arrowX)), static_cast<int>(g.arrowY));
    arrow->show();
    markers_.push_back(arrow);
}

void TVODFrm::AddEndMarker(double position) {
    const MarkerGeometry g =
        MarkerAt(position, MarkerScale(PlayerTrackBar->width(), PlayerTrackBar->maximum()));
    auto* endBar = new QFrame(MarkerRectanglePanel);
    endBar->setAutoFillBackground(true);
    endBar->setStyleSheet("background-color: #e0e0e0;");
    endBar->setGeometry(static_cast<int>(std::lround(g.barX)), static_cast<int>(g.barY), 4, 16);
    endBar->show();
    markers_.push_back(endBar);
    QLabel* arrow = NewArrow();
    arrow->setParent(MarkerRectanglePanel);
    arrow->move(static_cast<int>(std::lround(g.arrowX)), static_cast<int>(g.arrowY));
    arrow->show();
    markers_.push_back(arrow);
}

void TVODFrm::PlayHighlightButtonClick() {
    if (HighlightsComboBox->currentIndex() < 0) return;
    LoadHighlight(HighlightsComboBox->currentText().toStdString());
    bIsPlayingHighlight = true;
    AVPlayer1->Pause();
    SeekTo(dHighlightBegin);
    AVPlayer1->Play();
}

// ---- comments ----

void TVODFrm::CommentButtonClick() {
    CommentPanel->setVisible(CommentPanel->isHidden());
}

void TVODFrm::EnterCommentPanelResized() {
    // A bound, not a fixed width: a fixed one would widen the row and so resize it again.
    const int width = EnterCommentPanel->width() - 90;
    if (width > 0) CommentEdit->setMaximumWidth(width);
}

void TVODFrm::GetComments(int32_t prodID, int32_t event, const std::string& directory) {
    (void)directory;  // the list holds the comments on all the event's archives
    AppObj->RefreshVODComments(prodID, event);
    while (comments_->count() > 1) {
        QLayoutItem* item = comments_->takeAt(0);
        delete item->widget();
        delete item;
    }
    platform::db::Dataset& rows = DoruMod->wVODComments;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        AddCommentToVSB(
            rows.FieldByName("Comment").AsString(), rows.FieldByName("UserName").AsString(),
            RegionalShortDateTime(rows.FieldByName("CommentDate").AsDateTime()).toStdString());
    }
}

void TVODFrm::AddCommentToVSB(const std::string& comment, const std::string& userName,
                              const std::string& date) {
    auto* bubble = new QFrame;
    bubble->setObjectName("CommentBubble");
    bubble->setStyleSheet("#CommentBubble { background-color: #ffe4c4; border-radius: 8px; }");
    bubble->setMinimumHeight(50);
    auto* inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(15, 4, 5, 4);
    // Wrapped inside the list's width, a long word included: the list never widens.
    auto* text = new TWrappedLabel(
        QString::fromStdString(comment + " - " + userName + " - " + date), bubble);
    text->setObjectName("CommentText");
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    inner->addWidget(text);
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(0, 5, 5, 0);
    margins->addWidget(bubble);
    comments_->insertWidget(comments_->count() - 1, holder);
}

void TVODFrm::PostCommentButtonClick() {
    const std::string text = CommentEdit->text().toStdString();
    if (text.empty()) return;
    CommentEdit->clear();
    PostCommentButton->setEnabled(false);
    struct Enable {
        QPushButton* button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{PostCommentButton};
    AppObj->InsertVODComment(iCurrentStreamProdID, iCurrentStreamEvent, text,
                             sCurrentStreamDirectory);
    GetComments(iCurrentStreamProdID, iCurrentStreamEvent, sCurrentStreamDirectory);
}

// ---- navigation ----

void TVODFrm::BackBtnClick() {
    ReturnFromVideo(*this, true);
}

void TVODFrm::EventBtnClick() {
    AppObj->Path = screen_names::kVODFrm;
    HandOff(*this, screen_names::kEventFrm);
}
