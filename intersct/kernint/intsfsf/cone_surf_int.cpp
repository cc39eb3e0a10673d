/*
 * Works with linked lists of points where the straight generators of a cone or cylinder meet a
 * second surface, and turns such lists into intersection curves. Each point carries its parameter
 * on the base ellipse, its tangent, and a span flag for the stretch up to its next point, 1 for in
 * the region and 2 for out. A list may be open, a ring, or run on into the head of the other list,
 * so the walks here test for each of these ends. Spans are first flagged against the region's
 * borders, then in spans that bend or gap too much are halved with new generators, and last the in
 * runs are interpolated and the points freed. Parameters are unwrapped to run one way along a list
 * before points are put in by order, since that sorting compares bare parameter values.
 */
#include "intersct/kernint/intsfsf/cone_surf_int.h"

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/generator_lists.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/march/sfsf_relax.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/int_int_interp.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

double const two_pi = 6.2831853071796;
double const half_pi = 1.5707963267949;

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

char const *span_word(int s) { return s == 1 ? "in" : s == 2 ? "out" : "unknown"; }

// Curve-surface records held while work on them may raise.
struct cs_owner {
    // The loops that read this list keep the record in hand at its head until work on it is done,
    // then move the head on and delete the record, so a raise in between frees it with the rest.
    curve_surf_int *list = nullptr;
    ~cs_owner() { delete_curve_surf_list(list); }
};

// The apex of a cone that is not a cylinder.
position apex(cone const &co) {
    // The radius changes by sine over cosine per unit of height along the normal, so it falls to
    // zero at major length times cosine over sine behind the centre. With length 2 and a 45 degree
    // angle the apex is 2 back along the normal. The division is why a cylinder must not come
    // here.
    ellipse const &b = co.base;
    return b.centre - (b.major_axis.len() * co.cosine_angle / co.sine_angle) * b.normal;
}

// The sense of a point about the axis: 1 when the curve runs the positive way round.
double sense_value(cone const &co, position const &P, unit_vector const &T) {
    // The result is a signed size, not just a sign: it grows with the distance from the axis and
    // is zero for a tangent along a generator. A unit tangent along normal x radius at distance 3
    // from the axis gives 3. Callers compare it with zero, or with resabs to catch a curve that
    // hardly turns.
    return (T * co.base.normal) % (P - co.base.centre);
}

// The base ellipse's parameter of a list point, its current param the guess; at the apex the
// point is first moved along its tangent, turned to run up an expanding cone.
double point_param(cone const &co, cone_surf_int const *p) {
    ellipse const &b = co.base;
    unit_vector const &A = b.normal;
    position P = p->point;
    vector const off = P - b.centre;
    // On the axis there is no direction from the centre to read a parameter from, so a point on
    // the generator the curve leaves by is used in its place.
    if ((off - (off % A) * A).len() < resabs) {
        vector t = p->tangent;
        if (((t % A) >= 0.0) != (co.expanding() != 0))
            t = -t;
        P = P + t;
    }
    return b.param(P, p->param);
}

// The last point of a list: its successor is missing or is the head.
cone_surf_int *last_point(cone_surf_int *head) {
    // The head must not be null. A caller tells a ring from an open list by testing whether the
    // returned point's next is the head; a ring of one returns the head itself.
    cone_surf_int *p = head;
    while (p->next && p->next != head)
        p = p->next;
    return p;
}

// Puts p into the list ordered by param (increasing when dir is 1); a point within resabs of
// a neighbour is not put in but hands its mark over to that neighbour. front_ok false: a
// point that would become the head is deleted instead (the caller could not see the new
// head). Returns the head.
cone_surf_int *insert_sorted(cone_surf_int *head, cone_surf_int *p, int dir, bool front_ok = true) {
    // Takes over p in every case: it is linked in or deleted, so the caller must not touch it
    // afterwards. Its param must already be in the same turn as the list's own, as no period is
    // allowed for here.
    double const tol2 = resabs * resabs;
    auto same = [&](cone_surf_int *q) {
        if (q && (q->point - p->point).len_sq() < tol2) {
            // The mark says that the curve enters or leaves the region here. Dropping it with the
            // point would lose the border crossing when the spans are flagged.
            q->mark = p->mark;
            delete p;
            return true;
        }
        return false;
    };
    if (!head) {
        p->next = nullptr;
        return p;
    }
    bool const before_head = dir ? p->param < head->param : p->param > head->param;
    if (before_head) {
        if (same(head))
            return head;
        if (!front_ok) {
            delete p;
            return head;
        }
        // In a ring the last point leads to the old head and must be led to the new one, or the
        // ring would no longer pass through p.
        cone_surf_int *last = last_point(head);
        if (last->next == head)
            last->next = p;
        p->next = head;
        return p;
    }
    cone_surf_int *at = head;
    // Stops at the last point not past p, so p goes after points of equal param: with 0, 1, 3
    // rising and p at 2, the walk stops at 1. In a ring it stops before coming back to the head.
    while (at->next && at->next != head && (dir ? at->next->param <= p->param : at->next->param >= p->param))
        at = at->next;
    // In a ring the next point may be the head, so a point that falls on the seam from the far
    // side is merged there too.
    if (same(at) || same(at->next))
        return head;
    // The new point cuts an out span in two, and both halves are out. The other case needs
    // nothing, as a new point starts as in.
    if (at->span == 2)
        p->span = 2;
    p->next = at->next;
    at->next = p;
    return head;
}

