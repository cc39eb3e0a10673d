// Parameter curves of procedural curves on a periodic surface, across the surface's seam: the
// circle of radius 2 in z = 0 on the cylinder of radius 2 about z, parametrised by its angle t.
// Its image on the cylinder is (0, t) up to whole turns in v, and the cylinder's inverse gives
// v in (-PI, PI], so an image running from v = 0 to 2 PI crosses the seam at t = PI. Splits,
// subsets and joins must keep every image point at the inverse of its curve point (v up to
// whole turns) and each image continuous (dv/dt = 1).

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kerngeom/surface/cone.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

double const turn = 2.0 * PI;
double const tol = 1e-6;

cone z_cylinder() { return cone(position(0.0, 0.0, 0.0), z_axis, vector(2.0, 0.0, 0.0), 1.0, 0.0, 1.0); }

// The arc over [t0, t1] with its image v = t + shift on the cylinder.
test_helix_cur *arc(surface const &cyl, double t0, double t1, double shift) {
    double achieved = 0.0;
    bs2_curve line = bs2_curve_make_line(par_pos(0.0, t0 + shift), par_pos(0.0, t1 + shift), 0.0, achieved);
    bs2_curve_reparam(t0, t1, line);
    return new test_helix_cur(2.0, 0.0, t0, t1, 1e-7, NULL_REF, NULL_REF, cyl, line);
}

// The whole circle over [0, 2 PI], periodic, its image crossing the seam half way.
test_helix_cur *seam_circle(surface const &cyl) {
    test_helix_cur *c = arc(cyl, 0.0, turn, 0.0);
    bs2_curve_set_periodic(c->pcurve1());
    c->make_periodic();
    return c;
}

// Parameters of c to try: its ends, and points close to and a little way from each cut.
std::vector<double> samples(interval const &r, std::vector<double> const &cuts) {
    std::vector<double> ts;
    for (int i = 0; i <= 16; ++i)
        ts.push_back(r.interpolate(i / 16.0));
    for (double k : cuts)
        for (double d : {-0.3, -0.05, -1e-3, 0.0, 1e-3, 0.05, 0.3})
            if (k + d >= r.start_pt() && k + d <= r.end_pt())
                ts.push_back(k + d);
    std::sort(ts.begin(), ts.end());
    return ts;
}

// The image of c on the cylinder at each sample against the cylinder's inverse of the true
// point (whole turns allowed in v, the cylinder's periodic direction), and continuous.
void expect_image_right(test_helix_cur const &c, surface const &cyl, std::vector<double> const &cuts,
                        std::string const &what) {
    bs2_curve pc = c.pcurve1();
    ASSERT_NE(pc, nullptr) << what;
    interval r = c.param_range();
    interval pr = bs2_curve_range(pc);
    EXPECT_NEAR(pr.start_pt(), r.start_pt(), 1e-12) << what;
    EXPECT_NEAR(pr.end_pt(), r.end_pt(), 1e-12) << what;
    std::vector<double> ts = samples(r, cuts);
    double last_t = 0.0, last_v = 0.0;
    for (size_t i = 0; i < ts.size(); ++i) {
        double t = ts[i];
        par_pos want = cyl.param(c.h.point(t));
        par_pos got = bs2_curve_position(t, pc);
        EXPECT_NEAR(got.u, want.u, tol) << what << " t " << t;
        double turns = (got.v - want.v) / turn;
        EXPECT_NEAR(turns, floor(turns + 0.5), tol / turn) << what << " t " << t << " v " << got.v << " want " << want.v;
        if (i > 0) {
            EXPECT_NEAR(got.v - last_v, t - last_t, tol) << what << " jump before t " << t;
        }
        last_t = t;
        last_v = got.v;
    }
}

}  // namespace

class IntCurSeam : public IntcurTest {};

TEST_F(IntCurSeam, TheFixtureImageIsRight) {
    cone cyl = z_cylinder();
    std::unique_ptr<test_helix_cur> c(seam_circle(cyl));
    ASSERT_TRUE(c->periodic());
    EXPECT_NEAR(c->param_period(), turn, 1e-12);
    EXPECT_TRUE(bs2_curve_periodic(c->pcurve1()));
    expect_image_right(*c, cyl, {PI}, "whole");
}

TEST_F(IntCurSeam, SplitKeepsTheImageNextToTheCut) {
    cone cyl = z_cylinder();
    // Cuts before the seam, near it and beyond it (where the inverse is a turn below the image).
    for (double t : {1.0, 3.0, PI + 0.01, 3.5, 4.0, 5.5}) {
        for (int periodic = 0; periodic < 2; ++periodic) {
            test_helix_cur *c = periodic ? seam_circle(cyl) : arc(cyl, 0.0, turn, 0.0);
            int_cur *pieces[2] = {nullptr, nullptr};
            c->split(t, c->h.point(t), pieces);
            ASSERT_EQ(pieces[0], c);
            ASSERT_NE(pieces[1], nullptr);
            std::string what = "cut " + std::to_string(t) + (periodic ? " periodic" : " open");
            for (int p = 0; p < 2; ++p)
                expect_image_right(*static_cast<test_helix_cur *>(pieces[p]), cyl, {t, PI},
                                   what + (p ? " after" : " before"));
            delete pieces[0];
            delete pieces[1];
        }
    }
}

TEST_F(IntCurSeam, SubsetOfThePeriodicCircleKeepsItsImage) {
    cone cyl = z_cylinder();
    std::unique_ptr<test_helix_cur> c(seam_circle(cyl));
    struct {
        double a, b;
    } const cases[] = {{0.5, 3.0}, {2.0, 5.0}, {4.0, 7.0}, {5.0, 8.5}, {3.5, 3.5 + turn - 0.5}, {1.0, turn}};
    for (auto const &k : cases) {
        std::unique_ptr<int_cur> sub(c->subset(interval(k.a, k.b)));
        ASSERT_NE(sub, nullptr) << k.a << " " << k.b;
        EXPECT_NEAR(sub->param_range().start_pt(), k.a, 1e-12);
        EXPECT_NEAR(sub->param_range().end_pt(), k.b, 1e-12);
        expect_image_right(*static_cast<test_helix_cur *>(sub.get()), cyl, {k.a, k.b, PI, turn, PI + turn},
                           "subset " + std::to_string(k.a) + " " + std::to_string(k.b));
    }
}

TEST_F(IntCurSeam, AppendAlignsTheImagesByWholeTurns) {
    cone cyl = z_cylinder();
    // The second arc's image as another source might give it: on the same turn, a turn below
    // (in the inverse's base range, past the seam) or a turn above.
    for (double shift : {0.0, -turn, turn}) {
        std::unique_ptr<test_helix_cur> a(arc(cyl, 0.0, 4.0, 0.0));
        std::unique_ptr<test_helix_cur> b(arc(cyl, 4.0, 6.0, shift));
        a->append(*b);
        EXPECT_EQ(a->param_range(), interval(0.0, 6.0));
        expect_image_right(*a, cyl, {4.0, PI}, "shift " + std::to_string(shift));
        EXPECT_EQ(b->pcurve1(), nullptr) << "image taken";
    }
    // Images that cannot meet leave no image of part of the curve.
    std::unique_ptr<test_helix_cur> a(arc(cyl, 0.0, 4.0, 0.0));
    std::unique_ptr<test_helix_cur> b(arc(cyl, 4.0, 6.0, 1.0));
    a->append(*b);
    EXPECT_EQ(a->param_range(), interval(0.0, 6.0));
    EXPECT_EQ(a->pcurve1(), nullptr);
    EXPECT_EQ(a->pcur_present(1), 0);
}
