/*
 * Traces the curves in which a torus meets another surface by cutting the torus with its own
 * circles, major or minor, and collecting the points where those circles meet the other surface.
 * The section builders seed one or two node lists, from known points and tangents or from the
 * outer equator, and pass them to expand_torus_int_lists, which sets the generator parameters and
 * splits badly shaped spans. Only then are the lists fitted into curve records. The two lists of a
 * section run in opposite parameter senses, so one generator can feed both. Nodes, records and
 * terms sit in small owner structs until handed on, because calls in between may raise.
 */
#include "intersct/kernint/intsfsf/torus_surf_int.h"

#include <math.h>

#include <utility>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/generator_lists.h"
#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

double const two_pi = 6.2831853071796;
double const pi_value = 3.1415926535898;

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

// Frees the records when a later step raises or returns early. To hand the list on, set the
// pointer to null first, or the records are deleted twice.
struct ss_owner {
    surf_surf_int *list = nullptr;
    ~ss_owner() { delete_surf_surf_list(list); }
};

// Inverse of the major family in intersect_torus_generator, where the circle at t has height
// -s·sin t and radius R + s·cos t. With R = 10, s = 2 and t = π/2 the point has z = -2 and rho =
// 10, and atan2(2, 0) gives π/2 back.
double major_param(torus const &W, position const &P) {
    vector const off = P - W.centre;
    double const z = off % W.normal;
    double const rho = (off - z * W.normal).len();
    return atan2(-z, rho - W.major_radius);
}

}  // namespace

void torus_surf_int_anchor() {}

// Both families reduce to a triple product of the direction, the axis and an offset, so only the
// sign matters and d need not be unit.
bool torus_node_sense(torus const &W, int family, position const &P, vector const &d) {
    unit_vector const &a = W.normal;
    if (family == torus_major_family) {
        vector const w = torus_radial_part(W, P);
        double const wl = w.len();
        // On the axis there is no radial direction and so no tube centre to measure from; the
        // answer falls back to false.
        if (!(wl > 0.0))
            return false;
        vector const wh = w / wl;
        // The offset is taken from the centre of the tube's cross-section circle. With a = z and P
        // on the outer equator at +x, a direction of -z gives true, in step with the major
        // parameter, which grows as the height falls.
        return ((d * (a * wh)) % (P - (W.centre + W.major_radius * wh))) > 0.0;
    }
    // True when d turns anticlockwise about the axis. On the axis P - centre is parallel to a, the
    // product vanishes and the answer is false, so the sense has to be taken at some other point.
    return ((d * a) % (P - W.centre)) > 0.0;
}

// Builds the circle at parameter t, cuts it with the other surface and keeps the clean crossings
// as nodes. For the major family v only fixes where the circle starts; for the minor family it is
// the direction of parameter 0. It must be unit and square to the axis in both cases.
cone_surf_int *intersect_torus_generator(torus const &W, int family, vector const &v, double t,
                                         surface const &other) {
    unit_vector const &a = W.normal;
    double const s = fabs(W.minor_radius);
    position const &O = W.centre;
    ellipse *circ = nullptr;
    bool apex_bound = false;
    position top, bottom;
    if (family == torus_major_family) {
        double const rho = W.major_radius + s * cos(t);
        // When the minor radius reaches past the axis, some major circles shrink to nothing or
        // turn inside out: R = 1, s = 3, t = π gives rho = -2. Such parameters yield no nodes.
        if (rho <= resabs)
            return nullptr;
        circ = new ellipse(O - (s * sin(t)) * a, -a, rho * v, 1.0, 0.0);
    } else {
        // u is v turned by t about the axis, the same angle that torus_generator_param measures
        // back.
        vector const u = cos(t) * v + sin(t) * (a * v);
        circ = new ellipse(O + W.major_radius * u, normalise(a * u), s * u, 1.0, 0.0);
        // On a degenerate torus only the arc from the top apex, round the side facing u, to the
        // bottom apex belongs to this generator; the rest of the circle is cut off by the bounds.
        if (W.degenerate()) {
            apex_bound = true;
            double const D = W.apex_dist();
            top = O + D * a;
            bottom = O - D * a;
        }
    }
    // Declared before the bounds and the hit list, so the circle is destroyed after both of them.
    struct curve_owner {
        ellipse *c;
        ~curve_owner() { delete c; }
    } hold{circ};
    curve_bounds bounds(*circ, apex_bound ? &top : nullptr, apex_bound ? &bottom : nullptr);
    curve_surf_list_owner found;
    found.list = int_cur_sur(*circ, other, bounds, NULL_REF);
    return generator_nodes(
        found.list, W, other,
        [&](curve_surf_int const *r) {
            // Touching hits are dropped because the section does not cross the generator there.
            // Hits at an apex are dropped too: every minor generator passes through it, so such a
            // point says nothing about this parameter.
            bool skip = csi_touches(r) != 0;
            if (apex_bound && ((r->point - top).len() <= resabs || (r->point - bottom).len() <= resabs))
                skip = true;
            return !skip;
        },
        [](cone_surf_int *, curve_surf_int const *) {});
}

