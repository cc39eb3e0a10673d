/*
 * Separates a face's regions by drawing each loop as a polygon in the surface's parameter space,
 * where the signed area tells outer loops from holes and a ray test finds the outer loop round
 * each hole. separate_regions measures all loops before it changes a link, then takes them off the
 * face and hands them out again, one outer loop with its holes to a face. The two public splitting
 * calls differ in whether they report the faces made. The genus test stands apart from this.
 */
#include "outside/boolkit/disjoint_faces.h"

#include <math.h>

#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"

namespace {

using polygon = std::vector<par_pos>;

// The loop drawn in the surface's parameter space: its coedges' parameter curves where they
// have them, else their edges' points mapped by the surface, kept continuous across periods.
polygon loop_polygon(LOOP *loop, surface const &s) {
    // Each edge with a curve gives 16 points, at fractions 0 to 15/16 of its range. Its end is
    // left out because the next coedge begins there.
    polygon poly;
    int const steps = 16;
    bool const pu = s.periodic_u(), pv = s.periodic_v();
    COEDGE *first = loop->start();
    int guard = 0;
    for (COEDGE *c = first; c && guard < 100000; c = c->next(), ++guard) {
        EDGE *e = c->edge();
        if (e && e->geometry()) {
            interval const r = e->param_range();
            PCURVE *pc = c->geometry();
            pcurve const *eq = nullptr;
            pcurve held;
            if (pc) {
                held = pc->equation();
                eq = &held;
            }
            for (int i = 0; i < steps; ++i) {
                double const f = double(i) / steps;
                // A reversed coedge walks the edge's range backwards, so that the points follow
                // the loop: on the range 0 to 8, i = 4 gives 6 when reversed and 2 otherwise.
                double const te = c->sense() ? r.end_pt() - f * r.length() : r.start_pt() + f * r.length();
                par_pos uv;
                if (eq) {
                    // The parameter curve runs with the coedge, so the coedge's sense negates its
                    // parameter; the edge's curve below is negated by the edge's own sense
                    // instead.
                    uv = eq->eval_position(c->sense() ? -te : te);
                } else {
                    position const p = e->geometry()->equation().eval_position(e->sense() ? -te : te);
                    uv = poly.empty() ? s.param(p) : s.param(p, poly.back());
                }
                if (!poly.empty()) {
                    if (pu) {
                        double const per = s.param_period_u();
                        // Shifts u by whole periods to within half a period of the previous point.
                        // With period 6, 5.9 after 0.1 gives floor(5.8 / 6 + 0.5) = 1 and becomes
                        // -0.1, so the polygon does not jump across the seam.
                        uv.u -= per * floor((uv.u - poly.back().u) / per + 0.5);
                    }
                    if (pv) {
                        double const per = s.param_period_v();
                        uv.v -= per * floor((uv.v - poly.back().v) / per + 0.5);
                    }
                }
                poly.push_back(uv);
            }
        } else if (VERTEX *v = c->start()) {
            poly.push_back(poly.empty() ? s.param(v->geometry()->coords())
                                        : s.param(v->geometry()->coords(), poly.back()));
        }
        if (c->next() == first)
            break;
    }
    return poly;
}

// Half the sum of cross products round the polygon, positive when it runs anticlockwise in u and
// v: the unit square from (0,0) by (1,0) gives 0.5 * (0 + 1 + 1 + 0) = 1.
double signed_area(polygon const &p) {
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        par_pos const &q = p[i], &r = p[(i + 1) % p.size()];
        a += q.u * r.v - r.u * q.v;
    }
    return 0.5 * a;
}

bool inside(polygon const &p, par_pos const &x) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        par_pos const &a = p[i], &b = p[j];
        // Each side crossed by a ray from x towards larger u flips the answer. The first test is
        // true only when the side's ends lie on different sides of x.v, so level sides are skipped
        // and b.v - a.v is not zero in the division.
        if ((a.v > x.v) != (b.v > x.v) && x.u < (b.u - a.u) * (x.v - a.v) / (b.v - a.v) + a.u)
            in = !in;
    }
    return in;
}

// The loops are left on no face; separate_regions still holds them in its own list until attach
// places them.
void detach_loops(FACE *face) {
    for (LOOP *l = face->loop(); l;) {
        LOOP *next = l->next();
        l->set_next(nullptr);
        l = next;
    }
    face->set_loop(nullptr);
}

