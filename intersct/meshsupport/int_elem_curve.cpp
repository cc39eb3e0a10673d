/*
 * Cuts a curve with the plane of a triangle, then drops or rewrites the resulting records so that
 * they describe the triangle instead of the whole plane. The straight, ellipse and intcurve
 * overloads start from plane_list(), which runs the matching plane intersector and marks the
 * records with the element. Crossings are kept if they lie on a node, on a side or inside; a
 * stretch lying in the plane is replaced by its crossings of the triangle's boundary. Records stay
 * with an owner object until they are returned, so a raise does not lose them.
 */
#include "intersct/meshsupport/int_elem_curve.h"

#include <vector>

#include "intersct/kerndata/raytest/raytest_errmod.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intcusf/int_int_sur.h"
#include "intersct/kernint/intcusf/int_str_sur.h"
#include "intersct/meshsupport/cselements.h"
#include "intersct/meshsupport/elem_geometry.h"
#include "intersct/meshsupport/planar_curve_elem.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"

namespace {

bool coincident(int32_t rel) { return rel == cur_surf_coincident || rel == cur_surf_dummy_coin; }
bool tangent(int32_t rel) { return rel == cur_surf_in_tangent || rel == cur_surf_out_tangent; }

// Records being judged, in curve order: a raise deletes those still held.
struct record_run {
    // A null entry is a record handed on elsewhere; release() and the destructor pass over it.
    std::vector<curve_surf_int *> recs;
    record_run() = default;
    explicit record_run(curve_surf_int *list) {
        while (list != nullptr) {
            curve_surf_int *n = list->next;
            // The link is cut as the record is stored, so from here on recs alone holds the order,
            // and release() builds the links anew.
            list->next = nullptr;
            recs.push_back(list);
            list = n;
        }
    }
    record_run(record_run const &) = delete;
    record_run &operator=(record_run const &) = delete;
    ~record_run() {
        for (curve_surf_int *r : recs)
            if (r != nullptr)
                delete r;
    }
    // Linked in order, handed on.
    curve_surf_int *release() {
        curve_surf_int *head = nullptr;
        // Built from the back, so that each record's successor is already known. Example: entries
        // A, null, C give A followed by C.
        for (size_t i = recs.size(); i-- > 0;) {
            if (recs[i] == nullptr)
                continue;
            recs[i]->next = head;
            head = recs[i];
        }
        recs.clear();
        return head;
    }
};

// The list of the curve with the element's plane, each record marked with the element.
template <class C>
curve_surf_int *plane_list(ELEM2D const *e, C const &cu, curve_surf_int *(*cut)(C const &, plane const &,
                                                                                 curve_bounds &, box const &),
                           curve_bounds &bounds, box const &region) {
    // Must come first: the plane is read from the element's nodes and normal.
    check_tri3_element(e);
    plane const pl = elem_plane(e);
    curve_surf_int *list = cut(cu, pl, bounds, region);
    for (curve_surf_int *c = list; c != nullptr; c = c->next)
        mark_elem_record(c, e);
    return list;
}

bool on_boundary(ELEM2D const *e, position const &p) {
    NODE *a = nullptr, *b = nullptr;
    return point_at_elem_node(e, p) != nullptr || point_on_elem_side(e, p, a, b);
}

// A tangent touch at the boundary: which side of the touch runs inside. At a corner the
// direction into it clears into_corner_clears (the relation after for an ellipse, before for
// an intcurve); on a side a direction not leaving the element clears the relation before.
// False when the point is on no boundary.
bool judge_tangent(ELEM2D const *e, curve_surf_int *r, unit_vector const &d, bool corner_clears_after) {
    // Nodes are tried before sides, because a point within resabs of a node may also pass as lying
    // between the ends of a side.
    if (NODE *n = point_at_elem_node(e, r->point)) {
        int32_t &into = corner_clears_after ? r->high_rel : r->low_rel;
        int32_t &back = corner_clears_after ? r->low_rel : r->high_rel;
        // Example: for an ellipse running into the corner, high_rel becomes unknown and low_rel
        // keeps its tangent relation; for an intcurve the two are the other way round.
        if (dir_into_elem_corner(e, n, d)) {
            into = cur_surf_unknown;
        } else if (dir_into_elem_corner(e, n, -d)) {
            back = cur_surf_unknown;
        } else {
            // The curve runs into the corner neither forwards nor backwards, so it only touches
            // the element here.
            r->low_rel = r->high_rel = cur_surf_unknown;
        }
        return true;
    }
    NODE *a = nullptr, *b = nullptr;
    if (point_on_elem_side(e, r->point, a, b)) {
        if (dir_into_elem_side(e, a, b, d))
            r->low_rel = cur_surf_unknown;
        else if (dir_into_elem_side(e, a, b, -d))
            r->high_rel = cur_surf_unknown;
        else
            r->low_rel = r->high_rel = cur_surf_unknown;
        return true;
    }
    return false;
}

double distance(position const &p, position const &q) { return (p - q).len(); }

}  // namespace

