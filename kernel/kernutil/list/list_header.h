#pragma once
// The shared core of ENTITY_LIST and VOID_LIST: a header with the entries in order of addition
// and hashed chains of them for lookup by pointer.
//
// Every record comes from its own free list ("LIST_ENTRY", "LIST_HEADER", "HASH_TABLE"), so
// lists of any size cause no general heap traffic for their records. Nothing points into the
// list object that holds the header: the holder is one pointer and may be moved as raw bytes.
//
// A list that grows long also gets a side index (LIST_INDEX, on the heap): its entries by
// index, and its live entries by pointer in an open-addressed table, so that a lookup or a
// step to index i costs one probe instead of a walk down the tables and chains or along the
// order of addition. The chains and tables stay exactly as they would be without it, and an
// index that cannot grow is dropped (the walks answer the same).
//
// A list asked to defer its chains (the list a save writes, only added to and looked up) leaves
// the entries it adds while it has the side index out of the chains: the index answers for
// them. Whatever needs the chains (a removal, a trace, the index dropped) places them first, in
// the order of addition and by the same walks, so that the chains and tables come out as if
// each had been placed when it was added.
//
// A scratch list asked to stay flat (the list a scan of one entity fills, read by index and
// reset) keeps its first few items in one array, with no entries or chains, while it is only
// added to and read by index. Anything else, and the item past the array, places them first
// as entries in the order of addition (too few to split a chain), so that the list comes out
// as if each had been added the usual way.

#include <stddef.h>
#include <stdint.h>

#include "kernel/kernutil/debug/debug.h"

// Debug module "lists": level 30 traces every operation.
extern module_debug lists_module_header;

// The item of a removed slot: the pointer with all bits set.
#define LIST_TOMBSTONE_BITS ((intptr_t)-1)

// What operator[] of a list answers for a removed slot (the pointer -1); callers compare
// entries with it to skip them.
extern void *const LIST_ENTRY_DELETED;

// Trace helpers of the lists (level 30 of "lists", to the debug file). The check is inline:
// every step of every list asks it.
inline bool list_tracing() {
    return __builtin_expect(lists_module_header.level >= DEBUG_DETAILS, 0) && debug_file_ptr != nullptr;
}
void list_trace(char const *fmt, ...) __attribute__((format(printf, 1, 2)));
void list_trace_pointer(void const *p);

struct LIST_ENTRY {
    LIST_ENTRY *next;   // next in the order of addition
    LIST_ENTRY *chain;  // next in the same hash chain
    intptr_t item;      // the pointer's bits, or LIST_TOMBSTONE_BITS once removed
    int index;          // -1 while being created

    static void *operator new(size_t size);
    static void operator delete(void *p);
};

struct HASH_TABLE;
struct LIST_INDEX;

// A chain of entries or a table of sixteen buckets; once a bucket has a table its chain stays
// empty.
struct HASH_BUCKET {
    LIST_ENTRY *chain;
    HASH_TABLE *table;
};

struct HASH_TABLE {
    HASH_BUCKET bucket[16];

    static void *operator new(size_t size);
    static void operator delete(void *p);
};

class LIST_HEADER {
    LIST_ENTRY *first_;
    LIST_ENTRY *last_;
    int highest_;          // highest index handed out, -1 when empty
    bool defer_;           // entries added while indexed stay out of the chains
    LIST_ENTRY *cursor_;   // iteration cursor, null before the first step
    int cursor_index_;     // -1 before the first step
    HASH_BUCKET top_;      // distributes by shift 6
    LIST_INDEX *index_;    // the side index, null while the list is short
    LIST_ENTRY *spare_;    // entries kept by reset for later additions, linked by next
    intptr_t *flat_;       // the items of a flat list, null while it has entries instead
    bool flat_wanted_;     // reset makes the list flat again

    // Items a flat list holds before it takes entries: fewer than a chain splits at.
    static constexpr int flat_limit = 8;

