/*
 * Lets the user choose a contestant, an animal and the classes, rounds and carries of the open
 * event, then hands them to AppObj as one entry. FormShow resets the waiver, rebuilds the class
 * tree if its keys changed, and adds tick boxes only when registration is open. Later ticks pass
 * through ClassesViewChangeCheck, which opens, locks or unticks the level below. Submitting reads
 * the tree into a RegistrationEntry, so the tree itself is the store of the ticks. The LastLoaded
 * keys decide whether the tree, ticks included, is kept for the next showing.
 */
#include "client/screens/event/RegistrationFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/ChangedElsewhere.h"
#include "client/core/RegistrationEntry.h"
#include "client/screens/Navigator.h"
#include "client/screens/event/RegistrationRules.h"
#include "client/screens/kit/Formats.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"
#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FocusHook.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>
#include <optional>

TRegistrationFrm* RegistrationFrm = nullptr;

using platform::db::Dataset;
using platform::ui::GuardedSlot;
using namespace screen_names;

namespace {

// The tree is the only stretching widget in the column, so it takes the height these fixed rows
// leave.
constexpr int kWaiverPanelHeight = 33;
constexpr int kStateLabelHeight = 32;
constexpr int kRowsWithAnimal = 96;
constexpr int kRowsWithoutAnimal = 64;
constexpr int kCommentPanelHeight = 40;
constexpr int kBottomHeight = 48;
constexpr int kTreeLeftMargin = 10;
constexpr int kCommentLength = 255;  // WCOMMENTS.DESCRIPTION

// What the tree items keep besides their texts (the texts are for reading only).
constexpr int kClassNameRole = Qt::UserRole;     // class items: the class name
constexpr int kRoundRole = Qt::UserRole + 1;     // round items: the round number
constexpr int kClassFeeRole = Qt::UserRole + 2;  // round items: 1 under a class-fee class
constexpr int kCarryRole = Qt::UserRole + 3;     // true on the carry item
// Stored so that reports about an item whose tick did not change can be told from real ticks.
constexpr int kSeenTickRole = Qt::UserRole + 4;  // the tick state the rule last answered

Dataset* OpenEventRow() {
    return AppObj->CurrentEventRow();
}

// Without an event row the flag reads false, so the waiver, the animal row and the taking of
// registrations all count as off.
bool EventFlag(const char* column) {
    Dataset* event = OpenEventRow();
    return event != nullptr && event->FieldByName(column).AsBoolean();
}

// An empty result stands both for a missing event row and for a null CDate.
std::optional<platform::db::Date> ClosingDay() {
    Dataset* event = OpenEventRow();
    if (event == nullptr || event->FieldByName("CDate").IsNull()) return std::nullopt;
    return event->FieldByName("CDate").AsDate();
}

// An item that was never given a box reads as unchecked, so the loops over the tree pass over it
// without a separate test.
bool Ticked(const QTreeWidgetItem* item) {
    return item->checkState(0) == Qt::Checked;
}

// Goes down the whole subtree, so one call on a class also reaches its rounds and their carry
// items.
void SetExpandedBelow(QTreeWidgetItem* item, bool expanded) {
    item->setExpanded(expanded);
    for (int i = 0; i < item->childCount(); ++i) SetExpandedBelow(item->child(i), expanded);
}

// Only items without a box get one. Those that have a box keep their state, so ticks survive when
// the same tree is shown again.
void SetCheckable(QTreeWidgetItem* item) {
    if (!item->data(0, Qt::CheckStateRole).isValid()) item->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < item->childCount(); ++i) SetCheckable(item->child(i));
}

// A round has at most one child, its carry item, and the role is checked so that another kind of
// child would not be taken for it.
QTreeWidgetItem* CarryItemOf(const QTreeWidgetItem* round) {
    if (round->childCount() == 0) return nullptr;
    QTreeWidgetItem* first = round->child(0);
    return first->data(0, kCarryRole).toBool() ? first : nullptr;
}

// Refilling also drops the earlier choice. Signals are blocked so that clearing and adding do not
// look like choices made by the user.
void FillCombo(QComboBox* combo, const std::vector<std::string>& entries) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& entry : entries) combo->addItem(QString::fromStdString(entry));
    combo->setCurrentIndex(-1);  // nothing chosen until the user picks
}

