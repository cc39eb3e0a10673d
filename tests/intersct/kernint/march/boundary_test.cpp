/*
 * Puts zeros of a function on the edges of a bounded surface patch and checks how each one is
 * filed: as a help, isolated, entry or exit point, a terminator, or a coincident curve. Some tests
 * hand one root to process_boundary_root with the signs on either side of it; the others pass a
 * whole edge to process_boundary, which has to find the zeros itself. A pass through a case table
 * builds its own function object, so the counts it reads start from nothing. On the sphere patches
 * u is the latitude and v the longitude, which lets positions be checked without relying on a
 * curve's own parameter.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "kernel/bounded/boundary.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "tests/intersct/kernint/march/height_fn.h"

namespace {
double const pi = 3.1415926535898;
// The latitude where height_fn is zero, well inside the patch range 0.1 to 1.3, so its zero line
// meets the two v sides and neither u side.
double const lat = pi / 6;

using Boundary = CrossingsTest;

int count(HELP_POINT *h) {
    int n = 0;
    for (; h; h = h->next())
        ++n;
    return n;
}

int count(TERMINATOR *t) {
    int n = 0;
    for (; t; t = t->next())
        ++n;
    return n;
}

// The geometric boundary along u = u0.
GEOMETRIC_BOUNDARY *boundary_at_u(BOUNDED_SURFACE &bs, double u0) {
    for (int i = 0; i < bs.number_of_geometric_boundaries(); ++i) {
        GEOMETRIC_BOUNDARY *b = bs.geometric_boundary(i);
        // Both ends must have u = u0. A side of constant v can touch u0 at one corner, and testing
        // one end alone would accept it.
        if (b && fabs(b->uv0().u - u0) < 1e-12 && fabs(b->uv1().u - u0) < 1e-12)
            return b;
    }
    return nullptr;
}

// Equals v on the unit sphere for v within (-pi, pi]. The values compared, such as -1, 0.3 and
// 1.5, lie away from the jump at pi.
double longitude(position const &p) { return atan2(p.y(), p.x()); }

}  // namespace

TEST_F(Boundary, ZeroKindsOnABoundary) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    struct Case {
        char const *what;
        // Signs of the function on either side of the root, with 0 for a side not known. A rise
        // from before to after means entry and a fall means exit, so one known side can be enough:
        // (-1, 0) rises and (0, -1) falls. With no change, a positive sign gives a help point and
        // anything else an isolated point.
        int before, after;
        int help, isolated, entry, exit;
    } const cases[] = {
        {"sign kept, positive", 1, 1, 1, 0, 0, 0}, {"sign kept, not positive", -1, -1, 0, 1, 0, 0},
        {"no side known", 0, 0, 0, 1, 0, 0},       {"into the surface", -1, 1, 0, 0, 1, 0},
        {"out of the surface", 1, -1, 0, 0, 0, 1}, {"before inwards only", -1, 0, 0, 0, 1, 0},
        {"after inwards only", 0, 1, 0, 0, 1, 0},  {"after outwards only", 0, -1, 0, 0, 0, 1},
    };
    for (Case const &c : cases) {
        height_fn f(p.bs.get());
        SURF_FVAL &v = f.surf_fval();
        // A little off the zero set, so that a help point is placed at the near point.
        double const u = c.help ? lat + 1e-3 : lat;
        ASSERT_TRUE(v.overwrite_svec(par_pos(u, -1.0)));
        // v refers to an object reached through f, so the root is passed as a separate copy. It is
        // declared after f and is therefore destroyed before it.
        std::unique_ptr<FVAL_2V> keep(v.copy());
        HELP_POINT *h = f.process_boundary_root(static_cast<SURF_FVAL &>(*keep), c.before, c.after, 0);
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(count(f.help_points()), c.help) << c.what;
        EXPECT_EQ(count(f.isolated_points()), c.isolated) << c.what;
        EXPECT_EQ(count(f.entry_points()), c.entry) << c.what;
        EXPECT_EQ(count(f.exit_points()), c.exit) << c.what;
        if (c.help) {
            EXPECT_TRUE(h->fval()->zero()) << c.what;
            // Help points hold normalised parameters, so they are mapped back before comparing.
            // The root was given 1e-3 off the zero line, a thousand times this tolerance, so the
            // point must really have been moved onto it.
            EXPECT_NEAR(f.map_norm_to_surf(h->uv()).u, lat, 1e-6) << c.what;
        }
    }
}

TEST_F(Boundary, FlatZeroIsATerminatorOrAnIsolatedPoint) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    double const u0 = 0.5, v0 = -1.0;
    struct Case {
        char const *what;
        bool bowl;
        int terminators, isolated;
    } const cases[] = {{"saddle", false, 1, 0}, {"bowl", true, 0, 1}};
    for (Case const &c : cases) {
        bool const bowl = c.bowl;
        // The lambda returns f and fills d with f_u, f_v, f_uu, f_uv, f_vv in that order; the
        // other closed forms here use the same layout.
        closed_fn f(p.bs.get(), [=](double u, double v, double *d) {
            double a = u - u0, b = v - v0;
            // At (u0, v0) both first derivatives are zero, so only the second ones tell the shapes
            // apart. f_uu f_vv - f_uv^2 is 4 for the bowl, whose zero is a single point, and -1
            // for the saddle, where two zero lines cross.
            if (bowl) {
                d[0] = 2 * a, d[1] = 2 * b, d[2] = 2, d[3] = 0, d[4] = 2;
                return a * a + b * b;
            }
            d[0] = b, d[1] = a, d[2] = 0, d[3] = 1, d[4] = 0;
            return a * b;
        });
        SURF_FVAL &v = f.surf_fval();
        ASSERT_TRUE(v.overwrite_svec(par_pos(u0, v0)));
        std::unique_ptr<FVAL_2V> keep(v.copy());
        ASSERT_TRUE(keep->flat()) << c.what;
        // The signs 1, -1 would make an ordinary root an exit; a flat one must be classified by
        // its shape instead.
        EXPECT_NE(f.process_boundary_root(static_cast<SURF_FVAL &>(*keep), 1, -1, 0), nullptr) << c.what;
        EXPECT_EQ(count(f.terminators()), c.terminators) << c.what;
        EXPECT_EQ(count(f.isolated_points()), c.isolated) << c.what;
        EXPECT_EQ(count(f.entry_points()) + count(f.exit_points()), 0) << c.what;
    }
}

TEST_F(Boundary, CoincidentRegionEndingMidPieceIsAPointRoot) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    // Along u = 0.1, f = g(v) vanishes for v below 0.2 only.
    closed_fn f(p.bs.get(), [](double u, double v, double *d) {
        // The cube makes the value and its first two derivatives join without a jump at v = 0.2.
        // At v = 0.3, w is 0.1 and f on the edge is only 0.001.
        double w = v > 0.2 ? v - 0.2 : 0.0;
        d[0] = 1, d[1] = 3 * w * w, d[2] = 0, d[3] = 0, d[4] = 6 * w;
        return (u - 0.1) + w * w * w;
    });
    GEOMETRIC_BOUNDARY *b = boundary_at_u(*p.bs, 0.1);
    ASSERT_NE(b, nullptr);
    f.process_boundary(*b);
    // The zero stretch covers only part of the edge, from v = -1 to 0.2, so it must leave neither
    // a curve record nor a coincident start or end.
    EXPECT_EQ(f.results(), nullptr);
    EXPECT_EQ(f.coi_start(), nullptr);
    EXPECT_EQ(f.coi_end(), nullptr);
}

TEST_F(Boundary, WholeClosedCoincidentBoundary) {
    // v runs through a full turn, so the side u = 0.1 is a closed circle.
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-pi, pi)));
    struct Case {
        char const *what;
        int branch;  // 0 none, 1 one (a double zero of the cross derivative), 2 two
        int records;
    } const cases[] = {{"no branch point", 0, 1}, {"one branch point", 1, 1}, {"two branch points", 2, 2}};
    for (Case const &c : cases) {
        int const kind = c.branch;
        closed_fn f(p.bs.get(), [=](double u, double v, double *d) {
            double h = 1, h1 = 0, h2 = 0;
            if (kind == 1)
                h = 1 - cos(v - 0.3), h1 = sin(v - 0.3), h2 = cos(v - 0.3);
            else if (kind == 2)
                h = sin(v - 0.3), h1 = cos(v - 0.3), h2 = -sin(v - 0.3);
            // f = a h is zero all along the edge, where a = 0. There f_v is zero too and f_u
            // equals h, so the gradient vanishes just at the zeros of h, which are the branch
            // points: none for h = 1, v = 0.3 for 1 - cos, and 0.3 and 0.3 - pi for sin.
            double a = u - 0.1;
            d[0] = h, d[1] = a * h1, d[2] = 0, d[3] = h1, d[4] = a * h2;
            return a * h;
        });
        GEOMETRIC_BOUNDARY *b = boundary_at_u(*p.bs, 0.1);
        ASSERT_NE(b, nullptr);
        f.process_boundary(*b);
        ASSERT_EQ(record_count(f.results()), c.records) << c.what;
        ASSERT_NE(f.coi_start(), nullptr) << c.what;
        ASSERT_NE(f.coi_end(), nullptr) << c.what;
        surf_surf_int *r = f.results();
        ASSERT_NE(r->int_curve, nullptr) << c.what;
        // Every record lies on the boundary circle.
        for (surf_surf_int *s = r; s; s = s->next) {
            interval cr = s->int_curve->param_range();
            for (int i = 0; i <= 4; ++i) {
                position P = s->int_curve->eval_position(cr.start_pt() + cr.length() * i / 4);
                EXPECT_NEAR(P.z(), sin(0.1), 1e-9) << c.what;
            }
        }
        if (c.branch == 0) {
            EXPECT_EQ(r->start_term, nullptr) << c.what;
            EXPECT_EQ(f.coi_start(), f.coi_end()) << c.what;
            // The curve parameter is an angle: arc length on this circle, of radius cos(0.1),
            // would come to about 6.25 instead of 6.28.
            EXPECT_NEAR(r->int_curve->param_range().length(), 2 * pi, 1e-9) << c.what;
        } else if (c.branch == 1) {
            ASSERT_NE(r->start_term, nullptr) << c.what;
            // The curve is still one closed loop, but now it has to start and end at the branch
            // point, with a single term serving both ends.
            EXPECT_EQ(r->start_term, r->end_term) << c.what;
            EXPECT_NEAR(longitude(r->start_term->point), 0.3, 1e-6) << c.what;
            EXPECT_NEAR(r->int_curve->param_range().length(), 2 * pi, 1e-6) << c.what;
        } else {
            // Two curves between the two branch points, each starting where the other ends.
            surf_surf_int *q = r->next;
            ASSERT_NE(r->start_term, nullptr) << c.what;
            ASSERT_NE(r->end_term, nullptr) << c.what;
            EXPECT_NE(r->start_term, r->end_term) << c.what;
            // Either curve may run in either direction, so the two terms may match crosswise or
            // straight.
            EXPECT_TRUE((q->start_term == r->end_term && q->end_term == r->start_term) ||
                        (q->start_term == r->start_term && q->end_term == r->end_term))
                << c.what;
            EXPECT_NEAR(r->int_curve->param_range().length() + q->int_curve->param_range().length(), 2 * pi, 1e-6)
                << c.what;
        }
    }
}

TEST_F(Boundary, CoincidentCurvesBeforeTheFirstAndAfterTheLastBranchPoint) {
    // The edge is open here, and v = 0.3 is the one zero of sin(v - 0.3) between -1 and 1.5. The
    // curves should therefore cover -1 to 0.3 and 0.3 to 1.5.
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    closed_fn f(p.bs.get(), [](double u, double v, double *d) {
        double a = u - 0.1;
        d[0] = sin(v - 0.3), d[1] = a * cos(v - 0.3), d[2] = 0, d[3] = cos(v - 0.3), d[4] = -a * sin(v - 0.3);
        return a * sin(v - 0.3);
    });
    GEOMETRIC_BOUNDARY *b = boundary_at_u(*p.bs, 0.1);
    ASSERT_NE(b, nullptr);
    f.process_boundary(*b);
    ASSERT_EQ(record_count(f.results()), 2);
    ASSERT_NE(f.coi_start(), nullptr);
    ASSERT_NE(f.coi_end(), nullptr);
    ASSERT_NE(f.coi_start(), f.coi_end());
    // The boundary runs one way or the other: the first curve ends at the branch point, the
    // last starts there, and together they cover the boundary.
    auto span = [](surf_surf_int *r, double &lo, double &hi) {
        interval cr = r->int_curve->param_range();
        double a = longitude(r->int_curve->eval_position(cr.start_pt()));
        double e = longitude(r->int_curve->eval_position(cr.end_pt()));
        // Sorting the end longitudes drops the direction of the curve, which may differ from that
        // of the boundary.
        lo = fmin(a, e);
        hi = fmax(a, e);
    };
    double lo1, hi1, lo2, hi2;
    span(f.coi_start()->obri_ssi(), lo1, hi1);
    span(f.coi_end()->obri_ssi(), lo2, hi2);
    double const b_start = longitude(p.sf->eval_position(b->uv0()));
    double const b_end = longitude(p.sf->eval_position(b->uv1()));
    // If the boundary runs upwards, b_start is -1 and the first curve spans -1 to 0.3. If it runs
    // downwards, b_start is 1.5 and the first curve spans 0.3 to 1.5, so low and high change
    // places.
    EXPECT_NEAR(b_start < b_end ? lo1 : hi1, b_start, 1e-9);
    EXPECT_NEAR(b_start < b_end ? hi1 : lo1, 0.3, 1e-6);
    EXPECT_NEAR(b_start < b_end ? lo2 : hi2, 0.3, 1e-6);
    EXPECT_NEAR(b_start < b_end ? hi2 : lo2, b_end, 1e-9);
    // The branch point is one term shared by both curves.
    surf_surf_int *r1 = f.coi_start()->obri_ssi(), *r2 = f.coi_end()->obri_ssi();
    // Takes the start term of r1 if r2 has it at either end, otherwise the end term of r1. When
    // nothing is shared the choice falls on that end term and the check against r2 fails; two null
    // starts are caught by the null check.
    surf_surf_term *shared = r1->start_term == r2->start_term || r1->start_term == r2->end_term ? r1->start_term
                                                                                                 : r1->end_term;
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared == r2->start_term || shared == r2->end_term);
    EXPECT_NEAR(longitude(shared->point), 0.3, 1e-6);
}

TEST_F(Boundary, FailedEvaluationEndsTheBoundarySilently) {
    owned_patch p(unit_sphere(), par_box(interval(0.1, 1.3), interval(-1.0, 1.5)));
    struct failing : height_fn {
        using height_fn::height_fn;
        int evaluate_surf_fval(SURF_FVAL &v) override {
            int ok = height_fn::evaluate_surf_fval(v);
            // The base evaluation still runs and fills v; just the returned status is turned into
            // failure for v above 0.5.
            return v.base().uv().v > 0.5 ? 0 : ok;
        }
    } f(p.bs.get());
    int help_before = 0;
    for (int i = 0; i < p.bs->number_of_geometric_boundaries(); ++i)
        f.process_boundary(*p.bs->geometric_boundary(i));
    // The crossing at v = -1 is found; the one at v = 1.5 lies where evaluation fails.
    EXPECT_EQ(count(f.entry_points()) + count(f.exit_points()), 1 + help_before);
}

namespace {
// The plane z = 0 over [0, 2] x [0, 1] as a spline whose u = 1 is a C0 knot (a triple knot of
// the cubic): x = u, y = v.
surface *kinked_plane() {
    // Seven control points of a cubic need 7 + 4 = 11 knots. The points are spaced 1/3 apart in x,
    // so each half is a straight cubic and x = u holds across the triple knot.
    double const ku[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    double const kv[] = {0, 0, 1, 1};
    position ctrl[14];
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 2; ++j)
            ctrl[i * 2 + j] = position(i / 3.0, j, 0);
    bs3_surface s = bs3_surface_from_ctrlpts(3, 0, 0, 0, 7, 1, 0, 0, 0, 2, ctrl, nullptr, 1e-9, 11, ku, 4, kv, 1e-9);
    // The definition records the knot as a discontinuity of the first derivative.
    struct kinked_def : exact_spl_sur {
        // The shape is flat and evenly parametrised across u = 1, so this entry, not a visible
        // kink, is what marks the line.
        explicit kinked_def(bs3_surface b) : exact_spl_sur(b) { u_disc_info.add_discontinuity(1.0, 1); }
    };
    return new spline(new kinked_def(s));
}
}  // namespace

TEST_F(Boundary, ZeroOnAFirstOrderInternalBoundaryGivesTwoPartners) {
    owned_patch p(kinked_plane(), par_box(interval(0, 2), interval(0, 1)));
    int nu = p.bs->number_of_internal_u_boundaries(1), nv = p.bs->number_of_internal_v_boundaries(1);
    ASSERT_EQ(nu + nv, 1);
    INTERNAL_BOUNDARY *b = nu ? p.bs->internal_u_boundary(0, 1) : p.bs->internal_v_boundary(0, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_NEAR(b->uv0().u, 1.0, 1e-12);
    // f = v - 0.5 crosses the internal boundary at (1, 0.5).
    closed_fn f(p.bs.get(), [](double, double v, double *d) {
        // f depends on v alone, so its zero line v = 0.5 runs straight across u = 1, leaving one
        // half of the patch and entering the other. That is why one exit and one entry are
        // expected.
        d[0] = 0, d[1] = 1, d[2] = d[3] = d[4] = 0;
        return v - 0.5;
    });
    f.process_boundary(*b);
    HELP_POINT *e = f.entry_points(), *x = f.exit_points();
    ASSERT_EQ(count(e), 1);
    ASSERT_EQ(count(x), 1);
    EXPECT_TRUE(HPT_partners(e, x));
    for (HELP_POINT *h : {e, x}) {
        par_pos uv = f.map_norm_to_surf(h->uv());
        EXPECT_NEAR(uv.u, 1.0, 1e-9);
        EXPECT_NEAR(uv.v, 0.5, 1e-9);
    }
    // The two lie on opposite sides of the internal boundary.
    SURF_FVAL &ve = *static_cast<SURF_FVAL *>(e->fval()), &vx = *static_cast<SURF_FVAL *>(x->fval());
    // Both points have the same uv, so their side flags are what separates them; the sum folds the
    // two flags into one number to compare.
    EXPECT_NE(ve.base().uside() * 2 + ve.base().vside(), vx.base().uside() * 2 + vx.base().vside());
}
