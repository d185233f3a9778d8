/*
 * Shows the current event's DISCLAIMER text below a logo strip that carries a Back button. The
 * text is fetched anew on each showing, so it follows a change of the current event; Back hands
 * over to the registration screen.
 */
#include "client/screens/event/WaiverFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/Navigator.h"
#include "client/screens/kit/LogoStrip.h"
#include "client/screens/kit/Widgets.h"
#include "platform/db/Dataset.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

TWaiverFrm* WaiverFrm = nullptr;

TWaiverFrm::TWaiverFrm() : TClosingForm("Waiver Form") {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    QWidget* strip = MakeLogoStrip(this, TVRImage);
    BackBtn = MakeToolButton(strip, "BackBtn", QStyle::SP_ArrowBack, "Back", kLogoStripHeight - 16);
    BackBtn->setStyleSheet("QToolButton { color: white; }");
    // Index 0 puts the button ahead of what MakeLogoStrip has already laid out in the strip.
    static_cast<QBoxLayout*>(strip->layout())->insertWidget(0, BackBtn);
    root->addWidget(strip);

    Memo1 = MakeCentredText(this, "Memo1");
    root->addWidget(Memo1, 1);

    OnClick(BackBtn, [this] { BackBtnClick(); });
}

void TWaiverFrm::FormShow() {
    platform::db::Dataset* event = AppObj->CurrentEventRow();
    // Without a current event row the text is set to empty, so the previous event's waiver does
    // not stay on view.
    Memo1->setPlainText(event != nullptr
                            ? QString::fromStdString(event->FieldByName("DISCLAIMER").AsString())
                            : QString());
}

void TWaiverFrm::BackBtnClick() {
    HandOff(*this, screen_names::kRegistrationFrm);
}
