/*
 * Intersects two cones or cylinders by sorting the pair on how many silhouette lines each shows
 * from the other's apex. int_cone_cone does the sorting and calls a function for the case,
 * sometimes with the cones exchanged, after which the codes kept per surface are put back in the
 * caller's order. A case collects starting nodes, lets construct_int_lists fill out the list and
 * interpolate_curve turn it into records; some pairs give straight lines or a plane conic
 * directly. Lists are held by owners until they are passed on, so a raised error does not lose
 * them.
 */
#include "intersct/kernint/intsfsf/int_cone_cone.h"

#include <math.h>

#include <utility>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intsfsf/cone_cone_common.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "intersct/kernint/intsfsf/int_plane_plane.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

using namespace cone_cone;

namespace cone_cone {
void trace_pos(char const *title, position const &P) {
    obri_fprintf(debug_file_ptr, "%s", title);
    P.debug(debug_file_ptr);
}
void trace_vec(char const *title, vector const &v) {
    obri_fprintf(debug_file_ptr, "%s", title);
    v.debug(debug_file_ptr);
}
}  // namespace cone_cone

namespace {

surf_surf_int *cone_pair(surface const &a, surface const &b, box const &region) {
    return int_cone_cone(static_cast<cone const &>(a), static_cast<cone const &>(b), region);
}
// Entered for the type pair 2, 2, which is what makes the casts in cone_pair valid.
surf_surf_intersector const cone_with_cone(2, 2, cone_pair);

void say(char const *text) {
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "%s", text);
}

plane flat_plane(cone const &K) { return plane(K.base.centre, K.positive() ? K.base.normal : -K.base.normal); }

// The silhouette of P seen from the apex of Q, every line turned to run along P's axis.
surf_surf_int *silhouette(cone const &P, cone const &Q) {
    // For a cylinder the sine is zero and so is w, which turns the view from a point into a view
    // along the axis.
    double const w = -Q.sine_angle / (Q.base.major_axis.len() * Q.cosine_angle);
    if (cone_sil_is_empty(P, Q.base.normal, w, Q.base.centre))
        return nullptr;
    surf_surf_int *s = make_surf_sil(P, Q.base.normal, w, Q.base.centre);
    for (surf_surf_int *r = s; r; r = r->next) {
        auto *l = static_cast<straight *>(r->int_curve);
        if ((l->direction % P.base.normal) < 0.0) {
            l->direction = -l->direction;
            // Turning a line negates its parameters, so the range ends change places along with
            // the terms: 2 to 5 becomes -5 to -2. int_cone_cone_21 relies on start_term telling
            // whether a line starts at the apex.
            std::swap(r->start_term, r->end_term);
            double const t0 = r->start_param;
            r->start_param = -r->end_param;
            r->end_param = -t0;
        }
    }
    return s;
}

int sil_count(surf_surf_int const *s) { return !s ? 0 : !s->next ? 1 : 2; }

// The side on which the end of Ki's major axis lies against Kj.
int32_t side_of(cone const &Ki, cone const &Kj) {
    position const Q = Ki.base.centre + Ki.base.major_axis;
    position F;
    unit_vector N;
    Kj.point_perp(Q, F, N);
    // Without a normal at the foot there is no side to measure, so the hollow flag decides.
    // Otherwise a point exactly on Kj counts as inside.
    if (N.len() == 0.0)
        return Kj.hollow() ? surf_inside : surf_outside;
    return ((Q - F) % N) > 0.0 ? surf_outside : surf_inside;
}

cone_surf_int *node(position const &P, unit_vector const &d, cone_surf_int *next = nullptr) {
    return new cone_surf_int(next, P, &d);
}

