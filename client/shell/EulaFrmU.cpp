/*
 * Shows the licence text in a read-only, centred view under a logo strip with a Back button. The
 * constructor builds everything once, including the text, and wires Back through the guard.
 * Leaving hides this form and shows the sign-in form, so the same window can be shown again later.
 */
#include "client/shell/EulaFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/kit/LogoStrip.h"
#include "client/screens/kit/Widgets.h"
#include "client/shell/LogonFrmU.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TEulaFrm* EulaFrm = nullptr;

const char* EulaText() {
    return "Tavrolan End User License Agreement\n"
           "\n"
           "This agreement is between you and the provider of the Tavrolan service. By creating an "
           "account or using this client program you accept it. If you do not accept it, do not "
           "create an account and remove the program.\n"
           "\n"
           "You may install and use the program on your own devices to watch, follow and take part "
           "in the events offered through the service. You may not copy, sell, rent or pass on the "
           "program, take it apart beyond what the law allows, or use it to get around the "
           "payment of paid content.\n"
           "\n"
           "Live broadcasts, recordings, results and pictures belong to the event producers and "
           "their partners. You may watch them for your own use only; recording, publishing or "
           "rebroadcasting them needs the owner's permission.\n"
           "\n"
           "You are responsible for the details you give us and for keeping your password to "
           "yourself. Registrations, entries and purchases made with your account are yours. We "
           "use your details only to run the service, as our privacy notice describes.\n"
           "\n"
           "The program and the service are provided as they are. Broadcasts can be interrupted "
           "and events can change or be cancelled. As far as the law allows, we are not liable "
           "for indirect loss or for loss of data arising from the use of the program.\n"
           "\n"
           "We may update the program and this agreement. We may close an account that breaks "
           "this agreement. You may stop using the service and ask us to close your account at "
           "any time.";
}

// The window flags leave a title but no close button in the title bar, which makes the Back button
// the visible way out.
TEulaFrm::TEulaFrm() : TClosingForm("Tavrolan EULA") {
    // No border icons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    QWidget* strip = MakeLogoStrip(this, TVRImage);
    // The Back button of the other strip screens (the waiver): an arrow icon the strip's height.
    BackBtn = MakeToolButton(strip, "BackBtn", QStyle::SP_ArrowBack, "Back", kLogoStripHeight - 16);
    BackBtn->setStyleSheet("QToolButton { color: white; }");
    // The cast is unchecked: it relies on the strip's layout being a QHBoxLayout. Index 0 below
    // puts the button before everything the strip already holds.
    auto* stripRow = static_cast<QHBoxLayout*>(strip->layout());
    stripRow->insertWidget(0, BackBtn);
    // width() is already right before the first layout pass because MakeToolButton fixed the size;
    // the gap at the right equals the button at the left.
    stripRow->addSpacing(BackBtn->width());  // keeps the logo centred
    root->addWidget(strip);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QTextEdit::WidgetWidth);
    Memo1->setPlainText(EulaText());
    // Centre every paragraph.
    Memo1->selectAll();
    // setAlignment changes only the paragraphs under the cursor or selection, so the text must be
    // in place and fully selected first.
    Memo1->setAlignment(Qt::AlignHCenter);
    // textCursor() returns a copy, so moving it has no effect until it is set again. Setting it at
    // the start also drops the selection, which would otherwise stay highlighted.
    QTextCursor start = Memo1->textCursor();
    start.movePosition(QTextCursor::Start);
    Memo1->setTextCursor(start);
    // The stretch of 1 gives the text all the height the strip leaves.
    root->addWidget(Memo1, 1);

    QObject::connect(BackBtn, &QToolButton::clicked,
                     platform::ui::GuardedSlot([this] { BackBtnClick(); }));
}

void TEulaFrm::FormCreate() {
    AppObj->ReportElapsedTime("TEulaFrm.FormCreate Begin");
}

// Each call puts the window back to 800 by 600, so a size the user dragged is not kept.
void TEulaFrm::FormShow() {
    resize(800, 600);
    BringToFront();
}

// Without a sign-in form this only hides the window.
void TEulaFrm::BackBtnClick() {
    Hide();
    if (LogonFrm != nullptr) LogonFrm->Show();
}