// The parameter ranges of the two lists, their params set and unwrapped on the way.
void list_ranges(cone const &co, cone_surf_int *list1, cone_surf_int *list2, int dir1, int dir2, interval &r1,
                 interval &r2) {
    double offset = 0.0;
    bool into2 = false;
    if (!list1) {
        // With no list yet, border crossings may still start one, so they are given the whole base
        // range to fall in.
        r1 = co.base.param_range();
    } else {
        list1->param = point_param(co, list1);
        double const h = list1->param;
        double lo = h, hi = h;
        cone_surf_int *p = list1->next;
        for (; p && p != list1; p = p->next) {
            double t = point_param(co, p) + offset;
            // Each later point must lie past the head in the list's direction. Once a turn is
            // added it is kept in the offset for the points that follow: with the head at 5 and
            // raw values 1 and 2 after it, the list becomes 5, 7.28, 8.28.
            if (dir1 ? t <= h : t >= h) {
                double const step = dir1 ? two_pi : -two_pi;
                t += step;
                offset += step;
            }
            p->param = t;
            lo = t < lo ? t : lo;
            hi = t > hi ? t : hi;
            // List 1 runs on into list 2. The head of list 2 has just had its param set, and the
            // offset is kept so that list 2 carries on in the same turn.
            if (p == list2) {
                into2 = true;
                break;
            }
        }
        r1 = generator_list_range(p == list1, dir1, lo, hi);
    }
    if (!list2) {
        r2 = interval();
        return;
    }
    // Found out before the params are set, because a point level with the head is treated
    // differently in a ring and in an open list.
    bool closed2 = false;
    for (cone_surf_int *p = list2->next; p; p = p->next) {
        if (p == list2) {
            closed2 = true;
            break;
        }
        if (p == list1)
            break;
    }
    // A separate list 2 starts its own count of turns; a joined one keeps the param and offset it
    // got from the walk along list 1.
    if (!into2) {
        offset = 0.0;
        list2->param = point_param(co, list2);
    }
    double const h = list2->param;
    double lo = h, hi = h;
    cone_surf_int *p = list2->next;
    for (; p && p != list2; p = p->next) {
        // Reaching the head of list 1 ends this walk. That point's param was set above and must
        // stay, so it counts towards the range but is not worked out again.
        double t = p == list1 ? p->param : point_param(co, p) + offset;
        if (p != list1) {
            if (dir2) {
                if (t < h) {
                    t += two_pi;
                    offset += two_pi;
                }
                // An open list that comes back to the head's param has gone a full turn: a head at
                // 1 and a last point at 1 become 1 and 7.28. Without this the list would seem to
                // have no length.
                if (!closed2 && t == h) {
                    t += two_pi;
                    offset += two_pi;
                }
            } else if (t >= h) {
                t -= two_pi;
                offset -= two_pi;
            }
            p->param = t;
        }
        lo = t < lo ? t : lo;
        hi = t > hi ? t : hi;
        if (p == list1)
            break;
    }
    r2 = generator_list_range(p == list2, dir2, lo, hi);
}

// Walks a list from its head to its end, its head again or the other list's head.
template <class F>
void walk(cone_surf_int *head, cone_surf_int const *other, F f) {
    // The head must not be null. The next point is read before f is called, so f may alter or free
    // the point it is given; f stops the walk by returning false.
    cone_surf_int *p = head;
    do {
        cone_surf_int *n = p->next;
        if (!f(p))
            return;
        p = n;
    } while (p && p != head && p != other);
}

// The span test of two tangent lines: where they come nearest, false when they do not approach
// properly.
bool approach(position const &P3, unit_vector const &T3, position const &P4, unit_vector const &T4, position &X3,
              position &X4) {
    // Solves for the nearest points of the two lines, X3 at distance b along T3 and X4 at distance
    // e along T4. A good span has b not negative and e not positive, so that the lines meet ahead
    // of P3 and behind P4. From (0,0) heading along x to (2,2) heading along y, b is 2 and e is
    // -2, and both points are (2,0).
    vector const d = P4 - P3;
    vector const n = T3 * T4;
    double const nn = n.len();
    if (nn >= resnor) {
        double const b = (d % (T4 * n)) / (nn * nn);
        if (b < 0.0)
            return false;
        X3 = P3 + b * T3;
        double const e = (d % (T3 * n)) / (nn * nn);
        if (e > 0.0)
            return false;
        X4 = P4 + e * T4;
        return true;
    }
    // Parallel tangents have no single nearest point. They pass when P4 lies on the tangent line
    // through P3, and the middle of the chord then stands for both points.
    if ((d * T3).len() > resabs)
        return false;
    X3 = X4 = P3 + 0.5 * d;
    return true;
}

