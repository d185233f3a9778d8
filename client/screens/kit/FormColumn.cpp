/*
 * Places a fixed-width column at the top centre of a body widget; the stretch below it takes the
 * spare height, so the controls stay up.
 */
#include "client/screens/kit/FormColumn.h"

#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* CentredColumn(QWidget* body, int width, QWidget*& holder) {
    holder = new QWidget(body);
    holder->setObjectName("Column");
    holder->setFixedWidth(width);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(10);
    auto* outer = new QVBoxLayout(body);
    outer->addWidget(holder, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    return column;
}
