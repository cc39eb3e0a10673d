#include "kernel/kerndata/geometry/curve_ent.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"

ENTITY_DEF_LISTS(CURVE, ENTITY, "curve", "curve", "CURVE")

CURVE::CURVE() : use_count_(0) {}

CURVE::CURVE(CURVE const &other) : ENTITY(other), use_count_(other.use_count_) {}

CURVE &CURVE::operator=(CURVE const &other) {
    ENTITY::operator=(other);
    use_count_ = other.use_count_;
    return *this;
}

CURVE::~CURVE() { check_destroy(); }

void CURVE::add() {
    if (!restoring_history)
        ++use_count_;
}

void CURVE::remove(int lose_if_zero) {
    --use_count_;
    if (use_count_ == 0 && lose_if_zero)
        lose();
}

void CURVE::lose() { ENTITY::lose(); }

void CURVE::fixup_copy(ENTITY *copy) const {
    ENTITY::fixup_copy(copy);
    static_cast<CURVE *>(copy)->use_count_ = 0;
}

void CURVE::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type == CHANGE_BULLETIN && other != nullptr)
        static_cast<CURVE *>(other)->use_count_ = use_count_;
}

curve const &CURVE::equation() const { return NULL_REF; }
curve &CURVE::equation_for_update() { return null_ref_object<curve>(); }
curve *CURVE::trans_curve(transf const &, int) const { return nullptr; }
void CURVE::operator*=(transf const &) {}

box CURVE::make_box(APOINT *start, APOINT *end, transf const *t) const {
    if (start == nullptr || end == nullptr)
        return box(unbounded_interval(), unbounded_interval(), unbounded_interval());
    return box(start->coords() * t, end->coords() * t);
}

bool CURVE::deletable() const { return false; }

int CURVE::apply_transform(transf const &t, ENTITY_LIST &done, int) {
    if (done.lookup(this) >= 0)
        return 1;
    done.add(this);
    trans_attrib(this, t);
    if (!is_null_ref(t))
        *this *= t;
    return 1;
}

void CURVE::save_common(ENTITY_LIST &list) const {
    write_id_level("curve", CURVE_LEVEL);
    ENTITY::save_common(list);
}

void CURVE::restore_common() { ENTITY::restore_common(); }
void CURVE::fix_common(ENTITY **array) { ENTITY::fix_common(array); }
void CURVE::copy_common(ENTITY_LIST &list, CURVE const *from) { ENTITY::copy_common(list, from); }
void CURVE::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void CURVE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_int("Use count", use_count_, fp);
}
