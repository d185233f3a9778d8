/*
 * Gives typed access to one column of the dataset's current row. A field holds no value: each read
 * looks the cell up by index through the owner, so the result follows the cursor, and writes go
 * through SetCell. Numeric, boolean and date conversions that fail are reported with the field's
 * name.
 */
#include <stdexcept>

#include "platform/db/Dataset.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/ValueConvert.h"

namespace platform::db {

namespace {

// Runs a conversion and reports a value that does not convert as a DbError naming the field.
template <class F>
auto Converted(const std::string& field, F&& convert) -> decltype(convert()) {
    try {
        // Only logic errors are translated. A DbError is a runtime error, so it passes through
        // unchanged.
        return convert();
    } catch (const std::logic_error& e) {  // invalid_argument, out_of_range
        throw DbError("Field '" + field + "': " + e.what());
    }
}

}  // namespace

const std::string& Field::Name() const {
    // Column checks the index but not whether the dataset is open, unlike the value accessors,
    // which go through Cell.
    return owner_->impl_->Column(index_).name;
}

const std::string& Field::Relation() const {
    return owner_->impl_->Column(index_).relation;
}

FieldType Field::Type() const {
    return owner_->impl_->Column(index_).type;
}

const Value& Field::AsValue() const {
    // Returns a reference, not a copy: either the cell itself or a shared NULL when there is no
    // current row.
    return owner_->impl_->Cell(index_);
}

bool Field::IsNull() const {
    return IsNullValue(AsValue());
}

std::string Field::AsString() const {
    const Value& v = AsValue();
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return ValueToString(v);
}

int32_t Field::AsInteger() const {
    const Value& v = AsValue();
    // A cell that already holds this type skips the conversion and the name lookup.
    if (const auto* i = std::get_if<int32_t>(&v)) return *i;
    return Converted(Name(), [&] { return ValueToInt32(v); });
}

int64_t Field::AsLargeInt() const {
    // The cell is read outside Converted, so only errors of the conversion itself are relabelled.
    const Value& v = AsValue();
    return Converted(Name(), [&] { return ValueToInt64(v); });
}

bool Field::AsBoolean() const {
    const Value& v = AsValue();
    return Converted(Name(), [&] { return ValueToBool(v); });
}

Currency Field::AsCurrency() const {
    const Value& v = AsValue();
    if (const auto* c = std::get_if<Currency>(&v)) return *c;
    return Converted(Name(), [&] { return ValueToCurrency(v); });
}

double Field::AsFloat() const {
    const Value& v = AsValue();
    return Converted(Name(), [&] { return ValueToDouble(v); });
}

Date Field::AsDate() const {
    const Value& v = AsValue();
    return Converted(Name(), [&] { return ValueToDate(v); });
}

DateTime Field::AsDateTime() const {
    const Value& v = AsValue();
    return Converted(Name(), [&] { return ValueToDateTime(v); });
}

TimeOfDay Field::AsTime() const {
    const Value& v = AsValue();
    return Converted(Name(), [&] { return ValueToTime(v); });
}

Bytes Field::AsBytes() const {
    return ValueToBytes(AsValue());
}

void Field::SetValue(Value v) {
    owner_->impl_->SetCell(index_, std::move(v));
}

}  // namespace platform::db
