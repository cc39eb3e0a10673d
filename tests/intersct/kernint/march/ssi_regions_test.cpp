// Regions of the surface-surface intersector: pairs of subdivision nodes that may meet, by
// the separation of their boxes and the angles of their normal cones; the limit halved for a
// pipe and put back on every path.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/march/ssi_region.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "tests/intersct/kernint/march/ssi_support.h"

using namespace ssi_test;

namespace {

// z = h (1 - x^2 - y^2) over [-1, 1] x [-1, 1] (a biquadratic as a bicubic).
surface *spline_dome(double h) {
    // The surface is a single Bezier patch whose control points are laid out as a 4 by 4 net, with
    // x varying by i and y by j.
    std::vector<position> P;
    // Control points of x^2 on [-1, 1] in cubic Bernstein form: 1, -1/3, -1/3, 1.
    double const sq[4] = {1, -1.0 / 3, -1.0 / 3, 1};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Evenly spaced control abscissas -1, -1/3, 1/3, 1 make x and y linear in the
            // parameters, so the patch reproduces the formula exactly instead of approximating it.
            double const x = -1 + 2 * i / 3.0, y = -1 + 2 * j / 3.0;
            // The squares of x and y each depend on one parameter, so their control values simply
            // add. With h = 0.8 a corner gets 0.8 (1 - 1 - 1) = -0.8, and an inner point 0.8 (1 +
            // 2/3) = 1.33, above the true top of 0.8.
            P.push_back(position(x, y, h * (1 - sq[i] - sq[j])));
        }
    double const k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, 4, 3, 0, 0, 0, 4, P.data(), nullptr, 1e-12, 8, k, 8, k, 1e-12));
}

// A straight pipe of radius 0.5 about the z axis, its spine running from z = -1 to 1, so that a
// plane such as z = 0.1 cuts right across it.
surface *pipe_surface() {
    straight spine(position(0, 0, -1), unit_vector(0, 0, 1));
    std::unique_ptr<curve> piece(spine.subset(interval(0.0, 2.0)));
    straight guide(position(1, 0, -1), unit_vector(0, 0, 1));
    return new spline(new pipe_spl_sur(0.5, *piece, guide, interval(0, two_pi)));
}

// Collects the regions in list order, head first. The pointers still belong to the intersector's
// list, so they are good only while it keeps its regions.
std::vector<SSI_REGION *> regions_of(SSI &s) {
    std::vector<SSI_REGION *> out;
    for (REGION *r = s.regions(); r; r = r->next())
        out.push_back(static_cast<SSI_REGION *>(r));
    return out;
}

}  // namespace

// The second row's normals are (0, 0, 1) and (4, 0, -0.4), nearly at a right angle, so the root
// pair is settled without a split. In the third the plane z = 0.2 meets the dome on the circle x^2
// + y^2 = 0.75, well inside both patches.
TEST_F(SsiTest, RegionsFromTheTwoSubdivisions) {
    struct Case {
        char const *what;
        std::function<surface *()> a, b;
        int min_regions, max_regions;
        int seek;  // every region's flag; -1: some 1
        int calls;  // -1: not checked
    } const cases[] = {
        {"boxes apart: no region, one call",
         [] { return spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)); },
         [] { return spline_plane(position(0, 0, 1), vector(1, 0, 0), vector(0, 1, 0)); }, 0, 0, 0, 1},
        {"flat patches crossing steeply: one region, nothing to seek",
         [] { return spline_plane(position(-1, -1, 0), vector(2, 0, 0), vector(0, 2, 0)); },
         [] { return spline_plane(position(0, -1, -1), vector(0, 2, 0), vector(0.2, 0, 2)); }, 1, 1, 0, 1},
        {"a dome over a plane: split until the cones are narrow, tangency sought",
         [] { return spline_plane(position(-1.5, -1.5, 0.2), vector(3, 0, 0), vector(0, 3, 0)); },
         [] { return spline_dome(0.8); }, 2, 1000, -1, -1},
    };
    for (Case const &c : cases) {
        patch a(c.a()), b(c.b());
        std::unique_ptr<SSI> s = make_ssi(a, b, 1);
        // An answer of 1 means the subdivision ran to its end; one that gives up answers 0.
        ASSERT_EQ(s->subdivide(), 1) << c.what;
        std::vector<SSI_REGION *> rs = regions_of(*s);
        EXPECT_GE((int)rs.size(), c.min_regions) << c.what;
        EXPECT_LE((int)rs.size(), c.max_regions) << c.what;
        bool some_seek = false;
        for (SSI_REGION *r : rs) {
            // A negative seek in the table stands for a mixed result: single flags are not
            // compared, but at least one region must have asked for tangency.
            if (c.seek >= 0) {
                EXPECT_EQ(r->seek(), c.seek) << c.what;
            }
            some_seek = some_seek || r->seek() == 1;
            EXPECT_EQ(r->seek_terminators(), r->seek());
            // The normalised box is the base box mapped into the unit square.
            par_box const n = s->map_surf_to_norm(r->base_box());
            EXPECT_NEAR(r->pbox().u_range().start_pt(), n.u_range().start_pt(), 1e-12) << c.what;
            EXPECT_NEAR(r->pbox().v_range().end_pt(), n.v_range().end_pt(), 1e-12) << c.what;
            EXPECT_TRUE(!r->model_box().empty()) << c.what;
        }
        if (c.seek < 0) {
            EXPECT_TRUE(some_seek) << c.what;
        }
        if (c.calls >= 0) {
            // The count is that of the latest subdivision, so it has to be read before another one
            // runs. One call means that the pair of roots was decided at once.
            EXPECT_EQ(ssi_bispan_calls(), c.calls) << c.what;
        }
        EXPECT_EQ(ssi_cone_angle_limit(), 0.7);
    }
}

