#pragma once
// References of the topology records between reading (or copying) and fixing: a reference is
// held as an index until every record exists, then turned into the entity it names.

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"

// The index of e in the list of a copy, held in a pointer of the field's type; -1 when absent.
template <class T>
T *copied_reference(ENTITY_LIST &list, ENTITY const *e) {
    return reinterpret_cast<T *>(index_pointer(e ? list.lookup(e) : -1));
}
