#pragma once
// position_array: a growable array of positions. Reading past the end grows it (the new
// positions at the origin); growth steps by the capacity clamped to [8, 128].

#include "kernel/kernutil/vector/position.h"

class position_array {
    position *buffer_;
    int size_;
    int capacity_;

protected:
    // At least n positions in use; see the step rule above.
    void SetMinSize(int n);

public:
    position_array() : buffer_(nullptr), size_(0), capacity_(0) {}
    // n positions whose contents are unset; n < 0 counts as 0.
    explicit position_array(int n);
    // As many positions as the other uses, and no more room.
    position_array(position_array const &other);
    position_array &operator=(position_array const &other);
    virtual ~position_array();

    int GetSize() const { return size_; }
    position *GetBuffer() const { return buffer_; }
    operator position *() const { return buffer_; }

    // n < 0 counts as 0; shrinking keeps the buffer.
    void SetSize(int n);
    // i < 0 counts as 0; grows to hold i.
    position &ElementAt(int i);
    position &operator[](int i) { return ElementAt(i); }
    // A copy of element i, the origin outside the array.
    position PositionAt(int i) const;
    // The last position, the origin for an empty array.
    position GetLast() const;
    // Appends; the index it was stored at.
    int Add(position const &p);
    // The new size.
    int RemoveLast();
    // Gives back the room not in use.
    void Shrink();
    // A new array of the positions in use that the caller owns; null for none.
    position *CopyBuffer() const;
    void Empty() { SetSize(0); }
};
