/*
 * Lays out a screen's bars: a top bar with a title between two fixed-width ends, a bottom bar with
 * one button, and a form with the top bar above a body that takes the remaining height. The
 * returned ScreenToolBar only points to the parts, which belong to their Qt parents. AddToLeftEnd
 * and ReplaceTitle alter a finished top bar and rely on the order in which MakeScreenToolBar
 * filled it.
 */
#include "client/screens/kit/ScreenToolBar.h"

#include "client/screens/kit/OutsideText.h"
#include "client/screens/kit/Style.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the end's layout, not its widget; AddToLeftEnd gets back to the widget through
// parentWidget().
QHBoxLayout* AddEnd(QWidget* bar, QHBoxLayout* row, int width) {
    auto* end = new QWidget(bar);
    end->setFixedWidth(width);
    auto* layout = new QHBoxLayout(end);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    row->addWidget(end);
    return layout;
}

}  // namespace

ScreenToolBar MakeScreenToolBar(QWidget* parent, const QString& title, int endWidth) {
    ScreenToolBar tb;
    tb.bar = new QWidget(parent);
    tb.bar->setObjectName("ToolBar1");
    tb.bar->setFixedHeight(style::kScreenToolBarHeight);
    tb.bar->setAttribute(Qt::WA_StyledBackground, true);
    // The name selector keeps the background and border off the bar's children, which a sheet
    // without a selector would reach.
    tb.bar->setStyleSheet(
        QString("#ToolBar1 { background-color: %1; border-bottom: 1px solid %2; }")
            .arg(style::kToolBarBackground, style::kToolBarBorder));

    auto* row = new QHBoxLayout(tb.bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    tb.left = AddEnd(tb.bar, row, endWidth);
    tb.back = new QToolButton(tb.bar);
    tb.back->setObjectName("BackBtn");
    tb.back->setIcon(tb.bar->style()->standardIcon(QStyle::SP_ArrowBack));
    tb.back->setIconSize(QSize(22, 22));
    tb.back->setToolTip("Back");
    tb.back->setAutoRaise(true);
    tb.back->setFixedSize(style::kScreenToolBarHeight, style::kScreenToolBarHeight);
    tb.left->addWidget(tb.back);
    // Keeps the left end's controls to the left. It has to stay the last item, because
    // AddToLeftEnd inserts just before it.
    tb.left->addStretch(1);

    // A long event or team name is shortened to the room between the ends, never widening the
    // window; its tool tip holds it whole.
    tb.title = new TElidedLabel(title, tb.bar);
    tb.title->setObjectName("ENameFld");
    tb.title->setAlignment(Qt::AlignCenter);
    QFont font("Verdana");
    font.setPointSize(14);
    tb.title->setFont(font);
    tb.title->setStyleSheet(QString("color: %1;").arg(style::kTitleColour));
    // The title takes all the room between the ends, and equal ends keep it in the middle of the
    // bar.
    row->addWidget(tb.title, 1);

    tb.right = AddEnd(tb.bar, row, endWidth);
    // Comes first here, so controls added later sit against the right edge.
    tb.right->addStretch(1);
    return tb;
}

QWidget* MakeBottomToolBar(QWidget* parent, const char* buttonName, const QString& caption,
                           QToolButton*& button) {
    auto* bar = new QWidget(parent);
    bar->setObjectName("ToolBar2");
    bar->setFixedHeight(style::kScreenToolBarHeight);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QString("#ToolBar2 { background-color: %1; border-top: 1px solid %2; }")
                           .arg(style::kToolBarBackground, style::kToolBarBorder));
    button = new QToolButton(bar);
    button->setObjectName(buttonName);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setMinimumHeight(style::kScreenToolBarHeight - 6);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(button);
    row->addStretch(1);
    return bar;
}

ScreenToolBar BuildToolBarScreen(QWidget* form, const QString& title) {
    auto* root = new QVBoxLayout(form);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    ScreenToolBar tb = MakeScreenToolBar(form, title);
    root->addWidget(tb.bar);
    tb.body = new QWidget(form);
    tb.body->setObjectName("Body");
    root->addWidget(tb.body, 1);
    return tb;
}

// The width is that of the whole left end, not of the added widget. The right end keeps its own,
// so the title moves: widening the left end from 60 to 100 shifts its centre by 20. With Back and
// the stretch present the count is 2, and the widget goes in at 1, after Back.
void AddToLeftEnd(const ScreenToolBar& bar, QWidget* widget, int width) {
    bar.left->parentWidget()->setFixedWidth(width);
    bar.left->insertWidget(bar.left->count() - 1, widget);  // before the closing stretch
}

void ReplaceTitle(const ScreenToolBar& bar, QWidget* widget) {
    // The cast holds for bars from MakeScreenToolBar, which gives them a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(bar.bar->layout());
    // Hidden but left in the row: it takes no room, and its position, 1 after the left end, still
    // tells where the replacement goes.
    bar.title->hide();
    row->insertWidget(row->indexOf(bar.title), widget, 1);
}
