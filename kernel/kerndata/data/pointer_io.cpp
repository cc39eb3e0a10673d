#include "kernel/kerndata/data/pointer_io.h"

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

// read_pointer, one call nearer the stream: every reference of every record comes this way.
ENTITY *read_ptr() { return ActiveFile ? (ENTITY *)ActiveFile->read_pointer() : nullptr; }

namespace {
// Negative: no bound (copies, and readers outside a restore).
constinit int array_bound = -1;
}  // namespace

read_array_bound_scope::read_array_bound_scope(int bound) : previous_(array_bound) { array_bound = bound; }
read_array_bound_scope::~read_array_bound_scope() { array_bound = previous_; }

ENTITY *read_array(ENTITY **ents, int index) {
    if (index < 0 || ents == nullptr)
        return nullptr;
    if (array_bound >= 0 && index >= array_bound) {
        sys_error(BAD_ENTITY_ID);
        return nullptr;
    }
    return ents[index];
}

void *entity_list_pointer_helper::map_pointer(void *old) {
    if (list_ == nullptr)
        return nullptr;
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

entity_save_pointer_scope::entity_save_pointer_scope(ENTITY_LIST &list)
    : helper_(&list), previous_(set_unknown_subtype_pointer_helper(&helper_)) {}

entity_save_pointer_scope::~entity_save_pointer_scope() {
    set_unknown_subtype_pointer_helper(previous_);
}
