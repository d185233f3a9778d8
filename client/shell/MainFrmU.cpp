/*
 * Builds the main screen and runs its event search. A change in the search profile goes from the
 * control into AppObj and on through WriteProfile to the account; RunSearch then has AppObj query
 * with the search text, and BuildEventTiles, called after it, shows the result. FormShow first
 * copies the profile into the controls, with the check boxes' signals blocked, so that showing is
 * not mistaken for editing. The drop-downs get their items when they are entered, and the type
 * list depends on the chosen category. The profile panel and the tiles take turns in the same
 * space.
 */
#include "client/shell/MainFrmU.h"

#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/core/EventSearch.h"
#include "client/core/SmartCursor.h"
#include "client/shell/EventTiles.h"
#include "platform/db/Dataset.h"
#include "platform/ui/FocusHook.h"
#include "platform/ui/Guard.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

TMainFrm* MainFrm = nullptr;

using platform::db::Dataset;
using platform::db::Value;
using platform::ui::GuardedSlot;

namespace {

constexpr int kTopStripHeight = 40;
constexpr int kMasterBtnWidth = 48;
constexpr int kMasterPanelWidth = 153;
constexpr int kTabHeight = style::kTabHeight;
constexpr int kToolBarHeight = 48;
constexpr int kProfilePanelHeight = 400;
constexpr int kControlHeight = style::kControlHeight;
// Widths of the columns behind the edits (wEvents.EName, wNames.ECity, wNames.EState).
constexpr int kNameWidth = 100;
constexpr int kCityWidth = 60;
constexpr int kStateWidth = 30;

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Each group has a grid of its own; the common minimum width lines their controls up under
    // each other as long as no caption is wider than 70.
    label->setMinimumWidth(70);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = ::MakeEdit(parent, name, kControlHeight);
    edit->setMinimumWidth(220);
    return edit;
}

QComboBox* MakeCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    ElideItems(combo);
    combo->setMinimumHeight(kControlHeight);
    combo->setMinimumWidth(220);
    // Seen while nothing is selected, the state in which Refill leaves the list.
    combo->setPlaceholderText("(choose)");
    combo->setEnabled(false);  // as stored
    return combo;
}

QCheckBox* MakeUseCheck(QWidget* parent, const char* name) {
    auto* box = new QCheckBox("Use in search", parent);
    box->setObjectName(name);
    return box;
}

// A group of the profile: the check box on its own row, then one labelled control per row.
QGridLayout* GroupLayout(QFrame* panel, QCheckBox* check) {
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(12);
    // The empty third column takes the spare width, so captions and controls stay at the left.
    grid->setColumnStretch(2, 1);
    grid->addWidget(check, 0, 0, 1, 2);
    return grid;
}

void AddRow(QGridLayout* grid, int row, const char* caption, QWidget* control) {
    // The caption gets the control's parent, so the control must already be a child of the panel
    // that owns the grid.
    grid->addWidget(MakeLabel(control->parentWidget(), caption), row, 0);
    grid->addWidget(control, row, 1);
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                            const char* hint) {
    // 48 minus 8 gives 40, just what the bar's top and bottom margins of 4 leave.
    return ::MakeToolButton(parent, name, icon, hint, kToolBarHeight - 8);
}

// Empty stands for no selection; the change handlers then write nothing to the account.
std::string SelectedText(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
}

// Empties the drop-down and fills it from the query, one item per row of the first column.
// The refill is not a change of the user's: no change handler runs, and nothing is selected
// afterwards (the chosen value stays in the profile until the user picks another).
void Refill(QComboBox* combo, const std::vector<std::string>& items) {
    // Without the blocker, clearing a list that has a selection would call the change handler with
    // nothing selected and so empty the value in AppObj that the refill must keep.
    const QSignalBlocker blocker(combo);
    combo->setUpdatesEnabled(false);
    combo->clear();
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(-1);
    combo->setUpdatesEnabled(true);
}

void WriteProfile(const std::string& column, Value value) {
    AppObj->WriteProfileColumn(column, std::move(value));
}

}  // namespace

// --- building -----------------------------------------------------------------------------------

