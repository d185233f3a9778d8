#pragma once
// An XSQLDA with room for a given number of variables, and the data buffers of its output row.

#include <ibase.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::db {

class SqlDescriptor {
public:
    explicit SqlDescriptor(int capacity = 1) { Reserve(capacity); }

    // Makes room for n variables; the previous contents are lost.
    void Reserve(int n);
    int Capacity() const { return da_->sqln; }
    int Count() const { return da_->sqld; }
    XSQLDA* Get() { return da_.get(); }
    const XSQLDA* Get() const { return da_.get(); }
    XSQLVAR& operator[](int i) { return da_->sqlvar[i]; }
    const XSQLVAR& operator[](int i) const { return da_->sqlvar[i]; }

    // Points every variable at a buffer of its described size and a NULL indicator, ready for
    // fetching rows.
    void AllocateRowBuffers();

private:
    struct FreeDeleter {
        void operator()(XSQLDA* p) const { std::free(p); }
    };
    std::unique_ptr<XSQLDA, FreeDeleter> da_;
    std::vector<long long> row_;  // 8-byte aligned storage for every variable's data
    std::vector<short> indicators_;
};

}  // namespace platform::db
