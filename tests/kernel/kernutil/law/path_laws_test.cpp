// Path and frame laws: steps between laws, a rail turned about a path, a vector carried along
// a path with the least rotation, and a space vector in a surface's parameter plane.

#include <math.h>

#include <string>
#include <vector>

#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/path_laws.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;

namespace {

// Builds path and frame laws from text, evaluates them at one parameter and compares the result
// with vectors worked out by hand. The tables of cases go through parse, then values, then
// expect_near or an exact comparison. Malformed texts are parsed inside trapped, which hands the
// raised error number back to the test. Later checks reach past the text interface, casting the
// parsed law to its class to look at samples, domains and sub-laws.
std::vector<double> values(law *l, double x) {
    // Both arrays get at least one slot, so in[0] and the callers' [0] exist even if a law reports
    // dimension 0. Inputs after the first stay 0.
    std::vector<double> in(l->tdim() > 1 ? l->tdim() : 1, 0.0);
    in[0] = x;
    std::vector<double> out(l->rdim() > 0 ? l->rdim() : 1, 0.0);
    l->evaluate(in.data(), out.data());
    return out;
}

// The size check comes first because the loop indexes got by want's length. A failed ASSERT leaves
// just this helper; the calling test goes on.
void expect_near(std::vector<double> const &got, std::vector<double> const &want, double tol, std::string const &what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

double const half_pi = 1.5707963267948966;

}  // namespace

TEST_F(LawTest, StepTakesThePieceRightOfEachBreakpoint) {
    struct {
        char const *text;
        double x, want;
    } const cases[] = {
        {"STEP(1,0,2,1,3)", -0.5, 1}, {"STEP(1,0,2,1,3)", 0, 2}, {"STEP(1,0,2,1,3)", 0.5, 2},
        {"STEP(1,0,2,1,3)", 1, 3},    {"STEP(1,0,2,1,3)", 2, 3}, {"STEP(1,0,2,0,3)", -1e-9, 1},
        {"STEP(1,0,2,0,3)", 0, 3},    {"STEP(1,0,2,0,3)", 1e-9, 3}, {"STEP(X^2)", 3, 9},
        {"STEP(VEC(X,1,2),0,1)", 5, 1},
    };
    // Pieces and breakpoints alternate: STEP(1,0,2,1,3) is 1 below 0, 2 from 0 up to 1, and 3 from
    // 1 on. A repeated breakpoint, as in STEP(1,0,2,0,3), leaves the middle piece empty, so the
    // value jumps from 1 to 3 at 0.
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        EXPECT_EQ(l->take_dim(), 1);
        EXPECT_EQ(values(l.get(), c.x)[0], c.want) << c.text << " at " << c.x;
    }
    struct {
        char const *text;
        int err;
    } const errors[] = {
        {"STEP(1,1,2,0,3)", LAW_STEP_ORDER}, {"STEP(1,X,2)", LAW_STEP_ODD}, {"STEP(1,0)", LAW_STEP_NUM},
        {"STEP(1,0,2,3)", LAW_STEP_NUM},
    };
    // Breakpoints may be equal but not descend (1 then 0), must be constants (X is refused), and
    // need a piece after the last one, so an even number of arguments fails.
    for (auto const &e : errors) {
        int const got = trapped([&] { law_use l(parse(e.text)); });
        EXPECT_EQ(got, e.err) << e.text;
    }
    // The derivative keeps the breakpoint and differentiates each piece: 1 left of 0, 2*X from 0
    // on, hence 0 at the breakpoint itself.
    law_use step(parse("STEP(X,0,X^2)"));
    law_use d(step->derivative(0));
    law_use want(parse("STEP(1,0,2*X)"));
    for (double x : {-2.0, -0.1, 0.0, 0.7, 3.0})
        EXPECT_EQ(values(d.get(), x)[0], values(want.get(), x)[0]) << x;
}

TEST_F(LawTest, TwistTurnsTheRailAboutTheTangent) {
    struct {
        char const *text;
        double x;
        std::vector<double> want;
    } const cases[] = {
        {"TWIST(VEC(0,1,0),VEC(X,0,0),0.5)", 0.3, {0, cos(0.5), sin(0.5)}},
        {"TWIST(VEC(0,1,0),VEC(2*X,0,0),X)", 1.2, {0, cos(1.2), sin(1.2)}},
        {"TWIST(VEC(0,0,3),VEC(0,X,0),0)", 0.0, {0, 0, 3}},
        {"TWIST(VEC(1,1,1),VEC(X,X^2,0),0)", 0.5, {1, 1, 1}},
    };
    // The angle turns right-handed about the path's tangent: (0,1,0) about +x by 0.5 gives (0, cos
    // 0.5, sin 0.5). The path 2*X shows that the tangent's length has no effect. With angle 0 the
    // rail returns as given, neither scaled to unit length nor made perpendicular.
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        expect_near(values(l.get(), c.x), c.want, 1e-12, c.text);
        // The simplifier replaces it by its expansion.
        law_use s(l->simplify(0, 0));
        EXPECT_FALSE(s->isa(twist_path_law::id())) << text_of(s.get());
        expect_near(values(s.get(), c.x), c.want, 1e-12, c.text);
    }
    law_use one(parse("X"));
    // Calling make_one directly hands it two sub-laws without going through the parser; proto just
    // supplies the object to call it on.
    law *two[2] = {one.get(), one.get()};
    law_use proto(parse("TWIST(X,X,X)"));
    EXPECT_EQ(trapped([&] { static_cast<multiple_law *>(proto.get())->make_one(two, 2); }), LAW_TWIST_NUM);
}

