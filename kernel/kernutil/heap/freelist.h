#pragma once
// Free lists: fixed-size items carved from blocks of about 2040 bytes, recycled on discard and
// released in bulk when the modeller stops (status clear) or at unload (status delete).
//
// Built with OBRI_FREE_LISTS (the normal build) items come from blocks. Without it (the sanitizer
// build) every item is its own malloc and every discard its free, with the same bookkeeping
// (items in use, status, destruction at the last discard, traces), so a use after free is seen.
//
// The interrupt poll OBRIExceptionCheck("free_list_data") runs only in allocate: discard runs
// from deletes and destructors, which never raise, so discard only counts.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/enum_table.h"
#include "kernel/kernutil/heap/heap_errmod.h"

enum free_list_status { free_list_keep = 0, free_list_clear = 1, free_list_delete = 2 };

// Names of the statuses: "keep", "clear", "delete"; unknown names read as -9999.
extern enum_table const free_list_status_table;

// Debug module "freelist": level 20 traces status changes, clearing and destruction,
// level 30 every allocate, discard and the items counted by check_free_lists.
extern module_debug freelist_module_header;

// The record of one list, made at registration and linked into the list of all free lists.
// Its status is set only by the desc's destructor and the "all" functions below.
class free_list_data {
public:
    void *free_items;        // singly linked through the first word of each free item
    int32_t item_size;       // bytes: the requested size, at least sizeof(void *)
    int32_t in_use;          // items handed out and not yet discarded
    int32_t status;          // free_list_status
    void *blocks;            // newest block; each ends with a pointer to the previous one
    free_list_data *next;    // next record in the list of all free lists (older)
    char const *name;        // not copied

    void *allocate();
    void discard(void *item);
    // allocate and discard, the common case taken in the caller (free_list_desc below).
    inline void *allocate_quick();
    inline void discard_quick(void *item);
    // discard after the call is counted.
    void discard_counted(void *item);
    // Whether discard_run may stand for the discards of a run of items: each of them would take
    // the quick path (items from blocks, no trace, the list kept).
    inline bool run_discard_quick() const;
    // The n discards of a run of items, oldest first, at once: the items are chained newest
    // first through their first words (the oldest's is set here), and the list and the call
    // count are left as n discards in turn would leave them.
    inline void discard_run(void *newest, void *oldest, int n);

    // Enquiries (for checks and tests).
    int items_per_block() const;  // 2040 / item size, at least 1
    int block_count() const;
    int free_count() const;
};

// The handle a class holds statically.
class free_list_desc {
public:
    free_list_data *data;  // null when the record could not be allocated

    free_list_desc(char const *name, int size);
    // Sets the status to delete: the record goes now when no item is in use, else when the
    // last item comes back. Never raises.
    ~free_list_desc();
    free_list_desc(free_list_desc const &) = delete;
    free_list_desc &operator=(free_list_desc const &) = delete;

    // One uninitialised item; raises FREE_STORE_OVERFLOW when no memory is left.
    void *allocate() {
        if (__builtin_expect(data == nullptr, 0))
            return allocate_missing();
        return data->allocate_quick();
    }
    // Returns an item; null is ignored. Never raises.
    void discard(void *item) {
        if (data != nullptr)
            data->discard_quick(item);
    }
    void print(FILE *fp) const;  // prints nothing

private:
    void *allocate_missing();
};

// The counter of allocate and discard calls since the last interrupt poll, and the count of
// live free_list_poll_hold scopes: read by the inline paths below.
extern int free_list_calls;
extern int free_list_poll_holds;
constexpr int free_list_poll_threshold = 1000;

// The inline paths take an item from or to a list's chain when nothing else is due (no poll,
// no trace, a block at hand, the list kept); anything else goes the whole way out of line.
inline void *free_list_data::allocate_quick() {
#ifdef OBRI_FREE_LISTS
    void *item = free_items;
    if (__builtin_expect(free_list_calls < free_list_poll_threshold && item != nullptr &&
                             freelist_module_header.level < DEBUG_DETAILS, 1)) {
        ++free_list_calls;
        void *next;
        __builtin_memcpy(&next, item, sizeof next);
        free_items = next;
        if (next != nullptr)
            __builtin_prefetch(next, 1);
        ++in_use;
        return item;
    }
#endif
    return allocate();
}

