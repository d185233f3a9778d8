/*
 * Shows a fixed policy text under a tool bar with a Back button. The constructor builds the window
 * once and fills it from the constant below, and no later step reloads the text. BackBtnClick only
 * hides the form, so a later showing can reuse the same controls.
 */
#include "client/screens/billing/RefundFrmU.h"

#include "client/screens/kit/ScreenToolBar.h"
#include "client/screens/kit/Widgets.h"
#include "platform/ui/Keys.h"

#include <QFont>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TRefundFrm* RefundFrm = nullptr;

const char* const kRefundPolicyText =
    "Refund policy\n"
    "\n"
    "Payments are not refunded. What you buy here is access to video, which is not a tangible good "
    "and cannot be given back once it is made available; by buying you acknowledge this.\n"
    "\n"
    "Tavrolan only provides the tools with which producers stream their events. We do not produce "
    "the events and take no part in running them.\n"
    "\n"
    "If you believe you are owed a refund, ask the producer of the event you paid for.\n"
    "\n"
    "Every payment collected is passed on to the producer of the event at once.\n"
    "\n"
    "Please make sure this is the event you want before you buy.\n"
    "\n"
    "Contacting us\n"
    "Questions about this policy: support@tavrolan.test\n"
    "\n"
    "Last updated: 16 December 2026";

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 480;
}  // namespace

TRefundFrm::TRefundFrm() {
    SetCaption("Refund Policy");
    // The hints are listed one by one, so the title bar gets maximise and close but no minimise
    // button. Qt hides a visible window when its flags change, so this belongs before the first
    // showing.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    SetDesignedSize(kWidth, kHeight);

    ScreenToolBar bar = BuildToolBarScreen(this, "Refund Policy");
    // font() gives a copy, so the new size counts only once the font is set back.
    QFont titleFont = bar.title->font();
    titleFont.setPointSize(20);
    bar.title->setFont(titleFont);
    BackBtn = bar.back;

    Memo1 = MakeCentredText(nullptr, "Memo1");
    Memo1->setPlainText(kRefundPolicyText);
    auto* layout = new QVBoxLayout(bar.body);
    layout->setContentsMargins(0, 0, 0, 0);
    // Memo1 was made without a parent; adding it to the body's layout makes it a child of
    // bar.body, which then owns it.
    layout->addWidget(Memo1);

    OnClick(BackBtn, [this] { BackBtnClick(); });
}

// The hardware Back key is recognised and does nothing on the desktop.
void TRefundFrm::FormKeyUp(int key, Qt::KeyboardModifiers) {
    if (key == platform::ui::keys::HardwareBack) return;
}
