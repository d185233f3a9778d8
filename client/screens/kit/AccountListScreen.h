#pragma once
// The account's family-member and animal lists: a navigator with only Insert, and one record
// panel per row under a covering button. Opened from the main menu, or from the registration
// screen's Add buttons; after an insert made from there the list returns straight to
// registration (AccountListRules).

#include "client/core/ScreenArrival.h"
#include "client/screens/kit/AccountListRules.h"
#include "client/screens/kit/ToolBarScreen.h"

#include <functional>
#include <string>

class QWidget;

namespace platform::db {
class Dataset;
}
namespace platform::ui {
class TBindNavigator;
class TLayoutGrid;
}  // namespace platform::ui

class TAccountListScreen : public TMenuScreen, public TakesArrival {
public:
    // `rowCount` panels in view; `editor` is the editor screen's name.
    TAccountListScreen(const std::string& caption, platform::db::Dataset& dataset, int rowCount,
                       std::string editor, const char* navigatorName);

    bool bRegistration = false;  // opened from the registration screen
    bool bSentToChild = false;   // ... and sent to the editor by Insert

    platform::ui::TBindNavigator* Navigator = nullptr;
    platform::ui::TLayoutGrid* wwLayoutGrid1 = nullptr;
    QWidget* ToolBar2 = nullptr;  // holds the navigator

    // Registration's "Add": the list is about to be shown for it.
    void Arrive(const ScreenArrival& arrival) override;
    // Back to registration when it opened the list (Path "RegFrm"), else to the main screen.
    void BackBtnClick() override;
    // The navigator's click after it inserted a row; a record panel's click.
    void NavigatorClick();
    void RecordPanelClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    // Reloads the shared dataset for the signed-in account.
    virtual void Reload() = 0;
    // The panel's widgets (built once per slot) and what they show of row recNo.
    void SetPanels(std::function<void(QWidget*)> build, std::function<void(QWidget*, int)> fill);
    // Hides the list and shows its editor on the current row.
    void ShowEditor();

private:
    AccountListShows Apply(AccountListEvent event);

    int rowCount_;
    std::string editor_;
};
