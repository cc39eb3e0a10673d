/*
 * Decides whether a point of a sphere or torus face lies inside a loop by cutting the loop along a
 * circle of the surface and reading the containment stored on a neighbouring crossing. A
 * registered calculator enters through placed_entry, which places and negates a copy of the
 * surface for the worker. The worker picks a near point on the loop, builds the circle and an
 * oriented cutting surface through it, and has int_loop_surf fill a path_crossings. The records
 * are then read relative to the test point's parameter t. A point on the loop gives boundary, and
 * a path without a usable containment gives unknown.
 */
#include "intersct/kerndata/ptinface/sphere_torus_loops.h"

#include <math.h>

#include <memory>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing() { return ptinface_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

// The crossings of one path, freed with it.
struct path_crossings {
    ff_header header;
    surf_surf_int *path = nullptr;
    // The path stays null until a worker has made its circle, and deleting null does nothing, so
    // an early way out needs no special case.
    ~path_crossings() {
        delete_ff_int_list(header.ff_list);
        delete path;
    }
};

void trace_args(position const &point, LOOP *loop, transf const &tr, char const *label, surface const &s,
                int multi_loop) {
    if (!tracing())
        return;
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "test_point: ");
    point.debug(fp);
    debug_newline(fp);
    obri_fprintf(fp, "test_loop: ");
    debug_pointer(loop, fp);
    debug_newline(fp);
    obri_fprintf(fp, "loop_trans: %s\n", is_null_ref(tr) || tr.identity() ? "identity" : "given");
    obri_fprintf(fp, "%s: ", label);
    s.debug("", fp);
    debug_newline(fp);
    obri_fprintf(fp, "multi_loop: %d\n", multi_loop);
}

void trace_record(char const *what, face_face_int const *f) {
    if (!tracing())
        return;
    obri_fprintf(debug_file_ptr, "%s: ", what);
    if (f == nullptr) {
        obri_fprintf(debug_file_ptr, "none\n");
        return;
    }
    obri_fprintf(debug_file_ptr, "param %g before %d after %d at ", f->param, f->before_cont, f->after_cont);
    f->int_point.debug(debug_file_ptr);
    debug_newline(debug_file_ptr);
}

// Guards coedge_mid_pos in the torus worker: a null coedge, a missing edge or an edge without a
// curve cannot supply a near point.
bool has_curve(COEDGE const *c) { return c && c->edge() && c->edge()->geometry(); }

position start_vertex_pos(COEDGE *c, transf const &tr) { return c->start()->geometry()->coords() * tr; }

// A crossing at the test point puts it on the loop, whatever its place in the list: on a
// closed circle the crossing there may carry the parameter a whole turn on.
bool crossing_at(face_face_int const *list, position const &point) {
    for (face_face_int const *f = list; f; f = f->next)
        if ((f->int_point - point).len() < resabs)
            return true;
    return false;
}

// Codes other than in and out become unknown; the callers have by then tested for a point on the
// loop with crossing_at.
point_face_containment from_cont(int k) {
    switch (k) {
    case cont_in:
        return point_face_inside;
    case cont_out:
        return point_face_outside;
    default:
        return point_face_unknown;
    }
}

// Both workers take the surface placed and negated; the registry hands them the face's own.
template <class S, point_face_containment (*worker)(position const &, LOOP *, transf const &, S const &, int)>
point_face_containment placed_entry(position const &point, par_pos const &, LOOP *loop, transf const &tr,
                                    int reversed, surface const &surf, int multi_loop) {
    // Placing and negating change a surface in place, so both are done on a copy and the face's
    // own surface stays as it was.
    std::unique_ptr<surface> copy(surf.make_copy());
    if (!is_null_ref(tr))
        *copy *= tr;
    if (reversed)
        copy->negate();
    return worker(point, loop, tr, static_cast<S const &>(*copy), multi_loop);
}

// The number and the template's surface type must agree, because placed_entry casts the surface to
// S without checking it.
ptinface_calculator const sphere_calculator(3, placed_entry<sphere, point_in_sphere_loop>);
ptinface_calculator const torus_calculator(4, placed_entry<torus, point_in_torus_loop>);

}  // namespace

// Does nothing when called. A reference to it makes a linker take this object file from a static
// library, and the two calculators above come with it.
void sphere_torus_loops_anchor() {}

