/*
 * Looks for the places on a surface that would defeat the intersection code and returns them as a
 * list of status codes. BSF_check_surface goes from collapsed sides through the spline's own data
 * and its singular points to a search over the patch tree, which runs when the list is empty or
 * holds a single check_not_g2 and nothing else. The order of the two searches matters:
 * find_irregular_bispan subdivides the tree stored in the bounded surface, and
 * find_crossing_patches then compares the resulting leaves.
 */
#include "intersct/kernint/check/surface_check.h"

#include <memory>
#include <vector>

#include "intersct/kernint/check/check_trap.h"
#include "intersct/kernint/march/d3_sf_sf_int.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/spline/bs3_check.h"
#include "kernel/kernutil/spline/nurbkit_bridge.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

double const IRREGULAR_AXIS_SQ = 0.5;
double const IRREGULAR_BOUNDARY_ANGLE = 0.7;
double const CURVED_ANGLE = 0.7;
// The limit is tested before a split with a strict comparison, so 1001 splits can happen before
// the search gives up.
int const MAX_SPLITS = 1000;

void leaves_of(BISPAN *b, std::vector<BISPAN *> &out) {
    if (!b)
        return;
    if (!b->subdivided()) {
        out.push_back(b);
        return;
    }
    leaves_of(b->sub_bispan0(), out);
    leaves_of(b->sub_bispan1(), out);
}

// Disjoint with a gap of more than resabs.
bool apart(interval const &a, interval const &b) {
    // Ranges that merely touch are not apart: for [0, 1] and [1, 2] the test 1 + resabs < 1 fails,
    // so neighbours sharing an edge overlap.
    return a.end_pt() + resabs < b.start_pt() || b.end_pt() + resabs < a.start_pt();
}
bool overlap(interval const &a, interval const &b) { return !apart(a, b); }
bool holds(interval const &a, interval const &b) {
    return a.start_pt() <= b.start_pt() + resabs && b.end_pt() <= a.end_pt() + resabs;
}
bool nested(interval const &a, interval const &b) { return holds(a, b) || holds(b, a); }

// The patches lie at the two ends of the range: one starts at its low end while the other
// ends at its high end.
bool at_opposite_ends(interval const &a, interval const &b, interval const &whole) {
    // Coming within resnor of an end counts as reaching it. With whole = [0, 1], the ranges [0,
    // 0.25] and [0.75, 1] qualify in either order.
    double const lo = whole.start_pt() + resnor, hi = whole.end_pt() - resnor;
    return (a.start_pt() < lo && b.end_pt() > hi) || (b.start_pt() < lo && a.end_pt() > hi);
}

bool degenerate(BOUNDED_SURFACE *bs, int i) {
    return i < bs->number_of_parametric_boundaries() && dynamic_cast<DEGENERATE_BOUNDARY *>(bs->boundary(i));
}

// The records of d3_sf_sf_int between the two patches' own pieces: their number and the number
// of isolated points.
void records_between(BISPAN &S, BISPAN &T, int &k, int &p) {
    int volatile nk = 0, np = 0;
    EXCEPTION_BEGIN
        std::unique_ptr<spline> s0, s1;
        surf_surf_int *volatile recs = nullptr;
    EXCEPTION_TRY
        s0.reset(new spline(bs3_surface_copy(static_cast<PARA_BISPAN &>(S).bs3())));
        // Each spline gets a copy, so the tree keeps its own data. The casts rely on the caller
        // having passed both patches through is_para_bispan.
        s1.reset(new spline(bs3_surface_copy(static_cast<PARA_BISPAN &>(T).bs3())));
        box const region = S.bx() | T.bx();
        recs = d3_sf_sf_int(*s0, *s1, region, d3_large_value, nullptr, 5, 0, 0.0, 0.0);
        int a = 0, b = 0;
        for (surf_surf_int *r = recs; r; r = r->next) {
            ++a;
            if (r->int_curve == nullptr)
                ++b;
        }
        nk = a;
        np = b;
    EXCEPTION_CATCH(true)
        while (recs) {
            surf_surf_int *n = recs->next;
            delete recs;
            recs = n;
        }
        s1.reset();
        s0.reset();
    EXCEPTION_END
    k = nk;
    p = np;
}

bool is_para_bispan(BISPAN *b) {
    PARA_BISPAN *p = dynamic_cast<PARA_BISPAN *>(b);
    return p != nullptr && p->bs3() != nullptr;
}

}  // namespace

