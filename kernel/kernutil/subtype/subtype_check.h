#pragma once
// The kind check of a subtype object that a restore hands back: a holder takes only an object
// of its own family.

#include "kernel/kernutil/subtype/subtype_object.h"

// Raises BAD_ENTITY_ID: the record holds a subtype object of another family or of a type this
// program does not know.
void refuse_restored_subtype();

// The object as the holder's family T (null stays null); anything else is refused. A refused
// object stays with the restore's subtype table, which frees it.
template <class T>
T *restored_subtype_as(subtype_object *obj) {
    if (obj == nullptr)
        return nullptr;
    T *as = obj->unknown_type() ? nullptr : dynamic_cast<T *>(obj);
    if (as == nullptr)
        refuse_restored_subtype();
    return as;
}
