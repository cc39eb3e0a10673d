#include "kernel/kerndata/savres/entity_array.h"

#include <limits.h>
#include <string.h>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"

namespace {
// What a refused index hands back when the error returns (the debug module "error" at 40):
// a slot that holds nothing and belongs to no array, cleared on every use.
ENTITY *refused_slot = nullptr;
}  // namespace

ENTITY_ARRAY::ENTITY_ARRAY() : ents_(nullptr), size_(0), highest_(-1) {}

ENTITY_ARRAY::~ENTITY_ARRAY() { delete[] ents_; }

void ENTITY_ARRAY::extend(unsigned n) {
    if (n == 0)
        return;
    // Slots are indexed by int: a sum beyond that (or one that wraps) is never allocated.
    if (n > (unsigned)INT_MAX || size_ > (unsigned)INT_MAX - n) {
        sys_error(FREE_STORE_OVERFLOW);
        return;
    }
    unsigned grown = size_ + n;
    ENTITY **fresh = new ENTITY *[grown];
    if (size_)
        memcpy(fresh, ents_, size_ * sizeof(ENTITY *));
    memset(fresh + size_, 0, n * sizeof(ENTITY *));
    delete[] ents_;
    ents_ = fresh;
    size_ = grown;
}

ENTITY *&ENTITY_ARRAY::operator[](int i) {
    // A slot outside the array is a damaged file, never a write past the end.
    if (i < 0 || (unsigned)i >= size_) {
        sys_error(BAD_ENTITY_ID);
        refused_slot = nullptr;
        return refused_slot;
    }
    if (i > highest_)
        highest_ = i;
    return ents_[i];
}

void ENTITY_ARRAY::lose_made_in_fix_up() {
    std::vector<ENTITY *> made;
    made.swap(made_in_fix_up);
    for (ENTITY *e : made)
        e->lose_restored();
}