// The two generators of K cut by the plane through its apex, the one starting at the apex
// first; raises NO_GEN_INT when the plane gives fewer than two.
void apex_generators(plane const &pl, cone const &K, int reversed, unit_vector &out, unit_vector &in) {
    surf_surf_list_owner L{int_plane_cone(pl, K, reversed, NULL_REF)};
    surf_surf_int const *a = L.list, *b = a ? a->next : nullptr;
    if (!a || !b || !a->int_curve || !b->int_curve || a->int_curve->type() != 1 || b->int_curve->type() != 1)
        sys_error(NO_GEN_INT);
    // The plane may give its two lines in either order; a start term marks the one that starts at
    // the apex.
    bool const a_out = a->start_term != nullptr;
    out = line_of(a_out ? a : b).direction;
    in = line_of(a_out ? b : a).direction;
}

}  // namespace

void int_cone_cone_anchor() {}

// Cuts K1's base curve with K2 and puts one line through each crossing, along the direction to the
// apex or, when apex_pt is null, along K1's axis. The cones must share their apex, or be cylinders
// with parallel axes, for one crossing to settle a whole line. region is read only when there is
// an apex, so the caller with two cylinders can pass NULL_REF.
surf_surf_int *int_cone_cone_lines(cone const &K1, cone const &K2, position const *apex_pt, box const &region) {
    say("\tstraight lines\n");
    // Only the crossings' points, low relations and order are read here, never their parameters
    // or fuzz: a circle square to the other's axis has them in closed form with no records.
    position at[2];
    curve_surf_rel rel[2];
    // A code that is not negative counts the points; -1 stands for coincidence and -2 for a pair
    // this shortcut does not handle, the one case in which X is filled. So at most one of the two
    // loops further down draws lines.
    int const quick = square_circle_cone_points(K1.base, K2, at, rel);
    crossings_owner X;
    if (quick == -2) {
        // With neither end bound only a trace shows the ends' points: they are worked out for it.
        bool const traced = intcusf_module().level >= DEBUG_DETAILS;
        curve_bounds whole =
            traced ? curve_bounds(K1.base, nullptr, nullptr) : curve_bounds(0, nullptr, 0.0, 0, nullptr, 0.0);
        X.list = int_cur_sur_points(K1.base, K2, whole);
    }
    unit_vector const &Z1 = K1.base.normal;
    if (quick == -1 || (X.list && X.list->low_rel == cur_surf_dummy_coin))
        return make_coincidence_record((K1.hollow() != 0) == (K2.hollow() != 0) ? int_tangent : int_antitangent);
    if (quick > 0 || X.list) {
        surf_surf_term *T = apex_pt ? new surf_surf_term(*apex_pt) : nullptr;
        term_hold hold(T);
        surf_surf_list_owner result{nullptr};
        auto line_at = [&](position const &P, int32_t low_rel) {
            unit_vector d = Z1;
            bool away = false;
            if (apex_pt) {
                // d runs from the crossing to the apex, which makes T the end term. If that goes
                // against Z1 the line is turned and T becomes its start; the relation test below
                // may turn both once more.
                d = normalise(*apex_pt - P);
                if ((d % Z1) < 0.0) {
                    d = -d;
                    away = true;
                }
            }
            if ((low_rel == cur_surf_inside && K1.hollow()) || (low_rel == cur_surf_outside && !K1.hollow())) {
                d = -d;
                away = !away;
            }
            surf_surf_int *rec =
                new surf_surf_int(new straight(P, d, 1.0), result.list, away ? T : nullptr, away ? nullptr : T);
            result.list = rec;
            if (low_rel != cur_surf_inside && low_rel != cur_surf_outside) {
                unit_vector const N1 = K1.point_normal(P), N2 = K2.point_normal(P);
                rec->int_kind = (N1 % N2) > 0.0 ? int_tangent : int_antitangent;
                int32_t const b = low_rel == cur_surf_in_tangent ? surf_inside : surf_outside;
                int32_t const a = low_rel == cur_surf_in_tangent ? surf_outside : surf_inside;
                rec->left_containment[0] = rec->right_containment[0] = b;
                rec->left_containment[1] = rec->right_containment[1] = rec->int_kind == int_tangent ? a : b;
                // The plane contains the line and K1's normal, so it stands square to both
                // surfaces where they touch.
                rec->aux_surface = new plane(P, normalise(d * N1));
                rec->aux_left_sides[0] = surf_inside;
                rec->aux_left_sides[1] = rec->int_kind == int_tangent ? surf_inside : surf_outside;
            }
        };
        for (int k = 0; k < quick; ++k)
            line_at(at[k], rel[k]);
        for (curve_surf_int const *x = X.list; x; x = x->next)
            line_at(x->point, x->low_rel);
        return result.release();
    }
    // With no crossing the cones meet at most at their apex, which gives a point record if it lies
    // in the region.
    if (apex_pt && in_box(*apex_pt, region)) {
        surf_surf_int *r = new surf_surf_int(*apex_pt, nullptr);
        point_codes(r, side_of(K1, K2), side_of(K2, K1));
        return r;
    }
    return nullptr;
}

