/*
 * Tests a point against a trimmed mesh face by walking from triangle to neighbouring triangle. The
 * loops' pieces are marked first, and the first piece marked exactly once gives the walk its
 * target. Each step stops on a trimmed triangle, circles the target node, crosses straight into
 * the target triangle, or steers by surface parameters. The triangle where the walk stops goes to
 * the trimmed element test, along with a point on the side last crossed. The marks live on
 * attributes shared through the mesh, so marking has to come before the walk and clearing after
 * it.
 */
#include "intersct/meshsupport/mesh_loops.h"

#include <math.h>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/meshsupport/trimmed_element.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/meshhusk/surface/msh_sur.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"

namespace {

// The marks of one test, cleared when it ends (also when an error unwinds).
struct marks_held {
    ENTITY_LIST list;
    // Only the mark needs clearing: mark_loop_surfbacks resets the used-twice flag itself whenever
    // it marks a piece.
    ~marks_held() {
        for (int i = 0; i < list.count(); ++i)
            if (ENTITY *e = list[i])
                static_cast<ATTRIB_SURFBACK *>(e)->unmark();
    }
};

// A piece met an even number of times by the loops bounds nothing, since the face lies on both
// sides of it.
bool marked_once(ATTRIB_SURFBACK const *b) { return b->marked() && !b->used_twice(); }

bool trimmed(ELEM2D const *e) {
    for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE))
        if (marked_once(static_cast<ATTRIB_SURFBACK *>(a)))
            return true;
    return false;
}

// A node that carries no parameters counts as (0, 0).
par_pos node_uv(NODE const *n) { return is_P2NODE(n) ? static_cast<P2NODE const *>(n)->uv() : par_pos(0, 0); }

// Positive when b points counter-clockwise of a: (1, 0) and (0, 1) give 1.
double cross2(double au, double av, double bu, double bv) { return au * bv - av * bu; }

// The cap ends the count even if the element list closes on itself.
int count_elements(msh_sur *sur) {
    int n = 0;
    for (ELEM *e = sur->element(); e && n < (1 << 30); e = e->next())
        ++n;
    return n;
}

// The side to cross by parameters towards target; -2 when the target lies on this triangle.
int side_by_parameters(ELEM2D *cur, par_pos const &target) {
    // The search starts with the node nearest the target; best holds squared distances throughout.
    int const n = cur->node_count();
    int k = 0;
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        par_pos const uv = node_uv(cur->index_node(i));
        double const du = target.u - uv.u, dv = target.v - uv.v;
        double const d = du * du + dv * dv;
        if (i == 0 || d < best) {
            best = d;
            k = i;
        }
    }
    // A side of zero length keeps a zero direction, so its cross product below is 0 instead of a
    // division by zero.
    auto unit_dir = [&](int from, int to, double &u, double &v) {
        par_pos const a = node_uv(cur->index_node(from)), b = node_uv(cur->index_node(to));
        u = b.u - a.u;
        v = b.v - a.v;
        double const len = sqrt(u * u + v * v);
        if (len > 0.0) {
            u /= len;
            v /= len;
        }
    };
    par_pos const uvk = node_uv(cur->index_node(k));
    double const tu = target.u - uvk.u, tv = target.v - uvk.v;
    double au = 0, av = 0, bu = 0, bv = 0;
    unit_dir(k, (k + 1) % n, au, av);
    unit_dir((k + n - 1) % n, k, bu, bv);
    // With unit directions, each cross product is the target's distance to the right of that
    // side's line, which is outside for a counter-clockwise triangle. The larger one wins. With
    // node k at (0, 0), its neighbours at (1, 0) and (0, 1), and the target at (0.1, -0.5), side k
    // gives 0.5 and the side before it -0.1, so side k is taken.
    int side = cross2(tu, tv, au, av) >= cross2(tu, tv, bu, bv) ? k : (k + n - 1) % n;
    for (int i = 0; i < n; ++i) {
        par_pos const a = node_uv(cur->index_node(i)), b = node_uv(cur->index_node((i + 1) % n));
        double const su = b.u - a.u, sv = b.v - a.v;
        double const len2 = su * su + sv * sv;
        if (len2 <= 0.0)
            continue;
        double const f = ((target.u - a.u) * su + (target.v - a.v) * sv) / len2;
        // A foot at either end of the side is a node, and the nodes have been measured already.
        if (!(f > 0.0 && f < 1.0))
            continue;
        double const fu = a.u + f * su - target.u, fv = a.v + f * sv - target.v;
        double const d = fu * fu + fv * fv;
        // A side whose interior comes nearer than the nearest node overrides the choice made at
        // that node.
        if (d < best) {
            best = d;
            side = i;
        }
    }
    // Zero means that the target coincides with a node or lies on a side, compared without a
    // tolerance.
    return best == 0.0 ? -2 : side;
}

