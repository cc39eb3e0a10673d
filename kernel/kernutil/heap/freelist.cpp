#include "kernel/kernutil/heap/freelist.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

// Registry head and the shared call counter: constant-initialised plain data, ready before any
// static free_list_desc registers.
free_list_data *all_free_lists = nullptr;  // newest first
int free_list_calls = 0;                   // allocate and discard calls since the last poll
free_list_memory_source memory_source = nullptr;

constexpr int block_bytes = 2040;
constexpr int poll_threshold = 1000;

enum_entry const status_entries[] = {
    {free_list_keep, "keep"},
    {free_list_clear, "clear"},
    {free_list_delete, "delete"},
    {-9999, nullptr},
};

bool tracing(uint32_t level) {
    return freelist_module_header.level >= level && debug_file_ptr != nullptr;
}

__attribute__((format(printf, 1, 2))) void trace(char const *fmt, ...) {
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
void *load_link(void const *at) {
    void *p;
    memcpy(&p, at, sizeof p);
    return p;
}

void store_link(void *at, void *p) {
    memcpy(at, &p, sizeof p);
}

}  // namespace

enum_table const free_list_status_table(status_entries);

// Constructed before the free lists of this library that trace through it, destroyed after them.
module_debug freelist_module_header __attribute__((init_priority(101)))("freelist");

// ---------------------------------------------------------------------------------------------
// free_list_data

int free_list_data::items_per_block() const {
    int n = block_bytes / item_size;
    return n < 1 ? 1 : n;
}

int free_list_data::block_count() const {
    size_t items = (size_t)items_per_block() * (size_t)item_size;
    int count = 0;
    for (char *b = (char *)blocks; b != nullptr; b = (char *)load_link(b + items))
        ++count;
    return count;
}

int free_list_data::free_count() const {
    int count = 0;
    for (void *p = free_items; p != nullptr; p = load_link(p))
        ++count;
    return count;
}

bool free_list_data::carve() {
    int n = items_per_block();
    size_t items = (size_t)n * (size_t)item_size;
    char *block = (char *)get_memory(items + sizeof(void *));
    if (block == nullptr) {
        free_items = nullptr;
        sys_error(FREE_STORE_OVERFLOW);
        return false;
    }
    store_link(block + items, blocks);
    blocks = block;
    // Thread the items in address order in front of the (empty) free list.
    for (int i = 0; i < n; ++i) {
        char *item = block + (size_t)i * (size_t)item_size;
        store_link(item, i + 1 < n ? item + item_size : free_items);
    }
    free_items = block;
    return true;
}

void *free_list_data::allocate() {
    if (free_list_calls > poll_threshold) {
        free_list_calls = 0;
        OBRIExceptionCheck("free_list_data");
    }
    ++free_list_calls;
#ifdef OBRI_FREE_LISTS
    if (free_items == nullptr && !carve())
        return nullptr;  // sys_error returned (debug module "error" at its highest level)
    void *item = free_items;
    free_items = load_link(item);
#else
    void *item = get_memory((size_t)item_size);
    if (item == nullptr) {
        sys_error(FREE_STORE_OVERFLOW);
        return nullptr;
    }
#endif
    ++in_use;
    if (tracing(DEBUG_DETAILS))
        trace("Freelist %s allocated %d\n", name, (int)in_use);
    return item;
}

void free_list_data::discard(void *item) {
    // Counted, never polled: discard runs in deletes and destructors, which must not raise.
    // The counter stops just above the threshold, so the next allocate polls.
    if (free_list_calls <= poll_threshold)
        ++free_list_calls;
    if (item == nullptr)
        return;
    if (tracing(DEBUG_DETAILS))
        trace("Freelist %s freeing %d\n", name, (int)in_use);
#ifdef OBRI_FREE_LISTS
    store_link(item, free_items);
    free_items = item;
#else
    free(item);
#endif
    if (--in_use == 0) {
        if (status == free_list_clear)
            clear();
        else if (status == free_list_delete)
            destroy();  // the record is gone: touch nothing after this
    }
}

void free_list_data::set_status(int new_status) {
    if (tracing(DEBUG_FLOW))
        trace("Freelist %s setting status to %s\n", name, status_name(new_status));
    status = new_status;
    if (in_use == 0) {
        if (new_status == free_list_clear)
            clear();
        else if (new_status == free_list_delete)
            destroy();
    }
}

void free_list_data::clear() {
    if (tracing(DEBUG_FLOW))
        trace("Freelist %s being cleared\n", name);
    free_items = nullptr;
    size_t items = (size_t)items_per_block() * (size_t)item_size;
    char *b = (char *)blocks;
    while (b != nullptr) {
        char *previous = (char *)load_link(b + items);
        free(b);
        b = previous;
    }
    blocks = nullptr;
}

void free_list_data::destroy() {
    if (tracing(DEBUG_FLOW))
        trace("Freelist %s being destroyed\n", name);
    clear();
    for (free_list_data **link = &all_free_lists; *link != nullptr; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    free(this);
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
        d->set_status(free_list_delete);
}

void *free_list_desc::allocate() {
    if (data == nullptr) {
        sys_error(FREE_STORE_OVERFLOW);
        return nullptr;
    }
    return data->allocate();
}

void free_list_desc::discard(void *item) {
    if (data != nullptr)
        data->discard(item);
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
            d->set_status(free_list_clear);
}

void keep_all_free_lists() {
    for (free_list_data *d = all_free_lists; d != nullptr; d = d->next)
        if (d->status != free_list_delete)
            d->set_status(free_list_keep);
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