int classify_bispan(BISPAN &b) {
    // Irregularity is tested first and wins when both tests hold. A short axis alone is not
    // enough: with a squared length of 0.4, a boundary angle of 0.3 gives 2, while 0.9 goes on to
    // the cone test.
    if (b.cone_axis().len_sq() < IRREGULAR_AXIS_SQ && b.max_boundary_angle() < IRREGULAR_BOUNDARY_ANGLE)
        return 2;
    if (b.cone_angle_lower() > CURVED_ANGLE || b.cone_angle_upper() > CURVED_ANGLE)
        return 1;
    return 0;
}

// Depth-first search that stops at the first bad patch. One counter is shared by the whole
// recursion, so the limit bounds the total work and not the depth.
BISPAN *find_irregular_bispan(BISPAN *b, int &splits) {
    if (!b)
        return nullptr;
    if (splits > MAX_SPLITS)
        return b;
    int const kind = classify_bispan(*b);
    if (kind == 0)
        return nullptr;
    if (kind == 2)
        return b;
    // A too curved patch that cannot be divided has no regular pieces to offer and is reported
    // itself.
    if (!b->subdivide() || !b->sub_bispan0() || !b->sub_bispan1())
        return b;
    ++splits;
    if (BISPAN *bad = find_irregular_bispan(b->sub_bispan0(), splits))
        return bad;
    return find_irregular_bispan(b->sub_bispan1(), splits);
}

// Compares the records found with those a legal pair shows because of shared seams and collapsed
// sides; anything else is a crossing.
bool patch_pair_crosses(patch_pair const &q) {
    auto only = [&](int k, int p) { return q.k == k && q.p == p; };
    // Without a seam, each shared collapsed side accounts for one isolated point: n = 1 allows
    // exactly k = 1, p = 1, and n = 0 allows no record at all.
    if (!q.cu && !q.cv)
        return !only(q.n, q.n);
    if (q.cu != q.cv) {
        if ((q.cu && q.B2) || (q.cv && q.B3))
            return !only(1, 1);
        // One seam: patches at u [0, 0.25] and [0.75, 1] with overlapping v meet along it, so
        // exactly one record is expected; with no overlap in either direction, none.
        return q.k != (q.ou || q.ov ? 1 : 0);
    }
    // Closed both ways and overlapping in neither, the patches share just the corner where the
    // seams meet, which shows as a single point.
    if (!q.ou && !q.ov)
        return !only(1, 1);
    // One v range inside the other gives one common stretch of the u seam, hence one record that
    // is a curve, or a point when side 2 is collapsed.
    if (q.v_nested)
        return q.B2 ? !only(1, 1) : !only(1, 0);
    if (q.u_nested)
        return q.B3 ? !only(1, 1) : !only(1, 0);
    if (q.ov)
        return q.B2 ? !only(1, 1) : !(q.k == 2 && q.p >= 1);
    return q.B3 ? !only(1, 1) : !(q.k == 2 && q.p >= 1);
}

int find_crossing_patches(BOUNDED_SURFACE *bs, BISPAN *&first, BISPAN *&second, int *pairs_tested) {
    first = second = nullptr;
    if (pairs_tested)
        *pairs_tested = 0;
    surface const &sf = *bs->sf();
    // Each leaf against those after it in the order a walk from the root meets them, without
    // walking the leaves before it again.
    std::vector<BISPAN *> leaves;
    leaves_of(bs->root(), leaves);
    bool const per_u = sf.periodic_u() != 0, per_v = sf.periodic_v() != 0;
    bool const closed_u = sf.closed_u() != 0, closed_v = sf.closed_v() != 0;
    bool const vbl = SUR_is_vertex_blend(sf) != 0;
    interval const U = bs->range().u_range(), V = bs->range().v_range();
    bool const B2 = degenerate(bs, 2), B3 = degenerate(bs, 3);
    int const ndeg = bs->number_of_degenerate_boundaries();
    for (size_t i = 0; i < leaves.size(); ++i) {
        BISPAN *S = leaves[i];
        if (!is_para_bispan(S))
            continue;
        for (size_t j = i + 1; j < leaves.size(); ++j) {
            BISPAN *T = leaves[j];
            if (!is_para_bispan(T))
                continue;
            interval const su = S->range_u(), sv = S->range_v(), tu = T->range_u(), tv = T->range_v();
            // Neighbours in parameter space share an edge or corner and would show a record there,
            // so a pair goes on just when a gap separates it in u or v.
            if (!apart(su, tu) && !apart(sv, tv))
                continue;
            if (!BOX_clash(S->bx(), T->bx(), 0.0))
                continue;
            bool const ends_u = at_opposite_ends(su, tu, U), ends_v = at_opposite_ends(sv, tv, V);
            bool const pu = per_u && ends_u, pv = per_v && ends_v;
            bool const ou = overlap(su, tu), ov = overlap(sv, tv);
            // On a periodic surface, patches at opposite ends are neighbours across the seam and
            // are skipped too. A closed surface that is not periodic is still intersected, with cu
            // and cv allowing for its seam.
            if (pu && pv)
                continue;
            if ((pu && ov) || (pv && ou))
                continue;
            patch_pair q{};
            for (int d = 0; d < ndeg; ++d) {
                DEGENERATE_BOUNDARY *b = bs->degenerate_boundary(d);
                if (b && S->on_boundary(*b) && T->on_boundary(*b))
                    ++q.n;
            }
            if (q.n > 0 && vbl)
                continue;
            if (pairs_tested)
                ++*pairs_tested;
            records_between(*S, *T, q.k, q.p);
            q.cu = closed_u && ends_u;
            q.cv = closed_v && ends_v;
            q.ou = ou;
            q.ov = ov;
            q.v_nested = nested(sv, tv);
            q.u_nested = nested(su, tu);
            q.B2 = B2;
            q.B3 = B3;
            if (patch_pair_crosses(q)) {
                first = S;
                second = T;
                return 1;
            }
        }
    }
    return 0;
}

