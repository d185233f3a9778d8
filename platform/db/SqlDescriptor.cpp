/*
 * Allocates a zeroed XSQLDA and lays out one block of memory for an output row. Reserve comes
 * first, a describe or prepare call then fills in the variables, and AllocateRowBuffers comes last
 * because it reads their described sizes.
 */
#include "platform/db/SqlDescriptor.h"

#include <new>

namespace platform::db {

void SqlDescriptor::Reserve(int n) {
    if (n < 1) n = 1;
    auto* raw = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!raw) throw std::bad_alloc();
    raw->version = SQLDA_VERSION1;
    raw->sqln = static_cast<ISC_SHORT>(n);
    da_.reset(raw);
    row_.clear();
    indicators_.clear();
}

void SqlDescriptor::AllocateRowBuffers() {
    const int n = Count();
    std::vector<size_t> offsets(static_cast<size_t>(n));
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& var = da_->sqlvar[i];
        size_t size = static_cast<unsigned short>(var.sqllen);
        if ((var.sqltype & ~1) == SQL_VARYING) size += sizeof(short);
        if (size == 0) size = 1;
        offsets[static_cast<size_t>(i)] = total;
        // Rounding up to 8 keeps each variable aligned: sizes 4 and 12 take 8 and 16 bytes, so the
        // offsets are 0 and 8 and a third variable starts at 24.
        total += (size + 7) / 8 * 8;
    }
    row_.assign(total / 8 + 1, 0);
    indicators_.assign(static_cast<size_t>(n), 0);
    auto* base = reinterpret_cast<char*>(row_.data());
    // Addresses are set in a second pass, once both vectors have their final size; resizing either
    // later would leave these pointers dangling.
    for (int i = 0; i < n; ++i) {
        XSQLVAR& var = da_->sqlvar[i];
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);  // always report NULL through sqlind
        var.sqldata = base + offsets[static_cast<size_t>(i)];
        var.sqlind = &indicators_[static_cast<size_t>(i)];
    }
}

}  // namespace platform::db