void start_torus_int_lists(torus const &W, surface const &other, vector const &v, int family, cone_surf_int *&list1,
                           cone_surf_int *&list2, int &up1, int &up2) {
    (void)family;  // always the outer equator
    list1 = list2 = nullptr;
    cone_surf_int_owner found;
    // The equator is used even when the caller expands with the other family, since it only has to
    // supply starting points.
    found.list = intersect_torus_generator(W, torus_major_family, v, 0.0, other);
    if (!found.list) {
        up1 = 1;
        up2 = 0;
        return;
    }
    cone_surf_int *first = found.list;
    cone_surf_int *second = first->next;
    // Nodes past the second stay with the owner and are freed on return.
    found.list = second ? second->next : nullptr;
    up1 = torus_node_sense(W, torus_major_family, first->point, first->tangent) ? 1 : 0;
    // The second list is given the opposite sense without testing its own node, and also when
    // there is no second node.
    up2 = !up1;
    // A node pointing to itself is a closed list of one; the expansion sees it as a full loop and
    // splits it half a turn away.
    first->next = first;
    list1 = first;
    if (second) {
        second->next = second;
        list2 = second;
    }
}

// Gives the raw angle within one turn, from -π to π. Placing it on the right turn is left to
// torus_list_params.
void torus_generator_param(torus const &W, vector const *v, cone_surf_int *node) {
    if (!v) {
        node->param = major_param(W, node->point);
        return;
    }
    unit_vector const &a = W.normal;
    vector w = torus_radial_part(W, node->point);
    // Too close to the axis the radial part has no usable direction, so the tangent stands in for
    // it. The node's tangent must therefore be set before its parameter.
    if (w.len() < resabs) {
        // At an apex the curve's nearby points lie along the tangent on the torus's side: away
        // from the centre for an apple, towards it for a lemon.
        vector const t = node->tangent;
        bool const pos = (t % (node->point - W.centre)) > 0.0;
        w = pos != (W.lemon() != 0) ? t : -t;
        // Only the part square to the axis counts for the angle; its length does not matter to
        // atan2.
        w = w - (w % a) * a;
    }
    node->param = atan2(w % (a * *v), w % *v);
}

// Walks each list once, adding whole turns so that parameters keep moving in the list's sense. A
// joined pair is one ring: list 1 ends at list 2's head, and list 2 ends at list 1's head. An
// absent list reports the range -π to π.
void torus_list_params(torus const &W, vector const *v, cone_surf_int *list1, cone_surf_int *list2, int up1, int up2,
                       interval *range1, interval *range2) {
    double offset = 0.0;
    bool joined = false;
    // Compares with the start side of the range, not the previous node, so a small step backwards
    // is not taken for a wrap. Rising from 3.0, a raw -3.0 becomes 3.283 and the offset 2π; a
    // following -2.5 then arrives as 3.783. A value equal to the start counts as a full turn,
    // which lets a loop begin and end at one point.
    auto unwrap = [&](double t, int up, double &lo, double &hi) {
        if (up) {
            if (t <= lo) {
                t += two_pi;
                offset += two_pi;
            }
            if (t > hi)
                hi = t;
        } else {
            if (t >= hi) {
                t -= two_pi;
                offset -= two_pi;
            }
            if (t < lo)
                lo = t;
        }
        return t;
    };
    interval r1(-pi_value, pi_value), r2(-pi_value, pi_value);
    if (list1) {
        torus_generator_param(W, v, list1);
        double lo = list1->param, hi = lo;
        cone_surf_int *p = list1->next;
        for (; p && p != list1; p = p->next) {
            torus_generator_param(W, v, p);
            // The turns already gathered are added before the test, so each wrap is counted once
            // and carried to later nodes.
            p->param = unwrap(p->param + offset, up1, lo, hi);
            if (p == list2) {
                joined = true;
                break;
            }
        }
        // The first argument tells whether the walk came back to its own head, that is, whether
        // the list is closed by itself.
        r1 = generator_list_range(p == list1, up1, lo, hi);
    }
    if (list2) {
        // In a joined pair list 2's head was already unwrapped as the last node of list 1. Setting
        // it again would drop the gathered turns, so head and offset carry on from there.
        if (!joined) {
            torus_generator_param(W, v, list2);
            offset = 0.0;
        }
        double lo = list2->param, hi = lo;
        cone_surf_int *p = list2->next;
        for (; p && p != list2; p = p->next) {
            // List 1's head already has its parameter; it only widens the range here and must not
            // be recomputed.
            if (p == list1) {
                if (p->param < lo)
                    lo = p->param;
                if (p->param > hi)
                    hi = p->param;
                break;
            }
            torus_generator_param(W, v, p);
            p->param = unwrap(p->param + offset, up2, lo, hi);
        }
        r2 = generator_list_range(p == list2, up2, lo, hi);
    }
    if (range1)
        *range1 = r1;
    if (range2)
        *range2 = r2;
}

