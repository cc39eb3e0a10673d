// The curve-surface intersector on cases with closed-form answers: crossings of a sphere and a
// plane, grazing crossings and their fuzzy ranges, touching, and the entry's arguments.

#include <math.h>

#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"

using namespace cusf_test;

namespace {

// The patches stop at 60 degrees of latitude either way, so on a sphere of radius 2 they reach z =
// 2 sin 60 = 1.732 and leave out the poles, where the longitudes run together in one point.
double const third = 3.1415926535897932 / 3;

// A sphere of radius 2 fitted within 1e-7, with u the longitude and v the latitude. The longitude
// covers a full turn whose seam lies on the negative y side, away from the points the tests
// expect.
struct sphere_fixture {
    spline sp;
    sphere_fixture() : sp(sphere_fit_bs(2.0, -HALF_PI_FULL, 3 * HALF_PI_FULL, -third, third, 1e-7)) {}
};

}  // namespace

TEST_F(CusfTest, LineThroughSphereCentreCrossesTwiceOutsideInOut) {
    sphere_fixture f;
    // Through the centre along x, and along an oblique direction within the patch.
    struct line_case {
        // The directions must keep both crossings within 60 degrees of latitude. The third is the
        // steepest: 0.7 / 1.237 = 0.566, about 34 degrees.
        unit_vector dir;
    } const cases[] = {{unit_vector(1, 0, 0)}, {normalise(vector(1, 1, 0.5))}, {normalise(vector(-1, 0.2, -0.7))}};
    for (auto const &c : cases) {
        straight line(position(0, 0, 0) - 3.0 * c.dir, c.dir);
        // Tolerance 0 stands for the default, and a grazing angle of 0 means that no crossing here
        // may be reported as fuzzy.
        auto recs = take(d3_cu_sf_int(line, interval(0.0, 6.0), f.sp, NULL_REF, 0.0, 0.0));
        ASSERT_EQ(recs.size(), 2u);
        // The line starts 3 before the centre and moves at unit speed, so radius 2 is met at 3 - 2
        // = 1 and 3 + 2 = 5.
        double const want[2] = {1.0, 5.0};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(recs[i].param, want[i], resabs);
            position const P = position(0, 0, 0) + (want[i] - 3.0) * c.dir;
            EXPECT_NEAR((recs[i].point - P).len(), 0.0, resabs);
            EXPECT_NEAR((recs[i].point - position(0, 0, 0)).len(), 2.0, resabs);
            EXPECT_EQ(recs[i].fuzzy, 0);
            // A sharp crossing carries an empty fuzzy range, with both ends equal to the parameter
            // itself. The comparison is therefore exact, not within a tolerance.
            EXPECT_EQ(recs[i].low, recs[i].param);
            EXPECT_EQ(recs[i].high, recs[i].param);
            // The foot's parameters give the point.
            EXPECT_NEAR((f.sp.eval_position(recs[i].uv) - P).len(), 0.0, 1e-5);
        }
        // The relations describe the curve just before and just after each root. Going in then out
        // also pins the orientation of the normal, which points away from the centre.
        EXPECT_EQ(recs[0].low_rel, cur_surf_outside);
        EXPECT_EQ(recs[0].high_rel, cur_surf_inside);
        EXPECT_EQ(recs[1].low_rel, cur_surf_inside);
        EXPECT_EQ(recs[1].high_rel, cur_surf_outside);
    }
}

