#include "kernel/zk_husk/history/afc_ptr_array.h"

#include <limits.h>
#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"

namespace {
// What a negative index reaches: reset before each use.
constinit void *scratch_slot = nullptr;
}  // namespace

AfcPtrArrayBase::AfcPtrArrayBase(int capacity, int zero_fill)
    : capacity_(capacity > 0 ? capacity : 0), length_(0), zero_fill_(zero_fill), data_(nullptr) {
    if (capacity_ > 0) {
        data_ = new void *[(size_t)capacity_];
        if (zero_fill_)
            memset(data_, 0, sizeof(void *) * (size_t)capacity_);
    }
}

AfcPtrArrayBase::AfcPtrArrayBase(AfcPtrArrayBase const &other)
    : capacity_(0), length_(0), zero_fill_(other.zero_fill_), data_(nullptr) {
    *this = other;
}

AfcPtrArrayBase &AfcPtrArrayBase::operator=(AfcPtrArrayBase const &other) {
    if (this == &other)
        return *this;
    void **copy = nullptr;
    if (other.data_ && other.capacity_ > 0) {
        copy = new void *[(size_t)other.capacity_];
        memcpy(copy, other.data_, sizeof(void *) * (size_t)other.capacity_);
    }
    delete[] data_;
    data_ = copy;
    capacity_ = copy ? other.capacity_ : 0;
    length_ = copy ? other.length_ : 0;
    zero_fill_ = other.zero_fill_;
    return *this;
}

AfcPtrArrayBase::~AfcPtrArrayBase() { delete[] data_; }

void AfcPtrArrayBase::grow(int n) {
    if (capacity_ >= n && data_)
        return;
    long c = capacity_ > 0 ? capacity_ : 32;
    while (c < n)
        c *= 2;
    if (c > INT_MAX) {
        sys_error(FREE_STORE_OVERFLOW);
        return;
    }
    void **grown = new void *[(size_t)c];
    if (data_)
        memcpy(grown, data_, sizeof(void *) * (size_t)capacity_);
    int const from = data_ ? capacity_ : 0;
    if (zero_fill_)
        memset(grown + from, 0, sizeof(void *) * (size_t)(c - from));
    delete[] data_;
    data_ = grown;
    capacity_ = (int)c;
}

void *&AfcPtrArrayBase::operator[](int i) {
    if (i < 0) {
        scratch_slot = nullptr;
        return scratch_slot;
    }
    if (data_ && i < length_)
        return data_[i];
    grow(i + 1);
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
    if (data_ == nullptr || i < 0 || i >= length_)
        return 0;
    memmove(data_ + i, data_ + i + 1, sizeof(void *) * (size_t)(length_ - i - 1));
    --length_;
    if (zero_fill_)
        data_[length_] = nullptr;
    return 1;
}

void AfcPtrArrayBase::clear(int release) {
    length_ = 0;
    if (release) {
        delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
    } else if (zero_fill_ && data_) {
        memset(data_, 0, sizeof(void *) * (size_t)capacity_);
    }
}

void AfcPtrArrayBase::visit(void (*fn)(void *, void *), void *user) const {
    if (fn == nullptr)
        return;
    for (int i = 0; i < length_; ++i)
        fn(data_[i], user);
}
