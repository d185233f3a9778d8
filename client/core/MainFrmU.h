#pragma once
// Main screen: where a signed-in user lands. The event search with its search profile; the
// found events are listed in the tile area. Every profile control writes its own wNames column
// as soon as the user changes it; a search runs on every showing and from Refresh.

#include "client/core/ClosingForm.h"

#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

class TMainFrm : public TClosingForm {
public:
    TMainFrm();

    // Top strip
    QToolButton* MasterBtn = nullptr;
    QLabel* ImageViewer1 = nullptr;
    // Menu panel (its buttons come with the menu)
    QFrame* MasterPanel = nullptr;

    QTabWidget* EventsControl = nullptr;
    QWidget* EventsTab = nullptr;
    QWidget* FavoritesTab = nullptr;

    // Events tab: tool bar
    QLineEdit* EventLookupFld = nullptr;
    QToolButton* EventLookupBtn = nullptr;
    QToolButton* ProfileButton = nullptr;

    // Search-profile panel
    QFrame* Panel2 = nullptr;
    QFrame* LocationPanel = nullptr;
    QCheckBox* LocationCk = nullptr;
    QLineEdit* CityEdit = nullptr;
    QLineEdit* StateEdit = nullptr;
    QFrame* CategoryPanel = nullptr;
    QCheckBox* CategoryCk = nullptr;
    QComboBox* ECategoryCombo = nullptr;
    QComboBox* ETypeCombo = nullptr;
    QFrame* AssociationPanel = nullptr;  // stored hidden; nothing shows it
    QCheckBox* AssociationCk = nullptr;
    QComboBox* AssocCombo = nullptr;
    QPushButton* SearchHideButton = nullptr;

    // Tile area; until the tiles exist it lists the rows of wEvents.
    QScrollArea* EventContainer = nullptr;
    QTableWidget* EventList = nullptr;

    void EventLookupBtnClick();
    void ProfileButtonClick();
    void CategoryCkChange();
    void LocationCkChange();
    void AssociationCkChange();
    void CityEditChange();
    void StateEditChange();
    void ECategoryComboEnter();
    void ECategoryComboChange();
    void ETypeComboEnter();
    void ETypeComboChange();
    void AssocComboEnter();
    void AssocComboChange();

protected:
    void FormShow() override;

private:
    QWidget* BuildTopStrip();
    QWidget* BuildEventsTab();
    QFrame* BuildProfilePanel(QWidget* parent);
    void WireHandlers();
    void SetProfileControls();
    void RunSearch();
    void RebuildTiles();
};

extern TMainFrm* MainFrm;