TMainFrm::TMainFrm() : TClosingForm("Tavrolan") {
    UseSingleBorder();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildTopStrip());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    MasterPanel = MakePanel(this, "MasterPanel");
    MasterPanel->setFixedWidth(kMasterPanelWidth);
    new QVBoxLayout(MasterPanel);  // the menu's buttons go here
    MasterPanel->hide();
    body->addWidget(MasterPanel);

    EventsControl = new QTabWidget(this);
    EventsControl->setObjectName("EventsControl");
    EventsControl->setDocumentMode(true);
    EventsControl->setStyleSheet(
        QString("QTabBar::tab { height: %1px; min-width: 140px; }").arg(kTabHeight));
    EventsTab = BuildEventsTab();
    FavoritesTab = new QWidget;
    FavoritesTab->setObjectName("FavoritesTab");
    EventsControl->addTab(EventsTab, "Events");
    EventsControl->addTab(FavoritesTab, "Favorites");
    body->addWidget(EventsControl, 1);
    // While the menu is open the tabs are hidden: the stretch keeps the menu at the left edge.
    body->addStretch(0);
    root->addLayout(body, 1);

    WireHandlers();
    BuildMenuPanel();
    BuildFavoritesTab();
}

QWidget* TMainFrm::BuildTopStrip() {
    QWidget* strip = MakeBrandStrip(this, "TopStrip", kTopStripHeight);

    MasterBtn = new QToolButton(strip);
    MasterBtn->setObjectName("MasterBtn");
    MasterBtn->setText(QString::fromUtf8("\u2630"));  // the drawer symbol
    MasterBtn->setFixedSize(kMasterBtnWidth, kTopStripHeight);
    MasterBtn->setAutoRaise(true);
    MasterBtn->setStyleSheet("QToolButton { color: white; font-size: 22px; border: none; }");

    ImageViewer1 = new QLabel("TAVROLAN", strip);
    ImageViewer1->setTextFormat(Qt::PlainText);
    ImageViewer1->setObjectName("ImageViewer1");
    ImageViewer1->setAlignment(Qt::AlignCenter);
    ImageViewer1->setStyleSheet(
        "color: white; font-size: 20px; font-weight: bold; letter-spacing: 5px;");

    auto* row = new QHBoxLayout(strip);
    // On a strip 400 wide the logo's label runs from 48 to 352, so its middle is at 200.
    row->setContentsMargins(0, 0, kMasterBtnWidth, 0);  // keeps the logo centred
    row->setSpacing(0);
    row->addWidget(MasterBtn);
    row->addWidget(ImageViewer1, 1);
    return strip;
}

QWidget* TMainFrm::BuildEventsTab() {
    auto* tab = new QWidget;
    tab->setObjectName("EventsTab");

    auto* toolBar = new QWidget(tab);
    toolBar->setObjectName("EventsToolBar");
    toolBar->setFixedHeight(kToolBarHeight);
    auto* search = new QLabel("Search:", toolBar);
    search->setTextFormat(Qt::PlainText);
    EventLookupFld = MakeEdit(toolBar, "EventLookupFld");
    EventLookupFld->setClearButtonEnabled(true);
    EventLookupFld->setMaxLength(kNameWidth);  // a longer text cannot be part of any name
    EventLookupBtn = MakeToolButton(toolBar, "EventLookupBtn", QStyle::SP_BrowserReload, "Refresh");
    ProfileButton = MakeToolButton(toolBar, "ProfileButton", QStyle::SP_FileDialogDetailedView,
                                   "Advanced Search");
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(10, 4, 6, 4);
    bar->addWidget(search);
    bar->addWidget(EventLookupFld, 1);
    bar->addWidget(EventLookupBtn);
    bar->addWidget(ProfileButton);

    Panel2 = BuildProfilePanel(tab);
    Panel2->hide();  // as stored

    EventContainer = new QScrollArea(tab);
    EventContainer->setObjectName("EventContainer");
    EventContainer->setWidgetResizable(false);  // the layout step sizes the content
    EventContainer->setFrameShape(QFrame::NoFrame);
    EventContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EventTilesHost = new QWidget;
    EventTilesHost->setObjectName("EventTilesHost");
    // The gaps between the tiles; a palette, since a style sheet here would slow every tile down.
    QPalette gaps = EventContainer->palette();
    gaps.setColor(QPalette::Window, QColor(0xc9, 0xd1, 0xda));
    // Viewport and host are both coloured: the viewport shows wherever the host does not cover it.
    EventContainer->viewport()->setPalette(gaps);
    EventContainer->viewport()->setAutoFillBackground(true);
    EventTilesHost->setPalette(gaps);
    EventTilesHost->setAutoFillBackground(true);
    EventContainer->setWidget(EventTilesHost);
    // A child of the viewport, not of the scrolled host, so the note does not move with the tiles.
    NoEventsNote = MakeEmptyNote(EventContainer->viewport(), "NoEventsNote");
    QObject::connect(EventContainer->verticalScrollBar(), &QScrollBar::valueChanged,
                     [this](int offset) {
                         PictureScrollOffset = offset;
                         BindTilesInView();
                     });
    // The view changed its height: it may show rows that have no widget yet.
    QObject::connect(EventContainer->verticalScrollBar(), &QScrollBar::rangeChanged,
                     [this](int, int) { BindTilesInView(); });
    TemplatePictureItem = MakeTileTemplate(tab);
    TemplatePictureItem->hide();  // as stored
    // Comes after the template and the host, since it is given both. The template is passed by
    // reference, so it has to exist for as long as it is used there.
    TileWidgets = std::make_unique<TTileWidgets>(
        *TemplatePictureItem, EventTilesHost,
        [this](int row) { platform::ui::Guard([this, row] { EventItemClick(row); }); });

    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(Panel2);
    layout->addWidget(EventContainer, 1);
    layout->addStretch(0);  // takes the room below the profile panel while the tiles are hidden
    return tab;
}

