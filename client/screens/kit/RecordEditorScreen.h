#pragma once
// The editor of a family member or an animal: bound controls on a centred panel over the current
// row of the list's shared dataset, and the buttons Update, Cancel and Delete. Every way out
// (the buttons, Back, closing the window) returns to the list, whose reload drops what was not
// posted; Cancel and Back ask first when something was typed, Delete asks before it deletes.

#include "client/screens/kit/ToolBarScreen.h"
#include "platform/db/Values.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QFormLayout;
class QPushButton;
class QWidget;

namespace platform::db {
class Dataset;
}

class TRecordEditorScreen : public TToolBarScreen {
public:
    // What the row must not be stored without: its name column, and the message that says so.
    struct RequiredName {
        std::string column;
        std::string blankMessage;
        std::string deleteQuestion;  // asked before a stored row is deleted
    };
    // `list` is the list screen's name; `deleteRow` deletes the account's row with that REC.
    TRecordEditorScreen(const std::string& caption, platform::db::Dataset& dataset,
                        std::string list, std::function<void(int32_t Rec)> deleteRow,
                        RequiredName name);

    QWidget* Panel1 = nullptr;
    QPushButton* UpdateButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* DeleteButton = nullptr;

    // Posts the row when it is being edited or inserted; a refused post keeps the editor shown,
    // and so does a blank name (it would list as an empty line), with its message.
    void UpdateButtonClick();
    // With typed changes, asks whether to drop them; declined, the editor stays.
    void CancelButtonClick();
    // Deletes the current row when it was posted (REC > 0), once the user agreed.
    void DeleteButtonClick();
    void BackBtnClick() override { CancelButtonClick(); }
    // Back to the list, which shows the rows as they are stored now.
    void Reload() override;

protected:
    void FormShow() override;
    // The window's close returns to the list, as Cancel does.
    void FormClose() override;
    // Where the subclass puts its labelled controls.
    QFormLayout* Fields() const { return fields_; }

private:
    void DiscardPending();
    void ReturnToList();
    std::vector<platform::db::Value> CurrentRow() const;
    bool ChangedSinceShown();  // what the controls hold goes into the row first

    platform::db::Dataset& dataset_;
    std::string list_;
    std::function<void(int32_t)> deleteRow_;
    RequiredName name_;
    QFormLayout* fields_ = nullptr;
    std::vector<platform::db::Value> shownRow_;  // the row as the editor was shown
};
