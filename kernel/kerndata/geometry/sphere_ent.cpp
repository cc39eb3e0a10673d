#include "kernel/kerndata/geometry/sphere_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kerndata/geometry/geometry_options.h"
#include "kernel/kernutil/callback/hooks.h"

ENTITY_DEF_LISTS(SPHERE, SURFACE, "sphere", "sphere", "SURFACE")

SPHERE::SPHERE() {}
SPHERE::SPHERE(sphere const &g) : def_(g) {}
SPHERE::SPHERE(SPHERE const &other) : SURFACE(other), def_(other.def_) {}

SPHERE &SPHERE::operator=(SPHERE const &other) {
    SURFACE::operator=(other);
    def_ = other.def_;
    return *this;
}

SPHERE::~SPHERE() { check_destroy(); }

void SPHERE::lose() { SURFACE::lose(); }

surface const &SPHERE::equation() const { return def_; }

surface &SPHERE::equation_for_update() {
    backup();
    return def_;
}

surface *SPHERE::trans_surface(transf const &t, int negate) const {
    sphere *made = new sphere(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void SPHERE::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

void SPHERE::save_common(ENTITY_LIST &list) const {
    write_id_level("sphere", SPHERE_LEVEL);
    SURFACE::save_common(list);
    def_.save_data();
}

void SPHERE::restore_common() {
    SURFACE::restore_common();
    def_.restore_data();
}

void SPHERE::fix_common(ENTITY **array) { SURFACE::fix_common(array); }

void SPHERE::copy_common(ENTITY_LIST &list, SPHERE const *from) {
    SURFACE::copy_common(list, from);
    def_ = from->def_;
}

void SPHERE::copy_scan(ENTITY_LIST &list) const { SURFACE::copy_scan(list); }

void SPHERE::set_centre(position const &v) {
    backup();
    def_.centre = v;
}

void SPHERE::set_radius(double v) {
    backup();
    def_.radius = v;
}

SPHERE::SPHERE(position const &centre, double radius) : def_(centre, radius) {}

box SPHERE::make_box(LOOP *loop) const {
    pt_srf_loop_function inside = get_pt_srf_loop_cb();
    if (!tight_sphere_box_option.on() || inside == nullptr)
        loop = nullptr;
    box b = loop_chain_box(loop);
    double const r = def_.radius;
    position const &c = def_.centre;
    position const extremes[6] = {c + vector(-r, 0, 0), c + vector(r, 0, 0), c + vector(0, -r, 0),
                                  c + vector(0, r, 0),  c + vector(0, 0, -r), c + vector(0, 0, r)};
    sphere copy(def_);
    if (loop && loop_face_reversed(loop))
        copy.negate();
    for (position const &p : extremes) {
        if (BOX_clash(b, p, 0.0))
            continue;
        if (loop == nullptr || inside(p, loop, NULL_REF, &copy, 1, NULL_REF) == point_face_inside)
            b |= box(p);
    }
    return b;
}

void SPHERE::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Surface type", "sphere", fp);
    debug_field("Centre", def_.centre, fp);
    debug_real("Radius", def_.radius, fp);
}
