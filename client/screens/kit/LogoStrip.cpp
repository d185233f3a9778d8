/*
 * Builds a brand strip with a text logo in its middle and hands the logo label back through the
 * reference parameter.
 */
#include "client/screens/kit/LogoStrip.h"

#include "client/screens/kit/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

QWidget* MakeLogoStrip(QWidget* parent, QLabel*& logo) {
    QWidget* strip = MakeBrandStrip(parent, "LogoStrip", kLogoStripHeight);

    logo = new QLabel(strip);
    logo->setObjectName("TVRImage");
    logo->setText("TAVROLAN");
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet("color: white; font-size: 26px; font-weight: bold; letter-spacing: 6px;");

    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 8, 8, 8);
    // The two equal stretches centre the logo; a control added at one end shifts it.
    row->addStretch(1);
    row->addWidget(logo);
    row->addStretch(1);
    return strip;
}