// Takes over n, which may be deleted, so callers must go on with the returned node. Rising lists
// are kept ascending and falling ones descending; a node before the head becomes the new head.
cone_surf_int *insert_by_torus_param(cone_surf_int *n, double e, cone_surf_int *&h, int up) {
    if (!h) {
        h = n;
        return n;
    }
    // The existing node keeps its point, tangent and parameter; only the mark is taken over.
    auto merge = [&](cone_surf_int *p) {
        p->mark = n->mark;
        delete n;
        return p;
    };
    double const t = n->param;
    cone_surf_int *p = h;
    if (up) {
        if (t < h->param - e) {
            n->next = h;
            h = n;
            return n;
        }
        if (!(t > h->param + e))
            return merge(h);
        // Stops at the end of an open list or on coming round to the head of a closed one. In a
        // rising list 0, 1, 2 with e = 0.01, t = 1.005 steps to 1 and merges, while t = 1.5 stops
        // at 1 because 1.99 > 1.5 and goes in after it.
        while (p->next && p->next != h) {
            if (p->next->param - e > t)
                break;
            p = p->next;
            if (!(t > p->param + e))
                return merge(p);
        }
    } else {
        if (t > h->param + e) {
            n->next = h;
            h = n;
            return n;
        }
        if (!(t < h->param - e))
            return merge(h);
        while (p->next && p->next != h) {
            if (p->next->param + e < t)
                break;
            p = p->next;
            if (!(t < p->param - e))
                return merge(p);
        }
    }
    n->next = p->next;
    p->next = n;
    // A span value belongs to the gap after its node, so when a gap marked 2 is divided both
    // halves must carry the mark.
    if (p->span == 2)
        n->span = 2;
    return n;
}

// Solves for the common perpendicular of the two lines. The first tangent must be followed
// forwards and the second backwards. For P1 = (0,0,0), d1 = x, P2 = (2,1,0), d2 = y the parameters
// are s = 2 and t = -1, and both points are (2,0,0). X1 may already be written when the result is
// 0.
int tangent_lines_approach(position const &P1, vector const &d1, position const &P2, vector const &d2, position &X1,
                           position &X2) {
    vector const n = d1 * d2;
    double const nl = n.len();
    if (nl < resnor)
        return 0;
    double const n2 = nl * nl;
    double const s = ((P2 - P1) % (d2 * n)) / n2;
    if (s < 0.0)
        return 0;
    X1 = P1 + s * d1;
    double const t = ((P2 - P1) % (d1 * n)) / n2;
    if (t > 0.0)
        return 0;
    X2 = P2 + t * d2;
    return 1;
}

