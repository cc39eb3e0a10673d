/*
 * Adds up a spline face's area and its first and second moments as signed integrals along the
 * boundary in the parameter plane. The static entry object leads to spline_face_area_prop, which
 * takes the coedges of each loop in order and hands one spline_loop_walk from coedge to coedge.
 * Coedges, pole bridges and loop closures all go through area_simpson, whose integrand
 * pt_on_spline_area runs an inner rule along u over spline_area_element. A face without loops
 * skips this and is integrated over the whole parameter box.
 */
#include "intersct/kernbody/faceprop/spline_area.h"

#include <math.h>

#include <algorithm>
#include <memory>

#include "intersct/kernbody/faceprop/facearea_calculator.h"
#include "intersct/kernbody/faceprop/faceprop_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

bool tracing(int level) { return faceprop_module_header.level >= (unsigned)level && debug_file_ptr; }

area_property registered_spline_area(FACE *face, surface const &surf, double tol, double &achieved,
                                     position &origin, unit_vector &e1, unit_vector &e2) {
    return spline_face_area_prop(face, surf, tol, achieved, origin, e1, e2);
}

facearea_calculator const spline_area_entry(10, registered_spline_area);

// The coedge integral, with the bridge at a pole before it; errors go into error.
area_property spline_coedge_area(COEDGE *coedge, bool first_in_loop, surface const &surf, spline_loop_walk &walk,
                                 double tol, double &error) {
    // walk carries the parameter end point from one coedge to the next, so coedges must arrive
    // here in loop order.
    spline_coedge_path const path = spline_path(coedge, first_in_loop, surf, walk, AREA_UNDEF_COEDGE_GEOM,
                                                tracing(DEBUG_ALL) ? "spline_coedge_area" : nullptr);
    area_property sum;
    if (path.bridged) {
        double bridge_error = 0;
        // A bridge has no space curve: NULL_REF takes its place and the pcurve alone carries the
        // path.
        sum += area_simpson(NULL_REF, path.bridge, path.bridge_range, surf, pt_on_spline_area, tol, bridge_error);
        error += bridge_error;
    }
    double coedge_error = 0;
    sum += area_simpson(*path.cu, path.pc, path.range, surf, pt_on_spline_area, tol, coedge_error);
    error += coedge_error;
    return sum;
}

// A face without loops is the whole of its surface: the area element over the whole parameter
// box, until two rules agree within tol.
area_property whole_surface_area(surface const &surf, double tol, double &error) {
    auto element = [&](double u, double v) { return spline_area_element(u, v, surf); };
    auto settled = [&](area_property &now, area_property const &before) {
        // Halving the step cuts Simpson's error about sixteenfold, so the remaining error is a
        // fifteenth of the change: areas 10.00 and then 10.15 give 0.01. The value is overwritten
        // at each test, so the caller gets the last one.
        error = fabs(now.area() - before.area()) / 15;
        now.set_zeroth_error(error);
        return error < tol;
    };
    return whole_box_simpson<area_property>(surf, element, settled);
}

}  // namespace

void spline_area_anchor() {}

area_property spline_area_element(double u, double v, surface const &surf) {
    position X;
    vector d[2];
    surf.eval(par_pos(u, v), X, d);
    // The length of the cross product of the two partials is the area per unit of du dv: partials
    // of lengths 2 and 3 at right angles give 6.
    double const dA = (d[0] * d[1]).len();
    vector const r = X - position(0, 0, 0);
    vector const m1 = dA * r;
    symtensor const m2 = dA * outer(r);
    return area_property(dA, &m1, &m2);
}

area_property pt_on_spline_area(position const &P, vector const &Pd, par_pos const &uv_p, surface const &surf,
                                range_pos where, double tol, void const *) {
    area_property S;
    auto settled = [&](area_property &now, area_property const &before) {
        // The divisor here is 7, so a change from 2.00 to 2.07 counts as an error of 0.01. Only
        // the area decides when to stop; the moment errors are recorded but hold nothing back.
        double const ea = fabs(now.area() - before.area()) / 7;
        now.set_zeroth_error(ea);
        now.set_first_error((now.first_moment() - before.first_moment()).len() / 7);
        symtensor const d2 = now.second_moment() - before.second_moment();
        now.set_second_error(std::max(d2.diagonal().len(), d2.off_diagonal().len()) / 7);
        return ea < tol;
    };
    auto unsettled = [] {
        if (tracing(DEBUG_DETAILS - 1))
            obri_fprintf(debug_file_ptr, "####warning: pt_on_spline - requested accuracy not achieved\n");
    };
    if (!u_line_simpson(
            S, P, Pd, uv_p, surf, where, [&](double u, double v) { return spline_area_element(u, v, surf); },
            settled, unsettled))
        return S;
    // The area element is a length and has no sign, so on a left-handed parametrisation the sign
    // of the boundary integral has to be turned here.
    if (surf.left_handed_uv())
        S = -S;
    return S;
}

// Each bridge, coedge and closure is given the full tol, and their errors are added. Three pieces
// with error 0.001 each report 0.003, so achieved may exceed tol.
area_property spline_face_area_prop(FACE *face, surface const &surf, double tol, double &achieved,
                                    position &origin, unit_vector &e1, unit_vector &e2) {
    spline_loop_walk walk{position(0, 0, 0), par_pos(0, 0)};
    area_property sum;
    double error = 0;
    if (face->loop() == nullptr)
        sum = whole_surface_area(surf, tol, error);
    for (LOOP *loop = face->loop(); loop; loop = loop->next()) {
        COEDGE *first = loop->start();
        bool first_seen = false;
        COEDGE *c = first;
        while (c) {
            // A coedge without edge geometry adds nothing and does not count as the first of its
            // loop.
            if (c->edge() && c->edge()->geometry()) {
                sum += spline_coedge_area(c, !first_seen, surf, walk, tol, error);
                first_seen = true;
            }
            c = c->next();
            if (c == first)
                break;
        }
        pcurve line;
        interval range;
        if (spline_loop_closure(surf, walk, line, range)) {
            double closure_error = 0;
            sum += area_simpson(NULL_REF, line, range, surf, pt_on_spline_area, tol, closure_error);
            error += closure_error;
        }
        // The carried end point belongs to the loop just finished; the next loop must not be
        // joined to it.
        walk.started = false;
    }
    // The output arguments may be null references, so each is tested before it is written.
    if (!is_null_ref(achieved))
        achieved = error;
    if (!is_null_ref(origin))
        origin = position(0, 0, 0);
    if (!is_null_ref(e1))
        e1 = x_axis;
    if (!is_null_ref(e2))
        e2 = y_axis;
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "\tspline face area: ");
        sum.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}
