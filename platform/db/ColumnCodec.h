#pragma once
// What a result column is, and reading its value out of a fetched XSQLVAR.

#include <ibase.h>

#include <string>

#include "platform/db/BlobIo.h"
#include "platform/db/Dataset.h"
#include "platform/db/Values.h"

namespace platform::db {

enum class ColumnKind {
    Int16,
    Int32,
    Int64,  // scale 0
    Scaled16,
    Scaled32,
    Scaled64,  // NUMERIC / DECIMAL with decimals: Currency
    Float,
    Double,
    Boolean,
    Char,
    CharOctets,
    VarChar,
    VarCharOctets,
    SqlDate,
    SqlTime,
    SqlTimestamp,
    TextBlob,
    BinaryBlob,
    Null,
    Unsupported,
};

struct ColumnInfo {
    std::string name;      // alias
    std::string sqlName;   // column name in its table
    std::string relation;  // table, when the column comes straight from one
    ColumnKind kind = ColumnKind::Unsupported;
    int scaleDigits = 0;  // decimals of NUMERIC / DECIMAL
    FieldType type = FieldType::Unknown;
    size_t valueIndex = 0;  // the Value alternative this column yields
};

ColumnInfo DescribeColumn(const XSQLVAR& var);

// Puts the value of a fetched column into `out`; blobs are read completely through `blobs`.
void ReadColumn(const XSQLVAR& var, const ColumnInfo& column, const BlobAccess& blobs, Value& out);

// Firebird's day numbers (since 1858-11-17) and 1/10000-second times.
ISC_DATE ToIscDate(Date d);
Date FromIscDate(ISC_DATE d);

}  // namespace platform::db
