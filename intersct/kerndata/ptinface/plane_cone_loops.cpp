/*
 * Decides whether a point on a plane or cone is inside, outside or on the boundary of a loop. A
 * path is run over the surface from the point towards a near point of the loop, the crossings with
 * the loop are collected along it, and the containment just before the first one is that of the
 * point. Planes use a straight line; cones try the generator through the point first and then an
 * elliptical section. The calculators' entry functions prepare a private copy of the surface and
 * try a quick test before this full one.
 */
#include "intersct/kerndata/ptinface/plane_cone_loops.h"

#include <math.h>

#include <memory>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "intersct/kerndata/ptinface/quick_loops.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing() { return ptinface_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

transf const *as_pointer(transf const &tr) { return is_null_ref(tr) ? nullptr : &tr; }

// The crossings of one path, freed with it.
struct path_crossings {
    ff_header header;
    surf_surf_int *path = nullptr;
    ~path_crossings() {
        delete_ff_int_list(header.ff_list);
        delete path;
    }
    // The pointer is nulled because a replacement path may raise while it is being made; the
    // destructor would otherwise delete the old one twice.
    void clear_path() {
        delete path;
        path = nullptr;
    }
};

void trace_args(position const &point, position const *near, LOOP *loop, transf const &tr, char const *label,
                surface const &s, int multi_loop) {
    if (!tracing())
        return;
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "test_point: ");
    point.debug(fp);
    debug_newline(fp);
    if (near) {
        obri_fprintf(fp, "near_point: ");
        near->debug(fp);
        debug_newline(fp);
    }
    obri_fprintf(fp, "test_loop: ");
    debug_pointer(loop, fp);
    debug_newline(fp);
    obri_fprintf(fp, "loop_trans: %s\n", is_null_ref(tr) || tr.identity() ? "identity" : "given");
    obri_fprintf(fp, "%s: ", label);
    s.debug("", fp);
    debug_newline(fp);
    obri_fprintf(fp, "multi_loop: %d\n", multi_loop);
}

bool has_curve(COEDGE const *c) { return c && c->edge() && c->edge()->geometry(); }

// The path leaves the test point (its parameter 0) along a stretch of the boundary that began
// behind it: the point lies on an edge along the path whose vertex behind it is outside the
// search box, so the first record is at that vertex and knows nothing of the side before it.
bool starts_along_boundary(ff_header const &crossings) {
    face_face_int const *first = crossings.ff_list;
    face_face_int const *next = first ? first->next : nullptr;
    // Records at -3 and 5 that are both on the loop in between put parameter 0, the test point, on
    // an edge.
    return next && first->param < 0.0 && first->after_cont == cont_on && next->before_cont == cont_on &&
           next->param >= 0.0;
}

// The section ellipse runs along the boundary through its target: the crossings on either side
// of the target's parameter, taken round the period, hold the path on the loop there. Then the
// test point, within resabs of the target, lies on an edge the section follows (a circle edge at
// the near vertex's level), and the crossings know nothing of either side of it.
bool section_along_boundary(ff_header const &crossings, face_face_int const *behind,
                            face_face_int const *ahead) {
    face_face_int const *first = crossings.ff_list;
    if (first == nullptr)
        return false;
    // A null neighbour means the target lies before the first record or past the last one, and the
    // closed path supplies it from the other end. For records at 1 and 4 and a target at 5, behind
    // is the one at 4 and ahead wraps to the one at 1.
    if (behind == nullptr) {
        behind = first;
        while (behind->next)
            behind = behind->next;
    }
    if (ahead == nullptr)
        ahead = first;
    return behind->after_cont == cont_on && ahead->before_cont == cont_on;
}

position start_vertex_pos(COEDGE *c, transf const &tr) { return c->start()->geometry()->coords() * tr; }

// The loops the cone worker may search, in order: the given one, then the later ones of its
// face when multi_loop is set, bounded like a ring.
template <class F>
void for_loops(LOOP *loop, int multi_loop, F &&visit) {
    // The count stops a loop list that closes on itself; visit answers true to end the search
    // early.
    int const loops = multi_loop ? reachable_loops(loop) : 1;
    LOOP *l = loop;
    for (int n = 0; l && n < loops; ++n, l = l->next())
        if (visit(l))
            break;
}

