#pragma once
// VOID_LIST: an ordered set of untyped pointers. A pointer is held at most once; its index is
// its position in the order of first addition and never changes until the list is cleared.
// Removal leaves a slot that reads back as LIST_ENTRY_DELETED. The items are not owned.
//
// operator[], next() and iteration_count() are const but move (or save and restore) the one
// cursor of the list: two iterations at once need separate cursors (ENTITY_LIST::next_from).

#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/vector/null_ref.h"

class VOID_LIST {
    LIST_HEADER *header_;  // null until the first add

    VOID_LIST(VOID_LIST const &) = delete;
    VOID_LIST &operator=(VOID_LIST const &) = delete;

public:
    constexpr VOID_LIST() : header_(nullptr) {}
    ~VOID_LIST();
    // Frees the storage, not the items.
    void clear();

    // The index of p, added at the end when absent; -1 for a null p (the header is made all
    // the same) or when this is the null list.
    int add(void *p);
    int lookup(void const *p) const;
    // Marks p's slot removed; its index, or -1 when absent.
    int remove(void const *p);

    // Slots, removed ones included.
    int count() const;
    // Live items; the cursor is restored afterwards.
    int iteration_count() const;
    // The item at index i, LIST_ENTRY_DELETED for a removed slot, null past the end.
    void *operator[](int i) const;
    void init() const;
    // The next live item, null at the end.
    void *next() const;
};

template <>
VOID_LIST &null_ref_object<VOID_LIST>();
