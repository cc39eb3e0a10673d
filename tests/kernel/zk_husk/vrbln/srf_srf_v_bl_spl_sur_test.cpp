// The surface-surface variable-radius blend: slices solved against closed forms, the solve's
// rules (cache, guesses, fixed width, seams), derivatives against divided differences of
// solved slices, the extrapolated derivatives, the slice whose contact lies on a curve, and the
// warnings.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/srf_srf_v_bl_test_support.h"

namespace {

using namespace splsur_test;
using namespace srf_srf_test;
using entity_test::operation;

class SrfSrfBlendTest : public SplsurTest {
protected:
    std::unique_ptr<blend_faces> faces;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new blend_faces); });
    }
};

void expect_point(position const &a, position const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}
void expect_vec(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// ---- slices against closed forms

TEST_F(SrfSrfBlendTest, TheTwoPlaneSliceIsTheBallBetweenThePlanes) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    for (double v : {0.0, 1.0, 4.0, 6.5, 8.0}) {
        SCOPED_TRACE(v);
        ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
        v_bl_contacts *s = slice_of(*b);
        double const r = 1 + v / 8;
        expect_point(s->left_pt(), position(r, v, 0), 1e-9, "left contact");
        expect_point(s->right_pt(), position(0, v, r), 1e-9, "right contact");
        expect_point(s->off_pt, position(r, v, r), 1e-9, "centre");
        EXPECT_NEAR(s->left_rad, r, 1e-12);
        EXPECT_NEAR(s->right_rad, r, 1e-12);
        EXPECT_EQ(s->num_derivs, 0);
        EXPECT_TRUE(s->v_set && s->plane_set && s->left_set && s->right_set);
    }
}

TEST_F(SrfSrfBlendTest, TheTwoPlaneBlendEvaluatesToTheBallsSection) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    position P;
    ASSERT_EQ(b->evaluate(par_pos(0.5, 4), P), 0);
    expect_point(P, position(0.4393398282201787, 4, 0.4393398282201787), 1e-9, "P(0.5, 4)");
    vector d1[2];
    vector *slots[1] = {d1};
    ASSERT_GE(b->evaluate(par_pos(0, 4), P, slots, 1), 1);
    expect_vec(d1[0], vector(-2.1213203435596424, 0, 0), 1e-9, "P_u(0, 4)");
    expect_point(P, position(1.5, 4, 0), 1e-9, "P(0, 4)");
}

TEST_F(SrfSrfBlendTest, ThePlaneCylinderSliceTouchesBothAtTheRadius) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = plane_cylinder_blend(*faces, 0, M_PI);
    for (double v : {0.0, 0.4, 1.3, 2.9, M_PI}) {
        SCOPED_TRACE(v);
        ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
        v_bl_contacts *s = slice_of(*b);
        double const r = plane_cylinder_radius(v);
        vector const e(cos(v), sin(v), 0);
        expect_point(s->left_pt(), position(0, 0, 0) + (2 + r) * e, 1e-9, "plane contact");
        expect_point(s->right_pt(), position(0, 0, r) + 2 * e, 1e-9, "cylinder contact");
        expect_point(s->off_pt, position(0, 0, r) + (2 + r) * e, 1e-9, "centre");
    }
}

// ---- the solve's rules

TEST_F(SrfSrfBlendTest, TheCacheAnswersWithoutSolving) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    ASSERT_EQ(b->set_save_slice(4, 2, nullptr, 0, 0), 1);
    v_bl_contacts *s = slice_of(*b);
    EXPECT_EQ(s->num_derivs, 2);
    // A marker the solve would overwrite.
    s->off_pt = position(7, 7, 7);
    EXPECT_EQ(b->set_save_slice(4 + 0.5 * resmch, 1, nullptr, 0, 0), 1);
    expect_point(s->off_pt, position(7, 7, 7), 0, "not solved again");
    EXPECT_EQ(s->num_derivs, 2);
    // Outside resmch the slice is solved afresh.
    EXPECT_EQ(b->set_save_slice(4 + 1e-9, 0, nullptr, 0, 0), 1);
    expect_point(s->off_pt, position(1.5, 4 + 1e-9, 1.5), 1e-9, "solved again");
}

TEST_F(SrfSrfBlendTest, AGuessThatIsTheSaveSliceStartsFromItsContacts) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    ASSERT_EQ(b->set_save_slice(4, 0, nullptr, 0, 0), 1);
    v_bl_contacts *s = slice_of(*b);
    // Contacts far along the planes: from the save slice itself they are where the solve
    // starts, and the plane contacts come straight back in two steps.
    s->left_svec->overwrite(s->left_svec->sf().param(position(30, 50, 0)));
    s->right_svec->overwrite(s->right_svec->sf().param(position(0, -40, 30)));
    ASSERT_EQ(b->set_save_slice(5, 0, s, 0, 0), 1);
    expect_point(s->left_pt(), position(1.625, 5, 0), 1e-9, "left");
    expect_point(s->right_pt(), position(0, 5, 1.625), 1e-9, "right");
    // Another slice as the guess: its contacts are copied in.
    std::unique_ptr<v_bl_contacts> other(new v_bl_contacts(s));
    ASSERT_EQ(b->set_save_slice(6, 0, other.get(), 0, 0), 1);
    expect_point(s->off_pt, position(1.75, 6, 1.75), 1e-9, "from another slice");
}

