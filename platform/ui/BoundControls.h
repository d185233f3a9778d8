#pragma once
// Controls that show one field of a dataset's current row and write what the user enters back
// into it. Entering something puts a browsing dataset in edit; the value goes into the row when
// the control is left (text-like controls) or at once (check box, combo box, date and time
// edits). A refused value writes nothing, says why in a message and stays for correction; a post
// that starts meanwhile writes the pending values first and is stopped by a refused one.

#include "platform/ui/DataLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace platform::ui {

// A one-line edit; SetMaxLength limits what can be typed.
class TBoundEdit : public QLineEdit {
public:
    TBoundEdit(QWidget* parent, const char* name, Dataset& dataset, std::string field);
    void SetMaxLength(int characters) { setMaxLength(characters); }
    // Only the digits 0 to 9; more than maxDigits of them are refused (not cut).
    void SetDigitsOnly(int maxDigits);
    // The text must be a date (regional short form or yyyy-mm-dd); empty writes NULL.
    void SetDateInput();
    // Writes the pending text now; false when it was refused (the message was shown).
    bool WriteNow() { return binding_.Write(true); }
    FieldBinding& Binding() { return binding_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Kind { Text, Digits, Date };
    platform::db::Value Take() const;
    void ShowField();

    Kind kind_ = Kind::Text;
    int maxDigits_ = 0;
    FieldBinding binding_;
};

// Writes true or false as soon as it changes.
class TBoundCheckBox : public QCheckBox {
public:
    TBoundCheckBox(QWidget* parent, const char* name, Dataset& dataset, std::string field,
                   const QString& caption = {});
    FieldBinding& Binding() { return binding_; }

private:
    FieldBinding binding_;
};

// Offers the given items and writes the chosen text as soon as it changes. An editable one writes
// what was typed when it is left. A stored text that is not among the items is shown as it is.
class TBoundComboBox : public QComboBox {
public:
    TBoundComboBox(QWidget* parent, const char* name, Dataset& dataset, std::string field);
    void SetItems(const QStringList& items);
    void SetEditable(bool editable);  // use this rather than setEditable
    FieldBinding& Binding() { return binding_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowField();
    bool typingWatched_ = false;
    FieldBinding binding_;
};

// A word-wrapped multi-line edit that writes when it is left.
class TBoundMemo : public QPlainTextEdit {
public:
    TBoundMemo(QWidget* parent, const char* name, Dataset& dataset, std::string field);
    void SetMaxLength(int characters) { maxLength_ = characters; }
    bool WriteNow() { return binding_.Write(true); }
    FieldBinding& Binding() { return binding_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int maxLength_ = 0;
    FieldBinding binding_;
};

// A date with a calendar pop-up; NULL shows blank. A TIMESTAMP field keeps its time of day.
class TBoundDateEdit : public QDateEdit {
public:
    TBoundDateEdit(QWidget* parent, const char* name, Dataset& dataset, std::string field);
    bool IsBlank() const { return date() == minimumDate(); }
    FieldBinding& Binding() { return binding_; }

private:
    FieldBinding binding_;
};

// A time of day (hours and minutes); NULL shows blank. A TIMESTAMP field keeps its day.
class TBoundTimeEdit : public QTimeEdit {
public:
    TBoundTimeEdit(QWidget* parent, const char* name, Dataset& dataset, std::string field);
    FieldBinding& Binding() { return binding_; }

private:
    bool blank_ = false;
    FieldBinding binding_;
};

// A number: whole for integer fields, else with at most SetDecimals places; empty writes NULL.
class TBoundNumberEdit : public QLineEdit {
public:
    TBoundNumberEdit(QWidget* parent, const char* name, Dataset& dataset, std::string field);
    void SetRange(double minimum, double maximum) {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    void SetDecimals(int places);  // shown and accepted; -1: as typed
    bool WriteNow() { return binding_.Write(true); }
    FieldBinding& Binding() { return binding_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    platform::db::Value Take() const;
    double minimum_ = std::numeric_limits<double>::lowest();
    double maximum_ = std::numeric_limits<double>::max();
    int decimals_ = -1;
    FieldBinding binding_;
};

// Shows the field of the current row (empty without one).
class TBoundLabel : public QLabel {
public:
    TBoundLabel(QWidget* parent, const char* name, Dataset& dataset, std::string field);
    void SetFormatter(std::function<QString(const platform::db::Value&)> format);

private:
    void ShowField();
    std::function<QString(const platform::db::Value&)> format_;
    FieldBinding binding_;
};

}  // namespace platform::ui
