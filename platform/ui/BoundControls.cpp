/*
 * Connects Qt widgets to one dataset field each through a FieldBinding that is given a show and a
 * take function. Show puts the row's value into the widget; take turns the widget's content into a
 * db::Value or throws RefusedValue. A change by the user calls Touched, and Write later stores the
 * taken value: text-like controls write when they are left, the others at once. Signals that also
 * fire for changes made by code are tested against Showing, so displaying a row does not count as
 * an edit. Constructors end with Show, so a control starts out with the current row's value.
 */
#include "platform/ui/BoundControls.h"

#include "platform/db/ValueConvert.h"
#include "platform/ui/Guard.h"
#include "platform/ui/InputRules.h"

#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <chrono>
#include <cmath>

namespace platform::ui {

namespace db = platform::db;

namespace {

// Gives an empty text without a current row, so the show functions can call it in any dataset
// state.
QString FieldText(const FieldBinding& binding, int decimals = -1) {
    if (!binding.HasRow()) return {};
    return DisplayText(binding.GetField().AsValue(), decimals);
}

// Unknown stands for a closed dataset or a missing field; callers then take the branch for a field
// without a special type.
db::FieldType TypeOf(const FieldBinding& binding) {
    const Dataset& ds = binding.GetDataset();
    if (!ds.Active() || !ds.HasField(binding.FieldName())) return db::FieldType::Unknown;
    return binding.GetField().Type();
}

QDate ToQDate(const db::Date& d) {
    // A chrono month or day converts explicitly to unsigned only, hence the two casts on the way
    // to int.
    return QDate(static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day())));
}

db::Date FromQDate(const QDate& d) {
    return db::Date{std::chrono::year{d.year()},
                    std::chrono::month{static_cast<unsigned>(d.month())},
                    std::chrono::day{static_cast<unsigned>(d.day())}};
}

// Turns a failed check into the exception that FieldBinding::Write catches, so the take functions
// can treat the result as a plain value.
template <class T>
T Taken(const Checked<T>& checked) {
    if (!checked.Ok()) throw RefusedValue(checked.refusal);
    return *checked.value;
}

// Connects a change signal of the control: the user's changes (not the binding's) mark it touched.
template <class Signal, class Widget>
void TouchOn(Widget* widget, Signal signal, FieldBinding& binding) {
    // The widget is also the context object, which ends the connection with it. The binding is
    // held by reference and must therefore live as long as the widget, as a member does. Guard is
    // needed because Touched may put the dataset in edit, and that can throw inside a Qt slot.
    QObject::connect(widget, signal, widget, [&binding] { Guard([&] { binding.Touched(); }); });
}

}  // namespace

// --- TBoundEdit ---------------------------------------------------------------------------------

TBoundEdit::TBoundEdit(QWidget* parent, const char* name, Dataset& dataset, std::string field)
    : QLineEdit(parent),
      binding_(
          dataset, std::move(field), [this] { ShowField(); }, [this] { return Take(); }) {
    setObjectName(QString::fromLatin1(name));
    // Unlike textChanged, textEdited does not fire for setText, so no test of Showing is needed
    // here.
    TouchOn(this, &QLineEdit::textEdited, binding_);
    connect(this, &QLineEdit::returnPressed, this, [this] { Guard([this] { WriteNow(); }); });
    binding_.Show();
}

// The validator keeps other characters out while typing but sets no limit on the count. Too many
// digits therefore get as far as CheckInteger in Take, which refuses them with a message.
void TBoundEdit::SetDigitsOnly(int maxDigits) {
    kind_ = Kind::Digits;
    maxDigits_ = maxDigits;
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
}

void TBoundEdit::SetDateInput() {
    kind_ = Kind::Date;
}

void TBoundEdit::focusOutEvent(QFocusEvent* event) {
    // Qt finishes its own focus handling first, since the write that follows may open a message
    // box.
    QLineEdit::focusOutEvent(event);
    Guard([this] { WriteNow(); });
}