// With index -1 this gives an empty string, which RegisterEvent reads as nothing chosen.
std::string ChosenText(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
}

// The widget made is a QFrame although the return type is QWidget; the static_casts in BuildBody
// depend on that.
QWidget* FixedRow(QWidget* parent, const char* name, int height) {
    auto* row = new QFrame(parent);
    row->setObjectName(name);
    row->setFixedHeight(height);
    return row;
}

}  // namespace

// --- building -----------------------------------------------------------------------------------

TRegistrationFrm::TRegistrationFrm() : THubScreen("Registration") {
    // The title label of the tool bar doubles as the event name, which FormShow writes into it.
    ENameFld = ToolBar().title;
    // The body comes before WireHandlers, which connects to widgets that BuildBody creates.
    SetBody(BuildBody());
    WireHandlers();
}

TRegistrationFrm::~TRegistrationFrm() = default;

QWidget* TRegistrationFrm::BuildBody() {
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    WaiverPanel = static_cast<QFrame*>(FixedRow(body, "WaiverPanel", kWaiverPanelHeight));
    WaiverCheckBox = new QCheckBox("I accept", WaiverPanel);
    WaiverCheckBox->setObjectName("WaiverCheckBox");
    Button1 = MakeButton(WaiverPanel, "Button1", "", kWaiverPanelHeight - 4);
    Label1 = new QLabel("Liability Waiver", Button1);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setObjectName("Label1");
    Label1->setStyleSheet(QString("color: %1;").arg(style::kErrorColour));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click reaches the button
    auto* labelInButton = new QHBoxLayout(Button1);
    labelInButton->setContentsMargins(8, 0, 8, 0);
    labelInButton->addWidget(Label1);
    // A push button sizes itself by its own text, which is empty here, so the width has to come
    // from the label. A label 100 wide gives 124, of which the layout margins use 16.
    Button1->setMinimumWidth(Label1->sizeHint().width() + 24);
    auto* waiverRow = new QHBoxLayout(WaiverPanel);
    waiverRow->setContentsMargins(10, 2, 10, 2);
    waiverRow->addWidget(WaiverCheckBox);
    waiverRow->addStretch(1);
    waiverRow->addWidget(Button1);
    column->addWidget(WaiverPanel);

    CDate = new QLabel(body);
    CDate->setTextFormat(Qt::PlainText);
    CDate->setObjectName("CDate");
    CDate->setFixedHeight(kStateLabelHeight);
    CDate->setAlignment(Qt::AlignCenter);
    column->addWidget(CDate);

    RegistrationLayout = FixedRow(body, "RegistrationLayout", kRowsWithAnimal);
    auto* grid = new QGridLayout(RegistrationLayout);
    grid->setContentsMargins(10, 2, 10, 2);
    Label7 = new QLabel("Name:", RegistrationLayout);
    Label7->setTextFormat(Qt::PlainText);
    Label7->setObjectName("Label7");
    NamesCombo = new QComboBox(RegistrationLayout);
    NamesCombo->setObjectName("NamesCombo");
    ElideItems(NamesCombo);
    NamesCombo->setMinimumHeight(style::kControlHeight);
    AddNameBtn = MakeButton(RegistrationLayout, "AddNameBtn", "Add", style::kControlHeight);
    Label10 = new QLabel("Animal:", RegistrationLayout);
    Label10->setTextFormat(Qt::PlainText);
    Label10->setObjectName("Label10");
    AnimalsCombo = new QComboBox(RegistrationLayout);
    AnimalsCombo->setObjectName("AnimalsCombo");
    ElideItems(AnimalsCombo);
    AnimalsCombo->setMinimumHeight(style::kControlHeight);
    AddCritterBtn = MakeButton(RegistrationLayout, "AddCritterBtn", "Add", style::kControlHeight);
    for (QPushButton* add : {AddNameBtn, AddCritterBtn}) add->setStyleSheet("color: maroon;");
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(NamesCombo, 0, 1);
    grid->addWidget(AddNameBtn, 0, 2);
    grid->addWidget(Label10, 1, 0);
    grid->addWidget(AnimalsCombo, 1, 1);
    grid->addWidget(AddCritterBtn, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(RegistrationLayout);

    ClassesView = new QTreeWidget(body);
    ClassesView->setObjectName("ClassesView");
    ClassesView->setHeaderHidden(true);
    ClassesView->setColumnCount(1);
    ClassesView->setStyleSheet(QString("QTreeWidget { padding-left: %1px; }").arg(kTreeLeftMargin));
    column->addWidget(ClassesView, 1);

    Panel1 = static_cast<QFrame*>(FixedRow(body, "Panel1", kCommentPanelHeight));
    Label2 = new QLabel("Comment:", Panel1);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setObjectName("Label2");
    CommentEdit = MakeEdit(Panel1, "CommentEdit", style::kControlHeight);
    // The limit is applied while typing, so a longer comment never reaches the entry.
    CommentEdit->setMaxLength(kCommentLength);
    auto* commentRow = new QHBoxLayout(Panel1);
    commentRow->setContentsMargins(10, 2, 10, 2);
    commentRow->addWidget(Label2);
    commentRow->addWidget(CommentEdit, 1);
    column->addWidget(Panel1);

    BottomLayout = FixedRow(body, "BottomLayout", kBottomHeight);
    SubmitBtn = MakeButton(BottomLayout, "SubmitBtn", "Submit >>", style::kEditHeight);
    SubmitBtn->setStyleSheet(QString("color: %1;").arg(style::kLinkColour));
    auto* bottomRow = new QHBoxLayout(BottomLayout);
    bottomRow->setContentsMargins(10, 4, 10, 4);
    bottomRow->addStretch(1);
    bottomRow->addWidget(SubmitBtn);
    column->addWidget(BottomLayout);
    return body;
}

void TRegistrationFrm::WireHandlers() {
    OnClick(AddNameBtn, [this] { AddNameBtnClick(); });
    OnClick(AddCritterBtn, [this] { AddCritterBtnClick(); });
    OnClick(Button1, [this] { Label1Click(); });
    OnWritingClick(SubmitBtn, [this] { SubmitBtnClick(); });
    QObject::connect(WaiverCheckBox, &QCheckBox::toggled,
                     GuardedSlot([this] { WaiverCheckBoxChange(); }));
    platform::ui::OnFocusIn(NamesCombo, [this] { NamesComboEnter(); });
    platform::ui::OnFocusIn(AnimalsCombo, [this] { AnimalsComboEnter(); });
    // The tree reports every change of an item; only a changed tick runs the rule.
    QObject::connect(ClassesView, &QTreeWidget::itemChanged, this,
                     [this](QTreeWidgetItem* item, int) {
                         // Items have no box until TurnOnCheckBoxes has run, and changes to them
                         // are of no interest to the rule.
                         if (!item->data(0, Qt::CheckStateRole).isValid()) return;
                         const int tick = item->checkState(0);
                         const QVariant seen = item->data(0, kSeenTickRole);
                         // Text, role and enabled-state changes arrive here as well. They end at
                         // this test once a tick has been stored; an item with no stored tick
                         // always goes on to the rule.
                         if (seen.isValid() && seen.toInt() == tick) return;
                         {
                             // Storing the tick is itself an item change. The block keeps it from
                             // calling this handler again, and it ends before the rule runs
                             // because the rule needs the signals of the children it unticks.
                             const QSignalBlocker quiet(ClassesView);
                             item->setData(0, kSeenTickRole, tick);
                         }
                         platform::ui::Guard([this, item] { ClassesViewChangeCheck(item); });
                     });
    QObject::connect(ClassesView, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* item, int) {
                         if (item->parent() != nullptr)
                             return;  // only class items carry the click handler
                         platform::ui::Guard([this, item] { ClassItemClick(item); });
                     });
}

