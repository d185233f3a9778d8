#pragma once
// Live broadcasts of the current event: the list of its streams, the chosen stream in the
// client's own player, its other cameras, the live comments on it, a standings panel, and Join,
// which ties the viewer's own stream to the event.

#include "client/player/engine/AVPlayer.h"
#include "client/screens/event/ClassRoundChoosers.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/ToolBarScreen.h"
#include "platform/ui/Timer.h"

#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QScrollArea;
class QSlider;
class QToolButton;
class QTreeWidget;
class TAVView;
class TDatasetGrid;

namespace platform::ui {
class TLayoutGrid;
}

// One camera of the stream being watched besides its default one; a long description ends in
// "...".
class TCameraBtn : public TElidedButton {
public:
    explicit TCameraBtn(QWidget* parent) : TElidedButton(parent) {}
    int CPos = 0;
    std::string IP;
};

class TLiveFrm : public TToolBarScreen {
public:
    TLiveFrm();
    ~TLiveFrm() override;

    // Tool bar
    QToolButton* JoinBtn = nullptr;
    QToolButton* LiveMenuBtn = nullptr;
    QToolButton* RefreshListBtn = nullptr;
    QToolButton* StandingsButton = nullptr;
    QToolButton* ArchivesBtn = nullptr;
    QToolButton* EventBtn = nullptr;

    // The stream list
    QWidget* StreamsPanel = nullptr;
    platform::ui::TLayoutGrid* StreamsGrid = nullptr;

    // The stream being watched
    QWidget* StreamingPanel = nullptr;
    QWidget* CameraLayout = nullptr;
    std::unique_ptr<TAVPlayer> MediaPlayer;
    TAVView* MediaPlayerControl = nullptr;
    QSlider* VolumeTrackBar = nullptr;
    QLabel* NoStreamLabel = nullptr;
    QLabel* ChooseStreamLabel = nullptr;  // several streams, none chosen yet
    QLabel* EName = nullptr;

    // Comments
    QWidget* CommentPanel = nullptr;
    QWidget* EnterCommentPanel = nullptr;
    QPushButton* PostCommentButton = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* CommentEdit = nullptr;
    QScrollArea* CommentVertScrollBox = nullptr;
    QListWidget* CommentListView = nullptr;

    // Standings panel
    QWidget* StandingsPanel = nullptr;
    QComboBox* StandClassCombo = nullptr;
    QComboBox* StandRoundCombo = nullptr;
    QPushButton* RefreshStandingsBtn = nullptr;
    QTreeWidget* TimedStandingsView = nullptr;
    TDatasetGrid* GamesStandingsGrid = nullptr;
    TDatasetGrid* JudgedStandingsGrid = nullptr;

    platform::ui::Timer Timer1;
    QProgressBar* AniIndicator1 = nullptr;

    // The stream opened last; its numbers key the comments. Producer 0: none (the list of the
    // event shown holds no stream opened before).
    int iCurrentStreamProdID = 0;
    int iCurrentStreamEvent = 0;
    bool StreamChosen() const { return iCurrentStreamProdID > 0; }

    // Handlers
    void FormVirtualKeyboardShown();
    void FormVirtualKeyboardHidden();
    void FieldBtnClick();
    void RefreshListBtnClick() { GetStreams(); }
    void LiveMenuBtnClick();
    void MediaPlayerControlClick();
    void VolumeTrackBarChange();
    void VolumeTrackBarEnter() { Timer1.SetEnabled(false); }
    void VolumeTrackBarExit() { Timer1.SetEnabled(true); }
    void Timer1Timer();
    void CameraClick(TCameraBtn* Sender);
    void PostCommentButtonClick();
    void Panel1Resized();
    void MediaPlayerConnectionError();
    void MediaPlayerPlaybackFinished();
    void JoinBtnClick();
    void BackBtnClick() override;
    void EventBtnClick();
    void ArchivesBtnClick();
    void StandingsButtonClick();
    void StandClassComboEnter() { choosers_.ClassComboEnter(); }
    void StandRoundComboEnter() { choosers_.RoundComboEnter(); }
    void RefreshStandingsBtnClick();

    // Methods
    void GetStreams();
    void ClearStandings();
    void GetComments(int ProdID, int Event);
    void AddCommentToVSB(const std::string& Comment, const std::string& UserName,
                         const std::string& Date);
    void NewCameraBtn(int Pos, const std::string& Name, const std::string& Caption,
                      const std::string& IP);
    // The camera buttons of the stream opened last.
    const std::vector<TCameraBtn*>& CameraButtons() const { return cameraButtons_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    // The next account meets the event's streams unchosen: nothing of the stream watched shows.
    void ForgetAccount() override;

private:
    void BuildToolBar();
    QWidget* BuildStreamsPanel();
    QWidget* BuildStreamingPanel();
    QWidget* BuildCommentPanel(QWidget* parent);
    QWidget* BuildStandingsPanel();
    void SetupPlayer();
    void OpenStreamRow();
    // Closes the player and empties the view: no picture of an earlier stream stays.
    void EmptyView();
    void ClearCameraButtons();
    // The stream opened last is not one of the list's (another event is shown): its picture, its
    // cameras and its comments go.
    bool ListHoldsChosenStream() const;
    void ForgetChosenStream();
    void ClearComments();
    // A comment is written only on a chosen stream.
    void OfferComments();

    ClassRoundChoosers choosers_;
    std::vector<TCameraBtn*> cameraButtons_;
};

extern TLiveFrm* LiveFrm;
