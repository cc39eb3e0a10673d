#include "kernel/kerndata/savres/entity_array.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {
// What a refused index hands back when the error returns (the debug module "error" at 40):
// a slot that holds nothing and belongs to no array, cleared on every use.
ENTITY *refused_slot = nullptr;

// The entities met so far: an open-addressed table with linear probing, at most half full.
// Entities made one after another lie near each other, and the slot keeps that nearness (the
// address without its low bits, folded with its high part), so that a record's references
// mostly probe slots already in the cache.
class entity_set {
    std::vector<uintptr_t> slots_;
    size_t mask_ = 0, used_ = 0;
    int bits_ = 0;

    size_t home(uintptr_t key) const { return ((key >> 4) ^ (key >> (4 + bits_))) & mask_; }
    void grow() {
        std::vector<uintptr_t> old;
        old.swap(slots_);
        bits_ = bits_ ? bits_ + 1 : 10;
        slots_.assign((size_t)1 << bits_, 0);
        mask_ = slots_.size() - 1;
        used_ = 0;
        for (uintptr_t k : old)
            if (k)
                insert(k);
    }

public:
    explicit entity_set(size_t expected) {
        while (((size_t)1 << bits_) < 2 * expected + 2)
            ++bits_;
        bits_ = bits_ < 10 ? 10 : bits_;
        slots_.assign((size_t)1 << bits_, 0);
        mask_ = slots_.size() - 1;
    }
    // True when the key was new.
    bool insert(uintptr_t key) {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        size_t i = home(key);
        for (; slots_[i] != 0; i = (i + 1) & mask_)
            if (slots_[i] == key)
                return false;
        slots_[i] = key;
        ++used_;
        return true;
    }
    bool contains(uintptr_t key) const {
        for (size_t i = home(key); slots_[i] != 0; i = (i + 1) & mask_)
            if (slots_[i] == key)
                return true;
        return false;
    }
};

// The entities met so far, for a closure over the records of one restore: a bit per 8 bytes of
// the span that the records occupy, where nearly every reference lands, and a table for the
// rest (an entity outside the span, or one not on an 8-byte boundary). A span too wide for the
// count of records leaves everything to the table.
class met_set {
    uintptr_t low_ = 0;
    size_t bits_ = 0;
    uintptr_t bytes_ = 0;  // 8 * bits_: the span's bytes
    std::vector<uint64_t> words_;
    entity_set others_;

    // The bit of a key in the span, or bits_ when it has none. A key below the span wraps to a
    // distance beyond it: the span ends at an entity, far below the top of the address space.
    size_t bit(uintptr_t key) const {
        uintptr_t const d = key - low_;
        return d < bytes_ && (d & 7) == 0 ? (size_t)(d >> 3) : bits_;
    }

public:
    met_set(ENTITY *const *ents, int n) : others_(0) {
        uintptr_t low = UINTPTR_MAX, high = 0;
        for (int i = 0; i < n; ++i)
            if (uintptr_t const k = (uintptr_t)ents[i]) {
                low = k < low ? k : low;
                high = k > high ? k : high;
            }
        if (high < low)
            return;
        size_t const span = (size_t)((high - low) >> 3) + 1;
        if (span > 64 * (size_t)n + 4096) {
            others_ = entity_set((size_t)n);
            return;
        }
        low_ = low;
        bits_ = span;
        bytes_ = (uintptr_t)span << 3;
        words_.assign((span + 63) / 64, 0);
    }
    // True when the key was new.
    bool insert(uintptr_t key) {
        size_t const b = bit(key);
        if (b == bits_)
            return others_.insert(key);
        uint64_t &w = words_[b >> 6];
        uint64_t const m = (uint64_t)1 << (b & 63);
        if (w & m)
            return false;
        w |= m;
        return true;
    }
    bool contains(uintptr_t key) const {
        size_t const b = bit(key);
        return b == bits_ ? others_.contains(key) : (words_[b >> 6] >> (b & 63)) & 1;
    }
};

}  // namespace

ENTITY_ARRAY::ENTITY_ARRAY() : ents_(nullptr), types_(nullptr), size_(0), highest_(-1) {}

ENTITY_ARRAY::~ENTITY_ARRAY() {
    free(ents_);
    free(types_);
}

