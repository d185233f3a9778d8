#pragma once
// The addresses allowed to join the own event the editor holds (by the event key in AppObj).

#include "client/screens/kit/ToolBarScreen.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TMyEventJoinsFrm : public TToolBarScreen {
public:
    TMyEventJoinsFrm();

    QListWidget* EmailList = nullptr;
    QLineEdit* AddEmailEdit = nullptr;
    QPushButton* AddToListButton = nullptr;
    QPushButton* DeleteEmailButton = nullptr;
    QPushButton* AddEmailButton = nullptr;  // "+", stored hidden
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void AddToListButtonClick();
    void DeleteEmailButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void BackBtnClick() override;

protected:
    void FormShow() override;
};

extern TMyEventJoinsFrm* MyEventJoinsFrm;
