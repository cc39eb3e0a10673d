/*
 * Draws a face in the parameter space of a surface: the result is a planar face whose x and y are
 * u and v. Each loop is walked coedge by coedge; every curve is copied, transformed, cut into
 * points and mapped to (u,v), and the points gather in one ring per loop. Only when all rings are
 * complete does ring_through turn them into straight edges. The transform is applied to the curves
 * but not to the surface, which must therefore already lie in the transformed space.
 */
#include "operator/param_face.h"

#include <math.h>

#include <vector>

#include "intersct/zk_husk/utils/facet_curve.h"
#include "kernel/geomhusk/zk_surface_poles.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/pcurve/zk_srf_param_on_crv.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "operator/operator_debug.h"

namespace {

// Both the size of the point buffers and the limit given to zk_facet_curve; the two must agree.
constexpr int most_facets = 1000;

bool traced(unsigned level) { return tess2_kwx_module_header.level >= level; }

char const *curve_kind(curve const &c) {
    switch (c.type()) {
    case 1:
        return "straight";
    case 2:
        return "ellipse";
    case 11:
        return "intcurve";
    default:
        return "undefined";
    }
}

// A circle of the sphere through both its poles: its parameter image is one line of constant v.
bool is_meridian(sphere const &sph, curve const &c) {
    if (c.type() != 2)
        return false;
    ellipse const &e = static_cast<ellipse const &>(c);
    // % is the dot product: a normal square to the pole axis means that the circle's plane
    // contains the axis. With the pole along (0,0,1), normal (1,0,0) gives 0 and passes, while the
    // equator's (0,0,1) gives 1 and fails.
    return (e.centre - sph.centre).len() <= resabs && fabs(e.normal % sph.pole_dir) <= resabs;
}

void describe_parameterisation(surface const &surf) {
    par_box const range = surf.param_range();
    // A direction that is not periodic is sampled at 0, since its range may have no finite start.
    par_pos const uv(surf.periodic_u() ? range.u_range().start_pt() : 0.0,
                     surf.periodic_v() ? range.v_range().start_pt() : 0.0);
    position origin;
    vector d[2];
    surf.eval(uv, origin, d);
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "surface parameterization:");
    obri_fprintf(fp, "\n\tuv: (%g,%g)", uv.u, uv.v);
    obri_fprintf(fp, "\n\torigin: ");
    origin.debug(fp);
    // At a pole a derivative can vanish; it is then printed as it is rather than divided by zero.
    vector const u_dir = d[0].len() > 0.0 ? d[0] / d[0].len() : d[0];
    vector const v_dir = d[1].len() > 0.0 ? d[1] / d[1].len() : d[1];
    vector w_dir = u_dir * v_dir;
    if (w_dir.len() > 0.0)
        w_dir = w_dir / w_dir.len();
    if (surf.left_handed_uv())
        w_dir = -w_dir;
    obri_fprintf(fp, "\n\tu_dir:\t");
    u_dir.debug(fp);
    obri_fprintf(fp, "\n\tv_dir:\t");
    v_dir.debug(fp);
    obri_fprintf(fp, "\n\tw_dir:\t");
    w_dir.debug(fp);
    obri_fprintf(fp, "\n\t%s\n", surf.left_handed_uv() ? "left_handed" : "right_handed");
}

// The loop through the parameter points, a straight edge from each to the next and from the
// last back to the first.
LOOP *ring_through(std::vector<par_pos> const &pts, LOOP *next) {
    // Needs at least two points, with neighbours apart, the last and first included: a chord of no
    // length has no direction. The vertices are made first so that the two edges meeting at a
    // point share one.
    std::vector<VERTEX *> vs;
    for (par_pos const &p : pts)
        vs.push_back(new VERTEX(new APOINT(position(p.u, p.v, 0.0))));
    COEDGE *first = nullptr, *prev = nullptr;
    size_t const n = vs.size();
    for (size_t i = 0; i < n; ++i) {
        // The remainder closes the ring: of four points, the edge at index 3 runs from vertex 3 to
        // vertex 0.
        position const a = vs[i]->geometry()->coords(), b = vs[(i + 1) % n]->geometry()->coords();
        vector const chord = b - a;
        EDGE *e = new EDGE(vs[i], vs[(i + 1) % n], new STRAIGHT(a, normalise(chord)), 0);
        // The line's direction is a unit vector, so its parameter is the distance from a: from
        // (0,0) to (3,4) the range is 0 to 5.
        e->set_param_range(interval(0.0, chord.len()));
        prev = new COEDGE(e, 0, prev, nullptr);
        if (first == nullptr)
            first = prev;
    }
    // The constructor links each coedge to the one before; the join between last and first has to
    // be made by hand.
    prev->set_next(first);
    first->set_previous(prev);
    return new LOOP(first, next);
}

