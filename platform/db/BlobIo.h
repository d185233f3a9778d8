#pragma once
// Reading and writing whole blobs within a transaction.

#include <ibase.h>

#include <string>

namespace platform::db {

struct BlobAccess {
    isc_db_handle* db;
    isc_tr_handle* transaction;
};

// Both throw ServerFailure when the server reports an error.
std::string ReadBlob(const BlobAccess& access, ISC_QUAD id);
ISC_QUAD WriteBlob(const BlobAccess& access, const char* data, size_t size);

}  // namespace platform::db
