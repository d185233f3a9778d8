/*
 * Makes a list box of one-line items and refills it as a whole, so a refill also drops the
 * selection.
 */
#include "client/screens/kit/LineList.h"

#include <QFont>
#include <QListWidget>

QListWidget* MakeLineList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view measures one item and takes its height for the rest, so the lines must share one
    // height.
    list->setUniformItemSizes(true);
    QFont font = list->font();
    font.setPointSize(11);
    list->setFont(font);
    return list;
}

void ShowLines(QListWidget* list, const std::vector<std::string>& lines) {
    list->setUpdatesEnabled(false);
    list->clear();
    for (const std::string& line : lines) list->addItem(QString::fromStdString(line));
    list->setUpdatesEnabled(true);
}
