// The special points of a torus pair that lead the solvers to every curve: where the spines have
// common normals, touch or cross, where the axis and spine of a torus the solver does not
// parametrise meet the other torus, and the apexes of degenerate tori; with the seeding
// functions that intersect circles through such points with the other torus.

#include <math.h>
#include <string.h>

#include <memory>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/cone_pair_owners.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/poly_zero.h"
#include "kernel/numeric/rat_poly_vec.h"

namespace {

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void say(unsigned level, char const *text) {
    if (at_level(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

void say_pos(unsigned level, position const &p) {
    if (at_level(level))
        p.debug(debug_file_ptr);
}

box const &whole_box() {
    box const &b = NULL_REF;
    return b;
}

// The marching path parametrises one torus, the base, and the circles it seeds with lie on that
// one.
torus const &base_of(SSI &ssi, torus const &t1, torus const &t2) { return ssi.reversed() ? t2 : t1; }

// The used spine points of the marching path.
struct used_points {
    // pts is owned here but passed on by reference, and torus_circle_crossings may replace it with
    // a larger array. A copy would free it twice, hence the deleted copy operations.
    position *pts = nullptr;
    int count = 0;
    int capacity = 0;
    used_points() = default;
    used_points(used_points const &) = delete;
    used_points &operator=(used_points const &) = delete;
    ~used_points() { delete[] pts; }
};

void make_region_point(dc_region *region, position const &P, dc_point_type type) {
    dc_point *pt = region->make_point(P, NULL_REF, NULL_REF, type);
    if (!pt)
        return;
    if (at_level(30)) {
        obri_fprintf(debug_file_ptr, " ");
        debug_pointer(pt, debug_file_ptr);
    }
    region->add_branches_of(pt);
}

// Completeness 5 is the sign to abandon seeding; spine_points sets it for touching spines of equal
// tubes when one is a lemon. On the region path ssi is null and nothing counts as stopped.
bool stopped(SSI *ssi) { return ssi && ssi->completeness() == 5; }

// The two apexes of T.
void apexes(torus const &T, position out[2]) {
    double const d = T.apex_dist();
    out[0] = T.centre + d * T.normal;
    out[1] = T.centre - d * T.normal;
}

}  // namespace

ellipse tor_tor_spine(torus const &T) {
    return ellipse(T.centre, T.normal, T.major_radius * normalise(torus_start_dir(T.normal)), 1.0, 0.0);
}

// Finds the points of X from which a line at right angles to X also meets T's spine at right
// angles. g is the offset c from T's centre, flattened into the spine's plane, and the spine point
// lies R along g or against it. Being perpendicular to the tangent l then means |g| (c % l) = ±R D
// (g % l). Squaring removes the root and the sign, so F has roots for near and far spine points
// alike, and seed_spine_point tells them apart. The caller owns points.
int tor_tor_spine_normals(rat_poly_vec const &X, double lo, double hi, torus const &T, position *&points) {
    points = nullptr;
    polynomial const D = X.denominator();
    poly_vec const c = X.numerator() - poly_vec(T.centre) * D;
    poly_vec const g = c - poly_vec(vector(T.normal)) * (c % poly_vec(vector(T.normal)));
    poly_vec const l = X.deriv().numerator();
    polynomial const gl = g % l, cl = c % l;
    polynomial F = polynomial(T.major_radius * T.major_radius) * D * D * gl * gl - (g % g) * cl * cl;
    // Scaling by the largest coefficient keeps the zero finding independent of the size of the
    // tori. If all coefficients vanish there are no separate roots, and no points are given.
    double big = 0.0;
    for (int i = 0; i <= F.degree(); ++i)
        big = fmax(big, fabs(F[i]));
    if (big == 0.0)
        return 0;
    F /= big;
    poly_zero *zs = nullptr;
    int const n = F.zeros(lo, hi, resnor, zs);
    std::unique_ptr<poly_zero[]> held(zs);
    if (n <= 0)
        return 0;
    points = new position[n];
    for (int i = 0; i < n; ++i) {
        vector const v = X.eval(zs[i].param);
        points[i] = position(v.x(), v.y(), v.z());
    }
    return n;
}

HELP_POINT *tor_tor_hit_point(torus const &t1, torus const &t2, SSI &ssi, curve_surf_int const &hit) {
    // A hit found to be at an apex gives null, because tor_tor_special_points treats apexes in its
    // last step.
    position ap[2];
    if (t1.degenerate()) {
        apexes(t1, ap);
        if ((hit.point - ap[0]).len() < resabs || (hit.point - ap[1]).len() < resabs)
            return nullptr;
    } else if (t2.degenerate()) {
        apexes(t2, ap);
        if ((hit.point - ap[0]).len() < resabs || (hit.point - ap[1]).len() < resabs)
            return nullptr;
    }
    // The same tangent relation on both sides means the curve touches the torus without crossing
    // it, which selects the kind tor_tor_by_conic.
    bool const touch = (hit.low_rel == cur_surf_in_tangent && hit.high_rel == cur_surf_in_tangent) ||
                       (hit.low_rel == cur_surf_out_tangent && hit.high_rel == cur_surf_out_tangent);
    return tor_tor_add_point(ssi, touch ? tor_tor_by_conic : tor_tor_help, hit.point, nullptr, nullptr, 0);
}

curve_surf_int *torus_circle_crossings(torus const &base, surface const &other, position const &q,
                                       position const &p, position *&used, int &count, int &capacity, int latitude) {
    // The circle on base is either the latitude circle through p or the meridian circle about the
    // spine point q through p. The caller owns the hits, and used and capacity change when the
    // array grows.
    std::unique_ptr<curve> circle;
    if (latitude) {
        circle.reset(base.v_param_line(base.param(p).u));
        if (!circle)
            return nullptr;
    } else {
        // One spine point stands for one meridian circle, so a q met before is skipped. It is
        // stored before the tests below, so a q that gives no circle is not tried again either.
        for (int i = 0; i < count; ++i)
            if ((used[i] - q).len() < resabs)
                return nullptr;
        if (count == capacity) {
            position *bigger = new position[capacity + 10];
            for (int i = 0; i < count; ++i)
                bigger[i] = used[i];
            delete[] used;
            used = bigger;
            capacity += 10;
        }
        used[count++] = q;
        // n is the spine's tangent at q. It vanishes when q is the centre of base, and p equal to
        // q leaves no radius, so neither case has a circle.
        unit_vector const n = normalise(base.normal * normalise(q - base.centre));
        if (n.len() == 0.0 || (p - q).len() < resabs)
            return nullptr;
        circle.reset(new ellipse(q, n, p - q, 1.0, 0.0));
    }
    bool bounded = false;
    position from, to;
    if (!latitude && base.degenerate()) {
        double const d = base.apex_dist();
        position const ap = base.centre + d * base.normal, am = base.centre - d * base.normal;
        // Of a degenerate base just the arc between the apexes counts: below ap for a lemon,
        // beyond ap otherwise. x is 0 when the circle rises along the normal at ap. A rising lemon
        // arc must then end at ap, and a rising arc of the other kind must begin there; x 1
        // exchanges the two.
        int const x = (circle->point_direction(ap) % base.normal) < 0.0 ? 1 : 0;
        bounded = true;
        if (base.lemon() != x) {
            from = am;
            to = ap;
        } else {
            from = ap;
            to = am;
        }
    }
    curve_bounds bounds(*circle, bounded ? &from : nullptr, bounded ? &to : nullptr);
    return int_cur_sur(*circle, other, bounds, base.bound(whole_box()));
}

void tor_tor_circle_seeds(SSI &ssi, torus const &t1, torus const &t2, position const &q, position const &p,
                          position *&used, int &count, int &capacity, int latitude) {
    torus const &base = base_of(ssi, t1, t2);
    torus const &other = ssi.reversed() ? t1 : t2;
    crossings_owner hits(torus_circle_crossings(base, other, q, p, used, count, capacity, latitude));
    for (curve_surf_int const *h = hits.list; h; h = h->next)
        tor_tor_hit_point(t1, t2, ssi, *h);
}

curve_surf_int *tor_tor_outer_equator(torus const &T, torus const &S) {
    // The centres have to differ, because the circle starts at the point facing S.centre. Giving
    // P0 as both bounds puts the seam there.
    ellipse const E(T.centre, T.normal, (fabs(T.minor_radius) + T.major_radius) * normalise(S.centre - T.centre), 1.0,
                    0.0);
    position const P0 = E.eval_position(0.0);
    curve_bounds bounds(E, &P0, &P0);
    return int_cur_sur(E, S, bounds, S.bound(whole_box()));
}

// Covers equal tubes with perpendicular axes whose line of centres lies in both spine planes. It
// returns 0 before adding any point, so spine_points can go on with the general search.
int tor_tor_perp_equal(torus const &t1, torus const &t2, SSI &ssi) {
    if (fabs(t1.normal % t2.normal) >= resnor || fabs(fabs(t1.minor_radius) - fabs(t2.minor_radius)) >= resabs)
        return 0;
    double const r = fabs(t1.minor_radius);
    vector const d = t2.centre - t1.centre;
    double const D = d.len();
    // Concentric tori have no line of centres, and the common line of the two planes takes its
    // place.
    unit_vector w = D < resabs ? normalise(t1.normal * t2.normal) : normalise(d);
    if (fabs(t1.normal % w) >= resnor || fabs(t2.normal % w) >= resnor)
        return 0;
    double const R1 = t1.major_radius, R2 = t2.major_radius;
    auto point = [&](int kind, position const &P) { tor_tor_add_point(ssi, kind, P, nullptr, nullptr, 0); };
    // The spines meet between the centres. With R1 10, R2 6, r 2 and D 16, the first point is 8
    // from t1.centre, on t1's inner and t2's outer equator; the second is 12 from it, with the
    // equators exchanged.
    if (fabs(D - R1 - R2) < resabs) {
        if (t1.degenerate() && t2.degenerate()) {
            crossings_owner hits(tor_tor_outer_equator(t1, t2));
            for (curve_surf_int const *h = hits.list; h; h = h->next)
                point(tor_tor_help, h->point);
            return 1;
        }
        if (!t1.degenerate())
            point(tor_tor_terminator, t1.centre + (R1 - r) * w);
        if (!t2.degenerate())
            point(tor_tor_terminator, t2.centre - (R2 - r) * w);
        return 1;
    }
    torus const *pA = &t1, *pB = &t2;
    // The remaining case has D equal to the difference of the radii. A becomes the torus with the
    // larger spine, and w is turned to run from A to B.
    if (fabs(D - R1 + R2) >= resabs) {
        if (fabs(D + R1 - R2) >= resabs)
            return 0;
        pA = &t2;
        pB = &t1;
        w = -w;
    }
    torus const &A = *pA, &B = *pB;
    double const RA = A.major_radius, RB = B.major_radius;
    // e is the width of A's hole, 16 for RA 10 and r 2. With RB 8, D is 2 and B's far outer point
    // lies at 2 - 10 = -8 along w, just on the edge of the hole: an isolated point. A larger RB
    // cuts A there and a smaller one stays clear.
    double const e = 2.0 * (RA - r);
    if (D >= resabs) {
        if (e <= 2.0 * RB + resabs) {
            if (e <= 2.0 * RB - resabs) {
                crossings_owner hits(tor_tor_outer_equator(B, A));
                // Hits with parallel normals are contacts rather than crossings, and the
                // terminators are added separately below.
                for (curve_surf_int const *h = hits.list; h; h = h->next)
                    if ((A.point_normal(h->point) * B.point_normal(h->point)).len() > resnor)
                        point(tor_tor_help, h->point);
            } else {
                point(tor_tor_isolated, A.centre - (RA - r) * w);
            }
        }
    } else {
        if (!A.degenerate())
            point(tor_tor_terminator, A.centre - (RA - r) * w);
        point(tor_tor_terminator, A.centre - (RA + r) * w);
    }
    if (!B.degenerate())
        point(tor_tor_terminator, A.centre + (RA - r) * w);
    point(tor_tor_terminator, A.centre + (RA + r) * w);
    return 1;
}

void tor_tor_coplanar_points(torus const &t1, torus const &t2, SSI &ssi) {
    // L is the distance at which the outer equators touch. For radii 10 and 3 against 6 and 1 it
    // is 20, and the contact is 13 from t1.centre.
    double const L = t1.major_radius + fabs(t1.minor_radius) + t2.major_radius + fabs(t2.minor_radius);
    vector const d = t2.centre - t1.centre;
    double const D = d.len();
    if (D > L + resabs)
        return;
    if (D > L - resabs) {
        tor_tor_add_point(ssi, tor_tor_isolated, t1.centre + (t1.major_radius + fabs(t1.minor_radius)) * normalise(d),
                          nullptr, nullptr, 0);
        return;
    }
    bool const first = fabs(t1.minor_radius) >= fabs(t2.minor_radius);
    torus const &T = first ? t1 : t2, &S = first ? t2 : t1;
    crossings_owner hits(tor_tor_outer_equator(T, S));
    for (curve_surf_int const *h = hits.list; h; h = h->next) {
        // A crossing of the equator is a plain help point. Touching S from inside marks a
        // terminator, touching it from outside an isolated point.
        int kind = tor_tor_help;
        if (h->low_rel == cur_surf_in_tangent && h->high_rel == cur_surf_in_tangent)
            kind = tor_tor_terminator;
        else if (h->low_rel == cur_surf_out_tangent && h->high_rel == cur_surf_out_tangent)
            kind = tor_tor_isolated;
        tor_tor_add_point(ssi, kind, h->point, nullptr, nullptr, 0);
    }
}

namespace {

// The spine points: the common normals of the spines (axes not parallel) or the points of the
// parallel configurations. Returns 1 when the caller is to stop (the pair was handed on).
int spine_points(torus const &t1, torus const &t2, dc_region *region, SSI *ssi, position *&pts, int &npts) {
    pts = nullptr;
    npts = 0;
    unit_vector const &a1 = t1.normal, &a2 = t2.normal;
    double const R1 = t1.major_radius, R2 = t2.major_radius;
    double const Rmax = fmax(fmax(fabs(R1), fabs(R2)), resabs);
    bool const lemons = t1.lemon() || t2.lemon();
    bool const same_r = fabs(fabs(t1.minor_radius) - fabs(t2.minor_radius)) < resabs;
    // The limit on the tilt tightens as the spines grow: for Rmax 100 it is resabs / 100, the tilt
    // that moves the larger rim by about resabs. The floor on Rmax prevents division by zero.
    if ((a1 * a2).len() >= resabs / Rmax) {
        if (ssi && tor_tor_perp_equal(t1, t2, *ssi))
            return 1;
        ellipse const S1 = tor_tor_spine(t1), S2 = tor_tor_spine(t2);
        // w is the direction common to both spine planes, and t1.centre ± l are the points where
        // spine 1 runs along it. When one of these lies on spine 2, and the same holds the other
        // way round, the spines touch.
        unit_vector const w = normalise(a1 * a2);
        vector const l = R1 * (a1 * w), m = R2 * (a2 * w);
        position P1, P2;
        bool h1 = false, h2 = false;
        if (S2.test_point(t1.centre - l))
            P1 = t1.centre - l, h1 = true;
        else if (S2.test_point(t1.centre + l))
            P1 = t1.centre + l, h1 = true;
        if (S1.test_point(t2.centre - m))
            P2 = t2.centre - m, h2 = true;
        else if (S1.test_point(t2.centre + m))
            P2 = t2.centre + m, h2 = true;
        // Equal tubes about touching spines go to tor_tor_spine_touch as a whole, so the search
        // for normals is left out. On the marching path a lemon ends the seeding instead.
        if (h1 && h2 && same_r) {
            if (ssi && lemons) {
                ssi->set_completeness(5);
                ssi->set_safe_area(0);
                return 1;
            }
            tor_tor_spine_touch(interpolate(0.5, P1, P2), t1, t2, region, ssi);
            return 1;
        }
        // As t goes from -1 to 1 it covers half of spine 1. For h 1 that is from -B through -A to
        // +B, and for h -1 from +B through A back to -B.
        vector const B = S1.major_axis;
        vector const A = a1 * B;
        polynomial const D(1.0, 0.0, 1.0);
        // 2t B - (1 - t²) A over 1 + t².
        poly_vec const half(polynomial(-A.x(), 2 * B.x(), A.x()), polynomial(-A.y(), 2 * B.y(), A.y()),
                            polynomial(-A.z(), 2 * B.z(), A.z()));
        position *got[2] = {nullptr, nullptr};
        int n[2] = {0, 0};
        struct arrays {
            position **p;
            ~arrays() {
                delete[] p[0];
                delete[] p[1];
            }
        } hold{got};
        for (int k = 0; k < 2; ++k) {
            double const h = k == 0 ? 1.0 : -1.0;
            rat_poly_vec const X(poly_vec(t1.centre) * D + half * polynomial(h), D);
            n[k] = tor_tor_spine_normals(X, -1.0, 1.0, t2, got[k]);
            // The end of one half is the start of the other, so a root there is dropped here to be
            // counted once.
            if (n[k] > 0 && (got[k][n[k] - 1] - (t1.centre + h * B)).len() < resabs)
                --n[k];
        }
        npts = n[0] + n[1];
        if (npts > 0) {
            pts = new position[npts];
            for (int i = 0; i < n[0]; ++i)
                pts[i] = got[0][i];
            for (int i = 0; i < n[1]; ++i)
                pts[n[0] + i] = got[1][i];
        }
        return 0;
    }
    vector d = t2.centre - t1.centre;
    double const z = d % a1;
    // Without its part along the axis, d describes two circles seen along a1 with centres D apart.
    // z is kept to tell whether their planes coincide.
    d = d - z * a1;
    double const D = d.len();
    double const a = fabs(R1), b = fabs(R2);
    bool flag = false;
    if (at_level(30)) {
        FILE *fp = debug_file_ptr;
        obri_fprintf(fp, "Parallel normals:\n\tcentre distance ");
        debug_real(D, fp);
        obri_fprintf(fp, "\n\tradii ");
        debug_real(a, fp);
        obri_fprintf(fp, " and ");
        debug_real(b, fp);
        obri_fprintf(fp, "\n");
    }
    position extra[2];
    int nextra = 0;
    // Returns 1 when the touch settles the seeding. Once the planes coincide, flag also suppresses
    // the two points on the line of centres. With unequal tubes, an internal touch or the region
    // path goes on with 0.
    auto touch = [&](position const &P, bool internal) -> int {
        if (fabs(z) >= resabs) {
            say(30, "distinct planes\n");
            return 0;
        }
        say(30, "coincident planes\n");
        flag = true;
        if (fabs(fabs(t1.minor_radius) - fabs(t2.minor_radius)) <= resabs) {
            say(30, "same minor radii\n");
            if (ssi && lemons) {
                ssi->set_completeness(5);
                ssi->set_safe_area(0);
                return 1;
            }
            tor_tor_spine_touch(P, t1, t2, region, ssi);
            return 1;
        }
        say(30, "different minor radii\n");
        if (ssi && !internal) {
            tor_tor_coplanar_points(t1, t2, *ssi);
            return 1;
        }
        return 0;
    };
    if (D > a + b + resabs) {
        say(30, "no overlap\n");
        if (ssi && fabs(z) < resabs) {
            tor_tor_coplanar_points(t1, t2, *ssi);
            return 1;
        }
    } else if (D > a + b - resabs) {
        say(30, "external touch\n");
        if (D >= resabs && touch(t1.centre + (a / D) * d, false))
            return 1;
    } else if (D > fabs(a - b) + resabs) {
        say(30, "proper intersection\n");
        // x1 and x2 run from the centres to the common chord, and y is half its length. For a 13,
        // b 15 and D 14, k is -4, x1 5, x2 9 and y 12. fmax stops rounding from making the root's
        // argument negative.
        double const k = (a * a - b * b) / D;
        double const x1 = (k + D) / 2.0, x2 = (D - k) / 2.0;
        double const y = sqrt(fmax(a * a - x1 * x1, 0.0));
        position const H = t1.centre + (x1 / (x1 + x2)) * d;
        unit_vector const v = normalise(a1 * d);
        extra[nextra++] = H - y * v;
        extra[nextra++] = H + y * v;
    } else if (D > fabs(a - b) - resabs) {
        say(30, "internal touch\n");
        // The contact lies on the far side of the smaller circle. With R1 3, R2 10 and D 7 it is 3
        // from t1.centre, away from t2.
        vector dd = R1 < R2 ? -d : d;
        if (D >= resabs && touch(t1.centre + (a / D) * dd, true))
            return 1;
    } else {
        say(30, "proper containment\n");
    }
    // By symmetry, the two points of spine 1 on the line of centres have normals common with spine
    // 2. Concentric spines have no such line, hence the test on D.
    int const more = !flag && D >= resabs ? 2 : 0;
    npts = nextra + more;
    if (npts > 0) {
        pts = new position[npts];
        for (int i = 0; i < nextra; ++i)
            pts[i] = extra[i];
        if (more) {
            pts[nextra] = t1.centre - (a / D) * d;
            pts[nextra + 1] = t1.centre + (a / D) * d;
        }
    }
    return 0;
}

// The candidates of one spine point; returns 1 when seeding has to stop.
int seed_spine_point(torus const &t1, torus const &t2, position const &S, dc_region *region, SSI *ssi,
                     used_points &used) {
    ellipse const S1 = tor_tor_spine(t1), S2 = tor_tor_spine(t2);
    // v is the direction from t2's centre to S within the plane of spine 2, so the near and far
    // points of that spine lie at ±v. For S on t2's axis all of them are equally far, and the one
    // perpendicular to T1 is taken, as the test on k demands.
    vector v = S - t2.centre;
    v = v - (v % t2.normal) * t2.normal;
    unit_vector const T1 = S1.point_direction(S);
    if (v.len() < resabs)
        v = T1 * t2.normal;
    if (v.len() < resabs) {
        say(30, "\tspine through centre, perpendicular to plane\n");
        return 0;
    }
    v = normalise(v) * t2.major_radius;
    position const Qs[2] = {t2.centre + v, t2.centre - v};
    for (position const &Q : Qs) {
        say(30, "\t\t");
        say_pos(30, Q);
        unit_vector const T2 = S2.point_direction(Q);
        vector k = S - Q;
        if (at_level(35)) {
            FILE *fp = debug_file_ptr;
            obri_fprintf(fp, "Spine1 direction ");
            T1.debug(fp);
            obri_fprintf(fp, "\nSpine2 direction ");
            T2.debug(fp);
            obri_fprintf(fp, "\nCnorm ");
            k.debug(fp);
            obri_fprintf(fp, ", dot products ");
            debug_real(k % T1, fp);
            obri_fprintf(fp, ", ");
            debug_real(k % T2, fp);
            obri_fprintf(fp, "\n");
        }
        // This test sorts out the roots of the squared equation, which can belong to either Q. The
        // product with T2 needs no test, because Q was chosen radially.
        if (fabs(k % T1) >= resabs) {
            say(30, " no good\n");
            continue;
        }
        say(30, " OK:");
        // Where the spines meet, k has no direction. The common perpendicular of the tangents
        // replaces it, or a start direction about T1 when the tangents are parallel too.
        if (k.len() < resabs) {
            k = T1 * T2;
            if (k.len() < resnor)
                k = torus_start_dir(T1);
        }
        unit_vector const kn = normalise(k);
        double const r1 = t1.minor_radius, r2 = t2.minor_radius;
        // Each tube has two points on the common normal. With S and Q 5 apart and radii 3 and 2, S
        // - 3 kn and Q + 2 kn coincide, which is a contact of the tubes.
        position const P[4] = {S + r1 * kn, S - r1 * kn, Q + r2 * kn, Q - r2 * kn};
        dc_point_type type[4] = {dc_split1, dc_split1, dc_split2, dc_split2};
        // Part of the tube of a degenerate torus is not on its surface; points there, or on the
        // axis, get dc_none.
        for (int i = 0; i < 4; ++i) {
            torus const &T = i < 2 ? t1 : t2;
            if (T.degenerate() && (!T.test_point(P[i]) || ((P[i] - T.centre) * T.normal).len() < resabs))
                type[i] = dc_none;
        }
        // A point shared by both tubes is turned into a single dc_term, so that it does not count
        // as a split of each torus.
        for (int i = 0; i < 2; ++i) {
            if (type[i] == dc_none)
                continue;
            for (int j = 2; j < 4; ++j) {
                if (type[j] != dc_none && (P[i] - P[j]).len() < resabs) {
                    type[i] = dc_term;
                    type[j] = dc_none;
                    break;
                }
            }
        }
        for (int i = 0; i < 4; ++i) {
            if (region) {
                make_region_point(region, P[i], type[i]);
                continue;
            }
            // Marching goes on with points of the base alone. A contact is added directly, while
            // another point gives the meridian circle about its own spine point, S or Q.
            bool const on_base = ssi->reversed() ? i >= 2 : i < 2;
            if (!on_base || type[i] == dc_none)
                continue;
            if (type[i] == dc_term)
                tor_tor_add_point(*ssi, tor_tor_by_conic, P[i], nullptr, nullptr, 0);
            else
                tor_tor_circle_seeds(*ssi, t1, t2, i < 2 ? S : Q, P[i], used.pts, used.count, used.capacity, 0);
            if (stopped(ssi))
                return 1;
        }
    }
    say(30, "\n");
    return 0;
}

}  // namespace

// With region the points are entered there, with ssi they become help points; region has to be
// valid when ssi is null. The caller owns the returned list, which holds the intersections at
// apexes. Null can also mean that the pair was settled or the seeding stopped before that step.
surf_surf_int *tor_tor_special_points(torus const &t1, torus const &t2, dc_region *region, SSI *ssi) {
    if (perp_circle_tangency(t1, t2, region, ssi))
        return nullptr;
    bool deg[2] = {t1.degenerate() != 0, t2.degenerate() != 0};
    torus const *tori[2] = {&t1, &t2};
    position *spts = nullptr;
    int nspts = 0;
    int const stop = spine_points(t1, t2, region, ssi, spts, nspts);
    std::unique_ptr<position[]> held(spts);
    if (stop)
        return nullptr;
    if (at_level(30))
        obri_fprintf(debug_file_ptr, "%d common normals between spines\n", nspts);
    used_points used;
    if (ssi) {
        used.pts = new position[12];
        used.capacity = 12;
    }
    for (int i = 0; i < nspts; ++i)
        if (seed_spine_point(t1, t2, spts[i], region, ssi, used))
            return nullptr;
    for (int k = 0; k < 2; ++k) {
        if (at_level(30))
            obri_fprintf(debug_file_ptr, "Torus %d is ", k + 1);
        bool const param = ssi ? (ssi->reversed() ? k == 1 : k == 0) : region->setup->used(k);
        if (param) {
            say(30, "parametrised\n");
            continue;
        }
        say(30, "not parametrised\n");
        torus const &T = *tori[k], &O = *tori[1 - k];
        straight const axis(T.centre, T.normal, 1.0);
        curve_bounds ab(axis, nullptr, nullptr);
        crossings_owner hits(int_cur_sur(axis, O, ab, NULL_REF));
        if (!T.degenerate()) {
            ellipse const spine = tor_tor_spine(T);
            curve_bounds sb(spine, nullptr, nullptr);
            curve_surf_int *more = int_cur_sur(spine, O, sb, NULL_REF);
            // Both sets of hits are joined into one list so that a single owner frees them.
            if (!hits.list) {
                hits.list = more;
            } else {
                curve_surf_int *last = hits.list;
                while (last->next)
                    last = last->next;
                last->next = more;
            }
        }
        say(30, "\tnew splits:");
        for (curve_surf_int const *h = hits.list; h; h = h->next) {
            if (region) {
                make_region_point(region, h->point, k == 0 ? dc_split2 : dc_split1);
                continue;
            }
            // The hit lies on the base. G has the same v at mid u, so the direction from the
            // centre to G leads to the spine point of that meridian; a negative major radius puts
            // it on the opposite side.
            torus const &base = base_of(*ssi, t1, t2);
            par_box const pr = base.param_range();
            double const um = pr.u_range().finite() ? pr.u_range().mid_pt() : 0.0;
            position const G = base.eval_position(par_pos(um, base.param(h->point).v));
            position const sp = base.centre + base.major_radius * normalise(G - base.centre);
            tor_tor_circle_seeds(*ssi, t1, t2, sp, h->point, used.pts, used.count, used.capacity, 0);
            if (stopped(ssi))
                return nullptr;
        }
        say(30, "\n");
    }
    if (ssi) {
        torus const &base = base_of(*ssi, t1, t2);
        par_box const pr = base.param_range();
        double const um = pr.u_range().finite() ? pr.u_range().mid_pt() : 0.0;
        double const vm = pr.v_range().finite() ? pr.v_range().mid_pt() : 0.0;
        position const G = base.eval_position(par_pos(um, vm));
        // If no spine point has been used, one meridian circle at mid range still gives a cut
        // across the base. This test has to follow the steps above, which fill used. The latitude
        // circle after it ignores its q argument.
        if (used.count == 0)
            tor_tor_circle_seeds(*ssi, t1, t2, base.centre + base.major_radius * normalise(G - base.centre), G,
                                 used.pts, used.count, used.capacity, 0);
        if (stopped(ssi))
            return nullptr;
        tor_tor_circle_seeds(*ssi, t1, t2, G, G, used.pts, used.count, used.capacity, 1);
        if (stopped(ssi))
            return nullptr;
    }
    say(30, "Find apex intersections\n");
    surf_surf_list_owner apex{nullptr};
    for (int k = 0; k < 2; ++k) {
        int const o = 1 - k;
        if (!deg[k]) {
            if (at_level(30))
                obri_fprintf(debug_file_ptr, "\ttorus%d has no apices:\n", k + 1);
            continue;
        }
        if (at_level(30))
            obri_fprintf(debug_file_ptr, "\ttorus%d has apices:\n", k + 1);
        position mine[2], theirs[2];
        apexes(*tori[k], mine);
        apexes(*tori[o], theirs);
        for (position const &p : mine) {
            say(30, "\t\t");
            say_pos(30, p);
            if (deg[o] && ((p - theirs[0]).len() < resabs || (p - theirs[1]).len() < resabs)) {
                if (at_level(30))
                    obri_fprintf(debug_file_ptr, " same as apex %d of torus%d\n", (p - theirs[0]).len() < resabs ? 1 : 2,
                                 o + 1);
                continue;
            }
            if (!tori[o]->test_point(p)) {
                if (at_level(30))
                    obri_fprintf(debug_file_ptr, " not on torus%d\n", o + 1);
                continue;
            }
            if (at_level(30))
                obri_fprintf(debug_file_ptr, " on torus%d\n", o + 1);
            surf_surf_int *got = tor_tor_apex_int(region, t1, t2, p, ssi);
            while (got) {
                surf_surf_int *r = got;
                got = r->next;
                r->next = apex.list;
                apex.list = r;
            }
        }
        // Clearing deg[k] makes a shared apex count once: torus 1 skips it while deg[1] is set,
        // and torus 2 then finds deg[0] cleared and takes it.
        deg[k] = false;
    }
    return apex.release();
}
