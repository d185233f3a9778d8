/*
 * Fits texts of any length into the width their widgets have. The one-line label and the button
 * shorten their text when they paint, and carry the whole text as a tool tip while it is cut. The
 * wrapped label uses one layout routine for both its height and its painting, so the two agree.
 * Drop-downs share a style that shortens the chosen item, and each has an event filter that
 * narrows its list.
 */
#include "client/screens/kit/OutsideText.h"

#include "client/screens/kit/Widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNarrowestInCharacters = 4;

// Lays the text out in lines of `width`, at word boundaries where it can and anywhere where it
// must; the height it takes.
int LayOut(QTextLayout& layout, const QLabel& label, int width) {
    QTextOption option(label.alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(label.font());
    const int leading = label.fontMetrics().leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Margins wider than the label would make the width zero or negative.
        line.setLineWidth(std::max(1, width));
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up, so the last line does not lose a fraction of a pixel.
    return static_cast<int>(std::ceil(height));
}

}  // namespace

QString LiteralCaption(const QString& text) {
    QString caption = text;
    // Works on the copy, because replace changes the string in place. "R&D" becomes "R&&D", which
    // a button draws as "R&D".
    return caption.replace('&', QStringLiteral("&&"));
}

QString LiteralCaption(const std::string& text) {
    return LiteralCaption(QString::fromStdString(text));
}

namespace {

// Keeps a drop-down's list inside the drop-down's window: the list is sized for its longest item
// when it drops down, and is narrowed to the window's right edge then.
class ListInsideWindow : public QObject {
public:
    // The combo box is the filter's parent, so the filter is deleted along with it.
    explicit ListInsideWindow(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Placed for the screen while it shows (the platform may move it once more).
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
        auto* list = qobject_cast<QWidget*>(watched);
        const QWidget* window = combo_->window();
        if (list == nullptr || window == nullptr || !list->isVisible()) return false;
        const int windowRight = window->mapToGlobal(QPoint(window->width(), 0)).x();
        QRect shown = list->geometry();
        // A list at 700 that is 400 wide, in a window ending at 1000, is cut to 300. The resize
        // this causes comes back here and finds the list ending at the edge, so it goes no
        // further. A list starting at or beyond the edge is left alone, as no width would remain.
        if (shown.left() + shown.width() > windowRight && windowRight > shown.left()) {
            shown.setWidth(windowRight - shown.left());
            list->setGeometry(shown);
        }
        return false;
    }

private:
    QComboBox* combo_;
};

// Draws a drop-down's chosen item shortened to its field (the platform's look clips it there).
class ShortenedChoice : public QProxyStyle {
public:
    // A proxy style takes ownership of the style it wraps, so it gets a new one made by name and
    // not the application's own.
    ShortenedChoice() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // An editable drop-down shows its text in a line edit, so only the label of a fixed choice
        // is shortened.
        if (element != CE_ComboBoxLabel || box == nullptr || box->editable) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionComboBox shortened(*box);
        shortened.currentText = ShortenedTo(*box, widget);
        QProxyStyle::drawControl(element, &shortened, painter, widget);
    }

    QString ShortenedTo(const QStyleOptionComboBox& box, const QWidget* widget) const {
        QRect field = subControlRect(CC_ComboBox, &box, SC_ComboBoxEditField, widget);
        // The icon and a gap of 4 come off the field first. A field of 120 with an icon of 16
        // leaves 100, and the text is shortened to 98.
        if (!box.currentIcon.isNull()) field.setLeft(field.left() + box.iconSize.width() + 4);
        return box.fontMetrics.elidedText(box.currentText, Qt::ElideRight,
                                          std::max(0, field.width() - 2));
    }
};

