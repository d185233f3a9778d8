#include "client/screens/kit/ToolBarScreen.h"

#include "client/screens/Navigator.h"
#include "platform/ui/Guard.h"

#include <QBoxLayout>
#include <QToolButton>

TToolBarScreen::TToolBarScreen(const std::string& caption)
    : TClosingForm(caption), toolBar_(BuildToolBarScreen(this, QString::fromStdString(caption))) {
    BackBtn = toolBar_.back;
    QObject::connect(BackBtn, &QToolButton::clicked, platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TToolBarScreen::SetBody(QWidget* body) {
    auto* root = static_cast<QBoxLayout*>(layout());
    delete root->takeAt(1);  // the stretch that held the room
    root->addWidget(body, 1);
}

TMenuScreen::TMenuScreen(const std::string& caption) : TToolBarScreen(caption) {}

void TMenuScreen::BackBtnClick() {
    Hide();
    ShowMainScreen();
}

THubScreen::THubScreen(const std::string& caption) : TToolBarScreen(caption) {}

void THubScreen::BackBtnClick() {
    Hide();
    ShowEventHub();
}