// Expects a common axis, along which both radii change linearly; the conic lies where they are
// equal. Multiplying r1 + h*s1/c1 = r2 + sigma*(h - h0)*s2/c2 by c1*c2 leaves h*D = e - b*h0, with
// h measured from K1's centre. For r1 = 1, s1 = c1, a cylinder with r2 = 3, and h0 = 0, this gives
// h = 2.
surf_surf_int *int_cone_cone_plane_conic(cone const &K1, cone const &K2) {
    say("\tplane conic\n");
    unit_vector const &Z1 = K1.base.normal, &Z2 = K2.base.normal;
    double const sigma = (Z1 % Z2) < 0.0 ? -1.0 : 1.0;
    double const s1 = K1.sine_angle, c1 = K1.cosine_angle, s2 = K2.sine_angle, c2 = K2.cosine_angle;
    double const r1 = K1.base.major_axis.len(), r2 = K2.base.major_axis.len();
    double const a = s1 * c2, b = sigma * s2 * c1, e = (r2 - r1) * c1 * c2;
    double const h0 = (K2.base.centre - K1.base.centre) % Z1;
    double const D = a - b;
    // D is the sine of the difference between the two slopes. Equal slopes give no single height,
    // and the divisions below need D away from zero.
    if (fabs(D) < resnor)
        return nullptr;
    ellipse *el;
    // The conic is built on the base with the smaller sine, where an error in h changes the radius
    // least. Measured from K2's centre the height is (e - a*h0) / D, and it changes sign for
    // opposed axes because it is laid off along Z2.
    if (fabs(s2) > fabs(s1)) {
        double const h = (e - b * h0) / D;
        el = new ellipse(K1.base);
        el->centre = el->centre + h * Z1;
        el->major_axis = el->major_axis * ((r1 + h * s1 / c1) / r1);
        if (((K1.hollow() != 0) == (K2.positive() != 0)) == (sigma < 0.0))
            el->negate();
    } else {
        double h = (e - a * h0) / D;
        if (sigma < 0.0)
            h = -h;
        el = new ellipse(K2.base);
        el->centre = el->centre + h * Z2;
        el->major_axis = el->major_axis * ((r2 + h * s2 / c2) / r2);
        if (((K2.hollow() != 0) == (K1.positive() != 0)) != (sigma < 0.0))
            el->negate();
    }
    return new surf_surf_int(el, nullptr, nullptr, nullptr);
}

surf_surf_int *int_cone_cone_enclosed(cone const &K1, cone const &K2, box const &region) {
    say("\tenclosed cone\n");
    gen_lists_owner G;
    G.l1 = intersect_generator(K1, K1.base.centre + K1.base.major_axis, K2);
    int const n = gen_count(G.l1);
    if (n > 1)
        sys_error(TOO_MANY_INTS);
    // A node linked to itself makes a closed list of one. With no crossing the list goes on empty.
    if (n == 1)
        G.l1->next = G.l1;
    bool const f = (K1.positive() != 0) != (K2.hollow() != 0);
    construct_int_lists(K1, K2, region, G.l1, NULL_REF, f, !f);
    return interpolate_curve(G.release1(), K1, K2, region, nullptr, nullptr);
}

