#pragma once
// AfcPtrSetAsrBase: a set of pointers numbering its members in order of addition, searched
// linearly while small and through an open-addressing table once it grows (or at once with a
// hash function of its own); AfcPtrSetBase adds compacting removal. Storage hangs off owned
// pointers, so a set may be moved as bytes.

#include "kernel/zk_husk/history/afc_ptr_array.h"

typedef int (*AfcHashFunction)(void const *key, int size);
typedef int (*AfcEqualFunction)(void const *a, void const *b);

// Marks a member removed without compaction (the pointer -2); never a member itself.
extern void *const kAfcTombStone;

class AfcPtrSetAsrBase {
    AfcPtrArrayBase keys_;
    int *table_;
    int table_size_;
    AfcHashFunction hash_;
    AfcEqualFunction equal_;
    // Table slots marked removed since the table was built.
    int removed_marks_;

    int hash(void const *p) const;
    int equal(void const *a, void const *b) const { return equal_(a, b); }
    // The slot of p's probe path that holds its index, or the first empty one; with the flag
    // (insertion) also the first removed one. Bounded by the table size.
    int hashslot(void const *p, int flag) const;
    int hashinsert(void const *p, int index);
    int hashlookup(void const *p) const;
    void makehash();
    void free_table();
    void copyFrom(AfcPtrSetAsrBase const &other);

protected:
    // 0 for null or a non-member, else 1; the flag compacts the keys (later indices drop by
    // one), without it the slot keeps kAfcTombStone and indices stay.
    int removeHelper(void const *p, int compact);

public:
    explicit AfcPtrSetAsrBase(int capacity = 32, AfcHashFunction hash = nullptr, AfcEqualFunction equal = nullptr);
    AfcPtrSetAsrBase(AfcPtrSetAsrBase const &other);
    AfcPtrSetAsrBase &operator=(AfcPtrSetAsrBase const &other);
    ~AfcPtrSetAsrBase();

    // The member's index, the existing one when it is present; -1 for null and kAfcTombStone,
    // which are never members.
    int add(void *p);
    // -1 when absent, for null and for kAfcTombStone.
    int lookup(void const *p) const;
    int length() const { return keys_.length(); }
    void *get(int i) const { return keys_.get(i); }
    void *operator[](int i) const { return keys_.get(i); }
    void *first() const { return keys_.first(); }
    void *last() const { return keys_.last(); }
    void clear();

    bool hashed() const { return table_ != nullptr; }
    int table_size() const { return table_size_; }
    int capacity() const { return keys_.capacity(); }
};

class AfcPtrSetBase : public AfcPtrSetAsrBase {
public:
    explicit AfcPtrSetBase(int capacity = 32, AfcHashFunction hash = nullptr, AfcEqualFunction equal = nullptr)
        : AfcPtrSetAsrBase(capacity, hash, equal) {}
    AfcPtrSetBase(AfcPtrSetBase const &other) = default;
    AfcPtrSetBase &operator=(AfcPtrSetBase const &other) = default;
    ~AfcPtrSetBase() = default;

    int remove(void *p) { return removeHelper(p, 1); }
    using AfcPtrSetAsrBase::removeHelper;
};

class AfcPtrSetIteratorBase {
    AfcPtrSetAsrBase const &set_;
    int position_;

public:
    explicit AfcPtrSetIteratorBase(AfcPtrSetAsrBase const &set) : set_(set), position_(0) {}
    void *next() { return position_ < set_.length() ? set_.get(position_++) : nullptr; }
    void *operator++(int) { return next(); }
    void reset() { position_ = 0; }
    bool notDone() const { return position_ < set_.length(); }
};
