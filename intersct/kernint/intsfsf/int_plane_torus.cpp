#include "intersct/kernint/intsfsf/int_plane_torus.h"

#include <math.h>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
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

surf_surf_pair_intersectors<plane, torus, int_plane_torus> const plane_torus_pair(1, 4);

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void trace(char const *text) {
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "%s", text);
}

ellipse *circle(position const &c, unit_vector const &n, vector const &major, bool reverse) {
    ellipse *e = new ellipse(c, n, major, 1.0, 0.0);
    if (reverse)
        e->negate();
    return e;
}

surf_surf_int *perpendicular(plane const &pl, torus const &tor, int reversed) {
    int const p = reversed ? 1 : 0, q = 1 - p;
    unit_vector const &n = pl.normal;
    double const d = (tor.centre - pl.root_point) % n;
    position const F = tor.centre - d * n;
    vector const x = torus_start_dir(tor.normal);
    double const s = fabs(tor.minor_radius), R = tor.major_radius;
    bool const hollow = tor.hollow() != 0;
    if (fabs(d) > s + resabs)
        return nullptr;
    if (fabs(d) > s - resabs) {
        if (tor.lemon())
            return nullptr;
        // Held while its auxiliary cone is made, which may raise.
        surf_surf_list_owner out{new surf_surf_int(circle(F, n, R * x, false), nullptr, nullptr, nullptr)};
        surf_surf_int *rec = out.list;
        set_both_containments(rec, p, hollow ? surf_inside : surf_outside);
        set_both_containments(rec, q, d >= 0.0 ? surf_outside : surf_inside);
        rec->int_kind = (d < 0.0) == hollow ? int_antitangent : int_tangent;
        rec->aux_surface = new cone(ellipse(F, n, R * x, 1.0, 0.0), 0.0, 1.0);
        rec->aux_left_sides[p] = surf_inside;
        rec->aux_left_sides[q] = rec->int_kind == int_tangent ? surf_inside : surf_outside;
        return out.release();
    }
    double const h = sqrt(tor.minor_radius * tor.minor_radius - d * d);
    surf_surf_list_owner out{nullptr};
    for (int outer = 0; outer < 2; ++outer) {
        double const rad = outer ? R + h : R - h;
        if (rad < -resabs)
            continue;
        if (rad > resabs) {
            bool const rev = outer ? (reversed != 0) != hollow : (reversed != 0) == hollow;
            out.list = new surf_surf_int(circle(F, n, rad * x, rev), out.list, nullptr, nullptr);
            continue;
        }
        surf_surf_int *rec = new surf_surf_int(F, out.list);
        out.list = rec;
        if (outer) {
            set_both_containments(rec, p, hollow ? surf_inside : surf_outside);
            set_both_containments(rec, q, d >= 0.0 ? surf_outside : surf_inside);
        } else {
            set_both_containments(rec, p, hollow ? surf_outside : surf_inside);
            set_both_containments(rec, q, d >= 0.0 ? surf_inside : surf_outside);
        }
        rec->int_kind = int_normal;
    }
    return out.release();
}

surf_surf_int *through_axis(plane const &pl, torus const &tor, int reversed) {
    unit_vector const &n = pl.normal, &a = tor.normal;
    position const &O = tor.centre;
    unit_vector const e = normalise(n * a);
    bool const rev = (reversed != 0) != (tor.hollow() != 0);
    surf_surf_term *T1 = nullptr, *T2 = nullptr;
    if (tor.degenerate()) {
        double D = tor.apex_dist();
        if (rev)
            D = -D;
        T1 = new surf_surf_term(O + D * a);
        T2 = new surf_surf_term(O - D * a);
    }
    torus_term_use h1(T1), h2(T2);
    vector const M = tor.minor_radius * a;
    surf_surf_list_owner out{nullptr};
    out.list = new surf_surf_int(circle(O + tor.major_radius * e, n, M, rev), nullptr, T1, T2);
    out.list = new surf_surf_int(circle(O - tor.major_radius * e, n, M, rev), out.list, T2, T1);
    return out.release();
}

}  // namespace

void int_plane_torus_anchor() {}

surf_surf_int *int_pla_tor_0(surface const &other, torus const &tor, int reversed, box const &region,
                             vector const &v) {
    plane const &pl = static_cast<plane const &>(other);
    trace("\tint_pla_tor_0: ");
    double const D = fabs((tor.centre - pl.root_point) % pl.normal);
    double const x = (pl.normal * tor.normal).len();
    if (x * tor.major_radius < D) {
        trace("no intersection\n");
        return nullptr;
    }
    trace("double minor ring\n");
    torus const W = torus_working_copy(tor, reversed);
    torus_lists_owner lists;
    int up1 = 1, up2 = 0;
    start_torus_int_lists(W, other, v, torus_major_family, lists.list1, lists.list2, up1, up2);
    expand_torus_int_lists(W, other, v, torus_major_family, lists.list1, lists.list2, up1, up2);
    return fit_torus_lists(W, other, region, lists, false, nullptr);
}

