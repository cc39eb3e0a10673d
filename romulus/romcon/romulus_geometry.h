#pragma once
// Track and surface equations of a transmit file as kernel geometry: lengths times the
// reading's scale, intersection tracks through the intersector and a help point.

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class curve;
class surface;
class CURVE;
class SURFACE;
class INTCURVE;

// The equation buffer's size.
constexpr int ROM_MAX_EQ = 100;

int rom_is_zero(unit_vector const &u);
// Circle (2) or ellipse (3) into the conic layout, count 10; other types are only scaled.
void calc_obri_curve_eq(int type, double *eq, int &count);
// Cylinder (2) or cone (3) into the cone layout, count 12.
void calc_obri_surface_eq(int type, double *eq, int &count);
// The intersection curve of the two surfaces through the help point (the caller's), null when
// none of several passes through it; ROM_BAD_INT when they do not meet. region may be null.
curve *get_intersection_curve_on_help_point(position const &help, surface const &first, surface const &second,
                                            box const *region);
// A new INTCURVE on the curve's intersection curve limited to the range; ROM_NULL_INTCUR.
CURVE *restricted_intcurve(INTCURVE *curve, interval &range);

struct rom_surface_counts {
    int plane, cylinder, cone, sphere, torus;
};

// The surface of an SF record. An unknown or unusable equation warns ROM_BAD_SURF and gives a
// bare SURFACE when bare is set, else null. counts may be null (nothing counted).
SURFACE *rom_make_surface(int recno, double *eq, rom_surface_counts *counts, bool bare);
// The curve of a TR record; bare CURVEs go on the lose list too.
CURVE *rom_make_curve(int recno, double *eq, box const *region, ENTITY_LIST &lose);
