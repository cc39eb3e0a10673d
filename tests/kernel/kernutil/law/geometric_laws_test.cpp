// Geometric laws: unit vectors and normals of laws, and the laws that read curve, wire,
// surface and transform items, against closed forms and second methods.

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_law.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/law_law_data.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/surface_law_data.h"
#include "kernel/kernutil/law/transform_law_data.h"
#include "kernel/kernutil/law/wire_law_data.h"
#include "tests/kernel/kernutil/law/geometry_items.h"
#include "tests/kernel/kernutil/law/law_test_support.h"

using law_test::parse;
using law_test::text_of;
using law_test::trapped;
using law_test::item_use;
using law_test::parse_with;

namespace {

// Evaluates a law at one input and returns its outputs. A short input is filled with zeros up to
// the law's tdim(), and at least one slot is kept, so a law that takes no input still gets a valid
// pointer. Extra inputs are passed on unchanged.
std::vector<double> values(law *l, std::vector<double> in) {
    std::vector<double> x(in);
    if ((int)x.size() < l->tdim())
        x.resize(l->tdim(), 0.0);
    if (x.empty())
        x.push_back(0.0);
    // At least one output slot is kept even where rdim() is zero, so data() has room behind it and
    // callers may read [0].
    std::vector<double> out(l->rdim() > 0 ? l->rdim() : 1, 0.0);
    l->evaluate(x.data(), out.data());
    return out;
}

// Compares each output of a law with a wanted value. The size check has to come first, since the
// loop indexes got by the length of want. A failed ASSERT returns from this helper only, so the
// calling test runs on.
void expect_values(law *l, std::vector<double> in, std::vector<double> want, double tol, std::string const &what) {
    std::vector<double> got = values(l, in);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

}  // namespace

// The degenerate rows fix what happens without a direction: a zero vector normalizes to zeros and
// a straight line has a zero FRENET vector. SURFNORM is not scaled to unit length: for
// VEC(2*X,3*Y,0) the partials (2,0,0) and (0,3,0) cross to (0,0,6), and for VEC(X,Y,X*Y) at (2,3)
// the partials (1,0,3) and (0,1,2) cross to (-3,-2,1).
TEST_F(LawTest, UnitVectorsAndNormalsOfLaws) {
    struct {
        char const *text;
        std::vector<double> in, want;
    } const cases[] = {
        {"NORM(VEC(3,0,4))", {0}, {0.6, 0, 0.8}},
        {"NORM(VEC(0,0,0))", {0}, {0, 0, 0}},
        {"NORM(-2)", {0}, {-1}},
        {"NORM(X)", {0}, {0}},
        {"FRENET(VEC(X,2*X,-X))", {0.3}, {0, 0, 0}},
        {"FRENET(VEC(2*COS(X),2*SIN(X),0))", {0.7}, {-cos(0.7), -sin(0.7), 0}},
        {"SURFNORM(VEC(2*X,3*Y,0))", {0.4, -1.5}, {0, 0, 6}},
        {"SURFNORM(VEC(X,Y,X*Y))", {2, 3}, {-3, -2, 1}},
    };
    for (auto const &c : cases) {
        law_use l(parse(c.text));
        ASSERT_NE(l.get(), nullptr) << c.text;
        // The trap turns an error raised during evaluation into a number, so a row that raises is
        // reported under its own text and the later rows still run.
        int const err = trapped([&] { expect_values(l.get(), c.in, c.want, 1e-12, c.text); });
        EXPECT_EQ(err, 0) << c.text;
    }
}

TEST_F(LawTest, ExpandedFormsHaveTheirShapes) {
    law_use n(parse("NORM(VEC(X,1,0))"));
    // The expansion is v * (v.v)^-0.5, which is v over its length, written with ordinary laws that
    // can be differentiated and simplified.
    EXPECT_EQ(text_of(static_cast<norm_law *>(n.get())->expanded()), "VEC(X,1,0)*DOT(VEC(X,1,0),VEC(X,1,0))^-0.5");
    law_use s(parse("SURFNORM(VEC(X,Y,0))"));
    EXPECT_TRUE(static_cast<surfnorm_law *>(s.get())->expanded()->isa(cross_law::id()));
    // SURFNORM has an expansion but does not offer it to the simplifier, whereas NORM below hands
    // out the very object that expanded() returns.
    EXPECT_EQ(s->sub_simplify(), nullptr);
    law_use e(n->sub_simplify());
    EXPECT_EQ(e.get(), static_cast<norm_law *>(n.get())->expanded());
    // The unit vector's derivative, against differences of its values.
    law_use d(n->derivative(0));
    // A central difference has an error of order h squared, here about 1e-10, with rounding of
    // about 1e-11 on top, so the 1e-8 bound leaves room for both.
    double const h = 1e-5, x = 0.8;
    std::vector<double> a = values(n.get(), {x + h}), b = values(n.get(), {x - h}), got = values(d.get(), {x});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], (a[i] - b[i]) / (2 * h), 1e-8);
    // Two laws parsed separately are equal here, so NORM compares by its content. Laws that read
    // items behave differently, as the CUR test shows.
    law_use n1(parse("NORM(X)")), n2(parse("NORM(X)"));
    EXPECT_TRUE(*n1.get() == *n2.get());
}

