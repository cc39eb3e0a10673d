// Coincident stretches of curve and surface: found over the whole curve, and cut where they
// cross the boundaries of the bounded surface (never at seams).

#include <math.h>

#include "kernel/kerngeom/curve/ellipse.h"
#include "tests/intersct/kernint/cusf/cusf_test_support.h"

using namespace cusf_test;

namespace {

// The plane z = 0 bounded to the unit square of x and y.
struct square_plane {
    plane pl;
    par_box box;
    square_plane() : pl(position(0, 0, 0), unit_vector(0, 0, 1)) {
        par_pos a = pl.param(position(0, 0, 0)), b = pl.param(position(1, 1, 0));
        box = par_box(interval(fmin(a.u, b.u), fmax(a.u, b.u)), interval(fmin(a.v, b.v), fmax(a.v, b.v)));
    }
};

// A coincident root from t0 to t1 put on the intersector by hand, as the search leaves one.
void add_coincident_root(CSI &csi, double t0, double t1) {
    std::unique_ptr<FVAL> a(csi.fval(t0, 'U').copy());
    ASSERT_FALSE(csi.aborted());
    std::unique_ptr<FVAL> b(csi.fval(t1, 'U').copy());
    ASSERT_FALSE(csi.aborted());
    ROOT *r = csi.new_root(a.get(), b.get());
    a.release();
    b.release();
    r->set_types(ROOT_ZERO, ROOT_ZERO);
    csi.add_root(nullptr, r);
}

// The stretches left: (start, end) of each coincident root, or (t, t) for a point root.
std::vector<std::pair<double, double>> stretches(CSI &csi) {
    std::vector<std::pair<double, double>> out;
    for (CSI_ROOT *r = csi.first_csi_root(); r; r = r->next_root())
        out.push_back({r->cvec().t(), r->coi_end() ? (double)r->coi_end()->cvec().t() : (double)r->cvec().t()});
    return out;
}

// y = 0.5 + 4.2 t (1 - t): leaves the square across y = 1 where t (1 - t) = 0.5 / 4.2.
bs3_curve out_and_back() {
    return cubic_bs(position(0.1, 0.5, 0), position(0.4, 1.9, 0), position(0.6, 1.9, 0), position(0.9, 0.5, 0));
}

}  // namespace

TEST_F(CusfTest, CoincidentStretchesAreCutAtTheBoundaries) {
    square_plane sq;
    straight inside(position(0.2, 0.5, 0), unit_vector(1, 0, 0));
    straight outside(position(0.2, 2.0, 0), unit_vector(1, 0, 0));
    intcurve arc(out_and_back(), 0.0);
    double const q = (1 - sqrt(1 - 4 * 0.5 / 4.2)) / 2;
    struct split_case {
        char const *name;
        curve const *cu;
        interval range;
        std::vector<std::pair<double, double>> want;
    } const cases[] = {
        {"wholly inside stays", &inside, interval(0.0, 0.6), {{0.0, 0.6}}},
        {"wholly outside goes", &outside, interval(0.0, 0.6), {}},
        {"out and back across one side splits in two", &arc, interval(0.0, 1.0), {{0.0, q}, {1 - q, 1.0}}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        csi_case k(*c.cu, c.range, sq.pl, sq.box);
        add_coincident_root(*k.csi, c.range.start_pt(), c.range.end_pt());
        k.csi->split_at_boundaries();
        auto got = stretches(*k.csi);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.want[i].first, 1e-6);
            EXPECT_NEAR(got[i].second, c.want[i].second, 1e-6);
        }
        for (CSI_ROOT *r = k.csi->first_csi_root(); r; r = r->next_root())
            EXPECT_NE(r->coi_end(), nullptr);
    }
}

TEST_F(CusfTest, SeamsNeverCutAStretch) {
    // The unit sphere over a whole turn of longitude; the equator crossing the seam at v = pi.
    sphere sp(position(0, 0, 0), 1.0);
    par_box const box(interval(-1.0, 1.0), interval(-PI, PI));
    ellipse equator(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    csi_case k(equator, interval(2.5, 3.8), sp, box);
    ASSERT_TRUE(k.bs->periodic_v());
    add_coincident_root(*k.csi, 2.5, 3.8);
    k.csi->split_at_boundaries();
    auto got = stretches(*k.csi);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].first, 2.5, 1e-9);
    EXPECT_NEAR(got[0].second, 3.8, 1e-9);
}

