#include "client/screens/kit/ForgetsTyping.h"

#include "client/core/AccountForgetting.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QWidget>

namespace {

constexpr const char* kKeptProperty = "keptAtLogOff";

bool Kept(const QWidget* field) {
    return field->property(kKeptProperty).toBool();
}

// The edit inside a drop-down or a spin box is that control's; it is not a field of its own.
bool PartOfAnotherControl(const QLineEdit* edit) {
    const QWidget* parent = edit->parentWidget();
    return qobject_cast<const QComboBox*>(parent) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(parent) != nullptr;
}

// Emptied quietly: no handler runs for it (a change handler would write the empty text away).
template <class Field, class Clear>
void ForgetEach(QWidget& screen, bool (*typed)(const Field*), Clear clear) {
    for (Field* field : screen.findChildren<Field*>()) {
        if (Kept(field) || !typed(field)) continue;
        const QSignalBlocker quiet(field);
        clear(field);
    }
}

}  // namespace

TForgetsTyping::TForgetsTyping(QWidget* screen) : screen_(screen) {
    ForgetAtLogOff(this, [this] {
        ForgetTypedFields(*screen_);
        ForgetAccount();
    });
}

TForgetsTyping::~TForgetsTyping() {
    StopForgettingAtLogOff(this);
}

void KeepAtLogOff(QWidget* field) {
    field->setProperty(kKeptProperty, true);
}

void ForgetTypedFields(QWidget& screen) {
    ForgetEach<QLineEdit>(
        screen, [](const QLineEdit* e) { return !e->isReadOnly() && !PartOfAnotherControl(e); },
        [](QLineEdit* e) {
            e->clear();
            // The clear button follows the text through a signal, quiet here: it is set anew.
            if (e->isClearButtonEnabled()) {
                e->setClearButtonEnabled(false);
                e->setClearButtonEnabled(true);
            }
        });
    ForgetEach<QTextEdit>(
        screen, [](const QTextEdit* e) { return !e->isReadOnly(); },
        [](QTextEdit* e) { e->clear(); });
    ForgetEach<QPlainTextEdit>(
        screen, [](const QPlainTextEdit* e) { return !e->isReadOnly(); },
        [](QPlainTextEdit* e) { e->clear(); });
    ForgetEach<QComboBox>(
        screen, [](const QComboBox* c) { return c->isEditable(); },
        [](QComboBox* c) { c->clearEditText(); });
}
