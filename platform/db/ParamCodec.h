#pragma once
// Putting a Value into an input XSQLVAR in the form the server described for it.

#include <ibase.h>

#include <vector>

#include "platform/db/BlobIo.h"
#include "platform/db/Values.h"

namespace platform::db {

// The server's description of one input parameter (isc_dsql_describe_bind).
struct ParamType {
    short sqltype = 0;  // without the NULL flag
    short sqllen = 0;
    short sqlscale = 0;
    short sqlsubtype = 0;
};

ParamType DescribeParam(const XSQLVAR& var);

// Storage the XSQLVAR points into; it must outlive the execution.
struct ParamSlot {
    std::vector<long long> storage;
    short indicator = 0;
    char* Reserve(size_t bytes);
};

// Fills `var` (and `slot`) with `value` converted for `type`. Blobs are created through `blobs`.
// Throws std::invalid_argument / std::out_of_range when the value does not fit the type;
// ServerFailure when writing a blob fails.
void BindParam(XSQLVAR& var, const ParamType& type, const Value& value, ParamSlot& slot,
               const BlobAccess& blobs);

}  // namespace platform::db
