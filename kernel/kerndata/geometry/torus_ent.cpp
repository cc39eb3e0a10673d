/*
 * Boxes a torus, or the face lying on it, and supplies the entity's setters and debug print.
 * Without the option or a point-in-loop function, make_box returns a cube sized from the radii
 * alone. Otherwise it starts from the loops' box, collects the points where the surface can reach
 * farthest along x, y and z, and adds those inside the face. The sign and relative size of the
 * radii steer each of these steps.
 */
#include "kernel/kerndata/geometry/torus_ent.h"

#include <math.h>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kerndata/geometry/geometry_options.h"
#include "kernel/kerngeom/curve/curve_extremum.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF_LISTS(TORUS, SURFACE, "torus", "torus", "SURFACE")
SURFACE_ENTITY_DEF(TORUS, torus)
GEOMETRY_ENTITY_RECORD(TORUS, SURFACE, "torus")

void TORUS::set_centre(position const &v) { backed_up_set(this, def_.centre, v); }

void TORUS::set_normal(unit_vector const &v) { backed_up_set(this, def_.normal, v); }

// No range is checked here; make_box handles negative, zero and small values separately.
void TORUS::set_major_radius(double v) { backed_up_set(this, def_.major_radius, v); }

void TORUS::set_minor_radius(double v) { backed_up_set(this, def_.minor_radius, v); }

TORUS::TORUS(position const &centre, unit_vector const &normal, double major_radius, double minor_radius)
    : def_(centre, normal, major_radius, minor_radius) {}

box TORUS::make_box(LOOP *loop) const {
    bool const trace = torus_module_header.level >= DEBUG_DETAILS && debug_file_ptr;
    if (trace)
        obri_fprintf(debug_file_ptr, "Boxing TORUS %p\n", (void const *)this);
    double const R = def_.major_radius;
    double const r = def_.minor_radius;
    double const ar = fabs(r);
    position const &c = def_.centre;
    pt_srf_loop_function inside = get_pt_srf_loop_cb();
    if (!tight_torus_box_option.on() || inside == nullptr) {
        // With R 5 and r 2 the reach is 7; with R -3 and r 5 the apexes, at sqrt(25 - 9) = 4 from
        // the centre, lie farthest out.
        double const h = R >= 0.0 ? R + ar : sqrt(r * r - R * R);
        return box(c - vector(h, h, h), c + vector(h, h, h));
    }
    box b = loop_chain_box(loop);
    if (trace) {
        obri_fprintf(debug_file_ptr, "\tloop box:\n\t\t");
        b.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    vector u = vector(0, 1, 0) * def_.normal;
    // A normal within 30 degrees of y makes this product shorter than 0.5, so x is crossed with it
    // instead.
    if (u.len() < 0.5)
        u = vector(1, 0, 0) * def_.normal;
    unit_vector const un(u.x(), u.y(), u.z());
    ellipse const spine(c, def_.normal, R * un, 1.0, 0.0);

    // Besides the spine's extremes, the apexes of a torus whose tube reaches the axis: a lemon's
    // ends along the axis, and the points where any face round them may reach farthest.
    position candidates[8];
    int n = 0;
    unit_vector const axes[3] = {unit_vector(1, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1)};
    for (unit_vector const &d : axes) {
        curve_extremum *list = spine.find_extrema(d);
        if (list == nullptr && R > 0.0) {
            // The whole spine lies equally far along this axis, so one of its points stands for
            // all.
            position const P = c + spine.major_axis;
            candidates[n++] = P - ar * d;
            candidates[n++] = P + ar * d;
        } else if (list == nullptr && R == 0.0 && (d * def_.normal).len() >= resnor) {
            // A spindle (a sphere) has no spine to turn.
            for (double sign : {-1.0, 1.0}) {
                position const p = c + (sign * ar) * d;
                if (def_.test_point(p))
                    candidates[n++] = p;
            }
        }
        while (list) {
            curve_extremum *next = list->next;
            // With R 5 and r 2 the maximum gives 5 + 2 = 7. With R -1 and r 3 the sides swap: the
            // maximum gives 1 - 3 = -2 and the minimum -1 + 3 = 2.
            vector offset = ar * d;
            if (R < 0.0)
                offset = -offset;
            if (list->type == extremum_minimum)
                offset = -offset;
            position const p = spine.eval_position((double)list->param) + offset;
            // When the tube reaches the axis, an extreme may miss the surface, so test_point
            // decides. Stopping at 6 keeps two slots for the apexes.
            if ((R >= ar || def_.test_point(p)) && n < 6)
                candidates[n++] = p;
            delete list;
            list = next;
        }
    }
    if (R < ar && R > -ar) {
        double const h = sqrt(ar * ar - R * R);
        candidates[n++] = c - h * def_.normal;
        candidates[n++] = c + h * def_.normal;
    }

    // The face test gets a copy turned to the face's side, leaving def_ unchanged.
    torus copy(def_);
    if (loop && loop_face_reversed(loop))
        copy.negate();
    for (int i = 0; i < n; ++i) {
        position const &p = candidates[i];
        if (trace) {
            obri_fprintf(debug_file_ptr, "\ttest extremum ");
            p.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        // A point already in the box cannot enlarge it, so the face test is skipped.
        if (BOX_clash(b, p, 0.0)) {
            if (trace)
                obri_fprintf(debug_file_ptr, "\t\talready in box\n");
            continue;
        }
        if (loop == nullptr || inside(p, loop, NULL_REF, &copy, 1, NULL_REF) == point_face_inside) {
            if (trace && loop)
                obri_fprintf(debug_file_ptr, "\t\tinside face - add to box\n");
            b |= box(p);
        }
    }
    return b;
}

void TORUS::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Surface type", "torus", fp);
    debug_field("Centre", def_.centre, fp);
    debug_field("Normal", def_.normal, fp);
    debug_real("Major radius", def_.major_radius, fp);
    debug_real("Minor radius", def_.minor_radius, fp);
}