TEST_F(SrfSrfBlendTest, FixedWidthBetweenPerpendicularPlanes) {
    struct fcase {
        char const *name;
        bool slicing;
    } const cases[] = {{"ball", false}, {"slicing curve", true}};
    for (fcase const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<srf_srf_v_bl_spl_sur> b =
            make_blend(faces->floor, faces->wall, spine_y(), interval(0, 8), new var_rad_fixed_width(1.0), nullptr, 0,
                       c.slicing ? limited_straight(position(0, 0, 0), vector(0, 1, 0), -20, 20) : nullptr);
        for (double v : {1.0, 4.0}) {
            ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
            v_bl_contacts *s = slice_of(*b);
            EXPECT_NEAR(s->left_rad, 0.7071067811865475, 1e-12);
            EXPECT_NEAR(s->right_rad, 0.7071067811865475, 1e-12);
            // The chord of the ball between its contacts is the width.
            EXPECT_NEAR((s->left_pt() - s->right_pt()).len(), 1.0, 1e-9);
            if (c.slicing) {
                EXPECT_TRUE(s->in_plane(s->left_pt(), resabs));
                EXPECT_TRUE(s->in_plane(s->right_pt(), resabs));
            }
        }
    }
}

TEST_F(SrfSrfBlendTest, ParallelSupportsOfAFixedWidthFailAtOnceAndSilently) {
    FACE *upper = nullptr;
    operation([&] { upper = face_on(new PLANE(position(0, 0, 1), unit_vector(0, 0, 1))); });
    std::unique_ptr<srf_srf_v_bl_spl_sur> b =
        make_blend(faces->floor, upper, spine_y(), interval(0, 8), new var_rad_fixed_width(1.0));
    srf_srf_v_bl_verbosity = 1;
    std::string out = printed_by_obri([&] { EXPECT_EQ(b->set_save_slice(4, 0, nullptr, 0, 0), 0); });
    srf_srf_v_bl_verbosity = 0;
    EXPECT_EQ(out, "");
    EXPECT_EQ(slice_of(*b)->num_derivs, -1);
}

}  // namespace