// The same lines through the exact sphere of rational arcs: subdivision settles on patches
// whose normal cones shrink, and the two crossings are found.
TEST_F(CusfTest, LineThroughExactRationalSphereCrossesTwice) {
    // The argument order differs from the fitted sphere: latitudes come first and are u here,
    // longitudes are v. Swapping the pairs would still compile, and would build another patch.
    spline sp(sphere_patch_bs(2.0, -third, third, -HALF_PI_FULL, 3 * HALF_PI_FULL));
    struct line_case {
        unit_vector dir;
    } const cases[] = {{unit_vector(1, 0, 0)}, {normalise(vector(1, 1, 0.5))}, {normalise(vector(-1, 0.2, -0.7))}};
    for (auto const &c : cases) {
        straight line(position(0, 0, 0) - 3.0 * c.dir, c.dir);
        auto recs = take(d3_cu_sf_int(line, interval(0.0, 6.0), sp, NULL_REF, 0.0, 0.0));
        ASSERT_EQ(recs.size(), 2u);
        double const want[2] = {1.0, 5.0};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(recs[i].param, want[i], resabs);
            position const P = position(0, 0, 0) + (want[i] - 3.0) * c.dir;
            EXPECT_NEAR((recs[i].point - P).len(), 0.0, resabs);
            // This surface is the sphere itself and not a fit, so the foot is held to resabs where
            // the fitted sphere is allowed 1e-5.
            EXPECT_NEAR((sp.eval_position(recs[i].uv) - P).len(), 0.0, resabs);
        }
    }
}

namespace {

// The plane z = 0 bounded to x and y in [-5, 5].
struct wide_plane {
    plane pl;
    par_box box;
    wide_plane() : pl(position(0, 0, 0), unit_vector(0, 0, 1)) {
        // The plane's own u and v directions may run against x and y, so either corner can have
        // the larger parameter. The values are sorted below because an inverted interval does not
        // bound anything: the entry takes it as no box.
        par_pos a = pl.param(position(-5, -5, 0)), b = pl.param(position(5, 5, 0));
        box = par_box(interval(fmin(a.u, b.u), fmax(a.u, b.u)), interval(fmin(a.v, b.v), fmax(a.v, b.v)));
    }
};

// Through (0, 0, 0.5) at 30 degrees to the plane z = 0, reaching it at t = 1.
straight thirty_degrees() { return straight(position(-0.8660254037844386, 0, 0.5), unit_vector(0.8660254037844386, 0, -0.5)); }

}  // namespace

TEST_F(CusfTest, GrazingAngleDecidesWhichCrossingsAreFuzzy) {
    wide_plane wp;
    straight line = thirty_degrees();
    double const e = resabs;
    struct angle_case {
        double angle;
        double fuzzy_cos;  // the sine of the angle, exactly 0 for 0
        bool fuzzy;        // |T.N| = 0.5 against it
    } const cases[] = {
        {0.0, 0.0, false}, {0.5, 0.479425538604203, false}, {0.6, 0.564642473395035, true},
        {-1.0, -0.841470984807897, false}, {2.0, 0.909297426825682, true},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        {
            // This intersector is built just to read the threshold derived from the angle; it is
            // not run. The block ends its life before the entry is called with the same arguments.
            csi_case k(line, interval(0.0, 2.0), wp.pl, wp.box, resabs, c.angle);
            if (c.angle == 0.0) {
                // Exact zero matters, since any positive remainder would let a nearly tangent
                // crossing turn fuzzy when no angle was asked for.
                EXPECT_EQ(k.csi->fuzzy_cos(), 0.0);
            }
            EXPECT_NEAR(k.csi->fuzzy_cos(), c.fuzzy_cos, 1e-12);
        }
        auto recs = take(d3_cu_sf_int(line, interval(0.0, 2.0), wp.pl, wp.box, resabs, c.angle));
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_NEAR(recs[0].param, 1.0, resabs);
        // The line comes down from z = 0.5 against the normal (0, 0, 1), so it is outside before t
        // = 1 and inside after it.
        EXPECT_EQ(recs[0].low_rel, cur_surf_outside);
        EXPECT_EQ(recs[0].high_rel, cur_surf_inside);
        EXPECT_EQ(recs[0].fuzzy, c.fuzzy ? 1 : 0);
        if (c.fuzzy) {
            // f = 0.5 (1 - t): the crawls leave the band |f| < e within 2e of the surface.
            EXPECT_GE(recs[0].low, 1.0 - 4 * e - 1e-12);
            // At t = 1 - 2e the distance f is exactly e, the edge of the band, so the range must
            // reach at least that far. The limit of 4e corresponds to f = 2e. The slack of 1e-12
            // absorbs rounding near 1.
            EXPECT_LE(recs[0].low, 1.0 - 2 * e + 1e-12);
            EXPECT_GE(recs[0].high, 1.0 + 2 * e - 1e-12);
            EXPECT_LE(recs[0].high, 1.0 + 4 * e + 1e-12);
        } else {
            EXPECT_EQ(recs[0].low, recs[0].param);
            EXPECT_EQ(recs[0].high, recs[0].param);
        }
    }
}

