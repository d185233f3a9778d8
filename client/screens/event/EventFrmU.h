#pragma once
// Event hub: the current event's name, description and place, the favourite box, and one button
// per event screen. Which buttons are offered follows the event's flags, its dates and whether
// archived broadcasts exist; everything is recomputed on every showing from AppObj and the open
// wEvent row.

#include "client/screens/kit/ClosingForm.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QToolButton;
class QWidget;

class TEventFrm : public TClosingForm {
public:
    TEventFrm();

    // Tool bar
    QToolButton* BackBtn = nullptr;
    QLabel* EName = nullptr;
    QToolButton* BroadcastBtn = nullptr;  // "Live"
    QToolButton* MenuBtn = nullptr;       // stored hidden: the side menu is never shown

    // Information panel
    QCheckBox* FavoriteCk = nullptr;
    QTextEdit* EventMemo = nullptr;
    QLabel* CityLbl = nullptr;
    QLabel* StateLbl = nullptr;

    // Button column
    QScrollArea* Layout1Scroll = nullptr;
    QWidget* Layout1 = nullptr;  // the column inside the scroll area
    QFrame* Panel1 = nullptr;
    QPushButton* RegistrationBtn = nullptr;
    QFrame* StandingsPanel = nullptr;
    QPushButton* StandingsBtn = nullptr;
    QFrame* DrawsPanel = nullptr;
    QPushButton* DrawBtn = nullptr;
    QFrame* LiveStreamsPanel = nullptr;
    QPushButton* LiveStreamsBtn = nullptr;
    QFrame* ResultsPanel = nullptr;
    QPushButton* ResultsBtn = nullptr;
    QFrame* DragsPanel = nullptr;
    QPushButton* DragBtn = nullptr;
    QFrame* ArchivesPanel = nullptr;
    QPushButton* ArchivesBtn = nullptr;
    QFrame* WhosComingPanel = nullptr;
    QPushButton* WhosComingBtn = nullptr;
    QFrame* SchedulePanel = nullptr;
    QPushButton* ScheduleBtn = nullptr;
    QFrame* ProducerInfoPanel = nullptr;
    QPushButton* ProducerInfoBtn = nullptr;
    QFrame* PoliciesPanel = nullptr;
    QPushButton* PoliciesButton = nullptr;

    // Side menu (stored hidden)
    QFrame* Layout2 = nullptr;
    QPushButton* MenuWhosComingBtn = nullptr;
    QPushButton* MenuRegistrationBtn = nullptr;
    QPushButton* MenuScheduleBtn = nullptr;
    QPushButton* MenuProducerInfoBtn = nullptr;
    QPushButton* MenuDrawsBtn = nullptr;
    QPushButton* MenuDragBtn = nullptr;
    QPushButton* MenuStandingsBtn = nullptr;
    QPushButton* MenuResultsBtn = nullptr;
    QPushButton* MenuArchivesBtn = nullptr;
    QPushButton* MenuLiveStreamsBtn = nullptr;
    QPushButton* HighlightsButton = nullptr;

    // Shows ArchivesPanel exactly when the producer has an archived recording of the event number.
    void CheckArchives();
    void FavoriteCkChange();
    void BackBtnClick();
    void MenuBtnClick();

    void BroadcastBtnClick();
    void LiveStreamsBtnClick();
    void ArchivesBtnClick();
    void RegistrationBtnClick();
    void ResultsBtnClick();
    void StandingsBtnClick();
    void DragBtnClick();
    void DrawBtnClick();
    void WhosComingBtnClick();
    void ScheduleBtnClick();
    void ProducerInfoBtnClick();
    void PoliciesButtonClick();
    void HighlightsButtonClick();

protected:
    void FormShow() override;

private:
    QWidget* BuildToolBar();
    QWidget* BuildInfoPanel();
    QWidget* BuildColumn();
    QFrame* BuildSideMenu();
    void WireHandlers();
    void SetFavoriteBox();
    void ShowEventTexts();
    void OfferPanels();
};

extern TEventFrm* EventFrm;
