// Each apex outside the other cone: how the four silhouette lines meet the other cone tells
// the shape of the intersection.

#include <math.h>

#include <memory>
#include <utility>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/cone_cone_common.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/int_cone_cone.h"
#include "intersct/kernint/intsfsf/int_plane_cone.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

using namespace cone_cone;

namespace {

void say(char const *text) {
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// The crossings of a silhouette line with the other cone, and their count: 0, 1, 2 for two or
// more, -1 for a single tangency.
struct line_crossings {
    // int_cone_cone_22 passes bare pointers into this list to the shape functions, so the struct
    // has to outlive those calls.
    crossings_owner x;
    int count = 0;
    void make(surf_surf_int const *sil, cone const &other) {
        curve_bounds b = line_bounds(sil);
        x.list = int_cur_sur(line_of(sil), other, b, NULL_REF);
        // Three points still count as 2. A lone point met tangentially from either side becomes
        // -1; a tangency among several points leaves no mark in count.
        int const n = x.count();
        count = n >= 2 ? 2 : n;
        if (n == 1 && (x.list->low_rel == cur_surf_in_tangent || x.list->low_rel == cur_surf_out_tangent))
            count = -1;
    }
};

// True when the node's tangent runs anticlockwise about K's axis. With the axis along z, a point
// at (1,0,0) from the centre and the tangent (0,1,0), the product is 1. A tangent parallel to the
// axis gives 0, hence false.
bool side(cone_surf_int const *g, cone const &K) {
    return ((g->tangent * K.base.normal) % (g->point - K.base.centre)) > 0.0;
}

// The point of line a closest to line b; it lies on a even when the two are skew. The directions
// must not be parallel, since 1 - mu * mu divides. With a the x axis from the origin and b along y
// through (3,5,2), the result is (3,0,0).
position nearest(straight const &a, straight const &b) {
    double const mu = a.direction % b.direction;
    vector const w = a.direction - mu * b.direction;
    return a.root_point + (((b.root_point - a.root_point) % w) / (1.0 - mu * mu)) * a.direction;
}

cone_surf_int *node_at(position const &P, surface const &KA, surface const &KB) {
    unit_vector const T = point_int_tan(P, KA, KB);
    return new cone_surf_int(nullptr, P, &T);
}

// Interpolates one ring or list held by the owner's first slot.
surf_surf_int *interpolate_first(gen_lists_owner &g, cone const &KA, surface const &KB, box const &region,
                                 surf_surf_term *s = nullptr, surf_surf_term *e = nullptr) {
    return interpolate_curve(g.release1(), KA, KB, region, s, e);
}

}  // namespace

// Finds the directions in the common tangent plane in which both cones have the same normal
// curvature. A cone is straight along its generator, so its curvature in a direction is the cross
// curvature times the squared sine of the angle to the generator; taking roots of the equality
// leaves one linear equation per direction. Returns how many directions were set; D2 is untouched
// below 2.
int Get_tangency_directions(position const &P, cone const &KA, cone const &KB, vector const &gA, vector const &gB,
                            vector &D1, vector &D2) {
    unit_vector const NA = KA.point_normal(P), NB = KB.point_normal(P);
    double ss = (gA * gB) % NA, gamma = gA % gB;
    if (fabs(ss) < resnor) {
        D1 = gA;
        return 1;
    }
    // Turning gB round names the same line, so ss and gamma change sign together.
    if (ss < 0.0) {
        ss = -ss;
        gamma = -gamma;
    }
    double kA = KA.point_cross(P, normalise(gA)), kB = KB.point_cross(P, normalise(gB));
    FILE *fp = debug_file_ptr;
    bool const trace = at_level(30);
    if (trace) {
        obri_fprintf(fp, "Get_tangency_directions:\n");
        trace_vec("\tcone 1 generator ", gA);
        trace_vec(" normal ", NA);
        trace_vec("\n\tcross dir ", NA * gA);
        obri_fprintf(fp, " curvature ");
        debug_real(kA, fp);
        trace_vec("\n\tcone 2 generator ", gB);
        trace_vec(" normal ", NB);
        trace_vec("\n\tcross dir ", NB * gB);
        obri_fprintf(fp, " curvature ");
        debug_real(kB, fp);
        obri_fprintf(fp, "\n");
    }
    // kB has to be measured along NA, like kA, before the signs are compared.
    if ((NA % NB) < 0.0)
        kB = -kB;
    // The cones curve to opposite sides of the tangent plane, as with kA = 2 and kB = -1, and no
    // branch passes through P.
    if ((kA >= 0.0 && kB < 0.0) || (kA < 0.0 && kB > 0.0))
        return 0;
    if (kA < 0.0) {
        kA = -kA;
        kB = -kB;
    }
    // e / f is the tangent of a direction's angle to gA. Curvatures of 1 and perpendicular
    // generators give e = 1 with f = 1, then f = -1 for the second root: 45 and 135 degrees.
    double const a = sqrt(kA), b = sqrt(kB);
    double const e = b * ss;
    double f = b * gamma + a;
    vector const across = NA * gA;
    D1 = normalise((f / sqrt(e * e + f * f)) * gA + (e / sqrt(e * e + f * f)) * across);
    // With b near zero D1 is gA; with a near zero it lies along KB's generator. The second root
    // would name the same line again.
    if (a < resnor || b < resnor)
        return 1;
    f -= 2.0 * a;
    D2 = normalise((f / sqrt(e * e + f * f)) * gA + (e / sqrt(e * e + f * f)) * across);
    if (trace) {
        obri_fprintf(fp, "\tresult:\n");
        for (vector const *d : {&D1, &D2}) {
            trace_vec("\t\tdirection ", *d);
            obri_fprintf(fp, " curvatures ");
            debug_real(KA.point_cross(P, normalise(NA * *d)), fp);
            obri_fprintf(fp, " and ");
            debug_real(KB.point_cross(P, normalise(NB * *d)), fp);
            obri_fprintf(fp, "\n");
        }
    }
    return 2;
}

surf_surf_int *int_cone_cone_hyperbola(cone const &KA, surface const &KB, box const &region) {
    say("\thyperbola\n");
    gen_lists_owner g;
    construct_int_lists(KA, KB, region, g.l1, g.l2, 1, 0);
    surf_surf_list_owner r1{interpolate_first(g, KA, KB, region)};
    cone_surf_int *l2 = g.l2;
    g.l2 = nullptr;
    surf_surf_int *r2 = interpolate_curve(l2, KA, KB, region, nullptr, nullptr);
    return append_records(r2, r1.release());
}

surf_surf_int *int_cone_cone_double_rings(cone const &KA, surface const &KB, curve_surf_int *XA, curve_surf_int *XB,
                                          box const &region) {
    say("\tdouble rings\n");
    gen_lists_owner g;
    // Held until linked into the rings.
    std::unique_ptr<cone_surf_int> p, q, r, s;
    if (XA) {
        p.reset(node_at(XA->point, KA, KB));
        if (XA->next)
            q.reset(node_at(XA->next->point, KA, KB));
    }
    if (XB) {
        r.reset(node_at(XB->point, KA, KB));
        if (XB->next)
            s.reset(node_at(XB->next->point, KA, KB));
    }
    // A line with two crossings puts one on each ring, so its first point sets sigma, the sense of
    // the first ring about KA's axis. A lone crossing joins the ring whose sense it shares. With
    // XA giving p anticlockwise and q, and XB one clockwise point, r moves to s and the rings are
    // p alone and q with s.
    bool const sigma = q ? side(p.get(), KA) : s ? side(r.get(), KA) : p ? side(p.get(), KA) : r ? side(r.get(), KA) : true;
    if (p && !q && side(p.get(), KA) != sigma)
        q = std::move(p);
    if (r && !s && side(r.get(), KA) != sigma)
        s = std::move(r);
    auto ring = [](std::unique_ptr<cone_surf_int> &a, std::unique_ptr<cone_surf_int> &b) -> cone_surf_int * {
        cone_surf_int *x = a.release(), *y = b.release();
        if (x && y) {
            x->next = y;
            y->next = x;
            return x;
        }
        cone_surf_int *one = x ? x : y;
        if (one)
            one->next = one;
        return one;
    };
    g.l1 = ring(p, r);
    g.l2 = ring(q, s);
    construct_int_lists(KA, KB, region, g.l1, g.l2, sigma, !sigma);
    surf_surf_list_owner r1{interpolate_first(g, KA, KB, region)};
    cone_surf_int *l2 = g.l2;
    g.l2 = nullptr;
    surf_surf_int *r2 = interpolate_curve(l2, KA, KB, region, nullptr, nullptr);
    return append_records(r2, r1.release());
}

// Makes one closed curve in the order hd, r, p, t, with hd and p from XB and r and t from XA. XB
// must not be null; a null XA leaves just hd and p.
surf_surf_int *int_cone_cone_saddle(cone const &KA, cone const &KB, curve_surf_int *XA, curve_surf_int *XB,
                                    box const &region) {
    say("\tsaddle curve\n");
    gen_lists_owner g;
    cone_surf_int *hd = node_at(XB->point, KA, KB);
    g.l1 = hd;
    cone_surf_int *p;
    if (XB->next) {
        p = node_at(XB->next->point, KA, KB);
    } else {
        p = new cone_surf_int(*hd);
    }
    hd->next = p;
    p->next = hd;
    unit_vector NB = KB.point_normal(hd->point);
    // Turning the normal unless KB is hollow makes sigma the same for KB and its reverse. The test
    // is that of side, with this normal in place of the tangent.
    if (!KB.hollow())
        NB = -NB;
    bool sigma = ((NB * KA.base.normal) % (hd->point - KA.base.centre)) > 0.0;
    // If hd's tangent climbs along KA's axis, the two nodes change places. sigma is tied to hd and
    // flips too, and l1 must follow as the head of the ring.
    if ((hd->tangent % KA.base.normal) > 0.0) {
        std::swap(hd, p);
        sigma = !sigma;
        g.l1 = hd;
    }
    cone_surf_int *r = nullptr, *t = nullptr;
    if (XA) {
        // A lone crossing stays in r if its sense about KA's axis equals sigma; otherwise it moves
        // to t, on the way back from p to hd.
        r = node_at(XA->point, KA, KB);
        if (XA->next)
            t = node_at(XA->next->point, KA, KB);
        else if (side(r, KA) != sigma)
            std::swap(r, t);
    }
    if (r) {
        r->next = p;
        hd->next = r;
    }
    if (t) {
        t->next = hd;
        p->next = t;
    }
    g.l2 = p;
    construct_int_lists(KA, KB, region, g.l1, g.l2, sigma, !sigma);
    // l2 was a second mark on the ring that l1 heads, not a list of its own; left set, g would
    // still point at nodes handed on below.
    g.l2 = nullptr;
    return interpolate_first(g, KA, KB, region);
}

surf_surf_int *int_cone_cone_figure_eight(cone const &KA, cone const &KB, straight const &tA, straight const &tB,
                                          curve_surf_int *X, box const &region) {
    say("\tfigure-of-eight\n");
    bool const same = (KA.hollow() != 0) == (KB.hollow() != 0);
    position const T = nearest(tA, tB);
    if (at_level(30)) {
        trace_pos("\ttangent intersection\n\t\t", T);
        obri_fprintf(debug_file_ptr, "\n");
    }
    vector D1, D2;
    if (Get_tangency_directions(T, KA, KB, tA.direction, tB.direction, D1, D2) < 2)
        sys_error(BAD_TAN_DIR);
    unit_vector U, V;
    // Holds exactly when KB is hollow: for a hollow KA, same is true just if KB is hollow too; for
    // the other kind, same is false just if KB is hollow.
    if ((KA.hollow() != 0) == same) {
        U = normalise(D2);
        V = normalise(D1);
    } else {
        U = normalise(-D1);
        V = normalise(-D2);
    }
    if (at_level(30)) {
        trace_pos("\ttangency directions at ", T);
        trace_vec("\n\t\t(", U);
        trace_vec(") and (", V);
        obri_fprintf(debug_file_ptr, ")\n");
    }
    std::unique_ptr<cone_surf_int> c1, c2;
    if (X) {
        c1.reset(node_at(X->point, KA, KB));
        if (X->next)
            c2.reset(node_at(X->next->point, KA, KB));
        else if (side(c1.get(), KA) != same)
            c2 = std::move(c1);
    }
    unit_vector const mU = -U, mV = -V;
    gen_lists_owner g;
    // Both loops are open lists from T back to T, the first with directions U and V at its ends,
    // the second with their opposites.
    cone_surf_int *end1 = new cone_surf_int(nullptr, T, &V);
    g.l1 = new cone_surf_int(end1, T, &U);
    if (c1) {
        c1->next = end1;
        g.l1->next = c1.release();
    }
    cone_surf_int *end2 = new cone_surf_int(nullptr, T, &mV);
    g.l2 = new cone_surf_int(end2, T, &mU);
    if (c2) {
        c2->next = end2;
        g.l2->next = c2.release();
    }
    construct_int_lists(KA, KB, region, g.l1, g.l2, same, !same);
    // Both loops start and end on this one term; the hold covers the two interpolations.
    surf_surf_term *term = new surf_surf_term(T);
    term_hold hold(term);
    surf_surf_list_owner r1{interpolate_first(g, KA, KB, region, term, term)};
    cone_surf_int *l2 = g.l2;
    g.l2 = nullptr;
    surf_surf_int *r2 = interpolate_curve(l2, KA, KB, region, term, term);
    return append_records(r2, r1.release());
}

surf_surf_int *int_cone_cone_rings(cone const &KA, cone const &KB, straight const &a1, straight const &a2,
                                   straight const &b1, straight const &b2, box const &region) {
    say("\tintersecting rings\n");
    // w is perpendicular to both lines, so its product with the offset of their root points is the
    // distance between them. If a1 misses b1 it is paired with b2, and a2 with b1.
    unit_vector const w = normalise(a1.direction * b1.direction);
    bool const direct = fabs(w % (a1.root_point - b1.root_point)) < resabs;
    position const T1 = nearest(a1, direct ? b1 : b2), T2 = nearest(a2, direct ? b2 : b1);
    if (at_level(30)) {
        trace_pos("\ttangent intersections\n\t\t", T1);
        trace_pos(" and ", T2);
        obri_fprintf(debug_file_ptr, "\n");
    }
    surf_surf_term *Q = new surf_surf_term(T1);
    term_hold hq(Q);
    surf_surf_term *R = new surf_surf_term(T2);
    term_hold hr(R);
    if ((KA.hollow() != 0) != (KB.hollow() != 0))
        std::swap(Q, R);
    double const u1 = KA.base.param(T1);
    double u2 = KA.base.param(T2);
    // Moves T2 past T1 so that the mean lies between them. With a period of 6.283, u1 = 3 and u2 =
    // -3 become 3 and 3.283, with mean 3.14 instead of 0.
    if (u2 < u1)
        u2 += KA.base.param_period();
    position const Mpt = KA.base.eval_position(0.5 * (u1 + u2));
    gen_lists_owner G;
    G.l1 = intersect_generator(KA, Mpt, KB);
    // The two conics need both crossings of the middle generator.
    if (gen_count(G.l1) < 2)
        sys_error(INCONS_INT_PTS);
    vector const d = T1 - T2;
    position const F0 = T1 + 0.5 * (T2 - T1);
    surf_surf_list_owner result{nullptr};
    auto push = [&](std::unique_ptr<curve> &c, surf_surf_term *s, surf_surf_term *e) {
        result.list = new surf_surf_int(c.get(), result.list, s, e);
        c.release();
    };
    // F0 is the midpoint of T1 and T2 and d their difference, so the plane holds both touching
    // points and g->point, and cuts KA in the conic through them.
    for (cone_surf_int const *g = G.l1; g; g = g->next) {
        surf_surf_list_owner K{int_plane_cone(plane(F0, normalise(d * (g->point - F0))), KA, 0, region)};
        while (K.list) {
            surf_surf_int *rec = K.list;
            K.list = rec->next;
            std::unique_ptr<curve> c(rec->int_curve);
            rec->int_curve = nullptr;
            delete rec;
            if (!c)
                continue;
            bool const onQ = c->test_point(Q->point) != 0, onR = c->test_point(R->point) != 0;
            std::unique_ptr<curve> cn(c->make_copy());
            cn->negate();
            if (onQ && onR) {
                if (c->param_period() != 0.0) {
                    push(c, Q, R);
                    push(cn, Q, R);
                } else if (c->param(Q->point) >= c->param(R->point)) {
                    // An open branch falls into three pieces. With Q at 2 and R at -1, c runs on
                    // from Q, c arrives at R from its start, and the reverse covers the stretch
                    // from 2 down to -1.
                    std::unique_ptr<curve> cc(c->make_copy());
                    push(cc, Q, nullptr);
                    push(c, nullptr, R);
                    push(cn, Q, R);
                } else {
                    push(c, Q, R);
                    std::unique_ptr<curve> cc(cn->make_copy());
                    push(cc, Q, nullptr);
                    push(cn, nullptr, R);
                }
            } else if (onQ) {
                push(c, Q, nullptr);
                push(cn, Q, nullptr);
            } else if (onR) {
                push(c, nullptr, R);
                push(cn, nullptr, R);
            } else {
                // A branch free of both points is kept whole, turned to run along the cross
                // product of KA's and KB's normals.
                double const k = c->param_range().mid_pt();
                position const P0 = c->eval_position(k);
                if (((KA.point_normal(P0) * KB.point_normal(P0)) % c->eval_direction(k)) < 0.0)
                    c->negate();
                push(c, nullptr, nullptr);
            }
        }
        // The second conic is run the other way between the touching points.
        std::swap(Q, R);
    }
    return result.release();
}

surf_surf_int *int_cone_cone_22(cone const &K1, cone const &K2, surf_surf_int *S1, surf_surf_int *S2,
                                box const &region) {
    surf_surf_int const *S1a = S1, *S1b = S1->next, *S2a = S2, *S2b = S2->next;
    line_crossings X1a, X1b, X2a, X2b;
    X1a.make(S1a, K2);
    X1b.make(S1b, K2);
    // Two crossings on both lines of K1 settle the case: K2's lines are not tried, their counts
    // stay 0 and the s2 == 0 branch below makes the rings.
    if (!(X1a.count == 2 && X1b.count == 2)) {
        X2a.make(S2a, K1);
        X2b.make(S2b, K1);
    }
    int const c1a = X1a.count, c1b = X1b.count, c2a = X2a.count, c2b = X2b.count;
    if (at_level(20))
        obri_fprintf(debug_file_ptr, "\tintersection points %d, %d, %d, %d\n", c1a, c1b, c2a, c2b);
    if (c1a == -1 && c1b == -1) {
        if (c2a == -1 && c2b == -1)
            return int_cone_cone_rings(K1, K2, line_of(S1a), line_of(S1b), line_of(S2a), line_of(S2b), region);
        sys_error(INCONS_INT_PTS);
    }
    if (c1a == -1 || c1b == -1) {
        if ((c2a < 0) == (c2b < 0))
            sys_error(INCONS_INT_PTS);
        bool const t1a = c1a == -1, t2a = c2a == -1;
        straight const &t1 = line_of(t1a ? S1a : S1b), &t2 = line_of(t2a ? S2a : S2b);
        line_crossings const &Xt1 = t1a ? X1a : X1b, &Xt2 = t2a ? X2a : X2b;
        curve_surf_int *Y1 = (t1a ? X1b : X1a).x.list, *Y2 = (t2a ? X2b : X2a).x.list;
        if (Y2) {
            if (c1a > 0 || c1b > 0)
                sys_error(INCONS_INT_PTS);
            // The cones change places so that the crossed line belongs to the first. That reverses
            // the cross product of the normals, and negating K1 restores it.
            cone const n1 = -K1;
            return int_cone_cone_figure_eight(K2, n1, t2, t1, Y2, region);
        }
        if (Y1)
            return int_cone_cone_figure_eight(K1, K2, t1, t2, Y1, region);
        position const &P = Xt1.x.list->point, &Pb = Xt2.x.list->point;
        // With no other crossing the cones meet in one point, taken halfway between the two
        // computed tangencies.
        surf_surf_int *r = new surf_surf_int(P + 0.5 * (Pb - P), nullptr);
        int32_t const a = hollow_code(K2), b = hollow_code(K1);
        point_codes(r, a, b);
        r->int_kind = a == b ? int_antitangent : int_tangent;
        return r;
    }
    int const s1 = c1a + c1b, s2 = c2a + c2b;
    if (s1 == 0 && s2 == 0)
        return int_cone_cone_hyperbola(K1, K2, region);
    if (s2 == 0)
        return int_cone_cone_double_rings(K1, K2, X1a.x.list, X1b.x.list, region);
    if (s1 == 0) {
        cone const n1 = -K1;
        return int_cone_cone_double_rings(K2, n1, X2a.x.list, X2b.x.list, region);
    }
    if ((c1a && c1b) || (c2a && c2b))
        sys_error(INCONS_INT_PTS);
    return int_cone_cone_saddle(K1, K2, c1a ? X1a.x.list : X1b.x.list, c2a ? X2a.x.list : X2b.x.list, region);
}
