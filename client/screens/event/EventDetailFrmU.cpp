/*
 * Shows the descriptive texts of the current event as a scrolling column of centred labels. The
 * constructor creates the labels once, in the order they appear. FormShow then copies the values
 * from AppObj and hides the labels that have no text. Since it rewrites each label, nothing of the
 * event shown before stays behind.
 */
#include "client/screens/event/EventDetailFrmU.h"

#include "client/core/AppUnits.h"
#include "client/screens/event/EventInfoRules.h"
#include "client/screens/kit/Formats.h"

#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <string>

TEventDetailFrm1* EventDetailFrm1 = nullptr;

namespace {

QLabel* MakeDetailLabel(QWidget* column, QVBoxLayout* layout, const char* name) {
    auto* label = new QLabel(column);
    // The texts are data, so characters such as < are shown as typed and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(QFont("Verdana", 11));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

void ShowIfSet(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    // A hidden label takes no room in the layout, so the labels below it move up and leave no gap.
    label->setVisible(!text.empty());
}

}  // namespace

TEventDetailFrm1::TEventDetailFrm1() : THubScreen("Event Details") {
    EName = ToolBar().title;

    DetailScroll = new QScrollArea(this);
    DetailScroll->setObjectName("DetailScroll");
    // The column follows the width of the viewport, which lets the word-wrapped labels break
    // there.
    DetailScroll->setWidgetResizable(true);
    DetailScroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    BDate = MakeDetailLabel(column, layout, "BDate");
    Arena = MakeDetailLabel(column, layout, "Arena");
    AddressLabel = MakeDetailLabel(column, layout, "AddressLabel");
    CityState = MakeDetailLabel(column, layout, "CityState");
    Contact = MakeDetailLabel(column, layout, "Contact");
    WebSite = MakeDetailLabel(column, layout, "WebSite");
    Approved = MakeDetailLabel(column, layout, "Approved");
    Dress = MakeDetailLabel(column, layout, "Dress");
    Eligibility = MakeDetailLabel(column, layout, "Eligibility");
    MemberDues = MakeDetailLabel(column, layout, "MemberDues");
    Rules = MakeDetailLabel(column, layout, "Rules");
    // Takes up the spare height, so a few short labels stay at the top and do not spread out.
    layout->addStretch(1);
    // The scroll area takes ownership of the parentless column. Qt needs the column's layout to be
    // in place before this call, or the content may not show.
    DetailScroll->setWidget(column);

    SetBody(DetailScroll);
}

void TEventDetailFrm1::FormShow() {
    EName->setText(QString::fromStdString(AppObj->EName));
    // The date goes through no empty check, so this label stays visible for every event.
    BDate->setText(RegionalShortDate(AppObj->BDate));
    ShowIfSet(Arena, AppObj->Arena);
    ShowIfSet(AddressLabel, AppObj->EventAddress);
    ShowIfSet(CityState, CityStateText(AppObj->EventCity, AppObj->EventState));
    ShowIfSet(Contact, AppObj->Contact);
    ShowIfSet(WebSite, AppObj->WebSite);
    ShowIfSet(Approved, AppObj->Approved);
    ShowIfSet(Dress, AppObj->Dress);
    ShowIfSet(Eligibility, AppObj->Eligibility);
    ShowIfSet(MemberDues, AppObj->MemberDues);
    ShowIfSet(Rules, AppObj->Rules);
}
