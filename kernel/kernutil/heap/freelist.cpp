#include "kernel/kernutil/heap/freelist.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"

constinit int free_list_calls = 0;
constinit int free_list_poll_holds = 0;

namespace {

// Registry head and the shared call counter: constant-initialised plain data, ready before any
// static free_list_desc registers.
free_list_data *all_free_lists = nullptr;  // newest first
free_list_memory_source memory_source = nullptr;

constexpr int block_bytes = 2040;
constexpr int poll_threshold = free_list_poll_threshold;

enum_entry const status_entries[] = {
    {free_list_keep, "keep"},
    {free_list_clear, "clear"},
    {free_list_delete, "delete"},
    {-9999, nullptr},
};

inline bool tracing(uint32_t level) {
    return __builtin_expect(freelist_module_header.level >= level, 0) && debug_file_ptr != nullptr;
}

__attribute__((format(printf, 1, 2), cold, noinline)) void trace(char const *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    obri_vfprintf(debug_file_ptr, fmt, ap);
    va_end(ap);
}

char const *status_name(int status) {
    char const *s = free_list_status_table.string(status);
    return s != nullptr ? s : "unknown";
}

void *get_memory(size_t bytes) {
    return memory_source != nullptr ? memory_source(bytes) : malloc(bytes);
}

// The link words of free items and the block trailer may be unaligned (item sizes need not be
// multiples of 8): copy them bytewise.
inline void *load_link(void const *at) {
    void *p;
    memcpy(&p, at, sizeof p);
    return p;
}

[[maybe_unused]] inline void store_link(void *at, void *p) {
    memcpy(at, &p, sizeof p);
}

inline int items_in_block(free_list_data const *d) {
    int n = block_bytes / d->item_size;
    return n < 1 ? 1 : n;
}

inline size_t trailer_offset(free_list_data const *d) {
    return (size_t)items_in_block(d) * (size_t)d->item_size;
}

// Forgets the free items and frees every block (only when no item is in use).
void clear_list(free_list_data *d) {
    if (tracing(DEBUG_FLOW))
        trace("Freelist %s being cleared\n", d->name);
    d->free_items = nullptr;
    size_t trailer = trailer_offset(d);
    char *b = (char *)d->blocks;
    while (b != nullptr) {
        char *previous = (char *)load_link(b + trailer);
        free(b);
        b = previous;
    }
    d->blocks = nullptr;
}

// Clears, unlinks and frees the record.
void destroy_list(free_list_data *d) {
    if (tracing(DEBUG_FLOW))
        trace("Freelist %s being destroyed\n", d->name);
    clear_list(d);
    for (free_list_data **link = &all_free_lists; *link != nullptr; link = &(*link)->next) {
        if (*link == d) {
            *link = d->next;
            break;
        }
    }
    free(d);
}

// May destroy the record (status delete with nothing in use).
void set_list_status(free_list_data *d, int status) {
    if (tracing(DEBUG_FLOW))
        trace("Freelist %s setting status to %s\n", d->name, status_name(status));
    d->status = status;
    if (d->in_use == 0) {
        if (status == free_list_clear)
            clear_list(d);
        else if (status == free_list_delete)
            destroy_list(d);
    }
}

#ifdef OBRI_FREE_LISTS
// One new block threaded, in address order, into the (empty) free list.
__attribute__((noinline)) bool carve_block(free_list_data *d) {
    int n = items_in_block(d);
    size_t trailer = (size_t)n * (size_t)d->item_size;
    char *block = (char *)get_memory(trailer + sizeof(void *));
    if (block == nullptr) {
        d->free_items = nullptr;
        sys_error(FREE_STORE_OVERFLOW);
        return false;
    }
    store_link(block + trailer, d->blocks);
    d->blocks = block;
    for (int i = 0; i < n; ++i) {
        char *item = block + (size_t)i * (size_t)d->item_size;
        store_link(item, i + 1 < n ? item + d->item_size : d->free_items);
    }
    d->free_items = block;
    return true;
}
#endif

inline void count_allocation() {
    if (__builtin_expect(free_list_calls > poll_threshold, 0) && free_list_poll_holds == 0) {
        free_list_calls = 0;
        OBRIExceptionCheck("free_list_data");
    }
    if (free_list_calls <= poll_threshold)
        ++free_list_calls;
}

inline void *allocate_item(free_list_data *d) {
    count_allocation();
#ifdef OBRI_FREE_LISTS
    if (__builtin_expect(d->free_items == nullptr, 0) && !carve_block(d))
        return nullptr;  // sys_error returned (debug module "error" at its highest level)
    void *item = d->free_items;
    d->free_items = load_link(item);
    // Items freed in a burst come back in no order of address: the next one is asked for now,
    // so that its link (and the memory its owner fills) is at hand when its turn comes.
    if (d->free_items != nullptr)
        __builtin_prefetch(d->free_items, 1);
#else
    void *item = get_memory((size_t)d->item_size);
    if (item == nullptr) {
        sys_error(FREE_STORE_OVERFLOW);
        return nullptr;
    }
#endif
    ++d->in_use;
    if (tracing(DEBUG_DETAILS))
        trace("Freelist %s allocated %d\n", d->name, (int)d->in_use);
    return item;
}

// The rest of a discard once the call is counted (the count: free_list_data::discard_quick).
inline void discard_uncounted(free_list_data *d, void *item) {
    if (item == nullptr)
        return;
    if (tracing(DEBUG_DETAILS))
        trace("Freelist %s freeing %d\n", d->name, (int)d->in_use);
#ifdef OBRI_FREE_LISTS
    store_link(item, d->free_items);
    d->free_items = item;
#else
    free(item);
#endif
    if (--d->in_use == 0 && d->status != free_list_keep) {
        if (d->status == free_list_clear)
            clear_list(d);
        else if (d->status == free_list_delete)
            destroy_list(d);  // the record is gone: touch nothing after this
    }
}

}  // namespace

