#include "kernel/kerndata/geometry/ellipse_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(ELLIPSE, CURVE, "ellipse", "ellipse", "CURVE")

ELLIPSE::ELLIPSE() {}
ELLIPSE::ELLIPSE(ellipse const &g) : def_(g) {}
ELLIPSE::ELLIPSE(ELLIPSE const &other) : CURVE(other), def_(other.def_) {}

ELLIPSE &ELLIPSE::operator=(ELLIPSE const &other) {
    CURVE::operator=(other);
    def_ = other.def_;
    return *this;
}

ELLIPSE::~ELLIPSE() { check_destroy(); }

void ELLIPSE::lose() { CURVE::lose(); }

curve const &ELLIPSE::equation() const { return def_; }

curve &ELLIPSE::equation_for_update() {
    backup();
    return def_;
}

curve *ELLIPSE::trans_curve(transf const &t, int negate) const {
    ellipse *made = new ellipse(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void ELLIPSE::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

void ELLIPSE::save_common(ENTITY_LIST &list) const {
    write_id_level("ellipse", ELLIPSE_LEVEL);
    CURVE::save_common(list);
    def_.save_data();
}

void ELLIPSE::restore_common() {
    CURVE::restore_common();
    def_.restore_data();
}

void ELLIPSE::fix_common(ENTITY **array) { CURVE::fix_common(array); }

void ELLIPSE::copy_common(ENTITY_LIST &list, ELLIPSE const *from) {
    CURVE::copy_common(list, from);
    def_ = from->def_;
}

void ELLIPSE::copy_scan(ENTITY_LIST &list) const { CURVE::copy_scan(list); }

ELLIPSE::ELLIPSE(position const &centre, unit_vector const &normal, vector const &major_axis, double radius_ratio) {
    def_.centre = centre;
    def_.normal = normal;
    def_.major_axis = major_axis;
    def_.radius_ratio = radius_ratio;
}

void ELLIPSE::set_centre(position const &p) {
    backup();
    def_.centre = p;
}

void ELLIPSE::set_normal(unit_vector const &n) {
    backup();
    def_.normal = n;
}

void ELLIPSE::set_major_axis(vector const &v) {
    backup();
    def_.major_axis = v;
}

void ELLIPSE::set_radius_ratio(double r) {
    backup();
    def_.radius_ratio = r;
}

box ELLIPSE::make_box(APOINT *start, APOINT *end, transf const *t) const {
    position const &p0 = start ? start->coords() : null_ref_object<position>();
    position const &p1 = end ? end->coords() : null_ref_object<position>();
    transf const &tr = t ? *t : null_ref_object<transf>();
    return def_.bound(p0, p1, tr);
}

void ELLIPSE::debug_ent(FILE *fp) const {
    CURVE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Curve type", fp);
    def_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}