point_face_containment point_in_sphere_loop(position const &point, LOOP *loop, transf const &tr, sphere const &sph,
                                            int multi_loop) {
    trace_args(point, loop, tr, "sph", sph, multi_loop);
    if (loop == nullptr)
        return point_face_inside;
    position near_point = start_vertex_pos(loop->start(), tr);
    double nearest = (near_point - point).len();
    // The near point comes from the given loop alone, whatever multi_loop says; the other loops
    // enter later through int_loop_surf.
    for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
        position const v = start_vertex_pos(w.current(), tr);
        double const d = (v - point).len();
        if (d < nearest) {
            nearest = d;
            near_point = v;
        }
    }
    if (nearest < resabs)
        return point_face_boundary;

    // u points from the centre to the test point, and m is square to u and to the near point. The
    // circle with normal n therefore leaves the test point towards the near point by the shorter
    // arc: with u = (1, 0, 0) and the near point along (0, 1, 0), n is (0, 0, 1) and travel starts
    // towards (0, 1, 0).
    position const Q = sph.centre;
    unit_vector const u = normalise(point - Q);
    vector m = u * (near_point - Q);
    // At the antipode (or straight above the centre) any great circle through the point will do.
    if (m.len() < resabs) {
        // The length of u * x is the sine of the angle between them, so below 0.5 the point lies
        // close to the x axis and the y axis is sure to give a long product. For u = (0.9, 0.436,
        // 0) the first product has length 0.436 and the second 0.9.
        m = u * vector(1, 0, 0);
        if (m.len() < 0.5)
            m = u * vector(0, 1, 0);
    }
    unit_vector const n = normalise(m);
    path_crossings run;
    // The record first: the curve made in its new-expression is freed with it if a raise comes
    // between.
    run.path = new surf_surf_int(new ellipse(Q, n, u * fabs(sph.radius), 1.0), nullptr, nullptr, nullptr);
    ellipse const *circle = static_cast<ellipse const *>(run.path->int_curve);
    // The cut's normal has to point along the direction of travel crossed with the surface normal:
    // -n on a sphere that is not hollow, n on a hollow one. The torus cuts keep the same rule.
    plane cut(Q, n);
    if (!sph.hollow())
        cut.negate();
    box const region = circle->bound(point, near_point);
    int_loop_surf(loop, tr, cut, run.path, &run.header, region, multi_loop);

    double const t = circle->param(point);
    face_face_int *decider = run.header.ff_list;
    // The first record strictly beyond t decides; if there is none, the circle is closed and the
    // search wraps to the start of the list. With t = 2 and records at 0.5 and 1.5, the one at 0.5
    // decides.
    while (decider && !(decider->param > t))
        decider = decider->next;
    if (decider == nullptr)
        decider = run.header.ff_list;
    trace_record("deciding", decider);
    if (decider == nullptr)
        return point_face_unknown;
    if (crossing_at(run.header.ff_list, point))
        return point_face_boundary;
    return from_cont(decider->before_cont);
}