// Adapts the registered signature; the downcast relies on being called for surface type 30 only.
point_face_containment mesh_entry(position const &point, par_pos const &, LOOP *loop, transf const &tr, int,
                                  surface const &surf, int multi_loop) {
    return point_in_mesh_loop(static_cast<meshsurf const &>(surf), point, loop, tr, multi_loop);
}

// Constructing this static object registers the entry, so it happens during static initialisation.
ptinface_calculator const mesh_calculator(30, mesh_entry);

}  // namespace

// The body is empty because the reference alone matters: it makes a linker keep this object file
// from a static library, and mesh_calculator with it.
void mesh_loops_anchor() {}

void mark_loop_surfbacks(LOOP *loop, ENTITY_LIST &marked, SURFACE *face_surface, int reversed) {
    if (loop == nullptr)
        return;
    for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
        COEDGE *c = w.current();
        EDGE *e = c->edge();
        CURVE *g = e ? e->geometry() : nullptr;
        if (!is_COMPCURV(g))
            continue;
        compcurv const &cc = static_cast<compcurv const &>(g->equation());
        com_cur *def = cc.get_com_cur();
        if (def == nullptr)
            continue;
        // The curve's parameters run against the edge's when exactly one of the two is reversed.
        // The range is then negated and its ends swapped, so [2, 5] becomes [-5, -2] and still
        // ascends.
        interval range = e->param_range();
        int sense = (e->sense() != 0) != (cc.reversed() != 0);
        if (sense)
            range = interval(-range.end_pt(), -range.start_pt());
        if (c->sense())
            sense = !sense;
        if (reversed == 1)
            sense = !sense;
        ELEM1D *first = def->get_element(range.start_pt());
        int guard = 0;
        for (ELEM1D *el = first; el && guard < (1 << 30); ++guard) {
            for (ATTRIB *a = find_attrib(el, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE); a;
                 a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE)) {
                auto *u = static_cast<ATTRIB_CURSURF *>(a);
                // An element can carry attributes for several surfaces; only those on this face's
                // surface trim it.
                if (u->surf() != face_surface)
                    continue;
                ATTRIB_SURFBACK *back = u->surf_attrib();
                if (back == nullptr)
                    continue;
                // Meetings toggle the mark. The first marks the piece, the second unmarks it and a
                // third marks it again with the flag back at 0, so an odd number of uses leaves it
                // trimming.
                if (back->marked()) {
                    back->set_used_twice(1);
                    back->unmark();
                } else {
                    back->mark();
                    back->set_used_twice(0);
                    back->set_sense(sense);
                    marked.add(back);
                }
            }
            ELEM1D *next = static_cast<ELEM1D *>(el->next());
            // Stops at the end of the list, on coming round a closed curve, or at an element that
            // starts at or past the range end. For [2, 5] and elements starting at 2, 4 and 5, the
            // first two are handled.
            if (next == nullptr || next == first || next->start() == nullptr ||
                !(next->start()->t() < range.end_pt()))
                break;
            el = next;
        }
    }
}

point_face_containment point_in_mesh_loop(meshsurf const &surf, position const &point, LOOP *loop,
                                          transf const &tr, int multi_loop) {
    position local = point;
    int reversed = surf.reversed() ? 1 : 0;
    // tr may be NULL_REF, so it has to be tested before any use.
    if (!is_null_ref(tr)) {
        local = point * tr.inverse();
        if (tr.reflect())
            reversed = !reversed;
    }
    if (loop && loop->face() && loop->face()->sense())
        reversed = !reversed;
    return point_in_msh_sur_loop(surf.get_msh_sur(), local, loop, multi_loop, reversed);
}