curve_surf_int *int_elem_curve(ELEM2D const *e, straight const &cu, curve_bounds &bounds, box const &region) {
    curve_surf_list_owner held(plane_list<straight>(e, cu, int_str_pla, bounds, region));
    curve_surf_int *r = held.list;
    if (r == nullptr)
        return nullptr;
    // A straight either crosses the plane once or lies in it, so the first record decides for the
    // whole list.
    if (!coincident(r->low_rel) && !coincident(r->high_rel)) {
        // A crossing of the plane.
        if (on_boundary(e, r->point)) {
            // On a node or side the relations found for the unbounded plane do not settle how the
            // curve stands to the element, so both are withdrawn.
            r->low_rel = r->high_rel = cur_surf_unknown;
            return held.release();
        }
        return point_in_elem(e, r->point) ? held.release() : nullptr;
    }

    // The line lies in the plane: its crossings of the triangle's boundary.
    unit_vector const n = e->point_normal(NULL_REF);
    // Lies in the plane at right angles to the line, so the s values below are the corners' signed
    // offsets from the line.
    vector const across = n * cu.direction;
    position const p = r->point;
    position corner[3];
    double s[3];
    int cls[3];
    for (int i = 0; i < 3; ++i) {
        corner[i] = elem_corner(e, i);
        s[i] = (corner[i] - p) % across;
        // 0 is on the line, 1 on its negative side, 2 on its positive side; only a pair of classes
        // 1 and 2 has a crossing between its corners.
        cls[i] = fabs(s[i]) < resabs ? 0 : s[i] > 0.0 ? 2 : 1;
    }
    position pts[2];
    int count = 0;
    // Corners on the line are taken before side crossings. Two of them mean the line runs along a
    // side; one leaves room for a crossing of the opposite side.
    for (int i = 0; i < 3 && count < 2; ++i)
        if (cls[i] == 0)
            pts[count++] = corner[i];
    int const pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (auto const &pr : pairs) {
        if (count == 2)
            break;
        int const a = pr[0], b = pr[1];
        if (cls[a] != 0 && cls[b] != 0 && cls[a] != cls[b]) {
            double const sa = fabs(s[a]), sb = fabs(s[b]);
            // Example: offsets 1 and -3 put the crossing 1 / (1 + 3) = 0.25 of the way from corner
            // a to corner b. The sum cannot be zero, as both corners are at least resabs off the
            // line.
            pts[count++] = corner[a] + (corner[b] - corner[a]) * (sa / (sa + sb));
        }
    }
    if (count == 0)
        return nullptr;

    // Only the first two records are used; a line open at an end gave one, and its far end
    // is made from the first.
    delete_curve_surf_list(r->next);
    r->next = nullptr;
    interval const range = cu.param_range();
    // The line passes through one corner with the other two on the same side of it: a single
    // touch, kept only if it falls within the line's range.
    if (count == 1) {
        r->point = pts[0];
        r->param = r->low_param = r->high_param = cu.param(pts[0]);
        if (!(range >> r->param))
            return nullptr;
        r->low_rel = r->high_rel = cur_surf_unknown;
        r->fuzzy = 0;
        return held.release();
    }
    // Points and parameters are exchanged together, so that pts[0] stays the point at t0 and the
    // records come out in curve order.
    double t0 = cu.param(pts[0]), t1 = cu.param(pts[1]);
    if (t1 < t0) {
        double const t = t0;
        t0 = t1;
        t1 = t;
        position const q = pts[0];
        pts[0] = pts[1];
        pts[1] = q;
    }
    interval const span(t0, t1);
    if (!(span && range))
        return nullptr;
    // Example: a span of 2 to 8 on a line limited to 3 to 6 is cut to 3 to 6. span keeps the uncut
    // values, so the second test does not depend on the first.
    if (range.bounded_below() && (span >> range.start_pt())) {
        t0 = range.start_pt();
        pts[0] = cu.eval_position(t0);
    }
    if (range.bounded_above() && (span >> range.end_pt())) {
        t1 = range.end_pt();
        pts[1] = cu.eval_position(t1);
    }
    r->point = pts[0];
    r->param = r->low_param = r->high_param = t0;
    r->fuzzy = 0;
    // The overlap has shrunk to a point, for which one record does; two would name the same place
    // twice.
    if (same_point(pts[0], pts[1], resabs)) {
        r->low_rel = r->high_rel = cur_surf_coincident;
        return held.release();
    }
    // Unknown before the stretch and coincident after it; the far record mirrors this, so the pair
    // encloses the part lying on the element.
    r->low_rel = cur_surf_unknown;
    r->high_rel = cur_surf_coincident;
    curve_surf_int *far = new curve_surf_int(*r);
    // Linked before it is marked, so that held already has it if marking raises.
    r->next = far;
    mark_elem_record(far, e);
    far->point = pts[1];
    far->param = far->low_param = far->high_param = t1;
    far->low_rel = cur_surf_coincident;
    far->high_rel = cur_surf_unknown;
    return held.release();
}

