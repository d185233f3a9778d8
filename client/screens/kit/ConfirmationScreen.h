#pragma once
// A confirmation of its own: the event's name in the tool bar, the question, and "Yes"; Back
// changes nothing.

#include "client/screens/kit/ToolBarScreen.h"

#include <string>

class QLineEdit;
class QPushButton;

class TConfirmationScreen : public TToolBarScreen {
public:
    TConfirmationScreen(const std::string& caption, const char* question);

    QLineEdit* ENameFld = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* YesBtn = nullptr;

    virtual void YesBtnClick() = 0;
    // Back to the screen that asked, which shows what is stored now.
    void Reload() override { BackBtnClick(); }

protected:
    void FormShow() override;
};