// Counted, never polled (discard runs in deletes and destructors, which must not raise): the
// counter stops just above the threshold, so the next allocate polls.
inline void free_list_data::discard_quick(void *item) {
    if (free_list_calls <= free_list_poll_threshold)
        ++free_list_calls;
#ifdef OBRI_FREE_LISTS
    if (__builtin_expect(item != nullptr && freelist_module_header.level < DEBUG_DETAILS &&
                             (in_use > 1 || status == free_list_keep), 1)) {
        __builtin_memcpy(item, &free_items, sizeof item);
        free_items = item;
        --in_use;
        return;
    }
#endif
    discard_counted(item);
}

inline bool free_list_data::run_discard_quick() const {
#ifdef OBRI_FREE_LISTS
    return freelist_module_header.level < DEBUG_DETAILS && status == free_list_keep;
#else
    return false;
#endif
}

inline void free_list_data::discard_run(void *newest, void *oldest, int n) {
    if (n <= 0)
        return;
    // n counts in turn, each stopping just above the threshold.
    if (free_list_calls <= free_list_poll_threshold)
        free_list_calls = free_list_calls + n <= free_list_poll_threshold + 1 ? free_list_calls + n
                                                                             : free_list_poll_threshold + 1;
    __builtin_memcpy(oldest, &free_items, sizeof oldest);
    free_items = newest;
    in_use -= n;
}

// While one is alive, allocations count but do not poll for an interrupt; the first allocation
// after the last one goes polls. For bookkeeping that runs outside any trap (the api frame
// opening and closing its bulletin board), where a raising checker would end the program.
class free_list_poll_hold {
public:
    free_list_poll_hold();
    ~free_list_poll_hold();
    free_list_poll_hold(free_list_poll_hold const &) = delete;
    free_list_poll_hold &operator=(free_list_poll_hold const &) = delete;
};

// The allocations' interrupt poll counts afresh: its next check comes a whole count of calls from
// now, whatever the work before left (for walking every poll of one operation in turn).
void restart_free_list_poll();

// What an allocate and a discard of an item count, with no item: for a copy that a caller
// leaves unmade, so that the interrupt polls fall where they fell with the copy. The
// allocation's poll may raise.
void free_list_count_allocation_polled();
inline void free_list_count_allocation() {
    // In line while no poll is due; the rest (a poll due, or held) out of line.
    if (__builtin_expect(free_list_calls < free_list_poll_threshold, 1)) {
        ++free_list_calls;
        return;
    }
    free_list_count_allocation_polled();
}
inline void free_list_count_discard() {
    if (free_list_calls <= free_list_poll_threshold)
        ++free_list_calls;
}

// Makes what make allocates and discards count nothing and poll nowhere: for the copy that
// stands in for one counted already with free_list_count_allocation.
template <class F>
auto free_list_uncounted(F make) {
    int const saved = free_list_calls;
    free_list_poll_hold hold;
    auto made = make();
    free_list_calls = saved;
    return made;
}

// The newest record of the list of all free lists (follow next).
free_list_data *get_free_list_head();

void clear_all_free_lists();  // every list (except those being deleted) to status clear
void keep_all_free_lists();   // every list (except those being deleted) to status keep
int check_free_lists();       // total number of items in use over all lists

void print_desc_list(FILE *fp);    // prints nothing
void print_main_heap(FILE *fp);    // prints nothing
void print_heap_tables(FILE *fp);  // prints nothing

// The runtime's malloc and free, for applications.
void *obri_malloc(unsigned size);
void obri_free(void *p);

// Test seam: the function that obtains blocks (items, without free lists); null means malloc.
// Whatever it returns is given back with free. Answers the previous one.
typedef void *(*free_list_memory_source)(size_t);
free_list_memory_source set_free_list_memory_source(free_list_memory_source source);