point_face_containment plane_entry(position const &point, par_pos const &, LOOP *loop, transf const &tr,
                                   int reversed, surface const &surf, int multi_loop) {
    // Worked on as a copy, since the transform and the reversal must not touch the caller's
    // surface.
    plane pla(static_cast<plane const &>(surf));
    if (!is_null_ref(tr))
        pla *= tr;
    if (reversed)
        pla.negate();
    point_face_containment quick = point_face_unknown;
    // The quick test takes no transform, so it is tried just when none is given. Its answer counts
    // if it returns true; otherwise the full test runs.
    if (is_null_ref(tr) && quick_loops_enabled() && quick_plane_loop(point, loop, pla, multi_loop, quick))
        return quick;
    return point_in_plane_loop(point, loop, tr, pla, multi_loop);
}

point_face_containment cone_entry(position const &point, par_pos const &, LOOP *loop, transf const &tr,
                                  int reversed, surface const &surf, int multi_loop) {
    cone con(static_cast<cone const &>(surf));
    if (!is_null_ref(tr))
        con *= tr;
    if (reversed)
        con.negate();
    point_face_containment quick = point_face_unknown;
    // As for planes, but the quick test covers cylinders, so other cones go on to the full test.
    if (is_null_ref(tr) && quick_loops_enabled() && quick_cylinder_loop(point, loop, con, multi_loop, quick))
        return quick;
    return point_in_cone_loop(point, loop, tr, con, multi_loop);
}

// The numbers are the surface types that classify_loop_box also switches on, and each entry casts
// to the class of its own number.
ptinface_calculator const plane_calculator(1, plane_entry);
ptinface_calculator const cone_calculator(2, cone_entry);

}  // namespace

// Does nothing itself; a reference to it makes a linker take this object file from a library, and
// with it the two calculators above.
void plane_cone_loops_anchor() {}

point_face_containment first_crossing_rule(ff_header const &crossings, position const &point, bool ahead) {
    face_face_int const *first = crossings.ff_list;
    // Passed over only for a crossing ahead; with none the first one speaks, as it is.
    face_face_int const *next = first;
    // Skips crossings behind the start, unless one is at the point itself. Records at -4, -1 and 3
    // leave the one at 3 to decide. Comparing the parameter with resabs relies on the path being a
    // straight line of scale 1 rooted at the point, so that parameters are distances.
    while (ahead && next && next->param < -resabs && (next->int_point - point).len() >= resabs)
        next = next->next;
    if (next)
        first = next;
    if (first == nullptr)
        return point_face_unknown;
    // Checked before the containments, since a point on the crossing is on the boundary whatever
    // lies before it.
    if ((first->int_point - point).len() < resabs)
        return point_face_boundary;
    // No crossing lies between the point and this one, so the containment before it is the point's
    // own. A path that arrives along the loop gives unknown, and the callers then look for a
    // boundary stretch.
    switch (first->before_cont) {
    case cont_in:
        return point_face_inside;
    case cont_out:
        return point_face_outside;
    default:
        return point_face_unknown;
    }
}

// Intersects the parameter ranges in which the line is between the box's two faces on each axis,
// and answers the box spanned by the two end points. A line that misses the box, or that no axis
// limits, gets the whole box back.
box clip_straight_to_box(straight const &line, box const &b) {
    interval range = unbounded_interval();
    position const low = b.low(), high = b.high();
    double const scale = line.param_scale;
    for (int axis = 0; axis < 3; ++axis) {
        double const d = line.direction.component(axis) * scale;
        // The line hardly moves along this axis, so the axis sets no limit and the division below
        // would blow up.
        if (fabs(line.direction.component(axis)) <= resnor)
            continue;
        double const r = line.root_point.coordinate(axis);
        // With the root at 1, a box from 3 to 7 and a step of 2 per unit of parameter, the range
        // is 1 to 3.
        range &= interval((low.coordinate(axis) - r) / d, (high.coordinate(axis) - r) / d);
    }
    if (!range.finite() || range.empty())
        return b;
    return box(line.eval_position(range.start_pt()), line.eval_position(range.end_pt()));
}