void expand_torus_int_lists(torus const &W, surface const &S, vector const &v, int family, cone_surf_int *list1,
                            cone_surf_int *list2, int up1, int up2) {
    FILE *fp = debug_file_ptr;
    interval r1, r2;
    bool const minor = family != torus_major_family;
    torus_list_params(W, minor ? &v : nullptr, list1, list2, up1, up2, &r1, &r2);
    if (at_level(30)) {
        obri_fprintf(fp, "\texpand_torus_int_lists, using %s generators\n", minor ? "minor" : "major");
        obri_fprintf(fp, "\tstarting intersection lists:\n");
        debug_lists_and_ranges(list1, list2, r1, r2, fp);
    }
    // The angle that moves a point by resabs along a circle of the minor radius.
    double const merge_tol = resabs / fabs(W.minor_radius);
    for (int which = 0; which < 2; ++which) {
        cone_surf_int *own = which == 0 ? list1 : list2;
        cone_surf_int *other = which == 0 ? list2 : list1;
        int const up = which == 0 ? up1 : up2;
        int const other_up = which == 0 ? up2 : up1;
        // The other list's range as it stood before any splitting; it is not updated as nodes are
        // added.
        interval const &orange = which == 0 ? r2 : r1;
        if (!own)
            continue;
        if (at_level(30))
            obri_fprintf(fp, "Expand list %d:\n", which + 1);
        int splits = 0;
        cone_surf_int *p = own;
        // After a split p stays where it is, so the new, shorter span is tested next. The walk
        // moves on only once the span after p is accepted.
        for (;;) {
            cone_surf_int *q = p->next;
            if (!q)
                break;
            double tq = q->param;
            // The step from the last node back to the head needs the head's parameter one turn
            // further on. For a single node at 0 in a rising list this gives the span 0 to 2π,
            // split at π.
            if (q == own)
                tq += up ? two_pi : -two_pi;
            bool split = false;
            double frac = 0.5;
            // Spans with another value are accepted without a test.
            if (p->span == 1) {
                if (at_level(30))
                    debug_span_test(p->param, tq, fp);
                // Null means the span is well shaped. An empty text also asks for a split, but the
                // reason has been traced already.
                char const *why = nullptr;
                vector const chord = q->point - p->point;
                if (q == p) {
                    why = "\tfull loop\n";
                } else if (chord.len() < resabs) {
                    why = "\tclosed curve\n";
                } else if (fabs(tq - p->param) > 0.25 * two_pi) {
                    why = "\tbig parameter gap\n";
                } else {
                    unit_vector const c = normalise(chord);
                    position X1, X2;
                    // Both tangents must lead along the chord; otherwise the curve bulges past one
                    // of its ends and the tangent polygon below means nothing.
                    if ((p->tangent % c) <= 0.0 || (q->tangent % c) <= 0.0) {
                        if (at_level(30))
                            debug_span_directions("\textends beyond end of chord\n", p->tangent, q->tangent, &c, fp);
                        why = "";
                    } else if (!tangent_lines_approach(p->point, p->tangent, q->point, q->tangent, X1, X2)) {
                        why = "\tbad nearest approach\n";
                    } else {
                        position const M = interpolate(0.5, X1, X2);
                        double const l1 = (M - p->point).len(), l2 = (M - q->point).len();
                        // Ranges from -0.5 to 0.5 and tells how far the corner of the tangent
                        // polygon is off the middle. Lengths 3 and 1 give f = 0.25 and a split
                        // fraction of 0.625, towards the end nearer the corner.
                        double const f = l1 + l2 > 0.0 ? (l1 - l2) * 0.5 / (l1 + l2) : 0.0;
                        if ((p->tangent % q->tangent) < 0.866) {
                            if (at_level(30))
                                debug_span_directions("\tturns too much\n", p->tangent, q->tangent, nullptr, fp);
                            why = "";
                            frac = 0.5 + 0.5 * f;
                        } else if (0.5 - fabs(f) < 0.05) {
                            why = "\tskew polygon\n";
                            frac = 0.5 + 0.5 * f;
                        }
                    }
                }
                if (why) {
                    if (at_level(30))
                        obri_fprintf(fp, "%s", why);
                    // A span that keeps failing is kept once it is this narrow or the list has
                    // been split this often.
                    split = fabs(tq - p->param) >= torus_min_split_step && splits < torus_max_splits;
                }
            }
            if (split) {
                double const s = (1.0 - frac) * p->param + frac * tq;
                if (at_level(30))
                    debug_split_at(s, fp);
                cone_surf_int_owner found;
                found.list = intersect_torus_generator(W, family, v, s, S);
                // When the generator yields no node the span is kept as it is and the walk goes
                // on.
                if (found.list) {
                    ++splits;
                    cone_surf_int *first = found.list;
                    cone_surf_int *second = first->next;
                    // Points beyond the second are not used.
                    found.list = second ? second->next : nullptr;
                    first->next = nullptr;
                    if (second)
                        second->next = nullptr;
                    cone_surf_int *mine, *theirs;
                    choose_split_nodes(
                        first, second, which,
                        [&] {
                            bool const sense = torus_node_sense(W, family, first->point, first->tangent);
                            if (at_level(30))
                                obri_fprintf(fp, "\t%sclockwise, %sclockwise\n", sense ? "" : "anti",
                                             sense ? "anti" : "");
                            // True when the first node runs the way list 1 does, whichever list is
                            // being walked.
                            return sense == (up1 != 0);
                        },
                        mine, theirs);
                    // Owns the spare node until it is placed; if it falls outside the other list's
                    // range it is freed here.
                    cone_surf_int_owner keep_theirs;
                    keep_theirs.list = theirs;
                    mine->param = s;
                    mine->next = p->next;
                    p->next = mine;
                    if (theirs && other) {
                        double t = s;
                        // The two lists may count turns differently, so the parameter is shifted
                        // by whole turns into the other list's range before the ordered insertion.
                        while (t > orange.end_pt())
                            t -= two_pi;
                        while (t < orange.start_pt())
                            t += two_pi;
                        if (t <= orange.end_pt()) {
                            // Ownership is given up before the insertion, which may delete the
                            // node by merging it.
                            keep_theirs.release();
                            theirs->param = t;
                            cone_surf_int *head = other;
                            insert_by_torus_param(theirs, merge_tol, head, other_up);
                            if (head != other) {
                                // Cannot happen within the range; the head must stay the head.
                                other = head;
                                if (which == 0)
                                    list2 = head;
                                else
                                    list1 = head;
                            }
                        }
                    }
                    continue;
                }
            }
            // The span just accepted was the last: it closed the ring or, in a joined pair,
            // reached the other list's head.
            if (q == own || q == other)
                break;
            p = q;
        }
    }
    debug_expanded_lists(list1, list2, fp);
}