// A cone touching a cylinder along a generator.
bool cone_cylinder_tangent(cone const &k1, cone const &k2) {
    // Two cylinders or two proper cones give false whatever their position. The answer is used to
    // set how far a span may turn in expand_int_lists.
    position const P = k1.base.centre;
    position Q;
    k2.point_perp(P, Q);
    double const delta = (P - Q).len();
    double const alpha = k1.base.normal % k2.base.normal;
    double const c1 = k1.cosine_angle, c2 = k2.cosine_angle;
    double const m1 = k1.base.major_axis.len(), m2 = k2.base.major_axis.len();
    bool touch;
    if (!k1.cylinder())
        touch = k2.cylinder() && fabs(alpha - c1) < resnor && fabs(delta - m2) < resabs;
    else
        touch = fabs(delta - m1) < resabs && !k2.cylinder() && fabs(alpha - c2) < resnor;
    if (at_level(30)) {
        FILE *fp = debug_file_ptr;
        obri_fprintf(fp, "\tChecking for tangency: con/cylinder\n");
        obri_fprintf(fp, "\tangles \n \t \taxis ");
        debug_real(alpha, fp);
        obri_fprintf(fp, "\n\t \tcon1 ");
        debug_real(c1, fp);
        obri_fprintf(fp, "\n \t \tcon2 ");
        debug_real(c2, fp);
        obri_fprintf(fp, "\n \tdistance \n \t \tdist %f \n \t \tcon1 radius %f\n \t \tcon2 radius %f\n", delta, m1, m2);
        debug_newline(fp);
        if (k1.cylinder())
            obri_fprintf(fp, "Cone 1 is a cylinder\n");
        if (k2.cylinder())
            obri_fprintf(fp, "Cone 2 is a cylinder\n");
        if (touch)
            obri_fprintf(fp, "Tangent!\n");
        debug_newline(fp);
    }
    return touch;
}

}  // namespace

void cone_surf_int_anchor() {}

template <>
cone_surf_int *&null_ref_object<cone_surf_int *>() {
    // Static because a reference to it is handed out and has to outlive the call.
    static cone_surf_int *sentinel = nullptr;
    return sentinel;
}

// The param stays 0 until a caller sets it, so a new point must be given one before it is put in
// by order. It starts unmarked and with its span in.
cone_surf_int::cone_surf_int(cone_surf_int *nx, position const &pt, unit_vector const *tan)
    : next(nx), point(pt), tangent(), param(0.0), touching(0), mark(0), span(1) {
    if (tan)
        tangent = *tan;
}

// Brings t down to at most end, then up to at least start less tol. If the range is shorter than
// the period the result can still lie above end, and callers test for that: with range 1 to 2 and
// period 6.28, t = 6 goes down to -0.28 and back up to 6. A period that is not positive leaves t
// alone.
double move_by_periods(double t, double start, double end, double tol, double period) {
    if (!(period > 0.0))
        return t;
    if (t > end)
        t -= ceil((t - end) / period) * period;
    if (t < start - tol)
        t += ceil((start - tol - t) / period) * period;
    return t;
}

void delete_int_lists(cone_surf_int *list1, cone_surf_int *list2) {
    // Every node is gathered before any goes (a walk ends at the other list's head); the few
    // nodes of a short pair of lists, the common case, on the stack.
    constexpr int few_max = 16;
    cone_surf_int *few[few_max];
    int n = 0;
    std::vector<cone_surf_int *> more;
    auto gather = [&](cone_surf_int *head, cone_surf_int *other) {
        if (!head)
            return;
        walk(head, other, [&](cone_surf_int *p) {
            if (n < few_max)
                few[n++] = p;
            else
                more.push_back(p);
            return true;
        });
    };
    gather(list1, list2);
    // With one head given twice, a second walk would gather the same points again and delete them
    // twice.
    if (list2 != list1)
        gather(list2, list1);
    for (int i = 0; i < n; ++i)
        delete few[i];
    for (cone_surf_int *p : more)
        delete p;
}

// The order of the surfaces sets the direction: swapping them turns the tangent round, and with it
// the sense that sorts points into lists. Where the surfaces touch, the normals are parallel and
// their cross product gives no direction.
unit_vector point_int_tan(position const &P, surface const &s1, surface const &s2, par_pos const &uv1,
                          par_pos const &uv2) {
    return normalise(s1.point_normal(P, uv1) * s2.point_normal(P, uv2));
}

namespace {
// The generator through base_point cut with sf: take(record) for each crossing on the cone's
// nappe (none within resabs of the apex), in order along the line, each record freed after.
template <class F>
void cut_generator(cone const &co, position const &base_point, surface const &sf, F take) {
    ellipse const &b = co.base;
    // This is the sine times the vector from the apex to base_point, written without dividing so
    // that it also holds for a cylinder, where the sine is zero and just the axis part is left.
    vector g = (b.major_axis.len() * co.cosine_angle) * b.normal + co.sine_angle * (base_point - b.centre);
    if (co.hollow())
        g = -g;
    // The direction has unit length and the scale is 1, so line parameters are distances from
    // base_point and can be compared with resabs directly.
    straight const line(base_point, normalise(-g), 1.0);
    bool const cyl = co.cylinder() != 0;
    double t = 0.0;
    position X;
    if (!cyl) {
        X = apex(co);
        t = line.param(X);
    }
    // The line runs through both nappes. The apex is made its end or its start, according to the
    // side of base_point it lies on, which keeps the half holding base_point. An apex at t = 3
    // leaves crossings below 3 - resabs; one at -3 leaves those above -3 + resabs.
    bool const end_bound = !cyl && t >= 0.0;
    bool const start_bound = !cyl && t < 0.0;
    curve_bounds bounds(start_bound ? &X : nullptr, t, end_bound ? &X : nullptr, t);
    cs_owner found;
    found.list = int_cur_sur_between(line, sf, bounds);
    while (found.list) {
        curve_surf_int *r = found.list;
        bool const use = cyl || (start_bound ? r->param > t + resabs : r->param < t - resabs);
        if (use)
            take(r);
        found.list = r->next;
        delete r;
    }
}
}  // namespace

