/*
 * Builds a question screen with the event's name in place of the tool bar title and a single Yes
 * button, whose action the derived class supplies. The question is fixed at construction, while
 * the event name is read again on each showing.
 */
#include "client/screens/kit/ConfirmationScreen.h"

#include "client/core/AppUnits.h"
#include "client/screens/kit/OncePerPress.h"
#include "client/screens/kit/Style.h"
#include "client/screens/kit/Widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConfirmationScreen::TConfirmationScreen(const std::string& caption, const char* question)
    : TToolBarScreen(caption) {
    ENameFld = MakeEdit(ToolBar().bar, "ENameFld", style::kControlHeight, "Event Name");
    ENameFld->setReadOnly(true);
    ENameFld->setAlignment(Qt::AlignCenter);
    ENameFld->setStyleSheet(QString("color: %1;").arg(style::kTitleColour));
    ReplaceTitle(ToolBar(), ENameFld);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(20);
    Edit1 = MakeEdit(content, "Edit1", style::kEditHeight);
    // Read-only matters beyond typing: ForgetTypedFields empties writable edits, and the question
    // is set only here, so it could not come back.
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setText(question);
    column->addWidget(Edit1);
    YesBtn = MakeButton(content, "YesBtn", "Yes", style::kEditHeight);
    column->addWidget(YesBtn, 0, Qt::AlignHCenter);
    column->addStretch(1);
    SetBody(content);

    // YesBtnClick is pure virtual here; calling it through the lambda defers it to a click, when
    // the derived object exists.
    OnWritingClick(YesBtn, [this] { YesBtnClick(); });
}

void TConfirmationScreen::FormShow() {
    ENameFld->setText(QString::fromStdString(AppObj->EName));
    BringToFront();
    // Focus goes to Yes on each showing, so the keyboard can answer at once.
    YesBtn->setFocus();
}
