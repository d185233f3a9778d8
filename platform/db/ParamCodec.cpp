/*
 * Turns a Value into the type, length, scale and data of one input XSQLVAR. BindParam first puts
 * the described type back into the variable, settles NULL at once, and otherwise picks a
 * conversion by that type. Store and StoreText then copy the bytes into the ParamSlot and set the
 * variable to the form really sent, which can differ from the described one. The description taken
 * by DescribeParam therefore decides the conversion, not the variable. The variable points into
 * the slot, so the slot must stay in place until the statement has run.
 */
#include "platform/db/ParamCodec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/db/ColumnCodec.h"
#include "platform/db/DecimalMath.h"
#include "platform/db/ValueConvert.h"

namespace platform::db {

namespace {

constexpr size_t kMaxTextParam = 32765;  // the longest VARCHAR the server accepts
constexpr short kCharsetNone = 0;

// Sends a fixed-size value as its raw bytes. The low bit added to sqltype says that sqlind is in
// use. Scale and subtype are left alone, so a caller sets them when the sent form needs others.
template <class T>
void Store(XSQLVAR& var, ParamSlot& slot, short sqltype, const T& value) {
    char* p = slot.Reserve(sizeof(T));
    std::memcpy(p, &value, sizeof(T));
    var.sqltype = static_cast<short>(sqltype | 1);
    var.sqllen = static_cast<short>(sizeof(T));
    var.sqldata = p;
}

// Lays the text out as SQL_VARYING wants it: a two-byte length, then the characters. "abc"
// reserves 5 bytes, while sqllen is 3 because it leaves out the prefix.
void StoreText(XSQLVAR& var, ParamSlot& slot, const char* data, size_t size, short charset) {
    if (size > kMaxTextParam)
        throw std::out_of_range("text of " + std::to_string(size) +
                                " bytes is too long for a parameter");
    char* p = slot.Reserve(size + sizeof(unsigned short));
    const auto length = static_cast<unsigned short>(size);
    std::memcpy(p, &length, sizeof length);
    // An empty source may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(p + sizeof length, data, size);
    var.sqltype = SQL_VARYING | 1;
    var.sqllen = static_cast<short>(size);
    var.sqlscale = 0;
    var.sqlsubtype = charset;
    var.sqldata = p;
}

// The value as an integer with the given number of decimals, exact, half to even.
int64_t ScaledInteger(const Value& value, int digits) {
    int64_t result = 0;
    bool ok = true;
    if (const auto* c = std::get_if<Currency>(&value)) {
        // Currency enters as a whole number with four decimals: for two digits, 12350 units
        // (1.2350) is a tie and becomes 124.
        ok = decimal::Rescale(c->Units(), 4, digits, result);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        switch (decimal::ParseScaled(*s, digits, result)) {
            case decimal::ParseResult::Ok:
                break;
            case decimal::ParseResult::Overflow:
                ok = false;
                break;
            // Kept apart from overflow by its exception type: BindParam catches this one and lets
            // the server try the text, while an out-of-range number goes straight to the caller.
            case decimal::ParseResult::NotANumber:
                throw std::invalid_argument("'" + *s + "' is not a valid number");
        }
    } else if (const auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) throw std::invalid_argument("not a finite number");
        // The double goes through its shortest decimal text, so rounding sees the digits a user
        // would see. 2.675 is stored slightly below that value, yet it is a tie here and gives 268
        // for two digits, not 267. Fixed notation needs up to 309 digits before the point or some
        // 324 after it, which fits the buffer.
        char text[400];
        const auto r = std::to_chars(text, text + sizeof text, *d, std::chars_format::fixed);
        ok = r.ec == std::errc() &&
             decimal::ParseScaled(std::string_view(text, static_cast<size_t>(r.ptr - text)), digits,
                                  result) == decimal::ParseResult::Ok;
    } else {
        ok = decimal::MultiplyByPowerOfTen(ValueToInt64(value), digits, result);
    }
    if (!ok) throw std::out_of_range(ValueToString(value) + " is out of range for the parameter");
    return result;
}

bool IsText(const Value& v) {
    return std::holds_alternative<std::string>(v);
}

}  // namespace

// Whole long longs keep the data 8-byte aligned. The division plus one always leaves room: 10
// bytes give 2 elements, 0 bytes give 1. A second call may move the storage, so pointers from an
// earlier call must not be kept.
char* ParamSlot::Reserve(size_t bytes) {
    storage.assign(bytes / sizeof(long long) + 1, 0);
    return reinterpret_cast<char*>(storage.data());
}

// Clears the NULL flag so that the type compares equal to the SQL_ constants: 497 becomes 496,
// SQL_LONG. Take the description before the first bind, which overwrites these fields.
ParamType DescribeParam(const XSQLVAR& var) {
    return ParamType{static_cast<short>(var.sqltype & ~1), var.sqllen, var.sqlscale,
                     var.sqlsubtype};
}

