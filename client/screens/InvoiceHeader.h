#pragma once
// The header band shared by both invoice screens: the status label and the three buttons
// stacked at the right.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

struct InvoiceHeaderControls {
    QLabel* status;
    QPushButton* addBtn;
    QPushButton* payBtn;
    QPushButton* delInvoiceBtn;
};

// Builds the header into the form's layout.
InvoiceHeaderControls BuildInvoiceHeader(QWidget& form);
