/*
 * Answers point in loop on a spline face by redrawing the loops in the surface's parameter space,
 * as a planar face at z = 0, and running a plane worker on the result. copy_loop walks a loop and
 * turns its pcurves into edges joined end to end, closing jumps at singularities with straight
 * edges and removing whole-period jumps by shifting. find_new_vertex decides when two visits to
 * one model vertex share a parameter-space vertex. point_in_spline_loop then orients the plane,
 * moves the test point by whole periods towards the face's box and calls plane_worker. The
 * temporary topology belongs to a copy_topology, which must outlive that call.
 */
#include "intersct/kerndata/ptinface/spline_loops.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/ptinface/plane_cone_loops.h"
#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/pcur_int_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing(uint32_t level = DEBUG_DETAILS) { return ptinface_module_header.level >= level && debug_file_ptr; }

// Shared by all calls of point_in_spline_loop. It has its value before any static constructor
// runs, and set_spline_plane_worker never leaves it null.
constinit spline_plane_worker plane_worker = point_in_plane_loop;

position vertex_pos(VERTEX const *v) { return v->geometry()->coords(); }

void trace_uv(char const *label, par_pos const &uv) {
    if (tracing())
        obri_fprintf(debug_file_ptr, "%s: (%g, %g)\n", label, uv.u, uv.v);
}

// Everything made in parameter space, lost when the call ends however it ends: the face, each
// coedge with its edge, then the vertices, then the loops.
struct copy_topology {
    FACE *face = nullptr;
    std::vector<COEDGE *> coedges;
    std::vector<VERTEX *> vertices;
    std::vector<LOOP *> loops;

    copy_topology() = default;
    copy_topology(copy_topology const &) = delete;
    copy_topology &operator=(copy_topology const &) = delete;
    ~copy_topology() {
        if (face)
            face->lose();
        for (COEDGE *c : coedges) {
            // The edge is fetched first because the coedge must not be read once lost. append
            // makes a new edge for each coedge, so no edge is lost twice.
            EDGE *e = c->edge();
            c->lose();
            e->lose();
        }
        for (VERTEX *v : vertices)
            v->lose();
        for (LOOP *l : loops)
            l->lose();
    }
    // Takes over the vertices one loop's lists made.
    void take_vertices(ENTITY_LIST const &pars, extra_par_vertices const *extras) {
        for (int i = 0; i < pars.count(); ++i)
            if (ENTITY *v = pars[i])
                vertices.push_back(static_cast<VERTEX *>(v));
        // Starts at 1: slot 0 repeats the vertex already taken from pars, which would otherwise be
        // lost twice.
        for (; extras; extras = extras->next)
            for (int i = 1; i < extras->count; ++i)
                vertices.push_back(extras->par_vertices[i]);
    }
};

// One loop's copy in the making.
struct loop_copy {
    // Parallel lists: pars[i] is the first parameter-space vertex made for the model vertex
    // objects[i]. Further ones for the same model vertex go into extras.
    ENTITY_LIST objects, pars;
    extra_par_vertices *extras = nullptr;
    // The vertex and parameters where the copy has got to. A null vertex means that nothing has
    // been placed yet, which copy_loop uses to recognise the first coedge it copies.
    VERTEX *previous = nullptr;
    par_pos previous_end = par_pos(0.0, 0.0);
    VERTEX *first_vertex = nullptr;
    COEDGE *first = nullptr;
    COEDGE *last = nullptr;

    void free_extras() {
        while (extras) {
            extra_par_vertices *e = extras;
            extras = e->next;
            delete e;
        }
    }
    void append(copy_topology &made, VERTEX *to, CURVE *geometry) {
        // The new edge starts where the last one ended, so consecutive edges share a vertex; the
        // coedge is handed the one before it as its neighbour.
        EDGE *e = new EDGE(previous, to, geometry, 0);
        last = new COEDGE(e, 0, last, nullptr);
        made.coedges.push_back(last);
        if (first == nullptr)
            first = last;
        previous = to;
    }
};