point_face_containment point_in_torus_loop(position const &point, LOOP *loop, transf const &tr, torus const &tor,
                                           int multi_loop) {
    trace_args(point, loop, tr, "tor", tor, multi_loop);
    position const Q = tor.centre;
    unit_vector const A = tor.normal;
    // The part of a point's offset from the centre that is square to the axis; its length is the
    // distance from the axis.
    auto radial = [&](position const &p) {
        vector const rel = p - Q;
        return rel - A * (rel % A);
    };
    int const loops = multi_loop ? reachable_loops(loop) : (loop ? 1 : 0);

    // Near point: the nearest start vertex off the axis, else a first coedge's mid-point.
    bool found = false;
    position near_point;
    double nearest = 0.0;
    LOOP *l = loop;
    // The search ends with the first loop that has a vertex off the axis, so "nearest" is measured
    // within that loop. Vertices on the axis are passed over because the tube circle below needs a
    // direction away from the axis.
    for (int k = 0; l && k < loops && !found; ++k, l = l->next())
        for (coedge_walk w(l->start()); !w.done(); w.advance()) {
            position const v = start_vertex_pos(w.current(), tr);
            if (radial(v).len() < resabs)
                continue;
            double const d = (v - point).len();
            if (!found || d < nearest) {
                found = true;
                nearest = d;
                near_point = v;
            }
        }
    l = loop;
    for (int k = 0; l && k < loops && !found; ++k, l = l->next())
        if (has_curve(l->start())) {
            found = true;
            near_point = coedge_mid_pos(l->start(), tr);
        }
    if (!found)
        return point_face_inside;
    if ((near_point - point).len() < resabs)
        return point_face_boundary;

    vector const v = point - Q;
    double const h = v % A;
    vector const w = v - A * h;
    int const hollow = tor.hollow();

    path_crossings run;
    double t = 0.0;
    bool closed = true;
    // A point on the axis has no circle about it, since w would be a major axis of no length; the
    // tube circle is then tried at once.
    if (w.len() > resabs) {
        if (tracing())
            obri_fprintf(debug_file_ptr, "testing great circle\n");
        ellipse *great = new ellipse(Q + A * h, A, w, 1.0);
        run.path = new surf_surf_int(great, nullptr, nullptr, nullptr);
        t = great->param(point);
        box const region = great->bound(point, point);
        // Measured from the centre of the tube's section, the point sits at (e, h). Where e
        // dominates, a plane square to the axis cuts the tube steeply; near the top or bottom that
        // plane would be almost tangent, so a cylinder about the axis is used. With radii 10 and
        // 2, distance 12 at height 0 gives e = 2, h = 0 and the plane; distance 10 at height 2
        // gives e = 0, h = 2 and the cylinder.
        double const e = w.len() - tor.major_radius;
        std::unique_ptr<surface> cut;
        if (fabs(e) >= fabs(h)) {
            cut.reset(new plane(great->centre, A));
            // The surface normal points away from the axis on the outer half and towards it on the
            // inner half, so the plane is negated on one of them only; hollow exchanges the two.
            if ((e < 0.0) == (hollow != 0))
                cut->negate();
        } else {
            cut.reset(new cone(*great, 0.0, 1.0));
            // Likewise the cylinder keeps its outward normal on the upper half and is negated on
            // the lower, the other way round when hollow.
            if ((h >= 0.0) == (hollow != 0))
                cut->negate();
        }
        int_loop_surf(loop, tr, *cut, run.path, &run.header, region, multi_loop);
    }
    if (run.header.ff_list == nullptr) {
        if (tracing())
            obri_fprintf(debug_file_ptr, "testing minor circle\n");
        delete run.path;
        // Cleared at once, so that path_crossings does not delete the old path again if something
        // below raises.
        run.path = nullptr;
        unit_vector const u = normalise(radial(near_point));
        unit_vector const n = normalise(A * u);
        ellipse *minor = new ellipse(Q + u * tor.major_radius, n, u * tor.minor_radius, 1.0);
        // The test point turned about the axis into the near point's half plane, keeping its
        // height and distance from the axis. About the z axis at the origin, (0, 12, 0) with a
        // near point at (8, 0, 0) becomes (12, 0, 0).
        position const turned = Q + A * h + u * w.len();
        t = minor->param(turned);
        box region;
        if (tor.doughnut()) {
            run.path = new surf_surf_int(minor, nullptr, nullptr, nullptr);
            region = minor->bound(turned, near_point);
        } else {
            // This torus meets its own axis, so its section is an arc between two apexes and the
            // path runs from top to bottom instead of closing.
            double const d = tor.apex_dist();
            position const top = Q + A * d, bottom = Q - A * d;
            run.path = new surf_surf_int(minor, nullptr, new surf_surf_term(top), new surf_surf_term(bottom));
            // The arc starts at the top, so t must not lie before it: with the top at 4.19 and the
            // point at 0, t becomes 6.28. The resnor margin leaves a point at the top itself
            // unshifted.
            if (minor->param(top) - resnor > t)
                t += minor->param_period();
            closed = false;
            region = minor->bound(top, bottom);
        }
        plane cut(minor->centre, n);
        if (!hollow)
            cut.negate();
        int_loop_surf(loop, tr, cut, run.path, &run.header, region, multi_loop);
    }

    return torus_neighbour_rule(run.header.ff_list, t, closed, point);
}

point_face_containment torus_neighbour_rule(face_face_int const *list, double t, int closed, position const &point) {
    face_face_int const *previous = nullptr, *next = list;
    // Leaves next at the first record strictly after t and previous at the one before it. With
    // records at 1 and 2 and t = 1.5, the containment before the record at 2 is asked first.
    while (next && !(next->param > t)) {
        previous = next;
        next = next->next;
    }
    if (next == nullptr && closed) {
        next = list;
        previous = nullptr;
    }
    trace_record("next", next);
    trace_record("previous", previous);
    if (crossing_at(list, point))
        return point_face_boundary;
    // On an open arc next may be null, and then the containment after the last record decides. An
    // empty list leaves k unknown.
    int k = cont_unknown;
    if (next && next->before_cont != cont_unknown)
        k = next->before_cont;
    else if (previous)
        k = previous->after_cont;
    return from_cont(k);
}