namespace {

// ---- derivatives against divided differences of solved slices

// The quantities of a slice whose v-derivatives the calculators fill, at one level.
struct slice_values {
    vector q[3];  // centre, left and right contacts (from the origin)
    double r[2];  // left and right radii
};

slice_values level_of(v_bl_contacts const &s, int k) {
    position const O(0, 0, 0);
    switch (k) {
    case 0:
        return {{s.off_pt - O, s.left_pt() - O, s.right_pt() - O}, {s.left_rad, s.right_rad}};
    case 1:
        return {{s.off_pt_dv, s.left_dv, s.right_dv}, {s.left_rad_v, s.right_rad_v}};
    case 2:
        return {{s.off_pt_dvv, s.left_dvv, s.right_dvv}, {s.left_rad_vv, s.right_rad_vv}};
    default:
        return {{s.off_pt_dvvv, s.left_dvvv, s.right_dvvv}, {s.left_rad_vvv, s.right_rad_vvv}};
    }
}

// Level 0 of a fresh solve at v (no guess), or false.
bool solved_at(srf_srf_v_bl_spl_sur const &b, double v, slice_values *out) {
    if (b.set_save_slice(v, 0, nullptr, 0, 0) != 1)
        return false;
    *out = level_of(*slice_of(b), 0);
    return true;
}

// Central differences of level 0 of order k at v.
bool differences(srf_srf_v_bl_spl_sur const &b, double v, int k, slice_values *d) {
    static double const h[4] = {0, 1e-4, 5e-3, 1e-2};
    // Weights of f(v + j h), j = -2 .. 2.
    static double const w[4][5] = {{0, 0, 1, 0, 0}, {0, -0.5, 0, 0.5, 0}, {0, 1, -2, 1, 0}, {-0.5, 1, 0, -1, 0.5}};
    slice_values f[5];
    for (int j = 0; j < 5; ++j)
        if (w[k][j] != 0 && !solved_at(b, v + (j - 2) * h[k], &f[j]))
            return false;
    double const scale = pow(h[k], k);
    for (int i = 0; i < 3; ++i) {
        d->q[i] = vector(0, 0, 0);
        for (int j = 0; j < 5; ++j)
            if (w[k][j] != 0)
                d->q[i] += (w[k][j] / scale) * f[j].q[i];
    }
    for (int i = 0; i < 2; ++i) {
        d->r[i] = 0;
        for (int j = 0; j < 5; ++j)
            if (w[k][j] != 0)
                d->r[i] += (w[k][j] / scale) * f[j].r[i];
    }
    return true;
}

double relative(double a, double b) { return fabs(a - b) / (1.0 > fabs(b) ? 1.0 : fabs(b)); }

// Every level that slice_derivs fills on a slice solved at v agrees with the differences;
// answers the level filled.
int check_levels_against_differences(srf_srf_v_bl_spl_sur const &b, double v) {
    static double const tol[4] = {0, 1e-6, 1e-4, 1e-2};
    if (b.set_save_slice(v, 0, nullptr, 0, 0) != 1) {
        ADD_FAILURE() << "no slice at " << v;
        return -1;
    }
    v_bl_contacts filled(slice_of(b));
    b.slice_derivs(3, &filled);
    static char const *const names[5] = {"centre", "left contact", "right contact", "left radius", "right radius"};
    for (int k = 1; k <= filled.num_derivs; ++k) {
        SCOPED_TRACE(k);
        slice_values d;
        if (!differences(b, v, k, &d)) {
            ADD_FAILURE() << "no neighbour slice";
            continue;
        }
        slice_values const got = level_of(filled, k);
        for (int i = 0; i < 3; ++i) {
            double const n = d.q[i].len() > 1 ? d.q[i].len() : 1;
            EXPECT_LE((got.q[i] - d.q[i]).len() / n, tol[k]) << names[i];
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_LE(relative(got.r[i], d.r[i]), tol[k]) << names[3 + i];
    }
    return filled.num_derivs;
}

TEST_F(SrfSrfBlendTest, SliceDerivativesAgreeWithDifferencesOfSolvedSlices) {
    std::unique_ptr<spline_faces> splines;
    FACE *leaning = nullptr;
    operation([&] {
        splines.reset(new spline_faces);
        double const c = cos(M_PI / 6), s = sin(M_PI / 6);
        leaning = face_on(new CONE(position(0, 0, 0), unit_vector(s, 0, c), vector(2 * c, 0, -2 * s), 1.0, 0.0, 1.0));
    });
    double const c30 = cos(M_PI / 6);
    struct dcase {
        char const *name;
        int geometry;  // 0 plane-cylinder, 1 plane-torus, 2 splines, 3 fixed width on the leaning cylinder
        bool slicing;  // the spine as slicing curve: the planar formulation
        double v;
        int levels;  // the least level the calculators reach here
    } const cases[] = {
        {"plane-cylinder", 0, false, 0.8, 3},
        {"plane-cylinder later", 0, false, 2.4, 3},
        {"plane-torus", 1, false, 0.7, 3},
        {"splines", 2, false, 3.0, 3},
        {"splines later", 2, false, 5.5, 3},
        {"plane-cylinder planar", 0, true, 1.1, 1},
        {"splines planar", 2, true, 4.0, 1},
        {"fixed width, leaning cylinder", 3, false, 0.6, 0},
    };
    for (dcase const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<srf_srf_v_bl_spl_sur> b;
        switch (c.geometry) {
        case 0:
            b = plane_cylinder_blend(*faces, 0, M_PI, c.slicing ? circle_of_radius(2) : nullptr);
            break;
        case 1:
            b = make_blend(faces->floor, faces->torus, circle_of_radius(4), interval(0, M_PI),
                           new var_rad_two_ends(0.4, 0.6));
            break;
        case 2:
            b = make_blend(splines->floor, splines->wall, spine_y(), interval(0, 8), new var_rad_two_ends(1.0, 2.0),
                           nullptr, 0, c.slicing ? spine_y() : nullptr);
            break;
        default:
            b = make_blend(faces->floor, leaning, new ellipse(position(0, 0, 0), unit_vector(0, 0, 1),
                                                               vector(2 / c30, 0, 0), c30),
                           interval(0, M_PI), new var_rad_fixed_width(1.0));
            break;
        }
        int const got = check_levels_against_differences(*b, c.v);
        EXPECT_GE(got, c.levels);
        if (c.geometry == 3) {
            ASSERT_EQ(b->set_save_slice(c.v, 0, nullptr, 0, 0), 1);
            v_bl_contacts *s = slice_of(*b);
            EXPECT_NEAR((s->left_pt() - s->right_pt()).len(), 1.0, 1e-9);
        }
    }
}

}  // namespace

namespace {

// ---- seams

TEST_F(SrfSrfBlendTest, OnAClosedSpineTheSeamContactTakesTheValueItMovesOnFrom) {
    // The spine starts and ends on the cylinder's seam.
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = make_blend(faces->floor, faces->cylinder, circle_of_radius(2),
                                                         interval(-M_PI, M_PI), new var_rad_two_ends(0.6, 0.8));
    ASSERT_TRUE(b->periodic_v());
    double const end = b->param_range_v().end_pt(), start = b->param_range_v().start_pt();
    // The cylinder contact's parameters at v.
    auto contact_uv = [&](double v) {
        EXPECT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
        return slice_of(*b)->right_uv();
    };
    SVEC *S = slice_of(*b)->right_svec;
    surface const &cyl = S->sf();
    bool const in_u = cyl.periodic_u() != 0;
    ASSERT_TRUE(in_u || cyl.periodic_v());
    interval const R = in_u ? cyl.param_range_u() : cyl.param_range_v();
    double const p = R.length();
    auto periodic_of = [&](par_pos const &uv) { return in_u ? uv.u : uv.v; };
    struct scase {
        char const *name;
        double at, near;  // an end of the spine and a parameter just inside it
    } const cases[] = {{"start", start, start + 1e-3}, {"end", end, end - 1e-3}};
    double at_ends[2];
    int k = 0;
    for (scase const &c : cases) {
        SCOPED_TRACE(c.name);
        double const x = periodic_of(contact_uv(c.at));
        double const y = periodic_of(contact_uv(c.near));
        // Continuous with the contact moving on (or arriving): within the small step, not a
        // period away.
        EXPECT_LT(fabs(x - y), 0.01);
        EXPECT_GE(x, R.start_pt() - 1e-9);
        EXPECT_LE(x, R.end_pt() + 1e-9);
        at_ends[k++] = x;
    }
    // The same point of the cylinder, one period apart.
    EXPECT_NEAR(fabs(at_ends[1] - at_ends[0]), p, 1e-9);
    // Away from the ends the parameter lies in [low, high).
    for (double v : {-2.5, 0.0, 3.0}) {
        double const x = periodic_of(contact_uv(v));
        EXPECT_GE(x, R.start_pt());
        EXPECT_LT(x, R.end_pt());
    }
}

// ---- the extrapolated derivatives

// A blend whose derivatives cannot be solved within w of v0; it counts its solves.
class blocked_blend : public srf_srf_v_bl_spl_sur {
public:
    double v0 = 0, w = 0;
    mutable int solves = 0;
    using srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int a, int b) const override {
        ++solves;
        return srf_srf_v_bl_spl_sur::set_save_slice(v, nderiv, guess, a, b);
    }
    void slice_derivs(int nderiv, v_bl_contacts *slice) const override {
        if (fabs(slice->v - v0) < w)
            return;
        srf_srf_v_bl_spl_sur::slice_derivs(nderiv, slice);
    }
};

std::unique_ptr<blocked_blend> blocked_plane_cylinder(blend_faces const &f, double v0, double w) {
    std::unique_ptr<curve> def(circle_of_radius(2));
    double const k = 1.0 / (2.0 * M_PI);
    std::unique_ptr<blocked_blend> b(new blocked_blend(f.floor, f.cylinder, 0, def.get(), interval(0, M_PI),
                                                       new var_rad_two_ends(0.5, 0.5 + k * M_PI), nullptr, nullptr,
                                                       nullptr));
    b->calibrate_radius(0, M_PI);
    b->v0 = v0;
    b->w = w;
    return b;
}

TEST_F(SrfSrfBlendTest, UnsolvableDerivativesAreExtrapolatedFromThreeProbes) {
    double const L = M_PI;
    struct xcase {
        char const *name;
        double v0;
        double w;     // the blocked window
        double h;     // the probes' step that first leaves it
    } const cases[] = {
        // Below the middle the probes go up: 1e-7 L, 2e-7 L, then 4e-7 L clears 3e-7 L.
        {"below the middle", 1.0, 3e-7 * L, 4e-7 * L},
        // Above, down.
        {"above the middle", 2.5, 1.5e-7 * L, -2e-7 * L},
    };
    for (xcase const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<blocked_blend> b = blocked_plane_cylinder(*faces, c.v0, c.w);
        std::unique_ptr<srf_srf_v_bl_spl_sur> free_b = plane_cylinder_blend(*faces, 0, M_PI);
        std::unique_ptr<v_bl_contacts> s[3];
        for (int j = 0; j < 3; ++j) {
            ASSERT_EQ(free_b->set_save_slice(c.v0 + (j + 1) * c.h, 3, nullptr, 0, 0), 1);
            s[j].reset(new v_bl_contacts(slice_of(*free_b)));
        }
        ASSERT_EQ(b->set_save_slice(c.v0, 3, nullptr, 0, 0), 1);
        // The call itself, the probes that stayed in the window, and three found.
        int const blocked_probes = c.h > 0 ? 2 : 1;
        EXPECT_EQ(b->solves, 1 + blocked_probes + 3);
        v_bl_contacts const &S = *slice_of(*b);
        EXPECT_EQ(S.num_derivs, 3);
        auto ex = [&](auto f) { return f(*s[2]) + 3.0 * (f(*s[0]) - f(*s[1])); };
        EXPECT_NEAR(S.v, ex([](v_bl_contacts const &x) { return x.v; }), 1e-12);
        for (int k = 0; k <= 3; ++k) {
            SCOPED_TRACE(k);
            slice_values const got = level_of(S, k);
            for (int i = 0; i < 3; ++i) {
                vector const want = ex([&](v_bl_contacts const &x) { return level_of(x, k).q[i]; });
                expect_vec(got.q[i], want, 1e-9, "extrapolated");
            }
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(got.r[i], ex([&](v_bl_contacts const &x) { return level_of(x, k).r[i]; }), 1e-9);
        }
        expect_vec(S.plane_norm, ex([](v_bl_contacts const &x) { return x.plane_norm; }), 1e-9, "plane normal");
        expect_vec(S.plane_pt - position(0, 0, 0),
                   ex([](v_bl_contacts const &x) { return x.plane_pt - position(0, 0, 0); }), 1e-9, "plane point");
        expect_vec(S.right_norm_dv, ex([](v_bl_contacts const &x) { return x.right_norm_dv; }), 1e-9, "normal rate");
        expect_vec(S.left_norm_dvv, ex([](v_bl_contacts const &x) { return x.left_norm_dvv; }), 1e-9, "normal rate");
        par_pos const uv = S.right_uv();
        EXPECT_NEAR(uv.u, ex([](v_bl_contacts const &x) { return x.right_uv().u; }), 1e-9);
        EXPECT_NEAR(uv.v, ex([](v_bl_contacts const &x) { return x.right_uv().v; }), 1e-9);
        // And close to the true derivatives at v0 (quadratic extrapolation over a few 1e-7).
        ASSERT_EQ(free_b->set_save_slice(c.v0, 3, nullptr, 0, 0), 1);
        for (int k = 1; k <= 2; ++k)
            expect_vec(level_of(S, k).q[0], level_of(*slice_of(*free_b), k).q[0], 1e-4, "near the truth");
    }
}

TEST_F(SrfSrfBlendTest, ExtrapolationGivesUpWhenNoProbeHasTheLevels) {
    struct gcase {
        char const *name;
        double lo, hi;
        int solves;  // at most
    } const cases[] = {
        {"every probe blocked", 0, M_PI, 40},
        // A range of no length: the doubling step would stay 0 for ever.
        {"no range", 1.0, 1.0, 1},
    };
    for (gcase const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<blocked_blend> b = blocked_plane_cylinder(*faces, 1.0, 100.0);
        b->set_v_range(c.lo, c.hi);
        EXPECT_EQ(b->set_save_slice(1.0, 2, nullptr, 0, 0), 0);
        EXPECT_LE(b->solves, c.solves);
        // Nothing is left cached at a probe's parameter.
        EXPECT_EQ(slice_of(*b)->num_derivs, -1);
    }
}

}  // namespace