// Solves Euler's formula k = kb·cos² + kt·sin² for the angle from b. P must lie off the axis,
// where the direction t exists. With one solution d2 is left untouched, with none both are.
int Get_torus_curv_directions(position const &P, torus const &T, double k, unit_vector &d1, unit_vector &d2) {
    unit_vector n = T.point_normal(P);
    if (T.hollow())
        n = -n;
    unit_vector const t = normalise(T.normal * (P - T.centre));
    unit_vector const b = normalise(t * n);
    double const kb = T.point_cross(P, t);
    double const kt = T.point_cross(P, b);
    FILE *fp = debug_file_ptr;
    if (at_level(30)) {
        obri_fprintf(fp, "Get_torus_curv_directions:\n\tprincipal curvatures:\n\t\t");
        debug_real(kb, fp);
        obri_fprintf(fp, " in direction ");
        b.debug(fp);
        obri_fprintf(fp, "\n\tand\n\t\t");
        debug_real(kt, fp);
        obri_fprintf(fp, " in direction ");
        t.debug(fp);
        obri_fprintf(fp, "\n\trequired curvature ");
        debug_real(k, fp);
        debug_newline(fp);
    }
    double const eb = kb - k, et = kt - k;
    if (fabs(eb) < resnor) {
        d1 = b;
        return 1;
    }
    if (fabs(et) < resnor) {
        d1 = t;
        return 1;
    }
    // The wanted curvature lies outside the two principal ones, so no direction has it.
    if ((eb >= 0.0) == (et >= 0.0))
        return 0;
    double const g = sqrt(fabs(eb) + fabs(et));
    // The squared weights are the excesses crosswise. With kb = 1, kt = 0, k = 0.25 the excesses
    // are 0.75 and -0.25, so cos² = 0.25 and sin² = 0.75, and 0.25·1 + 0.75·0 = 0.25. The two
    // directions are mirror images about t.
    double const cb = sqrt(fabs(et)) / g, ct = sqrt(fabs(eb)) / g;
    d1 = normalise(cb * b + ct * t);
    d2 = normalise(-cb * b + ct * t);
    if (at_level(30)) {
        obri_fprintf(fp, "\tresult:\n");
        for (unit_vector const *d : {&d1, &d2}) {
            obri_fprintf(fp, "\t\tdirection ");
            d->debug(fp);
            if (at_level(35)) {
                obri_fprintf(fp, " curvature ");
                debug_real(T.point_cross(P, normalise(n * *d)), fp);
            }
            debug_newline(fp);
        }
    }
    return 2;
}

