/*
 * Lays out the invoice header in a form: the red status label at the left, the buttons stacked at
 * the right, free space below.
 */
#include "client/screens/InvoiceHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InvoiceHeaderControls BuildInvoiceHeader(QWidget& form) {
    // The form must not have a layout yet, as Qt does not install a second one.
    auto* outer = new QVBoxLayout(&form);
    auto* header = new QHBoxLayout();
    outer->addLayout(header);
    // Takes the spare height, which keeps the header at the top.
    outer->addStretch(1);

    auto* status = new QLabel(&form);
    status->setObjectName("Status");
    status->setStyleSheet("color: red; font-weight: bold;");
    header->addWidget(status);
    header->addStretch(1);

    auto* buttons = new QVBoxLayout();
    header->addLayout(buttons);
    // Buttons stack from top to bottom in the order of the calls; the form owns them as their
    // parent.
    auto makeButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(caption, &form);
        button->setObjectName(name);
        buttons->addWidget(button);
        return button;
    };
    InvoiceHeaderControls controls{status, nullptr, nullptr, nullptr};
    controls.addBtn = makeButton("AddBtn", "Add to Invoice");
    controls.payBtn = makeButton("PayBtn", "Pay Invoice");
    controls.delInvoiceBtn = makeButton("DelInvoiceBtn", "Delete Invoice");
    return controls;
}
