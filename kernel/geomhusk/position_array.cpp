/*
 * Keeps size_ positions in a heap buffer with room for capacity_, and each array owns its buffer
 * alone, so copies are deep. ElementAt and Add go through SetMinSize, which may move the elements
 * to a larger buffer and so ends any reference or pointer taken earlier.
 */
#include "kernel/geomhusk/position_array.h"

position_array::position_array(int n) : buffer_(nullptr), size_(n > 0 ? n : 0), capacity_(n > 0 ? n : 0) {
    if (capacity_ > 0)
        buffer_ = new position[capacity_];
}

position_array::position_array(position_array const &other)
    : buffer_(other.CopyBuffer()), size_(other.size_), capacity_(other.size_) {}

position_array &position_array::operator=(position_array const &other) {
    if (this == &other)
        return *this;
    // The copy is made before the old buffer goes, so an allocation that throws leaves this array
    // as it was.
    position *copy = other.CopyBuffer();
    delete[] buffer_;
    buffer_ = copy;
    size_ = other.size_;
    capacity_ = other.size_;
    return *this;
}

position_array::~position_array() { delete[] buffer_; }

void position_array::SetMinSize(int n) {
    if (capacity_ < n) {
        int growth = capacity_ < 8 ? 8 : capacity_ > 128 ? 128 : capacity_;
        // From capacity 8, n = 9 gives 16 and n = 20 gives exactly 20; from 200, n = 201 gives
        // 328.
        int const grown = n - capacity_ < growth ? capacity_ + growth : n;
        position *to = new position[grown];
        for (int i = 0; i < size_; ++i)
            to[i] = buffer_[i];
        delete[] buffer_;
        buffer_ = to;
        capacity_ = grown;
    }
    // This also runs when nothing was allocated, so slots given up by an earlier shrink come back
    // as the origin, not with their old values.
    for (; size_ < n; ++size_)
        buffer_[size_] = position(0, 0, 0);
}

void position_array::SetSize(int n) {
    if (n < 0)
        n = 0;
    if (n > size_)
        SetMinSize(n);
    else
        size_ = n;
}

position &position_array::ElementAt(int i) {
    if (i < 0)
        i = 0;
    SetMinSize(i + 1);
    return buffer_[i];
}

position position_array::PositionAt(int i) const {
    if (i < 0 || i >= size_)
        return position(0, 0, 0);
    return buffer_[i];
}

position position_array::GetLast() const { return size_ > 0 ? buffer_[size_ - 1] : position(0, 0, 0); }

int position_array::Add(position const &p) {
    int const at = size_;
    // p may be an element of this array: copy it before the buffer can move.
    position const value = p;
    ElementAt(at) = value;
    return at;
}

int position_array::RemoveLast() {
    if (size_ > 0)
        --size_;
    return size_;
}

void position_array::Shrink() {
    if (size_ >= capacity_)
        return;
    // For an empty array the copy is null, which leaves no buffer and capacity 0.
    position *copy = CopyBuffer();
    delete[] buffer_;
    buffer_ = copy;
    capacity_ = size_;
}

position *position_array::CopyBuffer() const {
    if (size_ == 0)
        return nullptr;
    position *copy = new position[size_];
    for (int i = 0; i < size_; ++i)
        copy[i] = buffer_[i];
    return copy;
}