// Builds the panel that Advanced Search opens. The order matters within a group: first the panel,
// then the check box and controls with that panel as their parent, then the grid GroupLayout puts
// on it, then the rows from 1 on, because row 0 holds the check box.
QFrame* TMainFrm::BuildProfilePanel(QWidget* parent) {
    QFrame* panel = MakePanel(parent, "Panel2");
    panel->setFixedHeight(kProfilePanelHeight);

    auto* heading = new QLabel("Search Profile", panel);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet("font-size: 16px; font-weight: bold;");

    LocationPanel = MakePanel(panel, "LocationPanel");
    LocationCk = MakeUseCheck(LocationPanel, "LocationCk");
    CityEdit = MakeEdit(LocationPanel, "CityEdit");
    StateEdit = MakeEdit(LocationPanel, "StateEdit");
    // As long as the account's columns: a longer text could not be written.
    CityEdit->setMaxLength(kCityWidth);
    StateEdit->setMaxLength(kStateWidth);
    QGridLayout* location = GroupLayout(LocationPanel, LocationCk);
    AddRow(location, 1, "City", CityEdit);
    AddRow(location, 2, "State", StateEdit);

    CategoryPanel = MakePanel(panel, "CategoryPanel");
    CategoryCk = MakeUseCheck(CategoryPanel, "CategoryCk");
    ECategoryCombo = MakeCombo(CategoryPanel, "ECategoryCombo");
    ETypeCombo = MakeCombo(CategoryPanel, "ETypeCombo");
    QGridLayout* category = GroupLayout(CategoryPanel, CategoryCk);
    AddRow(category, 1, "Category", ECategoryCombo);
    AddRow(category, 2, "Type", ETypeCombo);

    AssociationPanel = MakePanel(panel, "AssociationPanel");
    AssociationCk = MakeUseCheck(AssociationPanel, "AssociationCk");
    AssocCombo = MakeCombo(AssociationPanel, "AssocCombo");
    QGridLayout* association = GroupLayout(AssociationPanel, AssociationCk);
    AddRow(association, 1, "Association", AssocCombo);
    AssociationPanel->hide();  // as stored; nothing shows it

    SearchHideButton = new QPushButton("Hide", panel);
    SearchHideButton->setObjectName("SearchHideButton");
    // An auto-default button in a dialog can be pressed by Enter in another field; with this off,
    // Enter in City or State does not close the panel.
    SearchHideButton->setAutoDefault(false);
    SearchHideButton->setMinimumSize(120, kControlHeight + 4);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(LocationPanel);
    layout->addWidget(CategoryPanel);
    layout->addWidget(AssociationPanel);
    layout->addStretch(1);
    layout->addWidget(SearchHideButton, 0, Qt::AlignHCenter);
    return panel;
}