namespace {

// ---- the slice whose contact lies on a curve

TEST_F(SrfSrfBlendTest, TheSliceWhoseLeftContactLiesOnALineInTheFloor) {
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
    // The left contact line is (1 + v/8, v, 0); these lines cross it at v = 3. The search
    // stops once the two centres agree within resfit/10: along x each step lands on the answer,
    // across the contact line it closes in by a factor per step.
    position const X(1.375, 3, 0);
    struct ecase {
        char const *name;
        vector dir;
        bool with_guess;
        double tol;
    } const cases[] = {
        {"along x", vector(1, 0, 0), false, 1e-9},
        {"along x from a guess", vector(1, 0, 0), true, 1e-9},
        {"across", vector(1, -1, 0), false, resfit / 10},
    };
    for (ecase const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<curve> line(limited_straight(X - 2.0 * normalise(c.dir), c.dir, 0.0, 4.0 / c.dir.len()));
        std::unique_ptr<v_bl_contacts> guess;
        if (c.with_guess) {
            ASSERT_EQ(b->set_save_slice(2.0, 0, nullptr, 0, 0), 1);
            guess.reset(new v_bl_contacts(slice_of(*b)));
        }
        std::unique_ptr<v_bl_contacts> s(b->eval_springs(*line, 1, 2, guess.get(), 0, 0));
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s.get(), slice_of(*b)) << "a new slice owned by the caller";
        EXPECT_NEAR(s->v, 3.0, c.tol);
        position const P = s->left_pt();
        // On the line and on the contact line.
        EXPECT_LE(((P - X) * normalise(c.dir)).len(), c.tol);
        expect_point(P, position(1 + s->v / 8, s->v, 0), 1e-9, "left contact");
        expect_point(s->off_pt, position(1 + s->v / 8, s->v, 1 + s->v / 8), 1e-9, "centre");
        EXPECT_GE(s->num_derivs, 2);
    }
    // The right contacts (0, v, 1 + v/8) on the wall meet (0, 3 + t, t) at v = 32/7.
    std::unique_ptr<curve> up(limited_straight(position(0, 3, 0), vector(0, 1, 1), 0.0, 4.0));
    std::unique_ptr<v_bl_contacts> s(b->eval_springs(*up, 0, 0, nullptr, 0, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->v, 32.0 / 7.0, resfit / 10);
    expect_point(s->right_pt(), position(0, s->v, 1 + s->v / 8), 1e-9, "right contact");
}

// A blend that counts its solves.
class counting_blend : public srf_srf_v_bl_spl_sur {
public:
    mutable int solves = 0;
    using srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int a, int b) const override {
        ++solves;
        return srf_srf_v_bl_spl_sur::set_save_slice(v, nderiv, guess, a, b);
    }
};