// --- showing ------------------------------------------------------------------------------------

void TRegistrationFrm::FormShow() {
    // The button is set directly in both branches because toggled fires only when the box really
    // changes. A box that is already unticked would otherwise leave the button as it was.
    if (EventFlag("POSTDISCLAIMER")) {
        WaiverPanel->show();
        WaiverCheckBox->setChecked(false);
        SubmitBtn->setEnabled(false);
    } else {
        WaiverCheckBox->setChecked(true);
        WaiverPanel->hide();
        SubmitBtn->setEnabled(true);
    }
    ENameFld->setText(QString::fromStdString(AppObj->EName));
    // Everything needed to register starts hidden; ShowRegistrationState brings it back only when
    // registration is open, so its early returns can leave these rows alone.
    RegistrationLayout->hide();
    BottomLayout->hide();
    Panel1->hide();
    // The tree has to be filled first, since ShowRegistrationState puts the boxes on the items it
    // finds there.
    ShowClasses();
    ShowRegistrationState();
    BringToFront();
}

void TRegistrationFrm::ShowRegistrationState() {
    const std::optional<platform::db::Date> closingDay = ClosingDay();
    const RegistrationState state =
        RegistrationStateFor(platform::os::Today(), closingDay, EventFlag("TakeRegs"));
    // The tree stays on view for reading, but this path adds no boxes and shows no entry rows.
    if (state == RegistrationState::Closed) {
        CDate->setText("Registration Closed");
        return;
    }
    const bool animals = EventFlag("HorsesOn");
    // Hiding the combo also matters to RegisterEvent, which asks for an animal only where this box
    // is offered.
    for (QWidget* w : std::initializer_list<QWidget*>{Label10, AnimalsCombo, AddCritterBtn})
        w->setVisible(animals);
    // The grid has a name row and an animal row. With the second hidden the fixed height drops
    // from 96 to 64, which leaves the difference to the tree.
    RegistrationLayout->setFixedHeight(animals ? kRowsWithAnimal : kRowsWithoutAnimal);
    if (state == RegistrationState::NoRegistrations) {
        CDate->setText("No Registrations");
        return;
    }
    // Dereferences closingDay, so the state that gets this far must come with a closing date.
    CDate->setText("Registration Ends: " + RegionalShortDate(*closingDay) + " (12am)");
    TurnOnCheckBoxes();
    RegistrationLayout->show();
    BottomLayout->show();
    Panel1->show();
}

