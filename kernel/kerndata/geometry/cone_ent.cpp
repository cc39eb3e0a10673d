#include "kernel/kerndata/geometry/cone_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include <math.h>

#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF_LISTS(CONE, SURFACE, "cone", "cone", "SURFACE")
SURFACE_ENTITY_DEF(CONE, cone)
GEOMETRY_ENTITY_RECORD(CONE, SURFACE, "cone")

void CONE::set_root_point(position const &v) { backed_up_set(this, def_.base.centre, v); }

void CONE::set_direction(unit_vector const &v) { backed_up_set(this, def_.base.normal, v); }

void CONE::set_major_axis(vector const &v) { backed_up_set(this, def_.base.major_axis, v); }

void CONE::set_radius_ratio(double v) { backed_up_set(this, def_.base.radius_ratio, v); }

void CONE::set_sine_angle(double v) { backed_up_set(this, def_.sine_angle, v); }

void CONE::set_cosine_angle(double v) { backed_up_set(this, def_.cosine_angle, v); }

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