TEST_F(LawTest, CurveLawsAndTheirDerivatives) {
    ellipse const e(position(1, 2, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    // The range end is written with the same digits as in the domain check further down, because
    // that check compares exactly.
    item_use c(new curve_law_data(&e, 0, 6.2831853071796));
    // EDGE1 in the text stands for the first entry of the item list passed beside it. Printed
    // without a list, the law shows the bare word EDGE.
    law_use cur(parse_with("CUR(EDGE1)", {c.d}));
    ASSERT_NE(cur.get(), nullptr);
    EXPECT_EQ(text_of(cur.get()), "CUR(EDGE)");
    double const t = 0.9;
    position P;
    vector d1, d2;
    e.eval(t, P, d1, d2);
    expect_values(cur.get(), {t}, {P.x(), P.y(), P.z()}, 1e-12, "CUR");
    law_use d(cur->derivative(0));
    ASSERT_TRUE(d->isa(dcurve_law::id()));
    EXPECT_EQ(static_cast<dcurve_law *>(d.get())->order(), 1);
    expect_values(d.get(), {t}, {d1.x(), d1.y(), d1.z()}, 1e-12, "DCUR 1");
    law_use dd(d->derivative(0));
    ASSERT_TRUE(dd->isa(dcurve_law::id()));
    EXPECT_EQ(static_cast<dcurve_law *>(dd.get())->order(), 2);
    expect_values(dd.get(), {t}, {d2.x(), d2.y(), d2.z()}, 1e-12, "DCUR 2");
    // DCUR differentiates into another DCUR only up to order 2. Beyond that the result is a
    // general derivative_law, a new object on each call, and its value is checked to 1e-5 instead
    // of 1e-12.
    law_use third(dd->derivative(0)), again(dd->derivative(0));
    EXPECT_TRUE(third->isa(derivative_law::id()));
    EXPECT_NE(third.get(), again.get()) << "numerical derivatives are made anew";
    // The third derivative of the ellipse is minus its first.
    expect_values(third.get(), {t}, {-d1.x(), -d1.y(), -d1.z()}, 1e-5, "D(DCUR 2)");
    // Unlike the numerical derivative above, the first derivative of CUR is kept by the law, so a
    // second request gives the same pointer.
    law_use cached(cur->derivative(0));
    EXPECT_EQ(cached.get(), d.get());
    // The domain is the item's range, one object on both calls.
    law_domain *dom = cur->domain();
    EXPECT_EQ(dom, cur->domain());
    EXPECT_EQ(dom->least_upper_bound(0), 6.2831853071796);
    // The ellipse's own law stands in for CUR in the simplifier, and DCUR's for its order.
    law_use form(cur->sub_simplify());
    ASSERT_NE(form.get(), nullptr);
    expect_values(form.get(), {t}, {P.x(), P.y(), P.z()}, 1e-12, "law form");
    law_use dform(dd->sub_simplify());
    ASSERT_NE(dform.get(), nullptr);
    expect_values(dform.get(), {t}, {d2.x(), d2.y(), d2.z()}, 1e-12, "DCUR law form");
    // Two CUR laws of one item are different laws.
    law_use other(parse_with("CUR(EDGE1)", {c.d}));
    EXPECT_FALSE(*cur.get() == *other.get());
    // Equality still has to hold for a law and itself, although it fails for two laws built over
    // one item.
    EXPECT_TRUE(*cur.get() == *cur.get());
}

// CURD is the chord length between the points at s and t; CURI is the squared chord over (s-t)^2.
// On this line, at (2,-3) the chord is 5, so CURI is 25/25 = 1. When s and t coincide or nearly
// do, CURI gives the fixed value 1e10 instead of the quotient, while CURD still gives the small
// distance.
TEST_F(LawTest, ChordLawsOfACurve) {
    straight const line(position(1, 1, 1), unit_vector(0, 0.6, 0.8));
    item_use c(new curve_law_data(&line, -10, 10));
    law_use curi(parse_with("CURI(EDGE1)", {c.d}));
    law_use curd(parse_with("CURD(EDGE1)", {c.d}));
    struct {
        double s, t, curi, curd;
    } const cases[] = {
        {0.5, 0.5, 1e10, 0.0}, {0.5, 0.5 + 5e-7, 1e10, 5e-7}, {0, 1, 1, 1}, {2, -3, 1, 5}, {-4, 4, 1, 8},
    };
    for (auto const &k : cases) {
        EXPECT_NEAR(values(curi.get(), {k.s, k.t})[0], k.curi, 1e-9) << k.s << " " << k.t;
        EXPECT_NEAR(values(curd.get(), {k.s, k.t})[0], k.curd, 1e-9) << k.s << " " << k.t;
    }
    // On a circle the two partial derivatives differ: distinct laws, values by differences.
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    item_use k(new curve_law_data(&circle, 0, 6.2831853071796));
    law_use ci(parse_with("CURI(EDGE1)", {k.d}));
    law_use ds(ci->derivative(0)), dt(ci->derivative(1));
    EXPECT_NE(ds.get(), dt.get());
    EXPECT_FALSE(*ds.get() == *dt.get());
    // For a unit circle the squared chord is 2 - 2cos(s-t). At s = 0.3 and t = 1.4 that is about
    // 1.0928, and over 1.21 it gives about 0.903. The value depends on s-t alone, so the two
    // partials have opposite signs and mixing them up would fail the checks below.
    auto f = [&](double s, double t) {
        double const d2 = 2 - 2 * cos(s - t);
        return d2 / ((s - t) * (s - t));
    };
    double const h = 1e-5, s = 0.3, t = 1.4;
    EXPECT_NEAR(values(ds.get(), {s, t})[0], (f(s + h, t) - f(s - h, t)) / (2 * h), 1e-5);
    EXPECT_NEAR(values(dt.get(), {s, t})[0], (f(s, t + h) - f(s, t - h)) / (2 * h), 1e-5);
}

TEST_F(LawTest, CurvatureOfCurveAndWireItems) {
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
    item_use c(new curve_law_data(&circle, 0, 1));
    law_use k(parse_with("CURC(EDGE1)", {c.d}));
    // The curvature of a circle is one over its radius, here 1/4.
    EXPECT_NEAR(values(k.get(), {0.3})[0], 0.25, 1e-12);
    EXPECT_EQ(k->singularities(nullptr, nullptr), 0);
    // The chain is declared before the item and the laws that read its wire. Destruction runs in
    // reverse order, so the entities are lost last.
    law_geometry::chain ch;
    law_geometry::make_line_arc(ch);
    item_use w(new wire_law_data(ch.wire));
    law_use kw(parse_with("CURC(EDGE1)", {w.d}));
    // The wire's parameter runs from the start of the chain, though the wire is held at its second
    // coedge: 0 to 2 is the line, with curvature 0, and the unit arc follows up to about 3.57,
    // with curvature 1. The jump at the joint is the one singularity, at 2.0.
    EXPECT_NEAR(values(kw.get(), {1.0})[0], 0.0, 1e-12);
    EXPECT_NEAR(values(kw.get(), {3.0})[0], 1.0, 1e-9);
    double *where = nullptr;
    int *kinds = nullptr;
    ASSERT_EQ(kw->singularities(&where, &kinds), 1);
    EXPECT_NEAR(where[0], 2.0, 1e-12);
    // The array of places is handed to the caller, who frees it with delete[].
    delete[] where;
    // WIRE and DWIRE on the same item.
    law_use pos(parse_with("WIRE(WIRE1)", {w.d}));
    expect_values(pos.get(), {1.5}, {1.5, 0, 0}, 1e-12, "WIRE");
    law_use d(pos->derivative(0));
    ASSERT_TRUE(d->isa(dwire_law::id()));
    expect_values(d.get(), {1.5}, {1, 0, 0}, 1e-12, "DWIRE");
    EXPECT_EQ(pos->domain()->least_upper_bound(0), static_cast<wire_law_data *>(w.d)->data_end());
    // An order of 3 can be written and parsed; the error comes only when the law is evaluated.
    law_use third(parse_with("DWIRE(WIRE1,3)", {w.d}));
    EXPECT_EQ(trapped([&] { values(third.get(), {0.5}); }), LAW_DATA_WIRE);
}

// MAP carries the input range 0 to 1 onto the path's range, here 2 to 6. Input 0.25 becomes 2 +
// 0.25*4 = 3, so the value is 9 + sin(3). The derivative gains the range's length as a factor:
// 4*(2*3 + cos(3)).
TEST_F(LawTest, MapOntoAPathRange) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    item_use c(new curve_law_data(&line, 2, 6));
    law_use m(parse_with("MAP(X^2+SIN(X),EDGE1)", {c.d}));
    ASSERT_NE(m.get(), nullptr);
    EXPECT_EQ(text_of(m.get()), "MAP(X^2+SIN(X),EDGE)");
    EXPECT_NEAR(values(m.get(), {0.25})[0], 9 + sin(3.0), 1e-12);
    law_use d(m->derivative(0));
    EXPECT_NEAR(values(d.get(), {0.25})[0], 4 * (6 + cos(3.0)), 1e-12);
}

TEST_F(LawTest, SurfaceLawsAndPartialDerivatives) {
    sphere const ball(position(1, 0, 0), 2.0);
    // The two ranges differ so that the term_domain check at the end can tell them apart: term 1
    // has to end at 3, which is v's end and not u's.
    interval const u(-1.5, 1.5), v(-3, 3);
    item_use s(new surface_law_data(&ball, &u, &v));
    law_use surf(parse_with("SURF(SURF1)", {s.d}));
    ASSERT_NE(surf.get(), nullptr);
    par_pos const at(0.3, 0.8);
    position P;
    vector d1[2], d2[3];
    ball.eval(at, P, d1, d2);
    expect_values(surf.get(), {at.u, at.v}, {P.x(), P.y(), P.z()}, 1e-12, "SURF");
    law_use du(surf->derivative(0)), dv(surf->derivative(1)), dw(surf->derivative(2));
    expect_values(du.get(), {at.u, at.v}, {d1[0].x(), d1[0].y(), d1[0].z()}, 1e-12, "Su");
    expect_values(dv.get(), {at.u, at.v}, {d1[1].x(), d1[1].y(), d1[1].z()}, 1e-12, "Sv");
    expect_values(dw.get(), {at.u, at.v}, {d1[0].x(), d1[0].y(), d1[0].z()}, 1e-12, "input 2 reads u");
    // Suv by differences of Su along v.
    law_use suv(parse_with("DSURF(SURF1,1,1)", {s.d}));
    double const h = 1e-5;
    position q;
    vector a[2], b[2];
    ball.eval(par_pos(at.u, at.v + h), q, a);
    ball.eval(par_pos(at.u, at.v - h), q, b);
    vector const diff = (a[0] - b[0]) / (2 * h);
    expect_values(suv.get(), {at.u, at.v}, {diff.x(), diff.y(), diff.z()}, 1e-8, "Suv");
    // Past second order the surface law also falls back on a numerical derivative, made anew on
    // each call.
    law_use n1(suv->derivative(0)), n2(suv->derivative(0));
    EXPECT_TRUE(n1->isa(derivative_law::id()));
    EXPECT_NE(n1.get(), n2.get());
    // Orders outside the six pairs write zeros.
    law_use odd(parse_with("DSURF(SURF1,3,0)", {s.d}));
    expect_values(odd.get(), {at.u, at.v}, {0, 0, 0}, 0.0, "DSURF 3 0");
    // The surface normal through the surface law.
    law_use normal(parse_with("SURFNORM(SURF(SURF1))", {s.d}));
    // Between two vectors the operator * is the cross product, taken as Su x Sv; the reverse order
    // would flip the sign.
    vector const cross = d1[0] * d1[1];
    expect_values(normal.get(), {at.u, at.v}, {cross.x(), cross.y(), cross.z()}, 1e-9, "SURFNORM of SURF");
    interval r;
    surf->term_domain(1, r);
    EXPECT_EQ(r.end_pt(), 3.0);
    EXPECT_EQ(surf->domain()->dim(), 2);
}

// SURFPERP returns the surface parameters of the foot, not a point, hence two outputs. An optional
// third argument gives the starting u and v.
TEST_F(LawTest, FootOfThePerpendicularWithAndWithoutAGuess) {
    plane const flat(position(0, 0, 1), unit_vector(0, 0, 1));
    item_use s(new surface_law_data(&flat, nullptr, nullptr));
    law_use plain(parse_with("SURFPERP(SURF1,VEC(X,2*X,5))", {s.d}));
    law_use guessed(parse_with("SURFPERP(SURF1,VEC(X,2*X,5),VEC(0,0))", {s.d}));
    ASSERT_NE(plain.get(), nullptr);
    ASSERT_NE(guessed.get(), nullptr);
    EXPECT_EQ(plain->return_dim(), 2);
    std::vector<double> a = values(plain.get(), {0.7}), b = values(guessed.get(), {0.7});
    EXPECT_NEAR(a[0], b[0], 1e-9);
    EXPECT_NEAR(a[1], b[1], 1e-9);
    // The parameters are turned back into a point before comparing, so the test does not depend on
    // how the plane lays out its u and v axes. The point (0.7,1.4,5) drops onto z = 1 at
    // (0.7,1.4,1).
    position foot;
    flat.eval(par_pos(a[0], a[1]), foot);
    EXPECT_NEAR((foot - position(0.7, 1.4, 1)).len(), 0.0, 1e-9);
    // A point law with only two outputs passes the parser and raises when evaluated.
    law_use bad(parse_with("SURFPERP(SURF1,VEC(X,X))", {s.d}));
    EXPECT_EQ(trapped([&] { values(bad.get(), {0.7}); }), LAW_EVALV);
}

// At X = 2 the inner law gives (2,4,0), which moves to (3,6,3). The derivative (1,4,0) must not
// pick up the translation, so TRANS differentiates into a ROTATE law. A quarter turn about z takes
// (2,4,0) to (-4,2,0).
TEST_F(LawTest, TransformAndRotateLaws) {
    transf const move = translate_transf(vector(1, 2, 3));
    law_use f(parse("VEC(X,X^2,0)"));
    law_use tl(new transform_law(f.get(), &move));
    expect_values(tl.get(), {2}, {3, 6, 3}, 1e-12, "TRANS");
    law_use d(tl->derivative(0));
    ASSERT_TRUE(d->isa(rotate_law::id()));
    expect_values(d.get(), {2}, {1, 4, 0}, 1e-12, "TRANS'");
    transf const turn = rotate_transf(1.5707963267948966, vector(0, 0, 1));
    law_use rl(new rotate_law(f.get(), &turn));
    expect_values(rl.get(), {2}, {-4, 2, 0}, 1e-12, "ROTATE");
    EXPECT_EQ(text_of(tl.get()), "TRANS(VEC(X,X^2,0),TRANS)");
    // The derivative law taken above adds no use of f, so the count stays at three while it is
    // alive.
    EXPECT_EQ(f->use_count(), 1 + 1 + 1);  // ours, and one law item each
}

TEST_F(LawTest, HighOrderFromTextRaisesOnEvaluation) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    item_use c(new curve_law_data(&line, 0, 1));
    law_use d3(parse_with("DCUR(EDGE1,3)", {c.d}));
    ASSERT_NE(d3.get(), nullptr);
    EXPECT_EQ(trapped([&] { values(d3.get(), {0.5}); }), LAW_DATA_CURVE);
    // An order that is not whole is cut down, not rounded: 1.9 gives 1.
    law_use trunc(parse_with("DCUR(EDGE1,1.9)", {c.d}));
    EXPECT_EQ(static_cast<dcurve_law *>(trunc.get())->order(), 1);
}

