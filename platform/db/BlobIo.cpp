/*
 * Reads and writes whole blobs, segment by segment, in the caller's transaction. Both directions
 * open or create a blob, loop over segments and close it, with the interface calls made under a
 * BoundedCall on the same database handle. A failure in the loop releases the blob handle before
 * the error is thrown.
 */
#include "platform/db/BlobIo.h"

#include <algorithm>

#include "platform/db/CallWatch.h"
#include "platform/db/StatusError.h"

namespace platform::db {

namespace {

// Segment lengths are passed as unsigned short, so a larger value would be cut off by the casts
// below.
constexpr size_t kSegment = 65535;  // the largest segment the interface passes at once

void CloseQuietly(isc_db_handle* db, isc_blob_handle& blob) {
    ISC_STATUS_ARRAY ignored;
    BoundedCall call(db);
    // Cancelling is the fallback that releases the handle when closing fails.
    if (blob && isc_close_blob(ignored, &blob)) isc_cancel_blob(ignored, &blob);
    blob = 0;
}

}  // namespace

std::string ReadBlob(const BlobAccess& access, ISC_QUAD id) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    if (BoundedCall call(access.db);
        isc_open_blob2(status, access.db, access.transaction, &blob, &id, 0, nullptr))
        ThrowStatus(status, "Unable to read a blob");

    std::string data;
    for (;;) {
        const size_t used = data.size();
        // Makes room for a full segment; the second resize cuts the string back to the bytes that
        // arrived.
        data.resize(used + kSegment);
        unsigned short got = 0;
        ISC_STATUS rc;
        {
            BoundedCall call(access.db);
            rc = isc_get_segment(status, &blob, &got, static_cast<unsigned short>(kSegment),
                                 data.data() + used);
        }
        data.resize(used + got);
        // isc_segment means that the buffer held only part of a segment; the next call delivers
        // the rest.
        if (rc == 0 || status[1] == isc_segment) continue;
        if (status[1] == isc_segstr_eof) break;
        // Captured before the clean-up, so the error thrown is the one from reading.
        const ServerFailure failure(status, "Unable to read a blob");
        CloseQuietly(access.db, blob);
        throw failure;
    }
    if (BoundedCall call(access.db); isc_close_blob(status, &blob))
        ThrowStatus(status, "Unable to read a blob");
    return data;
}

ISC_QUAD WriteBlob(const BlobAccess& access, const char* data, size_t size) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (BoundedCall call(access.db);
        isc_create_blob2(status, access.db, access.transaction, &blob, &id, 0, nullptr))
        ThrowStatus(status, "Unable to write a blob");
    // With size 0 no segment is written and an empty blob results; 100000 bytes go out as 65535
    // and 34465.
    for (size_t done = 0; done < size;) {
        const size_t chunk = std::min(kSegment, size - done);
        if (BoundedCall call(access.db);
            isc_put_segment(status, &blob, static_cast<unsigned short>(chunk), data + done)) {
            const ServerFailure failure(status, "Unable to write a blob");
            ISC_STATUS_ARRAY ignored;
            // Cancelling discards the partly written blob, where closing would keep it.
            isc_cancel_blob(ignored, &blob);
            throw failure;
        }
        done += chunk;
    }
    if (BoundedCall call(access.db); isc_close_blob(status, &blob))
        ThrowStatus(status, "Unable to write a blob");
    return id;
}

}  // namespace platform::db
