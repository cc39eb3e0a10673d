/*
 * Finds where one offset segment crosses itself and splits and rates it at those points. Cusps are
 * sought first, where the original curve's radius of curvature equals the distance, since between
 * cusps the offset may run backwards. Those reversed stretches are cut out of the search domain,
 * and seeds beside the cusps and at curvature extremes start a two-parameter search for crossings.
 * The records found are sorted along the coedge, paired into crossings, rated with the shared
 * routines and applied in one walk. Each stage relies on the order the stage before it left
 * behind.
 */
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/elementary_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_extremes.h"
#include "kernel/kernutil/law/nroot.h"
#include "kernel/kernutil/law/nroot_2d.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/root_tolerance.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/zk_husk/cur_off/cci_group.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "offset/zk_husk/cur_off/offset_segment.h"
#include "offset/zk_husk/cur_off/segment_rating.h"

namespace {

// The domain law's term for a reversed stretch [lo, hi]: negative when x or y lies inside.
law *outside_stretch(law *x, law *y, double lo, double hi) {
    law_use c_hi(new constant_law(hi)), c_lo(new constant_law(lo));
    law_use x_hi(new minus_law(x, c_hi.get())), lo_x(new minus_law(c_lo.get(), x));
    law_use y_hi(new minus_law(y, c_hi.get())), lo_y(new minus_law(c_lo.get(), y));
    // For a stretch [2, 4], x = 3 gives max(-1, -1) = -1 and x = 5 gives max(1, -3) = 1. With x =
    // 5 and y = 3 the minimum of both is -1, so one parameter inside is enough to rule the pair
    // out.
    law *xs[2] = {x_hi.get(), lo_x.get()};
    law *ys[2] = {y_hi.get(), lo_y.get()};
    law_use mx(new max_law(xs, 2)), my(new max_law(ys, 2));
    law *both[2] = {mx.get(), my.get()};
    return new min_law(both, 2);
}

// Puts the reversed stretch into the domain law.
void exclude(law_use &domain, law *x, law *y, double lo, double hi) {
    law_use term(outside_stretch(x, y, lo, hi));
    law *both[2] = {domain.get(), term.get()};
    // Taking the minimum keeps the earlier exclusions: a pair ruled out by any stretch stays
    // negative whatever terms are added later.
    domain.reset(new min_law(both, 2));
}

double eval2(law *f, double x, double y) {
    // The slots follow the indices of the identity laws, 0 for x and 1 for y.
    double in[2] = {x, y}, out[1] = {0.0};
    f->evaluate(in, out);
    return out[0];
}

// Two records of one point, each with both parameters at t.
void record_twice(curve_curve_int *&list, curve const &U, double t) {
    position const p = U.eval_position(t);
    // Two records are needed because the later reordering makes one crossing out of two records at
    // a point.
    list = new curve_curve_int(list, p, t, t);
    list = new curve_curve_int(list, p, t, t);
}

// A root tolerance set for a stretch and put back afterwards, also on an error.
class root_tol_x {
    double saved_;

public:
    // ROOT_TOL_X is global, so every root search run while this object lives sees the changed
    // value; keep its scope small.
    explicit root_tol_x(double v) : saved_(ROOT_TOL_X) { ROOT_TOL_X = v; }
    ~root_tol_x() { ROOT_TOL_X = saved_; }
    root_tol_x(root_tol_x const &) = delete;
    root_tol_x &operator=(root_tol_x const &) = delete;
};

}  // namespace

int zk_self_crossing_kept(double x, double y, double a, double b, int closed) {
    double const S = ROOT_TOL_SEP;
    if (fabs(x - y) < S)
        return 0;
    // On a closed curve over [0, 10] the pair (10, 0) has the full range as its gap and is the
    // seam, so it is dropped, while (7, 2) with a gap of 5 is kept.
    return !(closed && fabs(fabs(a - b) - fabs(x - y)) < S);
}