void TBoundEdit::ShowField() {
    setText(FieldText(binding_));
    setModified(false);
}

db::Value TBoundEdit::Take() const {
    const QString typed = text();
    // Blank input means NULL only for digits and dates. In a text edit it is returned as typed, so
    // two spaces stay two spaces.
    if (typed.trimmed().isEmpty() && kind_ != Kind::Text) return std::monostate{};
    switch (kind_) {
        case Kind::Digits:
            return Taken(CheckInteger(typed, 0, std::numeric_limits<int64_t>::max(), maxDigits_,
                                      binding_.FieldName()));
        case Kind::Date:
            return Taken(CheckDate(typed));
        case Kind::Text:
            break;
    }
    return typed.toStdString();
}

// --- TBoundCheckBox -----------------------------------------------------------------------------

TBoundCheckBox::TBoundCheckBox(QWidget* parent, const char* name, Dataset& dataset,
                               std::string field, const QString& caption)
    : QCheckBox(caption, parent),
      binding_(
          dataset, std::move(field),
          [this] { setChecked(binding_.HasRow() && binding_.GetField().AsBoolean()); },
          [this] { return db::Value(isChecked()); }) {
    setObjectName(QString::fromLatin1(name));
    connect(this, &QCheckBox::toggled, this, [this] {
        // The signal also fires when the show function sets the box; without this test, moving to
        // another row would put the dataset in edit.
        if (binding_.Showing()) return;
        Guard([this] {
            // Touched has to come first, because Write returns at once unless the binding is
            // marked dirty.
            binding_.Touched();
            binding_.Write(true);
        });
    });
    binding_.Show();
}

// --- TBoundComboBox -----------------------------------------------------------------------------

TBoundComboBox::TBoundComboBox(QWidget* parent, const char* name, Dataset& dataset,
                               std::string field)
    : QComboBox(parent),
      binding_(
          dataset, std::move(field), [this] { ShowField(); },
          [this] { return db::Value(currentText().toStdString()); }) {
    setObjectName(QString::fromLatin1(name));
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (binding_.Showing()) return;
        Guard([this] {
            binding_.Touched();
            binding_.Write(true);
        });
    });
    binding_.Show();
}

void TBoundComboBox::SetEditable(bool editable) {
    setEditable(editable);
    if (!editable) typingWatched_ = false;  // its line edit went with it
    // Typing into an editable one is the user's change; the text goes in when it is left.
    if (editable && lineEdit() && !typingWatched_) {
        // The flag follows the life of one line edit: a repeated SetEditable(true) adds no second
        // connection, while switching off and on again connects the newly created line edit.
        typingWatched_ = true;
        connect(lineEdit(), &QLineEdit::textEdited, this,
                [this] { Guard([this] { binding_.Touched(); }); });
    }
}

void TBoundComboBox::SetItems(const QStringList& items) {
    {
        // Filling the list is not the user choosing: the field's value is shown again after it.
        const QSignalBlocker quiet(this);
        clear();
        addItems(items);
    }
    // Runs after the blocker has ended; signals raised by Show itself are dropped by the Showing
    // test. Show also clears the dirty mark, so typed text not yet written gives way to the
    // field's value.
    binding_.Show();
}

void TBoundComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Only typed text can still be pending here, as a choice from the list was written at once.
    // Without a pending change Write does nothing.
    if (isEditable()) Guard([this] { binding_.Write(true); });
}

// findText gives -1 for a text that is not in the list. With items A and B and a stored C, a fixed
// list gets index -1 and shows C as its placeholder. An editable box gets its text after the
// index, because setting the index changes the text as well.
void TBoundComboBox::ShowField() {
    const QString value = FieldText(binding_);
    const int at = findText(value);
    if (isEditable()) {
        setCurrentIndex(at);
        setEditText(value);
    } else {
        setCurrentIndex(at);
        setPlaceholderText(at < 0 ? value : QString());
    }
}

