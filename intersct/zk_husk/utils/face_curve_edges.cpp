/*
 * Cuts intersection curves at their crossings with a face's boundary and makes edges of the pieces
 * inside. zk_edges_of_trimmed_curves walks the curves and headers together; curve_pieces works out
 * which parameter intervals lie inside, and piece turns each into vertices, a curve and an edge.
 * New edges gather in made, which lives outside the guarded block, so the final step can either
 * hand them all over or lose them all.
 */
#include "intersct/zk_husk/utils/face_curve_edges.h"

#include <vector>

#include "intersct/kerndata/makeint/face_surf_int.h"
#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The state of one call. made belongs to the caller, so edges finished before an error can still
// be reached after it.
struct edge_maker {
    FACE *face;
    transf const &tr;
    std::vector<EDGE *> &made;
    void (*after_each)(int);

    // A point on the boundary does not count as inside.
    bool inside(curve const &c, double t) const {
        return point_in_face(c.eval_position(t), face, tr) == point_face_inside;
    }

    // The piece from t0 to t1 (t0 < t1), unless it is shorter than resabs.
    void piece(curve const &c, double t0, double t1) {
        if (!(t1 > t0))
            return;
        position const p0 = c.eval_position(t0), p1 = c.eval_position(t1);
        position const pm = c.eval_position(0.5 * (t0 + t1));
        // Ends that coincide mean either a full turn or a tiny piece; the middle tells them apart.
        // On a circle of radius 1 from 0 to 6.283 the middle lies 2 away, so the edge is kept and
        // closes on one vertex.
        bool const closed = (p1 - p0).len() < resabs;
        if (closed && (pm - p0).len() < resabs)
            return;
        VERTEX *v0 = new VERTEX(new APOINT(p0));
        VERTEX *v1 = closed ? v0 : new VERTEX(new APOINT(p1));
        EDGE *e = new EDGE(v0, v1, make_curve(c), 0);
        // Recorded before the range is set, so that the edge can still be lost if a later step
        // raises.
        made.push_back(e);
        e->set_param_range(interval(t0, t1));
        if (after_each)
            after_each((int)made.size());
    }

    void curve_pieces(surf_surf_int const *ci, face_face_int const *list) {
        if (ci->int_curve == nullptr)
            return;
        curve const &c = *ci->int_curve;
        curve_ends const ends = make_curve_ends(ci);
        // A periodic curve with both ends (an arc of a circle) is cut between them as an open
        // curve; only one without ends goes round.
        bool const arc = c.periodic() && ci->start_term && ci->end_term;
        bool const periodic = c.periodic() && !arc;
        double const period = periodic ? c.param_period() : 0.0;
        std::vector<face_face_int const *> recs;
        std::vector<double> at;
        for (face_face_int const *f = list; f; f = f->next) {
            double t = f->param;
            if (arc) {
                // Crossings of an arc in its range, in order along it.
                double const p = c.param_period();
                if (p > 0.0) {
                    // Shifts the crossing into the one period that begins at the arc's start. For
                    // an arc from 5 to 7 and a period of 6.283, 0.2 becomes 6.483 and is kept,
                    // while 1 becomes 7.283 and is dropped.
                    while (t < ends.start_param - resnor)
                        t += p;
                    while (t > ends.start_param + p - resnor)
                        t -= p;
                }
                if (t > ends.end_param + resnor)
                    continue;
                size_t k = at.size();
                while (k > 0 && at[k - 1] > t)
                    --k;
                at.insert(at.begin() + (long)k, t);
                recs.insert(recs.begin() + (long)k, f);
                continue;
            }
            // Taken in list order, which must therefore ascend along the curve: piece drops an
            // interval that does not.
            recs.push_back(f);
            at.push_back(t);
        }
        if (recs.empty()) {
            if (periodic || (c.closed() && !ci->start_term && !ci->end_term)) {
                interval const range = c.param_range();
                double const t0 = range.bounded_below() ? range.start_pt() : 0.0;
                double const span = periodic ? period : range.length();
                if (span > 0.0 && inside(c, t0 + 0.5 * span))
                    piece(c, t0, t0 + span);
            } else if (ends.has_start && ends.has_end && inside(c, 0.5 * (ends.start_param + ends.end_param))) {
                piece(c, ends.start_param, ends.end_param);
            }
            return;
        }
        size_t const n = recs.size();
        if (!periodic && ends.has_start && recs.front()->before_cont == cont_in)
            piece(c, ends.start_param, at.front());
        for (size_t i = 0; i < n; ++i) {
            if (recs[i]->after_cont != cont_in)
                continue;
            // The last crossing of a periodic curve runs on past the seam: with crossings at 1 and
            // 4 and a period of 6.283, the piece is 4 to 7.283. A single crossing gives a full
            // turn.
            if (i + 1 < n)
                piece(c, at[i], at[i + 1]);
            else if (periodic)
                piece(c, at[i], at.front() + period);
            else if (ends.has_end)
                piece(c, at[i], ends.end_param);
        }
    }
};

}  // namespace

void zk_edges_of_trimmed_curves(FACE *face, transf const &tr, surf_surf_int const *curves,
                                ff_header const *headers, ENTITY_LIST *edges, void (*after_each)(int)) {
    if (face == nullptr || edges == nullptr)
        return;
    std::vector<EDGE *> made;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        edge_maker m{face, tr, made, after_each};
        ff_header const *h = headers;
        for (surf_surf_int const *ci = curves; ci; ci = ci->next, h = h ? h->next : nullptr)
            m.curve_pieces(ci, h ? h->ff_list : nullptr);
    // Runs after success as well; error_no and the interrupt test tell the cases apart.
    EXCEPTION_CATCH(true)
        if (error_no != 0 || obri_interrupted()) {
            // Made in the caller's board, which a failure rolls back: lost here as well, so that
            // a caller going on after the error finds nothing left behind.
            for (EDGE *e : made) {
                // The vertices are read before the edge is lost, and one shared by both ends is
                // lost once.
                VERTEX *s = e->start(), *t = e->end();
                e->lose();
                s->lose();
                if (t != s)
                    t->lose();
            }
        } else {
            for (EDGE *e : made)
                edges->add(e);
        }
    EXCEPTION_END
}