// Near an apex the torus is replaced by its tangent cone and the other surface by its tangent
// plane; the lines in which these meet are the section's directions.
int torus_apex_directions(torus const &W, position const &P, unit_vector const &n, unit_vector &leaving,
                          unit_vector &arriving) {
    double const r = W.minor_radius;
    // At an apex the distance D from the centre satisfies D² + R² = r², so lambda and mu are a
    // sine and cosine. With R = 3 and r = 5, D = 4, lambda = 0.8 and mu = 0.6.
    double const lambda = (P - W.centre).len() / r;
    double const mu = W.major_radius / r;
    unit_vector A = W.normal;
    if (((P - W.centre) % A) < 0.0)
        A = -A;
    vector x = vector(0, 1, 0) * A;
    // The length is the sine of the angle to the y axis, so the x axis takes over within 30
    // degrees of it.
    if (x.len() < 0.5)
        x = vector(1, 0, 0) * A;
    x = normalise(x);
    double const sigma = lambda < 0.0 ? -1.0 : 1.0;
    // The sine and cosine are unit only to within the apex distance's rounding.
    double const sc = sqrt(lambda * lambda + mu * mu);
    // The base circle lies one unit of slant from the apex; in the example above it is 0.6 along A
    // with radius 0.8. A negative major radius puts it on the centre's side.
    cone const tangent_cone(P + (sigma * mu) * A, A, (sigma * lambda) * x, 1.0, -lambda / sc, -mu / sc);
    plane const pl(P, n);
    ss_owner recs;
    recs.list = int_plane_cone(pl, tangent_cone, 1, NULL_REF);
    surf_surf_int *first = recs.list;
    if (!first)
        return 0;
    auto line_dir = [](surf_surf_int const *rec) -> unit_vector {
        // The cast holds only for lines, so is_line must be checked first. The direction is
        // returned by value and outlives the records.
        return static_cast<straight const *>(rec->int_curve)->direction;
    };
    auto is_line = [](surf_surf_int const *rec) { return rec->int_curve && rec->int_curve->type() == 1; };
    surf_surf_int *second = first->next;
    if (second) {
        if (!is_line(first) || !is_line(second))
            return 0;
        // A record with a start term begins at the apex and so gives the leaving direction; the
        // other one gives the arriving direction.
        if (first->start_term) {
            leaving = line_dir(first);
            arriving = line_dir(second);
        } else {
            leaving = line_dir(second);
            arriving = line_dir(first);
        }
        return 2;
    }
    if (!is_line(first))
        return 0;
    // With a single line the section goes out and comes back along it, which makes a cusp.
    leaving = first->start_term ? line_dir(first) : -line_dir(first);
    arriving = -leaving;
    return 2;
}

surf_surf_int *append_records(surf_surf_int *list, surf_surf_int *tail) {
    if (!list)
        return tail;
    surf_surf_int *p = list;
    while (p->next)
        p = p->next;
    p->next = tail;
    return list;
}

// Expansion must be finished before this. A joined pair is fitted once, from list 1, whose ring
// already holds list 2's nodes.
surf_surf_int *fit_torus_lists(torus const &W, surface const &other, box const &region, torus_lists_owner &lists,
                               bool joined, surf_surf_term *term) {
    cone_surf_int *l1 = lists.list1;
    cone_surf_int *l2 = joined ? nullptr : lists.list2;
    // Each list leaves the owner just before its own fit, so if the first fit raises, list 2 is
    // still freed; the first records wait in their own owner during the second fit.
    lists.list1 = nullptr;
    lists.list2 = l2;
    ss_owner first;
    first.list = interpolate_curve(l1, W, other, region, term, term);
    lists.list2 = nullptr;
    surf_surf_int *second = interpolate_curve(l2, W, other, region, term, term);
    return append_records(second, [&] {
        surf_surf_int *l = first.list;
        first.list = nullptr;
        return l;
    }());
}

surf_surf_int *double_major_ring(torus const &W, surface const &other, vector const &v, box const &region,
                                 position const pts[4], unit_vector const tans[4], int up1, int up2) {
    cone_surf_int *N[4];
    for (int i = 0; i < 4; ++i)
        N[i] = new cone_surf_int(nullptr, pts[i], &tans[i]);
    // Two separate rings of two nodes each, 0 with 3 and 1 with 2.
    N[0]->next = N[3];
    N[3]->next = N[0];
    N[1]->next = N[2];
    N[2]->next = N[1];
    torus_lists_owner lists;
    lists.list1 = N[0];
    lists.list2 = N[1];
    expand_torus_int_lists(W, other, v, torus_minor_family, N[0], N[1], up1, up2);
    lists.list2 = nullptr;
    ss_owner inner;
    inner.list = interpolate_curve(N[1], W, other, region, nullptr, nullptr);
    lists.list1 = nullptr;
    surf_surf_int *outer = interpolate_curve(N[0], W, other, region, nullptr, nullptr);
    surf_surf_int *all = append_records(inner.list, outer);
    // The joined list now contains these records, so the owner must let go of them.
    inner.list = nullptr;
    return all;
}