    // A chain that has grown past its limit: split after the new entry is in place.
    struct pending_split {
        HASH_BUCKET *bucket;
        int shift;
    };
    LIST_ENTRY *find(intptr_t key, bool create, pending_split *split);
    // add for a list without index or tables.
    int add_to_chain(intptr_t key);
    // add for a traced list and for one with tables or an index.
    int add_hashed(void const *p);
    // add for a flat list that is full: its entries made, then the usual way.
    int add_past_flat(intptr_t key);
    // Turns a flat list's items into entries, in order; the cursor keeps its index.
    void unflatten();
    // at for any list and index.
    void *at_any(int i);
    // The bucket of a key not in the chains, unlinking the removed entries met on the way; the
    // chain's live entries counted, and the entry of the key when the chain holds it.
    HASH_BUCKET *walk(intptr_t key, int &live, int &shift, LIST_ENTRY *&found);
    // Puts the entries left out of the chains into them, oldest first.
    void place_deferred();
    // A new entry: a spare one when reset kept some.
    LIST_ENTRY *new_entry();
    void split(HASH_BUCKET *bucket, int shift);
    LIST_ENTRY *entry_at(int i) const;
    // Side index upkeep: the entry just given index e->index, a live entry going.
    void index_added(LIST_ENTRY *e);
    void index_removed(intptr_t key);

public:
    LIST_HEADER();   // traces "Initialise void list "
    ~LIST_HEADER();  // frees the entries and the tables
    LIST_HEADER(LIST_HEADER const &) = delete;
    LIST_HEADER &operator=(LIST_HEADER const &) = delete;

    static void *operator new(size_t size);
    static void operator delete(void *p);

    // p must be neither null nor the tombstone (the handles answer -1 for those).
    int add(void const *p) {
        if (flat_ != nullptr && !list_tracing()) {
            intptr_t const key = (intptr_t)p;
            for (int i = 0; i <= highest_; ++i)
                if (flat_[i] == key)
                    return i;
            if (highest_ + 1 < flat_limit) {
                flat_[++highest_] = key;
                return highest_;
            }
            return add_past_flat(key);
        }
        // A short list is its one chain: the walk of find and the steps of add, without the calls.
        if (index_ == nullptr && top_.table == nullptr && !list_tracing())
            return add_to_chain((intptr_t)p);
        return add_hashed(p);
    }
    int lookup(void const *p);
    int remove(void const *p);
    int remove(int i);

    int count() const { return highest_ + 1; }
    int iteration_count();
    // Moves the cursor to the entry found.
    void *at(int i) {
        if (flat_ != nullptr && !list_tracing()) {
            if (i < 0 || i > highest_)
                return nullptr;
            cursor_index_ = i;
            return (void *)flat_[i];
        }
        // Untraced, the first entry and the step of a walk along a short list are taken here.
        if (index_ == nullptr && !list_tracing()) {
            LIST_ENTRY *e = nullptr;
            if (i == 0)
                e = first_;
            else if (cursor_ != nullptr && cursor_index_ >= 0 && i == cursor_index_ + 1)
                e = cursor_->next;
            else
                return at_any(i);
            if (e == nullptr)
                return nullptr;
            cursor_ = e;
            cursor_index_ = i;
            return (void *)e->item;
        }
        return at_any(i);
    }
    void init() {
        cursor_ = nullptr;
        cursor_index_ = -1;
    }
    void *next();

    // The cursor, saved and restored around an iteration with an outside cursor.
    void get_cursor(int &index, LIST_ENTRY *&entry) {
        if (flat_ != nullptr)
            unflatten();
        index = cursor_index_;
        entry = cursor_;
    }
    void set_cursor(int index, LIST_ENTRY *entry) {
        if (flat_ != nullptr)
            unflatten();
        cursor_index_ = index;
        cursor_ = entry;
    }

    // Empty as a new header, keeping the storage of the entries for the next additions: for a
    // scratch list filled and emptied over and over.
    void reset();
    // reset for a flat list, which has no entries, tables or index to give back; false (and
    // nothing done) for any other.
    bool reset_flat() {
        if (flat_ == nullptr)
            return false;
        highest_ = -1;
        init();
        return true;
    }

    // From now on entries added while the side index exists stay out of the hash chains until
    // something needs them.
    void defer_chains() {
        if (flat_ != nullptr)
            unflatten();
        flat_wanted_ = false;
        defer_ = true;
    }

    // For a scratch list, empty and untraced, that scans fill and reset empties: it stays flat
    // while it may (see above). Nothing observable changes.
    void keep_flat();

    // Enquiry for checks: whether the top bucket has been split into a table.
    bool hashed() {
        if (flat_ != nullptr)
            unflatten();
        place_deferred();
        return top_.table != nullptr;
    }
};

// The answer of the handles for a pointer that can never be a member.
inline bool list_item_invalid(void const *p) {
    return p == nullptr || (intptr_t)p == LIST_TOMBSTONE_BITS;
}
