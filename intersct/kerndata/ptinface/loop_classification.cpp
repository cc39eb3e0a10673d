/*
 * Classifies a loop by asking what lies beyond it. On planes and splines a point outside the
 * loop's extent is tested against the loop; on cones and tori a path is fired along the surface
 * and the containments around its crossings are compared; a sphere gets a fixed answer. The entry
 * point makes a copy of the face's surface turned to the face's sense, screens out loops the rules
 * cannot start from, picks the rule by surface type and traces the result.
 */
#include "intersct/kerndata/ptinface/loop_classification.h"

#include <math.h>

#include <memory>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kerndata/ptinface/plane_cone_loops.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "intersct/kerndata/ptinface/spline_loops.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing() { return ptinface_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

// The crossings of one path, freed with it.
struct path_crossings {
    ff_header header;
    surf_surf_int *path = nullptr;
    ~path_crossings() {
        delete_ff_int_list(header.ff_list);
        delete path;
    }
};

// Replaces the regions the constructor derives from the kind, for rules that learn the regions
// without a kind or beyond it.
loop_class_data with_regions(loop_type kind, loop_region interior, loop_region exterior) {
    loop_class_data d(kind);
    d.interior = interior;
    d.exterior = exterior;
    return d;
}

void trace_result(LOOP *loop, loop_class_data const &d) {
    if (!tracing())
        return;
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "classify_loop_box: loop ");
    debug_pointer(loop, fp);
    obri_fprintf(fp, " is %s%s, interior %s, exterior %s", d.parametric ? "parametric " : "", loop_type_name(d.kind),
                 loop_region_name(d.interior), loop_region_name(d.exterior));
    if (d.kind == loop_separation) {
        obri_fprintf(fp, ", direction ");
        d.direction.debug(fp);
    }
    if (d.parametric)
        obri_fprintf(fp, ", bounds u %g to %g, v %g to %g", d.par_bounds.low().u, d.par_bounds.high().u,
                     d.par_bounds.low().v, d.par_bounds.high().v);
    debug_newline(fp);
}

// Whether the neighbouring containments along a closed path disagree; with skip_on a
// containment on the loop counts as agreeing with anything.
bool inconsistent(face_face_int const *list, bool skip_on) {
    // The containment after one record and the one before the next describe the same stretch, so
    // they should match. The path is closed, so the last record is also compared with the first. A
    // single record going from in to out compares out with in and counts as a disagreement.
    auto differ = [&](int after, int before) {
        if (skip_on && (after == cont_on || before == cont_on))
            return false;
        return after != before;
    };
    face_face_int const *last = list;
    for (face_face_int const *f = list; f && f->next; f = f->next) {
        if (differ(f->after_cont, f->next->before_cont))
            return true;
        last = f->next;
    }
    return list && differ(last->after_cont, list->before_cont);
}

}  // namespace

loop_class_data classify_plane_loop(LOOP *loop, surface const &surf) {
    plane const &pla = static_cast<plane const &>(surf);
    // The cross product lies in the plane. A length under 0.25 means the normal is almost along x,
    // and then y gives a well-sized direction.
    vector u = pla.normal * vector(1, 0, 0);
    if (u.len() < 0.25)
        u = pla.normal * vector(0, 1, 0);
    unit_vector const dir = normalise(u);
    interval const I = get_loop_box(loop) % dir;
    vector const R = pla.root_point - position(0, 0, 0);
    // Places T in the plane one unit past the loop's box along dir. With the box reaching 7 and
    // the root point at 3, the step is 8 - 3 = 5. Nothing of the loop is out there, so outside
    // means a periphery and inside means a hole.
    position const T = pla.root_point + dir * ((I.end_pt() + 1.0) - R % dir);
    switch (point_in_plane_loop(T, loop, NULL_REF, pla, 0)) {
    case point_face_outside:
        return loop_class_data(loop_periphery);
    case point_face_inside:
        return loop_class_data(loop_hole);
    default:
        return loop_class_data(loop_unknown);
    }
}

