#include "kernel/kerndata/geometry/straight_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(STRAIGHT, CURVE, "straight", "straight", "CURVE")

STRAIGHT::STRAIGHT() {}
STRAIGHT::STRAIGHT(straight const &g) : def_(g) {}
STRAIGHT::STRAIGHT(STRAIGHT const &other) : CURVE(other), def_(other.def_) {}

STRAIGHT &STRAIGHT::operator=(STRAIGHT const &other) {
    CURVE::operator=(other);
    def_ = other.def_;
    return *this;
}

STRAIGHT::~STRAIGHT() { check_destroy(); }

void STRAIGHT::lose() { CURVE::lose(); }

curve const &STRAIGHT::equation() const { return def_; }

curve &STRAIGHT::equation_for_update() {
    backup();
    return def_;
}

curve *STRAIGHT::trans_curve(transf const &t, int negate) const {
    straight *made = new straight(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void STRAIGHT::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

void STRAIGHT::save_common(ENTITY_LIST &list) const {
    write_id_level("straight", STRAIGHT_LEVEL);
    CURVE::save_common(list);
    def_.save_data();
}

void STRAIGHT::restore_common() {
    CURVE::restore_common();
    def_.restore_data();
}

void STRAIGHT::fix_common(ENTITY **array) { CURVE::fix_common(array); }

void STRAIGHT::copy_common(ENTITY_LIST &list, STRAIGHT const *from) {
    CURVE::copy_common(list, from);
    def_ = from->def_;
}

void STRAIGHT::copy_scan(ENTITY_LIST &list) const { CURVE::copy_scan(list); }

STRAIGHT::STRAIGHT(position const &root, unit_vector const &direction) : def_(root, direction, 1.0) {}

void STRAIGHT::set_root_point(position const &p) {
    backup();
    def_.root_point = p;
}

void STRAIGHT::set_direction(vector const &v) {
    backup();
    def_.direction = unit_vector(v.x(), v.y(), v.z());
    def_.param_scale = v.len();
}

void STRAIGHT::debug_ent(FILE *fp) const {
    CURVE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Curve type", fp);
    def_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}
