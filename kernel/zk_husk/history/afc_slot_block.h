#pragma once
// The storage steps that the growable arrays share whatever their slot type: a new block of
// slots (zeroed on request), a copy of a block, the capacity a growth reaches and the emptying.
// Each array keeps its own rules for what growing copies and what a new index zeroes.

#include <stddef.h>
#include <string.h>

// A block of capacity slots, zeroed when zero_fill; null when capacity is not positive.
template <class T>
T *afc_new_block(int capacity, int zero_fill) {
    if (capacity <= 0)
        return nullptr;
    T *data = new T[(size_t)capacity];
    if (zero_fill)
        memset(data, 0, sizeof(T) * (size_t)capacity);
    return data;
}

// A copy of the capacity slots of data; null when there are none.
template <class T>
T *afc_copy_block(T const *data, int capacity) {
    if (data == nullptr || capacity <= 0)
        return nullptr;
    T *copy = new T[(size_t)capacity];
    memcpy(copy, data, sizeof(T) * (size_t)capacity);
    return copy;
}

// The block, capacity and length of another array copied over these (the old block freed).
template <class T>
void afc_assign_block(T *&data, int &capacity, int &length, T const *from, int from_capacity, int from_length) {
    T *copy = afc_copy_block(from, from_capacity);
    delete[] data;
    data = copy;
    capacity = copy ? from_capacity : 0;
    length = copy ? from_length : 0;
}

// Length 0; the block freed when release, else zeroed when zero_fill.
template <class T>
void afc_clear_block(T *&data, int &capacity, int &length, int zero_fill, int release) {
    length = 0;
    if (release) {
        delete[] data;
        data = nullptr;
        capacity = 0;
    } else if (zero_fill && data) {
        memset(data, 0, sizeof(T) * (size_t)capacity);
    }
}

// The capacity that holds n slots: from capacity (32 when there is none), doubling. Past an
// int it raises FREE_STORE_OVERFLOW and answers 0.
int afc_grown_capacity(int capacity, int n);
