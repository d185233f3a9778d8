#pragma once
// The widget factories every screen builds with: each makes a named control with the house look.

#include <QString>
#include <QStyle>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;

// An edit of at least `height`, with a grey prompt while empty.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int height, const char* prompt = nullptr);
// A button that never clicks on Enter by itself (Enter is handled explicitly where it matters).
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int height);
// A tool tip that shows `text` as it stands: tool tips take markup whenever a text looks like it,
// so a name from the database is escaped into a paragraph of its own.
QString PlainToolTip(const QString& text);

// A centred, wrapping error text, hidden until shown; the room it takes is kept while hidden, so
// the screen does not jump when it appears.
QLabel* MakeErrorLabel(QWidget* parent, const char* name, const char* text);
// The one line of plain text a list shows in its place when it finds nothing ("No events
// found."), at the place's top left; hidden until shown. Set its text with ShowEmptyNote.
QLabel* MakeEmptyNote(QWidget* parent, const char* name);
// Shows the note with `text`, or hides it when `text` is empty.
void ShowEmptyNote(QLabel* note, const QString& text);
// A flat, left-aligned entry of a menu panel.
QPushButton* MakeMenuEntry(QWidget* parent, const char* name, const char* caption, int height);
// A raised-on-hover icon button of a tool bar, `size` square.
QToolButton* MakeToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                            const char* hint, int size);
// Runs the handler, guarded, on every click of the button.
void OnClick(QAbstractButton* button, std::function<void()> handler);
// A strip in the brand colour across the top of a screen (its object name styles it).
QWidget* MakeBrandStrip(QWidget* parent, const char* name, int height);
// A read-only text, centred and wrapped at words to the control's width (a waiver, a policy).
QTextEdit* MakeCentredText(QWidget* parent, const char* name);