point_face_containment pt_in_pl_lp(position const &point, position const &near_point, LOOP *loop,
                                   transf const &tr, plane const &pla, int multi_loop) {
    trace_args(point, &near_point, loop, tr, "pla", pla, multi_loop);
    vector const v = near_point - point;
    // The near point is on the loop, so coinciding with it means boundary. The test also keeps a
    // zero vector from being normalised.
    if (v.len() < resabs)
        return point_face_boundary;
    unit_vector const dir = normalise(v);
    path_crossings run;
    run.path = new surf_surf_int(new straight(point, dir, 1.0), nullptr, nullptr, nullptr);
    // The plane holds the path and stands square to the face's plane. The factor order makes
    // pla.normal crossed with the cut's normal point along v, so swapping the factors would turn
    // the cut's side round.
    plane const cut(point, normalise(v * pla.normal));
    int_loop_surf(loop, tr, cut, run.path, &run.header, box(point, near_point), multi_loop);
    point_face_containment const answer = first_crossing_rule(run.header, point, true);
    if (answer == point_face_unknown && starts_along_boundary(run.header))
        return point_face_boundary;
    return answer;
}

// Aims at the nearest edge middle, or at the nearest start vertex if no edge of the loop has a
// curve. The target is a point of the loop, so the path has something to meet.
point_face_containment point_in_plane_loop(position const &point, LOOP *loop, transf const &tr, plane const &pla,
                                           int multi_loop) {
    COEDGE *start = loop->start();
    bool mid_points = false;
    for (coedge_walk w(start); !w.done(); w.advance())
        if (has_curve(w.current())) {
            start = w.current();
            mid_points = true;
            break;
        }
    position near_point = mid_points ? edge_mid_pos(start->edge(), tr) : start_vertex_pos(start, tr);
    double nearest = (near_point - point).len();
    for (coedge_walk w(start); !w.done(); w.advance()) {
        COEDGE *c = w.current();
        // The start coedge has already set the first distance, and an edge without a curve has no
        // middle to offer.
        if (c == start || (mid_points && !has_curve(c)))
            continue;
        position const candidate = mid_points ? edge_mid_pos(c->edge(), tr) : start_vertex_pos(c, tr);
        double const d = (candidate - point).len();
        if (d < nearest) {
            nearest = d;
            near_point = candidate;
        }
    }
    return pt_in_pl_lp(point, near_point, loop, tr, pla, multi_loop);
}

