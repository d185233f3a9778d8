// Main screen: what leads away from it. The side menu with one button per account screen, the
// choice of an event tile or a favourite (with the pay-to-watch gate), the favourites list,
// log-off and the Update command. Every hand-off creates its screen on first use, hides the main
// screen and shows the target; most of them first remember the main screen in Path.

#include "client/shell/MainFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventKey.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/Formats.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"
#include "client/shell/EventTiles.h"
#include "client/shell/LogonFrmU.h"
#include "platform/db/Dataset.h"
#include "platform/ui/FormFactory.h"
#include "platform/ui/Guard.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>
#include <functional>
#include <string>

using platform::db::Dataset;
using platform::ui::GuardedSlot;
using namespace screen_names;

namespace {

constexpr int kMenuButtonHeight = style::kMenuEntryHeight;
constexpr int kMembershipsButtonHeight = 41;
constexpr int kFavDateWidth = 89;
constexpr int kFavRowHeight = 40;

// The tile with this index, or none when the list has no such tile.
const TEventImageBlock* Tile(int index) {
    if (index < 0 || static_cast<size_t>(index) >= EventImageBlocks.size()) return nullptr;
    return EventImageBlocks[static_cast<size_t>(index)].get();
}

QString DateText(platform::db::Field field) {
    return field.IsNull() ? QString() : RegionalShortDate(field.AsDate());
}

}  // namespace

// --- building -----------------------------------------------------------------------------------

void TMainFrm::BuildMenuPanel() {
    auto* column = qobject_cast<QVBoxLayout*>(MasterPanel->layout());
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(2);
    MasterPanel->setAttribute(Qt::WA_StyledBackground, true);
    MasterPanel->setStyleSheet(
        QString("#MasterPanel { background-color: %1; }").arg(style::kMenuBackground));

    AccountBtn = MakeMenuEntry(MasterPanel, "AccountBtn", "Account", kMenuButtonHeight);
    LedgerBtn = MakeMenuEntry(MasterPanel, "LedgerBtn", "Ledger", kMenuButtonHeight);
    ChildrenBtn = MakeMenuEntry(MasterPanel, "ChildrenBtn", "Children", kMenuButtonHeight);
    AnimalsBtn = MakeMenuEntry(MasterPanel, "AnimalsBtn", "Animals", kMenuButtonHeight);
    TeamsButton = MakeMenuEntry(MasterPanel, "TeamsButton", "Teams", kMenuButtonHeight);
    MembershipsBtn =
        MakeMenuEntry(MasterPanel, "MembershipsBtn", "Memberships", kMembershipsButtonHeight);
    MyEventsBtn = MakeMenuEntry(MasterPanel, "MyEventsBtn", "My Events", kMenuButtonHeight);
    LogOffBtn = MakeMenuEntry(MasterPanel, "LogOffBtn", "Log Off", kMenuButtonHeight);
    UpdateBtn = MakeMenuEntry(MasterPanel, "UpdateBtn", "Update", kMenuButtonHeight);
    AboutDeviceBtn =
        MakeMenuEntry(MasterPanel, "AboutDeviceBtn", "About Device", kMenuButtonHeight);

    for (QPushButton* button : {AccountBtn, LedgerBtn, ChildrenBtn, AnimalsBtn, TeamsButton,
                                MembershipsBtn, MyEventsBtn, LogOffBtn}) {
        column->addWidget(button);
    }
    column->addStretch(1);
    column->addWidget(UpdateBtn);
    column->addWidget(AboutDeviceBtn);

    OnClick(MasterBtn, [this] { MasterBtnClick(); });
    OnClick(AccountBtn, [this] { AccountBtnClick(); });
    OnClick(LedgerBtn, [this] { LedgerBtnClick(); });
    OnClick(ChildrenBtn, [this] { ChildrenBtnClick(); });
    OnClick(AnimalsBtn, [this] { AnimalsBtnClick(); });
    OnClick(TeamsButton, [this] { TeamsButtonClick(); });
    OnClick(MembershipsBtn, [this] { MembershipsBtnClick(); });
    OnClick(MyEventsBtn, [this] { MyEventsBtnClick(); });
    OnClick(LogOffBtn, [this] { LogOffBtnClick(); });
    OnClick(UpdateBtn, [this] { UpdateBtnClick(); });
    OnClick(AboutDeviceBtn, [this] { AboutDeviceBtnClick(); });
}