bool degenerate(EDGE const *e) { return e->geometry() == nullptr && e->start() == e->end(); }

// The coedge's range in its own direction.
void coedge_range(COEDGE const *c, double &t0, double &t1) {
    // A reversed coedge runs through the edge's range negated and swapped: an edge from 2 to 5
    // gives -5 to -2. The pcurve is evaluated and split at these values.
    EDGE const *e = c->edge();
    double const s = e->start_param(), f = e->end_param();
    if (c->sense() == 0) {
        t0 = s;
        t1 = f;
    } else {
        t0 = -f;
        t1 = -s;
    }
}

pcurve coedge_pcurve(COEDGE const *c) {
    // The pcurve comes back by value, so copy_loop splits and shifts a local object. A coedge
    // without one cannot be copied, and that raises.
    PCURVE *pc = c->geometry();
    if (pc == nullptr)
        sys_error(MISSING_PCURVE);
    return pc->equation();
}

// Where the copy ends before the first copied coedge: at the end of the coedge before it
// (degenerate coedges, which copy to nothing, passed over).
par_pos end_before(COEDGE *c, COEDGE *&before) {
    before = c->previous();
    // The count n bounds the walk back, and reaching c again ends it too. On an open loop there
    // may be no coedge before, which raises.
    for (int n = reachable_coedges(c); before && before != c && degenerate(before->edge()) && n > 0; --n)
        before = before->previous();
    if (before == nullptr)
        sys_error(MISSING_PCURVE);
    double t0 = 0.0, t1 = 0.0;
    coedge_range(before, t0, t1);
    return coedge_pcurve(before).eval_position(vertex_pos(before->end()), t1);
}

// A direction whose flag is off puts no condition on the match. With the flag on, 0.1 and 6.2 with
// half = 3.14 do not match, as they lie 6.1 apart on opposite sides of a seam.
bool close_in(bool closed, double a, double b, double half) { return !closed || fabs(a - b) < half; }