loop_class_data classify_cone_loop(LOOP *loop, surface const &surf) {
    cone const &con = static_cast<cone const &>(surf);
    position const Q = con.base.centre;
    unit_vector const A = con.base.normal;
    position const P0 = coedge_mid_pos(loop->start());
    position const B = con.base.eval_position(con.base.param(P0));
    // The direction of the generator through P0: B is the base point at the same angle, and the
    // sine tilts the axis towards or away from it. On a cylinder the sine is 0 and G is parallel
    // to A.
    unit_vector const G =
        normalise(A * (con.base.major_axis.len() * con.cosine_angle) + (B - Q) * con.sine_angle);
    path_crossings run;
    run.path = new surf_surf_int(new straight(P0, G, 1.0), nullptr, nullptr, nullptr);
    plane const cut(P0, normalise(A * (P0 - Q)));
    box const loop_box = get_loop_box(loop);
    interval I = loop_box % G;
    // Makes the extent relative to P0, where the path has parameter 0: a box from 2 to 9 along G
    // with P0 at 4 becomes -2 to 5.
    I -= (P0 - position(0, 0, 0)) % G;
    box const region = loop_box & box(P0 + G * I.start_pt(), P0 + G * I.end_pt());
    int_loop_surf(loop, NULL_REF, cut, run.path, &run.header, region, 0);
    face_face_int const *first = run.header.ff_list;
    if (first == nullptr)
        return loop_class_data(loop_unknown);
    face_face_int const *last = first;
    while (last->next)
        last = last->next;
    // These are the containments at the generator's two far ends. Equal ends mean the loop closes
    // without going round the axis; different ends mean it separates the surface into two parts.
    int const L = first->before_cont, H = last->after_cont;
    if (L == cont_on || H == cont_on)
        return loop_class_data(loop_unknown);
    if (L == H)
        return loop_class_data(L == cont_out ? loop_periphery : loop_hole);
    loop_class_data d = with_regions(loop_separation, region_unbounded, region_unbounded);
    // The direction has to point out of the face. If the low end is in, the way out is along G,
    // which is A when G agrees with A and -A otherwise; if the low end is out, both cases swap.
    d.direction = ((L == cont_in) != ((G % A) >= 0.0)) ? -A : A;
    return d;
}

loop_class_data classify_sphere_loop(LOOP *, surface const &) {
    // Both sides of a loop on a sphere are finite, so neither can be called the outer one and the
    // kind stays unknown.
    return with_regions(loop_unknown, region_bounded, region_bounded);
}

loop_class_data classify_torus_loop(LOOP *loop, surface const &surf) {
    torus const &tor = static_cast<torus const &>(surf);
    if (tor.degenerate())
        return with_regions(loop_unknown, region_bounded, region_bounded);
    position const Q = tor.centre;
    unit_vector const A = tor.normal;
    int const hollow = tor.hollow();
    position const P = loop->start()->edge()->start()->geometry()->coords();
    vector const v = P - Q;
    double const h = v % A;
    vector const w = v - A * h;
    // Here h is the height above the centre plane and e the radial offset from the major circle.
    // With radii 10 and 2, a vertex 11.2 from the axis at height 1.6 has e = 1.2.
    double const e = w.len() - tor.major_radius;

    bool bad = false;
    {
        ellipse const great(Q + A * h, A, w, 1.0);
        std::unique_ptr<surface> cut;
        // The cut must cross the torus steeply. Near the top, where h dominates, a plane square to
        // the axis would be almost tangent, so a cylinder is used; near the equators the plane is
        // the steep one. The sign tests keep the cut's side in line with the torus normal.
        if (fabs(e) >= fabs(h)) {
            cut.reset(new plane(great.centre, A));
            if ((e < 0.0) == (hollow != 0))
                cut->negate();
        } else {
            cut.reset(new cone(great, 0.0, 1.0));
            if ((h >= 0.0) == (hollow != 0))
                cut->negate();
        }
        path_crossings run;
        run.path = new surf_surf_int(new ellipse(great), nullptr, nullptr, nullptr);
        int_loop_surf(loop, NULL_REF, *cut, run.path, &run.header, great.bound(P, P), 0);
        // The circle passes through the loop's own start vertex, so at least that crossing is
        // expected. The same holds for the minor circle below.
        if (run.header.ff_list == nullptr)
            sys_error(RAYINFACE_NO_HIT);
        bad = inconsistent(run.header.ff_list, true);
    }
    if (bad)
        return with_regions(loop_unknown, region_multiple, region_multiple);

    unit_vector const u = normalise(w);
    unit_vector const n = normalise(A * u);
    ellipse const minor(Q + u * tor.major_radius, n, u * tor.minor_radius, 1.0);
    plane cut(minor.centre, n);
    if (!hollow)
        cut.negate();
    path_crossings run;
    run.path = new surf_surf_int(new ellipse(minor), nullptr, nullptr, nullptr);
    position const on_minor = minor.eval_position(0.0);
    int_loop_surf(loop, NULL_REF, cut, run.path, &run.header, minor.bound(on_minor, on_minor), 0);
    if (run.header.ff_list == nullptr)
        sys_error(RAYINFACE_NO_HIT);
    bad = inconsistent(run.header.ff_list, false);
    loop_region const r = bad ? region_multiple : region_bounded;
    return with_regions(loop_unknown, r, r);
}