// Each crossing is put in front, so the list runs opposite to the line cut_generator follows. The
// points have no param yet and the caller must set it. The caller owns the list returned, which is
// null when nothing is met.
cone_surf_int *intersect_generator(cone const &co, position const &base_point, surface const &sf, bool tangents) {
    cone_surf_int_owner out;
    cut_generator(co, base_point, sf, [&](curve_surf_int const *r) {
        unit_vector T;
        if (tangents)
            T = point_int_tan(r->point, co, sf);
        cone_surf_int *p = new cone_surf_int(out.list, r->point, tangents ? &T : nullptr);
        auto crossing = [](int rel) { return rel == cur_surf_inside || rel == cur_surf_outside; };
        // A crossing needs the line to be clearly inside or outside on both sides; any other
        // relation on either side counts as touching.
        p->touching = !crossing(r->low_rel) || !crossing(r->high_rel);
        out.list = p;
    });
    if (at_level(30))
        debug_generator_points(out.list, debug_file_ptr);
    return out.release();
}

// Returns the count of all crossings but stores at most two, leaving unused places of first as
// they were. Both paths give the same order, that of the list from intersect_generator.
int generator_points(cone const &co, position const &base_point, surface const &sf, position first[2]) {
    if (at_level(30)) {
        // The list itself, for its trace.
        cone_surf_int_owner out;
        out.list = intersect_generator(co, base_point, sf, false);
        int n = 0;
        for (cone_surf_int const *p = out.list; p; p = p->next, ++n)
            if (n < 2)
                first[n] = p->point;
        return n;
    }
    int n = 0;
    cut_generator(co, base_point, sf, [&](curve_surf_int const *r) {
        // Moving the newest to the front matches a list built by putting in front: crossings A, B,
        // C along the line leave C, B and a count of 3.
        if (n > 0)
            first[1] = first[0];
        first[0] = r->point;
        ++n;
    });
    return n;
}

void debug_generator_points(cone_surf_int const *list, FILE *fp) {
    obri_fprintf(fp, "\tgenerator intersections\n");
    for (cone_surf_int const *p = list; p; p = p->next) {
        obri_fprintf(fp, "\t\t");
        p->point.debug(fp);
        obri_fprintf(fp, " (");
        debug_real(p->param, fp);
        obri_fprintf(fp, ")\n");
    }
}

void debug_int_lists(cone_surf_int const *list1, cone_surf_int const *list2, FILE *fp) {
    auto print = [&](cone_surf_int const *head, cone_surf_int const *other) {
        if (!head) {
            obri_fprintf(fp, "\t\tNULL\n");
            return false;
        }
        cone_surf_int const *p = head;
        do {
            obri_fprintf(fp, "\t\t");
            p->point.debug(fp);
            obri_fprintf(fp, " (");
            debug_real(p->param, fp);
            obri_fprintf(fp, ") %s", span_word(p->span));
            if (p->mark != 0)
                obri_fprintf(fp, ", set %s", p->mark == 1 ? "in" : p->mark == 2 ? "out" : "unknown");
            debug_newline(fp);
            p = p->next;
        } while (p && p != head && p != other);
        if (p == head)
            obri_fprintf(fp, "\t\tclosed\n");
        // The null test matters for an open list printed beside a missing one, where the end of
        // the walk would otherwise equal the other head.
        return p != nullptr && p == other;
    };
    bool const into2 = print(list1, list2);
    obri_fprintf(fp, "\t%s\n", into2 ? "++++++++" : "--------");
    if (print(list2, list1))
        obri_fprintf(fp, "\t\tclosed\n");
}

// Finds the section of the cone, measured from the apex, that is wide enough for the box. For each
// corner it takes the generator at the corner's parameter and the depth at which that generator is
// as far from the axis as the corner; the greatest depth plus the margin is used. On a 45 degree
// cone a corner 3 from the axis asks for depth 3. It divides by the sine, so it is not for a
// cylinder.
ellipse compute_radial_bound_ellipse(cone const &co, box const &region, double margin) {
    ellipse const &b = co.base;
    position const lo = region.low(), hi = region.high();
    position const corners[8] = {lo,
                                 position(hi.x(), lo.y(), lo.z()),
                                 position(lo.x(), hi.y(), lo.z()),
                                 position(lo.x(), lo.y(), hi.z()),
                                 hi,
                                 position(lo.x(), hi.y(), hi.z()),
                                 position(hi.x(), lo.y(), hi.z()),
                                 position(hi.x(), hi.y(), lo.z())};
    position const X = apex(co);
    unit_vector const W = co.expanding() ? -b.normal : b.normal;
    double H = -1.0;
    for (position const &K : corners) {
        unit_vector const G = normalise(b.eval_position(b.param(K)) - X);
        vector const off = K - b.centre;
        double const rho = (off - (off % W) * W).len();
        double const gw = (G * W).len();
        // A generator along the axis would divide by zero below; written this way round, the test
        // skips a NaN as well.
        if (!(gw > 0.0))
            continue;
        double const h = rho * (G % -W) / gw;
        if (h > H)
            H = h;
    }
    H += margin;
    // Radius grows in proportion to depth below the apex, so the base ellipse at depth L is scaled
    // by H / L: depth 6 against a base at 2 makes it three times as large.
    double const L = b.major_axis.len() * fabs(co.cosine_angle / co.sine_angle);
    ellipse const e(X - H * W, W, b.major_axis * (H / L), b.radius_ratio, 0.0);
    if (at_level(30)) {
        FILE *fp = debug_file_ptr;
        obri_fprintf(fp, "\tBounding ellipse for shallow cone\n");
        obri_fprintf(fp, "\t\t  centre \t");
        e.centre.debug(fp);
        obri_fprintf(fp, "\n\t\t normal \t");
        b.normal.debug(fp);
        obri_fprintf(fp, "\n\t\t major axis \t");
        b.major_axis.debug(fp);
        obri_fprintf(fp, "\n\t\t scaled by %f with ratio %f", H / L, b.radius_ratio);
        obri_fprintf(fp, "\n");
    }
    return e;
}