// The copy of one loop; answers false (and stops) when the test point is at a degenerate edge.
bool copy_loop(LOOP *loop, par_pos const &uv, spline const &spl, copy_topology &made, LOOP *&copies) {
    loop_copy k;
    bool at_pole = false;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        COEDGE *start = loop->start();
        COEDGE *c = nullptr;
        bool came_back = false;
        for (coedge_walk w(start); !w.done(); w.advance()) {
            c = w.current();
            came_back = c->next() == start;
            EDGE *E = c->edge();
            if (degenerate(E)) {
                FACE const *face = loop->face();
                if (face == nullptr || face->geometry() == nullptr)
                    continue;
                // A degenerate edge is a single point in space, so no parameter-space edge is made
                // for it and the test point is compared in space instead. Both positions are in
                // the face's own space, so no transform is needed.
                position const p = face->geometry()->equation().eval_position(uv);
                if ((p - vertex_pos(E->start())).len() < resabs) {
                    at_pole = true;
                    break;
                }
                continue;
            }
            double t0 = 0.0, t1 = 0.0;
            coedge_range(c, t0, t1);
            pcurve pc = coedge_pcurve(c);
            if (tracing()) {
                obri_fprintf(debug_file_ptr, "coedge range: %g to %g\n", t0, t1);
                pc.debug("pcurve: ", debug_file_ptr);
                debug_newline(debug_file_ptr);
            }
            par_pos s = pc.eval_position(vertex_pos(c->start()), t0);
            // Drops the stretch of the pcurve before the coedge's start; the split at t1 further
            // down takes the wanted piece and leaves the rest behind.
            delete pc.split(t0);
            if (pc.cur() == nullptr)
                sys_error(NO_PCURVE_LEFT);

            // At a singularity many parameter values share one point in space, so two coedges that
            // meet there can end and start at different (u, v). With u singular at 0, one may end
            // at (0, 6.28) and the next start at (0, 0); a straight edge along v then joins them.
            if (spl.singular_u(s.u) || spl.singular_v(s.v)) {
                COEDGE *before = nullptr;
                // For the first copied coedge the bridge starts from the end of the coedge before
                // it, which the walk reaches last.
                if (k.previous == nullptr)
                    k.previous_end = end_before(c, before);
                if (tracing()) {
                    bool const along_u = spl.singular_u(s.u);
                    interval const r = along_u ? spl.param_range_u() : spl.param_range_v();
                    double const x = along_u ? s.u : s.v;
                    if (x == r.start_pt() || x == r.end_pt())
                        obri_fprintf(debug_file_ptr, "create a %s-iso pcurve\n", along_u ? "u" : "v");
                    else
                        obri_fprintf(debug_file_ptr,
                                     "singularity in %s not identical to either parameter limit of spline\n",
                                     along_u ? "u" : "v");
                    trace_uv("prev_end_uv", k.previous_end);
                    trace_uv("this_start_uv", s);
                }
                if (k.previous == nullptr) {
                    k.previous = find_new_vertex(before->end(), k.previous_end, k.objects, k.pars, k.extras, spl);
                    k.first_vertex = k.previous;
                }
                par_vec const gap = s - k.previous_end;
                // Ends that meet need no bridge.
                if (gap.len() >= resnor) {
                    VERTEX *to = find_new_vertex(c->start(), s, k.objects, k.pars, k.extras, spl);
                    position const from(k.previous_end.u, k.previous_end.v, 0.0);
                    k.append(made, to, new STRAIGHT(from, normalise(vector(gap.u, gap.v, 0.0))));
                    k.previous_end = s;
                }
            }
            if (k.previous) {
                // Moves the pcurve so that it starts exactly where the copy ended, which takes out
                // jumps of a period. If the copy ended at (6.28, 1) and this pcurve starts at (0,
                // 1), the difference is (-6.28, 0) and the pcurve moves by +6.28 in u. After a
                // bridge the difference is zero. The end e must be evaluated after this shift.
                pc -= s - k.previous_end;
                s = k.previous_end;
            }
            par_pos const e = pc.eval_position(vertex_pos(c->end()), t1);
            std::unique_ptr<pcurve> piece(pc.split(t1));
            if (piece == nullptr || piece->cur() == nullptr)
                sys_error(NO_PCURVE_LEFT);
            // The two senses together tell whether the curve runs against the coedge; the space
            // curve is reversed then, so that it runs the same way as the pcurve it is paired
            // with.
            std::unique_ptr<curve> space(E->geometry()->trans_curve(NULL_REF, c->sense() != E->sense()));
            intcurve const along(new pcur_int_cur(*space, *piece));
            space.reset();
            if (k.previous == nullptr) {
                k.previous = find_new_vertex(c->start(), s, k.objects, k.pars, k.extras, spl);
                k.first_vertex = k.previous;
            }
            // The coedge that leads back to the start reuses the first vertex, which closes the
            // copy without a lookup.
            VERTEX *to = c->next() == start ? k.first_vertex
                                            : find_new_vertex(c->end(), e, k.objects, k.pars, k.extras, spl);
            k.append(made, to, new INTCURVE(along));
            k.previous_end = e;
        }
        // A walk stopped at a pole, or one that copied no coedge, makes no loop; coedges already
        // made still belong to made.
        if (!at_pole && k.first) {
            if (came_back) {
                // The ring is joined only when the walk came round to its start, so the copy of an
                // open loop stays open.
                k.last->set_next(k.first);
                k.first->set_previous(k.last);
            }
            copies = new LOOP(k.first, copies);
            made.loops.push_back(copies);
        }
    // This block runs after a normal finish as well as after a raise. The vertices must pass to
    // made before the extra records, whose arrays list them, are freed.
    EXCEPTION_CATCH(true)
        made.take_vertices(k.pars, k.extras);
        k.free_extras();
    EXCEPTION_END
    return !at_pole;
}

