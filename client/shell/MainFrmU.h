#pragma once
// Main screen: where a signed-in user lands. The event search with its search profile; the
// found events are listed in the tile area. Every profile control writes its own wNames column
// as soon as the user changes it; a search runs on every showing and from Refresh.

#include "client/screens/kit/ClosingForm.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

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
class TFetchDataThread;
class TTileLayout;
class TTileWidgets;
class TEventImageBlock;

class TMainFrm : public TClosingForm {
public:
    TMainFrm();
    ~TMainFrm() override;  // stops the picture thread

    // Top strip
    QToolButton* MasterBtn = nullptr;
    QLabel* ImageViewer1 = nullptr;
    // Menu panel, top to bottom, then the two at its bottom edge
    QFrame* MasterPanel = nullptr;
    QPushButton* AccountBtn = nullptr;
    QPushButton* LedgerBtn = nullptr;
    QPushButton* ChildrenBtn = nullptr;
    QPushButton* AnimalsBtn = nullptr;
    QPushButton* TeamsButton = nullptr;
    QPushButton* MembershipsBtn = nullptr;
    QPushButton* MyEventsBtn = nullptr;
    QPushButton* LogOffBtn = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* AboutDeviceBtn = nullptr;

    QTabWidget* EventsControl = nullptr;
    QWidget* EventsTab = nullptr;
    QWidget* FavoritesTab = nullptr;
    // Favorites tab: one row per favourite (date, name); a click on a row opens its event.
    QTableWidget* FavControlsGrid = nullptr;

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

    // Tile area: one tile record per found event, widgets for the rows in and near the view
    // (MainFrmU_Tiles.cpp, EventTiles.h).
    QScrollArea* EventContainer = nullptr;
    QWidget* EventTilesHost = nullptr;           // the scroll box's content, parent of the tiles
    QLabel* NoEventsNote = nullptr;              // in the tiles' place when a search finds none
    TTileLayout* TemplatePictureItem = nullptr;  // stored hidden on the Events tab
    TFetchDataThread* LoadPictureThread = nullptr;
    float DefaultWidth = 0;  // one tile slot, set by the layout step
    float DefaultHeight = 0;

    void BuildEventTiles();
    void ClearEventTiles();
    void EventContainerResize();
    // Gives the rows in and near the view their widgets; run on every scroll.
    void BindTilesInView();
    // Tile widgets that exist just now; bounded by the view, not by the rows.
    int TileWidgetCount() const;
    void StartPictureThread();
    void StopPictureThread();
    bool PictureThreadRunning() const;
    // On the picture thread.
    void LoadVisiblePictures();
    bool RefreshCurrentPage();
    bool DownloadImage(const std::string& address, std::vector<unsigned char>& stream);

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

    // Menu and hand-offs (MainFrmMenu.cpp)
    void MasterBtnClick();
    void AccountBtnClick();
    void LedgerBtnClick();
    void ChildrenBtnClick();
    void AnimalsBtnClick();
    void TeamsButtonClick();
    void MembershipsBtnClick();
    void MyEventsBtnClick();
    void LogOffBtnClick();
    void UpdateBtnClick();
    void AboutDeviceBtnClick();
    // row: the tile's index, which is its row in the search result.
    void EventItemClick(int row);
    // Opens the event of the current wEvents row.
    void SelEventBtnClick();
    void FavoritesTabClick();
    // row: the clicked row of the favourites list.
    void FavoritesBtnClick(int row);
    // Bound to no control.
    void BannerBtnClick();
    void BannerBtnTap();
    void MainMnuListAccountMnuClick();
    void MainMnuListAccountMnuTap();
    void LogoffMnuClick();
    void AccountBtnTap();
    void AnimalsBtnTap();
    void ChildrenBtnTap();
    void LedgerBtnTap();
    void MembershipsBtnTap();
    void LogOffBtnTap();

protected:
    void FormShow() override;
    void FormClose() override;  // stops the picture thread before the data module closes
    // The drop-downs' choices were the account's: the next one starts from its own profile.
    void ForgetAccount() override;

private:
    QWidget* BuildTopStrip();
    QWidget* BuildEventsTab();
    QFrame* BuildProfilePanel(QWidget* parent);
    void WireHandlers();
    void SetProfileControls();
    void RunSearch();
    // What the picture thread reads of the container: set while no thread runs, the scroll
    // offset kept current by the scroll bar.
    float PictureContainerHeight = 0;
    std::atomic<int> PictureScrollOffset{0};
    std::string PictureCaFile;
    std::unique_ptr<TTileWidgets> TileWidgets;
    void PlaceTile(TEventImageBlock& tile, int row) const;
    // MainFrmMenu.cpp
    void BuildMenuPanel();
    void BuildFavoritesTab();
    void OpenLoadedEvent();
    void ShowFavorites();
};

extern TMainFrm* MainFrm;