// A reference run with every argument in range is compared with runs that each spoil or omit one
// argument. Equal results show that the entry fell back to its default for that argument alone.
TEST_F(CusfTest, ArgumentsOutOfRangeMeanTheDefaults) {
    sphere_fixture f;
    // The chord starts and ends more than 3 from the centre and passes close to it, giving two
    // clear crossings that small changes in tolerance cannot merge or lose.
    intcurve chord(bs3_curve_make_line(position(-3, 0.5, 0.2), position(3, -0.4, -0.3), 0.0, 1.0), 0.0);
    auto base = take(d3_cu_sf_int(chord, interval(0.0, 1.0), f.sp, f.sp.param_range(), resabs, 0.0));
    ASSERT_EQ(base.size(), 2u);
    par_box const full = f.sp.param_range();
    // The u interval ends before it starts, while v stays valid, so one bad direction has to be
    // enough to drop the limits.
    par_box const flipped_u(interval(full.u_range().end_pt(), full.u_range().start_pt()), full.v_range());
    struct arg_case {
        char const *name;
        interval range;
        // A null reference cannot be stored in the table, so this flag and box_given say when one
        // is to be passed. The interval or box beside a false flag is not used.
        bool range_given;
        par_box box;
        bool box_given;
        double tol;
    } const cases[] = {
        {"tolerance 0", interval(0.0, 1.0), true, full, true, 0.0},
        {"negative tolerance", interval(0.0, 1.0), true, full, true, -1.0},
        {"tolerance below resabs", interval(0.0, 1.0), true, full, true, 1e-9},
        {"no interval", interval(), false, full, true, resabs},
        {"inverted interval", interval(1.0, 0.0), true, full, true, resabs},
        {"no box", interval(0.0, 1.0), true, full, false, resabs},
        {"inverted box", interval(0.0, 1.0), true, flipped_u, true, resabs},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both arms the same reference type, so r refers to the table's interval or
        // is the null reference itself. Without it the choice could make a temporary copy, and the
        // entry would no longer see a missing argument.
        interval const &r = c.range_given ? c.range : static_cast<interval const &>(NULL_REF);
        par_box const &b = c.box_given ? c.box : static_cast<par_box const &>(NULL_REF);
        auto got = take(d3_cu_sf_int(chord, r, f.sp, b, c.tol, 0.0));
        ASSERT_EQ(got.size(), base.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].param, base[i].param, 1e-12);
            EXPECT_EQ(got[i].low_rel, base[i].low_rel);
            EXPECT_EQ(got[i].high_rel, base[i].high_rel);
        }
    }
}

// The line y = 2 meets the sphere of radius 2 at (0, 2, 0), in the middle of the patch. One record
// is wanted: two close crossings or none would both be wrong answers for a touch.
TEST_F(CusfTest, LineTouchingTheSphereIsOneOutTangentRecord) {
    sphere_fixture f;
    straight line(position(0, 2, 0), unit_vector(1, 0, 0));
    auto recs = take(d3_cu_sf_int(line, interval(-1.0, 1.0), f.sp, NULL_REF, resabs, 0.0));
    ASSERT_EQ(recs.size(), 1u);
    // The parameter of a touch is poorly fixed. The line leaves the sphere by about t^2 / 4, which
    // is still just 1e-6 at t = 2e-3, hence a bound far wider than for a crossing.
    EXPECT_NEAR(recs[0].param, 0.0, 2e-3);
    EXPECT_EQ(recs[0].low_rel, cur_surf_out_tangent);
    EXPECT_EQ(recs[0].high_rel, cur_surf_out_tangent);
}