point_face_containment spline_entry(position const &point, par_pos const &guess, LOOP *loop, transf const &tr,
                                    int reversed, surface const &surf, int multi_loop) {
    std::unique_ptr<surface> copy(surf.make_copy());
    if (!is_null_ref(tr))
        *copy *= tr;
    if (reversed)
        copy->negate();
    // The parameters are found on the placed and negated copy, the same surface that the worker is
    // given, so the two agree.
    par_pos const uv = copy->param(point, guess);
    return point_in_spline_loop(uv, loop, tr, static_cast<spline const &>(*copy), multi_loop);
}

ptinface_calculator const spline_calculator(10, spline_entry);

}  // namespace

// Like the anchor of the sphere and torus calculators, an empty function whose reference brings in
// this object file and its registration.
void spline_loops_anchor() {}

spline_plane_worker set_spline_plane_worker(spline_plane_worker worker) {
    // Null puts the default back. The old worker is returned so that a caller can restore it.
    spline_plane_worker const before = plane_worker;
    plane_worker = worker ? worker : point_in_plane_loop;
    return before;
}

// Slot 0 holds the vertex that pars already has, so a search of the record covers it too.
extra_par_vertices::extra_par_vertices(extra_par_vertices *next, ENTITY *object_vertex, VERTEX *first)
    : next(next), object_vertex(object_vertex), par_vertices(new VERTEX *[4]), count(1), capacity(4) {
    par_vertices[0] = first;
}

// Frees the array alone; the vertices in it pass to copy_topology.
extra_par_vertices::~extra_par_vertices() { delete[] par_vertices; }

void extra_par_vertices::append(VERTEX *v) {
    // Grows by four when full: the vertex that follows the first four makes the capacity 8.
    if (count == capacity) {
        VERTEX **grown = new VERTEX *[capacity + 4];
        memcpy(grown, par_vertices, sizeof(VERTEX *) * count);
        delete[] par_vertices;
        par_vertices = grown;
        capacity += 4;
    }
    par_vertices[count++] = v;
}

VERTEX *find_new_vertex(ENTITY *object_vertex, par_pos const &uv, ENTITY_LIST &objects, ENTITY_LIST &pars,
                        extra_par_vertices *&extras, spline const &spl) {
    int const i = objects.lookup(object_vertex);
    auto make = [&] { return new VERTEX(new APOINT(position(uv.u, uv.v, 0.0))); };
    // The first visit to a model vertex makes its parameter-space vertex; both lists grow together
    // to keep their indices in step.
    if (i < 0) {
        VERTEX *v = make();
        objects.add(object_vertex);
        pars.add(v);
        return v;
    }
    VERTEX *F = static_cast<VERTEX *>(pars[i]);
    position const f = vertex_pos(F);
    bool const cu = spl.closed_u() != 0, cv = spl.closed_v() != 0;
    // On a closed surface the first vertex is reused if it lies within half the range in each
    // closed direction. With u from 0 to 6.28, a vertex at u = 0 does not serve a request at 6.28,
    // so the two sides of the seam get separate vertices. On an open surface this test is skipped,
    // and a second visit starts a record with a new vertex.
    if (cu || cv) {
        interval const ru = spl.param_range_u(), rv = spl.param_range_v();
        if (close_in(cu, f.x(), uv.u, 0.5 * ru.length()) && close_in(cv, f.y(), uv.v, 0.5 * rv.length())) {
            if (tracing(35))
                obri_fprintf(debug_file_ptr, "first vertex matches at (%g, %g)\n", uv.u, uv.v);
            return F;
        }
    }
    extra_par_vertices *rec = extras;
    while (rec && rec->object_vertex != object_vertex)
        rec = rec->next;
    if (rec == nullptr) {
        extras = rec = new extra_par_vertices(extras, object_vertex, F);
    } else {
        // Where u is singular, v alone tells apart places that coincide in space, so v must agree
        // to resnor; where v is singular, the same goes for u. Without this the two ends of a
        // bridge could share a vertex.
        bool const su = spl.singular_u(uv.u) != 0, sv = spl.singular_v(uv.v) != 0;
        double const pu = spl.param_period_u(), pv = spl.param_period_v();
        for (int j = 0; j < rec->count; ++j) {
            position const p = vertex_pos(rec->par_vertices[j]);
            if (close_in(cu, p.x(), uv.u, 0.5 * pu) && close_in(cv, p.y(), uv.v, 0.5 * pv) &&
                close_in(su, p.y(), uv.v, resnor) && close_in(sv, p.x(), uv.u, resnor)) {
                if (tracing(35))
                    obri_fprintf(debug_file_ptr, "vertex %d matches at (%g, %g)\n", j, uv.u, uv.v);
                return rec->par_vertices[j];
            }
        }
    }
    VERTEX *v = make();
    rec->append(v);
    if (tracing(35))
        obri_fprintf(debug_file_ptr, "new vertex at (%g, %g)\n", uv.u, uv.v);
    return v;
}

