#include "client/screens/account/DeviceInfoFrmU.h"

#include "client/core/AppUnits.h"
#include "client/core/DeviceCaptions.h"
#include "client/core/ScreenNames.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSysInfo>
#include <QVBoxLayout>

#include <cmath>

TDeviceInfoFrm* DeviceInfoFrm = nullptr;

namespace {
constexpr int kToolBarHeight = 48;
}

TDeviceInfoFrm::TDeviceInfoFrm() : TMenuScreen("Device Info") {
    ToolBar().bar->setFixedHeight(kToolBarHeight);
    // Both show what runs: the platform and the running version (the updater may have replaced
    // the program since it was built).
    Label1 =
        new QLabel(QString::fromStdString(PlatformCaption(QSysInfo::kernelType().toStdString())),
                   ToolBar().bar);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(ToolBar().bar);
    Label2->setObjectName("Label2");
    // The two fixed labels take the title's place in the bar.
    auto* row = static_cast<QHBoxLayout*>(ToolBar().bar->layout());
    ToolBar().title->hide();
    Label1->setAlignment(Qt::AlignCenter);
    Label2->setAlignment(Qt::AlignCenter);
    row->insertWidget(1, Label1, 1);
    row->insertWidget(2, Label2, 1);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    SetBody(Memo1);
}

void TDeviceInfoFrm::FormCreate() {
    AppObj->ReportElapsedTime("TDeviceInfoFrm.FormCreate Begin");
}

void TDeviceInfoFrm::FormShow() {
    Label2->setText(QString::fromStdString(VersionCaption(AppObj->AppVersion)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize physical = screen->size() * screen->devicePixelRatio();
        Memo1->appendPlainText(
            QString::asprintf("Physical: %dx%d", physical.width(), physical.height()));
        Memo1->appendPlainText(QString::asprintf(
            "PPI: %d", static_cast<int>(std::lround(screen->physicalDotsPerInch()))));
        Memo1->appendPlainText("Version: " + QString::fromStdString(AppObj->AppVersion));
    }
    Memo1->appendPlainText(QString::asprintf("Logical: %dx%d", width(), height()));
    // The next start returns here when this was the last main-level screen shown.
    AppObj->CurrentScreen = screen_names::kDeviceInfoFrm;
}