point_face_containment point_in_msh_sur_loop(msh_sur *sur, position const &point, LOOP *loop, int multi_loop,
                                             int reversed) {
    if (sur == nullptr)
        return point_face_unknown;
    ELEM2D *start = sur->point_element(point);
    if (start == nullptr)
        return point_face_unknown;
    // A face without loops holds the whole mesh, as one whose loops use every piece twice.
    if (loop == nullptr)
        return point_face_inside;
    FACE *face = loop->face();
    SURFACE *face_surface = face ? face->geometry() : nullptr;
    // Declared before the first marking, so that each return below and a raised error both run its
    // destructor.
    marks_held marks;
    mark_loop_surfbacks(loop, marks.list, face_surface, reversed);
    if (multi_loop) {
        // The count of reachable loops bounds the traversal, so a circular loop list cannot run
        // on.
        int left = reachable_loops(loop) - 1;
        for (LOOP *l = loop->next(); l && left > 0; l = l->next(), --left)
            mark_loop_surfbacks(l, marks.list, face_surface, reversed);
    }
    ATTRIB_SURFBACK *target = nullptr;
    for (int i = 0; i < marks.list.count() && target == nullptr; ++i) {
        auto *b = static_cast<ATTRIB_SURFBACK *>(marks.list[i]);
        if (b && marked_once(b))
            target = b;
    }
    // No piece is used an odd number of times, so nothing separates the point from the rest of the
    // mesh.
    if (target == nullptr)
        return point_face_inside;
    ELEM2D *target_tri = static_cast<ELEM2D *>(target->entity());
    NODE *target_node = target_tri->index_node(0);
    par_pos const target_uv = node_uv(target_node);

    // A walk that crosses more triangles than the mesh has is going round in circles.
    int const bound = count_elements(sur) + 1;
    ELEM2D *cur = start;
    position carried = point;
    // Chooses the way round the target node: 1 crosses the side that starts at it, 0 the side that
    // ends at it. For node 0 of a triangle these are sides 0 and 2.
    int side_flag = 1;
    bool recovered = false;
    bool stopped = false;
    for (int steps = 0; steps <= bound; ++steps) {
        // Null gets here only when the recovery below found no neighbour on any side.
        if (cur == nullptr)
            sys_error(POINT_IN_MESH_ERROR);
        // Tested before moving, so a starting triangle that is trimmed itself is judged with the
        // original point.
        if (trimmed(cur)) {
            stopped = true;
            break;
        }
        int const n = cur->element_count();
        int side = -1;
        int const b = cur->lookup_node(target_node);
        if (b >= 0) {
            side = side_flag ? b : (b + n - 1) % n;
            if (cur->index_element(side) == nullptr) {
                side_flag = !side_flag;
                if (!side_flag)
                    side = (b + n - 1) % n;
            }
        } else {
            int const c = cur->lookup_element(target_tri);
            if (c >= 0) {
                side = c;
            } else {
                side = side_by_parameters(cur, target_uv);
                if (side == -2)
                    return point_face_inside;
            }
        }
        ELEM2D *prev = cur;
        ELEM2D *next = prev->index_element(side);
        if (next == nullptr) {
            // A second missing neighbour gives up; stopped stays false and the answer is unknown.
            if (recovered) {
                cur = nullptr;
                break;
            }
            recovered = true;
            // Tries the remaining sides downwards and then from the top, so side 1 of a triangle
            // is followed by 0 and 2. The side finally used is stored because the midpoint below
            // depends on it.
            for (int i = side; i >= 0 && next == nullptr; --i)
                if ((next = prev->index_element(i)) != nullptr)
                    side = i;
            for (int i = n - 1; i > side && next == nullptr; --i)
                if ((next = prev->index_element(i)) != nullptr)
                    side = i;
        }
        // The midpoint lies on both triangles, and only untrimmed ones have been crossed so far,
        // so it can stand in for the original point.
        carried = prev->side_mid_pos(side);
        cur = next;
    }
    if (!stopped)
        return point_face_unknown;
    return point_in_trimmed_element(cur, carried);
}
