#include "client/screens/event/BannerFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DoruModU.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>

TBannerFrm* BannerFrm = nullptr;

TBannerFrm::TBannerFrm() : TMenuScreen("Event Banner") {
    BannerBackBtn = BackBtn;
    EName = ToolBar().title;
    QFont title = EName->font();
    title.setPointSize(16);
    EName->setFont(title);
    EName->setTextFormat(Qt::PlainText);  // an event name, never markup

    Banner = new QLabel(this);
    Banner->setObjectName("Banner");
    Banner->setAlignment(Qt::AlignCenter);
    Banner->setMinimumSize(1, 1);  // the scaled picture follows the window, never the other way
    SetBody(Banner);
}

TBannerFrm::~TBannerFrm() {
    if (DoruMod != nullptr) DoruMod->wEvents.AfterScroll = nullptr;
}

void TBannerFrm::FormCreate() {
    AppObj->ReportElapsedTime("TBannerFrm.FormCreate Begin");
    DoruMod->wEvents.AfterScroll = [this](platform::db::Dataset& events) {
        // The title is bound to the row's name, as the picture is to its banner.
        if (events.Active() && !events.IsEmpty() && events.HasField("ENAME")) {
            EName->setText(QString::fromStdString(events.FieldByName("ENAME").AsString()));
        }
        TakeCurrentRow();
    };
}

void TBannerFrm::FormShow() {
    EName->setText(QString::fromStdString(AppObj->EName));
    TakeCurrentRow();
}

void TBannerFrm::TakeCurrentRow() {
    picture_ = QImage();
    platform::db::Dataset& events = DoruMod->wEvents;
    if (events.Active() && !events.IsEmpty() && events.HasField("BANNER")) {
        const platform::db::Bytes bytes = events.FieldByName("BANNER").AsBytes();
        // Bytes that are no picture leave the area empty.
        if (!bytes.empty()) picture_.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    }
    ShowScaled();
}

void TBannerFrm::ShowScaled() {
    if (picture_.isNull()) {
        Banner->clear();
        return;
    }
    Banner->setPixmap(QPixmap::fromImage(
        picture_.scaled(Banner->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TBannerFrm::resizeEvent(QResizeEvent* event) {
    TMenuScreen::resizeEvent(event);
    ShowScaled();
}
