#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

// A column's text of the rows being staged: one small block, reused batch after batch.
class FlatBytes {
public:
    char* Reserve(size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_.get() + size_;
    }
    void Commit(size_t n) { size_ += n; }
    void Drop(size_t n) { size_ -= n; }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }

private:
    void Grow(size_t n) {
        size_t capacity = std::max({capacity_ * 2, size_ + n, size_t(256)});
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (size_) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};