ShortenedChoice* ShortenedChoiceStyle() {
    // One style serves every drop-down. QWidget::setStyle does not take ownership, so the
    // application owns it; if it is deleted, the QPointer turns null and the next call makes a new
    // one.
    static QPointer<ShortenedChoice> style;
    if (style.isNull()) {
        style = new ShortenedChoice;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void ElideItems(QComboBox* combo) {
    // The box is sized by the minimum length set next, 8 characters, and not by its items.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(2 * kNarrowestInCharacters);
    combo->view()->setTextElideMode(Qt::ElideRight);
    // The list drops down in a window of its own. That window is what gets placed on the screen,
    // so it is the one to watch and narrow.
    combo->view()->window()->installEventFilter(new ListInsideWindow(combo));
    combo->setStyle(ShortenedChoiceStyle());
}

QString ShownChoice(const QComboBox& combo) {
    QStyleOptionComboBox option;
    // Filled in by hand, because QComboBox::initStyleOption is protected. With nothing chosen the
    // index is -1 and the icon is null.
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.currentText = combo.currentText();
    option.currentIcon = combo.itemIcon(combo.currentIndex());
    option.iconSize = combo.iconSize();
    option.subControls = QStyle::SC_All;
    // A drop-down that did not go through ElideItems has no shortening, so its whole text is
    // returned.
    if (combo.style() != ShortenedChoiceStyle()) return option.currentText;
    return ShortenedChoiceStyle()->ShortenedTo(option, &combo);
}

TElidedLabel::TElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // A layout disregards the width hint of an ignored policy, so a long text cannot widen the
    // window.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

QSize TElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    // A text narrower than "W..." asks only for its own width.
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("W..."))),
            full.height()};
}

QString TElidedLabel::ShownText() const {
    // The & binds before the &&: a centred text is cut in the middle unless ElideAtTheRight was
    // called.
    const Qt::TextElideMode mode =
        alignment() & Qt::AlignHCenter && !atTheRight_ ? Qt::ElideMiddle : Qt::ElideRight;
    return fontMetrics().elidedText(text(), mode, std::max(0, contentsRect().width()));
}

void TElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    const QString shown = ShownText();
    const QString tip = shown == text() ? QString() : PlainToolTip(text());
    // Set only on a change, since this runs at every paint and setToolTip sends an event each
    // time.
    if (toolTip() != tip) setToolTip(tip);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), option.palette,
                          isEnabled(), shown, foregroundRole());
}

TElidedButton::TElidedButton(QWidget* parent) : QPushButton(parent) {
    // In a dialog, an auto-default button would take the Enter key while it has the focus.
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());  // may be narrower
}

void TElidedButton::SetCaption(const QString& caption) {
    // The plain caption is kept for measuring and shortening; the text with "&" doubled would
    // measure too wide.
    caption_ = caption;
    setText(LiteralCaption(caption));
}

int TElidedButton::Margins() const {
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return 2 * (margin + frame);
}

QString TElidedButton::ShownCaption() const {
    return fontMetrics().elidedText(caption_, Qt::ElideRight, std::max(0, width() - Margins()));
}

QSize TElidedButton::sizeHint() const {
    return {fontMetrics().horizontalAdvance(caption_) + Margins(),
            QPushButton::sizeHint().height()};
}

QSize TElidedButton::minimumSizeHint() const {
    return {std::min(sizeHint().width(),
                     fontMetrics().horizontalAdvance(QStringLiteral("W...")) + Margins()),
            QPushButton::minimumSizeHint().height()};
}

void TElidedButton::paintEvent(QPaintEvent* /*event*/) {
    const QString shown = ShownCaption();
    const QString tip = shown == caption_ ? QString() : PlainToolTip(caption_);
    if (toolTip() != tip) setToolTip(tip);
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Shortened first and doubled afterwards: cutting the doubled text could split a pair and
    // leave a single "&", which marks a shortcut.
    option.text = LiteralCaption(shown);
    painter.drawControl(QStyle::CE_PushButton, option);
}

TWrappedLabel::TWrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrappedLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    QTextLayout layout(text());
    return LayOut(layout, *this, width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize TWrappedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // At most 40 average characters wide. A longer text wraps, and the height returned is the one
    // it takes at this width.
    const int width = std::min(fontMetrics().horizontalAdvance(text()) + 1,
                               40 * fontMetrics().averageCharWidth()) +
                      m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize TWrappedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // Room for one line only; the height the whole text needs comes from heightForWidth.
    return {kNarrowestInCharacters * fontMetrics().averageCharWidth() + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

void TWrappedLabel::paintEvent(QPaintEvent* /*event*/) {
    const QRect room = contentsRect();
    QTextLayout layout(text());
    // Laid out again with the routine heightForWidth uses, so the lines break where the height was
    // reckoned.
    LayOut(layout, *this, room.width());
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, room.topLeft());
}
