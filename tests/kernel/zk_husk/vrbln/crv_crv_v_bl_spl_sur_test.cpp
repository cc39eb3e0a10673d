// The curve-curve variable-radius blend: its slices with and without a slicing curve on the
// fixture's two support lines (closed forms), the two-circle centre's rules, the ball
// iteration's start and failures, derivatives through the curve-curve calculator, the slice on
// a crossing curve through the registered intersection function, fixed width, and its record.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/crv_crv_v_bl_spl_sur.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/blend_kind_test_support.h"
#include "tests/kernel/zk_husk/vrbln/curve_pair_test_kind.h"

namespace {

using namespace splsur_test;
using entity_test::operation;

// Counts the solves a caller asks for: a retry would show as a second call.
using counting_crv_crv = counting_kind<crv_crv_v_bl_spl_sur>;

class CrvCrvBlend : public PlanePairBlendTest {
protected:
    // The fixture: the lines lc (default (1, t, 0)) on z = 0 and rc (default (0, t, 1)) on
    // x = 0, the defining curve (0.5, t, 0.5) over [0, 8], radius rad on both sides.
    counting_crv_crv *make(var_radius *rad, bool slicing, int convex = 0, curve *lc = nullptr, curve *rc = nullptr,
                           curve *spine = nullptr, interval const &vr = interval(0, 8)) {
        std::unique_ptr<curve> l(lc != nullptr ? lc : line_curve(position(1, 0, 0), vector(0, 1, 0)));
        std::unique_ptr<curve> r(rc != nullptr ? rc : line_curve(position(0, 0, 1), vector(0, 1, 0)));
        std::unique_ptr<curve> def(spine != nullptr ? spine : line_curve(position(0.5, 0, 0.5), vector(0, 1, 0)));
        counting_crv_crv *b = new counting_crv_crv(zplane, l.get(), xplane, r.get(), convex, def.get(), vr, rad,
                                                   nullptr, nullptr,
                                                   slicing ? line_curve(position(0.5, 0, 0.5), vector(0, 1, 0))
                                                           : nullptr);
        held.emplace_back(b);
        b->calibrate_radius(vr.start_pt(), vr.end_pt());
        return b;
    }
};

// Radius 1 and the fixture's lines: the circles about (1, v, 0) and (0, v, 1) in the plane
// y = v meet at (1, v, 1) and (0, v, 0); the concave blend takes the one farther along the
// left surface's normal, the convex the nearer. The ball between the lines is (1, v, 1).
TEST_F(CrvCrvBlend, SlicesOnTheFixture) {
    double const tiny = sqrt(0.5 + 1e-13);  // touching circles, m below resabs
    struct scase {
        char const *name;
        bool slicing;
        int convex;
        double r;
        int lines;  // 0 the fixture's; 1 the left line (0, t, 0): both candidates at one distance
        int ok;
        position centre;  // at v = 0, moved to v
    } const cases[] = {
        {"slicing curve, concave", true, 0, 1.0, 0, 1, position(1, 0, 1)},
        {"slicing curve, convex", true, 1, 1.0, 0, 1, position(0, 0, 0)},
        {"ball, concave", false, 0, 1.0, 0, 1, position(1, 0, 1)},
        {"slicing curve, contacts too far apart", true, 0, 0.5, 0, 0, position(0, 0, 0)},
        {"slicing curve, touching circles", true, 0, tiny, 0, 1, position(0.5, 0, 0.5)},
        {"equal distances, concave: the second", true, 0, 1.0, 1, 1, position(sqrt(0.75), 0, 0.5)},
        {"equal distances, convex: the second", true, 1, 1.0, 1, 1, position(sqrt(0.75), 0, 0.5)},
    };
    for (scase const &c : cases) {
        SCOPED_TRACE(c.name);
        counting_crv_crv *b = make(new var_rad_two_ends(c.r, c.r), c.slicing, c.convex,
                                   c.lines == 1 ? line_curve(position(0, 0, 0), vector(0, 1, 0)) : nullptr);
        for (double v : {0.0, 2.5, 7.0}) {
            SCOPED_TRACE(v);
            int const got = b->set_save_slice(v, 0, nullptr, 0, 0);
            v_bl_contacts &s = *b->slice();
            ASSERT_EQ(got, c.ok);
            if (!c.ok) {
                EXPECT_EQ(s.num_derivs, -1);
                continue;
            }
            EXPECT_EQ(s.num_derivs, 0);
            expect_at(s.off_pt, c.centre + vector(0, v, 0), 1e-6, "centre");
            expect_at(s.left_pt(), position(c.lines == 1 ? 0 : 1, v, 0), 1e-6, "left contact");
            expect_at(s.right_pt(), position(0, v, 1), 1e-6, "right contact");
            // The surface contacts at the curve contacts' feet; radii as the functions give them.
            expect_at(s.left_svec->P(), s.left_pt(), 1e-9, "left surface contact");
            expect_at(s.right_svec->P(), s.right_pt(), 1e-9, "right surface contact");
            EXPECT_EQ(s.left_rad, c.r);
            EXPECT_EQ(s.right_rad, c.r);
            // This kind sets no contact flags.
            EXPECT_EQ(s.left_set, 0);
            EXPECT_EQ(s.right_set, 0);
        }
    }
}

// The ball iteration fails where no ball touches both lines (radii 0.5, the lines sqrt 2
// apart); a failure with a guess is not retried without it.
TEST_F(CrvCrvBlend, AFailedBallIterationIsFinal) {
    counting_crv_crv *good = make(new var_rad_two_ends(1, 1), false);
    ASSERT_EQ(good->set_save_slice(3.0, 0, nullptr, 0, 0), 1);
    v_bl_contacts guess(good->slice());
    counting_crv_crv *b = make(new var_rad_two_ends(0.5, 0.5), false);
    struct fcase {
        char const *name;
        v_bl_contacts *guess;
    } const cases[] = {{"without a guess", nullptr}, {"with a guess", &guess}};
    for (fcase const &c : cases) {
        SCOPED_TRACE(c.name);
        b->calls = 0;
        EXPECT_EQ(b->set_save_slice(3.0, 0, c.guess, 0, 0), 0);
        EXPECT_EQ(b->calls, 1);
        EXPECT_EQ(b->slice()->num_derivs, -1);
    }
}

// Without a guess each curve contact starts at the middle of its bounded curve's range: on a
// circle crossing the slicing plane twice, the crossing reached is the one nearer the middle.
// With a guess the contact starts at the guess's parameter and reaches the other crossing.
TEST_F(CrvCrvBlend, CurveContactsStartAtTheMiddleOfTheirCurvesOrAtTheGuess) {
    // (1 + cos t, sin t, 0): the plane y = v crosses it at x = 1 -+ sqrt(1 - v^2).
    counting_crv_crv *b = make(new var_rad_two_ends(1.2, 1.2), true, 0,
                               new ellipse(position(1, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0));
    v_bl_contacts &s = *b->slice();
    interval const range = s.left_cvec->bcu()->range();
    ASSERT_TRUE(range.finite());
    double const mid = range.mid_pt();
    double const v = 0.3, w = sqrt(1 - v * v);
    // The crossing parameters nearest the middle and farthest from it.
    double const t1 = atan2(v, w), t2 = M_PI - t1;
    auto near_mid = [&](double t) {
        double d = fmod(fabs(t - mid), 2 * M_PI);
        return d > M_PI ? 2 * M_PI - d : d;
    };
    double const tn = near_mid(t1) < near_mid(t2) ? t1 : t2, tf = tn == t1 ? t2 : t1;
    ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
    expect_at(s.left_pt(), position(1 + cos(tn), v, 0), 1e-9, "from the middle");
    // A guess whose left curve contact sits at the other crossing.
    v_bl_contacts guess(&s);
    guess.left_cvec->overwrite(tf);
    b->set_save_slice(v + 0.01, 0, nullptr, 0, 0);
    ASSERT_EQ(b->set_save_slice(v, 0, &guess, 0, 0), 1);
    expect_at(s.left_pt(), position(1 + cos(tf), v, 0), 1e-9, "from the guess");
}

// The ball between the lines with radius r = 1 + v/8: centre (x, v, x), x = (1 + sqrt(2r^2 -
// 1))/2, the slice's derivatives from the curve-curve calculator.
TEST_F(CrvCrvBlend, BallSlicesWithAVaryingRadiusAndTheirDerivatives) {
    counting_crv_crv *b = make(new var_rad_two_ends(1, 2), false);
    for (double v : {0.0, 1.5, 6.0}) {
        SCOPED_TRACE(v);
        double const r = 1 + v / 8, q = sqrt(2 * r * r - 1), x = (1 + q) / 2, x1 = r * 0.125 / q;
        ASSERT_EQ(b->set_save_slice(v, 1, nullptr, 0, 0), 1);
        v_bl_contacts &s = *b->slice();
        expect_at(s.off_pt, position(x, v, x), 1e-6, "centre");
        ASSERT_GE(s.num_derivs, 1);
        expect_at(position(0, 0, 0) + s.off_pt_dv, position(x1, 1, x1), 1e-6, "centre rate");
    }
    ASSERT_EQ(b->set_save_slice(0.0, 1, nullptr, 0, 0), 1);
    expect_at(position(0, 0, 0) + b->slice()->off_pt_dv, position(0.125, 1, 0.125), 1e-9, "at v = 0");
    // The cache answers the same v, raising its level.
    int const calls = b->calls;
    ASSERT_EQ(b->set_save_slice(0.0, 3, nullptr, 0, 0), 1);
    EXPECT_EQ(b->slice()->num_derivs, 3);
    EXPECT_EQ(b->calls, calls + 1);
}

// The cubic (t - 1/2)^3 along dir from base over [0, 1]: stationary at t = 1/2.
intcurve *stationary_cubic(position const &base, vector const &dir) {
    position const pts[4] = {base - dir / 8, base + dir / 8, base - dir / 8, base + dir / 8};
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new intcurve(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, resabs, 8, knots, resnor), 0.0);
}

// Where the spine is stationary the slicing plane's normal vanishes and the start cannot be
// projected into the plane: it is the midpoint of the two offset estimates as they stand.
// From contacts already at their feet that start is the slice; from the middles of the curves
// nothing is raised (the plane no longer places the slice along the curves).
TEST_F(CrvCrvBlend, AVanishingPlaneNormalStartsFromTheUnprojectedEstimates) {
    counting_crv_crv *b = make(new var_rad_two_ends(1, 1), false, 0, nullptr, nullptr,
                               stationary_cubic(position(0.5, 2, 0.5), vector(0, 4, 0)), interval(0, 1));
    position Q;
    vector T;
    b->get_slicing_plane(0.5, &Q, &T);
    ASSERT_LT(T.len(), resnor);
    ASSERT_EQ(b->set_save_slice(0.3, 0, nullptr, 0, 0), 1);
    v_bl_contacts guess(b->slice());
    guess.left_cvec->overwrite(2.0);
    guess.right_cvec->overwrite(2.0);
    int got = -1;
    EXPECT_EQ(trapped([&] { got = b->set_save_slice(0.5, 0, &guess, 0, 0); }), 0);
    ASSERT_EQ(got, 1);
    expect_at(b->slice()->off_pt, position(1, 2, 1), 1e-12, "centre");
    ASSERT_EQ(b->set_save_slice(0.3, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(trapped([&] { b->set_save_slice(0.5, 0, nullptr, 0, 0); }), 0);
}

// A fixed-width blend takes its radii from the width and the angle between the faces' normals
// under the contacts (width sqrt 2 at right angles: radii 1), and gets no derivatives: its
// slices stay at level 0, with and without a slicing curve.
TEST_F(CrvCrvBlend, FixedWidthSlicesHaveNoDerivatives) {
    for (bool slicing : {true, false}) {
        SCOPED_TRACE(slicing);
        counting_crv_crv *b = make(new var_rad_fixed_width(sqrt(2.0)), slicing);
        ASSERT_TRUE(b->implicit_radius());
        ASSERT_EQ(b->set_save_slice(2.0, 2, nullptr, 0, 0), 1);
        EXPECT_EQ(b->slice()->num_derivs, 0);
        EXPECT_NEAR(b->slice()->left_rad, 1.0, 1e-12);
        EXPECT_NEAR(b->slice()->right_rad, 1.0, 1e-12);
        expect_at(b->slice()->off_pt, position(1, 2, 1), 1e-6, "centre");
    }
}

// ---- the slice on a crossing curve

int userdata_freed = 0;
struct counted_userdata : curve_curve_userdata {
    ~counted_userdata() override { ++userdata_freed; }
};
int intersections_asked = 0;

// Two records, the first at the crossing of the left support line at y = 2; each carries a
// counted user datum so that their release shows.
curve_curve_int *test_intersections(curve const &, curve const &, box const &region, double tol) {
    ++intersections_asked;
    EXPECT_TRUE(is_null_ref(region));
    EXPECT_EQ(tol, 0.0);
    curve_curve_int *second = new curve_curve_int(nullptr, position(1, 5, 0), 5, 5);
    second->user_data = new counted_userdata;
    curve_curve_int *first = new curve_curve_int(second, position(1, 2, 0), 2, 2);
    first->user_data = new counted_userdata;
    return first;
}

curve_curve_int *no_intersections(curve const &, curve const &, box const &, double) { return nullptr; }

TEST_F(CrvCrvBlend, TheSliceOnACrossingCurveComesThroughTheIntersectionFunction) {
    counting_crv_crv *b = make(new var_rad_two_ends(1, 2), false);
    std::unique_ptr<curve> cross(line_curve(position(1, 2, 0), vector(0, 0, 1)));
    struct ecase {
        char const *name;
        cur_cur_int_function f;
        bool found;
    } const cases[] = {
        {"no function installed", nullptr, false},
        {"a function that finds nothing", no_intersections, false},
        {"a function that finds the crossing", test_intersections, true},
    };
    for (ecase const &c : cases) {
        SCOPED_TRACE(c.name);
        cur_cur_int_function const before = set_cur_cur_int_cb(c.f);
        userdata_freed = intersections_asked = 0;
        v_bl_contacts *got = b->eval_springs(*cross, 1, 1, nullptr, 0, 0);
        set_cur_cur_int_cb(before);
        if (!c.found) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        std::unique_ptr<v_bl_contacts> own(got);
        EXPECT_EQ(intersections_asked, 1);
        EXPECT_EQ(userdata_freed, 2);  // the whole list freed
        EXPECT_NE(got, b->slice());
        EXPECT_NEAR(got->v, 2.0, 1e-9);
        double const r = 1.25, x = (1 + sqrt(2 * r * r - 1)) / 2;
        expect_at(got->off_pt, position(x, 2, x), 1e-6, "centre");
        expect_at(got->left_pt(), position(1, 2, 0), 1e-6, "left contact on the crossing");
        EXPECT_GE(got->num_derivs, 1);
    }
}

// ---- the record

TEST_F(CrvCrvBlend, TheRecordRoundTripsFromVersion108) {
    counting_crv_crv *b = make(new var_rad_two_ends(1, 2), true, 0);
    b->old_make_approximating_surface(resfit);
    expect_record_round_trips(*b, "crvcrvblndsur", crv_crv_v_bl_spl_sur::id(), {0.5, 4.0, 7.5});
}

TEST_F(CrvCrvBlend, Version107CannotHoldTheKind) {
    counting_crv_crv *b = make(new var_rad_two_ends(1, 2), false);
    expect_no_record_at_107(*b);
}

}  // namespace