loop_class_data classify_spline_loop(LOOP *loop, surface const &surf) {
    spline const &spl = static_cast<spline const &>(surf);
    if (spl.param_period_u() != 0.0 || spl.param_period_v() != 0.0)
        return loop_class_data(loop_unknown);
    // One unit below the start of the u range, so off the surface's own parameter area. A closed
    // direction has no such place, which is why periodic splines leave above.
    par_pos const outside(spl.param_range_u().start_pt() - 1.0, spl.param_range_v().start_pt());
    loop_type kind = loop_unknown;
    switch (point_in_spline_loop(outside, loop, NULL_REF, spl, 0)) {
    case point_face_outside:
        kind = loop_periphery;
        break;
    case point_face_inside:
        kind = loop_hole;
        break;
    default:
        return loop_class_data(loop_unknown);
    }
    loop_class_data d(kind);
    d.parametric = 1;
    bool any = false;
    for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
        COEDGE *c = w.current();
        EDGE *E = c->edge();
        if (E->geometry() == nullptr || c->geometry() == nullptr)
            continue;
        double const s = E->start_param(), f = E->end_param();
        // The pcurve of a reversed coedge runs on negated parameters: an edge from 2 to 5 is
        // bounded from -5 to -2.
        par_box const b = c->sense() == 0 ? c->geometry()->equation().bound(s, f)
                                          : c->geometry()->equation().bound(-f, -s);
        if (any)
            d.par_bounds |= b;
        else
            d.par_bounds = b;
        any = true;
    }
    return d;
}

loop_class_data classify_loop_box(LOOP *loop) {
    FACE *face = loop ? loop->face() : nullptr;
    if (face == nullptr || face->geometry() == nullptr)
        return loop_class_data(loop_unknown);
    std::unique_ptr<surface> surf(face->geometry()->trans_surface(NULL_REF, face->sense() != 0));
    int const type = surf->type();
    COEDGE *first = loop->start();
    // The cone and torus rules take their first point from the start coedge's edge. The plane rule
    // can do without curves, because its point test falls back to the start vertices.
    if (type != 1 && (first == nullptr || first->edge()->geometry() == nullptr))
        return loop_class_data(loop_unknown);
    loop_class_data d;
    // The rules cast the surface without checking, so each number must stay paired with the class
    // its rule casts to.
    switch (type) {
    case 1:
        d = classify_plane_loop(loop, *surf);
        break;
    case 2:
        d = classify_cone_loop(loop, *surf);
        break;
    case 3:
        d = classify_sphere_loop(loop, *surf);
        break;
    case 4:
        d = classify_torus_loop(loop, *surf);
        break;
    case 10:
        d = classify_spline_loop(loop, *surf);
        break;
    default:
        d = loop_class_data(loop_unknown);
        break;
    }
    trace_result(loop, d);
    return d;
}