void TMainFrm::BuildFavoritesTab() {
    FavControlsGrid = new QTableWidget(0, 2, FavoritesTab);
    FavControlsGrid->setObjectName("FavControlsGrid");
    FavControlsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FavControlsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FavControlsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FavControlsGrid->setAlternatingRowColors(true);
    FavControlsGrid->setShowGrid(false);
    FavControlsGrid->horizontalHeader()->hide();
    FavControlsGrid->verticalHeader()->hide();
    FavControlsGrid->verticalHeader()->setDefaultSectionSize(kFavRowHeight);
    FavControlsGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    FavControlsGrid->horizontalHeader()->resizeSection(0, kFavDateWidth);
    FavControlsGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    FavControlsGrid->setStyleSheet(
        QString("QTableWidget { color: %1; } ").arg(style::kLinkColour) +
        "QTableWidget::item:selected { background-color: yellow; color: black; }");

    auto* layout = new QVBoxLayout(FavoritesTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FavControlsGrid);

    // A click on any part of a row opens its favourite.
    QObject::connect(FavControlsGrid, &QTableWidget::cellClicked,
                     GuardedSlot(std::function<void(int, int)>(
                         [this](int row, int) { FavoritesBtnClick(row); })));
    // Every click on the tab reloads the list, also on the tab already shown.
    QObject::connect(EventsControl->tabBar(), &QTabBar::tabBarClicked,
                     GuardedSlot(std::function<void(int)>([this](int index) {
                         if (EventsControl->widget(index) == FavoritesTab) FavoritesTabClick();
                     })));
}

// --- menu ---------------------------------------------------------------------------------------

void TMainFrm::MasterBtnClick() {
    if (!MasterPanel->isHidden()) {
        MasterPanel->hide();
        EventsControl->show();
    } else {
        MasterPanel->show();
        EventsControl->hide();
    }
}

void TMainFrm::AccountBtnClick() {
    AppObj->Path = kMainFrm;
    HandOff(*this, kAccountFrm);
}

void TMainFrm::LedgerBtnClick() {
    AppObj->Path = kMainFrm;
    HandOff(*this, kLedgerFrm);
}

void TMainFrm::ChildrenBtnClick() {
    AppObj->Path = kMainFrm;
    HandOff(*this, kChildrenFrm);
}

void TMainFrm::AnimalsBtnClick() {
    AppObj->Path = kMainFrm;
    HandOff(*this, kAnimalsFrm);
}

// The team and own-event screens return to the main screen without reading Path.
void TMainFrm::TeamsButtonClick() {
    HandOff(*this, kTeamsFrm);
}

void TMainFrm::MembershipsBtnClick() {
    AppObj->Path = kMainFrm;
    HandOff(*this, kMembershipsFrm);
}

void TMainFrm::MyEventsBtnClick() {
    HandOff(*this, kMyEventsFrm);
}

void TMainFrm::AboutDeviceBtnClick() {
    AppObj->Path = kMainFrm;
    HandOff(*this, kDeviceInfoFrm);
}

// Loads the update server's block (replacing the current producer's), then hands over to the
// updater, which ends the client or reports why it cannot.
void TMainFrm::UpdateBtnClick() {
    AppObj->GetBlock(1);
    AppObj->DownloadUpdate();
}

// --- choosing an event --------------------------------------------------------------------------

void TMainFrm::EventItemClick(int row) {
    // The key comes from the tile, not from wEvents: a click whose event could not be opened
    // leaves wEvents on that one event while the tiles still show the whole search.
    const TEventImageBlock* tile = Tile(row);
    if (tile == nullptr) return;
    AppObj->LoadEventRow(tile->ProducerID, tile->EventID, tile->Association);
    SelEventBtnClick();
}

void TMainFrm::SelEventBtnClick() {
    Dataset& events = DoruMod->wEvents;
    if (!events.Active() || events.IsEmpty()) return;  // the event is gone: nothing to open
    AppObj->Path = kMainFrm;
    TakeEventKey(events, *AppObj);
    if (!AppObj->GetEvent()) return;
    OpenLoadedEvent();
}

// The pay-to-watch gate: an event that charges for watching opens the pay-to-watch screen until
// the account has bought its pass; every other event opens the hub. The purchase is counted
// before the main screen goes, so a failing count leaves the main screen shown.
void TMainFrm::OpenLoadedEvent() {
    const bool mustBuy = AppObj->PayWatch && AppObj->PassPurchaseLines() == 0;
    if (mustBuy) {
        HandOff(*this, kPayWatchFrm);
    } else {
        HandOff(*this, kEventFrm);
    }
}