void TRegistrationFrm::TurnOnCheckBoxes() {
    // Adding a box counts as an item change. Without the block each new box would run the tick
    // rule and collapse its item.
    const QSignalBlocker quiet(ClassesView);
    for (int i = 0; i < ClassesView->topLevelItemCount(); ++i)
        SetCheckable(ClassesView->topLevelItem(i));
}

void TRegistrationFrm::ShowClasses() {
    // Same producer, event and association: the tree is kept together with its ticks. Call
    // ForgetLoadedEvent first to force a rebuild.
    if (LastLoadedProducerID == AppObj->ProducerID && LastLoadedEvent == AppObj->Event &&
        LastLoadedAssociation == AppObj->Association)
        return;
    const QSignalBlocker quiet(ClassesView);
    // Repainting is off while the tree is filled, so both the normal path and the catch block have
    // to turn it on again.
    ClassesView->setUpdatesEnabled(false);
    ClassesView->clear();
    LastLoadedProducerID = AppObj->ProducerID;
    LastLoadedAssociation = AppObj->Association;
    LastLoadedEvent = AppObj->Event;
    try {
        for (const ClassNode& node : BuildClassTree(AppObj->ClassesAndRounds())) {
            auto* classItem = new QTreeWidgetItem(ClassesView, {QString::fromStdString(node.Text)});
            // The class name is kept apart from the displayed text, because CheckRace and
            // TickedEntry need the name itself.
            classItem->setData(0, kClassNameRole, QString::fromStdString(node.EClass));
            for (const RoundNode& round : node.Rounds) {
                auto* roundItem =
                    new QTreeWidgetItem(classItem, {QString::fromStdString(round.Text)});
                roundItem->setData(0, kRoundRole, round.Round);
                roundItem->setData(0, kClassFeeRole, node.ClassFee ? 1 : 0);
                // Rounds start locked and open only when their class is ticked. A carry item added
                // below a locked round is locked with it.
                roundItem->setDisabled(true);
                if (round.HasCarry) {
                    auto* carry = new QTreeWidgetItem(roundItem, {QStringLiteral("Carry")});
                    carry->setData(0, kCarryRole, true);
                }
            }
        }
    } catch (...) {
        // If loading throws, the tree would stop repainting for good without this; the error then
        // goes on to the caller.
        ClassesView->setUpdatesEnabled(true);
        throw;
    }
    ClassesView->setUpdatesEnabled(true);
}

// --- ticking ------------------------------------------------------------------------------------

