#include "kernel/kerndata/data/entity_ptr.h"

ENTITY_DEF(ENTITY_PTR, ENTITY, "entity_ptr")

void ENTITY_PTR_anchor() {}

ENTITY_PTR::ENTITY_PTR(ENTITY *e) : ent_(nullptr), next_(nullptr), handle_(nullptr) {
    ent_ = e;
}

ENTITY_PTR::~ENTITY_PTR() { check_destroy(); }

void ENTITY_PTR::set_ent(ENTITY *e) {
    backup();
    ent_ = e;
}

void ENTITY_PTR::set_next(ENTITY_PTR *n) {
    backup();
    next_ = n;
}

void ENTITY_PTR::set_handle(void *h) {
    backup();
    handle_ = h;
}

void ENTITY_PTR::lose() { ENTITY::lose(); }

// The referenced entity, the chain and the handle are not part of the model's record.
void ENTITY_PTR::save_common(ENTITY_LIST &list) const {
    write_id_level("entity_ptr", ENTITY_PTR_LEVEL);
    ENTITY::save_common(list);
}

void ENTITY_PTR::restore_common() { ENTITY::restore_common(); }
void ENTITY_PTR::fix_common(ENTITY **array) { ENTITY::fix_common(array); }
void ENTITY_PTR::copy_common(ENTITY_LIST &list, ENTITY_PTR const *from) { ENTITY::copy_common(list, from); }
void ENTITY_PTR::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }
void ENTITY_PTR::debug_ent(FILE *fp) const { ENTITY::debug_ent(fp); }
