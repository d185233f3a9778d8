#include "client/screens/kit/LogoStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

QWidget* MakeLogoStrip(QWidget* parent, QLabel*& logo) {
    auto* strip = new QWidget(parent);
    strip->setObjectName("LogoStrip");
    strip->setFixedHeight(kLogoStripHeight);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet("#LogoStrip { background-color: #17324d; }");

    logo = new QLabel(strip);
    logo->setObjectName("TVRImage");
    logo->setText("TAVROLAN");
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet("color: white; font-size: 26px; font-weight: bold; letter-spacing: 6px;");

    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 8, 8, 8);
    row->addStretch(1);
    row->addWidget(logo);
    row->addStretch(1);
    return strip;
}