// Ticked: open everything below and make the rounds tickable (a class fee keeps them read-only);
// unticked: close everything below and untick the children, which repeats this a level down.
void TRegistrationFrm::ClassesViewChangeCheck(QTreeWidgetItem* item) {
    // Class clicks also arrive when registration is closed and the items have no box; nothing may
    // open or lock then.
    if (item == nullptr || !item->data(0, Qt::CheckStateRole).isValid()) return;
    if (Ticked(item)) {
        SetExpandedBelow(item, true);
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            // Only rounds carry the class-fee mark. A carry item has no such value, reads as 0 and
            // is therefore always released when its round is ticked.
            if (child->data(0, kClassFeeRole).toInt() != 1) child->setDisabled(false);
        }
    } else {
        SetExpandedBelow(item, false);
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            child->setDisabled(true);
            // Locking alone is not enough: a round left ticked would count again as soon as its
            // class was ticked once more. The change signal then applies the same rule to the
            // carry item below the round.
            if (child->data(0, Qt::CheckStateRole).isValid())
                child->setCheckState(0, Qt::Unchecked);
        }
    }
}

void TRegistrationFrm::ClassItemClick(QTreeWidgetItem* item) {
    // Applies the rule again even if the tick did not change, so clicking a ticked class that was
    // folded by hand opens it again. Repeating it after a real tick gives the same result.
    ClassesViewChangeCheck(item);
}

void TRegistrationFrm::Arrive(const ScreenArrival& arrival) {
    // Ticks are kept on arrival unless the caller asks for them to be cleared.
    if (arrival.untickClasses) UntickClasses();
}

void TRegistrationFrm::UntickClasses() {
    for (int i = 0; i < ClassesView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ClassesView->topLevelItem(i);
        // Signals stay on here on purpose of the rule: unticking a class also closes, locks and
        // unticks its rounds and carries.
        if (item->data(0, Qt::CheckStateRole).isValid()) item->setCheckState(0, Qt::Unchecked);
    }
}

// --- choices ------------------------------------------------------------------------------------

void TRegistrationFrm::NamesComboEnter() {
    // The names are read anew at each focus-in. Until the first one the list is empty, which
    // SubmitBtnClick takes as no name.
    FillCombo(NamesCombo, AppObj->ContestantNames());
}

void TRegistrationFrm::AnimalsComboEnter() {
    FillCombo(AnimalsCombo, AppObj->AnimalNames());
}

// --- submitting ---------------------------------------------------------------------------------

bool TRegistrationFrm::CheckRace() {
    // Race is cleared first, so an earlier submission cannot leak into this one. It ends true if
    // at least one ticked class is a race, wherever it stands in the list.
    AppObj->Race = false;
    for (int i = 0; i < ClassesView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ClassesView->topLevelItem(i);
        if (!Ticked(item)) continue;
        // Shared state: after the loop EClass holds the last ticked class, whether or not it is a
        // race. With A and C ticked out of A, B and C, it holds C.
        AppObj->EClass = item->data(0, kClassNameRole).toString().toStdString();
        if (AppObj->ClassIsRace(AppObj->EClass)) AppObj->Race = true;
    }
    return AppObj->Race;
}

// Copies the choice into plain values in tree order and changes nothing. If class A has rounds 1
// and 3 ticked and only round 3 has its carry ticked, the entry holds A with {1, false} and {3,
// true}.
RegistrationEntry TRegistrationFrm::TickedEntry() const {
    RegistrationEntry entry;
    entry.Contestant = ChosenText(NamesCombo);
    entry.Animal = ChosenText(AnimalsCombo);
    entry.Comment = CommentEdit->text().toStdString();
    for (int i = 0; i < ClassesView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ClassesView->topLevelItem(i);
        if (!Ticked(item)) continue;
        TickedClass ticked{item->data(0, kClassNameRole).toString().toStdString(), {}};
        for (int r = 0; r < item->childCount(); ++r) {
            const QTreeWidgetItem* round = item->child(r);
            if (!Ticked(round)) continue;
            const QTreeWidgetItem* carry = CarryItemOf(round);
            // A round without a carry item is entered with carry false, just like one whose carry
            // is unticked.
            ticked.Rounds.push_back(
                {round->data(0, kRoundRole).toInt(), carry != nullptr && Ticked(carry)});
        }
        // A class is entered even with no rounds ticked. This is how a class-fee class arrives, as
        // its rounds stay locked.
        entry.Classes.push_back(std::move(ticked));
    }
    return entry;
}