surf_surf_int *int_cone_cone_00(cone const &K1, cone const &K2, box const &region) {
    bool in1, in2;
    if (K1.cylinder()) {
        if (K2.cylinder())
            return int_cone_cone_lines(K1, K2, nullptr, NULL_REF);
        // With one cylinder in the pair one of the flags is simply set, so such a pair never
        // reaches the open case at the end.
        in1 = nappe(K2, K1);
        in2 = true;
    } else if (K2.cylinder()) {
        in1 = true;
        in2 = nappe(K1, K2);
    } else {
        position const A1 = apex(K1), A2 = apex(K2);
        if (at_level(30)) {
            trace_pos("Two cones - apices ", A1);
            trace_pos(" and ", A2);
            obri_fprintf(debug_file_ptr, "\n");
        }
        if ((A1 - A2).len() < resabs)
            return int_cone_cone_lines(K1, K2, &A1, region);
        // Only the side along the axis is tested: A2 counts as inside K1 when it lies from A1 in
        // the direction in which K1 widens.
        in2 = (((A2 - A1) % K1.base.normal) > 0.0) == (K1.expanding() != 0);
        in1 = (((A1 - A2) % K2.base.normal) > 0.0) == (K2.expanding() != 0);
    }
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "Apex1 %s, apex2 %s\n", in1 ? "inside" : "outside", in2 ? "inside" : "outside");
    if (in1 || in2) {
        unit_vector const &Z1 = K1.base.normal, &Z2 = K2.base.normal;
        // The plane conic needs a common axis. Elliptic cones must also agree in ratio and in the
        // direction of their major axes, or their sections would not be similar.
        if ((Z1 * Z2).len() < resnor && ((K1.base.centre - K2.base.centre) * Z1).len() < resabs) {
            double const r1 = K1.base.major_axis.len(), r2 = K2.base.major_axis.len();
            if (K1.circular() && K2.circular())
                return int_cone_cone_plane_conic(K1, K2);
            if (fabs(K1.base.radius_ratio - K2.base.radius_ratio) < resnor &&
                (K1.base.major_axis / r1 - K2.base.major_axis / r2).len() < resnor)
                return int_cone_cone_plane_conic(K1, K2);
        }
        if (in1)
            return int_cone_cone_enclosed(K1, K2, region);
        // Exchanging the cones alone would reverse N1 × N2. Negating K1 makes up for that, as N2 ×
        // (-N1) = N1 × N2.
        cone const n1 = -K1;
        return int_cone_cone_enclosed(K2, n1, region);
    }
    gen_lists_owner L;
    bool const f = (K1.positive() != 0) == (K2.hollow() != 0);
    construct_int_lists(K1, K2, region, L.l1, NULL_REF, f, !f);
    return interpolate_curve(L.release1(), K1, K2, region, nullptr, nullptr);
}

surf_surf_int *int_cone_cone_10(cone const &K1, cone const &K2, surf_surf_int *, box const &region) {
    if (K2.cylinder() || !nappe(K1, K2))
        return int_cone_cone_00(K1, K2, region);
    position const A2 = apex(K2);
    unit_vector out, in;
    // K2's apex lies on K1, and the curve passes through it along the two generators of K2 in K1's
    // tangent plane there. The list therefore starts at A2 along out and comes back to A2 along
    // in, and T serves as the term at both ends.
    apex_generators(plane(A2, K1.point_normal(A2)), K2, 0, out, in);
    gen_lists_owner G;
    G.l1 = node(A2, out, node(A2, in));
    cone const n1 = -K1;
    bool const f = (K2.positive() != 0) == (K1.hollow() != 0);
    construct_int_lists(K2, n1, region, G.l1, NULL_REF, f, !f);
    surf_surf_term *T = new surf_surf_term(A2);
    term_hold hold(T);
    return interpolate_curve(G.release1(), K2, n1, region, T, T);
}