TEST_F(LawTest, MinimalRotationCarriesAStartVector) {
    struct {
        char const *text;
        double x;
        std::vector<double> want;
    } const cases[] = {
        // A straight path keeps a perpendicular start vector.
        {"MINROT(VEC(X,2*X,0),VEC(0,0,1),0,10)", 7.3, {0, 0, 1}},
        {"MINROT(VEC(X,0,0),VEC(0,0.6,0.8),-1,1)", 0.25, {0, 0.6, 0.8}},
        // On a planar circle a start vector normal to the plane stays normal to it.
        {"MINROT(VEC(COS(X),SIN(X),0),VEC(0,0,1),0,6)", 4.4, {0, 0, 1}},
        {"MINROT(VEC(COS(X),SIN(X),0),VEC(0,0,1),0,6)", -1, {0, 0, 1}},
        {"MINROT(VEC(COS(X),SIN(X),0),VEC(0,0,1),0,6)", 7, {0, 0, 1}},
        // Equal ends: everything from the first sample.
        {"MINROT(VEC(X,0,0),VEC(0,1,0),2,2)", 5, {0, 1, 0}},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        // The number of samples does not depend on the interval, even when both ends are equal, so
        // the last sample has index 999.
        EXPECT_EQ(static_cast<min_rotation_law *>(l.get())->sample_count(), 1000);
        expect_near(values(l.get(), c.x), c.want, 1e-9, c.text);
    }
    // Beyond the ends: one step from the first and from the last sample.
    law_use circle(parse("MINROT(VEC(COS(X),SIN(X),X),VEC(0,-1,1),0,6)"));
    auto *m = static_cast<min_rotation_law *>(circle.get());
    law *path = m->fsub(0);
    // The expected values come from the same step function, started at the end samples: from 0 to
    // -1 and from 6 to 7.
    vector const lo = min_rotation_step(path, m->sample(0), 0.0, -1.0);
    vector const hi = min_rotation_step(path, m->sample(999), 6.0, 7.0);
    expect_near(values(m, -1.0), {lo.x(), lo.y(), lo.z()}, 1e-12, "below");
    expect_near(values(m, 7.0), {hi.x(), hi.y(), hi.z()}, 1e-12, "above");
    // The carried vector stays normal to the helix's tangent.
    for (double x : {0.5, 2.0, 5.5}) {
        std::vector<double> v = values(m, x);
        // The helix (cos x, sin x, x) has tangent (-sin x, cos x, 1), and this is its dot product
        // with the carried vector. The start vector (0,-1,1) qualifies at x = 0, where the tangent
        // is (0,1,1) and the product is -1 + 1 = 0.
        EXPECT_NEAR(-sin(x) * v[0] + cos(x) * v[1] + v[2], 0.0, 1e-6) << x;
    }
    // The domain is the interval given as the last two arguments, although evaluation beyond it
    // works.
    law_domain *d = m->domain();
    EXPECT_EQ(d->greatest_lower_bound(0), 0.0);
    EXPECT_EQ(d->least_upper_bound(0), 6.0);
    // Two sub-laws take the ends from the path's domain.
    law_use ends(parse("MINROT(DOMAIN(VEC(X,0,0),1,4),VEC(0,1,0))"));
    interval r;
    ends->term_domain(0, r);
    EXPECT_EQ(r.start_pt(), 1.0);
    EXPECT_EQ(r.end_pt(), 4.0);
    // In turn: no ends and a path without a bounded domain, one end missing, a start vector of two
    // components, and one argument too many. All raise the same error.
    for (char const *bad : {"MINROT(VEC(X,0,0),VEC(0,1,0))", "MINROT(VEC(X,0,0),VEC(0,1,0),0)",
                            "MINROT(VEC(X,0,0),VEC(0,1),0,1)", "MINROT(VEC(X,0,0),VEC(0,1,0),0,1,2)"}) {
        int const got = trapped([&] { law_use l(parse(bad)); });
        EXPECT_EQ(got, LAW_MR_NUM) << bad;
    }
}

