/*
 * Finds an entity's part and number through its ID_ATTRIB, and passes lookups by number and entity
 * listings on to the part.
 */
#include "part/pmhusk/part_lookup.h"

#include "kernel/geomhusk/topology_enquiry.h"
#include "part/pmhusk/id_attrib.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_history.h"

namespace {
PART *own_part(ENTITY const *e) {
    ID_ATTRIB const *id = find_ID_ATTRIB(e);
    return id ? id->get_part() : nullptr;
}
}  // namespace

PART *get_part(ENTITY const *e) {
    if (e == nullptr)
        return nullptr;
    if (PART *p = own_part(e))
        return p;
    // The owner is tried only when it differs from e, whose own attribute has already failed.
    ENTITY const *top = get_owner(const_cast<ENTITY *>(e));
    return top != e ? own_part(top) : nullptr;
}

int same_part(ENTITY const *a, ENTITY const *b) {
    if (!distributed_history())
        return 1;
    // Two entities without a part compare equal, null with null.
    return get_part(a) == get_part(b);
}

ENTITY *pm_lookup_entity(unsigned long id, PART *part) { return part->lookup(id); }

// Unlike get_part, this does not fall back to the owner.
int pm_entity_id_and_part(ENTITY *entity, unsigned long &id, PART *&part) {
    id = 0;
    part = nullptr;
    if (ID_ATTRIB const *a = find_ID_ATTRIB(entity)) {
        id = a->get_id();
        part = a->get_part();
    }
    return id != 0 && part != nullptr;
}

void pm_part_entities(PART *part, ENTITY_LIST &list, entity_filter *filter) { part->get_entities(list, filter); }