// --- TBoundMemo ---------------------------------------------------------------------------------

TBoundMemo::TBoundMemo(QWidget* parent, const char* name, Dataset& dataset, std::string field)
    : QPlainTextEdit(parent),
      binding_(
          dataset, std::move(field), [this] { setPlainText(FieldText(binding_)); },
          [this] {
              // The length is checked only when the text is taken, so text that is too long can be
              // typed or pasted and is refused as a whole, not cut.
              return db::Value(Taken(CheckLength(toPlainText(), maxLength_)).toStdString());
          }) {
    setObjectName(QString::fromLatin1(name));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged fires for setPlainText too, unlike the line edit's textEdited, hence the
        // test.
        if (!binding_.Showing()) Guard([this] { binding_.Touched(); });
    });
    binding_.Show();
}

void TBoundMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    Guard([this] { WriteNow(); });
}

// --- TBoundDateEdit -----------------------------------------------------------------------------

TBoundDateEdit::TBoundDateEdit(QWidget* parent, const char* name, Dataset& dataset,
                               std::string field)
    : QDateEdit(parent),
      binding_(
          dataset, std::move(field),
          [this] {
              const db::Value empty;
              const db::Value& v = binding_.HasRow() ? binding_.GetField().AsValue() : empty;
              if (db::IsNullValue(v))
                  setDate(minimumDate());
              else
                  setDate(ToQDate(db::ValueToDate(v)));
          },
          [this]() -> db::Value {
              // The minimum date is the mark for NULL, so 1 January 1900 cannot be stored as a
              // date through this control.
              if (IsBlank()) return std::monostate{};
              if (TypeOf(binding_) == db::FieldType::DateTime) {
                  // Only the day is replaced: with 5 March 14:30 in the field, choosing 6 March
                  // writes 6 March 14:30.
                  db::DateTime stamp = binding_.GetField().AsDateTime();
                  stamp.date = FromQDate(date());
                  return stamp;
              }
              return FromQDate(date());
          }) {
    setObjectName(QString::fromLatin1(name));
    setCalendarPopup(true);
    // Must be set before the closing Show, which displays NULL as this minimum.
    setMinimumDate(QDate(1900, 1, 1));
    // A space is used because Qt takes an empty special text to mean that there is none.
    setSpecialValueText(QStringLiteral(" "));  // the minimum stands for "no date"
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (binding_.Showing()) return;
        Guard([this] {
            binding_.Touched();
            binding_.Write(true);
        });
    });
    binding_.Show();
}

// --- TBoundTimeEdit -----------------------------------------------------------------------------

TBoundTimeEdit::TBoundTimeEdit(QWidget* parent, const char* name, Dataset& dataset,
                               std::string field)
    : QTimeEdit(parent),
      binding_(
          dataset, std::move(field),
          [this] {
              const db::Value empty;
              const db::Value& v = binding_.HasRow() ? binding_.GetField().AsValue() : empty;
              if (db::IsNullValue(v)) {
                  setTime(QTime(0, 0));
                  return;
              }
              // The time is counted in whole seconds from midnight, so 14:30 becomes 52200;
              // anything finer is cut off.
              const auto ticks =
                  std::chrono::duration_cast<std::chrono::seconds>(db::ValueToTime(v)).count();
              setTime(QTime(0, 0).addSecs(static_cast<int>(ticks)));
          },
          [this]() -> db::Value {
              // The reverse way: seconds since midnight, converted to the unit of TimeOfDay.
              const db::TimeOfDay t = std::chrono::duration_cast<db::TimeOfDay>(
                  std::chrono::seconds(QTime(0, 0).secsTo(time())));
              if (TypeOf(binding_) == db::FieldType::DateTime) {
                  // The day of the stored stamp is kept and only its time replaced.
                  db::DateTime stamp = binding_.GetField().AsDateTime();
                  stamp.time = t;
                  return stamp;
              }
              return t;
          }) {
    setObjectName(QString::fromLatin1(name));
    setDisplayFormat(QStringLiteral("HH:mm"));
    connect(this, &QTimeEdit::timeChanged, this, [this] {
        if (binding_.Showing()) return;
        Guard([this] {
            binding_.Touched();
            binding_.Write(true);
        });
    });
    binding_.Show();
}