int curve_surf_count(curve_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

// For a = z the result is x. For a = y the first product vanishes, and x × y gives z.
vector torus_start_dir(unit_vector const &a) {
    vector x = vector(0, 1, 0) * a;
    if (x.len() < 0.5)
        x = vector(1, 0, 0) * a;
    return normalise(x);
}

torus torus_working_copy(torus const &tor, int reversed) {
    torus W(tor);
    if (!reversed)
        W.negate();
    return W;
}

vector torus_radial_part(torus const &t, position const &P) {
    vector const off = P - t.centre;
    return off - (off % t.normal) * t.normal;
}

void set_both_containments(surf_surf_int *rec, int index, int32_t rel) {
    rec->left_containment[index] = rec->right_containment[index] = rel;
}

void torus_section_trace(char const *text) {
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "%s", text);
}

surf_surf_int *torus_section_by_count(surface const &other, torus const &tor, int reversed, box const &region,
                                      curve_surf_int *&held, vector const &v, torus_section_none none,
                                      torus_section_some const some[4]) {
    int const k = curve_surf_count(held);
    curve_surf_int *given = held;
    // With up to four records the worker takes them over, so held is cleared before the call and
    // cannot free them again. With more, held keeps them and the result is empty.
    held = k > 4 ? held : nullptr;
    surf_surf_int *result = nullptr;
    if (k == 0)
        result = none(other, tor, reversed, region, v);
    else if (k <= 4)
        result = some[k - 1](other, tor, reversed, region, given, v);
    return construct_split_points(result, region);
}

surf_surf_int *double_minor_ring(torus const &W, surface const &other, vector const &v, box const &region) {
    torus_lists_owner lists;
    int up1 = 1, up2 = 0;
    start_torus_int_lists(W, other, v, torus_major_family, lists.list1, lists.list2, up1, up2);
    expand_torus_int_lists(W, other, v, torus_major_family, lists.list1, lists.list2, up1, up2);
    return fit_torus_lists(W, other, region, lists, false, nullptr);
}

// Each loop starts and ends at X with an open two-node list. Both nodes have the same raw
// parameter, so unwrapping puts the second a full turn on: from 0, list 1 spans to 2π and list 2
// to -2π, and the zero chord forces the first split half-way.
surf_surf_int *torus_figure_of_eight(torus const &W, surface const &other, vector const &v, box const &region,
                                     position const &X, unit_vector const &dA, unit_vector const &dB) {
    torus_lists_owner lists;
    // The second loop runs through X against the first one's directions, matching its falling
    // parameter.
    unit_vector const mA = -dA, mB = -dB;
    lists.list1 = new cone_surf_int(nullptr, X, &dA);
    lists.list1->next = new cone_surf_int(nullptr, X, &dB);
    lists.list2 = new cone_surf_int(nullptr, X, &mA);
    lists.list2->next = new cone_surf_int(nullptr, X, &mB);
    expand_torus_int_lists(W, other, v, torus_major_family, lists.list1, lists.list2, 1, 0);
    torus_term_use term(new surf_surf_term(X));
    return fit_torus_lists(W, other, region, lists, false, term.term);
}

// Unlike the plain figure of eight, this one is traced with minor generators, and X and Y give
// each loop a middle node to start from.
surf_surf_int *torus_folded_figure_of_eight(torus const &W, surface const &other, vector const &v, box const &region,
                                            position const &T, unit_vector const &dA, unit_vector const &dB,
                                            position const &X, position const &Y) {
    unit_vector const mA = -dA, mB = -dB;
    unit_vector const tX = point_int_tan(X, W, other), tY = point_int_tan(Y, W, other);
    torus_lists_owner lists;
    lists.list1 = new cone_surf_int(nullptr, T, &dA);
    lists.list1->next = new cone_surf_int(nullptr, X, &tX);
    lists.list1->next->next = new cone_surf_int(nullptr, T, &dB);
    lists.list2 = new cone_surf_int(nullptr, T, &mA);
    lists.list2->next = new cone_surf_int(nullptr, Y, &tY);
    lists.list2->next->next = new cone_surf_int(nullptr, T, &mB);
    expand_torus_int_lists(W, other, v, torus_minor_family, lists.list1, lists.list2, 1, 0);
    torus_term_use term(new surf_surf_term(T));
    return fit_torus_lists(W, other, region, lists, false, term.term);
}