// Cuts the border sections with sf, sorts the crossings into two lists by their sense about the
// axis, merges them into the callers' lists by param, and then carries in or out from mark to
// mark. A null region flags nothing. A wanted list that is empty may come back with a new head,
// which is why the heads are passed by reference.
void find_valid_spans(cone const &co, surface const &sf, box const &region, cone_surf_int *&list1,
                      cone_surf_int *&list2, int dir1, int dir2) {
    FILE *fp = debug_file_ptr;
    // A null reference means that the list is not wanted, while a reference to a null head is a
    // wanted list that is still empty. From here on l1 and l2 can be read in either case.
    bool want1 = !is_null_ref(list1), want2 = !is_null_ref(list2);
    cone_surf_int *none = nullptr;
    cone_surf_int *&l1 = want1 ? list1 : none;
    cone_surf_int *none2 = nullptr;
    cone_surf_int *&l2 = want2 ? list2 : none2;
    if (at_level(30)) {
        obri_fprintf(fp, "\tfind_valid_spans, starting intersection lists:\n");
        debug_int_lists(l1, l2, fp);
        obri_fprintf(fp, "\tlist1 %sclockwise, list2 %sclockwise\n", dir1 ? "" : "anti", dir2 ? "" : "anti");
    }
    if (is_null_ref(region))
        return;
    ellipse const &b = co.base;
    unit_vector const &A = b.normal;
    double const s = co.sine_angle, c = co.cosine_angle;
    double const a = b.major_axis.len();
    bool const shallow = co.shallow() != 0;
    interval slab = region % A;
    // Heights are measured along the axis, and the slab is widened by 1 at both ends so that the
    // border planes stand clear of the region.
    double const z0 = slab.start_pt() - 1.0, z1 = slab.end_pt() + 1.0;
    double const h0 = b.centre % static_cast<vector const &>(A);

    struct border {
        bool used;
        bool lower;
        position Q;
        double r;
        unit_vector out;  // the plane's normal, out of the region
    } borders[2];
    // A shallow cone gets a single border, set by distance from the axis, in place of two planes
    // across it.
    if (shallow) {
        ellipse const be = compute_radial_bound_ellipse(co, region, 10.0 * resabs);
        borders[0] = {false, true, be.centre, be.major_axis.len(), -be.normal};
        borders[1] = {false, false, be.centre, 0.0, A};
    } else {
        // The radius at a height is the base length plus the height above the centre times sine
        // over cosine. At 45 degrees with length 2, a plane 3 below the centre gives -1: it is
        // past the apex, has no section there, and is left unused by the test below.
        borders[0] = {false, true, b.centre + (z0 - h0) * A, a + (z0 - h0) * s / c, -A};
        borders[1] = {false, false, b.centre + (z1 - h0) * A, a + (z1 - h0) * s / c, A};
    }
    borders[0].used = borders[0].r > resabs;
    borders[1].used = !shallow && borders[1].r > resabs;

    cone_surf_int_owner cross1, cross2;
    for (border const &bd : borders) {
        if (!bd.used)
            continue;
        ellipse const section(bd.Q, A, b.major_axis * (bd.r / a), b.radius_ratio, 0.0);
        curve_bounds eb(section, nullptr, nullptr);
        cs_owner found;
        found.list = int_cur_sur(section, sf, eb, NULL_REF);
        while (found.list) {
            curve_surf_int *r = found.list;
            if (r->low_rel == cur_surf_inside || r->low_rel == cur_surf_outside) {
                position P = r->point;
                // Type 2 is a cone, as the cast in expand_int_lists relies on.
                if (sf.type() == 2)
                    surf_surf_relax(P, resfit, co, sf);
                unit_vector const T = point_int_tan(P, co, sf);
                double const t = b.param(P);
                cone_surf_int *p = new cone_surf_int(nullptr, P, &T);
                p->param = t;
                if (shallow) {
                    // Mark 1 means the curve enters the region at this point and 2 that it leaves.
                    // Moving away from the axis leaves a shallow border, moving up the normal
                    // enters through the lower plane, and moving up leaves through the upper one.
                    vector const off = P - b.centre;
                    p->mark = (T % (off - (off % A) * A)) >= 0.0 ? 2 : 1;
                } else if (bd.lower) {
                    p->mark = (T % A) > 0.0 ? 1 : 2;
                } else {
                    p->mark = (T % A) > 0.0 ? 2 : 1;
                }
                double const v = sense_value(co, P, T);
                int const flag = v > 0.0;
                // A crossing goes to list 1 if it runs in that list's sense and otherwise to list
                // 2. When the sense is too weak to tell and list 2 is not wanted, list 1 takes it
                // rather than lose it.
                if (flag == dir1 || (fabs(v) < resabs && !want2)) {
                    if (want1)
                        cross1.list = insert_sorted(cross1.list, p, dir1);
                    else
                        delete p;
                } else if (want2) {
                    cross2.list = insert_sorted(cross2.list, p, dir2);
                } else {
                    delete p;
                }
            }
            found.list = r->next;
            delete r;
        }
    }
    if (at_level(30)) {
        obri_fprintf(fp, "Boundary crossing lists:\n");
        debug_int_lists(cross1.list, cross2.list, fp);
    }
    // A list that crosses no border lies wholly inside or wholly beyond one.
    auto test_beyond = [&](cone_surf_int *head, cone_surf_int *other, bool &want) {
        for (border const &bd : borders) {
            if (!bd.used || !want || !head)
                continue;
            int verdict = 0;
            // The first point clearly off the border plane decides for the whole list, which holds
            // because the list has no crossing. Points within resabs of the plane are passed over.
            walk(head, other, [&](cone_surf_int *p) {
                double const dist = (p->point - bd.Q) % bd.out;
                if (dist > resabs)
                    verdict = 1;
                else if (dist < -resabs)
                    verdict = -1;
                return verdict == 0;
            });
            if (verdict == 1) {
                walk(head, other, [](cone_surf_int *p) {
                    p->span = 2;
                    return true;
                });
                // The spans are now final, so the later merge and flagging leave this list out.
                want = false;
            }
        }
    };
    if (want1 && !cross1.list)
        test_beyond(l1, l2, want1);
    if (want2 && !cross2.list)
        test_beyond(l2, l1, want2);
    interval r1, r2;
    // Must come before the merge, which compares params and needs those of the lists set and
    // unwrapped.
    list_ranges(co, l1, l2, dir1, dir2, r1, r2);
    auto merge = [&](cone_surf_int_owner &cross, cone_surf_int *&head, interval const &range, int dir) {
        while (cross.list) {
            cone_surf_int *p = cross.list;
            // Worked out while the point is still held, so that a raise cannot lose it.
            double const speed = b.eval_deriv(p->param).len();
            // Turns the length resabs into a parameter step at this point: where the ellipse moves
            // 2 units per unit of parameter, half of resabs is allowed.
            double const tol = speed > 0.0 ? resabs / speed : 0.0;
            p->param = move_by_periods(p->param, range.start_pt(), range.end_pt(), tol, two_pi);
            cross.list = p->next;
            p->next = nullptr;
            if (p->param < range.end_pt() + tol) {
                if (!head) {
                    // The first crossing of an empty list becomes a ring of one, and insert_sorted
                    // keeps the ring closed as more are added.
                    p->next = p;
                    head = p;
                } else {
                    head = insert_sorted(head, p, dir);
                }
            } else {
                delete p;
            }
        }
    };
    if (want1)
        merge(cross1, l1, r1, dir1);
    if (want2)
        merge(cross2, l2, r2, dir2);
    auto spans = [&](cone_surf_int *head) {
        if (!head)
            return;
        cone_surf_int *first = nullptr;
        cone_surf_int *p = head;
        do {
            if (p->mark) {
                first = p;
                break;
            }
            p = p->next;
        } while (p && p != head);
        if (!first)
            return;
        // Before the first mark the state must be the opposite of what it changes to: if the third
        // point enters the region, the two before it are out. With no marks at all the function
        // has already returned and the spans stay as they were.
        int state = first->mark == 1 ? 2 : 1;
        p = head;
        do {
            if (p->mark) {
                state = p->mark;
                p->mark = 0;
            }
            // Only out is written, so a span that was already out is not brought back in by an in
            // state.
            if (state == 2)
                p->span = 2;
            p = p->next;
        } while (p && p != head);
    };
    if (want1)
        spans(l1);
    if (want2)
        spans(l2);
}

