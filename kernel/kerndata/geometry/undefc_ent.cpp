#include "kernel/kerndata/geometry/undefc_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(UNDEFC, CURVE, "undefc", "undefc", "CURVE")

UNDEFC::UNDEFC() {}
UNDEFC::UNDEFC(undefc const &g) : def_(g) {}
UNDEFC::UNDEFC(UNDEFC const &other) : CURVE(other), def_(other.def_) {}

UNDEFC &UNDEFC::operator=(UNDEFC const &other) {
    CURVE::operator=(other);
    def_ = other.def_;
    return *this;
}

UNDEFC::~UNDEFC() { check_destroy(); }

void UNDEFC::lose() { CURVE::lose(); }

curve const &UNDEFC::equation() const { return def_; }

curve &UNDEFC::equation_for_update() {
    backup();
    return def_;
}

curve *UNDEFC::trans_curve(transf const &t, int negate) const {
    undefc *made = new undefc(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void UNDEFC::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

void UNDEFC::save_common(ENTITY_LIST &list) const {
    write_id_level("undefc", UNDEFC_LEVEL);
    CURVE::save_common(list);
    def_.save_data();
}

void UNDEFC::restore_common() {
    CURVE::restore_common();
    def_.restore_data();
}

void UNDEFC::fix_common(ENTITY **array) { CURVE::fix_common(array); }

void UNDEFC::copy_common(ENTITY_LIST &list, UNDEFC const *from) {
    CURVE::copy_common(list, from);
    def_ = from->def_;
}

void UNDEFC::copy_scan(ENTITY_LIST &list) const { CURVE::copy_scan(list); }

UNDEFC::UNDEFC(position const &start, unit_vector const &start_dir, vector const &start_curv, position const &end,
               unit_vector const &end_dir, vector const &end_curv)
    : def_(start, start_dir, start_curv, end, end_dir, end_curv) {}

void UNDEFC::set_start_point(position const &v) {
    backup();
    def_.start_point = v;
}

void UNDEFC::set_start_dir(unit_vector const &v) {
    backup();
    def_.start_dir = v;
}

void UNDEFC::set_start_curv(vector const &v) {
    backup();
    def_.start_curv = v;
}

void UNDEFC::set_end_point(position const &v) {
    backup();
    def_.end_point = v;
}

void UNDEFC::set_end_dir(unit_vector const &v) {
    backup();
    def_.end_dir = v;
}

void UNDEFC::set_end_curv(vector const &v) {
    backup();
    def_.end_curv = v;
}

void UNDEFC::debug_ent(FILE *fp) const {
    CURVE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Curve type", "undefc", fp);
    debug_field("Start point", def_.start_point, fp);
    debug_field("Start direction", def_.start_dir, fp);
    debug_field("Start curvature", def_.start_curv, fp);
    debug_field("End point", def_.end_point, fp);
    debug_field("End direction", def_.end_dir, fp);
    debug_field("End curvature", def_.end_curv, fp);
}