// Two regions are added by hand with different flags and different halves of the base, so that
// either one shows which region stands at the head of the list.
TEST_F(SsiTest, RegionsAreVisitedFromTheLastMade) {
    patch a(spline_plane(position(-1, -1, 0), vector(2, 0, 0), vector(0, 2, 0)));
    patch b(spline_plane(position(0, -1, -1), vector(0, 2, 0), vector(0.2, 0, 2)));
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    BISPAN &A = *a.bs->root();
    // The root must be split before its two halves can be asked for.
    ASSERT_TRUE(A.subdivide());
    s->add_ssi_region(*A.sub_bispan0(), *b.bs->root(), 0);
    s->add_ssi_region(*A.sub_bispan1(), *b.bs->root(), 1);
    std::vector<SSI_REGION *> rs = regions_of(*s);
    ASSERT_EQ(rs.size(), 2u);
    // The region added second, with flag 1, comes out first: new regions go in at the head.
    EXPECT_EQ(rs[0]->seek(), 1);
    EXPECT_EQ(rs[0]->base_box().u_range().start_pt(), A.sub_bispan1()->range().u_range().start_pt());
    EXPECT_EQ(rs[1]->seek(), 0);
    EXPECT_EQ(rs[1]->base_box().u_range().start_pt(), A.sub_bispan0()->range().u_range().start_pt());
}

TEST_F(SsiTest, RegionHoldsAValueByBothPoints) {
    patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    patch b(spline_plane(position(0.5, 0, -0.5), vector(0, 1, 0), vector(0, 0, 1)));
    std::unique_ptr<SSI> s = make_ssi(a, b, 1);
    // The boxes are, in order, the normalised base box, the base box and the other surface's box.
    SSI_REGION r(par_box(interval(0, 1), interval(0, 1)), par_box(interval(0.4, 0.6), interval(0, 0.5)),
                 par_box(interval(0, 0.5), interval(0.4, 0.6)), box(position(0, 0, 0), position(1, 1, 1)), 1);
    SSI_FVAL &v = s->ssi_fval();
    struct Case {
        par_pos base, other;
        int in;
    } const cases[] = {{{0.5, 0.25}, {0.25, 0.5}, 1}, {{0.5, 0.75}, {0.75, 0.5}, 0}, {{0.5, 0.25}, {0.75, 0.5}, 0}};
    // In the second row both points are outside, as 0.75 is beyond 0.5 in either box. The third
    // moves only the other point out, so a test of the base alone would wrongly accept it.
    for (Case const &c : cases) {
        v.base().overwrite(c.base, 99, 99);
        v.other().overwrite(c.other, 99, 99);
        EXPECT_EQ(r.in_region(v), c.in);
    }
}