// Tests each in span as a two-legged polygon along its end tangents, and where the shape is poor
// puts in a point from a generator in between and tests again. Heads never change, since they are
// passed by value. Params are set here first, so the lists need not come from find_valid_spans.
void expand_int_lists(cone const &co, surface const &sf, cone_surf_int *list1, cone_surf_int *list2, int dir1,
                      int dir2) {
    FILE *fp = debug_file_ptr;
    ellipse const &b = co.base;
    interval r1, r2;
    list_ranges(co, list1, list2, dir1, dir2, r1, r2);
    if (at_level(30)) {
        obri_fprintf(fp, "\texpand_int_lists, starting intersection lists:\n");
        debug_lists_and_ranges(list1, list2, r1, r2, fp);
    }
    // This is the least cosine between the tangents at the two ends of a span: 0.5 allows a turn
    // of 60 degrees, 0.707 one of 45, giving closer points in the tangent case.
    double limit = 0.5;
    if (sf.type() == 2 && cone_cylinder_tangent(co, static_cast<cone const &>(sf)))
        limit = 0.707;
    for (int which = 0; which < 2; ++which) {
        cone_surf_int *head = which == 0 ? list1 : list2;
        cone_surf_int *other = which == 0 ? list2 : list1;
        int const dir = which == 0 ? dir1 : dir2;
        interval const &orange = which == 0 ? r2 : r1;
        int const odir = which == 0 ? dir2 : dir1;
        if (!head)
            continue;
        cone_surf_int *P3 = head;
        for (;;) {
            cone_surf_int *P4 = P3->next;
            if (!P4)
                break;
            double const u3 = P3->param;
            double u4 = P4->param;
            // The span that closes a ring ends at the head one turn on. Without the added turn the
            // gap would come out with the wrong size and sign.
            if (P4 == head)
                u4 += dir ? two_pi : -two_pi;
            bool split = false;
            bool have_f = false;
            double f = 0.0;
            if (P3->span != 2) {
                if (at_level(30))
                    debug_span_test(u3, u4, fp);
                char const *why = nullptr;
                vector const chord = P4->point - P3->point;
                // A ring of one point has a zero chord but a gap of a full turn, so it has to be
                // split before any shape test makes sense.
                if (P3 == P4) {
                    why = "\tfull loop\n";
                } else if (chord.len() >= resabs) {
                    unit_vector const D = normalise(chord);
                    position X3, X4;
                    if (fabs(u4 - u3) > half_pi) {
                        why = "\tbig parameter gap\n";
                    } else if ((P3->tangent % D) <= 0.0 || (P4->tangent % D) <= 0.0) {
                        why = "\textends beyond end of chord\n";
                        if (at_level(30)) {
                            debug_span_directions(why, P3->tangent, P4->tangent, &D, fp);
                            why = "";
                        }
                    } else if (!approach(P3->point, P3->tangent, P4->point, P4->tangent, X3, X4)) {
                        why = "\tbad nearest approach\n";
                    } else {
                        position const E = interpolate(0.5, X3, X4);
                        double const l3 = (E - P3->point).len(), l4 = (E - P4->point).len();
                        // Compares the legs from the ends to their meeting point: f is 0 for equal
                        // legs and 0.25 for legs 3 and 1. 0.5 - |f| is the shorter leg's share of
                        // the total, so the skew test below asks for at least 5 percent.
                        f = (l3 - l4) / (2.0 * (l3 + l4));
                        have_f = true;
                        if ((P3->tangent % P4->tangent) < limit) {
                            why = "\tturns too much\n";
                            if (at_level(30)) {
                                debug_span_directions(why, P3->tangent, P4->tangent, nullptr, fp);
                                why = "";
                            }
                        } else if (0.5 - fabs(f) < 0.05) {
                            why = "\tskew polygon\n";
                        }
                    }
                } else if (!P4->next) {
                    why = "\tclosed curve\n";
                }
                if (why) {
                    if (at_level(30))
                        obri_fprintf(fp, "%s", why);
                    // The floor on the gap ends the repeated halving where no further point would
                    // mend the shape.
                    if (fabs(u3 - u4) < 1e-6) {
                        if (at_level(30))
                            obri_fprintf(fp, "\tparameters too close\n");
                    } else {
                        split = true;
                    }
                }
            }
            if (split) {
                // Splits nearer the end with the shorter leg, where the bend is: legs 3 and 1 give
                // w = 0.625, so params 0 and 0.8 are split at 0.5. Without a measured shape the
                // middle is used.
                double const w = have_f ? 0.5 + f / 2.0 : 0.5;
                double const u = (1.0 - w) * u3 + w * u4;
                if (at_level(30))
                    debug_split_at(u, fp);
                cone_surf_int_owner found;
                found.list = intersect_generator(co, b.eval_position(u), sf);
                if (!found.list)
                    sys_error(NO_GEN_INT);
                // One touching point gives no proper new crossing, so the span is accepted as it
                // is and the walk moves on.
                if (!found.list->next && found.list->touching) {
                    split = false;
                } else {
                    // The first two points are taken; any others (a torus gives up to four) stay
                    // with the owner, which frees them.
                    cone_surf_int *first = found.list, *second = first->next;
                    found.list = second ? second->next : nullptr;
                    if (second)
                        second->next = nullptr;
                    first->next = nullptr;
                    cone_surf_int *mine, *theirs;
                    choose_split_nodes(
                        first, second, which,
                        [&] { return (sense_value(co, first->point, first->tangent) > 0.0) == (dir1 != 0); }, mine,
                        theirs);
                    // No sorting is needed, as u lies between the params of P3 and P4. The new
                    // point's span starts as in, which is right because P3's span is in.
                    mine->param = u;
                    mine->next = P3->next;
                    P3->next = mine;
                    if (theirs) {
                        if (other) {
                            // The same generator also meets the other list, so its point is
                            // offered there, moved into that list's range. One past the end is
                            // dropped, as is one that would become the head, since the caller's
                            // head pointer cannot be changed here.
                            theirs->param = move_by_periods(u, orange.start_pt(), orange.end_pt(), 0.0, two_pi);
                            if (theirs->param <= orange.end_pt())
                                insert_sorted(other, theirs, odir, false);
                            else
                                delete theirs;
                        } else {
                            delete theirs;
                        }
                    }
                    // P3 stays put, so the shorter span from it to the new point is tested next,
                    // and the remainder after that.
                    continue;
                }
                delete_int_lists(found.release());
            }
            if (P4 == head || P4 == other)
                break;
            P3 = P4;
        }
    }
    debug_expanded_lists(list1, list2, fp);
}