curve_surf_int *int_elem_curve(ELEM2D const *e, ellipse const &cu, curve_bounds &bounds, box const &region) {
    curve_surf_list_owner held(plane_list<ellipse>(e, cu, int_ell_pla, bounds, region));
    curve_surf_int *r = held.list;
    if (r == nullptr)
        return nullptr;
    if (coincident(r->low_rel)) {
        // In the plane: its crossings of the boundary, or the intersector's records when the
        // ellipse lies inside.
        curve_surf_int *m = int_planar_curve_elem(cu, e, bounds, region);
        // With no boundary crossing the curve does not pass between inside and outside, so one
        // point of it tells which of the two holds.
        if (m != nullptr || !point_in_elem(e, r->point))
            return m;
        return held.release();
    }
    // An ellipse tangent to the plane touches it at a single point, so only the first record is
    // judged.
    if (tangent(r->low_rel)) {
        unit_vector const d = normalise(cu.eval_direction(r->param));
        if (judge_tangent(e, r, d, true))
            return held.release();
        return point_in_elem(e, r->point) ? held.release() : nullptr;
    }
    record_run run(held.release());
    record_run kept;
    for (curve_surf_int *&c : run.recs) {
        bool keep = true;
        if (on_boundary(e, c->point))
            c->low_rel = c->high_rel = cur_surf_unknown;
        else
            keep = point_in_elem(e, c->point);
        if (keep) {
            kept.recs.push_back(c);
            // c refers to the slot in run, so clearing it moves the record to kept; records left
            // in run are freed with it.
            c = nullptr;
        }
    }
    return kept.release();
}

curve_surf_int *int_elem_curve(ELEM2D const *e, intcurve const &cu, curve_bounds &bounds, box const &region) {
    record_run run(plane_list<intcurve>(e, cu, int_int_pla, bounds, region));
    record_run kept;
    // Moves a record from run to kept. Calls must come in curve order, because kept is linked in
    // the order it was filled.
    auto keep = [&](size_t i) {
        kept.recs.push_back(run.recs[i]);
        run.recs[i] = nullptr;
    };
    for (size_t i = 0; i < run.recs.size(); ++i) {
        curve_surf_int *c = run.recs[i];
        if (coincident(c->high_rel)) {
            // In the plane from c to the next record (the curve's end when c is the last):
            // that stretch becomes the triangle's boundary crossings on it.
            curve_surf_int *n = i + 1 < run.recs.size() ? run.recs[i + 1] : nullptr;
            interval const range = cu.param_range();
            position end_point;
            double end_param = c->param;
            position const *end = nullptr;
            if (n != nullptr) {
                end_point = n->point;
                end_param = n->param;
                end = &end_point;
            } else if (range.bounded_above()) {
                end_param = range.end_pt();
                end_point = cu.eval_position(end_param);
                end = &end_point;
            }
            // Limits the boundary search to this stretch. For a last record on a curve with no
            // upper end, the end pointer stays null.
            curve_bounds stretch(&c->point, c->param, end, end_param);
            record_run m(int_planar_curve_elem(cu, e, stretch, region));
            // An end of the stretch is kept only if it is inside and no neighbouring record
            // already stands within resabs of it. Example: a stretch that starts inside and leaves
            // through a side keeps c and the crossing, while n, outside, is dropped. If there is
            // no crossing and c and n nearly coincide, n alone is kept.
            bool const keep_c = point_in_elem(e, c->point) &&
                                (m.recs.empty() ? n == nullptr || distance(c->point, n->point) >= resabs
                                                : distance(c->point, m.recs.front()->point) >= resabs);
            bool const keep_n = n != nullptr && point_in_elem(e, n->point) &&
                                (m.recs.empty() || distance(n->point, m.recs.back()->point) >= resabs);
            if (keep_c)
                keep(i);
            for (curve_surf_int *&piece : m.recs) {
                kept.recs.push_back(piece);
                piece = nullptr;
            }
            if (keep_n)
                keep(i + 1);
            // n closed the stretch and has been judged with it, so the loop must not take it up
            // again, whether it was kept or not.
            if (n != nullptr)
                ++i;
            continue;
        }
        if (tangent(c->low_rel)) {
            unit_vector const d = normalise(cu.eval_direction(c->param));
            // judge_tangent() has to run first: it rewrites the relations of a boundary touch, and
            // only a point off the boundary is left for the inside test.
            if (judge_tangent(e, c, d, false) || point_in_elem(e, c->point))
                keep(i);
            continue;
        }
        if (on_boundary(e, c->point)) {
            c->low_rel = c->high_rel = cur_surf_unknown;
            keep(i);
        } else if (point_in_elem(e, c->point)) {
            keep(i);
        }
    }
    return kept.release();
}

curve_surf_int *int_elem_curve(ELEM2D const *e, curve const &cu, curve_bounds &bounds, box const &region) {
    // The casts are unchecked, so each type number must match the class it is cast to.
    switch (cu.type()) {
    case 1:
        return int_elem_curve(e, static_cast<straight const &>(cu), bounds, region);
    case 2:
        return int_elem_curve(e, static_cast<ellipse const &>(cu), bounds, region);
    case 11:
        return int_elem_curve(e, static_cast<intcurve const &>(cu), bounds, region);
    default:
        sys_error(UNKNOWN_CURVE);
        return nullptr;
    }
}