surf_surf_int *int_pla_tor_1(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs;
    recs.list = records;
    plane const &pl = static_cast<plane const &>(other);
    trace("\tint_pla_tor_1: ");
    int const p = reversed ? 1 : 0, q = 1 - p;
    position const X = records->point;
    double const rho = ((X - tor.centre) * tor.normal).len();
    if (rho > tor.major_radius) {
        surf_surf_int *rec = new surf_surf_int(X, nullptr);
        set_both_containments(rec, p, tor.hollow() ? surf_inside : surf_outside);
        set_both_containments(rec, q, ((tor.centre - pl.root_point) % pl.normal) >= 0.0 ? surf_outside : surf_inside);
        if (records->low_rel == cur_surf_inside || records->low_rel == cur_surf_outside) {
            trace("apex clip\n");
            rec->int_kind = int_normal;
        } else {
            trace("single-point tangency\n");
            rec->int_kind = rec->left_containment[0] == rec->left_containment[1] ? int_antitangent : int_tangent;
        }
        return rec;
    }
    trace("figure of eight\n");
    torus const W = torus_working_copy(tor, reversed);
    unit_vector u1, u2;
    if (Get_torus_curv_directions(X, W, 0.0, u1, u2) < 2)
        sys_error(BAD_TAN_DIR);
    unit_vector dA, dB;
    if ((W.point_normal(X) % pl.normal) > 0.0) {
        dA = -u2;
        dB = u1;
    } else {
        dA = u1;
        dB = -u2;
    }
    torus_lists_owner lists;
    unit_vector const mA = -dA, mB = -dB;
    lists.list1 = new cone_surf_int(nullptr, X, &dA);
    lists.list1->next = new cone_surf_int(nullptr, X, &dB);
    lists.list2 = new cone_surf_int(nullptr, X, &mA);
    lists.list2->next = new cone_surf_int(nullptr, X, &mB);
    expand_torus_int_lists(W, other, v, torus_major_family, lists.list1, lists.list2, 1, 0);
    torus_term_use term(new surf_surf_term(X));
    return fit_torus_lists(W, other, region, lists, false, term.term);
}

surf_surf_int *int_pla_tor_2(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs;
    recs.list = records;
    plane const &pl = static_cast<plane const &>(other);
    unit_vector const &n = pl.normal;
    trace("\tint_pla_tor_2: ");
    torus const W = torus_working_copy(tor, reversed);
    position A = records->point, B = records->next->point;
    vector wA = torus_radial_part(tor, A), wB = torus_radial_part(tor, B);
    if (wB.len() < resabs) {
        position const t = A;
        A = B;
        B = t;
        vector const tw = wA;
        wA = wB;
        wB = tw;
    }
    bool const f = (W.hollow() != 0) == ((W.normal % n) < 0.0);
    torus_lists_owner lists;
    if (wA.len() < resabs) {
        trace(tor.lemon() ? "pear\n" : "heart\n");
        unit_vector leave, arrive;
        if (torus_apex_directions(W, A, n, leave, arrive) < 2)
            return nullptr;
        unit_vector const tB = point_int_tan(B, W, other);
        lists.list1 = new cone_surf_int(nullptr, A, &leave);
        lists.list1->next = new cone_surf_int(nullptr, B, &tB);
        lists.list1->next->next = new cone_surf_int(nullptr, A, &arrive);
        expand_torus_int_lists(W, other, v, torus_minor_family, lists.list1, nullptr, !f, f);
        torus_term_use term(new surf_surf_term(A));
        return fit_torus_lists(W, other, region, lists, false, term.term);
    }
    unit_vector const tA = point_int_tan(A, W, other), tB = point_int_tan(B, W, other);
    if ((wA % wB) >= 0.0 || W.degenerate()) {
        bool const bite = (wA % wB) >= 0.0;
        trace(bite ? "side bite\n" : "single ring\n");
        cone_surf_int *NA = new cone_surf_int(nullptr, A, &tA);
        cone_surf_int *NB = new cone_surf_int(NA, B, &tB);
        NA->next = NB;
        lists.list1 = NA;
        if (bite) {
            lists.list2 = NB;
            expand_torus_int_lists(W, other, v, torus_major_family, NA, NB, 0, 1);
        } else {
            expand_torus_int_lists(W, other, v, torus_minor_family, NA, nullptr, !f, f);
        }
        return fit_torus_lists(W, other, region, lists, true, nullptr);
    }
    trace("double tangency\n");
    position const &O = tor.centre;
    unit_vector const e = normalise(n * tor.normal);
    position const Q1 = O - tor.minor_radius * e, Q2 = O + tor.minor_radius * e;
    vector const M = tor.major_radius * e;
    surf_surf_term *TA = new surf_surf_term(A);
    surf_surf_term *TB = new surf_surf_term(B);
    torus_term_use hA(TA), hB(TB);
    int const s = (n % tor.normal) >= 0.0 ? 0 : 1;
    surf_surf_term *S = reversed == s ? TA : TB;
    surf_surf_term *E = S == TA ? TB : TA;
    surf_surf_list_owner out{nullptr};
    out.list = new surf_surf_int(new ellipse(Q1, n, M, 1.0, 0.0), out.list, S, E);
    out.list = new surf_surf_int(new ellipse(Q1, -n, M, 1.0, 0.0), out.list, S, E);
    out.list = new surf_surf_int(new ellipse(Q2, n, M, 1.0, 0.0), out.list, E, S);
    out.list = new surf_surf_int(new ellipse(Q2, -n, M, 1.0, 0.0), out.list, E, S);
    return out.release();
}