// Flagging comes first so that out spans are not refined, and so that a list started from border
// crossings reaches the second step. Null references are turned into null heads, as the second
// step takes plain pointers.
void construct_int_lists(cone const &co, surface const &sf, box const &region, cone_surf_int *&list1,
                         cone_surf_int *&list2, int dir1, int dir2) {
    find_valid_spans(co, sf, region, list1, list2, dir1, dir2);
    expand_int_lists(co, sf, is_null_ref(list1) ? nullptr : list1, is_null_ref(list2) ? nullptr : list2, dir1, dir2);
}

// Uses up the list: its points are freed as they are read, and the caller must not use it again.
// The records come back newest first, so the last stretch of the curve heads the result.
surf_surf_int *interpolate_curve(cone_surf_int *list, surface const &s1, surface const &s2, box const &region,
                                 surf_surf_term *start, surf_surf_term *end) {
    if (!list)
        return nullptr;
    FILE *fp = debug_file_ptr;
    cone_surf_int *last = last_point(list);
    bool const closed = last->next == list;
    if (closed) {
        // Opened where the region is entered, or at the head, with the first point repeated.
        cone_surf_int *before = nullptr;
        cone_surf_int *p = list;
        do {
            if (p->span == 2 && p->next->span != 2) {
                before = p;
                break;
            }
            p = p->next;
        } while (p != list);
        if (!before)
            before = last;
        cone_surf_int *first = before->next;
        cone_surf_int *copy = new cone_surf_int(nullptr, first->point, &first->tangent);
        before->next = copy;
        list = first;
        last = copy;
        // A ring has no ends, so there is nothing for the terms to be attached to.
        start = end = nullptr;
    }
    cone_surf_int_owner rest;
    rest.list = list;
    surf_surf_list_owner result{nullptr};
    bool at_head = true;
    bool first_run = true;
    while (rest.list) {
        // Points that start an out span give no curve. Once one is skipped at the front, the first
        // curve no longer begins at the list's head and must not take the start term.
        while (rest.list && rest.list->span == 2) {
            cone_surf_int *p = rest.list;
            rest.list = p->next;
            delete p;
            at_head = false;
        }
        if (!rest.list)
            break;
        // A last point on its own has no span after it and so makes no curve.
        if (!rest.list->next) {
            delete rest.release();
            break;
        }
        std::vector<position> pts;
        std::vector<vector> tans;
        bool all_valid = true;
        bool ends_at_last = false;
        for (;;) {
            cone_surf_int *p = rest.list;
            pts.push_back(p->point);
            tans.push_back(p->tangent);
            // A point whose span is out still belongs to the run, as the end of the span before
            // it. With spans in, in, out, in and then a last point, the runs are points 1 to 3 and
            // points 4 to 5.
            bool const go_on = p->span_valid() && p->next;
            if (!p->span_valid())
                all_valid = false;
            ends_at_last = p == last;
            rest.list = p->next;
            delete p;
            if (!go_on)
                break;
        }
        // Periodic needs the whole ring in a single run with no out span; a ring cut by the region
        // gives open curves.
        bool const periodic = closed && first_run && ends_at_last && all_valid;
        int const n = (int)pts.size();
        if (at_level(30)) {
            obri_fprintf(fp, "\tarrays for constructor for %speriodic intcurve\n", periodic ? "" : "non-");
            for (int i = 0; i < n; ++i) {
                obri_fprintf(fp, "\t\t");
                pts[i].debug(fp);
                obri_fprintf(fp, " (");
                tans[i].debug(fp);
                obri_fprintf(fp, ")\n");
            }
        }
        double const fitol = bs3_curve_set_fitol(n, pts.data());
        // The periodic case is passed on as a negative count, with the repeated first point
        // included in it.
        int_int_interp interp(s1, s2, periodic ? -n : n, pts.data(), tans.data(), fitol, nullptr, nullptr);
        std::unique_ptr<curve> whole(new intcurve(interp, region));
        interval const full = whole->param_range();
        // One run may break into several valid ranges, and each becomes a record of its own. When
        // a range covers the whole curve, the curve itself is handed over, which empties the
        // pointer and ends the loop; otherwise a limited copy is made and the whole is freed
        // afterwards.
        for (int i = 0; whole; ++i) {
            interval const v = interp.valid_range(i);
            if (v.empty() || !v.finite())
                break;
            bool const at_start = fabs(v.start_pt() - full.start_pt()) <= resnor;
            bool const at_end = fabs(v.end_pt() - full.end_pt()) <= resnor;
            curve *piece;
            if (at_start && at_end) {
                piece = whole.release();
            } else {
                piece = whole->make_copy();
                piece->limit(v);
            }
            surf_surf_int *rec = new surf_surf_int(piece, result.list, nullptr, nullptr);
            result.list = rec;
            // The start term belongs just to the piece that begins at the list's first point: no
            // out points skipped, the first run, and the range starting where the curve does. The
            // record holds its own use of the term, hence the add.
            if (start && at_head && first_run && at_start) {
                rec->start_param = v.start_pt();
                rec->start_term = start;
                start->add();
            }
            // Likewise the end term needs a run that reached the list's last point and a range
            // that goes to the end of its curve.
            if (end && ends_at_last && at_end) {
                rec->end_param = v.end_pt();
                rec->end_term = end;
                end->add();
            }
        }
        first_run = false;
        at_head = false;
    }
    return result.release();
}
