/*
 * Creates controls with their name, size and look already set and hands back a plain pointer,
 * while the Qt parent owns the widget. Notes and error labels start hidden, and the caller shows
 * them when there is something to say. Their text is kept plain or escaped, so characters that
 * look like markup appear as typed. Click handlers given to OnClick pass through the guard before
 * they reach Qt.
 */
#include "client/screens/kit/Widgets.h"

#include "client/screens/kit/Style.h"
#include "platform/ui/Guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QToolButton>
#include <QWidget>

QLineEdit* MakeEdit(QWidget* parent, const char* name, int height, const char* prompt) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (prompt != nullptr) edit->setPlaceholderText(prompt);
    edit->setMinimumHeight(height);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int height) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Qt turns auto-default on for a push button inside a dialog, so it has to be switched off
    // explicitly.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumHeight(height);
    return button;
}

QString PlainToolTip(const QString& text) {
    // Qt shows no tip for an empty string; wrapped in a paragraph it would no longer be empty.
    if (text.isEmpty()) return text;
    // Escaping turns a name such as "A<B" into harmless text, and pre-wrap keeps its line breaks
    // and repeated spaces, which rich text would otherwise collapse.
    return "<p style='white-space:pre-wrap'>" + text.toHtmlEscaped() + "</p>";
}

QLabel* MakeEmptyNote(QWidget* parent, const char* name) {
    auto* note = new QLabel(parent);
    note->setTextFormat(Qt::PlainText);
    note->setObjectName(name);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(false);
    note->setContentsMargins(8, 8, 8, 8);
    note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    note->hide();
    return note;
}

void ShowEmptyNote(QLabel* note, const QString& text) {
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

QLabel* MakeErrorLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QString("color: %1;").arg(style::kErrorColour));
    // sizePolicy() returns a copy, so the changed policy must be set again to take effect.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

QPushButton* MakeMenuEntry(QWidget* parent, const char* name, const char* caption, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedHeight(height);
    button->setAutoDefault(false);
    button->setFlat(true);
    button->setStyleSheet(
        QString("QPushButton { color: %1; text-align: left; padding-left: 14px; }")
            .arg(style::kLinkColour));
    return button;
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                            const char* hint, int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The icon comes from the parent's style, so `parent` must not be null here.
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFixedSize(size, size);
    return button;
}

void OnClick(QAbstractButton* button, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked,
                     platform::ui::GuardedSlot(std::move(handler)));
}

QWidget* MakeBrandStrip(QWidget* parent, const char* name, int height) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(name);
    strip->setFixedHeight(height);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one object, so the background does not spread to widgets placed on
    // the strip. The name must therefore be usable as a style-sheet identifier.
    strip->setStyleSheet(
        QString("#%1 { background-color: %2; }").arg(name, style::kBrandBackground));
    return strip;
}

QTextEdit* MakeCentredText(QWidget* parent, const char* name) {
    auto* text = new QTextEdit(parent);
    text->setObjectName(name);
    text->setReadOnly(true);
    text->setLineWrapMode(QTextEdit::WidgetWidth);
    // The alignment is the document's default and not a property of existing paragraphs, so text
    // set later by the caller is centred too.
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WordWrap);
    text->document()->setDefaultTextOption(centred);
    return text;
}
