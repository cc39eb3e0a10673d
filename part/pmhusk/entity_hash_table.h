#pragma once
// entity_hash_table: a part's map from entity numbers to entities, a fixed number of buckets
// each holding a chain, newest first. Owns its entries, not the entities.

#include <stdint.h>
#include <stdio.h>

class ENTITY;
class ENTITY_LIST;
class entity_filter;

struct ent_hash_entry {
    ENTITY *entity;
    uint32_t id;
    ent_hash_entry *next;
};

class entity_hash_table {
    uint32_t size_;
    ent_hash_entry **buckets_;

public:
    // A table asked for 0 buckets gets 1009, as a part's does: a number modulo 0 is no bucket.
    explicit entity_hash_table(unsigned long size);
    ~entity_hash_table();
    entity_hash_table(entity_hash_table const &) = delete;
    entity_hash_table &operator=(entity_hash_table const &) = delete;

    unsigned long bucket_count() const { return size_; }
    unsigned long hash(unsigned long id) const;
    // TRUE when the number is present: its bucket, its entry and the entry before it (null at
    // the head); entry and previous are null when absent.
    int find(unsigned long id, unsigned long &bucket, ent_hash_entry *&entry, ent_hash_entry *&previous) const;
    ENTITY *lookup(unsigned long id) const;
    // FALSE when the number was present (its entity is replaced); TRUE for a new entry.
    int add(ENTITY *entity, unsigned long id);
    int remove(unsigned long id);
    // Appends the top-level entities the filter accepts (no filter: all), bucket by bucket,
    // each chain from its head.
    void get_all_entities(ENTITY_LIST &list, entity_filter *filter) const;
    // Loses the identifier attributes of the entities below top level, each in its own nested
    // frame; a failure is raised again.
    void purge();
    void debug(FILE *file) const;
};
