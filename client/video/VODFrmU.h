#pragma once
// Archived broadcasts of the current event: the archive chooser, the archive's files played one
// after another from the streaming server's on-demand application, the comments on the event's
// archives and the viewer's highlights (begin, end and picture position in a file).

#include "client/core/ArchiveRows.h"
#include "client/screens/kit/ClosingForm.h"
#include "platform/ui/Timer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TAVPlayer;
class TAVView;

// One slot of the archive chooser: the RndName of the archive of the same item.
class TArchive {
public:
    std::string fName;
};

class TVODFrm : public TClosingForm {
public:
    TVODFrm();
    ~TVODFrm() override;

    static constexpr int kArchiveSlots = 1000;

    // Top bar
    QWidget* TopLayout = nullptr;
    QToolButton* BackBtn = nullptr;
    QWidget* HighlightPanel = nullptr;
    QPushButton* HighlightStopStartButton = nullptr;
    QPushButton* PlayHighlightButton = nullptr;
    QComboBox* HighlightsComboBox = nullptr;
    QLabel* EName_Lbl = nullptr;
    QPushButton* EventBtn = nullptr;
    QToolButton* CommentButton = nullptr;
    // Media area
    QWidget* MediaRectangle = nullptr;
    QWidget* StreamsPanel = nullptr;  // empty, stored hidden
    TAVView* AVView1 = nullptr;
    QSlider* VolumeTrackBar = nullptr;
    QWidget* PlayerControlPanel = nullptr;
    QToolButton* PlayButton = nullptr;
    QSlider* PlayerTrackBar = nullptr;
    QWidget* MarkerRectanglePanel = nullptr;
    QToolButton* BookmarkButton = nullptr;
    QToolButton* ImageButton = nullptr;
    QLabel* MasterBeginArrow = nullptr;
    QComboBox* VodCombo = nullptr;
    QLabel* NoArchivesNote = nullptr;  // in the chooser's place when the event has none
    // Comments
    QWidget* CommentPanel = nullptr;
    QWidget* EnterCommentPanel = nullptr;
    QLineEdit* CommentEdit = nullptr;
    QPushButton* PostCommentButton = nullptr;
    QScrollArea* CommentVertScrollBox = nullptr;

    std::unique_ptr<TAVPlayer> AVPlayer1;
    platform::ui::Timer Timer1;  // control panel, 5 s
    platform::ui::Timer Timer2;  // position follower, 2 s

    int32_t iCurrentStreamProdID = 0;
    int32_t iCurrentStreamEvent = 0;
    std::string sCurrentStreamDirectory;
    std::string sCurrentStreamFile;
    std::string sCurrentFileName;
    double dHighlightBegin = 0;
    double dHighlightEnd = 0;
    double dImageMarker = 0;
    std::string sHighlightName;
    std::string sHighlightFileName;  // the file playing at the highlight's first press
    bool FUserDrag = false;
    bool FMouse = false;
    bool FTracking = false;
    int TrackingWaitCount = 0;
    bool bIsPlayingHighlight = false;
    bool bIsHighlightStarted = false;
    bool bIsHighlightFinished = false;

    // The chooser's slots and the current archive's files in play order, with the index playing.
    std::vector<TArchive> Archives;
    std::vector<std::string> FileList;
    int PlayCounter = 0;

    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void FormVirtualKeyboardShown();
    void FormVirtualKeyboardHidden();

    void VodComboEnter();
    void VodComboChange();
    void AVPlayer1PlaybackFinished();
    void PlayBtnClick();
    void VolumeTrackBarChange();
    void AVView1MouseMove();
    void AVView1MouseLeave();
    void Timer1Timer();
    void Timer2Timer();
    void PlayerTrackBarChange();
    void PlayerTrackBarMouseDown();
    void PlayerTrackBarMouseEnter();
    void PlayerTrackBarMouseLeave();
    void PlayerTrackBarTracking();
    void BookmarkButtonClick();
    void HighlightStopStartButtonClick();
    void ImageButtonClick();
    void PlayHighlightButtonClick();
    void CommentButtonClick();
    void EnterCommentPanelResized();
    void PostCommentButtonClick();
    void BackBtnClick();
    void EventBtnClick();

    void GetComments(int32_t prodID, int32_t event, const std::string& directory);
    void AddCommentToVSB(const std::string& comment, const std::string& userName,
                         const std::string& date);
    void GetFileListFromString(const std::string& text);
    static void Split(char delimiter, const std::string& text, std::vector<std::string>& target);
    void MarkHighlightsForStream(const std::string& fileName);
    void SaveNewHighlight();

    // The style the play button shows: "pausetoolbutton" while playing, "playtoolbutton" paused.
    std::string PlayButtonStyle() const;
    // Number of markers under the position bar, and their widgets (arrows and end bars).
    const std::vector<QWidget*>& Markers() const { return markers_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The next account meets the archives unchosen: nothing of the archive watched stays.
    void ForgetAccount() override;

private:
    void LoadHighlight(const std::string& name);
    void FillHighlightList();
    void AddBeginMarker(double position);
    void AddEndMarker(double position);
    void ClearMarkers();
    // Marks one step of a highlight (begin, end, then the description dialog); true when the
    // step taken was the begin or the end (not the dialog).
    void MarkHighlightStep(bool drawMarkers);
    // Clears Options, adds the three open options and opens the file blocking.
    void OpenFile(const std::string& name);
    // The bar's value or maximum changed by the program, not by the user: no seek follows.
    void SetBarValue(int value);
    void SetBarMaximum(int maximum);
    void SetPlayButtonStyle(const std::string& style);
    // Sends a seek and lets the follower go on once it has landed.
    void SeekTo(double position);
    // Lays the control panel along the view's bottom and the volume bar along its right.
    void PlaceControls();
    void RefillChooser();
    void ShowChooserOrNote();
    void ForgetEarlierEvent();
    QLabel* NewArrow();

    QVBoxLayout* comments_ = nullptr;
    std::vector<QWidget*> markers_;
    std::optional<double> seekTarget_;  // a seek sent that has not landed yet
    std::chrono::steady_clock::time_point seekSent_;
    bool pointerOnControls_ = false;
    int32_t chooserProducer_ = -1;  // the event the chooser was filled for
    int32_t chooserEvent_ = -1;
    std::string playButtonStyle_ = "pausetoolbutton";
};

extern TVODFrm* VODFrm;
