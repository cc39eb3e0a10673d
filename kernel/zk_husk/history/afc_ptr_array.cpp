/*
 * Implements a growable pointer array on one owned block, which growth replaces with a larger
 * copy. Indexing past the end through operator[] grows the block and raises the length, and add
 * relies on this by writing at the current length; get never grows and answers null instead. With
 * zero_fill the slots past the length are kept null through growth, removal and clearing.
 */
#include "kernel/zk_husk/history/afc_ptr_array.h"

#include <limits.h>
#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/zk_husk/history/afc_slot_block.h"

namespace {
// What a negative index reaches: reset before each use.
constinit void *scratch_slot = nullptr;
}  // namespace

AfcPtrArrayBase::AfcPtrArrayBase(int capacity, int zero_fill)
    : capacity_(capacity > 0 ? capacity : 0), length_(0), zero_fill_(zero_fill), data_(nullptr) {
    data_ = afc_new_block<void *>(capacity_, zero_fill_);
}

AfcPtrArrayBase::AfcPtrArrayBase(AfcPtrArrayBase const &other)
    : capacity_(0), length_(0), zero_fill_(other.zero_fill_), data_(nullptr) {
    *this = other;
}

AfcPtrArrayBase &AfcPtrArrayBase::operator=(AfcPtrArrayBase const &other) {
    if (this == &other)
        return *this;
    afc_assign_block(data_, capacity_, length_, other.data_, other.capacity_, other.length_);
    zero_fill_ = other.zero_fill_;
    return *this;
}

AfcPtrArrayBase::~AfcPtrArrayBase() { delete[] data_; }

void AfcPtrArrayBase::grow(int n) {
    if (capacity_ >= n && data_)
        return;
    int const c = afc_grown_capacity(capacity_, n);
    if (c == 0)
        return;
    void **grown = new void *[(size_t)c];
    if (data_)
        memcpy(grown, data_, sizeof(void *) * (size_t)capacity_);
    // The whole old capacity was copied, slots past the length included, so only the new part
    // needs clearing: from 32 to 64, slots 32 to 63.
    int const from = data_ ? capacity_ : 0;
    if (zero_fill_)
        memset(grown + from, 0, sizeof(void *) * (size_t)(c - from));
    delete[] data_;
    data_ = grown;
    capacity_ = c;
}

void *&AfcPtrArrayBase::operator[](int i) {
    if (i < 0) {
        scratch_slot = nullptr;
        return scratch_slot;
    }
    if (data_ && i < length_)
        return data_[i];
    grow(i + 1);
    // Slots skipped over, such as 3 to 6 when length 3 meets index 7, are sure to read null only
    // under zero_fill.
    length_ = i + 1;
    return data_[i];
}

int AfcPtrArrayBase::add(void *p) {
    int const i = length_;
    (*this)[i] = p;
    return i;
}

void *AfcPtrArrayBase::get(int i) const {
    if (data_ == nullptr || i < 0 || i >= length_)
        return nullptr;
    return data_[i];
}

int AfcPtrArrayBase::lookup(void const *p) const {
    if (data_ == nullptr)
        return -1;
    for (int i = 0; i < length_; ++i)
        if (data_[i] == p)
            return i;
    return -1;
}

int AfcPtrArrayBase::removeAtIndex(int i) {
    // remove passes the -1 of a failed lookup straight here, where it becomes 0 for nothing
    // removed.
    if (data_ == nullptr || i < 0 || i >= length_)
        return 0;
    memmove(data_ + i, data_ + i + 1, sizeof(void *) * (size_t)(length_ - i - 1));
    --length_;
    if (zero_fill_)
        data_[length_] = nullptr;
    return 1;
}

void AfcPtrArrayBase::clear(int release) { afc_clear_block(data_, capacity_, length_, zero_fill_, release); }

void AfcPtrArrayBase::visit(void (*fn)(void *, void *), void *user) const {
    if (fn == nullptr)
        return;
    // Null slots are passed to fn as well.
    for (int i = 0; i < length_; ++i)
        fn(data_[i], user);
}