void ENTITY_ARRAY::extend(unsigned n) {
    if (n == 0)
        return;
    // Slots are indexed by int: a sum beyond that (or one that wraps) is never allocated.
    if (n > (unsigned)INT_MAX || size_ > (unsigned)INT_MAX - n) {
        sys_error(FREE_STORE_OVERFLOW);
        return;
    }
    unsigned grown = size_ + n;
    // Grown in place where the allocator can (a large block is remapped, not copied); the
    // size changes only once both have room, so a failure leaves the slots as they were.
    void *const fresh = realloc(ents_, grown * sizeof(ENTITY *));
    if (fresh == nullptr)
        throw std::bad_alloc();
    ents_ = static_cast<ENTITY **>(fresh);
    void *const fresh_types = realloc(types_, grown * sizeof *types_);
    if (fresh_types == nullptr)
        throw std::bad_alloc();
    types_ = static_cast<std::type_info const **>(fresh_types);
    memset(ents_ + size_, 0, n * sizeof(ENTITY *));
    memset(types_ + size_, 0, n * sizeof *types_);
    size_ = grown;
}

// A slot outside the array is a damaged file, never a write past the end.
ENTITY *&ENTITY_ARRAY::refused(int) {
    sys_error(BAD_ENTITY_ID);
    refused_slot = nullptr;
    return refused_slot;
}

void ENTITY_ARRAY::lose_made_in_fix_up() {
    std::vector<ENTITY *> made;
    made.swap(made_in_fix_up);
    for (ENTITY *e : made)
        e->lose_restored();
}

bool all_records_reached(ENTITY_LIST const &list, ENTITY *const *ents, int n) {
    met_set met(ents, n > 0 ? n : 0);
    std::vector<ENTITY *> todo;
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry))
        if (met.insert((uintptr_t)e))
            todo.push_back(e);
    ENTITY_LIST refs;
    refs.keep_flat();
    for (size_t k = 0; k < todo.size(); ++k) {
        // A few entities ahead are asked for while this one is scanned.
        if (k + 4 < todo.size())
            __builtin_prefetch(todo[k + 4]);
        todo[k]->restore_scan(refs);
        int const count = refs.count();
        for (int i = 0; i < count; ++i) {
            ENTITY *r = refs[i];
            if (r != nullptr && r != LIST_ENTRY_DELETED && met.insert((uintptr_t)r))
                todo.push_back(r);
        }
        refs.reset();
    }
    for (int i = 0; i < n; ++i)
        if (ents[i] != nullptr && !met.contains((uintptr_t)ents[i]))
            return false;
    return true;
}

bool all_records_reached_by_index(ENTITY_ARRAY const &array, std::vector<int> const &from_slots) {
    int const n = array.num_ents();
    std::vector<int> const &from = array.resolved_from;
    std::vector<int> const &to = array.resolved;
    if (n <= 0 || from.size() != (size_t)n + 1)
        return false;
    ENTITY *const *ents = array.ents();
    std::vector<unsigned char> reached((size_t)n, 0);
    for (int s : from_slots)
        if (s >= 0 && s < n && ents[s] != nullptr)
            reached[s] = 1;
    // A save writes each record after one that names it, so that one pass in record order
    // mostly reaches them all; at the first record it leaves unreached (an order another writer
    // may have), the walk below decides from the slots given.
    int const *const to_at = to.data();
    bool in_order = true;
    for (int i = 0; i < n; ++i) {
        if (ents[i] == nullptr)
            continue;
        if (!reached[i]) {
            in_order = false;
            break;
        }
        for (int const *r = to_at + from[i], *end = to_at + from[i + 1]; r < end; ++r)
            if (int const j = *r; j >= 0 && j < n)
                reached[j] = 1;
    }
    if (in_order)
        return true;
    reached.assign((size_t)n, 0);
    std::vector<int> todo;
    todo.reserve((size_t)n);
    for (int s : from_slots)
        if (s >= 0 && s < n && ents[s] != nullptr && !reached[s]) {
            reached[s] = 1;
            todo.push_back(s);
        }
    for (size_t k = 0; k < todo.size(); ++k) {
        int const i = todo[k];
        for (int r = from[i], end = from[i + 1]; r < end; ++r) {
            int const j = to[r];
            if (j >= 0 && j < n && !reached[j]) {
                reached[j] = 1;
                todo.push_back(j);
            }
        }
    }
    for (int i = 0; i < n; ++i)
        if (ents[i] != nullptr && !reached[i])
            return false;
    return true;
}
