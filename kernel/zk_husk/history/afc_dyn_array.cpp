/*
 * Implements a growable array over one owned block of slots, with a second class that reads the
 * same slots as long values. Indexing past the end grows the block and raises the length, and add
 * is that operator applied at the current length. A growth replaces the block, so a reference to a
 * slot lasts only until the next one.
 */
#include "kernel/zk_husk/history/afc_dyn_array.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/zk_husk/history/afc_slot_block.h"

// to_slot and lookup carry a long through the pointer member; a narrower long would leave part of
// the pointer unset, and equal values could compare unequal.
static_assert(sizeof(long) == sizeof(AfcDynSlot), "long values live in pointer slots");

namespace {
constinit void *scratch_slot = nullptr;
constinit long scratch_value = 0;
}  // namespace

AfcDynArrayBase::AfcDynArrayBase(int capacity, int zero_fill)
    : capacity_(capacity > 0 ? capacity : 0), length_(0), zero_fill_(zero_fill), data_(nullptr) {
    data_ = afc_new_block<AfcDynSlot>(capacity_, zero_fill_);
}

AfcDynArrayBase::AfcDynArrayBase(AfcDynArrayBase const &other)
    : capacity_(0), length_(0), zero_fill_(other.zero_fill_), data_(nullptr) {
    *this = other;
}

AfcDynArrayBase &AfcDynArrayBase::operator=(AfcDynArrayBase const &other) {
    if (this == &other)
        return *this;
    afc_assign_block(data_, capacity_, length_, other.data_, other.capacity_, other.length_);
    zero_fill_ = other.zero_fill_;
    return *this;
}

AfcDynArrayBase::~AfcDynArrayBase() { delete[] data_; }

void AfcDynArrayBase::grow(int n) {
    if (capacity_ >= n && data_)
        return;
    int const c = afc_grown_capacity(capacity_, n);
    if (c == 0)
        return;
    AfcDynSlot *grown = new AfcDynSlot[(size_t)c];
    if (data_ && length_ > 0)
        memcpy(grown, data_, sizeof(AfcDynSlot) * (size_t)length_);
    // Only slots below the length were carried over, so the clearing starts there: length 20
    // growing from 32 to 64 clears slots 20 to 63.
    if (zero_fill_)
        memset(grown + length_, 0, sizeof(AfcDynSlot) * (size_t)(c - length_));
    delete[] data_;
    data_ = grown;
    capacity_ = c;
}

void *&AfcDynArrayBase::operator[](int i) {
    if (i < 0) {
        scratch_slot = nullptr;
        return scratch_slot;
    }
    // With length 3, index 7 asks for 8 slots, nulls slots 3 to 7 and makes the length 8.
    if (data_ == nullptr || i >= length_) {
        grow(i + 1);
        if (i >= length_) {
            // The slots the length now takes in hold nothing, whatever the storage held before.
            memset(data_ + length_, 0, sizeof(AfcDynSlot) * (size_t)(i + 1 - length_));
            length_ = i + 1;
        }
    }
    return data_[i].ptr;
}

int AfcDynArrayBase::add(void *value) {
    int const i = length_;
    (*this)[i] = value;
    return i;
}

void *AfcDynArrayBase::get(int i) const {
    if (data_ == nullptr || i < 0 || i >= length_)
        return nullptr;
    return data_[i].ptr;
}

int AfcDynArrayBase::lookup(void const *value) const {
    for (int i = 0; data_ && i < length_; ++i)
        if (data_[i].ptr == value)
            return i;
    return -1;
}

void AfcDynArrayBase::insert(int pos, void *value) {
    if (pos < 0 || pos > length_)
        return;
    // Growth comes first, as the shift needs one spare slot: at length 5, pos 2 moves slots 2 to 4
    // up to 3 to 5.
    grow(length_ + 1);
    memmove(data_ + pos + 1, data_ + pos, sizeof(AfcDynSlot) * (size_t)(length_ - pos));
    data_[pos].ptr = value;
    ++length_;
}

void AfcDynArrayBase::remove(int i) {
    if (data_ == nullptr || i < 0 || i >= length_)
        return;
    memmove(data_ + i, data_ + i + 1, sizeof(AfcDynSlot) * (size_t)(length_ - i - 1));
    --length_;
    if (zero_fill_)
        data_[length_].ptr = nullptr;
}

void AfcDynArrayBase::clear(int release) { afc_clear_block(data_, capacity_, length_, zero_fill_, release); }

void AfcDynArrayBase::dump() const {
    obri_printf("size:\t%d\n", capacity_);
    obri_printf("length:\t%d\n", length_);
    for (int i = 0; i < length_; ++i)
        obri_printf("%d:\t%p\n", i, data_[i].ptr);
    fflush(stdout);
}

long &AfcDynArrayLong::operator[](int i) {
    void *&slot = AfcDynArrayBase::operator[](i);
    // The base answers a pointer slot for a negative index; its address tells that case apart, and
    // a separate long is lent instead.
    if (&slot == &scratch_slot) {
        scratch_value = 0;
        return scratch_value;
    }
    // data_ is read after the base call, which may have replaced the block.
    return data_[i].value;
}

int AfcDynArrayLong::add_unique(long value) {
    int const i = lookup(value);
    return i >= 0 ? i : add(value);
}

void AfcDynArrayLong::dump() const {
    obri_printf("size:\t%d\n", capacity_);
    obri_printf("length:\t%d\n", length_);
    for (int i = 0; i < length_; ++i)
        obri_printf("%d:\t%ld\n", i, data_[i].value);
    fflush(stdout);
}
