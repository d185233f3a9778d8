/*
 * Shows the contact block of the current producer in a memo above a bottom tool bar. Each showing
 * loads the row through AppObj, copies it into a ProducerContact and lets ProducerMemoText lay out
 * the lines.
 */
#include "client/screens/event/ProducerInfoFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/event/EventInfoRules.h"
#include "client/screens/kit/Widgets.h"

#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TProducerInfoFrm* ProducerInfoFrm = nullptr;

namespace {

// The loaded producer's row as plain values; an empty row gives empty values.
ProducerContact LoadedProducer() {
    platform::db::Dataset& row = DoruMod->wProducers;
    ProducerContact p;
    // FieldByName is reached only on an open row with data; otherwise every field stays an empty
    // string.
    if (!row.Active() || row.IsEmpty()) return p;
    const auto text = [&row](const char* column) { return row.FieldByName(column).AsString(); };
    p.name = text("RNAME");
    p.address = text("Address");
    p.address2 = text("Address2");
    p.city = text("City");
    p.state = text("State");
    p.zip = text("Zip");
    p.contact = text("Contact");
    p.phone = text("Phone");
    p.email = text("Email");
    return p;
}

}  // namespace

TProducerInfoFrm::TProducerInfoFrm() : THubScreen("Producer Info") {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ProducerMemo = new QTextEdit(body);
    ProducerMemo->setObjectName("ProducerMemo");
    // Pasted text loses its formatting, so the memo holds plain text only.
    ProducerMemo->setAcceptRichText(false);
    layout->addWidget(ProducerMemo, 1);
    layout->addWidget(MakeBottomToolBar(body, "EventBtn", "Event", EventBtn));
    SetBody(body);
    OnClick(EventBtn, [this] { EventBtnClick(); });
}

void TProducerInfoFrm::FormShow() {
    // Must come first, because LoadedProducer reads the shared wProducers row. Setting the text
    // also replaces whatever was typed during an earlier showing.
    AppObj->GetProducer(AppObj->ProducerID);
    ProducerMemo->setPlainText(QString::fromStdString(ProducerMemoText(LoadedProducer())));
}
