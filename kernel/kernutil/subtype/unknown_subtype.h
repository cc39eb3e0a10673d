#pragma once
// The holder of a subtype object whose name no loaded library registered: its name and the
// rest of its data as tagged values, written back unchanged on the next save.

#include <stdio.h>

#include "kernel/kernutil/fileio/tagged_data.h"
#include "kernel/kernutil/subtype/subtype_object.h"

class UnknownSubtype : public subtype_object {
    char *name_;           // owned copy
    TaggedDataList data_;  // up to and including the closing bracket
    // Its references are entities (fixed up with its record's), not the indices read.
    bool refs_fixed_ = false;

public:
    explicit UnknownSubtype(char const *name);
    UnknownSubtype(UnknownSubtype const &other);
    UnknownSubtype &operator=(UnknownSubtype const &) = delete;
    ~UnknownSubtype() override;

    int unknown_type() const override;
    int type() const override;
    char const *type_name() const override;
    // A new object of the same name and data, its references mapped through the helper
    // (entities when to_entities is set, else indices), nested kept objects alike.
    UnknownSubtype *mapped(UnknownPointerHelper *helper, int to_entities) const;
    int refs_fixed() const { return refs_fixed_; }
    // Writes the kept data; fixed references go through the pointer helper of the record being
    // saved, and as they were read (indices) when none is set or they were never fixed: never
    // dropped, and an index never goes out as an entity.
    void save_data() const override;
    void debug(char const *leader, int level, FILE *fp) const override;

    TaggedDataList &data() { return data_; }
    TaggedDataList const &data() const { return data_; }
};

// The pointer helper through which kept subtype data writes its entity references: the entity
// save sets it (bound to the list being written) around each record it saves; answers the
// previous one.
UnknownPointerHelper *set_unknown_subtype_pointer_helper(UnknownPointerHelper *helper);
UnknownPointerHelper *get_unknown_subtype_pointer_helper();