surf_surf_int *int_cone_cone_20(cone const &K1, cone const &K2, surf_surf_int *sils, box const &region) {
    bool const in = nappe(K2, K1);
    gen_lists_owner G;
    {
        curve_bounds b = line_bounds(sils);
        crossings_owner X(int_cur_sur(line_of(sils), K2, b, NULL_REF));
        if (X.count() > 1)
            sys_error(TOO_MANY_INTS);
        if (X.list) {
            say("\tsilhouette int (20)\n");
            G.l1 = node(X.list->point, point_int_tan(X.list->point, K1, K2));
            G.l1->next = G.l1;
        } else {
            say("\tno silhouette int (20)\n");
        }
    }
    // Without a crossing on the first silhouette the second is not tried. With both, the new node
    // joins the ring of one: l1 points to n, and n back to l1.
    if (G.l1 && sils->next) {
        surf_surf_int const *s2 = sils->next;
        curve_bounds b = line_bounds(s2);
        crossings_owner X(int_cur_sur(line_of(s2), K2, b, NULL_REF));
        if (X.count() > 1)
            sys_error(TOO_MANY_INTS);
        if (X.list) {
            cone_surf_int *n = node(X.list->point, point_int_tan(X.list->point, K1, K2), G.l1);
            G.l1->next = n;
            G.l1 = n;
        }
    }
    // With in set, this passes the same flags as int_cone_cone_enclosed; without it, those of the
    // open case in int_cone_cone_00.
    bool const f = ((K1.positive() != 0) == (K2.hollow() != 0)) == in;
    construct_int_lists(K1, K2, region, G.l1, NULL_REF, !f, f);
    return interpolate_curve(G.release1(), K1, K2, region, nullptr, nullptr);
}

surf_surf_int *int_cone_cone_21(cone const &K1, cone const &K2, surf_surf_int *sils1, surf_surf_int *,
                                box const &region) {
    bool const in = nappe(K2, K1);
    if (!in || K1.cylinder())
        return int_cone_cone_20(K1, K2, sils1, region);
    position const A1 = apex(K1);
    bool have[2] = {false, false};
    position I[2];
    surf_surf_int const *s = sils1;
    for (int k = 0; k < 2 && s; ++k, s = s->next) {
        curve_bounds b = line_bounds(s);
        crossings_owner X(int_cur_sur(line_of(s), K2, b, NULL_REF));
        int const n = X.count();
        // K1's apex lies on K2 and the silhouettes of K1 pass through it, so at least that
        // crossing has to be found.
        if (n == 0)
            sys_error(NO_GEN_INT);
        if (n > 1) {
            have[k] = true;
            // One of the crossings is the apex itself. On a line that starts there it comes first,
            // so the second is taken; on a line that ends there the first is taken.
            I[k] = s->start_term ? X.list->next->point : X.list->point;
        }
    }
    bool const f = (K2.hollow() != 0) != (K1.positive() != 0);
    if (have[0] && have[1]) {
        say("\ttwo silhouette ints (21)\n");
        gen_lists_owner G;
        G.l1 = node(I[0], point_int_tan(I[0], K1, K2));
        G.l1->next = node(I[1], point_int_tan(I[1], K1, K2), G.l1);
        construct_int_lists(K1, K2, region, G.l1, NULL_REF, f, !f);
        surf_surf_list_owner result{interpolate_curve(G.release1(), K1, K2, region, nullptr, nullptr)};
        // The closed curve does not run through K1's apex here. The apex meets K2 on its own and
        // gets a point record in front of the curve.
        if (in_box(A1, region)) {
            result.list = new surf_surf_int(A1, result.list);
            point_codes(result.list, hollow_code(K2, true), hollow_code(K1));
        }
        return result.release();
    }
    if (have[0] || have[1]) {
        say("\tone silhouette int (21)\n");
        position const &Ip = have[0] ? I[0] : I[1];
        unit_vector Dout, Din;
        {
            surf_surf_list_owner L{int_plane_cone(plane(A1, K2.point_normal(A1)), K1, 1, NULL_REF)};
            surf_surf_int const *a = L.list;
            // At least one generator of K1 in the plane that touches K2 at the apex.
            if (!a || !a->int_curve || a->int_curve->type() != 1)
                sys_error(NO_GEN_INT);
            surf_surf_int const *b = a->next && a->next->int_curve && a->next->int_curve->type() == 1 ? a->next : nullptr;
            unit_vector const da = line_of(a).direction;
            // Where the plane yields a single generator, its reversed direction stands in for the
            // second one.
            unit_vector const db = b ? line_of(b).direction : -da;
            Dout = a->start_term ? da : db;
            Din = a->start_term ? db : da;
        }
        gen_lists_owner G;
        // An open list: it leaves the apex, passes Ip and comes back to the apex, so T ends the
        // curve on both sides.
        G.l1 = node(A1, Dout, node(Ip, point_int_tan(Ip, K1, K2), node(A1, Din)));
        construct_int_lists(K1, K2, region, G.l1, NULL_REF, f, !f);
        surf_surf_term *T = new surf_surf_term(A1);
        term_hold hold(T);
        return interpolate_curve(G.release1(), K1, K2, region, T, T);
    }
    say("\tno silhouette ints (21)\n");
    if (!in_box(A1, region))
        return nullptr;
    surf_surf_int *r = new surf_surf_int(A1, nullptr);
    point_codes(r, hollow_code(K2), hollow_code(K1));
    return r;
}

