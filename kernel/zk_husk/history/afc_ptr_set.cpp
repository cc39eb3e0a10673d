/*
 * Implements the pointer set: keys_ holds the members in order, and table_, when there is one,
 * holds indices into keys_ instead of pointers. A lookup probes the table from the key's hash, or
 * scans keys_ when no table exists. Adding and removing must therefore keep both in step; makehash
 * rebuilds the table from keys_ alone, which also drops the removed marks.
 */
#include "kernel/zk_husk/history/afc_ptr_set.h"

#include <stddef.h>
#include <stdint.h>

void *const kAfcTombStone = (void *)(intptr_t)-2;

namespace {

constexpr int empty_slot = -1;
constexpr int removed_slot = -2;

int address_hash(void const *p, int size) { return (int)((uintptr_t)p % (uintptr_t)size); }
int same_address(void const *a, void const *b) { return a == b; }

}  // namespace

AfcPtrSetAsrBase::AfcPtrSetAsrBase(int capacity, AfcHashFunction hash, AfcEqualFunction equal)
    : keys_(capacity, 1), table_(nullptr), table_size_(0), hash_(hash ? hash : address_hash),
      equal_(equal ? equal : same_address), removed_marks_(0) {
    if (hash != nullptr || capacity > 20)
        makehash();
}

AfcPtrSetAsrBase::AfcPtrSetAsrBase(AfcPtrSetAsrBase const &other)
    : keys_(32, 0), table_(nullptr), table_size_(0), hash_(other.hash_), equal_(other.equal_), removed_marks_(0) {
    copyFrom(other);
}

AfcPtrSetAsrBase &AfcPtrSetAsrBase::operator=(AfcPtrSetAsrBase const &other) {
    if (this != &other)
        copyFrom(other);
    return *this;
}

AfcPtrSetAsrBase::~AfcPtrSetAsrBase() { free_table(); }

void AfcPtrSetAsrBase::copyFrom(AfcPtrSetAsrBase const &other) {
    keys_ = other.keys_;
    hash_ = other.hash_;
    equal_ = other.equal_;
    if (other.table_)
        makehash();
    else
        free_table();
}

void AfcPtrSetAsrBase::free_table() {
    delete[] table_;
    table_ = nullptr;
    table_size_ = 0;
    removed_marks_ = 0;
}

int AfcPtrSetAsrBase::hash(void const *p) const {
    int h = hash_(p, table_size_);
    // A hash function of the application's may answer anything: keep it in the table.
    if (h < 0 || h >= table_size_) {
        // A result of -5 with 49 slots leaves the remainder -5, then 44.
        h %= table_size_;
        if (h < 0)
            h += table_size_;
    }
    return h;
}

void AfcPtrSetAsrBase::makehash() {
    // Half as many slots again as keys, made odd: a capacity of 32 gives 48, then 49. An odd size
    // lets even addresses reach odd slots too.
    int const size = (int)(keys_.capacity() * 1.5) | 1;
    int *table = new int[(size_t)size];
    for (int i = 0; i < size; ++i)
        table[i] = empty_slot;
    delete[] table_;
    table_ = table;
    table_size_ = size;
    removed_marks_ = 0;
    for (int i = 0; i < keys_.length(); ++i) {
        void *k = keys_.get(i);
        if (k != kAfcTombStone)
            hashinsert(k, i);
    }
}

int AfcPtrSetAsrBase::hashslot(void const *p, int flag) const {
    int slot = hash(p);
    // A removed slot does not end a lookup, since a member may lie beyond it; the step bound ends
    // the search in a table with no empty slot.
    for (int steps = 0; steps < table_size_; ++steps) {
        int const content = table_[slot];
        if (content == empty_slot)
            return slot;
        if (content >= 0 && equal(keys_.get(content), p))
            return slot;
        // Insertion takes this slot without looking further, which is right only because add has
        // already found p absent.
        if (flag && content == removed_slot)
            return slot;
        slot = slot + 1 == table_size_ ? 0 : slot + 1;
    }
    return -1;
}

int AfcPtrSetAsrBase::hashinsert(void const *p, int index) {
    int const slot = hashslot(p, 1);
    if (slot < 0)
        return -1;
    if (table_[slot] < 0) {
        if (table_[slot] == removed_slot)
            --removed_marks_;
        table_[slot] = index;
    }
    return table_[slot];
}

int AfcPtrSetAsrBase::hashlookup(void const *p) const {
    int const slot = hashslot(p, 0);
    if (slot < 0)
        return -1;
    int const content = table_[slot];
    return content >= 0 ? content : -1;
}

int AfcPtrSetAsrBase::lookup(void const *p) const {
    if (p == nullptr || p == kAfcTombStone)
        return -1;
    if (table_)
        return hashlookup(p);
    for (int i = 0; i < keys_.length(); ++i) {
        void *k = keys_.get(i);
        // The mark is tested first so that a caller's equality function never receives it.
        if (k != kAfcTombStone && equal(k, p))
            return i;
    }
    return -1;
}

int AfcPtrSetAsrBase::add(void *p) {
    // The whole probe path is searched first: a member beyond a removed slot is still found,
    // so it is never added a second time.
    if (p == nullptr || p == kAfcTombStone)
        return -1;
    int const found = lookup(p);
    if (found >= 0)
        return found;
    int const index = keys_.length();
    // Room is made first so that a rebuild below sizes the table from the grown capacity: 64 keys
    // over 49 slots divide to 1 in integers, past 0.9, and the table becomes 97.
    keys_.expect(index);
    bool const default_hash = hash_ == address_hash;
    if (table_ == nullptr) {
        if (keys_.capacity() > 20 || !default_hash)
            makehash();
    } else if (keys_.capacity() / table_size_ > 0.9 ||
               (long)(index + removed_marks_ + 1) * 10 > (long)table_size_ * 9) {
        // Grown to the table's size, or crowded with removed marks.
        makehash();
    }
    keys_.add(p);
    if (table_)
        hashinsert(p, index);
    return index;
}

int AfcPtrSetAsrBase::removeHelper(void const *p, int compact) {
    int const i = lookup(p);
    if (p == nullptr || i < 0)
        return 0;
    if (table_) {
        // The slot is found before keys_ changes, as hashslot compares through the stored index.
        // It is marked removed, not empty, or members further along the path would be lost.
        int const slot = hashslot(p, 0);
        if (slot >= 0 && table_[slot] >= 0) {
            table_[slot] = removed_slot;
            ++removed_marks_;
        }
    }
    if (compact) {
        keys_.removeAtIndex(i);
        // Indices above i follow their keys down: removing 3 turns 7 into 6. Both markers are
        // negative and stay.
        if (table_)
            for (int s = 0; s < table_size_; ++s)
                if (table_[s] > i)
                    --table_[s];
    } else {
        keys_[i] = kAfcTombStone;
    }
    return 1;
}

void AfcPtrSetAsrBase::clear() {
    // The keys' block keeps its capacity, so the next add makes a new table when that is over 20.
    keys_.clear(0);
    free_table();
}