void TMainFrm::WireHandlers() {
    QObject::connect(EventLookupBtn, &QToolButton::clicked,
                     GuardedSlot([this] { EventLookupBtnClick(); }));
    // Enter in the search field searches, as Refresh does.
    QObject::connect(EventLookupFld, &QLineEdit::returnPressed,
                     GuardedSlot([this] { EventLookupBtnClick(); }));
    QObject::connect(ProfileButton, &QToolButton::clicked,
                     GuardedSlot([this] { ProfileButtonClick(); }));
    // Hide runs the same toggle as Advanced Search: it can be clicked just while the panel is
    // open, so the toggle then closes it.
    QObject::connect(SearchHideButton, &QPushButton::clicked,
                     GuardedSlot([this] { ProfileButtonClick(); }));

    QObject::connect(CategoryCk, &QCheckBox::toggled, GuardedSlot([this] { CategoryCkChange(); }));
    QObject::connect(LocationCk, &QCheckBox::toggled, GuardedSlot([this] { LocationCkChange(); }));
    QObject::connect(AssociationCk, &QCheckBox::toggled,
                     GuardedSlot([this] { AssociationCkChange(); }));

    // An edit's change counts when the user finishes it (Enter or leaving the edit) with a
    // text other than the stored one.
    QObject::connect(CityEdit, &QLineEdit::editingFinished, GuardedSlot([this] {
                         if (CityEdit->text().toStdString() != AppObj->ECity) CityEditChange();
                     }));
    QObject::connect(StateEdit, &QLineEdit::editingFinished, GuardedSlot([this] {
                         if (StateEdit->text().toStdString() != AppObj->EState) StateEditChange();
                     }));

    QObject::connect(ECategoryCombo, &QComboBox::currentIndexChanged,
                     GuardedSlot([this] { ECategoryComboChange(); }));
    QObject::connect(ETypeCombo, &QComboBox::currentIndexChanged,
                     GuardedSlot([this] { ETypeComboChange(); }));
    QObject::connect(AssocCombo, &QComboBox::currentIndexChanged,
                     GuardedSlot([this] { AssocComboChange(); }));
    // The lists are read when the focus arrives, so showing the screen costs no query for them.
    platform::ui::OnFocusIn(ECategoryCombo, [this] { ECategoryComboEnter(); });
    platform::ui::OnFocusIn(ETypeCombo, [this] { ETypeComboEnter(); });
    platform::ui::OnFocusIn(AssocCombo, [this] { AssocComboEnter(); });
}

// --- show step and search -----------------------------------------------------------------------

void TMainFrm::FormShow() {
    const auto hourglass = TSmartCursor::HourGlass();
    AppObj->ReportElapsedTime("TMainFrm.FormShow Begin");
    // The menu is closed and the tabs are brought back, however the screen was left.
    MasterPanel->hide();
    EventsControl->show();
    // Must come before RunSearch, which takes edit text that differs from AppObj for unfinished
    // typing. If the edits still held an earlier account's city, it would be written into the
    // profile of the account now signed in.
    SetProfileControls();
    EventLookupFld->show();
    EventLookupBtn->show();
    RunSearch();
    BringToFront();
    AppObj->CurrentScreen = "MainFrm";
    BuildEventTiles();
    // Log-off closed the list; an account signing in with the Favorites tab selected sees its own.
    if (EventsControl->currentWidget() == FavoritesTab && !DoruMod->wFavorites.Active())
        FavoritesTabClick();
    AppObj->ReportElapsedTime("TMainFrm.FormShow End");
}

// The controls only show the profile: setting them is no change of the user's, so no handler
// runs and nothing is written. The drop-downs stay empty until entered.
void TMainFrm::SetProfileControls() {
    // Without these, setChecked on a box whose state differs would run its change handler and
    // write the column back. City and State need no blocker: setText does not emit
    // editingFinished, the one signal they are wired to.
    const QSignalBlocker category(CategoryCk);
    const QSignalBlocker location(LocationCk);
    const QSignalBlocker association(AssociationCk);
    CategoryCk->setChecked(AppObj->Use_Category);
    ECategoryCombo->setEnabled(AppObj->Use_Category);
    // Follows the check box alone at this point, since a category may already be in the profile;
    // ETypeComboEnter still fills nothing while the category is empty.
    ETypeCombo->setEnabled(AppObj->Use_Category);
    LocationCk->setChecked(AppObj->Use_Location);
    CityEdit->setText(QString::fromStdString(AppObj->ECity));
    StateEdit->setText(QString::fromStdString(AppObj->EState));
    CityEdit->setEnabled(AppObj->Use_Location);
    StateEdit->setEnabled(AppObj->Use_Location);
    AssociationCk->setChecked(AppObj->Use_Association);
    AssocCombo->setEnabled(AppObj->Use_Association);
}