// Without an original coedge with geometry the list stays empty and the segment is left whole.
// After a split, this object is the first piece and the walk goes on through next().
void offset_segment::do_self_intersect(law *distance, unit_vector const &normal) {
    if (simple_offset())
        return;
    curve_curve_int *list = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        EDGE *edge = coedge_->edge();
        if (original_coedge_ && original_coedge_->edge() && original_coedge_->edge()->geometry()) {
            double const S = ROOT_TOL_SEP;
            // U is this segment's offset curve and O the curve it came from. Both are evaluated at
            // the same t over the offset edge's range, so the steps below depend on the two
            // sharing a parametrisation.
            std::unique_ptr<curve> U(edge->geometry()->equation().copy_curve());
            std::unique_ptr<curve> O(original_coedge_->edge()->geometry()->equation().copy_curve());
            interval const range = edge->param_range();
            double const a = range.start_pt(), b = range.end_pt();
            // 1. The laws.
            curve_law_data *od = new curve_law_data(O.get(), a, b);
            law_use K(new curvature_law(od));
            od->remove();
            law_use one(new constant_law(1.0));
            law_use abs_d(new abs_law(distance));
            // R is the curvature whose radius equals the distance: for |d| = 2 it is 0.5. Where
            // the original reaches it, an offset towards the centre of curvature comes to a
            // standstill and can turn back.
            law_use R(new division_law(one.get(), abs_d.get()));
            curve_law_data *ud = new curve_law_data(U.get(), a, b);
            law_use F(new intersect_law(ud));
            ud->remove();
            law_use x(new identity_law(0, 'X')), y(new identity_law(1, 'X'));
            law_use eps(new constant_law(resabs));
            law_use y_eps(new plus_law(y.get(), eps.get()));
            // G is positive only where x exceeds y by more than resabs. That keeps the search off
            // the trivial solutions x = y and finds a crossing as (x, y) without its mirror (y,
            // x).
            law_use G(new minus_law(x.get(), y_eps.get()));
            // 2. Cusp candidates, with a root at the seam of a closed curve.
            int n = 0;
            std::unique_ptr<double[]> found(Nsolve(K.get(), R.get(), a, b, &n));
            std::vector<double> cand(found.get(), found.get() + n);
            found.reset();
            bool const closed = (O->eval_position(a) - O->eval_position(b)).len() < resabs;
            if (closed) {
                // A root can fall between the last and first points of a closed curve, where the
                // solver sees no change of sign. With k0 = 0.4, r = 0.5 and k1 = 0.6 the curvature
                // passes r at the seam, and b is added.
                double const k1 = K->eval(b - resabs / 100), k0 = K->eval(a), r = R->eval(b);
                if (k0 < k1 && k0 <= r && r < k1)
                    cand.push_back(b);
                else if (k1 < k0 && k1 <= r && r < k0)
                    cand.push_back(a);
            }
            n = (int)cand.size();
            // 3. Curvature extremes open the seeds.
            std::vector<double> seeds;
            {
                law_use dK(K->derivative(0));
                int ne = 0;
                std::unique_ptr<double[]> ext;
                {
                    // The changed tolerance covers this one root search and is restored before the
                    // two-parameter search runs.
                    root_tol_x tol(1e-7);
                    ext.reset(Nroot(dK.get(), a, b, &ne));
                }
                for (int i = 0; i < ne; ++i)
                    seeds.push_back(ext[i]);
            }
            // Seeds below this index are curvature extremes; those from here on are placed beside
            // cusps. The pairing step treats the two groups differently.
            int const extremes = (int)seeds.size();
            // 4.-6. The cusps, and the stretches beside them.
            for (int i = 0; i < n; ++i) {
                double const t = cand[i];
                position P;
                vector U1, U2, O1, O2;
                U->eval(t, P, U1, U2);
                position Q;
                O->eval(t, Q, O1, O2);
                double const d = distance->eval(t);
                // A positive turn means the curve bends left seen from the normal's side, so its
                // centre lies on the side of negative distances. Only an offset towards the centre
                // can make a cusp; with turn = 0 the candidate is passed over.
                double const turn = (O1 * O2) % normal;
                bool cusp = (d < 0 && turn > 0) || (d >= 0 && turn < 0);
                // At the seam the tangents just before b decide as well: if offset and original
                // run against each other there, the seam ends a reversed stretch.
                if (closed && t == b && (U->eval_deriv(t - resabs) % O->eval_deriv(t - resabs)) < 0)
                    cusp = true;
                if (!cusp)
                    continue;
                // A cusp at the seam of a closed curve is left out here because step 9 records
                // both ends of the seam anyway.
                if (!(closed && (fabs(t - a) < resabs || fabs(t - b) < resabs)))
                    record_twice(list, *U, t);
                // One midpoint stands for a whole stretch, since the offset changes direction at
                // the candidates and not between them.
                auto forward_at = [&](double m) { return (U->eval_deriv(m) % O->eval_deriv(m)) >= 0; };
                if (i + 1 < n) {
                    double const t1 = cand[i + 1];
                    // With S = 0.01 and candidates 2 and 5 on [0, 10], a forward stretch is seeded
                    // just inside at 2.02 and 4.98. A reversed one is excluded and seeded just
                    // outside at 1.98 and 5.02; a seed that would pass b goes to the start of the
                    // range instead.
                    if (forward_at((t + t1) / 2)) {
                        seeds.push_back(t + 2 * S);
                        seeds.push_back(t1 - 2 * S);
                    } else {
                        exclude(G, x.get(), y.get(), t, t1);
                        seeds.push_back(t - 2 * S);
                        seeds.push_back(t1 + 2 * S > b ? a + 2 * S : t1 + 2 * S);
                    }
                }
                if (i == 0) {
                    // The stretch before the first candidate has no candidate on its left, so a
                    // takes that place. If it is reversed, the seeds go behind t and near b,
                    // outside the excluded part.
                    if (forward_at((t + a) / 2)) {
                        seeds.push_back(a + 2 * S);
                        seeds.push_back(t - 2 * S);
                    } else {
                        exclude(G, x.get(), y.get(), a, t);
                        seeds.push_back(t + 2 * S);
                        seeds.push_back(b - 2 * S);
                    }
                }
                if (i == n - 1) {
                    if (forward_at((t + b) / 2)) {
                        seeds.push_back(t + 2 * S > b ? a + 2 * S : t + 2 * S);
                        // When the last candidate is b itself there is no stretch behind it, and a
                        // second seed would only fall in front of the cusp.
                        if (fabs(b - t) > resabs)
                            seeds.push_back(b - 2 * S);
                    } else {
                        exclude(G, x.get(), y.get(), t, b);
                        seeds.push_back(t - 2 * S);
                        seeds.push_back(a + 2 * S);
                    }
                }
            }
            // 7. Seed points: pairs near enough for their offsets to meet.
            int const m = (int)seeds.size();
            std::vector<complex_number> points;
            points.reserve((size_t)m * (m + 1) / 2);
            for (int i = 0; i < m; ++i)
                for (int j = i + 1; j < m; ++j) {
                    double const pi = seeds[i], pj = seeds[j];
                    // The larger parameter goes first, because the domain law G admits only x
                    // greater than y.
                    double const px = pi > pj ? pi : pj, py = pi > pj ? pj : pi;
                    // Neighbouring cusp seeds are taken without the distance test. Every other
                    // pair must pass it: with distances of at most 2, a parameter gap of 3 and a
                    // law value of 0.4, 4 > 0.4 * 9 = 3.6 holds and the pair is used.
                    bool use = i >= extremes && j >= extremes && j == i + 1;
                    if (!use) {
                        double const di = fabs(distance->eval(pi)), dj = fabs(distance->eval(pj));
                        double const dm = di > dj ? di : dj;
                        use = dm * dm > eval2(F.get(), px, py) * (pi - pj) * (pi - pj);
                    }
                    if (use)
                        points.emplace_back(px, py);
                }
            // 8. The minima of the chord law where neither parameter lies in a reversed loop.
            if (!points.empty()) {
                int count = 0;
                std::unique_ptr<complex_number[]> roots(Nroot2D(F.get(), G.get(), Rectangle(a, b, a, b), &count,
                                                                points.data(), (int)points.size(), nullptr));
                for (int i = 0; i < count; ++i) {
                    // The complex number is merely a pair here, its real part being x and its
                    // imaginary part y.
                    double const rx = roots[i].re, ry = roots[i].im;
                    if (!zk_self_crossing_kept(rx, ry, a, b, closed))
                        continue;
                    // The two ends of one crossing: the reordering pairs them.
                    list = new curve_curve_int(list, U->eval_position(rx), rx, rx);
                    list = new curve_curve_int(list, U->eval_position(ry), ry, ry);
                }
            }
            // 9. The seam of a closed curve.
            if (closed) {
                // Both ends of the range are one point in space, so it is recorded once under a
                // and once under b.
                position const p = U->eval_position(b);
                list = new curve_curve_int(list, p, a, a);
                list = new curve_curve_int(list, p, b, b);
            }
        }
        // 10. Along the coedge, without the shared vertex of a closed edge.
        if (list) {
            // Turned before the sort, so that the sorted list runs in the coedge's direction.
            if (coedge_->sense() != edge->sense())
                for (curve_curve_int *c = list; c; c = c->next)
                    c->param1 = -c->param1;
            zk_sort_cci(list, 0, 0);
            // The test is on the vertices, not on closed: the two records at the ends of the
            // sorted list go only when the edge starts and ends at one vertex.
            if (edge->start() == edge->end()) {
                curve_curve_int **last = &list;
                while ((*last)->next)
                    last = &(*last)->next;
                delete *last;
                *last = nullptr;
                if (list) {
                    curve_curve_int *first = list;
                    list = first->next;
                    first->next = nullptr;
                    delete first;
                }
            }
        }
        if (list) {
            FILE *fp = debug_file_ptr;
            bool const trace = trim_offset_wire_module_header.level >= DEBUG_DETAILS;
            if (trace)
                zk_debug_cci(list, fp, "self-cci:  ");
            // 11. One crossing per point, its smaller parameter first.
            zk_reorder_self_cci(list);
            // 12. Ratings, and their order by second parameter.
            std::vector<zk_seg_rating> ratings;
            // The same coedge is passed twice, so the two directions differ only through param1
            // and param2. This is why the reordering must come first: with equal parameters, as at
            // a cusp, the directions coincide and the rating is tangent.
            for (curve_curve_int *c = list; c; c = c->next)
                ratings.push_back(zk_rate_crossing(c, coedge_, coedge_, distance, normal));
            std::vector<int> const order = zk_order_by_second(ratings);
            int const count = (int)ratings.size();
            // 13.-14. The walk through both sequences merged.
            if (trace)
                obri_fprintf(fp, "Rating list along self-intersecting coedge:\n");
            offset_segment *on = this;
            for (int i = 0, j = 0; i < count || j < count;) {
                // Each crossing is met twice, at its first parameter with flag 0 and at its second
                // with flag 1. Crossings (1, 6) and (2, 4) are visited at 1, 2, 4, 6; on a tie the
                // first parameter goes ahead. The bounds tests come before the comparison, so
                // neither sequence is read past its end.
                bool const first = i < count && (j >= count || ratings[i].cci->param1 <= ratings[order[j]].cci->param2);
                zk_seg_rating const &r = first ? ratings[i++] : ratings[order[j++]];
                int const flag = first ? 0 : 1;
                if (trace)
                    obri_fprintf(fp, "\t%s-%s\n", zk_rating_name(r.before, flag), zk_rating_name(r.after, flag));
                if (on->split_and_rate(r, flag))
                    on = on->next();
            }
            if (trace)
                obri_fprintf(fp, "\n");
        }
        zk_delete_cci(list);
    EXCEPTION_CATCH(true)
        zk_delete_cci(list);
    EXCEPTION_END
}
