/*
 * Lists an event's highlights in a layout grid that reads DoruMod->VideoBookmarks. The constructor
 * hands the grid its callbacks: BuildPanel creates a panel's labels under fixed object names, and
 * FillPanel finds them by those names and writes one record's texts into them. FormShow copies the
 * current producer, event, association and customer from AppObj and then reloads the bookmarks for
 * that producer and event.
 */
#include "client/video/HighlightsFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"
#include "client/screens/Navigator.h"
#include "platform/ui/LayoutGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

THighlightsFrm* HighlightsFrm = nullptr;

namespace {

QLabel* AddLabel(QWidget* panel, QVBoxLayout* column, const char* name) {
    auto* label = new QLabel(panel);
    label->setObjectName(name);
    // Highlight names are typed by users; as plain text, any markup in one is shown as typed
    // instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    return label;
}

}  // namespace

THighlightsFrm::THighlightsFrm() : TToolBarScreen("Highlights") {
    wwLayoutGrid1 =
        new platform::ui::TLayoutGrid(nullptr, "wwLayoutGrid1", DoruMod->VideoBookmarks);
    wwLayoutGrid1->SetPanelHeight(kPanelHeight);
    wwLayoutGrid1->BuildPanel = [](QWidget* panel, int) {
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 4, 1);
        auto* image = new QLabel(panel);  // the picture cell is bound to nothing
        image->setObjectName("wwImageControl1");
        // The picture's 72 pixels and the row's bottom margin of 1 add up to the panel height of
        // 73.
        image->setFixedSize(169, 72);
        image->setStyleSheet("background-color: #202020;");
        row->addWidget(image);
        auto* column = new QVBoxLayout;
        AddLabel(panel, column, "HighlightNameLabel");
        AddLabel(panel, column, "HighlightedByLabel");
        AddLabel(panel, column, "HighlightedDate");
        row->addLayout(column, 1);
    };
    // The names looked up here must match those given in BuildPanel, since findChild returns null
    // for any other.
    wwLayoutGrid1->FillPanel = [](QWidget* panel, int recNo) {
        const auto& rows = DoruMod->VideoBookmarks;
        panel->findChild<QLabel*>("HighlightNameLabel")
            ->setText(platform::ui::CellText(rows, recNo, "VIDEONAME"));
        panel->findChild<QLabel*>("HighlightedByLabel")
            ->setText(platform::ui::CellText(rows, recNo, "CUSTID"));
        panel->findChild<QLabel*>("HighlightedDate")
            ->setText(platform::ui::CellText(rows, recNo, "CREATEDDATE"));
    };
    wwLayoutGrid1->OnPanelClick = [this](int) { wwLayoutGrid1Click(); };
    wwLayoutGrid1->SetRowCount(kRowsInView);
    SetBody(wwLayoutGrid1);
}

void THighlightsFrm::FormCreate() {
    AppObj->ReportElapsedTime("ThighlightsFrm.FormCreate");
}

void THighlightsFrm::FormShow() {
    wwLayoutGrid1->SetRowCount(kRowsInView);
    HighlightsProdID = AppObj->ProducerID;
    HighlightsEventID = AppObj->Event;
    HighlightsAssoc = AppObj->Association;
    HighlightsCustID = AppObj->CustID;
    // Comes after the copies above, because it loads by them.
    AppObj->RefreshVideoBookmarks(HighlightsProdID, HighlightsEventID);
}

void THighlightsFrm::wwLayoutGrid1Click() {}

void THighlightsFrm::BackBtnClick() {
    ReturnFromVideo(*this, false);
}
