#pragma once
// The fetched rows of a dataset: cells of fixed-size blocks of rows, so that fetching never
// moves the cells already read, and a row's cells are contiguous.

#include <memory>
#include <vector>

#include "platform/db/Values.h"

namespace platform::db {

class RowSet {
public:
    void Reset(size_t width) {
        width_ = width;
        count_ = 0;
        blocks_.clear();
    }
    void Clear() { Reset(width_); }
    size_t Width() const { return width_; }
    size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    Value* Row(size_t r) { return blocks_[r / kBlockRows].get() + (r % kBlockRows) * width_; }
    const Value* Row(size_t r) const {
        return blocks_[r / kBlockRows].get() + (r % kBlockRows) * width_;
    }

    // A new row of NULLs at the end.
    Value* AppendRow() {
        if (count_ / kBlockRows == blocks_.size())
            blocks_.push_back(std::make_unique<Value[]>(kBlockRows * width_));
        return Row(count_++);
    }

    // A new row of NULLs at `at`; the rows from there move down one.
    void InsertEmptyRow(size_t at) {
        AppendRow();
        for (size_t r = count_ - 1; r > at; --r) MoveRow(r - 1, r);
        // A moved-from cell keeps its number or flag: the new row must not show the old row's.
        Value* fresh = Row(at);
        for (size_t c = 0; c < width_; ++c) fresh[c] = std::monostate{};
    }

    void EraseRow(size_t at) {
        for (size_t r = at; r + 1 < count_; ++r) MoveRow(r + 1, r);
        Value* last = Row(count_ - 1);
        for (size_t c = 0; c < width_; ++c) last[c] = std::monostate{};
        --count_;
        if (count_ % kBlockRows == 0 && blocks_.size() > count_ / kBlockRows) blocks_.pop_back();
    }

private:
    static constexpr size_t kBlockRows = 1024;

    void MoveRow(size_t from, size_t to) {
        Value* source = Row(from);
        Value* target = Row(to);
        for (size_t c = 0; c < width_; ++c) target[c] = std::move(source[c]);
    }

    size_t width_ = 0;
    size_t count_ = 0;
    std::vector<std::unique_ptr<Value[]>> blocks_;
};

}  // namespace platform::db