void TMainFrm::RunSearch() {
    // Refresh is a tool button and takes no focus: an edit still being typed in has not finished,
    // so its text is taken over here, before the search reads the profile.
    if (CityEdit->text().toStdString() != AppObj->ECity) CityEditChange();
    // The same for the state: with TX stored and NY typed, Refresh stores NY first and the search
    // already uses it.
    if (StateEdit->text().toStdString() != AppObj->EState) StateEditChange();
    // Passed on as typed, empty text included, and not kept in the profile.
    const std::string text = EventLookupFld->text().toStdString();
    if (AppObj->Producer) {
        AppObj->ShowTestEvents(text);
    } else {
        AppObj->ShowEvents(text);
    }
}

void TMainFrm::EventLookupBtnClick() {
    RunSearch();
    // An open profile panel is closed by the search, so the tiles can be seen; the view is shown
    // before BuildEventTiles runs.
    if (!Panel2->isHidden()) {
        Panel2->hide();
        EventContainer->show();
    }
    BuildEventTiles();
}

void TMainFrm::ProfileButtonClick() {
    // isHidden asks about the panel's own state; isVisible would also be false while the form or
    // the tab is not on screen. Toggling runs no search: a changed profile takes effect at the
    // next Refresh, Enter in the search field or showing of the form.
    if (!Panel2->isHidden()) {
        Panel2->hide();
        EventContainer->show();
    } else {
        Panel2->show();
        EventContainer->hide();
    }
}

// --- search profile -----------------------------------------------------------------------------

void TMainFrm::CategoryCkChange() {
    // AppObj is updated first and the account second, an order the other profile handlers keep
    // too.
    AppObj->Use_Category = CategoryCk->isChecked();
    WriteProfile("Use_Category", AppObj->Use_Category);
    ECategoryCombo->setEnabled(AppObj->Use_Category);
    ETypeCombo->setEnabled(false);  // until a category is chosen
}

void TMainFrm::LocationCkChange() {
    // Clearing the box disables the edits but keeps city and state, so ticking it again brings
    // them back.
    AppObj->Use_Location = LocationCk->isChecked();
    WriteProfile("Use_Location", AppObj->Use_Location);
    CityEdit->setEnabled(AppObj->Use_Location);
    StateEdit->setEnabled(AppObj->Use_Location);
}

void TMainFrm::AssociationCkChange() {
    AppObj->Use_Association = AssociationCk->isChecked();
    WriteProfile("Use_Association", AppObj->Use_Association);
    AssocCombo->setEnabled(AppObj->Use_Association);
}

void TMainFrm::CityEditChange() {
    // AppObj must be updated here: the callers compare the edit with it to tell whether there is
    // anything to write.
    AppObj->ECity = CityEdit->text().toStdString();
    WriteProfile("ECity", AppObj->ECity);  // an empty city too
}

void TMainFrm::StateEditChange() {
    AppObj->EState = StateEdit->text().toStdString();
    WriteProfile("EState", AppObj->EState);
}

void TMainFrm::ECategoryComboEnter() {
    // Covers focus arriving while the category is not in use; then no query runs and the list
    // stays as it was.
    if (!AppObj->Use_Category) return;
    ECategoryCombo->setEnabled(true);
    Refill(ECategoryCombo, AppObj->EventCategories());
}

void TMainFrm::ECategoryComboChange() {
    // The choice goes into AppObj before the emptiness test, so ETypeComboEnter sees the category
    // now chosen. An empty one is not written to the account and does not open the type list.
    AppObj->ECategory = SelectedText(ECategoryCombo);
    if (AppObj->ECategory.empty()) return;
    WriteProfile("ECategory", AppObj->ECategory);
    // This just enables the list; its items are read for the new category when the user enters it.
    ETypeCombo->setEnabled(true);
}

void TMainFrm::ETypeComboEnter() {
    // Types are asked for by category, so without one there is nothing to fill in.
    if (!AppObj->Use_Category || AppObj->ECategory.empty()) return;
    ETypeCombo->setEnabled(true);
    Refill(ETypeCombo, AppObj->EventTypes(AppObj->ECategory));
}

void TMainFrm::ETypeComboChange() {
    AppObj->EType = SelectedText(ETypeCombo);
    if (AppObj->EType.empty()) return;
    WriteProfile("EType", AppObj->EType);
}

void TMainFrm::AssocComboEnter() {
    // Use_Association is not tested here: the list is disabled while it is off, and a disabled
    // control takes no focus.
    Refill(AssocCombo, AppObj->AssociationNames());
}

void TMainFrm::AssocComboChange() {
    AppObj->EAssociation = SelectedText(AssocCombo);
    // An empty choice ends here without a write; no other control depends on the association.
    if (AppObj->EAssociation.empty()) return;
    WriteProfile("EAssociation", AppObj->EAssociation);
}