point_face_containment point_in_spline_loop(par_pos const &uv, LOOP *loop, transf const &tr, spline const &spl,
                                            int multi_loop) {
    if (tracing()) {
        FILE *fp = debug_file_ptr;
        trace_uv("test_uv", uv);
        obri_fprintf(fp, "test_loop: ");
        debug_pointer(loop, fp);
        debug_newline(fp);
        obri_fprintf(fp, "loop_trans: %s\n", is_null_ref(tr) || tr.identity() ? "identity" : "given");
        obri_fprintf(fp, "spl: ");
        spl.debug("", fp);
        debug_newline(fp);
        obri_fprintf(fp, "multi_loop: %d\n", multi_loop);
    }
    // Must live until plane_worker has answered: its destructor loses the face, loops, edges and
    // vertices that the worker reads.
    copy_topology made;
    LOOP *copies = nullptr;
    int const loops = multi_loop ? reachable_loops(loop) : (loop ? 1 : 0);
    LOOP *l = loop;
    // A test point at a degenerate edge settles the answer at once, and made cleans up what was
    // copied so far.
    for (int n = 0; l && n < loops; ++n, l = l->next())
        if (!copy_loop(l, uv, spl, made, copies))
            return point_face_boundary;
    // Reached with no loop at all, or with loops that held nothing but degenerate edges: nothing
    // bounds the surface.
    if (copies == nullptr)
        return point_face_inside;

    // The copied loops keep their direction, so the plane's normal carries the handedness. A
    // left-handed parameter space and a reflecting transform each flip it, and together they
    // cancel.
    plane pla(position(0, 0, 0), z_axis);
    if (spl.left_handed_uv())
        pla.negate();
    if (!is_null_ref(tr) && tr.reflect())
        pla.negate();
    // Needed for get_face_box below, and takes in the whole chain of copied loops.
    made.face = new FACE(copies, nullptr, new PLANE(pla.root_point, pla.normal), 0);

    position test(uv.u, uv.v, 0.0);
    double const pu = spl.param_period_u(), pv = spl.param_period_v();
    // Copies can lie any number of periods away from the test point. With a box from 5 to 8 and a
    // period of 6.28, u = 0.5 moves to 6.78. If no shift fits, as with a box from 5 to 6, it goes
    // to 6.78 and back to 0.5, still outside the box.
    if (pu > 0.0 || pv > 0.0) {
        box const b = get_face_box(made.face);
        double x = test.x(), y = test.y();
        if (pu > 0.0) {
            while (x < b.low().x())
                x += pu;
            while (x > b.high().x())
                x -= pu;
        }
        if (pv > 0.0) {
            while (y < b.low().y())
                y += pv;
            while (y > b.high().y())
                y -= pv;
        }
        test = position(x, y, 0.0);
    }
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "Problem transformed to point in plane face: ");
        test.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, " face ");
        debug_pointer(made.face, debug_file_ptr);
        debug_newline(debug_file_ptr);
    }
    // The copies and the test point are both in parameter space, so no transform is passed; tr has
    // already had its effect on the plane's normal.
    return plane_worker(test, copies, NULL_REF, pla, multi_loop);
}