TEST_F(CusfTest, BothFormsOfTheEntryAgree) {
    sphere_fixture f;
    // Both end points lie outside the sphere and the curve passes through its interior, so it
    // enters once and leaves once.
    intcurve cubic(cubic_bs(position(-3, 0.2, 0.1), position(-1, 1.5, -0.4), position(1, -1.5, 0.6), position(3, 0.3, 0.2)),
                   0.0);
    // Null range and null box ask for the whole curve and the whole surface, which is what the
    // shorter form means by leaving them out.
    auto general = take(d3_cu_sf_int(cubic, NULL_REF, f.sp, NULL_REF, resabs, 0.0));
    auto special = take(d3_cu_sf_int(cubic, f.sp, resabs, 0.0));
    ASSERT_EQ(general.size(), 2u);
    ASSERT_EQ(special.size(), general.size());
    for (size_t i = 0; i < general.size(); ++i) {
        // Both forms should run the same computation, so the parameters are compared for equality
        // and not within a tolerance.
        EXPECT_EQ(general[i].param, special[i].param);
        EXPECT_EQ(general[i].low_rel, special[i].low_rel);
        EXPECT_EQ(general[i].high_rel, special[i].high_rel);
        EXPECT_NEAR((general[i].point - position(0, 0, 0)).len(), 2.0, resabs);
    }
    // Records come in increasing order of the parameter; the comparisons by index in these tests
    // rely on it.
    EXPECT_LT(general[0].param, general[1].param);
}

TEST_F(CusfTest, PeriodicCurveRootsAreClassifiedWithinOnePeriod) {
    wide_plane wp;
    // The unit circle about (0, 0, 0.5) in the plane y = 0 meets z = 0 where sin t = -1/2.
    ellipse circle(position(0, 0, 0.5), unit_vector(0, -1, 0), vector(1, 0, 0), 1.0);
    // The circle's normal (0, -1, 0) and major axis (1, 0, 0) make it rise first, with z = 0.5 +
    // sin t. It starts at z = 0.5, above the plane.
    csi_case k(circle, interval(0.0, 2 * PI), wp.pl, wp.box);
    ASSERT_TRUE(k.bc->periodic());
    // Here the intersector is run directly, so its roots can be examined before they become
    // records.
    k.csi->intersect();
    ASSERT_EQ(k.count(), 2);
    double const want[2] = {7 * PI / 6, 11 * PI / 6};
    CSI_ROOT *r = k.csi->first_csi_root();
    for (int i = 0; i < 2; ++i, r = r->next_root()) {
        double t = r->cvec().t();
        // The sine is the same at both roots; the cosine tells them apart, being -0.866 at 7 PI /
        // 6 and 0.866 at 11 PI / 6. Comparing these and not t accepts a root shifted by a whole
        // period.
        EXPECT_NEAR(sin(t), -0.5, 1e-6);
        EXPECT_NEAR(cos(t), cos(want[i]), 1e-6);
        // The curve is above the plane up to the first root, below it between the two, and above
        // again after the second. The second root's leaving side must be judged before the period
        // ends, not by running on into the next one.
        EXPECT_EQ(r->entry_type(), i == 0 ? ROOT_POSITIVE : ROOT_NOT_POSITIVE);
        EXPECT_EQ(r->leave_type(), i == 0 ? ROOT_NOT_POSITIVE : ROOT_POSITIVE);
    }
}