namespace {
double limit_seen = 0;
// Number of checks until the error is raised: 1 raises at the first check, and -1 or 0 never
// raises.
int checks_left = -1;
void raising_checker(char const *) {
    // The limit is noted before the error can be raised, while the subdivision that polled is
    // still running.
    limit_seen = ssi_cone_angle_limit();
    if (checks_left > 0 && --checks_left == 0)
        sys_error(MATH_DOMAIN);
}
}  // namespace

// A pipe as the other surface halves the limit for its subdivision only: it is 0.7 again
// afterwards, for the next intersection and after an error raised inside.
TEST_F(SsiTest, APipeHalvesTheConeAngleLimitForItsSubdivisionOnly) {
    patch pl(spline_plane(position(-2, -2, 0.1), vector(4, 0, 0), vector(0, 4, 0)));
    patch pp(pipe_surface());
    {
        std::unique_ptr<SSI> s = make_ssi(pl, pp, 1);
        // The pipe has to stay the second surface for this test, so the intersector must not have
        // swapped the two.
        ASSERT_FALSE(s->reversed());
        set_obri_interrupt_checker(raising_checker);
        checks_left = -1;
        surface_evaluator_poll_count = 1001;  // the next counted call checks
        limit_seen = 0;
        EXPECT_EQ(s->subdivide(), 1);
        // The checker is global and is taken out before the expectations, so that later surface
        // evaluations do not call it.
        set_obri_interrupt_checker(nullptr);
        EXPECT_EQ(limit_seen, 0.35) << "seen from inside the pipe's subdivision";
        EXPECT_EQ(ssi_cone_angle_limit(), 0.7);
        EXPECT_NE(s->regions(), nullptr);
    }
    {
        std::unique_ptr<SSI> s = make_ssi(pl, pp, 1);
        set_obri_interrupt_checker(raising_checker);
        checks_left = 1;
        surface_evaluator_poll_count = 1001;
        // With checks_left at 1 the first poll raises, so the subdivision is left by the error and
        // not by its normal return.
        EXPECT_EQ(raised_by([&] { s->subdivide(); }), MATH_DOMAIN);
        set_obri_interrupt_checker(nullptr);
        checks_left = -1;
        surface_evaluator_poll_count = 0;
        EXPECT_EQ(ssi_cone_angle_limit(), 0.7) << "after an error inside";
    }
    // The next intersection, without a pipe, splits with 0.7.
    patch dome(spline_dome(0.8));
    std::unique_ptr<SSI> s = make_ssi(pl, dome, 1);
    set_obri_interrupt_checker(raising_checker);
    surface_evaluator_poll_count = 1001;
    limit_seen = 0;
    EXPECT_EQ(s->subdivide(), 1);
    set_obri_interrupt_checker(nullptr);
    surface_evaluator_poll_count = 0;
    EXPECT_EQ(ssi_cone_angle_limit(), 0.7);
}

TEST_F(SsiTest, ClassifyingPairsOfNodes) {
    // Two flat patches: both cones of angle 0; crossing at a right angle, or parallel.
    patch a(spline_plane(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0)));
    patch b(spline_plane(position(0, 0, 0), vector(0, 1, 0), vector(0, 0, 1)));
    patch c(spline_plane(position(0, 0, 0.5), vector(1, 0, 0), vector(0, 1, 0)));
    EXPECT_EQ(ssi_classify_bispans(*a.bs->root(), *b.bs->root()), 0) << "normals apart";
    // The patches z = 0 and z = 0.5 do not touch, yet the answer is 1: the classification goes by
    // the normals and leaves the distance to the box test.
    EXPECT_EQ(ssi_classify_bispans(*a.bs->root(), *c.bs->root()), 1) << "parallel narrow cones";
    patch d(spline_dome(0.8));
    // At its corners the dome has slope 1.6 sqrt(2), so its normals tilt by about 1.15 radians,
    // beyond the limit of 0.7.
    EXPECT_EQ(ssi_classify_bispans(*c.bs->root(), *d.bs->root()), 2) << "a wide cone over a plane";
}

namespace {
std::function<void()> inside_check;
void calling_checker(char const *) {
    if (inside_check) {
        std::function<void()> f;
        // Emptying inside_check before the call matters because f runs a subdivision whose own
        // polls can come back here; they then find nothing to do instead of recursing.
        f.swap(inside_check);  // once
        f();
    }
}
}  // namespace