// Runs in two phases. The first follows the generator from the point towards the near point's
// cross-section. If it meets nothing, the target there has the same containment as the point, and
// the second phase goes round the section from the target to the near point.
point_face_containment point_in_cone_loop(position const &point, LOOP *loop, transf const &tr, cone const &con,
                                          int multi_loop) {
    position const Q = con.base.centre;
    unit_vector const A = con.base.normal;
    // The part of p - Q square to the axis; its length is 0 at a cone's apex, which has no
    // direction around the axis.
    auto off_axis = [&](position const &p) {
        vector const rel = p - Q;
        return rel - A * (rel % A);
    };
    // Near point: the nearest start vertex off the axis, else a first coedge's mid-point.
    bool found = false;
    position near_point;
    double nearest = 0.0;
    for_loops(loop, multi_loop, [&](LOOP *l) {
        for (coedge_walk w(l->start()); !w.done(); w.advance()) {
            position const v = start_vertex_pos(w.current(), tr);
            if (off_axis(v).len() < resabs)
                continue;
            double const d = (v - point).len();
            if (!found || d < nearest) {
                found = true;
                nearest = d;
                near_point = v;
            }
        }
        // Stops after the first loop with a usable vertex, so the nearest one is chosen within
        // that loop and later loops are not compared.
        return found;
    });
    if (!found)
        for_loops(loop, multi_loop, [&](LOOP *l) {
            COEDGE *c = l->start();
            if (has_curve(c)) {
                found = true;
                near_point = coedge_mid_pos(c, tr);
            }
            return found;
        });
    trace_args(point, found ? &near_point : nullptr, loop, tr, "con", con, multi_loop);
    // The vertices are all on the axis and no start coedge has a curve, so there is no boundary to
    // cross.
    if (!found)
        return point_face_inside;
    if ((near_point - point).len() < resabs)
        return point_face_boundary;

    // The target on the test point's generator, at the near point's cross-section.
    bool const on_axis = off_axis(point).len() < resabs;
    std::unique_ptr<ellipse> section;
    position T;
    if (on_axis) {
        T = near_point;
    } else if (con.cylinder()) {
        section.reset(new ellipse(con.base));
        // The base ellipse is moved along the axis to the near point's height. A point at height 2
        // and a near point at 5 put the target 3 units along A from the point.
        section->centre = Q + A * ((near_point - Q) % A);
        T = point + A * ((near_point - point) % A);
    } else {
        vector const w = off_axis(near_point);
        unit_vector const a1 = normalise(con.base.major_axis);
        unit_vector const a2 = normalise(A * a1);
        double const rho = con.base.radius_ratio;
        // Dividing by the ratio turns the ellipse into a circle whose radius is the major
        // semi-axis. With ratio 0.5 and components 3 and 2, the second becomes 4 and the semi-axis
        // is 5.
        double const wa1 = w % a1, wa2 = (w % a2) / rho;
        section.reset(new ellipse(near_point - w, A, a1 * sqrt(wa1 * wa1 + wa2 * wa2), rho));
        // Equal parameters on sections of one cone lie on the same generator, so this is the point
        // carried along to the new section.
        T = section->eval_position(section->param(point));
    }

    path_crossings run;
    bool along_boundary = false;
    if ((T - point).len() > resabs) {
        // Phase A: along the generator, cut by the meridian plane.
        unit_vector const dir = normalise(T - point);
        run.path = new surf_surf_int(new straight(point, dir, 1.0), nullptr, nullptr, nullptr);
        position const mid = interpolate(0.5, point, T);
        // Taken at the middle because the point itself may be on the axis, where the cross product
        // would vanish. The side flips for a path running against the axis and again for a hollow
        // surface, so the two together cancel.
        unit_vector n = normalise(A * (mid - Q));
        if (((A % (T - point)) < 0.0) != (con.hollow() != 0))
            n = -n;
        plane const cut(point, n);
        box const B(point, T);
        box const S = clip_straight_to_box(*static_cast<straight const *>(run.path->int_curve),
                                           get_loop_box(loop, as_pointer(tr)));
        double far[3];
        // Stretches the region past the target to where the generator leaves the loop's box, but
        // not backwards. With the point at 0, the target at 5 and the box ending at 8, it spans 0
        // to 8; a box ending at -2 adds nothing.
        for (int axis = 0; axis < 3; ++axis)
            far[axis] = dir.component(axis) > 0.0
                            ? fmax(S.high().coordinate(axis), B.low().coordinate(axis))
                            : fmin(S.low().coordinate(axis), B.high().coordinate(axis));
        box const region = B | box(position(far[0], far[1], far[2]));
        int_loop_surf(loop, tr, cut, run.path, &run.header, region, multi_loop);
    }
    bool const along_generator = run.header.ff_list != nullptr;
    if (!along_generator) {
        // Phase B: along the section ellipse from the target to the near point.
        if (section == nullptr)
            return point_face_unknown;
        std::unique_ptr<surface> cut;
        // On a steep enough cone the section's plane crosses the surface well. On a flat one that
        // plane is nearly parallel to the surface, so a cylinder through the section cuts instead.
        if (fabs(con.cosine_angle) > 0.25) {
            cut.reset(new plane(section->centre, section->normal));
            if (!con.hollow())
                cut->negate();
        } else {
            cut.reset(new cone(*section, 0.0, con.positive() ? 1.0 : -1.0));
        }
        run.clear_path();
        // The record first: the curve made in its new-expression is freed with it if a raise
        // comes between.
        run.path = new surf_surf_int(new ellipse(*section), nullptr, nullptr, nullptr);
        ellipse const *path = static_cast<ellipse const *>(run.path->int_curve);
        box const region = path->bound(T, near_point);
        int_loop_surf(loop, tr, *cut, run.path, &run.header, region, multi_loop);
        cut.reset();
        double const t0 = path->param(T);
        face_face_int *after = run.header.ff_list;
        face_face_int const *behind = nullptr;
        // Finds the first crossing beyond the target in the order of the ellipse's parameters,
        // keeping the one before it for the boundary test.
        while (after && !(after->param > t0)) {
            behind = after;
            after = after->next;
        }
        // This has to come before the records are dropped, because behind points at one of them.
        // It matters when the target is the test point itself, within resabs.
        along_boundary = (T - point).len() <= resabs && section_along_boundary(run.header, behind, after);
        if (after) {
            // Brings the crossing after the target to the front: with records at 0.5, 2 and 4 and
            // the target at 3, the first two go. With the target at 5 the list stays whole, and
            // 0.5 is the next one round the ellipse.
            while (run.header.ff_list != after) {
                face_face_int *f = run.header.ff_list;
                run.header.ff_list = f->next;
                delete f;
            }
        }
    }
    // Passing over crossings behind the point suits the generator, whose parameter 0 is the point.
    // Ellipse parameters do not start there, and that list is already in order.
    point_face_containment const answer = first_crossing_rule(run.header, point, along_generator);
    if (answer == point_face_unknown && along_boundary)
        return point_face_boundary;
    return answer;
}
