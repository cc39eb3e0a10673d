#pragma once
// Entity references in records: written as the index of the referenced entity in the list of
// entities being written (appended there when new), read back as an index held in the pointer
// and turned into a pointer once every record is read.

#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/fileio/tagged_data.h"

class ENTITY_LIST;

// Writes the index of e in list (added when absent); -1 for null.
void write_ptr(ENTITY *e, ENTITY_LIST &list);
// The index read, held in the pointer.
inline ENTITY *read_ptr() { return (ENTITY *)read_pointer(); }
// The restored entity of an index: null for a negative index.
ENTITY *read_array(ENTITY **ents, int index);
// While it lives, read_array refuses (BAD_ENTITY_ID) an index at or beyond bound: the number
// of records a restore read. Scopes nest.
class read_array_bound_scope {
    int previous_;

public:
    explicit read_array_bound_scope(int bound);
    ~read_array_bound_scope();
    read_array_bound_scope(read_array_bound_scope const &) = delete;
    read_array_bound_scope &operator=(read_array_bound_scope const &) = delete;
};
// The index held in a pointer by read_ptr or a copy.
inline int pointer_index(void const *p) { return (int)(long)p; }
inline ENTITY *index_pointer(int i) { return (ENTITY *)(long)i; }

// Maps kept references through the list of a save or copy: an entity becomes its index.
// Without a list every reference maps to 0 and nothing is written.
class entity_list_pointer_helper : public UnknownPointerHelper {
    ENTITY_LIST *list_;

public:
    explicit entity_list_pointer_helper(ENTITY_LIST *list) : list_(list) {}
    void *map_pointer(void *old) override;
    void save_pointer(void *entity) override;
};

// Maps kept indices back to entities through the array of a restore or copy.
class entity_array_pointer_helper : public UnknownPointerHelper {
    ENTITY **array_;

public:
    explicit entity_array_pointer_helper(ENTITY **array) : array_(array) {}
    void *map_pointer(void *old) override;
    void save_pointer(void *entity) override;
    int gives_entities() const override;
};

// For the span of one record's save: kept subtype data writes its references through the list
// of that save. Puts the previous helper back when it ends, also when an error unwinds.
class entity_save_pointer_scope {
    entity_list_pointer_helper helper_;
    UnknownPointerHelper *previous_;

public:
    explicit entity_save_pointer_scope(ENTITY_LIST &list);
    ~entity_save_pointer_scope();
    entity_save_pointer_scope(entity_save_pointer_scope const &) = delete;
    entity_save_pointer_scope &operator=(entity_save_pointer_scope const &) = delete;
};