surf_surf_int *int_cone_cone(cone const &K1, cone const &K2, box const &region) {
    // Flat cones have to be taken out first and treated as planes, because silhouette() divides by
    // cosine_angle, which is zero for them.
    if (K1.flat()) {
        plane const P1 = flat_plane(K1);
        if (K2.flat())
            return int_plane_plane(P1, flat_plane(K2), region);
        return int_plane_cone(P1, K2, 0, region);
    }
    if (K2.flat())
        return int_plane_cone(flat_plane(K2), K1, 1, region);
    // K1 shows two lines from K2's apex when that apex lies outside it, one when the apex lies on
    // it and none from inside. The two counts thus choose the case.
    surf_surf_list_owner S1{silhouette(K1, K2)};
    surf_surf_list_owner S2{silhouette(K2, K1)};
    int const m1 = sil_count(S1.list), m2 = sil_count(S2.list);
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "Silhouette switch: %d - %d case\n", m1, m2);
    surf_surf_list_owner result{nullptr};
    bool swap = false;
    if (m1 == 1 && m2 == 1) {
        result.list = int_cone_cone_11(K1, K2, S1.list, S2.list, region);
    } else if (m1 == 1 && m2 == 2) {
        // int_cone_cone_21 takes the cone with two silhouettes first, so for counts 1 and 2 the
        // cones are exchanged and swap is set.
        result.list = int_cone_cone_21(K2, K1, S2.list, S1.list, region);
        swap = true;
    } else if (m1 == 1) {
        result.list = int_cone_cone_10(K1, K2, S1.list, region);
    } else if (m1 == 2 && m2 == 1) {
        result.list = int_cone_cone_21(K1, K2, S1.list, S2.list, region);
    } else if (m1 == 2 && m2 == 2) {
        result.list = int_cone_cone_22(K1, K2, S1.list, S2.list, region);
    } else if (m1 == 2) {
        result.list = int_cone_cone_20(K1, K2, S1.list, region);
    } else if (m2 == 1) {
        result.list = int_cone_cone_10(K2, K1, S2.list, region);
        swap = true;
    } else if (m2 == 2) {
        result.list = int_cone_cone_20(K2, K1, S2.list, region);
        swap = true;
    } else {
        result.list = int_cone_cone_00(K1, K2, region);
    }
    if (swap) {
        // Index 0 must mean K1 again for the caller. int_kind does not depend on the order and
        // stays as it is.
        for (surf_surf_int *r = result.list; r; r = r->next) {
            std::swap(r->left_containment[0], r->left_containment[1]);
            std::swap(r->right_containment[0], r->right_containment[1]);
            std::swap(r->aux_left_sides[0], r->aux_left_sides[1]);
        }
    }
    return construct_split_points(result.release(), region);
}