TEST_F(CusfTest, CurveLyingInTheSurfaceIsOneCoincidentRoot) {
    square_plane sq;
    straight inside(position(0.2, 0.5, 0), unit_vector(1, 0, 0));
    intcurve arc(cubic_bs(position(0.1, 0.2, 0), position(0.4, 0.9, 0), position(0.6, 0.1, 0), position(0.9, 0.6, 0)),
                 0.0);
    struct whole_case {
        curve const *cu;
        interval range;
    } const cases[] = {{&inside, interval(0.0, 0.6)}, {&arc, interval(0.0, 1.0)}};
    for (auto const &c : cases) {
        {
            csi_case k(*c.cu, c.range, sq.pl, sq.box);
            k.csi->intersect();
            ASSERT_EQ(k.count(), 1);
            CSI_ROOT *r = k.csi->first_csi_root();
            ASSERT_NE(r->coi_end(), nullptr);
            EXPECT_NEAR(r->cvec().t(), c.range.start_pt(), 1e-9);
            EXPECT_NEAR(r->coi_end()->cvec().t(), c.range.end_pt(), 1e-9);
            // Fuzzy on both sides with no fuzzy ends of its own.
            EXPECT_EQ(r->entry_type(), ROOT_ZERO);
            EXPECT_EQ(r->leave_type(), ROOT_ZERO);
            EXPECT_EQ(r->fuzzy_low(), null);
            EXPECT_EQ(r->fuzzy_high(), null);
        }
        auto recs = take(d3_cu_sf_int(*c.cu, c.range, sq.pl, sq.box, resabs, 0.0));
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0].low_rel, cur_surf_unknown);
        EXPECT_EQ(recs[0].high_rel, cur_surf_coincident);
        EXPECT_EQ(recs[1].low_rel, cur_surf_coincident);
        // The record takes an unknown relation after from the one before.
        EXPECT_EQ(recs[1].high_rel, cur_surf_coincident);
        EXPECT_NEAR(recs[0].param, c.range.start_pt(), 1e-9);
        EXPECT_NEAR(recs[1].param, c.range.end_pt(), 1e-9);
        EXPECT_EQ(recs[0].fuzzy, 0);
        EXPECT_EQ(recs[1].fuzzy, 0);
    }
}

TEST_F(CusfTest, StretchTouchingABoundaryShrinksToAPointRoot) {
    square_plane sq;
    // y = 1 + 2 (t - 1/2)^2 touches the side y = 1 from outside at t = 1/2. In the plane, or
    // bowed by 3e-6 (t - 1/2)^2 off it (within tolerance), when the distance falls on one side
    // of the touch and rises on the other.
    double const h = 0.75e-6;
    struct touch_case {
        char const *name;
        double bow;
        FVAL_TYPE kind;
    } const cases[] = {{"in the plane", 0.0, FVAL_OTHER}, {"bowed off it", h, FVAL_TANGENT}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        intcurve touch(cubic_bs(position(0.1, 1.5, c.bow), position(0.1 + 0.8 / 3, 1.5 - 2.0 / 3, -c.bow / 3),
                                position(0.1 + 1.6 / 3, 1.5 - 2.0 / 3, -c.bow / 3), position(0.9, 1.5, c.bow)),
                       0.0);
        csi_case k(touch, interval(0.0, 1.0), sq.pl, sq.box);
        add_coincident_root(*k.csi, 0.0, 1.0);
        k.csi->split_at_boundaries();
        auto got = stretches(*k.csi);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0].first, 0.5, 1e-3);
        EXPECT_EQ(got[0].first, got[0].second);
        CSI_ROOT *r = k.csi->first_csi_root();
        EXPECT_EQ(r->coi_end(), nullptr);
        EXPECT_EQ(r->value()->type() == FVAL_TANGENT, c.kind == FVAL_TANGENT);
    }
}