// The comment went with the typed fields; the tree is rebuilt on the next showing.
void TRegistrationFrm::ForgetAccount() {
    // An empty name list also makes SubmitBtnClick refuse until NamesCombo has been entered again.
    FillCombo(NamesCombo, {});
    FillCombo(AnimalsCombo, {});
    UntickClasses();
    ForgetLoadedEvent();
}

// Resets the keys that ShowClasses compares, so that its next call builds a new tree instead of
// keeping the present one.
void TRegistrationFrm::ForgetLoadedEvent() {
    LastLoadedProducerID = 0;
    LastLoadedAssociation.clear();
    LastLoadedEvent = 0;
}

bool TRegistrationFrm::RegisterEvent() {
    const bool race = CheckRace();
    // Taken before anything can rebuild the tree, because the ticks exist nowhere else.
    const RegistrationEntry entry = TickedEntry();
    // Contestant and animal are required here only when a race class is ticked; for other classes
    // the entry may hold empty strings.
    if (race) {
        if (entry.Contestant.empty()) {
            platform::ui::Dialogs::ShowMessage("Select a Contestant");
            return false;
        }
        // isVisibleTo looks only at hiding within this form, so the answer depends on whether the
        // event offers animals and not on whether the form itself is on screen.
        if (AnimalsCombo->isVisibleTo(this) && entry.Animal.empty()) {
            platform::ui::Dialogs::ShowMessage("Select Animal");
            return false;
        }
    }
    // Done before the attempt, so the next showing reloads the classes whether it succeeds or
    // fails, and the ShowClasses call in the first catch block really rebuilds.
    ForgetLoadedEvent();
    try {
        AppObj->RegisterEntry(entry);
    } catch (const TChangedElsewhere& changed) {
        platform::ui::Dialogs::ShowMessage(changed.what());
        // The classes as they are now, nothing ticked, with their boxes to tick again.
        ShowClasses();
        // The rebuilt items have no boxes yet; this call adds them while registration is open.
        ShowRegistrationState();
        return false;
    } catch (const std::exception& e) {
        // The tree, the ticks and the comment stay as they are, so the user can submit again
        // without entering everything anew.
        platform::ui::Dialogs::ShowMessage(std::string("Exception message = ") + e.what());
        return false;
    }
    CommentEdit->clear();
    return true;
}

void TRegistrationFrm::SubmitBtnClick() {
    // Stays disabled while messages are open and the entry is written, so a second press cannot
    // start another registration.
    SubmitBtn->setEnabled(false);
    // Tests whether the list has entries, not whether one is chosen; RegisterEvent looks at the
    // choice itself.
    if (NamesCombo->count() == 0) {
        platform::ui::Dialogs::ShowMessage("You must have a name selected to register.");
    } else if (RegisterEvent()) {
        AppObj->Path = kRegistrationPath;
        // Cleared only after success; after a refusal or an error the chosen names remain.
        NamesCombo->setCurrentIndex(-1);
        AnimalsCombo->setCurrentIndex(-1);
        ShowOpenLines(*this, AppObj->ProducerID, AppObj->Event, AppObj->Association);
    }
    // Reached after success and refusal alike. The press could only come from an enabled button,
    // so this restores the state it had.
    SubmitBtn->setEnabled(true);
}

// --- navigation ---------------------------------------------------------------------------------

void TRegistrationFrm::AddNameBtnClick() {
    // Path is set before the hand-off, while this screen still has control.
    AppObj->Path = kRegistrationPath;
    HandOffToAccountList(*this, kChildrenFrm);
}

void TRegistrationFrm::AddCritterBtnClick() {
    AppObj->Path = kRegistrationPath;
    HandOffToAccountList(*this, kAnimalsFrm);
}

void TRegistrationFrm::Label1Click() {
    HandOff(*this, kWaiverFrm);
}

void TRegistrationFrm::WaiverCheckBoxChange() {
    // Also runs when FormShow changes the box, and there it gives the same result as the direct
    // setEnabled calls.
    SubmitBtn->setEnabled(WaiverCheckBox->isChecked());
}