TEST_F(SrfSrfBlendTest, ACurveTheSpringNeverMeetsGivesNull) {
    std::unique_ptr<curve> def(spine_y());
    counting_blend b(faces->floor, faces->wall, 0, def.get(), interval(0, 8), new var_rad_two_ends(1.0, 2.0), nullptr,
                     nullptr, nullptr);
    b.calibrate_radius(0, 8);
    // Parallel to the left contact line, half a unit beside it.
    std::unique_ptr<curve> beside(limited_straight(position(1.5, 0, 0), vector(0.125, 1, 0), 0.0, 8.0));
    EXPECT_EQ(b.eval_springs(*beside, 1, 0, nullptr, 0, 0), nullptr);
    ASSERT_EQ(b.set_save_slice(4.0, 0, nullptr, 0, 0), 1);
    std::unique_ptr<v_bl_contacts> guess(new v_bl_contacts(slice_of(b)));
    b.solves = 0;
    EXPECT_EQ(b.eval_springs(*beside, 1, 0, guess.get(), 0, 0), nullptr);
    // Only the retry without the guess solves a start slice.
    EXPECT_GE(b.solves, 1);
}

// ---- warnings

TEST_F(SrfSrfBlendTest, WarningsArePrintedOnlyWithTheVerbositySwitch) {
    FACE *ceiling = nullptr;
    operation([&] { ceiling = face_on(new PLANE(position(0, 0, 1), unit_vector(0, 0, -1))); });
    // A ball of radius 1 + v/8 never fits between planes one apart.
    std::unique_ptr<srf_srf_v_bl_spl_sur> tight =
        make_blend(faces->floor, ceiling, spine_y(), interval(0, 8), new var_rad_two_ends(1.0, 2.0));
    // r = 1 + 1e10 (v - 4)^2: at v = 4 the second rate trips its guard, so the second level
    // is not reached.
    position const bend_pts[3] = {position(1 + 16e10, 0, 0), position(1 - 16e10, 4, 0), position(1 + 16e10, 8, 0)};
    double const bend_knots[6] = {0, 0, 0, 8, 8, 8};
    std::unique_ptr<srf_srf_v_bl_spl_sur> bent =
        make_blend(faces->floor, faces->wall, spine_y(), interval(0, 8),
                   new var_rad_functional(bs2_curve_from_ctrlpts(2, 0, 0, 0, 3, bend_pts, nullptr, 0.0, 6, bend_knots, 0.0)));
    ASSERT_EQ(tight->set_save_slice(4, 0, nullptr, 0, 0), 0);
    v_bl_contacts guess(slice_of(*tight));
    struct wcase {
        char const *name;
        int verbosity;
        std::string want_fail, want_derivs;
    } const cases[] = {
        {"silent", 0, "", ""},
        {"verbose", 1,
         "WARNING: set_save_slice() FAILED (iter = 0), trying without guess\n"
         "WARNING: set_save_slice() FAILED (iter = 0).\n",
         "WARNING: slice_derivs(): 2 derivs requested, 1 returned\n"},
    };
    for (wcase const &c : cases) {
        SCOPED_TRACE(c.name);
        srf_srf_v_bl_verbosity = c.verbosity;
        std::string const failed =
            printed_by_obri([&] { EXPECT_EQ(tight->set_save_slice(5, 0, &guess, 0, 0), 0); });
        std::string const derivs = printed_by_obri([&] {
            ASSERT_EQ(bent->set_save_slice(4.0, 0, nullptr, 0, 0), 1);
            bent->slice_derivs(2, slice_of(*bent));
        });
        srf_srf_v_bl_verbosity = 0;
        EXPECT_EQ(failed, c.want_fail);
        EXPECT_EQ(derivs, c.want_derivs);
    }
}

}  // namespace

