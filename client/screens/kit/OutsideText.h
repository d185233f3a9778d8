#pragma once
// Texts that come from outside (names, teams, titles, comments) shown as they stand and kept
// inside their window: a button shows "&" itself rather than a shortcut mark, a one-line label
// shortens its text with "..." to its width (the whole text in its tool tip), and a wrapped text
// breaks inside a word longer than a line.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <string>

// The caption for a button: "&" doubled, so it marks no shortcut.
QString LiteralCaption(const QString& text);
QString LiteralCaption(const std::string& text);

// A drop-down of such texts never widens for its longest item: the chosen one is shortened to the
// drop-down's width, and the list that drops down ends at the window's right edge, shortening
// longer items with "...".
void ElideItems(QComboBox* combo);
// The chosen item as such a drop-down draws it now (shortened with "..." to its field).
QString ShownChoice(const QComboBox& combo);

// A button whose caption is such a text: painted shortened with "..." to the button's width (the
// whole caption in its tool tip), its "&" shown; text() stays the whole caption. It asks for the
// room of the whole caption and makes do with the room of a few characters.
class TElidedButton : public QPushButton {
public:
    explicit TElidedButton(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    // The caption as painted now.
    QString ShownCaption() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Margins() const;  // the button's width beside its text

    QString caption_;
};

// A word-wrapped label that also breaks a word longer than its width (a comment, a user name):
// it never asks for more width than a few characters, and its height follows its width.
class TWrappedLabel : public QLabel {
public:
    explicit TWrappedLabel(const QString& text = {}, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A one-line label that never asks for more width than it gets: the text is elided at the right
// (or in the middle of a centred label) to the room there is, and the whole text is its tool tip
// while it is shortened. text() stays the whole text. One given a fixed width needs the Fixed
// policy too: a row's layout counts an ignored width as none.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    explicit TElidedLabel(QWidget* parent) : TElidedLabel(QString(), parent) {}

    QSize minimumSizeHint() const override;
    // The text as painted now.
    QString ShownText() const;
    // Shortened at the right whatever the alignment: names in a list keep what tells them apart.
    void ElideAtTheRight() { atTheRight_ = true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool atTheRight_ = false;
};