// Drops a point that repeats the one before it, as happens where one curve ends and the next
// begins. The distance is measured in (u,v), not in space.
void add_point(std::vector<par_pos> &pts, par_pos const &p, double close) {
    if (!pts.empty() && hypot(pts.back().u - p.u, pts.back().v - p.v) <= close)
        return;
    pts.push_back(p);
}

}  // namespace

FACE *zk_tess_make_pface(FACE *face, transf *transform, surface *surf, double tolerance) {
    if (traced(20))
        obri_fprintf(debug_file_ptr, "zk_tess_make_pface:\n");
    if (face == nullptr || surf == nullptr)
        return nullptr;
    double const close = 100.0 * resabs;
    int pole_count = 0;
    zk_surface_get_poles(*surf, pole_count, nullptr);
    if (traced(30))
        describe_parameterisation(*surf);
    // A reflection turns the loops' direction round, so each ring is reversed to make up for it:
    // senses flipped, next and previous exchanged. This changes the caller's face itself; backup()
    // comes before each change so that a roll-back can restore it.
    if (transform != nullptr && transform->reflect()) {
        for (LOOP *l = face->loop(); l; l = l->next()) {
            // The ring is listed before anything is exchanged, because next() leads backwards once
            // a coedge has been changed.
            ENTITY_LIST ring;
            for (COEDGE *c = l->start(); c && ring.lookup(c) < 0; c = c->next())
                ring.add(c);
            ring.init();
            for (ENTITY *e = ring.next(); e; e = ring.next()) {
                COEDGE *c = static_cast<COEDGE *>(e);
                c->backup();
                COEDGE *n = c->next(), *p = c->previous();
                c->set_sense(!c->sense());
                c->set_next(p);
                c->set_previous(n);
            }
        }
    }
    int const kind = surf->type();
    std::vector<std::vector<par_pos>> rings;
    std::vector<position> facets(most_facets);
    std::vector<double> params(most_facets);
    for (LOOP *l = face->loop(); l; l = l->next()) {
        if (traced(30))
            obri_fprintf(debug_file_ptr, "new loop:\n");
        std::vector<par_pos> pts;
        bool ends_at_pole = false;
        ENTITY_LIST seen;
        // Ends at the first coedge already seen or at a null next, so an open chain ends the walk
        // too.
        for (COEDGE *c = l->start(); c && seen.lookup(c) < 0; c = c->next()) {
            seen.add(c);
            EDGE *e = c->edge();
            if (e == nullptr || e->geometry() == nullptr)
                continue;
            // A copy, because the transform must not reach the edge's own geometry. It is deleted
            // below whether or not an error was raised.
            curve *crv = e->geometry()->equation().make_copy();
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                if (transform != nullptr)
                    *crv *= *transform;
                if (traced(30)) {
                    obri_fprintf(debug_file_ptr, "edge_crv ");
                    crv->debug("", debug_file_ptr);
                    obri_fprintf(debug_file_ptr, "\n");
                }
                interval const range = e->param_range();
                double t0 = range.start_pt(), t1 = range.end_pt();
                if (traced(30))
                    obri_fprintf(debug_file_ptr, "original edge: (%g,%g) \n", t0, t1);
                // Turns the edge's range into curve parameters in the coedge's direction. An edge
                // with range (1,3) reversed on its curve gives (-1,-3), so the curve is run
                // backwards and against is 1. If the coedge is reversed too, the ends swap to
                // (-3,-1) and against is 0.
                if (e->sense()) {
                    t0 = -t0;
                    t1 = -t1;
                    if (traced(30))
                        obri_fprintf(debug_file_ptr, "reverse it  : (%g,%g) \n", t0, t1);
                }
                if (c->sense()) {
                    double const t = t0;
                    t0 = t1;
                    t1 = t;
                    if (traced(30))
                        obri_fprintf(debug_file_ptr, "reverse co  : (%g,%g) \n", t0, t1);
                }
                int const against = t1 < t0;
                int count = 0;
                bool meridian = false;
                if (kind == 3) {
                    meridian = is_meridian(*static_cast<sphere const *>(surf), *crv);
                    if (traced(30))
                        obri_fprintf(debug_file_ptr, "sph: %s curve is %s v iso curve\n", curve_kind(*crv),
                                     meridian ? "a" : "not a");
                }
                // The image is a straight line, so the two ends are enough; other curves need
                // points in between to follow their bend.
                if (meridian) {
                    params[0] = t0;
                    params[1] = t1;
                    count = 2;
                } else {
                    zk_facet_curve(*crv, t0, t1, tolerance, most_facets, count, facets.data(), params.data());
                    if (traced(30))
                        obri_fprintf(debug_file_ptr, "facet with %d points\n", count);
                }
                if (traced(30))
                    obri_fprintf(debug_file_ptr, "crv begin\n");
                for (int i = 0; i < count; ++i) {
                    // Marks the first point 0, the last 1 and those between -1: three points get
                    // 0, -1, 1.
                    int const side = i == 0 ? 0 : (i == count - 1 ? 1 : -1);
                    par_pos const uv = zk_srf_param_on_crv(*surf, params[i], *crv, against, side);
                    if (traced(30)) {
                        position const p = crv->eval_position(params[i]);
                        obri_fprintf(debug_file_ptr, "crv(%g) = (%g,%g,%g) = s(%g,%g)\n", params[i], p.x(), p.y(),
                                     p.z(), uv.u, uv.v);
                    }
                    // At a pole the next curve starts elsewhere in parameter space: its first
                    // point is kept and joined by one more edge.
                    add_point(pts, uv, close);
                }
                // Overwritten by each curve, so after the walk it tells about the last one that
                // gave points.
                if (count > 0)
                    ends_at_pole = zk_surface_pole(*surf, crv->eval_position(params[count - 1])) != 0;
            EXCEPTION_CATCH(true)
                delete crv;
            EXCEPTION_END
        }
        if (pts.size() >= 2) {
            // Measures how far the ring is from closing. An image that ends a whole period away
            // from its start is refused, so a face running right round a periodic surface has to
            // be split along its seam beforehand.
            double const gap = hypot(pts.front().u - pts.back().u, pts.front().v - pts.back().v);
            // Ending at a pole, the loop's first curve gives the far side: one more edge joins.
            if (gap > close && !(ends_at_pole && pole_count > 0)) {
                if (traced(5))
                    obri_fprintf(debug_file_ptr, "error: parameter space loop not closed: dist = %.10g\n", gap);
                // No new entity exists at this point, only point lists, so nothing is left to
                // delete.
                return nullptr;
            }
        }
        // The last point closes on the first.
        if (pts.size() >= 2 && hypot(pts.front().u - pts.back().u, pts.front().v - pts.back().v) <= close)
            pts.pop_back();
        // A loop shrunk to fewer than two points bounds no area and is left out.
        if (pts.size() >= 2)
            rings.push_back(pts);
    }
    if (face->loop() == nullptr) {
        if (traced(30))
            obri_fprintf(debug_file_ptr, "no loops on face\n");
        if (kind == 3 || kind == 4) {
            if (traced(30))
                obri_fprintf(debug_file_ptr, "but finite face so use entire parameter range\n");
            // The box is taken under the transform, to match the space in which the surface lies.
            box const b = get_face_box(face, transform);
            par_box const range = surf->param_range(b);
            interval const u = range.u_range(), v = range.v_range();
            // The corners run counterclockwise, low u and low v first, which puts the inside on
            // the left as seen from the plane's normal (0,0,1).
            rings.push_back({par_pos(u.start_pt(), v.start_pt()), par_pos(u.end_pt(), v.start_pt()),
                             par_pos(u.end_pt(), v.end_pt()), par_pos(u.start_pt(), v.end_pt())});
        }
    }
    // Reached by a face without loops on a surface of another kind, or when every loop was left
    // out.
    if (rings.empty())
        return nullptr;
    LOOP *loops = nullptr;
    // Each new loop goes in front of the chain, so building from the last ring to the first keeps
    // the face's loop order.
    for (size_t i = rings.size(); i-- > 0;)
        loops = ring_through(rings[i], loops);
    // The new face is in no shell or body; it passes to the caller.
    return new FACE(loops, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
}