// These laws are parsed and printed but never evaluated, so a null wire and a null transform are
// enough to build the items.
TEST_F(LawTest, GeometricKeywordsPrintBack) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    item_use c(new curve_law_data(&line, 0, 1));
    item_use s(new surface_law_data(&flat, nullptr, nullptr));
    item_use w(new wire_law_data(static_cast<WIRE *>(nullptr)));
    item_use t(new transform_law_data(nullptr));
    struct {
        char const *text;
        std::vector<law_data *> items;
        char const *form1, *form2;
    } const cases[] = {
        {"NORM(X)", {}, "NORM(X)", "normalize(X)"},
        {"FRENET(VEC(X,X^2,0))", {}, "FRENET(VEC(X,X^2,0))", nullptr},
        {"SURFNORM(VEC(X,Y,0))", {}, "SURFNORM(VEC(X,Y,0))", nullptr},
        {"CURC(EDGE1)", {c.d}, "CURC(EDGE)", "no_maple(EDGE)"},
        {"CURI(EDGE1)", {c.d}, "CURI(EDGE)", "no_maple(EDGE)"},
        {"CURD(EDGE1)", {c.d}, "CURD(EDGE)", "no_maple(EDGE)"},
        {"CUR(EDGE1)", {c.d}, "CUR(EDGE)", "no_maple(EDGE)"},
        {"SURF(SURF1)", {s.d}, "SURF(SURF)", "no_maple(SURF)"},
        {"WIRE(WIRE1)", {w.d}, "WIRE(WIRE)", "no_maple(WIRE)"},
        {"MAP(X,EDGE1)", {c.d}, "MAP(X,EDGE)", "no_maple(X,EDGE)"},
        {"DCUR(EDGE1,1)", {c.d}, "DCUR(EDGE,1)", "no_maple(EDGE,1)"},
        {"DWIRE(WIRE1,2)", {w.d}, "DWIRE(WIRE,2)", "no_maple(WIRE,2)"},
        {"DSURF(SURF1,1,0)", {s.d}, "DSURF(SURF,1,0)", "no_maple(SURF,1,0)"},
        {"TRANS(VEC(X,0,0),TRANS1)", {t.d}, "TRANS(VEC(X,0,0),TRANS)", "no_maple(VEC(X,0,0),TRANS)"},
        {"ROTATE(VEC(X,0,0),TRANS1)", {t.d}, "ROTATE(VEC(X,0,0),TRANS)", "no_maple(VEC(X,0,0),TRANS)"},
        {"SURFPERP(SURF1,VEC(X,0,0))", {s.d}, "SURFPERP(SURF,VEC(X,0,0))", "no_maple(SURF,VEC(X,0,0))"},
        {"SURFNORM(SURF(SURF1))", {s.d}, "SURFNORM(SURF(SURF))", nullptr},
    };
    for (auto const &k : cases) {
        law_use l(parse_with(k.text, k.items));
        ASSERT_NE(l.get(), nullptr) << k.text;
        EXPECT_EQ(text_of(l.get(), 1), k.form1) << k.text;
        // Form 2 is compared in full only where the row gives a text. A null form2 marks laws for
        // which just the leading "no_maple(" is checked.
        std::string const two = text_of(l.get(), 2);
        if (k.form2)
            EXPECT_EQ(two, k.form2) << k.text;
        else
            EXPECT_EQ(two.compare(0, 9, "no_maple("), 0) << two;
        // Listed, the text reads back as the same text.
        law_data **listed = nullptr;
        int n = 0;
        // With a list to fill, the text refers to items by position in that list, so the text and
        // the list must go to str_to_law together.
        char *text = l->string_and_data(&listed, &n, 1);
        law_use back(str_to_law(text, listed, n));
        ASSERT_NE(back.get(), nullptr) << text;
        EXPECT_EQ(text_of(back.get()), k.form1);
        // The caller owns all three results: the text, one use of each listed item, and the array
        // itself. The items are released before the array that holds them. NORM(X) lists no items,
        // so the loop does nothing for it.
        delete[] text;
        for (int i = 0; i < n; ++i)
            listed[i]->remove();
        delete[] listed;
    }
}

