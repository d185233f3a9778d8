/*
 * Decodes the columns of a fetched row into Value objects. DescribeColumn boils an XSQLVAR down to
 * a ColumnInfo, and ReadColumn later relies on the kind chosen there to interpret the raw bytes in
 * sqldata, so both must be given the same column. Most kinds are decoded from the row buffer
 * alone; the blob kinds go through ReadBlob, which needs a live transaction and may throw
 * ServerFailure. The date functions convert between calendar dates and Firebird's day numbers by a
 * fixed offset.
 */
#include "platform/db/ColumnCodec.h"

#include <cstring>

namespace platform::db {

namespace {

using namespace std::chrono;

// Days from Firebird's day zero (1858-11-17) to 1970-01-01.
constexpr int kUnixEpochIscDay = 40587;
// Character set number of OCTETS, whose contents are raw bytes rather than text.
constexpr short kCharsetOctets = 1;

// Copies the bytes instead of casting the pointer, which would break the aliasing rules and assume
// an alignment that a char pointer does not promise. T must have exactly the width the column is
// stored in.
template <class T>
T Load(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

}  // namespace

// 1970-01-01 counts as 0 days and so becomes 40587; 1858-11-17 counts as -40587 and becomes 0.
ISC_DATE ToIscDate(Date d) {
    return static_cast<ISC_DATE>(sys_days(d).time_since_epoch().count() + kUnixEpochIscDay);
}

Date FromIscDate(ISC_DATE d) {
    return Date(sys_days(days(d - kUnixEpochIscDay)));
}

ColumnInfo DescribeColumn(const XSQLVAR& var) {
    ColumnInfo c;
    // The names are fixed arrays with a separate length, so the length decides where they end, not
    // a terminator.
    c.name.assign(var.aliasname, static_cast<size_t>(var.aliasname_length));
    c.sqlName.assign(var.sqlname, static_cast<size_t>(var.sqlname_length));
    c.relation.assign(var.relname, static_cast<size_t>(var.relname_length));
    if (c.name.empty()) c.name = c.sqlName;
    // The library gives the scale as a power of ten: NUMERIC(9,2) arrives as -2 and is kept as 2
    // digits.
    c.scaleDigits = -var.sqlscale;
    // For text columns the low byte is the character set and the high byte the collation, hence
    // the mask. Other types use the subtype differently, so only the CHAR and VARCHAR cases look
    // at this flag.
    const bool octets = (var.sqlsubtype & 0xFF) == kCharsetOctets;
    const auto set = [&c](ColumnKind kind, FieldType type, size_t index) {
        c.kind = kind;
        c.type = type;
        c.valueIndex = index;
    };
    // These must match the order of the alternatives in Value; a change there has to be repeated
    // here.
    constexpr size_t kBool = 1, kInt32 = 2, kInt64 = 3, kDouble = 4, kCurrency = 5, kDate = 6,
                     kTime = 7, kDateTime = 8, kText = 9, kBytes = 10;
    // Only the reported field type differs: four decimals give Currency and two give Numeric, yet
    // both are stored as a Currency value.
    const FieldType scaledType = c.scaleDigits == 4 ? FieldType::Currency : FieldType::Numeric;
    // The lowest bit only says that the column is nullable: 497 and 496 are both SQL_LONG.
    switch (var.sqltype & ~1) {
        case SQL_SHORT:
            if (c.scaleDigits > 0)
                set(ColumnKind::Scaled16, scaledType, kCurrency);
            else
                set(ColumnKind::Int16, FieldType::Integer, kInt32);
            break;
        case SQL_LONG:
            if (c.scaleDigits > 0)
                set(ColumnKind::Scaled32, scaledType, kCurrency);
            else
                set(ColumnKind::Int32, FieldType::Integer, kInt32);
            break;
        case SQL_INT64:
            if (c.scaleDigits > 0)
                set(ColumnKind::Scaled64, scaledType, kCurrency);
            else
                set(ColumnKind::Int64, FieldType::BigInt, kInt64);
            break;
        case SQL_FLOAT:
            set(ColumnKind::Float, FieldType::Double, kDouble);
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            set(ColumnKind::Double, FieldType::Double, kDouble);
            break;
        case SQL_BOOLEAN:
            set(ColumnKind::Boolean, FieldType::Boolean, kBool);
            break;
        case SQL_TEXT:
            if (octets)
                set(ColumnKind::CharOctets, FieldType::Text, kBytes);
            else
                set(ColumnKind::Char, FieldType::Text, kText);
            break;
        case SQL_VARYING:
            if (octets)
                set(ColumnKind::VarCharOctets, FieldType::Text, kBytes);
            else
                set(ColumnKind::VarChar, FieldType::Text, kText);
            break;
        case SQL_TYPE_DATE:
            set(ColumnKind::SqlDate, FieldType::Date, kDate);
            break;
        case SQL_TYPE_TIME:
            set(ColumnKind::SqlTime, FieldType::Time, kTime);
            break;
        case SQL_TIMESTAMP:
            set(ColumnKind::SqlTimestamp, FieldType::DateTime, kDateTime);
            break;
        case SQL_BLOB:
            if (var.sqlsubtype == isc_blob_text)
                set(ColumnKind::TextBlob, FieldType::Text, kText);
            else
                set(ColumnKind::BinaryBlob, FieldType::Blob, kBytes);
            break;
        case SQL_NULL:
            set(ColumnKind::Null, FieldType::Unknown, 0);
            break;
        default:
            set(ColumnKind::Unsupported, FieldType::Unknown, 0);
            break;
    }
    return c;
}

void ReadColumn(const XSQLVAR& var, const ColumnInfo& column, const BlobAccess& blobs, Value& out) {
    // A negative indicator means NULL, and sqldata then holds nothing meaningful, so this test has
    // to come first.
    if (*var.sqlind < 0) {
        out = std::monostate{};
        return;
    }
    const char* data = var.sqldata;
    switch (column.kind) {
        case ColumnKind::Int16:
            out.emplace<int32_t>(Load<int16_t>(data));
            return;
        case ColumnKind::Int32:
            out.emplace<int32_t>(Load<int32_t>(data));
            return;
        case ColumnKind::Int64:
            out.emplace<int64_t>(Load<int64_t>(data));
            return;
        case ColumnKind::Scaled16:
            // The stored integer is unscaled: 12345 with 2 digits stands for 123.45.
            out.emplace<Currency>(Currency::FromScaled(Load<int16_t>(data), column.scaleDigits));
            return;
        case ColumnKind::Scaled32:
            out.emplace<Currency>(Currency::FromScaled(Load<int32_t>(data), column.scaleDigits));
            return;
        case ColumnKind::Scaled64:
            out.emplace<Currency>(Currency::FromScaled(Load<int64_t>(data), column.scaleDigits));
            return;
        case ColumnKind::Float:
            out.emplace<double>(Load<float>(data));
            return;
        case ColumnKind::Double:
            out.emplace<double>(Load<double>(data));
            return;
        case ColumnKind::Boolean:
            out.emplace<bool>(Load<FB_BOOLEAN>(data) != FB_FALSE);
            return;
        case ColumnKind::Char: {
            // CHAR values come padded with blanks to the full column length, so "ab" in a CHAR(5)
            // is cut back to two characters. An all-blank value becomes an empty string, not NULL.
            size_t length = static_cast<unsigned short>(var.sqllen);
            while (length > 0 && data[length - 1] == ' ') --length;
            out.emplace<std::string>(data, length);
            return;
        }
        case ColumnKind::CharOctets: {
            const auto* bytes = reinterpret_cast<const unsigned char*>(data);
            // Nothing is trimmed here, since a trailing 0x20 may be data.
            out.emplace<Bytes>(bytes, bytes + static_cast<unsigned short>(var.sqllen));
            return;
        }
        case ColumnKind::VarChar:
            // A varying value starts with a two-byte length, and the characters follow from offset
            // 2.
            out.emplace<std::string>(data + 2, Load<unsigned short>(data));
            return;
        case ColumnKind::VarCharOctets: {
            const auto* bytes = reinterpret_cast<const unsigned char*>(data + 2);
            out.emplace<Bytes>(bytes, bytes + Load<unsigned short>(data));
            return;
        }
        case ColumnKind::SqlDate:
            out.emplace<Date>(FromIscDate(Load<ISC_DATE>(data)));
            return;
        case ColumnKind::SqlTime:
            out.emplace<TimeOfDay>(Load<ISC_TIME>(data));
            return;
        case ColumnKind::SqlTimestamp: {
            const auto ts = Load<ISC_TIMESTAMP>(data);
            out.emplace<DateTime>(
                DateTime{FromIscDate(ts.timestamp_date), TimeOfDay(ts.timestamp_time)});
            return;
        }
        case ColumnKind::TextBlob:
            // The row holds only the blob's id. ReadBlob runs before `out` is touched, so a
            // failure leaves the old value in place.
            out.emplace<std::string>(ReadBlob(blobs, Load<ISC_QUAD>(data)));
            return;
        case ColumnKind::BinaryBlob: {
            const std::string raw = ReadBlob(blobs, Load<ISC_QUAD>(data));
            out.emplace<Bytes>(raw.begin(), raw.end());
            return;
        }
        case ColumnKind::Null:
        case ColumnKind::Unsupported:
            break;
    }
    // A column of a type DescribeColumn does not recognise reads as an empty value instead of
    // raising an error.
    out = std::monostate{};
}

}  // namespace platform::db