check_status_list *BSF_check_surface(BOUNDED_SURFACE *bs) {
    if (!bs || !bs->sf())
        return nullptr;
    return trapped_check([&](check_status_list *volatile &list) {
        surface const &sf = *bs->sf();
        bool const say = check_output_option.on() != 0;
        int const ndeg = bs->number_of_degenerate_boundaries();
        // Collapsed sides next to each other (the four sides run round the rectangle, so 3 and
        // 0 meet at a corner as well).
        for (int d = 1; d < ndeg; ++d) {
            // Sides 1 and 2 give a gap of 1 and sides 0 and 3 a gap of 3, both adjacent; sides 0
            // and 2 give 2, lie opposite each other and pass.
            int const a = bs->degenerate_boundary(d)->index(), b = bs->degenerate_boundary(d - 1)->index();
            int const gap = a > b ? a - b : b - a;
            if (gap < 2 || gap == 3) {
                list = check_status_list::add_error(list, check_bad_degeneracy);
                if (say)
                    obri_printf("Adjacent degenerate boundaries: %d and %d\n", a, b);
                break;
            }
        }
        if (SUR_is_spline(sf)) {
            spline const &sp = static_cast<spline const &>(sf);
            if (!SUR_is_vertex_blend(sf))
                list = bs3_surface_check(sp.sur(), sp, list);
            for (int d = 0; d < ndeg; ++d) {
                SVEC sv(bs, bs->degenerate_boundary(d)->mid_point(), 99, 99);
                if (!sv.treatably_singular()) {
                    list = check_status_list::add_error(list, check_untreatable_singularity);
                    if (say)
                        obri_printf("Untreatable singularity on boundary %d\n", d);
                    break;
                }
            }
            // A lone check_not_g2 does not stop the search; any other finding does, so the tree is
            // not subdivided for a spline already rejected.
            if (!list || (list->status() == check_not_g2 && !list->next())) {
                int splits = 0;
                if (BISPAN *bad = find_irregular_bispan(bs->root(), splits)) {
                    list = check_status_list::add_error(list, check_irregular);
                    if (say)
                        obri_printf("Irregular region around: ( %f, %f )\n", bad->range_u().mid_pt(),
                                    bad->range_v().mid_pt());
                } else {
                    BISPAN *S = nullptr, *T = nullptr;
                    if (find_crossing_patches(bs, S, T)) {
                        list = check_status_list::add_error(list, check_self_intersects);
                        if (say) {
                            obri_printf("Illegal intersection between patches:\n");
                            obri_printf("( %f, %f ) ( %f, %f ) and\n", S->range_u().start_pt(),
                                        S->range_v().start_pt(), S->range_u().end_pt(), S->range_v().end_pt());
                            obri_printf("( %f, %f ) ( %f, %f )\n", T->range_u().start_pt(), T->range_v().start_pt(),
                                        T->range_u().end_pt(), T->range_v().end_pt());
                        }
                    }
                }
            }
        }
    });
}

check_status_list *d3_sf_check(surface const &s) {
    // Held outside both lambdas so that the second one can release it.
    std::unique_ptr<BOUNDED_SURFACE> bs;
    return trapped_check(
        [&](check_status_list *volatile &list) {
            bs.reset(BSF_make_bounded_surface(&s, s.param_range()));
            list = BSF_check_surface(bs.get());
        },
        [&] { bs.reset(); });
}