// A wrong kind or number of items raises no error: the parser returns null and prints a message.
// The message quotes the text from the failing keyword on, so for 1+WIRE(EDGE1) it starts at WIRE.
TEST_F(LawTest, ItemsOfTheWrongKindOrNumberAreBadSyntax) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0));
    plane const flat(position(0, 0, 0), unit_vector(0, 0, 1));
    item_use c(new curve_law_data(&line, 0, 1));
    item_use s(new surface_law_data(&flat, nullptr, nullptr));
    item_use w(new wire_law_data(static_cast<WIRE *>(nullptr)));
    struct {
        char const *text;
        std::vector<law_data *> items;
        char const *rest;
    } const cases[] = {
        {"CUR(SURF1)", {s.d}, "CUR(SURF1)"},
        {"1+WIRE(EDGE1)", {c.d}, "WIRE(EDGE1)"},
        {"DCUR(EDGE1)", {c.d}, "DCUR(EDGE1)"},
        {"SURFPERP(SURF1,X,Y,Z)", {s.d}, "SURFPERP(SURF1,X,Y,Z)"},
        {"SURF(EDGE1)", {c.d}, "SURF(EDGE1)"},
        {"CURI(WIRE1)", {w.d}, "CURI(WIRE1)"},
        {"MAP(X,SURF1)", {s.d}, "MAP(X,SURF1)"},
        {"DSURF(SURF1,1)", {s.d}, "DSURF(SURF1,1)"},
        {"TRANS(X,EDGE1)", {c.d}, "TRANS(X,EDGE1)"},
    };
    for (auto const &k : cases) {
        // The fixture's captured output has to be emptied for each row, or the exact comparison
        // below would also see the messages of earlier rows.
        printed.clear();
        law *l = nullptr;
        EXPECT_EQ(trapped([&] { l = parse_with(k.text, k.items); }), 0) << k.text;
        EXPECT_EQ(l, nullptr) << k.text;
        EXPECT_EQ(printed, std::string("Error bad syntax at ") + k.rest + "\n") << k.text;
        // Reached with a law only if the parse succeeded against expectation; the raw pointer is
        // then released by hand.
        if (l)
            l->remove();
    }
}

// Here the keyword is known and its arguments parse, but building the law is refused. Through the
// api call the error arrives as the outcome's number, and the output pointer stays null.
TEST_F(LawTest, ErrorsWhileATextIsBuiltReachTheOutcome) {
    struct {
        char const *text;
        int err;
    } const cases[] = {
        {"STEP(1,0)", LAW_STEP_NUM},
        {"STEP(1,X,2)", LAW_STEP_ODD},
        {"TWIST(X,Y)", LAW_TWIST_NUM},
        {"MINROT(VEC(X,0,0),VEC(0,1,0),0)", LAW_MR_NUM},
        {"SURFVEC(X,Y)", LAW_SYNTAX},
    };
    for (auto const &k : cases) {
        law *l = nullptr;
        outcome const o = api_str_to_law(k.text, &l, nullptr, 0);
        EXPECT_EQ(o.error_number(), k.err) << k.text;
        EXPECT_EQ(l, nullptr) << k.text;
    }
}
