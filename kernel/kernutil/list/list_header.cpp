#include "kernel/kernutil/list/list_header.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/heap/freelist.h"

#include <initializer_list>
#include <new>

// Made early and so destroyed late: lists held by other static objects of this library still
// trace and free their storage when those objects go at unload.
module_debug lists_module_header __attribute__((init_priority(102)))("lists");

void *const LIST_ENTRY_DELETED = (void *)LIST_TOMBSTONE_BITS;

namespace {

// Function-local, so that a list used by another file's static initialiser finds its free
// lists made; all three are also made early at load below.
free_list_desc &entry_free_list() {
    static free_list_desc list("LIST_ENTRY", sizeof(LIST_ENTRY));
    return list;
}
free_list_desc &header_free_list() {
    static free_list_desc list("LIST_HEADER", sizeof(LIST_HEADER));
    return list;
}
free_list_desc &table_free_list() {
    static free_list_desc list("HASH_TABLE", sizeof(HASH_TABLE));
    return list;
}

struct make_free_lists {
    make_free_lists() {
        entry_free_list();
        header_free_list();
        table_free_list();
    }
} free_lists_at_load __attribute__((init_priority(102)));

// A chain is split into a table when it already holds this many live entries.
constexpr int chain_limit = 8;
// Every key shift stays below the width of the key.
constexpr int key_bits = 8 * (int)sizeof(intptr_t);

int bucket_number(intptr_t key, int shift) { return (int)((key >> shift) & 15); }

// A list gets its side index when it reaches this many entries.
constexpr int index_from = 64;

}  // namespace

// Entries by index (order_[i] has index i) and the indices of live entries by item bits, in an
// open-addressed table with linear probing, kept at most half full; a free slot has key 0 (no
// live item is null). A slot holds the index itself, so that a lookup reads no entry.
struct LIST_INDEX {
    struct slot {
        intptr_t key;
        intptr_t index;
    };
    LIST_ENTRY **order = nullptr;
    size_t order_cap = 0, order_n = 0;
    // The oldest entry left out of the hash chains; every later one is out too.
    LIST_ENTRY *unplaced = nullptr;
    slot *slots = nullptr;
    size_t mask = 0, live = 0;
    int bits = 0;  // the log of the slot count