surf_surf_int *int_pla_tor_3(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs;
    recs.list = records;
    plane const &pl = static_cast<plane const &>(other);
    unit_vector const &n = pl.normal;
    trace("\tint_pla_tor_3: ");
    curve_surf_int *S1 = records, *S2 = records->next, *S3 = S2->next;
    auto tangent_rel = [](curve_surf_int const *r) {
        return r->low_rel == cur_surf_in_tangent || r->low_rel == cur_surf_out_tangent;
    };
    bool const t1 = tangent_rel(S1), t3 = tangent_rel(S3);
    if (t1 || t3) {
        trace("folded figure of eight\n");
        position const T = t1 ? S1->point : S3->point;
        position const Ept = t1 ? S3->point : S1->point;
        torus const W = torus_working_copy(tor, reversed);
        unit_vector u1, u2;
        if (Get_torus_curv_directions(T, W, 0.0, u1, u2) < 2)
            sys_error(BAD_TAN_DIR);
        bool const pos = (W.point_normal(T) % n) > 0.0;
        unit_vector const dA = pos ? u2 : u1, dB = pos ? u1 : u2;
        bool const order = ((W.normal % n) > 0.0) == (W.hollow() != 0);
        position const X = order ? Ept : S2->point, Y = order ? S2->point : Ept;
        unit_vector const tX = point_int_tan(X, W, other), tY = point_int_tan(Y, W, other);
        unit_vector const mA = -dA, mB = -dB;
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
    trace("apex plus single ring\n");
    int const p = reversed ? 1 : 0, q = 1 - p;
    position const apex = S2->point;
    S1->next = S3;
    delete S2;
    recs.list = nullptr;
    surf_surf_list_owner out{int_pla_tor_2(other, tor, reversed, region, S1, v)};
    surf_surf_int *rec = new surf_surf_int(apex, out.list);
    out.list = rec;
    set_both_containments(rec, p, tor.hollow() ? surf_outside : surf_inside);
    set_both_containments(rec, q, ((tor.centre - pl.root_point) % n) >= 0.0 ? surf_inside : surf_outside);
    rec->int_kind = int_normal;
    return out.release();
}

surf_surf_int *int_pla_tor_4(surface const &other, torus const &tor, int reversed, box const &region,
                             curve_surf_int *records, vector const &v) {
    curve_surf_list_owner recs;
    recs.list = records;
    plane const &pl = static_cast<plane const &>(other);
    trace("\tint_pla_tor_4: double major ring\n");
    torus const W = torus_working_copy(tor, reversed);
    position pts[4];
    unit_vector tans[4];
    curve_surf_int *r = records;
    for (int i = 0; i < 4; ++i, r = r->next) {
        pts[i] = r->point;
        tans[i] = point_int_tan(r->point, W, other);
    }
    bool const f = (W.hollow() != 0) == ((pl.normal % W.normal) < 0.0);
    return double_major_ring(W, other, v, region, pts, tans, !f, f);
}

surf_surf_int *int_plane_torus(plane const &pl, torus const &tor, int reversed, box const &region) {
    unit_vector const &n = pl.normal, &a = tor.normal;
    position const &O = tor.centre;
    if ((n * a).len() < resnor)
        return construct_split_points(perpendicular(pl, tor, reversed), region);
    if (fabs(n % a) < resnor && fabs((O - pl.root_point) % n) < resabs)
        return construct_split_points(through_axis(pl, tor, reversed), region);
    vector const m = n * a;
    unit_vector const g = normalise(m * n);
    position const F = O + ((pl.root_point - O) % n) * n;
    double const L = fabs(tor.major_radius) + fabs(tor.minor_radius);
    straight const line(F, g, 1.0);
    position const P0 = F - L * g, P1 = F + L * g;
    curve_bounds bounds(&P0, -L, &P1, L);
    trace("Intersecting plane generator\n");
    curve_surf_list_owner recs;
    recs.list = int_cur_sur(line, tor, bounds, NULL_REF);
    vector const v = normalise(a * m);
    int const k = curve_surf_count(recs.list);
    curve_surf_int *given = recs.list;
    recs.list = k > 4 ? recs.list : nullptr;
    surf_surf_int *result = nullptr;
    switch (k) {
    case 0: result = int_pla_tor_0(pl, tor, reversed, region, v); break;
    case 1: result = int_pla_tor_1(pl, tor, reversed, region, given, v); break;
    case 2: result = int_pla_tor_2(pl, tor, reversed, region, given, v); break;
    case 3: result = int_pla_tor_3(pl, tor, reversed, region, given, v); break;
    case 4: result = int_pla_tor_4(pl, tor, reversed, region, given, v); break;
    default: break;
    }
    return construct_split_points(result, region);
}
