#include "kernel/kerndata/geometry/degenerate_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(DEGENERATE, CURVE, "degenerate_curve", "degenerate_curve", "CURVE")

DEGENERATE::DEGENERATE() {}
DEGENERATE::DEGENERATE(degenerate_curve const &g) : def_(g) {}
DEGENERATE::DEGENERATE(DEGENERATE const &other) : CURVE(other), def_(other.def_) {}

DEGENERATE &DEGENERATE::operator=(DEGENERATE const &other) {
    CURVE::operator=(other);
    def_ = other.def_;
    return *this;
}

DEGENERATE::~DEGENERATE() { check_destroy(); }

void DEGENERATE::lose() { CURVE::lose(); }

curve const &DEGENERATE::equation() const { return def_; }

curve &DEGENERATE::equation_for_update() {
    backup();
    return def_;
}

curve *DEGENERATE::trans_curve(transf const &t, int negate) const {
    degenerate_curve *made = new degenerate_curve(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void DEGENERATE::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

void DEGENERATE::save_common(ENTITY_LIST &list) const {
    write_id_level("degenerate_curve", DEGENERATE_LEVEL);
    CURVE::save_common(list);
    def_.save_data();
}

void DEGENERATE::restore_common() {
    CURVE::restore_common();
    def_.restore_data();
}

void DEGENERATE::fix_common(ENTITY **array) { CURVE::fix_common(array); }

void DEGENERATE::copy_common(ENTITY_LIST &list, DEGENERATE const *from) {
    CURVE::copy_common(list, from);
    def_ = from->def_;
}

void DEGENERATE::copy_scan(ENTITY_LIST &list) const { CURVE::copy_scan(list); }

DEGENERATE::DEGENERATE(position const &p) : def_(p) {}

void DEGENERATE::set_root_point(position const &p) {
    backup();
    def_.point = p;
}

void DEGENERATE::debug_ent(FILE *fp) const {
    CURVE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Curve type", fp);
    def_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}