TEST_F(LawTest, RotationStepWithoutAChordFallsBackToTheProjection) {
    law_use path(parse("VEC(COS(X),SIN(X),0)"));
    // With both parameters 0 there is no chord to turn by. The tangent there is (0,1,0); taking it
    // out of (1,1,1) leaves (1,0,1), which is scaled to unit length.
    vector const g = min_rotation_step(path.get(), vector(1, 1, 1), 0.0, 0.0);
    double const r = 1 / sqrt(2.0);
    EXPECT_NEAR(g.x(), r, 1e-12);
    EXPECT_NEAR(g.y(), 0.0, 1e-12);
    EXPECT_NEAR(g.z(), r, 1e-12);
}

TEST_F(LawTest, SurfaceVectorsInTheParameterPlane) {
    double const r = 1 / sqrt(2.0);
    struct {
        char const *text;
        double x;
        std::vector<double> want;
        double tol;
    } const cases[] = {
        {"SURFVEC(VEC(X,Y,0),VEC(1,1,5),VEC(X,2*X))", 0.3, {r, r, 0.3, 0.6}, 1e-12},
        {"SURFVEC(VEC(X,Y,0),VEC(-3,0,1),VEC(1,X))", 0.3, {-1, 0, 1, 0.3}, 1e-12},
        {"SURFVEC(VEC(X,0,Y),VEC(0,7,2),VEC(X,X))", 0.5, {0, 1, 0.5, 0.5}, 1e-12},
        // V normal to the surface: no direction.
        {"SURFVEC(VEC(X,Y,0),VEC(0,0,1),VEC(X,X))", 0.5, {0, 0, 0.5, 0.5}, 0.0},
        // A pole at u = umin: the direction along u, v where the nearby line reaches furthest.
        {"SURFVEC(DOMAIN(VEC(X*COS(Y),X*SIN(Y),0),0,1,0,3),VEC(0,1000000,0),VEC(0,X))", 0.4, {1, 0, 0, half_pi}, 1e-4},
        // The same with u and v exchanged, at the lower end of v.
        {"SURFVEC(DOMAIN(VEC(Y*COS(X),Y*SIN(X),0),0,3,0,1),VEC(0,1000000,0),VEC(X,0))", 0.4, {0, 1, half_pi, 0}, 1e-4},
    };
    // The result holds a unit direction in (u,v), then the point (u,v) itself. In the first case
    // the part of (1,1,5) normal to the plane drops out, (1,1) becomes (r,r), and the point at X =
    // 0.3 is (0.3,0.6). At a pole the collapsed parameter is replaced as well: the given 0.4 comes
    // back as half_pi, where the line from the pole runs along the vector's y direction.
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        EXPECT_EQ(l->return_dim(), 4);
        expect_near(values(l.get(), c.x), c.want, c.tol, c.text);
    }
    // A third argument that is not a vector, a missing one and an extra one are refused as syntax
    // errors.
    for (char const *bad : {"SURFVEC(VEC(X,Y,0),VEC(1,1,5),X)", "SURFVEC(VEC(X,Y,0),VEC(1,1,5))",
                            "SURFVEC(VEC(X,Y,0),VEC(1,1,5),VEC(X,X),X)"}) {
        int const got = trapped([&] { law_use l(parse(bad)); });
        EXPECT_EQ(got, LAW_SYNTAX) << bad;
    }
}

TEST_F(LawTest, PathKeywordsPrintBack) {
    struct {
        char const *text, *form1, *form2;
    } const cases[] = {
        {"TWIST(VEC(0,1,0),VEC(X,0,0),1)", "TWIST(VEC(0,1,0),VEC(X,0,0),1)", "no_maple([0,1,0],[X,0,0],1)"},
        {"STEP(1,0,X)", "STEP(1,0,X)", "no_maple(1,0,X)"},
        {"MINROT(VEC(X,0,0),VEC(0,1,0),0,1)", "MINROT(VEC(X,0,0),VEC(0,1,0),0,1)", "no_maple([X,0,0],[0,1,0],0,1)"},
        {"SURFVEC(VEC(X,Y,0),VEC(1,0,0),VEC(X,X))", "SURFVEC(VEC(X,Y,0),VEC(1,0,0),VEC(X,X))", nullptr},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        EXPECT_EQ(text_of(l.get(), 1), c.form1);
        std::string const two = text_of(l.get(), 2);
        // A null form2 means that just the wrapper is checked: 9 is the length of "no_maple(".
        if (c.form2)
            EXPECT_EQ(two, c.form2);
        else
            EXPECT_EQ(two.compare(0, 9, "no_maple("), 0) << two;
        // Form 1 has to be valid input: parsing it again must give a law that prints the same
        // text.
        law_use back(parse(text_of(l.get(), 1).c_str()));
        ASSERT_NE(back.get(), nullptr);
        EXPECT_EQ(text_of(back.get()), c.form1);
    }
}
