// Extra start points of the surface-surface intersector: a closed loop found from a region,
// a point contact, coincident regions, and the start point placed in a region's boxes.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/march/ssi_help_points.h"
#include "intersct/kernint/march/ssi_region.h"
#include "kernel/bounded/boundary.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

namespace {

surface *spline_sphere(position const &c, double r) {
    double const half_pi = 1.5707963267948966;
    bs3_curve arc = bs3_curve_make_ellipse(c, vector(0, -1, 0), vector(r, 0, 0), 1.0, -half_pi, half_pi);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(arc, c, unit_vector(0, 0, 1), 0.0, two_pi, 0.0, err);
    bs3_curve_delete(arc);
    return new spline(s);
}

// The intersector with its answers from the regions written down.
class logging_ssi : public SSI {
public:
    std::vector<int> answers;
    logging_ssi(patch &a, patch &b) : SSI(a.bs.get(), b.bs.get(), big_box(), 1e-4, resabs, 5, 0, 1) {}
    int extra_help_points() override {
        int const r = SSI::extra_help_points();
        answers.push_back(r);
        return r;
    }
};

int count(surf_surf_int *r) {
    int n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

}  // namespace

TEST_F(SsiTest, ALoopAwayFromEveryBoundaryIsFoundFromARegion) {
    patch a(spline_sphere(position(0, 0, 0), 1.0)), b(spline_sphere(position(0, 0, 1), 1.0));
    logging_ssi s(a, b);
    surf_surf_int *r = s.solve();
    ASSERT_EQ(count(r), 1);
    ASSERT_NE(r->int_curve, nullptr);
    interval const rg = r->int_curve->param_range();
    for (int i = 0; i <= 32; ++i) {
        position const P = r->int_curve->eval_position(rg.start_pt() + rg.length() * i / 32.0);
        EXPECT_NEAR(P.z(), 0.5, 2e-4);
        EXPECT_NEAR(hypot(P.x(), P.y()), sqrt(0.75), 2e-4);
    }
    // The first region gives the start of the loop, and every other start lies in or on the
    // edge of a region the tracer went through, but for the pair of nodes that meet across
    // the seam of both spheres (base v = 0 against other v = 2 pi), which may give one more.
    ASSERT_GE(s.answers.size(), 2u);
    ASSERT_LE(s.answers.size(), 3u);
    EXPECT_EQ(s.answers.front(), 1);
    EXPECT_EQ(s.answers.back(), 0);
    EXPECT_LT(s.coincident_regions(), 0) << "the probe found the surfaces apart";
}

TEST_F(SsiTest, IdenticalPatchesAreCoincidentInEveryProbedRegion) {
    patch a(spline_plane(position(0, 0, 0), vector(2, 0, 0), vector(0, 1, 0)));
    patch b(spline_plane(position(0, 0, 0), vector(2, 0, 0), vector(0, 1, 0)));
    logging_ssi s(a, b);
    s.solve();
    EXPECT_GT(s.coincident_regions(), 0);
}

TEST_F(SsiTest, StartPointInARegionsBoxes) {
    patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    struct Case {
        char const *what;
        box bx;
        par_box pb;
        par_pos expected;
    } const cases[] = {
        {"the middle lies in the box", box(position(0.4, 0.4, -1), position(0.6, 0.6, 1)),
         par_box(interval(0, 1), interval(0, 1)), par_pos(0.5, 0.5)},
        {"only the low corner of the inset grid", box(position(0, 0, -1), position(0.15, 0.15, 1)),
         par_box(interval(0, 1), interval(0, 1)), par_pos(0.1, 0.1)},
        {"only the middle of the high u side", box(position(0.85, 0.45, -1), position(1, 0.55, 1)),
         par_box(interval(0, 1), interval(0, 1)), par_pos(0.9, 0.5)},
        {"none: relaxed towards the middle, into the parameter box",
         box(position(2, 2, -1), position(3, 3, 1)), par_box(interval(0, 1), interval(0, 1)), par_pos(1, 1)},
    };
    for (Case const &c : cases) {
        SVEC sv(a.bs.get(), par_pos(null, null), 99, 99);
        ssi_start_in_box(sv, c.bx, c.pb);
        EXPECT_NEAR(sv.uv().u, c.expected.u, 1e-9) << c.what;
        EXPECT_NEAR(sv.uv().v, c.expected.v, 1e-9) << c.what;
    }
}

TEST_F(SsiTest, SteppingOffABoundaryMovesInwards) {
    // The plane patch of side 2: a step of 1.5 d into the surface, whatever the side.
    patch a(spline_plane(position(0, 0, 0), vector(2, 0, 0), vector(0, 2, 0)));
    BOUNDED_SURFACE *bs = a.bs.get();
    for (int i = 0; i < 4; ++i) {
        BOUNDARY *b = bs->boundary(i);
        ASSERT_NE(b, nullptr);
        SVEC sv(bs, b->mid_point(), 99, 99);
        position const before = sv.P();
        svec_step_off_boundary(sv, i, 0.01);
        EXPECT_NEAR((sv.P() - before).len(), 0.015, 1e-9) << i;
        EXPECT_TRUE(bs->internal(sv, resabs)) << i;
    }
}

TEST_F(SsiTest, SpheresTouchingAtOnePointGiveAnIsolatedPoint) {
    patch a(spline_sphere(position(0, 0, 0), 1.0)), b(spline_sphere(position(0, 2, 0), 1.0));
    logging_ssi s(a, b);
    surf_surf_int *r = s.solve();
    ASSERT_EQ(count(r), 1);
    EXPECT_EQ(r->int_curve, nullptr);
    ASSERT_NE(r->start_term, nullptr);
    EXPECT_LT((r->start_term->point - position(0, 1, 0)).len(), 1e-4);
}

// A plane z = h cutting a sphere near its north pole: the loop touches no boundary and is
// found from a region, unless it lies within 0.0005 of the latitude range (pi) of the pole,
// where a start point is not recorded (the tiny loop may still come back as a point).
TEST_F(SsiTest, NoStartPointSoCloseToAPole) {
    struct Case {
        double dlat;  // the loop's distance from the pole in latitude
        int curves;
        int first_answer;
    } const cases[] = {{0.2, 1, 1}, {0.001, 0, 0}};
    for (Case const &c : cases) {
        double const h = cos(c.dlat);
        patch a(spline_sphere(position(0, 0, 0), 1.0));
        patch b(spline_plane(position(-2, -2, h), vector(4, 0, 0), vector(0, 4, 0)));
        ASSERT_EQ(a.bs->number_of_geometric_boundaries(), 0);
        logging_ssi s(a, b);
        int curves = 0;
        for (surf_surf_int *r = s.solve(); r; r = r->next)
            curves += r->int_curve != nullptr;
        EXPECT_EQ(curves, c.curves) << c.dlat;
        ASSERT_FALSE(s.answers.empty());
        EXPECT_EQ(s.answers.front(), c.first_answer) << c.dlat;
        EXPECT_EQ(s.answers.back(), 0) << c.dlat;
    }
}

// The probe of a region whose edge the curve runs along: the plane z = -1/4 cuts the
// cylinder (u = z) on the line u = -1/4 that the two regions below and above share. From a
// point on the curve either region finds the surfaces apart, though stepping off the curve
// towards one side leaves that region's box.
TEST_F(SsiTest, ACurveAlongARegionsEdgeIsNotCoincident) {
    double const quarter_turn = 1.5707963267948966;
    struct Case {
        char const *what;
        interval u;
    } const cases[] = {
        {"region above the curve", interval(-0.25, -0.125)},
        {"region below the curve", interval(-0.375, -0.25)},
    };
    for (Case const &c : cases) {
        patch cy(spline_cylinder(2.0, -1.0, 1.0));
        patch pl(plane_patch(position(0, 0, -0.25), unit_vector(0, 0, 1), 5.0));
        std::unique_ptr<SSI> s = make_ssi(cy, pl, 1);
        par_box const base(c.u, interval(0, quarter_turn));
        SSI_REGION R(s->map_surf_to_norm(base), base, par_box(interval(-50, 50), interval(-50, 50)), big_box(), 0);
        SSI_FVAL &v = s->ssi_fval();
        v.base().overwrite(par_pos(-0.25, 0.5 * quarter_turn), 99, 99);
        ASSERT_TRUE(v.other().relax(v.base().P(), 0)) << c.what;
        ASSERT_TRUE(s->evaluate(v)) << c.what;
        v.other().uv();  // a relaxed point finds its parameters when asked
        ASSERT_TRUE(R.in_region(v)) << c.what;
        EXPECT_EQ(ssi_region_coincident(R, v), -1) << c.what;
    }
}