namespace {

// ---- the iteration's limits

// The plane z = 0 whose reported normal leans by a hair (below resnor, so the foot is still
// accepted): the two centre estimates keep a gap of about r times the lean.
class leaning_floor : public plane {
public:
    double lean;
    explicit leaning_floor(double l) : plane(position(0, 0, 0), unit_vector(0, 0, 1)), lean(l) {}
    leaning_floor(leaning_floor const &) = default;
    surface *make_copy() const override { return new leaning_floor(*this); }
    unit_vector point_normal(position const &p, par_pos const & = NULL_REF) const override {
        // The lean turns with the point, so no one position settles both estimates.
        return normalise(vector(lean * cos(7 * p.y()), lean * sin(7 * p.x()), 1));
    }
};

TEST_F(SrfSrfBlendTest, ThreeNearPassesAreAcceptedWhereTheTightTestNeverPasses) {
    plane const wall(position(0, 0, 0), unit_vector(1, 0, 0));
    std::unique_ptr<curve> def(spine_y());
    srf_srf_v_bl_spl_sur b(new blend_support_surface(leaning_floor(5e-11), nullptr),
                           new blend_support_surface(wall, nullptr), 0, *def, interval(0, 8),
                           new var_rad_two_ends(1.0, 2.0), nullptr, nullptr, nullptr);
    b.calibrate_radius(0, 8);
    for (double v : {1.0, 4.0, 6.0}) {
        SCOPED_TRACE(v);
        ASSERT_EQ(b.set_save_slice(v, 0, nullptr, 0, 0), 1);
        v_bl_contacts *s = slice_of(b);
        double const r = 1 + v / 8;
        position const cL = s->left_pt() + r * s->left_svec->N();
        position const cR = s->right_pt() + r * s->right_svec->N();
        double const gap = (cL - cR).len();
        EXPECT_GT(gap, resabs * 1e-5) << "the tight test never passed";
        EXPECT_LT(gap, resabs * 0.01);
        expect_point(s->off_pt, position(r, v, r), 1e-8, "centre");
    }
}

TEST_F(SrfSrfBlendTest, ASolveThatNeverConvergesStopsAfterFortyIterations) {
    FACE *ball = nullptr;
    operation([&] { ball = face_on(new SPHERE(position(0, 4, 5), 1.0)); });
    // A ball of radius 1 + v/8 on the floor never reaches a sphere 4 above it.
    std::unique_ptr<srf_srf_v_bl_spl_sur> b =
        make_blend(faces->floor, ball, spine_y(), interval(0, 8), new var_rad_two_ends(1.0, 2.0));
    srf_srf_v_bl_verbosity = 1;
    std::string const out = printed_by_obri([&] { EXPECT_EQ(b->set_save_slice(4, 0, nullptr, 0, 0), 0); });
    srf_srf_v_bl_verbosity = 0;
    EXPECT_EQ(out, "WARNING: set_save_slice() FAILED (iter = 40).\n");
    EXPECT_EQ(slice_of(*b)->num_derivs, -1);
}

}  // namespace