// --- TBoundNumberEdit ---------------------------------------------------------------------------

TBoundNumberEdit::TBoundNumberEdit(QWidget* parent, const char* name, Dataset& dataset,
                                   std::string field)
    : QLineEdit(parent),
      binding_(
          dataset, std::move(field), [this] { setText(FieldText(binding_, decimals_)); },
          [this] { return Take(); }) {
    setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TouchOn(this, &QLineEdit::textEdited, binding_);
    connect(this, &QLineEdit::returnPressed, this, [this] { Guard([this] { WriteNow(); }); });
    binding_.Show();
}

// Shows the field again so that the new number of places applies at once; input not yet written is
// dropped by this.
void TBoundNumberEdit::SetDecimals(int places) {
    decimals_ = places;
    binding_.Show();
}

void TBoundNumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Guard([this] { WriteNow(); });
}

db::Value TBoundNumberEdit::Take() const {
    const QString typed = text();
    if (typed.trimmed().isEmpty()) return std::monostate{};
    const db::FieldType type = TypeOf(binding_);
    if (type == db::FieldType::Integer || type == db::FieldType::BigInt) {
        // The range is held in doubles whose defaults do not fit an int64_t, so it is narrowed to
        // the field type's limits before the cast; 9.2e18 lies just inside what int64_t can hold.
        // For an Integer field, a range of 0 to 100 stays 0 to 100, while the default range
        // becomes -2147483648 to 2147483647.
        const auto low = static_cast<int64_t>(
            std::max(minimum_, type == db::FieldType::Integer ? -2147483648.0 : -9.2e18));
        const auto high = static_cast<int64_t>(
            std::min(maximum_, type == db::FieldType::Integer ? 2147483647.0 : 9.2e18));
        return Taken(CheckInteger(typed, low, high, 0, binding_.FieldName()));
    }
    const double number = Taken(CheckDecimal(typed, decimals_));
    // CheckDecimal is not given the range, so it is tested here; the exception takes the same way
    // through Write as any other refusal.
    if (number < minimum_ || number > maximum_)
        throw RefusedValue("'" + typed.toStdString() + "' is not a valid value for field '" +
                           binding_.FieldName() + "'. The allowed range is " +
                           QString::number(minimum_).toStdString() + " to " +
                           QString::number(maximum_).toStdString());
    // Currency and Numeric fields receive a db::Currency; other types, Unknown included, receive
    // the double.
    if (type == db::FieldType::Currency || type == db::FieldType::Numeric)
        return db::Currency::FromDouble(number);
    return number;
}

// --- TBoundLabel --------------------------------------------------------------------------------

TBoundLabel::TBoundLabel(QWidget* parent, const char* name, Dataset& dataset, std::string field)
    : QLabel(parent),
      binding_(
          dataset, std::move(field), [this] { ShowField(); }, [] { return db::Value(); }) {
    // The take function passed above is only a filler: nothing calls Touched on this binding, so
    // Write never gets as far as taking a value.
    setObjectName(QString::fromLatin1(name));
    setTextFormat(Qt::PlainText);  // the field's text is shown as it stands, never as markup
    binding_.Show();
}

void TBoundLabel::SetFormatter(std::function<QString(const db::Value&)> format) {
    format_ = std::move(format);
    binding_.Show();
}

void TBoundLabel::ShowField() {
    if (!binding_.HasRow()) {
        setText({});
        return;
    }
    const db::Value& v = binding_.GetField().AsValue();
    // With a row present the formatter is called for a NULL value too and has to cope with it.
    setText(format_ ? format_(v) : DisplayText(v));
}

}  // namespace platform::ui