void attach(FACE *face, LOOP *l) {
    l->set_face(face);
    l->set_next(nullptr);
    if (face->loop() == nullptr) {
        face->set_loop(l);
        return;
    }
    LOOP *last = face->loop();
    while (last->next())
        last = last->next();
    last->set_next(l);
}

// The face split by regions; the new faces are added to the list (NULL_REF accepted).
void separate_regions(FACE *face, ENTITY_LIST &made) {
    if (face == nullptr || face->geometry() == nullptr || face->loop() == nullptr || face->loop()->next() == nullptr)
        return;
    surface const &s = face->geometry()->equation();
    // A region lies to the left of its outer loop seen along the face's outward normal.
    double const orient = (face->sense() ? -1.0 : 1.0) * (s.left_handed_uv() ? -1.0 : 1.0);
    struct loop_info {
        LOOP *loop;
        polygon poly;
        double area;
        int owner;
    };
    std::vector<loop_info> loops;
    for (LOOP *l = face->loop(); l; l = l->next()) {
        polygon p = loop_polygon(l, s);
        if (p.size() < 3)
            return;  // a point loop or a loop round a period: nothing to sort out here
        // A reversed face or a left-handed parameter space each flips the sign, and both together
        // cancel, so an outer loop comes out positive in all four cases.
        double const a = signed_area(p) * orient;
        loops.push_back({l, p, a, -1});
    }
    std::vector<int> outers;
    for (size_t i = 0; i < loops.size(); ++i)
        if (loops[i].area > 0.0)
            outers.push_back(int(i));
    // With fewer than two outer loops there is nothing to divide, and the face is still as it was.
    if (outers.size() < 2)
        return;
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].area > 0.0) {
            loops[i].owner = int(i);
            continue;
        }
        int best = -1;
        // The hole's first point stands for the whole loop. If outer loops of area 100 and 4 both
        // contain it, the one of area 4 takes it.
        for (int o : outers)
            if (inside(loops[o].poly, loops[i].poly[0]) && (best < 0 || loops[o].area < loops[best].area))
                best = o;
        // A hole found in no outer loop goes to the first one, so that every loop has an owner and
        // none is lost when the loops are handed out.
        loops[i].owner = best < 0 ? outers[0] : best;
    }
    detach_loops(face);
    FACE *last = face;
    for (int o : outers) {
        FACE *target = face;
        if (o != outers[0]) {
            // Each new face is linked after the last one made, which keeps the faces in the order
            // of their outer loops. It shares the old face's geometry.
            auto *nf = new FACE(nullptr, last->next_in_list(), face->geometry(), face->sense());
            nf->set_sides(face->sides());
            nf->set_cont(face->cont());
            last->set_next(nf);
            if (face->shell())
                nf->set_shell(face->shell());
            if (face->subshell())
                nf->set_subshell(face->subshell());
            split_attrib(face, nf);
            if (!is_null_ref(made))
                made.add(nf);
            target = nf;
            last = nf;
        }
        attach(target, loops[o].loop);
        for (auto &li : loops)
            if (li.owner == o && li.loop != loops[o].loop)
                attach(target, li.loop);
        // The boxes are reset once the target has all its loops, since the old ones were for a
        // different set.
        for (LOOP *l = target->loop(); l; l = l->next())
            reset_boxes(l);
        reset_boxes(target);
    }
}

}  // namespace

int get_surface_genus(surface const &surf) {
    if (is_null_ref(surf))
        return 0;
    if (surf.type() == 4) {
        auto const &t = static_cast<torus const &>(surf);
        // With major radius 5 and minor radius 2 the answer is 1; with 2 and 5 it is 0. The
        // absolute value lets a negative minor radius count by its size.
        return fabs(t.minor_radius) < t.major_radius ? 1 : 0;
    }
    return surf.periodic_u() && surf.periodic_v() ? 1 : 0;
}

FACE *fix_non_zero_genus_face(FACE *face) {
    separate_regions(face, NULL_REF);
    return face;
}

void sort_out_ctmt(FACE *face, ENTITY_LIST &faces) {
    if (face == nullptr)
        return;
    ENTITY_LIST made;
    separate_regions(face, made);
    // The split has been made by now, even when there is no list to report it to.
    if (is_null_ref(faces))
        return;
    faces.add(face);
    for (int i = 0; i < made.iteration_count(); ++i)
        faces.add(made[i]);
}