// Without a box an unbounded analytic surface is met where the curve reaches it. Lines against
// the cylinder x^2 + y^2 = 4 and the plane z = 0.5: the touching line (x, 2, 0) meets the
// cylinder once at (0, 2, 0) from outside on both sides; (x, 1.9, 0) crosses at
// x = -+sqrt(4 - 1.9^2); a line lying on the cylinder is one coincident stretch.
TEST_F(CusfTest, UnboundedAnalyticSurfacesWithoutABox) {
    // The sine 0 and cosine 1 of the half angle make this cone a cylinder, and the length of the
    // major axis gives its radius, 2.
    cone cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    plane pl(position(0, 0, 0.5), unit_vector(0, 0, 1));
    double const x19 = sqrt(4.0 - 1.9 * 1.9);
    // Since the directions are unit vectors, parameters are distances from the root point. For the
    // plane, the line rises 0.5 at 45 degrees, so t = 0.5 * sqrt(2) = sqrt(0.5), going from below
    // the normal to above it.
    struct Case {
        char const *what;
        surface const *sf;
        position root;
        unit_vector dir;
        interval range;
        std::vector<record> expected;  // point, param, relations
    } const cases[] = {
        {"a line touching the cylinder", &cyl, position(0, 2, 0), unit_vector(1, 0, 0), interval(-1, 1),
         {{position(0, 2, 0), 0.0, {}, 0, 0, 0, cur_surf_out_tangent, cur_surf_out_tangent}}},
        {"a line touching the cylinder off its middle", &cyl, position(-0.3, 2, 0.7), unit_vector(1, 0, 0),
         interval(-1, 2), {{position(0, 2, 0.7), 0.3, {}, 0, 0, 0, cur_surf_out_tangent, cur_surf_out_tangent}}},
        {"a line crossing the cylinder twice", &cyl, position(0, 1.9, 0), unit_vector(1, 0, 0), interval(-1, 1),
         {{position(-x19, 1.9, 0), -x19, {}, 0, 0, 0, cur_surf_outside, cur_surf_inside},
          {position(x19, 1.9, 0), x19, {}, 0, 0, 0, cur_surf_inside, cur_surf_outside}}},
        {"a line on the cylinder", &cyl, position(2, 0, -1), unit_vector(0, 0, 1), interval(0, 2),
         {{position(2, 0, -1), 0.0, {}, 0, 0, 0, cur_surf_unknown, cur_surf_coincident},
          {position(2, 0, 1), 2.0, {}, 0, 0, 0, cur_surf_coincident, cur_surf_unknown}}},
        {"a line crossing the plane", &pl, position(1, 1, 0), normalise(vector(1, 0, 1)), interval(0, 2),
         {{position(1.5, 1, 0.5), sqrt(0.5), {}, 0, 0, 0, cur_surf_inside, cur_surf_outside}}},
    };
    for (Case const &c : cases) {
        straight line(c.root, c.dir);
        auto recs = take(d3_cu_sf_int(line, c.range, *c.sf, NULL_REF, resabs, 0.0));
        ASSERT_EQ(recs.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < recs.size(); ++i) {
            EXPECT_LT((recs[i].point - c.expected[i].point).len(), 1e-6) << c.what << " " << i;
            EXPECT_NEAR(recs[i].param, c.expected[i].param, 1e-6) << c.what << " " << i;
            // An expected cur_surf_unknown means that side is not checked. It is used for the
            // outer sides of the coincident stretch, where the curve's range ends.
            if (c.expected[i].low_rel != cur_surf_unknown) {
                EXPECT_EQ(recs[i].low_rel, c.expected[i].low_rel) << c.what << " " << i;
            }
            if (c.expected[i].high_rel != cur_surf_unknown) {
                EXPECT_EQ(recs[i].high_rel, c.expected[i].high_rel) << c.what << " " << i;
            }
        }
    }
}

