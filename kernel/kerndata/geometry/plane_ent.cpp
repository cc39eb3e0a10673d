#include "kernel/kerndata/geometry/plane_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(PLANE, SURFACE, "plane", "plane", "SURFACE")

PLANE::PLANE() {}
PLANE::PLANE(plane const &g) : def_(g) {}
PLANE::PLANE(PLANE const &other) : SURFACE(other), def_(other.def_) {}

PLANE &PLANE::operator=(PLANE const &other) {
    SURFACE::operator=(other);
    def_ = other.def_;
    return *this;
}

PLANE::~PLANE() { check_destroy(); }

void PLANE::lose() { SURFACE::lose(); }

surface const &PLANE::equation() const { return def_; }

surface &PLANE::equation_for_update() {
    backup();
    return def_;
}

surface *PLANE::trans_surface(transf const &t, int negate) const {
    plane *made = new plane(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void PLANE::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

void PLANE::save_common(ENTITY_LIST &list) const {
    write_id_level("plane", PLANE_LEVEL);
    SURFACE::save_common(list);
    def_.save_data();
}

void PLANE::restore_common() {
    SURFACE::restore_common();
    def_.restore_data();
}

void PLANE::fix_common(ENTITY **array) { SURFACE::fix_common(array); }

void PLANE::copy_common(ENTITY_LIST &list, PLANE const *from) {
    SURFACE::copy_common(list, from);
    def_ = from->def_;
}

void PLANE::copy_scan(ENTITY_LIST &list) const { SURFACE::copy_scan(list); }

void PLANE::set_root_point(position const &v) {
    backup();
    def_.root_point = v;
}

void PLANE::set_normal(unit_vector const &v) {
    backup();
    def_.normal = v;
}

PLANE::PLANE(position const &root, unit_vector const &normal) : def_(root, normal) {}

void PLANE::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Surface type", "plane", fp);
    debug_field("Root point", def_.root_point, fp);
    debug_field("Normal", def_.normal, fp);
}
