#pragma once
// ID_ATTRIB: gives its owner a number within a part and names the part. The number and the
// part are not saved for reading back: a restored or copied attribute has number 0 and the null
// handle until a part takes the entity again. Rolls of the owner's creation, deletion and
// updates keep the part's numbers in step and are told to the entity callbacks.

#include <stdint.h>

#include "kernel/kerndata/attrib/attrib_kw.h"
#include "kernel/kernutil/debug/debug.h"
#include "part/pmhusk/part_handle.h"

// "id_attrib": 10 traces making and deleting attributes, 20 numbers given.
extern module_debug id_attrib_module_header;

ENTITY_DECLARATIONS(ID_ATTRIB, 3)

class ID_ATTRIB : public ATTRIB_KW {
    uint32_t id_;
    part_handle part_;
    int32_t revision_;

    ENTITY_FUNCTIONS(ID_ATTRIB)

    void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;

public:
    // No owner, number 0, the null handle, revision 0.
    ID_ATTRIB();
    ID_ATTRIB(ENTITY *owner, part_handle part);
    ID_ATTRIB(ID_ATTRIB const &other) = default;
    ID_ATTRIB &operator=(ID_ATTRIB const &other) = default;

    unsigned long get_id() const { return id_; }
    part_handle handle() const { return part_; }
    // The handle resolved; not owned.
    PART *get_part() const;
    int revision() const { return revision_; }
    // Neither is recorded for roll back.
    void set_id(unsigned long id);
    void set_part(part_handle part);
    // Backs the attribute up, then counts one more revision.
    void update_revision();

    // The part forgets the number; a top-level owner's deletion is told to the callbacks.
    void lose() override;

    // For an owner numbered as from its making in a restored history, unrecorded: a copy of
    // this attribute leading a version of its owner's list that starts at first (null for an
    // empty one), for a backup; and a version of another attribute (a backup copy, or one out
    // of the model) that starts its owner's list linked back to this one.
    ID_ATTRIB *version_before(ATTRIB *first) const;
    void precede(ATTRIB *version);

protected:
    ~ID_ATTRIB() override;
};

// The entity's first identifier attribute, or null.
ID_ATTRIB *find_ID_ATTRIB(ENTITY const *e);
ID_ATTRIB *get_entity_id_attrib(ENTITY const *e);
