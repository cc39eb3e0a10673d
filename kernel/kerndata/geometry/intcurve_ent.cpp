#include "kernel/kerndata/geometry/intcurve_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(INTCURVE, CURVE, "intcurve", "intcurve", "CURVE")

namespace {

CURVE *make_intcurve_entity(curve const &c) { return new INTCURVE(static_cast<intcurve const &>(c)); }

// make_curve reaches this class through its hook for type 11.
struct intcurve_maker_at_load {
    intcurve_maker_at_load() { set_intcurve_entity_maker(make_intcurve_entity); }
} intcurve_maker_installed;

}  // namespace

INTCURVE::INTCURVE() {}
INTCURVE::INTCURVE(intcurve const &g) : def_(g) {}
INTCURVE::INTCURVE(INTCURVE const &other) : CURVE(other), def_(other.def_) {}

INTCURVE &INTCURVE::operator=(INTCURVE const &other) {
    CURVE::operator=(other);
    def_ = other.def_;
    return *this;
}

INTCURVE::~INTCURVE() { check_destroy(); }

void INTCURVE::lose() { CURVE::lose(); }

void INTCURVE::set_def(intcurve const &g) {
    backup();
    def_ = g;
}

curve const &INTCURVE::equation() const { return def_; }

curve &INTCURVE::equation_for_update() {
    backup();
    return def_;
}

curve *INTCURVE::trans_curve(transf const &t, int negate) const {
    intcurve *made = new intcurve(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void INTCURVE::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

box INTCURVE::make_box(APOINT *start, APOINT *end, transf const *t) const {
    position const &p0 = start ? start->coords() : null_ref_object<position>();
    position const &p1 = end ? end->coords() : null_ref_object<position>();
    transf const &tr = t ? *t : null_ref_object<transf>();
    return def_.bound(p0, p1, tr);
}

void INTCURVE::save_common(ENTITY_LIST &list) const {
    write_id_level("intcurve", INTCURVE_LEVEL);
    CURVE::save_common(list);
    def_.save_data();
}

void INTCURVE::restore_common() {
    CURVE::restore_common();
    def_.restore_data();
}

void INTCURVE::fix_common(ENTITY **array) { CURVE::fix_common(array); }

void INTCURVE::copy_common(ENTITY_LIST &list, INTCURVE const *from) {
    CURVE::copy_common(list, from);
    def_ = from->def_;
}

void INTCURVE::copy_scan(ENTITY_LIST &list) const { CURVE::copy_scan(list); }

void INTCURVE::debug_ent(FILE *fp) const {
    CURVE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Curve type", fp);
    def_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}