// Needs at least two records. The radial parts are swapped along with the points so that each
// stays with its own.
void torus_apex_first(torus const &tor, curve_surf_int const *records, position &A, position &B, vector &wA,
                      vector &wB) {
    A = records->point;
    B = records->next->point;
    wA = torus_radial_part(tor, A);
    wB = torus_radial_part(tor, B);
    if (wB.len() < resabs) {
        std::swap(A, B);
        std::swap(wA, wB);
    }
}

// One open list A, B, A. The nodes at A have no radial part, so their parameters come from the
// leaving and arriving tangents.
surf_surf_int *torus_apex_loop(torus const &W, surface const &other, vector const &v, box const &region,
                               position const &A, position const &B, unit_vector const &n,
                               torus_section_sense sense) {
    unit_vector leave, arrive;
    if (torus_apex_directions(W, A, n, leave, arrive) < 2)
        return nullptr;
    unit_vector const tB = point_int_tan(B, W, other);
    torus_lists_owner lists;
    lists.list1 = new cone_surf_int(nullptr, A, &leave);
    lists.list1->next = new cone_surf_int(nullptr, B, &tB);
    lists.list1->next->next = new cone_surf_int(nullptr, A, &arrive);
    // Taken at B because at an apex torus_node_sense gives false for the minor family whatever the
    // direction.
    int const up1 = sense.up1(W, B, tB);
    expand_torus_int_lists(W, other, v, torus_minor_family, lists.list1, nullptr, up1, !up1);
    torus_term_use term(new surf_surf_term(A));
    return fit_torus_lists(W, other, region, lists, false, term.term);
}

surf_surf_int *torus_one_ring(torus const &W, surface const &other, vector const &v, box const &region,
                              position const &A, unit_vector const &tA, position const &B, unit_vector const &tB,
                              bool bite, torus_section_sense sense) {
    torus_section_trace(bite ? "side bite\n" : "single ring\n");
    torus_lists_owner lists;
    cone_surf_int *NA = new cone_surf_int(nullptr, A, &tA);
    cone_surf_int *NB = new cone_surf_int(NA, B, &tB);
    // Closes the two nodes into one ring.
    NA->next = NB;
    lists.list1 = NA;
    int const up1 = sense.up1(W, A, tA);
    if (bite) {
        // The major parameter rises on one side of the bite and falls on the other, so the ring is
        // treated as a joined pair: from A to B, then from B back to A.
        lists.list2 = NB;
        expand_torus_int_lists(W, other, v, torus_major_family, NA, NB, up1, !up1);
    } else {
        expand_torus_int_lists(W, other, v, torus_minor_family, NA, nullptr, up1, !up1);
    }
    return fit_torus_lists(W, other, region, lists, true, nullptr);
}

// Opposite normals run a circle in opposite senses, so the two records of a pair cover the two
// different arcs between the same terms. The second pair has its terms exchanged and leads back
// from E to S.
surf_surf_int *torus_four_circles(position const &c1, unit_vector const &m1, vector const &h1, position const &c2,
                                  unit_vector const &m2, vector const &h2, surf_surf_term *S, surf_surf_term *E) {
    surf_surf_list_owner out{nullptr};
    out.list = new surf_surf_int(new ellipse(c1, m1, h1, 1.0, 0.0), out.list, S, E);
    out.list = new surf_surf_int(new ellipse(c1, -m1, h1, 1.0, 0.0), out.list, S, E);
    out.list = new surf_surf_int(new ellipse(c2, m2, h2, 1.0, 0.0), out.list, E, S);
    out.list = new surf_surf_int(new ellipse(c2, -m2, h2, 1.0, 0.0), out.list, E, S);
    return out.release();
}

// Needs four records and a shift that is not negative. A shift of 1 takes them as 1, 2, 3, 0,
// making records 1 and 0 the outer pair and 2 and 3 the inner; the inner ring runs the opposite
// way.
surf_surf_int *torus_double_major_ring(torus const &W, surface const &other, vector const &v, box const &region,
                                       curve_surf_int const *records, int shift, torus_section_sense sense) {
    curve_surf_int const *r[4] = {records, records->next, records->next->next, records->next->next->next};
    position pts[4];
    unit_vector tans[4];
    for (int i = 0; i < 4; ++i) {
        pts[i] = r[(i + shift) % 4]->point;
        tans[i] = point_int_tan(pts[i], W, other);
    }
    int const up1 = sense.up1(W, pts[0], tans[0]);
    return double_major_ring(W, other, v, region, pts, tans, up1, !up1);
}