    ~LIST_INDEX() {
        free(order);
        free(slots);
    }
    size_t home(intptr_t key) const {
        // Items made one after another lie near each other: the slot keeps that nearness (the
        // address without its low bits, folded with its high part), so that neighbours share
        // cache lines of the table.
        uintptr_t const k = (uintptr_t)key;
        return (size_t)((k >> 4) ^ (k >> (4 + bits))) & mask;
    }
    // The index of a live item, -1 when absent.
    int find(intptr_t key) const {
        for (size_t i = home(key);; i = (i + 1) & mask) {
            if (slots[i].key == key)
                return (int)slots[i].index;
            if (slots[i].key == 0)
                return -1;
        }
    }
    void put(intptr_t key, int index) {
        size_t i = home(key);
        while (slots[i].key != 0)
            i = (i + 1) & mask;
        slots[i] = slot{key, index};
        ++live;
    }
    // Backward-shift deletion: no slot between a key's home and its place is left free.
    void erase(intptr_t key) {
        size_t i = home(key);
        while (slots[i].key != key) {
            if (slots[i].key == 0)
                return;
            i = (i + 1) & mask;
        }
        --live;
        for (size_t j = i;;) {
            j = (j + 1) & mask;
            if (slots[j].key == 0)
                break;
            size_t const h = home(slots[j].key);
            // Whether slot j's key may move back to i: its home is not within (i, j].
            bool const stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (!stays) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = slot{0, 0};
    }
    // Room for one more of each; false when memory ran out.
    bool reserve() {
        if (order_n == order_cap) {
            size_t const cap = order_cap ? 2 * order_cap : 2 * (size_t)index_from;
            LIST_ENTRY **grown = (LIST_ENTRY **)realloc(order, cap * sizeof *order);
            if (grown == nullptr)
                return false;
            order = grown;
            order_cap = cap;
        }
        if (2 * (live + 1) > mask + 1 || slots == nullptr) {
            size_t const n = slots ? 2 * (mask + 1) : 4 * (size_t)index_from;
            slot *fresh = (slot *)calloc(n, sizeof(slot));
            if (fresh == nullptr)
                return false;
            slot *old = slots;
            size_t const old_n = slots ? mask + 1 : 0;
            slots = fresh;
            mask = n - 1;
            bits = __builtin_ctzll((unsigned long long)n);
            live = 0;
            for (size_t i = 0; i < old_n; ++i)
                if (old[i].key != 0)
                    put(old[i].key, (int)old[i].index);
            free(old);
        }
        return true;
    }
};

namespace {

// Links e at the end of the order of addition.
void append(LIST_ENTRY *&first, LIST_ENTRY *&last, LIST_ENTRY *e) {
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
}

void free_table(HASH_TABLE *table) {
    for (HASH_BUCKET &b : table->bucket)
        if (b.table)
            free_table(b.table);
    delete table;
}

}  // namespace

void list_trace(char const *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    obri_vfprintf(debug_file_ptr, fmt, ap);
    va_end(ap);
}

void list_trace_pointer(void const *p) { debug_pointer(p, debug_file_ptr); }

void *LIST_ENTRY::operator new(size_t) { return entry_free_list().allocate(); }
void LIST_ENTRY::operator delete(void *p) { entry_free_list().discard(p); }
void *HASH_TABLE::operator new(size_t) { return table_free_list().allocate(); }
void HASH_TABLE::operator delete(void *p) { table_free_list().discard(p); }
void *LIST_HEADER::operator new(size_t) { return header_free_list().allocate(); }
void LIST_HEADER::operator delete(void *p) { header_free_list().discard(p); }

LIST_HEADER::LIST_HEADER()
    : first_(nullptr), last_(nullptr), highest_(-1), defer_(false), cursor_(nullptr), cursor_index_(-1),
      top_{nullptr, nullptr}, index_(nullptr), spare_(nullptr), flat_(nullptr), flat_wanted_(false) {
    if (list_tracing()) {
        list_trace("Initialise void list ");
        list_trace_pointer(this);
    }
}

LIST_HEADER::~LIST_HEADER() {
    if (list_tracing()) {
        list_trace("Destroying void list ");
        list_trace_pointer(this);
        list_trace(" with%s hash table\n", top_.table ? "" : "out");
    }
    for (LIST_ENTRY *chain : {first_, spare_})
        for (LIST_ENTRY *e = chain; e;) {
            LIST_ENTRY *next = e->next;
            delete e;
            e = next;
        }
    if (top_.table)
        free_table(top_.table);
    delete index_;
    free(flat_);
}

void LIST_HEADER::keep_flat() {
    if (highest_ >= 0 || first_ != nullptr || index_ != nullptr || top_.table != nullptr || list_tracing())
        return;
    flat_wanted_ = true;
    if (flat_ == nullptr)
        flat_ = (intptr_t *)malloc(flat_limit * sizeof *flat_);
}

// The entries are made before anything changes, so that a failure to allocate leaves the list
// flat and whole. Placed silently, as each untraced addition would have placed it: no removed
// entry to unlink, too few to split or to index.
void LIST_HEADER::unflatten() {
    int const n = highest_ + 1;
    int have = 0;
    for (LIST_ENTRY *s = spare_; s != nullptr && have < n; s = s->next)
        ++have;
    for (; have < n; ++have) {
        LIST_ENTRY *e = new LIST_ENTRY;
        e->next = spare_;
        spare_ = e;
    }
    intptr_t *const items = flat_;
    flat_ = nullptr;
    for (int i = 0; i < n; ++i) {
        LIST_ENTRY *entry = new_entry();
        entry->next = nullptr;
        entry->chain = top_.chain;
        entry->item = items[i];
        entry->index = i;
        top_.chain = entry;
        append(first_, last_, entry);
    }
    free(items);
    int const at = cursor_index_;
    cursor_ = nullptr;
    cursor_index_ = -1;
    if (at >= 0 && at < n) {
        cursor_ = entry_at(at);
        cursor_index_ = at;
    }
}

int LIST_HEADER::add_past_flat(intptr_t key) {
    unflatten();
    return add_to_chain(key);
}

LIST_ENTRY *LIST_HEADER::new_entry() {
    if (LIST_ENTRY *e = spare_) {
        spare_ = e->next;
        return e;
    }
    return new LIST_ENTRY;
}

void LIST_HEADER::reset() {
    if (last_) {
        last_->next = spare_;
        spare_ = first_;
    }
    first_ = last_ = nullptr;
    highest_ = -1;
    defer_ = false;
    init();
    if (top_.table)
        free_table(top_.table);
    top_ = HASH_BUCKET{nullptr, nullptr};
    delete index_;
    index_ = nullptr;
    if (flat_wanted_ && flat_ == nullptr)
        flat_ = (intptr_t *)malloc(flat_limit * sizeof *flat_);
}

void LIST_HEADER::index_added(LIST_ENTRY *added) {
    if (index_ == nullptr) {
        if (highest_ + 1 < index_from)
            return;
        // Made once the list is long enough, from the order of addition.
        index_ = new (std::nothrow) LIST_INDEX;
        if (index_ == nullptr)
            return;
        for (LIST_ENTRY *e = first_; e; e = e->next) {
            if (!index_->reserve()) {
                delete index_;
                index_ = nullptr;
                return;
            }
            index_->order[index_->order_n++] = e;
            if (e->item != LIST_TOMBSTONE_BITS)
                index_->put(e->item, e->index);
        }
        return;
    }
    if (!index_->reserve()) {
        // Never for a deferred entry: add made room before creating it.
        delete index_;
        index_ = nullptr;
        return;
    }
    index_->order[index_->order_n++] = added;
    index_->put(added->item, added->index);
}

void LIST_HEADER::index_removed(intptr_t key) {
    if (index_ != nullptr)
        index_->erase(key);
}

HASH_BUCKET *LIST_HEADER::walk(intptr_t key, int &live, int &shift, LIST_ENTRY *&found) {
    HASH_BUCKET *bucket = &top_;
    shift = 6;
    while (bucket->table) {
        bucket = &bucket->table->bucket[bucket_number(key, shift)];
        shift += 4;
    }
    live = 0;
    found = nullptr;
    LIST_ENTRY *before = nullptr;
    for (LIST_ENTRY *e = bucket->chain; e;) {
        if (e->item == key) {
            found = e;
            return bucket;
        }
        LIST_ENTRY *following = e->chain;
        if (e->item == LIST_TOMBSTONE_BITS) {
            if (before)
                before->chain = following;
            else
                bucket->chain = following;
            e->chain = nullptr;
        } else {
            ++live;
            before = e;
        }
        e = following;
    }
    return bucket;
}

// The single routine behind add, lookup and remove. Removed entries met on the way are
// unlinked from their chain (they stay in the order chain).
LIST_ENTRY *LIST_HEADER::find(intptr_t key, bool create, pending_split *split) {
    // The side index answers for the live entries: only a new entry needs the walk, which
    // places it and decides a split as before.
    if (index_ != nullptr) {
        if (int const i = index_->find(key); i >= 0)
            return index_->order[i];
        if (!create)
            return nullptr;
        if (defer_ && split && !list_tracing()) {
            // Left out of the chains: the walk is made when the chains are needed.
            LIST_ENTRY *entry = new_entry();
            entry->next = nullptr;
            entry->chain = nullptr;
            entry->item = key;
            entry->index = -1;
            if (index_->unplaced == nullptr)
                index_->unplaced = entry;
            return entry;
        }
    }
    int live = 0, shift = 6;
    LIST_ENTRY *found = nullptr;
    HASH_BUCKET *bucket = walk(key, live, shift, found);
    if (found || !create)
        return found;

    LIST_ENTRY *entry = new_entry();
    entry->next = nullptr;
    entry->chain = bucket->chain;
    entry->item = key;
    entry->index = -1;
    bucket->chain = entry;
    if (live >= chain_limit && shift < key_bits && split) {
        split->bucket = bucket;
        split->shift = shift;
    }
    return entry;
}

// Each step leaves the list whole: an entry is in its chain before its split allocates, and
// the next one to place is noted first, so that a raise there leaves the rest deferred.
void LIST_HEADER::place_deferred() {
    while (index_ != nullptr && index_->unplaced != nullptr) {
        LIST_ENTRY *e = index_->unplaced;
        index_->unplaced = e->next;
        int live = 0, shift = 6;
        LIST_ENTRY *found = nullptr;
        HASH_BUCKET *bucket = walk(e->item, live, shift, found);
        e->chain = bucket->chain;
        bucket->chain = e;
        if (live >= chain_limit && shift < key_bits)
            split(bucket, shift);
    }
}

// Moves the chain of a bucket into a new table that distributes by the shift. The list is
// whole before the table is allocated, so a failure to allocate leaves a longer chain only.
void LIST_HEADER::split(HASH_BUCKET *bucket, int shift) {
    HASH_TABLE *table = new HASH_TABLE;
    for (HASH_BUCKET &b : table->bucket)
        b = HASH_BUCKET{nullptr, nullptr};
    for (LIST_ENTRY *e = bucket->chain; e;) {
        LIST_ENTRY *following = e->chain;
        HASH_BUCKET &to = table->bucket[bucket_number(e->item, shift)];
        e->chain = to.chain;
        to.chain = e;
        e = following;
    }
    if (list_tracing())
        list_trace("\tconstructing new hash table for shift %d\n", shift);
    bucket->chain = nullptr;
    bucket->table = table;
}

int LIST_HEADER::add_hashed(void const *p) {
    if (flat_ != nullptr)
        unflatten();
    if (list_tracing()) {
        list_trace("Add item ");
        list_trace_pointer(p);
        list_trace(" to void list ");
        list_trace_pointer(this);
    }
    if (index_ == nullptr && top_.table == nullptr)
        return add_to_chain((intptr_t)p);
    // A traced addition shows its splits where they happen; room in the index is made before a
    // deferred entry exists, so that the index never lacks one.
    if (defer_ && index_ != nullptr && (list_tracing() || !index_->reserve())) {
        place_deferred();
        if (!index_->reserve()) {
            delete index_;
            index_ = nullptr;
        }
    }
    if (index_ != nullptr) {
        if (int const i = index_->find((intptr_t)p); i >= 0) {
            if (list_tracing())
                list_trace("\talready there %d\n", i);
            return i;
        }
    }
    pending_split split_at{nullptr, 0};
    LIST_ENTRY *e = find((intptr_t)p, true, &split_at);
    if (e->index < 0) {
        e->index = ++highest_;
        append(first_, last_, e);
        index_added(e);
        if (split_at.bucket)
            split(split_at.bucket, split_at.shift);
        if (list_tracing())
            list_trace("\tadded %d\n", e->index);
    } else if (list_tracing())
        list_trace("\talready there %d\n", e->index);
    return e->index;
}

int LIST_HEADER::add_to_chain(intptr_t key) {
    int live = 0;
    LIST_ENTRY *before = nullptr;
    for (LIST_ENTRY *e = top_.chain; e;) {
        if (e->item == key) {
            if (list_tracing())
                list_trace("\talready there %d\n", e->index);
            return e->index;
        }
        LIST_ENTRY *following = e->chain;
        if (e->item == LIST_TOMBSTONE_BITS) {
            if (before)
                before->chain = following;
            else
                top_.chain = following;
            e->chain = nullptr;
        } else {
            ++live;
            before = e;
        }
        e = following;
    }
    LIST_ENTRY *entry = new_entry();
    entry->next = nullptr;
    entry->chain = top_.chain;
    entry->item = key;
    entry->index = ++highest_;
    top_.chain = entry;
    append(first_, last_, entry);
    if (highest_ + 1 >= index_from)
        index_added(entry);
    if (live >= chain_limit)
        split(&top_, 6);
    if (list_tracing())
        list_trace("\tadded %d\n", entry->index);
    return entry->index;
}

int LIST_HEADER::lookup(void const *p) {
    if (flat_ != nullptr)
        unflatten();
    if (list_tracing()) {
        list_trace("Lookup item ");
        list_trace_pointer(p);
        list_trace(" in void list ");
        list_trace_pointer(this);
    }
    int i = -1;
    if (index_ != nullptr) {
        i = index_->find((intptr_t)p);
    } else if (LIST_ENTRY *e = find((intptr_t)p, false, nullptr)) {
        i = e->index;
    }
    if (i < 0) {
        if (list_tracing())
            list_trace("\tnot found\n");
        return -1;
    }
    if (list_tracing())
        list_trace("\tfound %d\n", i);
    return i;
}

int LIST_HEADER::remove(void const *p) {
    if (flat_ != nullptr)
        unflatten();
    if (list_tracing()) {
        list_trace("Delete item ");
        list_trace_pointer(p);
        list_trace(" from void list ");
        list_trace_pointer(this);
    }
    // A removed entry changes what later walks meet: the deferred ones are walked first.
    place_deferred();
    LIST_ENTRY *e = find((intptr_t)p, false, nullptr);
    if (e == nullptr) {
        if (list_tracing())
            list_trace("\tnot found\n");
        return -1;
    }
    index_removed(e->item);
    e->item = LIST_TOMBSTONE_BITS;
    if (list_tracing())
        list_trace("\tfound %d\n", e->index);
    return e->index;
}

int LIST_HEADER::remove(int i) {
    if (flat_ != nullptr)
        unflatten();
    if (list_tracing()) {
        list_trace("Delete item %d ", i);
        list_trace(" from void list ");
        list_trace_pointer(this);
    }
    place_deferred();
    LIST_ENTRY *e = i < 0 || i > highest_ ? nullptr : entry_at(i);
    if (e == nullptr) {
        if (list_tracing())
            list_trace("\tnot found\n");
        return -1;
    }
    if (e->item != LIST_TOMBSTONE_BITS)
        index_removed(e->item);
    e->item = LIST_TOMBSTONE_BITS;
    if (list_tracing())
        list_trace("\tfound %d\n", i);
    return i;
}

// From the cursor when it is at or before i, else from the first entry. A negative index has
// no entry.
LIST_ENTRY *LIST_HEADER::entry_at(int i) const {
    if (i < 0)
        return nullptr;
    if (index_ != nullptr)
        return (size_t)i < index_->order_n ? index_->order[i] : nullptr;
    LIST_ENTRY *e;
    int steps;
    if (cursor_index_ < 0 || i < cursor_index_ || cursor_ == nullptr) {
        e = first_;
        steps = i;
    } else {
        e = cursor_;
        steps = i - cursor_index_;
    }
    for (; e && steps > 0; --steps)
        e = e->next;
    return e;
}

void *LIST_HEADER::at_any(int i) {
    if (flat_ != nullptr)
        unflatten();
    // Untraced, the step of a walk along the list (the entry after the cursor, or the index's)
    // is taken here.
    if (!list_tracing() && i >= 0) {
        LIST_ENTRY *e = nullptr;
        if (index_ != nullptr)
            e = (size_t)i < index_->order_n ? index_->order[i] : nullptr;
        else if (cursor_ != nullptr && cursor_index_ >= 0 && i == cursor_index_ + 1)
            e = cursor_->next;
        else
            e = entry_at(i);
        if (e == nullptr)
            return nullptr;
        cursor_ = e;
        cursor_index_ = i;
        return (void *)e->item;
    }
    if (list_tracing()) {
        list_trace("Find item %d in void list ", i);
        list_trace_pointer(this);
    }
    LIST_ENTRY *e = entry_at(i);
    if (e == nullptr) {
        if (list_tracing())
            list_trace("\tnot found\n");
        return nullptr;
    }
    cursor_ = e;
    cursor_index_ = i;
    if (e->item == LIST_TOMBSTONE_BITS) {
        if (list_tracing())
            list_trace("\tdeleted entry found\n");
    } else if (list_tracing()) {
        list_trace("\tvoid ");
        list_trace_pointer((void const *)e->item);
        list_trace(" found\n");
    }
    return (void *)e->item;
}

void *LIST_HEADER::next() {
    for (int i = cursor_index_ + 1;; ++i) {
        void *item = at(i);
        if ((intptr_t)item != LIST_TOMBSTONE_BITS)
            return item;
    }
}

int LIST_HEADER::iteration_count() {
    LIST_ENTRY *saved = cursor_;
    int saved_index = cursor_index_;
    init();
    int n = 0;
    while (next())
        ++n;
    cursor_ = saved;
    cursor_index_ = saved_index;
    return n;
}
