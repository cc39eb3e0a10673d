/*
 * Keeps a chained table keyed by the low 32 bits of an entity number. Adding, removing and looking
 * up go through find, which yields the bucket and neighbour needed to link or unlink an entry,
 * while listing, purging and dumping walk every bucket. Entities are only pointed to, yet the
 * walks examine them, so an entry must go before its entity is freed.
 */
#include "part/pmhusk/entity_hash_table.h"

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/entity_filter.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "part/pmhusk/id_attrib.h"

namespace {
constexpr uint32_t default_buckets = 1009;
}  // namespace

entity_hash_table::entity_hash_table(unsigned long size)
    : size_(size == 0 ? default_buckets : (uint32_t)size), buckets_(nullptr) {
    if (size_ == 0)  // a size that is 0 once cut to 32 bits
        size_ = default_buckets;
    // The trailing parentheses null every bucket head; find and the destructor stop on null.
    buckets_ = new ent_hash_entry *[size_]();
}

entity_hash_table::~entity_hash_table() {
    for (uint32_t b = 0; b < size_; ++b) {
        while (ent_hash_entry *e = buckets_[b]) {
            // The head moves on before the delete, so the loop condition never reads a freed
            // entry.
            buckets_[b] = e->next;
            delete e;
        }
    }
    delete[] buckets_;
}

// With 1009 buckets, numbers 1 and 1010 both land in bucket 1 and share its chain.
unsigned long entity_hash_table::hash(unsigned long id) const { return (uint32_t)id % size_; }

int entity_hash_table::find(unsigned long id, unsigned long &bucket, ent_hash_entry *&entry,
                            ent_hash_entry *&previous) const {
    uint32_t const key = (uint32_t)id;
    bucket = hash(key);
    previous = nullptr;
    for (entry = buckets_[bucket]; entry; previous = entry, entry = entry->next)
        if (entry->id == key)
            return 1;
    // After a miss previous still points at the chain's last entry, so it is cleared to match
    // entry.
    previous = nullptr;
    return 0;
}

ENTITY *entity_hash_table::lookup(unsigned long id) const {
    unsigned long bucket = 0;
    ent_hash_entry *entry = nullptr, *previous = nullptr;
    return find(id, bucket, entry, previous) ? entry->entity : nullptr;
}

int entity_hash_table::add(ENTITY *entity, unsigned long id) {
    unsigned long bucket = 0;
    ent_hash_entry *entry = nullptr, *previous = nullptr;
    if (find(id, bucket, entry, previous)) {
        // The displaced entity is not freed. The 0 answered here keeps HASHTABLE_PART::add_entity
        // from counting the number twice.
        entry->entity = entity;
        return 0;
    }
    // The bucket was set by find even though the number is absent; the old head becomes the new
    // entry's next.
    buckets_[bucket] = new ent_hash_entry{entity, (uint32_t)id, buckets_[bucket]};
    return 1;
}

int entity_hash_table::remove(unsigned long id) {
    unsigned long bucket = 0;
    ent_hash_entry *entry = nullptr, *previous = nullptr;
    if (!find(id, bucket, entry, previous))
        return 0;
    (previous ? previous->next : buckets_[bucket]) = entry->next;
    delete entry;
    return 1;
}

void entity_hash_table::get_all_entities(ENTITY_LIST &list, entity_filter *filter) const {
    for (uint32_t b = 0; b < size_; ++b)
        for (ent_hash_entry *e = buckets_[b]; e; e = e->next)
            if (is_toplevel(e->entity) && (filter == nullptr || filter->test(e->entity)))
                list.add(e->entity);
}

void entity_hash_table::purge() {
    // Gathered before anything is lost: losing an attribute calls the part's remove_id, which can
    // delete entries of this very table, and a walk along the chains would then step through freed
    // memory.
    ENTITY_LIST below;
    for (uint32_t b = 0; b < size_; ++b)
        for (ent_hash_entry *e = buckets_[b]; e; e = e->next)
            if (!is_toplevel(e->entity))
                below.add(e->entity);
    for (int i = 0; i < below.count(); ++i) {
        ID_ATTRIB *id = find_ID_ATTRIB(below[i]);
        if (id == nullptr)
            continue;
        API_BEGIN
            id->lose();
        API_END
        check_outcome(result);
    }
}

void entity_hash_table::debug(FILE *file) const {
    obri_fprintf(file, "--- Entity ID table ---\n");
    for (uint32_t b = 0; b < size_; ++b)
        for (ent_hash_entry *e = buckets_[b]; e; e = e->next)
            obri_fprintf(file, "%d, %s, %p, %s\n", (int)e->id, e->entity ? e->entity->type_name() : "",
                         (void const *)e->entity, is_toplevel(e->entity) ? "top level" : "not top level");
    obri_fprintf(file, "--- End of ID table ---\n");
}