// Without a range a straight is unbounded: it is met where it reaches the surface. Against
// the cylinder x^2 + y^2 = 4, touching it at (0, 2, h) along any direction in the tangent
// plane, or crossing it; across the plane z = 0.5; through the sphere of radius 2 (bounded, so
// the straight is limited to its box). The parameter scale and a root far along the straight
// change nothing.
TEST_F(CusfTest, UnboundedStraightsMeetAnalyticSurfaces) {
    cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
    plane const pl(position(0, 0, 0.5), unit_vector(0, 0, 1));
    sphere const sp(position(0, 0, 0), 2.0);
    // The roots of a t^2 + b t + c.
    auto roots = [](double a, double b, double c) {
        // With a > 0 this yields the smaller root first, matching the order of the records. The
        // discriminant must not be negative, which holds for the crossing cases that come here.
        double const q = sqrt(b * b - 4 * a * c);
        return std::vector<double>{(-b - q) / (2 * a), (-b + q) / (2 * a)};
    };
    struct Case {
        char const *what;
        surface const *sf;
        position root;
        vector dir;
        // Scales the parameter without moving the line: at scale 2.5 the same point is reached at
        // a parameter 2.5 times smaller.
        double scale;
        bool tangent;
    } const cases[] = {
        {"touching the cylinder across its axis", &cyl, position(-0.3, 2, 0.7), vector(1, 0, 0), 1.0, true},
        {"touching the cylinder, slanted", &cyl, position(-0.3, 2, 0.7), vector(1, 0, 0.8), 1.0, true},
        {"touching the cylinder, steep, scaled", &cyl, position(5, 2, -1), vector(-0.2, 0, 1), 2.5, true},
        {"touching the cylinder from a far root", &cyl, position(-1000, 2, 0.7), vector(1, 0, 0.01), 1.0, true},
        {"crossing the cylinder", &cyl, position(0, 1.9, 0), vector(1, 0, 0.3), 1.0, false},
        {"crossing the cylinder through its axis", &cyl, position(-7, 0.5, 3), vector(1, 0.1, -0.2), 0.5, false},
        {"crossing the plane", &pl, position(1, 1, 0), vector(1, 0, 1), 1.0, false},
        {"through the sphere", &sp, position(-0.3, 0.2, 0.7), vector(1, 0.3, 0.2), 1.0, false},
    };
    for (Case const &c : cases) {
        unit_vector const d = normalise(c.dir);
        straight const line(c.root, d, c.scale);
        // The point at parameter t is root + t D, so using D in the equations below gives roots
        // directly in the straight's own parameter.
        vector const D = c.scale * d;
        vector const Q = c.root - position(0, 0, 0);
        std::vector<double> want;
        if (c.sf == &pl) {
            want = {(0.5 - c.root.z()) / D.z()};
        } else if (c.sf == &sp) {
            // This is |Q + t D|^2 = 4 written out as a quadratic in t.
            want = roots(D % D, 2 * (Q % D), Q % Q - 4);
        } else {
            // The cylinder's axis is z, so z drops out and the quadratic uses x and y alone.
            double const a = D.x() * D.x() + D.y() * D.y(), b = 2 * (Q.x() * D.x() + Q.y() * D.y());
            double const k = Q.x() * Q.x() + Q.y() * Q.y() - 4;
            // For a touch the discriminant is zero in exact arithmetic, but rounding can make it
            // slightly negative and its root NaN. The double root is taken as -b / (2a) instead:
            // from x = -1000 with direction (1, 0, 0.01) it is about 1000.05.
            if (c.tangent)
                want = {-b / (2 * a)};
            else
                want = roots(a, b, k);
        }
        auto recs = take(d3_cu_sf_int(line, NULL_REF, *c.sf, NULL_REF, 0.0, 0.0));
        ASSERT_EQ(recs.size(), want.size()) << c.what;
        for (size_t i = 0; i < want.size(); ++i) {
            // Even the touching cases are held to 1e-9 here, and at parameters near 1000, so an
            // answer merely within the distance tolerance would not pass.
            EXPECT_NEAR(recs[i].param, want[i], 1e-9) << c.what;
            EXPECT_LT((recs[i].point - line.eval_position(recs[i].param)).len(), resabs) << c.what;
            EXPECT_TRUE(c.sf->test_point_tol(recs[i].point, resabs)) << c.what;
            if (c.tangent) {
                EXPECT_EQ(recs[i].low_rel, cur_surf_out_tangent) << c.what;
                EXPECT_EQ(recs[i].high_rel, cur_surf_out_tangent) << c.what;
            } else {
                // The cases meet their surfaces from different sides, so the check is just that a
                // crossing changes side.
                EXPECT_NE(recs[i].low_rel, recs[i].high_rel) << c.what;
            }
        }
    }
}