namespace {

TEST_F(SrfSrfBlendTest, ConvexAndSlicingCurveSlicesMeetTheirDefiningConditions) {
    double const a = 0.3;
    struct ccase {
        char const *name;
        int convex;
        bool slicing;  // the slicing line (a, 1, 0) t
    } const cases[] = {{"convex", 1, false}, {"slicing curve", 0, true}, {"convex, slicing curve", 1, true}};
    for (ccase const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(
            *faces, c.convex, c.slicing ? limited_straight(position(0, 0, 0), vector(a, 1, 0), -20, 20) : nullptr);
        for (double v : {1.0, 5.0}) {
            SCOPED_TRACE(v);
            ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
            v_bl_contacts *s = slice_of(*b);
            double const r = 1 + v / 8, w = c.convex ? -r : r;
            EXPECT_EQ(s->left_rad, r) << "stored radii keep their sign";
            vector const T = normalise(s->plane_norm);
            // The offset directions: the normals, taken into the slicing plane with a slicing curve.
            auto in_plane = [&](vector const &n) { return c.slicing ? vector(normalise((T * n) * T)) : n; };
            vector const nL = in_plane(vector(0, 0, 1)), nR = in_plane(vector(1, 0, 0));
            expect_point(s->left_pt() + w * nL, s->off_pt, 1e-9, "left estimate");
            expect_point(s->right_pt() + w * nR, s->off_pt, 1e-9, "right estimate");
            EXPECT_NEAR(s->left_pt().z(), 0, 1e-12);
            EXPECT_NEAR(s->right_pt().x(), 0, 1e-12);
            if (c.slicing) {
                EXPECT_TRUE(s->in_plane(s->left_pt(), resabs));
                EXPECT_TRUE(s->in_plane(s->right_pt(), resabs));
            } else {
                expect_point(s->off_pt, position(w, v, w), 1e-9, "centre");
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(SrfSrfBlendTest, SidesOfDifferentRadiusKindsSolveNothing) {
    struct mcase {
        char const *name;
        bool fixed_left;
    } const cases[] = {{"fixed width left, explicit right", true}, {"explicit left, fixed width right", false}};
    for (mcase const &c : cases) {
        SCOPED_TRACE(c.name);
        var_radius *fw = new var_rad_fixed_width(1.0), *ex = new var_rad_two_ends(1.0, 2.0);
        // As a file may pair them; the right side's implicit radius would ask the solve itself.
        std::unique_ptr<srf_srf_v_bl_spl_sur> b = make_blend(faces->floor, faces->wall, spine_y(), interval(0, 8),
                                                             c.fixed_left ? fw : ex, c.fixed_left ? ex : fw);
        EXPECT_EQ(b->set_save_slice(4, 0, nullptr, 0, 0), 0);
        EXPECT_EQ(b->get_slice(4, 0), nullptr);
        std::unique_ptr<curve> line(limited_straight(position(0, 3, 0), vector(1, 0, 0), 0, 4));
        EXPECT_EQ(b->eval_springs(*line, 1, 0, nullptr, 0, 0), nullptr);
    }
}

}  // namespace

namespace {

TEST_F(SrfSrfBlendTest, SeamPlacementMovesByWholePeriodsIntoTheSupportsRange) {
    // An open spine: only the whole periods apply.
    std::unique_ptr<srf_srf_v_bl_spl_sur> b = plane_cylinder_blend(*faces, 0, M_PI);
    ASSERT_EQ(b->set_save_slice(1.0, 0, nullptr, 0, 0), 1);
    v_bl_contacts *s = slice_of(*b);
    SVEC *S = s->right_svec;
    par_pos const home = S->uv();
    interval const R = S->sf().param_range_v();
    double const p = R.length();
    ASSERT_TRUE(S->sf().periodic_v());
    for (int k : {-3, -1, 1, 2, 7}) {
        SCOPED_TRACE(k);
        S->overwrite(par_pos(home.u, home.v + k * p), 99, 99);
        var_blend_place_on_seams(b.get(), s, S);
        EXPECT_NEAR(S->uv().v, home.v, 1e-9);
        EXPECT_NEAR(S->uv().u, home.u, 0.0) << "not periodic in u: untouched";
        expect_point(S->P(), position(0, 0, plane_cylinder_radius(1.0)) + 2 * vector(cos(1.0), sin(1.0), 0), 1e-9,
                     "the same point");
    }
    // The low end of the range is kept, the high end becomes the low one.
    for (double x : {R.start_pt(), R.end_pt()}) {
        S->overwrite(par_pos(home.u, x), 99, 99);
        var_blend_place_on_seams(b.get(), s, S);
        EXPECT_NEAR(S->uv().v, R.start_pt(), 1e-9) << x;
    }
}

}  // namespace

namespace {

TEST_F(SrfSrfBlendTest, AContactStepOnASplineIsBoundedByItsParameterBox) {
    std::unique_ptr<spline_faces> splines;
    operation([&] { splines.reset(new spline_faces); });
    std::unique_ptr<srf_srf_v_bl_spl_sur> b =
        make_blend(splines->floor, splines->wall, spine_y(), interval(0, 8), new var_rad_two_ends(1.0, 2.0));
    ASSERT_EQ(b->set_save_slice(4, 0, nullptr, 0, 0), 1);
    v_bl_contacts *s = slice_of(*b);
    SVEC *S = s->left_svec;
    struct kcase {
        char const *name;
        position X;
        int moves;
    } const cases[] = {
        {"near", position(2.0, 4.5, 1.0), 1},
        // Some hundred spans of the box away: neither step is usable.
        {"far", position(3000, 4, 1), 0},
    };
    for (kcase const &c : cases) {
        SCOPED_TRACE(c.name);
        S->overwrite(par_pos(0.5, 0.5), 99, 99);
        par_pos const before = S->uv();
        double const d0 = (S->P() - c.X).len();
        EXPECT_EQ(var_blend_contact_step(S, c.X, s, 0), c.moves);
        if (c.moves) {
            EXPECT_LT((S->P() - c.X).len(), d0);
        } else {
            EXPECT_EQ(S->uv().u, before.u);
            EXPECT_EQ(S->uv().v, before.v);
        }
    }
    // Repeated steps reach the foot: the offset from X is along the normal.
    position const X(2.0, 4.5, 1.0);
    for (int k = 0; k < 8; ++k)
        ASSERT_EQ(var_blend_contact_step(S, X, s, 0), 1);
    EXPECT_LT(((X - S->P()) * S->N()).len(), 1e-9);
}

}  // namespace

namespace {

// A blend whose unguided solves fail below a spine parameter; it keeps the parameters asked.
class low_start_blend : public srf_srf_v_bl_spl_sur {
public:
    double fail_below = -1e30;
    mutable std::vector<double> unguided;
    using srf_srf_v_bl_spl_sur::srf_srf_v_bl_spl_sur;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int a, int b) const override {
        if (guess == nullptr) {
            unguided.push_back(v);
            if (v < fail_below)
                return 0;
        }
        return srf_srf_v_bl_spl_sur::set_save_slice(v, nderiv, guess, a, b);
    }
};

TEST_F(SrfSrfBlendTest, TheSpringSearchStartsAtTheNearestSampleAndStepsTowardsTheMiddle) {
    std::unique_ptr<curve> def(spine_y());
    low_start_blend b(faces->floor, faces->wall, 0, def.get(), interval(0, 8), new var_rad_two_ends(1.0, 2.0), nullptr,
                      nullptr, nullptr);
    b.calibrate_radius(0, 8);
    // Along x through the left contact at v = 1.5: the samples of the spine at -0.05, 0.17,
    // 0.39 and 0.61 of [0, 8] lie 1.9, 0.14, 1.62 and 3.38 from it.
    position const X(1 + 1.5 / 8, 1.5, 0);
    std::unique_ptr<curve> line(limited_straight(X - vector(2, 0, 0), vector(1, 0, 0), 0, 4));
    struct scase {
        char const *name;
        double fail_below;
        std::vector<double> asked;
    } const cases[] = {
        {"the nearest sample solves", -1e30, {1.36}},
        // Steps of (4 - 1.36)/5 until one solves.
        {"steps towards the middle", 2.5, {1.36, 1.888, 2.416, 2.944}},
        {"none solves", 10, {1.36, 1.888, 2.416, 2.944, 3.472, 4.0}},
    };
    for (scase const &c : cases) {
        SCOPED_TRACE(c.name);
        b.fail_below = c.fail_below;
        b.unguided.clear();
        slice_of(b)->num_derivs = -1;
        std::unique_ptr<v_bl_contacts> s(b.eval_springs(*line, 1, 0, nullptr, 0, 0));
        ASSERT_GE(b.unguided.size(), c.asked.size());
        for (size_t k = 0; k < c.asked.size(); ++k)
            EXPECT_NEAR(b.unguided[k], c.asked[k], 1e-12) << k;
        if (c.fail_below > 8) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(b.unguided.size(), c.asked.size());
        } else {
            ASSERT_NE(s, nullptr);
            EXPECT_NEAR(s->v, 1.5, 1e-9);
            expect_point(s->left_pt(), X, 1e-9, "left contact");
        }
    }
}

}  // namespace
