/*
 * Builds the shared bar and the body under it, then routes the Back button through the guard to
 * the virtual BackBtnClick, so a derived screen only decides where Back leads. The two menu
 * classes hide themselves first and then show their parent screen.
 */
#include "client/screens/kit/ToolBarScreen.h"

#include "client/screens/Navigator.h"
#include "platform/ui/Guard.h"

#include <QToolButton>
#include <QVBoxLayout>

TToolBarScreen::TToolBarScreen(const std::string& caption)
    : TClosingForm(caption), toolBar_(BuildToolBarScreen(this, QString::fromStdString(caption))) {
    BackBtn = toolBar_.back;
    QObject::connect(BackBtn, &QToolButton::clicked,
                     platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

// Call it once per screen: a widget takes one layout, so a second call would not install its own.
void TToolBarScreen::SetBody(QWidget* content) {
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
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