// --- favourites ---------------------------------------------------------------------------------

void TMainFrm::FavoritesTabClick() {
    if (!AppObj->RefreshFavorites()) return;  // not connected: the list keeps what it showed
    ShowFavorites();
}

// One row per favourite, in the dataset's order; a closed dataset shows none.
void TMainFrm::ShowFavorites() {
    Dataset& favorites = DoruMod->wFavorites;
    FavControlsGrid->setRowCount(0);
    if (!favorites.Active()) return;
    FavControlsGrid->setRowCount(favorites.RecordCount());
    int row = 0;
    for (favorites.First(); !favorites.Eof(); favorites.Next(), ++row) {
        auto* date = new QTableWidgetItem(DateText(favorites.FieldByName("BDATE")));
        date->setTextAlignment(Qt::AlignCenter);
        FavControlsGrid->setItem(row, 0, date);
        FavControlsGrid->setItem(row, 1,
                                 new QTableWidgetItem(QString::fromStdString(
                                     favorites.FieldByName("ENAME").AsString())));
    }
    favorites.First();
}

// The same gate as a tile: a favourite that charges for watching is no way around the purchase.
// A reconnection closed the list's rows: they are read again, and the click opens the event only
// when the row still names the event clicked.
void TMainFrm::FavoritesBtnClick(int row) {
    Dataset& favorites = DoruMod->wFavorites;
    if (!favorites.Active()) {
        const QTableWidgetItem* clicked = FavControlsGrid->item(row, 1);
        const QString name = clicked != nullptr ? clicked->text() : QString();
        if (!AppObj->RefreshFavorites()) return;
        ShowFavorites();
        const QTableWidgetItem* now = FavControlsGrid->item(row, 1);
        if (now == nullptr || now->text() != name) return;
    }
    if (!favorites.Active() || row < 0 || row >= favorites.RecordCount()) return;
    favorites.MoveTo(row);
    AppObj->Path = kMainFrm;
    TakeEventKey(favorites, *AppObj);
    if (!AppObj->GetEvent()) return;
    OpenLoadedEvent();
}

// --- log-off ------------------------------------------------------------------------------------

// Forgets the whole account, not only its name and address, so the next account starts clean.
// The settings file stays as it is: the next start may still sign in on its own.
void TMainFrm::LogOffBtnClick() {
    platform::ui::CreateForm(LogonFrm);
    AppObj->Path = kMainFrm;
    AppObj->LoggedIn = false;
    Hide();
    LogonFrm->StayLoggedinCk->setChecked(false);
    AppObj->StayLoggedIn = false;
    AppObj->ResetAccount();
    ShowFavorites();  // the favourites of this account go with it
    LogonFrm->Show();
}

// The search text went with the typed fields; the show step puts the next account's profile
// into the controls.
void TMainFrm::ForgetAccount() {
    for (QComboBox* combo : {ECategoryCombo, ETypeCombo, AssocCombo}) {
        const QSignalBlocker quiet(combo);
        combo->clear();
    }
}

// --- handlers bound to no control ---------------------------------------------------------------

void TMainFrm::BannerBtnClick() {
    HandOff(*this, kBannerFrm);
}
void TMainFrm::BannerBtnTap() {
    BannerBtnClick();
}
void TMainFrm::MainMnuListAccountMnuClick() {
    LedgerBtnClick();
}
void TMainFrm::MainMnuListAccountMnuTap() {
    LedgerBtnClick();
}
// A log-off like the menu's: leaving the account behind in AppObj would show it to the next one.
void TMainFrm::LogoffMnuClick() {
    LogOffBtnClick();
}
void TMainFrm::AccountBtnTap() {
    AccountBtnClick();
}
void TMainFrm::AnimalsBtnTap() {
    AnimalsBtnClick();
}
void TMainFrm::ChildrenBtnTap() {
    ChildrenBtnClick();
}
void TMainFrm::LedgerBtnTap() {
    LedgerBtnClick();
}
void TMainFrm::MembershipsBtnTap() {
    MembershipsBtnClick();
}
void TMainFrm::LogOffBtnTap() {
    LogOffBtnClick();
}
