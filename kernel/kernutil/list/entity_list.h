#pragma once
// ENTITY_LIST: an ordered set of entity pointers, the list the whole system passes around.
// The same core as VOID_LIST: an index per pointer in the order of first addition, kept until
// the list is cleared; removal leaves a slot that reads back as LIST_ENTRY_DELETED; hashed
// lookup by pointer. The entities are not owned.
//
// Held by value inside entities, which are moved as raw bytes: its one field is an owned
// pointer to the header.
//
// operator[], next() and iteration_count() are const but move (or save and restore) the one
// cursor of the list: two iterations at once use next_from with cursors of their own.

#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/vector/null_ref.h"

class ENTITY_LIST {
    LIST_HEADER *header_;  // null until the first add

    // add for the traced list, the one without storage yet, and the entities never added.
    int add_first(ENTITY *e);
    // reset for any but an untraced flat list.
    void reset_any();

    ENTITY_LIST(ENTITY_LIST const &) = delete;
    ENTITY_LIST &operator=(ENTITY_LIST const &) = delete;

public:
    constexpr ENTITY_LIST() : header_(nullptr) {}
    ~ENTITY_LIST();
    // Frees the storage, not the entities.
    void clear();
    // Empties the list as clear does, keeping the storage of its entries for the next
    // additions: for a scratch list filled and emptied once per item of a long walk.
    void reset() {
        if (header_ == nullptr || list_tracing() || !header_->reset_flat())
            reset_any();
    }

    // The index of e, added at the end when absent; -1 for a null e (the header is made all
    // the same) or when this is the null list.
    int add(ENTITY *e) {
        // A list with storage adds a valid entity straight to its header when untraced.
        if (header_ != nullptr && !list_item_invalid(e) && !list_tracing())
            return header_->add(e);
        return add_first(e);
    }
    int lookup(ENTITY const *e) const;
    // add(e) when flag is non-zero, else lookup(e).
    int lookup(ENTITY *e, int flag);
    // Marks e's slot removed; its index, or -1 when absent.
    int remove(ENTITY const *e);
    // Marks slot i removed; i, or -1 when there is no such slot.
    int remove(int i);

    // Slots, removed ones included.
    int count() const { return header_ ? header_->count() : 0; }
    // Live entities; the cursor is restored afterwards.
    int iteration_count() const;
    // The entity at index i, LIST_ENTRY_DELETED for a removed slot, null past the end.
    ENTITY *operator[](int i) const { return header_ ? static_cast<ENTITY *>(header_->at(i)) : nullptr; }
    void init() const;
    // The next live entity, null at the end.
    ENTITY *next() const;
    // One step of an iteration whose cursor the caller keeps: start with index -1 and a null
    // entry; the list's own cursor is left as it was.
    ENTITY *next_from(int &index, void *&entry) const;

    // For a long list that is mostly added to and looked up (the list of a save): entries
    // reach the hash chains only when something needs them, with the same result. Nothing else
    // changes.
    void defer_chains();

    // For an untraced scratch list that scans fill and reset empties, over and over: it holds
    // its first few entities in one array while it is only added to and read by index, with
    // the same answers. Nothing else changes.
    void keep_flat();
};

template <>
ENTITY_LIST &null_ref_object<ENTITY_LIST>();
