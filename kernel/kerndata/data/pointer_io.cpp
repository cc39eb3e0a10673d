/*
 * Turns entity pointers into list indices on the way out and indices back into entities on the way
 * in, both for plain references and, through the two helper classes, for those inside kept subtype
 * data. The scope objects set a process-wide value and put the earlier one back.
 */
#include "kernel/kerndata/data/pointer_io.h"

#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/subtype/unknown_subtype.h"

void write_ptr(ENTITY *e, ENTITY_LIST &list) {
    int index = e ? list.add(e) : -1;
    write_pointer(index_pointer(index));
}

// Negative: no bound (copies, and readers outside a restore).
constinit int restored_slot_bound = -1;

read_array_bound_scope::read_array_bound_scope(int bound) : previous_(restored_slot_bound) {
    restored_slot_bound = bound;
}
read_array_bound_scope::~read_array_bound_scope() { restored_slot_bound = previous_; }

ENTITY *read_array(ENTITY **ents, int index) { return restored_slot(ents, index); }

void *entity_list_pointer_helper::map_pointer(void *old) {
    if (list_ == nullptr)
        return nullptr;
    // Looks up without adding, so mapping a reference leaves the list as it is.
    return index_pointer(list_->lookup((ENTITY const *)old));
}

void entity_list_pointer_helper::save_pointer(void *entity) {
    if (list_)
        write_ptr((ENTITY *)entity, *list_);
}

void *entity_array_pointer_helper::map_pointer(void *old) {
    return read_array(array_, pointer_index(old));
}

void entity_array_pointer_helper::save_pointer(void *) {}

int entity_array_pointer_helper::gives_entities() const { return 1; }

// helper_ is declared before previous_, so it is built before its address is registered.
entity_save_pointer_scope::entity_save_pointer_scope(ENTITY_LIST &list)
    : helper_(&list), previous_(set_unknown_subtype_pointer_helper(&helper_)) {}

entity_save_pointer_scope::~entity_save_pointer_scope() {
    set_unknown_subtype_pointer_helper(previous_);
}
