#include "client/screens/billing/InvoiceHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TInvoiceScreenForm::TInvoiceScreenForm() : TClosingForm("Invoice") {
    auto* outer = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    outer->addLayout(header);
    outer->addStretch(1);

    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setStyleSheet("color: red; font-weight: bold;");
    header->addWidget(Status);
    header->addStretch(1);

    auto* buttons = new QVBoxLayout();
    header->addLayout(buttons);
    auto makeButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        buttons->addWidget(button);
        return button;
    };
    AddBtn = makeButton("AddBtn", "Add to Invoice");
    PayBtn = makeButton("PayBtn", "Pay Invoice");
    DelInvoiceBtn = makeButton("DelInvoiceBtn", "Delete Invoice");
}

void TInvoiceScreenForm::SetStatus(const std::string& text) {
    Status->setText(QString::fromStdString(text));
}
void TInvoiceScreenForm::SetPayVisible(bool visible) { PayBtn->setVisible(visible); }
void TInvoiceScreenForm::SetAddVisible(bool visible) { AddBtn->setVisible(visible); }
void TInvoiceScreenForm::SetDeleteVisible(bool visible) { DelInvoiceBtn->setVisible(visible); }