// A subdivision run from inside another (as a surface check runs an intersection inside a
// solve) leaves the outer one's limit and count as they were.
TEST_F(SsiTest, NestedSubdivisionsKeepTheirOwnLimitAndCount) {
    patch pl(spline_plane(position(-2, -2, 0.1), vector(4, 0, 0), vector(0, 4, 0)));
    patch pp(pipe_surface());
    int alone = 0;
    {
        std::unique_ptr<SSI> s = make_ssi(pl, pp, 1);
        ASSERT_EQ(s->subdivide(), 1);
        // The count of an undisturbed run is the yardstick for the nested one below.
        alone = ssi_bispan_calls();
    }
    ASSERT_GT(alone, 1);
    double before = 0, after = 0;
    int inner_calls = 0;
    {
        std::unique_ptr<SSI> s = make_ssi(pl, pp, 1);
        set_obri_interrupt_checker(calling_checker);
        // Runs in the middle of the outer subdivision, at its first poll. The inner pair has no
        // pipe, so it works with another limit and its own count, and both are read before control
        // goes back to the outer run.
        inside_check = [&] {
            before = ssi_cone_angle_limit();
            patch a(spline_plane(position(-1.5, -1.5, 0.2), vector(3, 0, 0), vector(0, 3, 0)));
            patch d(spline_dome(0.8));
            std::unique_ptr<SSI> inner = make_ssi(a, d, 1);
            inner->subdivide();
            inner_calls = ssi_bispan_calls();
            after = ssi_cone_angle_limit();
        };
        surface_evaluator_poll_count = 1001;
        EXPECT_EQ(s->subdivide(), 1);
        set_obri_interrupt_checker(nullptr);
        // The function refers to locals of this test, so it must not stay in the global after they
        // are gone.
        inside_check = nullptr;
        surface_evaluator_poll_count = 0;
        EXPECT_EQ(ssi_bispan_calls(), alone) << "the outer count goes on from where it was";
    }
    EXPECT_EQ(before, 0.35);
    EXPECT_EQ(after, 0.35) << "the inner subdivision put the outer limit back";
    // The results start at 0, so this also proves that the inner subdivision really ran.
    EXPECT_GT(inner_calls, 1);
    EXPECT_EQ(ssi_cone_angle_limit(), 0.7);
}

// z = x + a sin(w y), a plane rippled sixty times across y, against the plane z = x: the
// ripples need more pairs than one subdivision may visit. The subdivision gives up after the
// limit and keeps the regions made so far.
TEST_F(SsiTest, SubdivisionGivesUpPastTheCallLimitKeepingItsRegions) {
    int const nv = 800;
    // The slope across y reaches amp * w = 2, which tilts the normals up to about 0.96 radians
    // from those of z = x. The cones thus stay too wide until a ripple is split, and the boxes
    // overlap everywhere.
    double const w = 2 * 3.141592653589793 * 60, amp = 2.0 / w;
    std::vector<position> P;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < nv; ++j) {
            // Matches the knots below: an inner control point j sits at the mean of its three
            // knots, (j - 1) / 797. The first and last overrun [0, 1] by one step.
            double const y = (j - 1.0) / (nv - 3.0);
            P.push_back(position(i, y, i + amp * sin(w * y)));
        }
    std::vector<double> kv;
    // Four equal knots at each end and 796 between them make the nv + 4 = 804 that a cubic needs,
    // about 13 spans to a ripple.
    for (int k = 0; k < nv + 4; ++k)
        kv.push_back(k < 4 ? 0.0 : k >= nv ? 1.0 : (k - 3.0) / (nv - 3.0));
    double const ku[4] = {0, 0, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 3, 0, 0, 0, nv, P.data(), nullptr, 1e-12, 4, ku,
                                             (int)kv.size(), kv.data(), 1e-12);
    ASSERT_NE(s, nullptr);
    patch rippled(new spline(s), par_box(interval(0.0, 1.0), interval(0.0, 1.0)));
    patch flat(spline_plane(position(-0.5, -0.5, -0.5), vector(2, 0, 2), vector(0, 2, 0)));
    std::unique_ptr<SSI> ssi = make_ssi(rippled, flat, 1);
    EXPECT_EQ(ssi->subdivide(), 0);
    // The call that goes past the limit is counted too, and no further pair is visited after it.
    EXPECT_EQ(ssi_bispan_calls(), ssi_bispan_call_limit() + 1);
    EXPECT_NE(ssi->regions(), nullptr) << "the regions made so far stay";
    EXPECT_EQ(ssi_cone_angle_limit(), 0.7);
}
