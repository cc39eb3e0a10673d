#include "kernel/kerndata/geometry/cone_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include <math.h>

#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF_LISTS(CONE, SURFACE, "cone", "cone", "SURFACE")

CONE::CONE() {}
CONE::CONE(cone const &g) : def_(g) {}
CONE::CONE(CONE const &other) : SURFACE(other), def_(other.def_) {}

CONE &CONE::operator=(CONE const &other) {
    SURFACE::operator=(other);
    def_ = other.def_;
    return *this;
}

CONE::~CONE() { check_destroy(); }

void CONE::lose() { SURFACE::lose(); }

surface const &CONE::equation() const { return def_; }

surface &CONE::equation_for_update() {
    backup();
    return def_;
}

surface *CONE::trans_surface(transf const &t, int negate) const {
    cone *made = new cone(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void CONE::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

void CONE::save_common(ENTITY_LIST &list) const {
    write_id_level("cone", CONE_LEVEL);
    SURFACE::save_common(list);
    def_.save_data();
}

void CONE::restore_common() {
    SURFACE::restore_common();
    def_.restore_data();
}

void CONE::fix_common(ENTITY **array) { SURFACE::fix_common(array); }

void CONE::copy_common(ENTITY_LIST &list, CONE const *from) {
    SURFACE::copy_common(list, from);
    def_ = from->def_;
}

void CONE::copy_scan(ENTITY_LIST &list) const { SURFACE::copy_scan(list); }

void CONE::set_root_point(position const &v) {
    backup();
    def_.base.centre = v;
}

void CONE::set_direction(unit_vector const &v) {
    backup();
    def_.base.normal = v;
}

void CONE::set_major_axis(vector const &v) {
    backup();
    def_.base.major_axis = v;
}

void CONE::set_radius_ratio(double v) {
    backup();
    def_.base.radius_ratio = v;
}

void CONE::set_sine_angle(double v) {
    backup();
    def_.sine_angle = v;
}

void CONE::set_cosine_angle(double v) {
    backup();
    def_.cosine_angle = v;
}

CONE::CONE(position const &centre, unit_vector const &axis, vector const &major_axis, double radius_ratio,
           double sine_angle, double cosine_angle)
    : def_(ellipse(centre, axis, major_axis, radius_ratio), sine_angle, cosine_angle) {
    double const r = sqrt(sine_angle * sine_angle + cosine_angle * cosine_angle);
    if (r > resnor) {
        def_.sine_angle = sine_angle / r;
        def_.cosine_angle = cosine_angle / r;
    } else {
        def_.sine_angle = 0.0;
        def_.cosine_angle = 0.0;
    }
}

void CONE::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Surface type", "cone", fp);
    debug_field("Root point", def_.base.centre, fp);
    debug_field("Direction", def_.base.normal, fp);
    debug_field("Major axis", def_.base.major_axis, fp);
    debug_real("Radius ratio", def_.base.radius_ratio, fp);
    debug_title("Angle ratios", fp);
    debug_real(def_.sine_angle, fp);
    obri_fprintf(fp, ", ");
    debug_real(def_.cosine_angle, fp);
    obri_fprintf(fp, "\n");
}
