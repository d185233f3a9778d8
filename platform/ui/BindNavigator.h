#pragma once
// A row of buttons that move through a dataset and insert, delete, edit, post, cancel or reload
// its rows; only the chosen buttons are shown. After a button's action succeeded OnClick runs
// (the screens' "after insert" handlers); a failed action shows its message through the default
// handler, leaves a refused row in edit or insert for correction and does not run OnClick.

#include "platform/ui/DataLink.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QToolButton;

namespace platform::ui {

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

class TBindNavigator : public QWidget {
public:
    TBindNavigator(QWidget* parent, const char* name, Dataset& dataset,
                   std::vector<NavButton> shown);

    std::function<void(NavButton)> OnClick;  // after the action succeeded
    std::function<void()> OnRefresh;         // the Refresh action; without it: close and open again
    bool insertAppends = false;              // Insert adds the row at the end
    bool confirmDelete = true;               // asks "Delete record?" before deleting

    QAbstractButton* Button(NavButton button) const;  // nullptr when not shown
    // What a click on the button does (also when it is not shown or not enabled).
    void Click(NavButton button);
    // Whether the button is usable in the dataset's present state.
    bool Usable(NavButton button) const;

private:
    bool Act(NavButton button);  // false when the user declined
    void UpdateButtons();

    Dataset& dataset_;
    std::map<NavButton, QToolButton*> buttons_;
    DataLink link_;
};

}  // namespace platform::ui