void BindParam(XSQLVAR& var, const ParamType& type, const Value& value, ParamSlot& slot,
               const BlobAccess& blobs) {
    // The flag is set even if the server described the parameter as NOT NULL, so the indicator is
    // honoured for every value.
    var.sqltype = static_cast<short>(type.sqltype | 1);
    var.sqllen = type.sqllen;
    var.sqlscale = type.sqlscale;
    var.sqlsubtype = type.sqlsubtype;
    var.sqlind = &slot.indicator;

    if (IsNullValue(value)) {
        slot.indicator = -1;
        // NULL still gets a zeroed buffer of the described length, with two bytes more for a
        // VARYING prefix: a length of 20 asks for 22 bytes and gets 24.
        var.sqldata = slot.Reserve(static_cast<unsigned short>(type.sqllen) + sizeof(short));
        return;
    }
    slot.indicator = 0;

    switch (type.sqltype) {
        case SQL_TEXT:
        case SQL_VARYING: {
            if (const auto* b = std::get_if<Bytes>(&value)) {
                StoreText(var, slot, reinterpret_cast<const char*>(b->data()), b->size(),
                          type.sqlsubtype);
            } else {
                const std::string text = ValueToString(value);
                StoreText(var, slot, text.data(), text.size(), type.sqlsubtype);
            }
            return;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // Sent as a 64-bit integer of the described scale; the server checks the narrower
            // range.
            int64_t scaled = 0;
            try {
                // sqlscale is the negated number of decimals. For a scale of -2 the text "12.34"
                // becomes 1234 and is sent with scale -2 again.
                scaled = ScaledInteger(value, -type.sqlscale);
            } catch (const std::invalid_argument&) {
                // Only text has a second chance on the server; an infinite double, for example, is
                // reported to the caller.
                if (!IsText(value)) throw;
                const auto& text =
                    std::get<std::string>(value);  // e.g. "1e3": the server's own conversion
                // The described subtype belongs to a numeric type here, so it cannot serve as the
                // character set of the text.
                StoreText(var, slot, text.data(), text.size(), kCharsetNone);
                return;
            }
            Store(var, slot, SQL_INT64, scaled);
            var.sqlscale = type.sqlscale;
            return;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            // Single-precision parameters are sent as doubles too, and the server narrows them.
            // The scale is cleared because the number goes unscaled.
            Store(var, slot, SQL_DOUBLE, ValueToDouble(value));
            var.sqlscale = 0;
            return;
        case SQL_BOOLEAN: {
            const FB_BOOLEAN b = ValueToBool(value) ? FB_TRUE : FB_FALSE;
            Store(var, slot, SQL_BOOLEAN, b);
            return;
        }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP: {
            if (IsText(value)) {
                // The server reads its own date forms ('today', '1.3.2024') as well as ours.
                const auto& text = std::get<std::string>(value);
                StoreText(var, slot, text.data(), text.size(), kCharsetNone);
                return;
            }
            if (type.sqltype == SQL_TYPE_TIME) {
                const int64_t ticks = ValueToTime(value).count();
                // Ticks are ten-thousandths of a second, and 86400 seconds times 10000 is
                // 864000000, so the last valid tick is 863999999. The test comes before the cast
                // because ISC_TIME is unsigned and a negative count would wrap.
                if (ticks < 0 || ticks >= 864000000)
                    throw std::out_of_range("time of day out of range");
                Store(var, slot, SQL_TYPE_TIME, static_cast<ISC_TIME>(ticks));
                return;
            }
            const DateTime dt = ValueToDateTime(value);
            if (!dt.date.ok()) throw std::invalid_argument("invalid date " + FormatDate(dt.date));
            if (type.sqltype == SQL_TYPE_DATE) {
                Store(var, slot, SQL_TYPE_DATE, ToIscDate(dt.date));
            } else {
                const int64_t ticks = dt.time.count();
                if (ticks < 0 || ticks >= 864000000)
                    throw std::out_of_range("time of day out of range");
                Store(var, slot, SQL_TIMESTAMP,
                      ISC_TIMESTAMP{ToIscDate(dt.date), static_cast<ISC_TIME>(ticks)});
            }
            return;
        }
        case SQL_BLOB: {
            // The contents go to the server during the bind, and the parameter carries just the
            // blob's id. Each bind of a non-null value therefore writes a new blob.
            ISC_QUAD id{};
            if (const auto* b = std::get_if<Bytes>(&value)) {
                id = WriteBlob(blobs, reinterpret_cast<const char*>(b->data()), b->size());
            } else {
                const std::string text = ValueToString(value);
                id = WriteBlob(blobs, text.data(), text.size());
            }
            Store(var, slot, SQL_BLOB, id);
            var.sqlsubtype = type.sqlsubtype;
            return;
        }
        case SQL_NULL:
            // The server wants only to know whether the value is NULL, which the indicator already
            // says; the buffer is there to give sqldata a valid address.
            var.sqldata = slot.Reserve(sizeof(short));
            return;
        default:
            throw std::invalid_argument("parameters of SQL type " + std::to_string(type.sqltype) +
                                        " are not supported");
    }
}

}  // namespace platform::db