enum_table const free_list_status_table(status_entries);

// Constructed before the free lists of this library that trace through it, destroyed after them.
module_debug freelist_module_header __attribute__((init_priority(101)))("freelist");

// ---------------------------------------------------------------------------------------------
// free_list_data

void *free_list_data::allocate() {
    return allocate_item(this);
}

void free_list_data::discard(void *item) {
    discard_quick(item);
}

void free_list_data::discard_counted(void *item) {
    discard_uncounted(this, item);
}

int free_list_data::items_per_block() const {
    return items_in_block(this);
}

int free_list_data::block_count() const {
    size_t trailer = trailer_offset(this);
    int count = 0;
    for (char *b = (char *)blocks; b != nullptr; b = (char *)load_link(b + trailer))
        ++count;
    return count;
}

int free_list_data::free_count() const {
    int count = 0;
    for (void *p = free_items; p != nullptr; p = load_link(p))
        ++count;
    return count;
}

// ---------------------------------------------------------------------------------------------
// free_list_desc

free_list_desc::free_list_desc(char const *list_name, int size) : data(nullptr) {
    if (size < (int)sizeof(void *))
        size = (int)sizeof(void *);
    free_list_data *d = (free_list_data *)malloc(sizeof(free_list_data));
    if (d == nullptr)
        return;
    d->free_items = nullptr;
    d->item_size = size;
    d->in_use = 0;
    d->status = free_list_keep;
    d->blocks = nullptr;
    d->next = all_free_lists;
    d->name = list_name;
    all_free_lists = d;
    data = d;
    if (tracing(DEBUG_FLOW))
        trace("Freelist %s created with item size %d\n", list_name, size);
}

free_list_desc::~free_list_desc() {
    free_list_data *d = data;
    data = nullptr;
    if (d != nullptr)
        set_list_status(d, free_list_delete);
}

void *free_list_desc::allocate_missing() {
    sys_error(FREE_STORE_OVERFLOW);
    return nullptr;
}

void free_list_desc::print(FILE *) const {}

// ---------------------------------------------------------------------------------------------
// All lists

free_list_data *get_free_list_head() {
    return all_free_lists;
}

void clear_all_free_lists() {
    for (free_list_data *d = all_free_lists; d != nullptr; d = d->next)
        if (d->status != free_list_delete)  // a list being deleted stays so
            set_list_status(d, free_list_clear);
}

void keep_all_free_lists() {
    for (free_list_data *d = all_free_lists; d != nullptr; d = d->next)
        if (d->status != free_list_delete)
            set_list_status(d, free_list_keep);
}

int check_free_lists() {
    int total = 0;
    for (free_list_data *d = all_free_lists; d != nullptr; d = d->next) {
        if (d->in_use != 0) {
            if (tracing(DEBUG_DETAILS))
                trace("Freelist %s has %d allocated\n", d->name, (int)d->in_use);
            total += d->in_use;
        }
    }
    return total;
}

void print_desc_list(FILE *) {}
void print_main_heap(FILE *) {}
void print_heap_tables(FILE *) {}

void *obri_malloc(unsigned size) {
    return malloc(size);
}

void obri_free(void *p) {
    free(p);
}

free_list_memory_source set_free_list_memory_source(free_list_memory_source source) {
    free_list_memory_source previous = memory_source;
    memory_source = source;
    return previous;
}

free_list_poll_hold::free_list_poll_hold() { ++free_list_poll_holds; }
free_list_poll_hold::~free_list_poll_hold() { --free_list_poll_holds; }

void restart_free_list_poll() { free_list_calls = 0; }

void free_list_count_allocation_polled() { count_allocation(); }
