/*
 * Finds where two offset segments cross, decides on which side of each crossing the segments are
 * inside or outside, and splits them there. Crossings from the edge intersector are first turned
 * to the coedge directions, sorted and cleared of shared vertices. They are then rated and applied
 * twice, along the first segment by first parameter and along the second by second parameter. The
 * rating, ordering and naming routines stand apart from the pair routine because the
 * self-intersection of one segment uses them too.
 */
#include "offset/zk_husk/cur_off/segment_rating.h"

#include "intersct/zk_husk/query/edge_edge_int.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/zk_husk/cur_off/cci_group.h"
#include "offset/zk_husk/cur_off/offset_debug.h"

zk_seg_rating zk_rate_crossing(curve_curve_int *cci, COEDGE *c1, COEDGE *c2, law *distance,
                               unit_vector const &normal) {
    unit_vector const t1 = coedge_param_dir(c1, cci->param1);
    unit_vector const t2 = coedge_param_dir(c2, cci->param2);
    // The law is read at the coedge parameter itself, not mapped to the wire's arc length.
    double const d = distance ? distance->eval(cci->param1) : 0.0;
    // With t1 = +X, t2 = +Y, normal +Z and d = 2, A is 2 and the rating is 0 before, 1 after; d =
    // -2 gives the reverse. Parallel directions or a missing law give 0 and so leave the tangent
    // rating. The rating keeps a bare pointer to the crossing, so the list must outlive its use.
    double const A = ((t1 * t2) % normal) * d;
    zk_seg_rating r{2, 2, cci};
    if (A > resabs) {
        r.before = 0;
        r.after = 1;
    } else if (A < -resabs) {
        r.before = 1;
        r.after = 0;
    }
    return r;
}

// Indices are returned because the ratings themselves must stay in first-parameter order for the
// other walk. Second parameters 5, 1, 3 give the order 1, 2, 0.
std::vector<int> zk_order_by_second(std::vector<zk_seg_rating> const &ratings) {
    int const n = (int)ratings.size();
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (ratings[order[j]].cci->param2 < ratings[order[i]].cci->param2) {
                int const k = order[i];
                order[i] = order[j];
                order[j] = k;
            }
    return order;
}

// Exchanging the two segments changes the sign of t1 x t2, so one stored value reads oppositely on
// each. A rating 0 before and 1 after is inside-outside on the first and outside-inside on the
// second.
char const *zk_rating_name(int value, int side) {
    if (value == 0)
        return side ? "outside" : "inside";
    if (value == 1)
        return side ? "inside" : "outside";
    return "tangent";
}

namespace {

int against_curve(COEDGE *c) { return c->sense() != c->edge()->sense(); }

bool on_intcurve(COEDGE *c) { return c->edge()->geometry() && c->edge()->geometry()->identity(2) == INTCURVE_TYPE; }

// The cast is unchecked, so on_intcurve must have been true for the coedge.
intcurve const &intcurve_of(COEDGE *c) { return static_cast<intcurve const &>(c->edge()->geometry()->equation()); }

}  // namespace

void zk_intersect_segment_pair(offset_segment *r, offset_segment *s, law *distance, unit_vector const &normal) {
    // The pieces of one coedge's offset meet only in its self-intersections.
    if (r->original_coedge() && r->original_coedge() == s->original_coedge())
        return;
    COEDGE *rc = r->coedge(), *sc = s->coedge();
    curve_curve_int *list = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_inter_ed_ed(rc->edge(), sc->edge(), list, resabs, resnor);
        bool go = list != nullptr;
        if (go) {
            // The signs must change before the sort, because negating reverses the order: 2 and 5
            // become -2 and -5, and -5 then comes first.
            for (curve_curve_int *c = list; c; c = c->next) {
                if (against_curve(rc))
                    c->param1 = -c->param1;
                if (against_curve(sc))
                    c->param2 = -c->param2;
            }
            zk_sort_cci(list, 0, 0);
            // The vertex two consecutive pieces share is no crossing.
            if (rc->end() == sc->start()) {
                // Walking the link rather than the node lets a list of one entry be emptied
                // through list itself.
                curve_curve_int **last = &list;
                while ((*last)->next)
                    last = &(*last)->next;
                delete *last;
                *last = nullptr;
            }
            // The first removal may have emptied the list, hence the test. Two segments that meet
            // at both ends lose one entry at each end.
            if (list && rc->start() == sc->end()) {
                curve_curve_int *first = list;
                list = first->next;
                first->next = nullptr;
                delete first;
            }
            go = list != nullptr;
        }
        if (go && on_intcurve(rc) && on_intcurve(sc)) {
            zk_refine_intersections(list, intcurve_of(rc), intcurve_of(sc), against_curve(rc), against_curve(sc), 0);
            // The list is tested again because the refinement may leave no crossing.
            go = list != nullptr;
        }
        if (go) {
            FILE *fp = debug_file_ptr;
            bool const trace = trim_offset_wire_module_header.level >= DEBUG_DETAILS;
            if (trace)
                zk_debug_cci(list, fp, "cci:  ");
            std::vector<zk_seg_rating> ratings;
            for (curve_curve_int *c = list; c; c = c->next)
                ratings.push_back(zk_rate_crossing(c, rc, sc, distance, normal));
            std::vector<int> const order = zk_order_by_second(ratings);
            if (trace) {
                obri_fprintf(fp, "Rating list along coedge 1:\n");
                for (zk_seg_rating const &g : ratings)
                    obri_fprintf(fp, "\t%s-%s\n", zk_rating_name(g.before, 0), zk_rating_name(g.after, 0));
                obri_fprintf(fp, "Rating list along coedge 2:\n");
                for (int i : order)
                    obri_fprintf(fp, "\t%s-%s\n", zk_rating_name(ratings[i].before, 1),
                                 zk_rating_name(ratings[i].after, 1));
                obri_fprintf(fp, "\n");
            }
            // A split moves the walk on to the piece behind it, where the later crossings lie.
            // This works only if the crossings come in ascending order along the segment being
            // walked, which is why s below follows the second-parameter order.
            offset_segment *on = r;
            for (zk_seg_rating const &g : ratings)
                if (on->split_and_rate(g, 0))
                    on = on->next();
            on = s;
            for (int i : order)
                if (on->split_and_rate(ratings[i], 1))
                    on = on->next();
        }
    EXCEPTION_CATCH(true)
        zk_delete_cci(list);
    EXCEPTION_END
}
