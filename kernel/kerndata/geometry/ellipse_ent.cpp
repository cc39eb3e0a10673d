/*
 * Fills in ELLIPSE from the shared curve-entity macros, which supply copying, saving,
 * transforming, boxing and debug text around def_. Only the four-value constructor and the setters
 * are written out here.
 */
#include "kernel/kerndata/geometry/ellipse_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(ELLIPSE, CURVE, "ellipse", "ellipse", "CURVE")
CURVE_ENTITY_DEF(ELLIPSE, ellipse)
GEOMETRY_ENTITY_RECORD(ELLIPSE, CURVE, "ellipse")
CURVE_ENTITY_BOX(ELLIPSE)
GEOMETRY_ENTITY_DEBUG(ELLIPSE, CURVE, "Curve type")

ELLIPSE::ELLIPSE(position const &centre, unit_vector const &normal, vector const &major_axis, double radius_ratio) {
    def_.centre = centre;
    def_.normal = normal;
    def_.major_axis = major_axis;
    def_.radius_ratio = radius_ratio;
}

// The setters go through backed_up_set because a plain write to def_ would skip the backup.
void ELLIPSE::set_centre(position const &p) { backed_up_set(this, def_.centre, p); }

void ELLIPSE::set_normal(unit_vector const &n) { backed_up_set(this, def_.normal, n); }

void ELLIPSE::set_major_axis(vector const &v) { backed_up_set(this, def_.major_axis, v); }

void ELLIPSE::set_radius_ratio(double r) { backed_up_set(this, def_.radius_ratio, r); }
