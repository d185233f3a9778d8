/*
 * Builds a row of tool buttons from the requested list and runs each one's action on the dataset.
 * A click goes through Click, which runs Act inside Guard, sets the enabled states again and then
 * calls OnClick if the action completed. Usable alone decides from the dataset's state and
 * position whether a button applies, and UpdateButtons carries that over to the widgets. The
 * dataset link schedules the same update, so moves made elsewhere reach the buttons too.
 */
#include "platform/ui/BindNavigator.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

namespace platform::ui {

namespace db = platform::db;

namespace {

struct ButtonLook {
    const char* name;
    const char* caption;
    const char* hint;
};

ButtonLook LookOf(NavButton button) {
    switch (button) {
        case NavButton::First:
            return {"FirstBtn", "|<", "First record"};
        case NavButton::Prior:
            return {"PriorBtn", "<", "Prior record"};
        case NavButton::Next:
            return {"NextBtn", ">", "Next record"};
        case NavButton::Last:
            return {"LastBtn", ">|", "Last record"};
        case NavButton::Insert:
            return {"InsertBtn", "+", "Insert record"};
        case NavButton::Delete:
            return {"DeleteBtn", "-", "Delete record"};
        case NavButton::Edit:
            return {"EditBtn", "\u270E", "Edit record"};
        case NavButton::Post:
            return {"PostBtn", "\u2713", "Post edit"};
        case NavButton::Cancel:
            return {"CancelBtn", "\u2717", "Cancel edit"};
        case NavButton::Refresh:
            return {"RefreshBtn", "\u21BB", "Refresh data"};
    }
    return {"", "", ""};
}

}  // namespace

TBindNavigator::TBindNavigator(QWidget* parent, const char* name, Dataset& dataset,
                               std::vector<NavButton> shown)
    : QWidget(parent), dataset_(dataset), link_(dataset, [this](DataChange change, int) {
          // Bof and Eof settle after the notice of a move; the buttons follow a moment later.
          if (change != DataChange::UpdateRecord && change != DataChange::FieldChanged)
              QTimer::singleShot(0, this, [this] { UpdateButtons(); });
      }) {
    setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (NavButton button : shown) {
        const ButtonLook look = LookOf(button);
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(look.name));
        // Some captions lie outside Latin-1, so the caption is read as UTF-8; name and hint are
        // plain ASCII.
        b->setText(QString::fromUtf8(look.caption));
        b->setToolTip(QString::fromLatin1(look.hint));
        b->setMinimumSize(32, 32);
        // The button is captured by value because the loop variable is gone by the time of a
        // click.
        connect(b, &QToolButton::clicked, this, [this, button] { Click(button); });
        row->addWidget(b);
        buttons_[button] = b;
    }
    row->addStretch();
    // Sets the first enabled states directly, without waiting for a notice from the dataset.
    UpdateButtons();
}

QAbstractButton* TBindNavigator::Button(NavButton button) const {
    const auto found = buttons_.find(button);
    return found == buttons_.end() ? nullptr : found->second;
}

// With a row in edit, Insert, Delete, Post and Cancel are usable while Edit and Refresh are not;
// the four moves depend only on Bof and Eof.
bool TBindNavigator::Usable(NavButton button) const {
    const bool active = dataset_.Active();
    const bool editing =
        dataset_.State() == db::DatasetState::Edit || dataset_.State() == db::DatasetState::Insert;
    const bool empty = dataset_.IsEmpty();
    switch (button) {
        case NavButton::First:
        case NavButton::Prior:
            return active && !empty && !dataset_.Bof();
        case NavButton::Next:
        case NavButton::Last:
            return active && !empty && !dataset_.Eof();
        case NavButton::Insert:
            return active;  // a row being edited is posted first (or its refusal stops it)
        case NavButton::Delete:
            return active && !empty;
        case NavButton::Edit:
            return active && !editing;
        case NavButton::Post:
        case NavButton::Cancel:
            return active && editing;
        case NavButton::Refresh:
            // There is no test for active here, so a closed dataset can be opened through Refresh.
            return !editing;
    }
    return false;
}

void TBindNavigator::UpdateButtons() {
    for (auto& [button, widget] : buttons_) widget->setEnabled(Usable(button));
}

// The flag is set only when Act returns, so an exception held by Guard leaves it false, as does a
// declined delete, and OnClick is skipped. The buttons are updated in either case, and before
// OnClick runs. OnClick has a Guard of its own because it runs after the action's Guard has ended.
void TBindNavigator::Click(NavButton button) {
    bool done = false;
    Guard([&] { done = Act(button); });
    UpdateButtons();
    if (done && OnClick) Guard([&] { OnClick(button); });
}

bool TBindNavigator::Act(NavButton button) {
    switch (button) {
        case NavButton::First:
            dataset_.First();
            break;
        case NavButton::Prior:
            dataset_.Prior();
            break;
        case NavButton::Next:
            dataset_.Next();
            break;
        case NavButton::Last:
            dataset_.Last();
            break;
        case NavButton::Insert:
            if (insertAppends)
                dataset_.Append();
            else
                dataset_.Insert();
            break;
        case NavButton::Delete:
            // Asked here and not in the button's signal, so a Click made from code asks too. Any
            // answer but OK returns false before the dataset is touched.
            if (confirmDelete &&
                Dialogs::MessageDlg("Delete record?", DialogType::Confirmation,
                                    {DialogButton::OK, DialogButton::Cancel}) != DialogButton::OK)
                return false;
            dataset_.Delete();
            break;
        case NavButton::Edit:
            dataset_.Edit();
            break;
        case NavButton::Post:
            dataset_.Post();
            break;
        case NavButton::Cancel:
            dataset_.Cancel();
            break;
        case NavButton::Refresh:
            // A handler replaces the reopening; the two are not combined.
            if (OnRefresh) {
                OnRefresh();
            } else {
                dataset_.Close();
                dataset_.Open();
            }
            break;
    }
    return true;
}

}  // namespace platform::ui
