#include <gtest/gtest.h>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/law/derivative_law.h"
#include "kernel/kernutil/law/constant_law.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// A straight line that counts the evaluations asked of it.
class counting_line : public straight {
public:
    mutable int evaluations = 0;
    counting_line(position const &p, unit_vector const &d) : straight(p, d, 1.0) {}
    int evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const override {
        ++evaluations;
        return straight::evaluate(t, P, derivs, nd, side);
    }
};

// A straight line that delivers only its first derivative.
class first_derivative_line : public straight {
public:
    first_derivative_line(position const &p, unit_vector const &d) : straight(p, d, 1.0) {}
    int evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const override {
        straight::evaluate(t, P, derivs, nd < 1 ? nd : 1, side);
        return nd < 1 ? nd : 1;
    }
};

// The composite curve of the wire of a body.
struct composite {
    WIRE *wires[1];
    comp_curve_data *data;
    explicit composite(BODY *b) : wires{zk_wire_of_body(b)}, data(new comp_curve_data(0, nullptr, wires)) {}
    ~composite() { delete data; }
    composite(composite const &) = delete;
    composite &operator=(composite const &) = delete;
};

position point_at(comp_curve_data *d, double s) {
    position p;
    vector d1;
    vector *ds[1] = {&d1};
    d->evaluate(s, p, ds, 1);
    return p;
}

// Parameter lengths 2 and 6 give breaks 0.25 and 1; uniform breaks are 0.5 and 1. Outside
// [0, 1] the parameter is taken by whole periods, also more than one period off.
TEST_F(LofterTest, CompositeCurveBreaksAndWrapping) {
    trial([&] {
        composite c(polyline({position(0, 0, 0), position(2, 0, 0), position(2, 6, 0)}, false));
        ASSERT_EQ(c.data->count, 2);
        EXPECT_NEAR(c.data->breaks[0], 0.25, 1e-15);
        EXPECT_EQ(c.data->breaks[1], 1.0);
        EXPECT_EQ(c.data->segment(0.2), 0);
        EXPECT_EQ(c.data->segment(0.25), 0);
        EXPECT_EQ(c.data->segment(0.3), 1);
        struct wrap_case {
            double s, same_as;
        } const wraps[] = {{-0.75, 0.25}, {1.25, 0.25}, {-0.25, 0.75}, {2.3, 0.3}, {-3.6, 0.4}};
        for (auto const &w : wraps) {
            SCOPED_TRACE(w.s);
            EXPECT_LE(dist(point_at(c.data, w.s), point_at(c.data, w.same_as)), 1e-12);
        }
        // s = 0.25 is the corner (2, 0, 0); s = 0.5 a third of the way up the second line.
        EXPECT_LE(dist(point_at(c.data, 0.25), position(2, 0, 0)), 1e-12);
        EXPECT_LE(dist(point_at(c.data, 0.5), position(2, 2, 0)), 1e-12);
        double scale = 0.0;
        EXPECT_NEAR(c.data->local_param(0.5, scale), 2.0, 1e-12);
        EXPECT_NEAR(scale, 8.0, 1e-12);
        c.data->make_uniform();
        EXPECT_EQ(c.data->breaks[0], 0.5);
        EXPECT_EQ(c.data->breaks[1], 1.0);
        // The cache held the old mapping: after make_uniform s = 0.5 is the corner.
        EXPECT_LE(dist(point_at(c.data, 0.5), position(2, 0, 0)), 1e-12);
    });
}

// A second evaluation at the same parameter comes from the cache: hits grows and the curve
// is not asked again; more derivatives than the slot holds are evaluated afresh.
TEST_F(LofterTest, CompositeCurveCachesEvaluations) {
    trial([&] {
        composite c(polyline({position(0, 0, 0), position(2, 0, 0), position(2, 6, 0)}, false));
        auto *line = new counting_line(position(0, 0, 0), unit_vector(1, 0, 0));
        line->limit(interval(0.0, 2.0));
        delete c.data->curves[0];
        c.data->curves[0] = line;
        vector d[3];
        vector *ds[3] = {&d[0], &d[1], &d[2]};
        EXPECT_EQ(c.data->evaluate(0.1, NULL_REF, ds, 2), 2);
        EXPECT_EQ(line->evaluations, 1);
        EXPECT_EQ(c.data->hits, 0);
        EXPECT_LE((d[0] - vector(8, 0, 0)).len(), 1e-12);
        EXPECT_EQ(c.data->evaluate(0.1, NULL_REF, ds, 2), 2);
        EXPECT_EQ(line->evaluations, 1);
        EXPECT_EQ(c.data->hits, 1);
        EXPECT_EQ(c.data->evaluate(0.1, NULL_REF, ds, 1), 1);
        EXPECT_EQ(c.data->hits, 2);
        EXPECT_EQ(c.data->evaluate(0.1, NULL_REF, ds, 3), 3);
        EXPECT_EQ(line->evaluations, 2);
        EXPECT_EQ(c.data->calls, 4);
        // 1 and 2.0 share the last slot without reaching past it.
        EXPECT_EQ(c.data->evaluate(1.0, NULL_REF, ds, 1), 1);
        EXPECT_EQ(c.data->evaluate(2.0, NULL_REF, ds, 1), 1);
        EXPECT_EQ(c.data->hits, 3);
    });
}

TEST_F(LofterTest, CompositeCurveCorners) {
    trial([&] {
        composite ell(polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)}, false));
        EXPECT_EQ(ell.data->has_corner(), 1);
        EXPECT_EQ(ell.data->corner_at(ell.data->breaks[0]), 1);
        EXPECT_EQ(ell.data->corner_at(0.25), 0);
        // Two arcs of one circle meet tangentially.
        VERTEX *a = new_vertex(position(1, 0, 0)), *b = new_vertex(position(-1, 0, 0));
        auto *e1 = new EDGE(a, b, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0);
        auto *e2 = new EDGE(b, a, new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0);
        a->add_edge(e1);
        b->add_edge(e1);
        composite arcs(wire_of({new COEDGE(e1, 0, nullptr, nullptr), new COEDGE(e2, 0, nullptr, nullptr)}, true));
        EXPECT_EQ(arcs.data->has_corner(), 0);
    });
}

// The unit-tangent law on a circle of radius 2 (one periodic coedge): level 0 is the unit
// tangent; level 1 its derivative by the composite parameter, of length |P'| x curvature =
// (4 pi)(1/2) = 2 pi, pointing to the centre.
TEST_F(LofterTest, UnitTangentLawOnACircle) {
    trial([&] {
        composite c(circle(position(0, 0, 0), 2.0));
        law_use t0(new comp_curve_law(0, c.data)), t1(new comp_curve_law(1, c.data));
        for (double s : {0.0, 0.1, 0.37, 0.5, 0.81}) {
            SCOPED_TRACE(s);
            double const a = 2 * pi * s;
            vector const T = t0->evaluateV(s), dT = t1->evaluateV(s);
            EXPECT_LE((T - vector(-sin(a), cos(a), 0)).len(), 1e-12);
            EXPECT_LE((dT - 2 * pi * vector(-cos(a), -sin(a), 0)).len(), 1e-9);
        }
        // Levels 2 to 4 by closed form: d^k T / ds^k = (2 pi)^k times the k-th angle derivative.
        for (int k = 2; k <= 4; ++k) {
            law_use tk(new comp_curve_law(k, c.data));
            double const s = 0.2, a = 2 * pi * s, f = pow(2 * pi, k);
            vector const want = k == 2 ? f * vector(sin(a), -cos(a), 0)
                                : k == 3 ? f * vector(cos(a), sin(a), 0)
                                         : f * vector(-sin(a), cos(a), 0);
            EXPECT_LE((tk->evaluateV(s) - want).len(), 1e-9 * f) << k;
        }
    });
}

// The law's class: derivatives climb the levels up to 4 and then become numerical
// derivative laws; one type number, taken once; dimensions 3 out, 1 in.
TEST_F(LofterTest, UnitTangentLawClass) {
    trial([&] {
        composite c(circle(position(0, 0, 0), 2.0));
        law_use t3(new comp_curve_law(3, c.data)), t4(new comp_curve_law(4, c.data));
        law_use d3(t3->derivative(0)), d4(t4->derivative(0));
        ASSERT_TRUE(d3->isa(comp_curve_law::id()));
        EXPECT_EQ(static_cast<comp_curve_law *>(d3.get())->level(), 4);
        EXPECT_FALSE(d4->isa(comp_curve_law::id()));
        EXPECT_TRUE(d4->isa(derivative_law::id()));
        EXPECT_EQ(t3->type(), comp_curve_law::id());
        EXPECT_EQ(t4->type(), t3->type());
        EXPECT_EQ(comp_curve_law::id(), comp_curve_law::id());
        law_use k(new constant_law(1.0));
        EXPECT_NE(k->type(), t3->type());
        EXPECT_FALSE(k->isa(comp_curve_law::id()));
        EXPECT_EQ(t3->return_dim(), 3);
        EXPECT_EQ(t3->take_dim(), 1);
        EXPECT_TRUE(t3->same(t3.get(), t3.get()));
        EXPECT_FALSE(t3->same(t3.get(), d3.get()));
        // The numerical derivative of level 4 agrees with the fifth derivative in closed form.
        double const s = 0.2, a = 2 * pi * s, f = pow(2 * pi, 5);
        EXPECT_LE((d4->evaluateV(s) - f * vector(-cos(a), -sin(a), 0)).len(), 1e-3 * f);
    });
}

// A zero-length piece has no tangent: the law gives the zero vector there, and no division by
// zero reaches the floating-point trap.
TEST_F(LofterTest, UnitTangentOfAZeroLengthPieceIsZero) {
    trial([&] {
        VERTEX *a = new_vertex(position(0, 0, 0)), *b = new_vertex(position(1, 0, 0));
        VERTEX *c = new_vertex(position(1, 1, 0));
        EDGE *e1 = line_edge(a, b), *e3 = line_edge(b, c);
        auto *e2 = new EDGE(b, b, new STRAIGHT(position(1, 0, 0), unit_vector(0, 1, 0)), 0);
        b->add_edge(e2);
        composite w(wire_of({new COEDGE(e1, 0, nullptr, nullptr), new COEDGE(e2, 0, nullptr, nullptr),
                             new COEDGE(e3, 0, nullptr, nullptr)},
                            false));
        ASSERT_EQ(w.data->count, 3);
        double const mid = 0.5 * (w.data->breaks[0] + w.data->breaks[1]);
        EXPECT_EQ(w.data->segment(mid), 1);
        law_use t0(new comp_curve_law(0, w.data)), t2(new comp_curve_law(2, w.data));
        int const err = trapped([&] {
            EXPECT_EQ(t0->evaluateV(mid).len(), 0.0);
            EXPECT_EQ(t2->evaluateV(mid).len(), 0.0);
        });
        EXPECT_EQ(err, 0);
        EXPECT_LE((t0->evaluateV(0.25 * w.data->breaks[0]) - vector(1, 0, 0)).len(), 1e-12);
    });
}

// Levels the evaluator does not have, and curves that deliver fewer derivatives than asked,
// are reported on the output; the missing derivatives count as zero.
TEST_F(LofterTest, UnitTangentLawReportsWhatItCannotEvaluate) {
    trial([&] {
        composite c(polyline({position(0, 0, 0), position(2, 0, 0)}, false));
        auto *line = new first_derivative_line(position(0, 0, 0), unit_vector(1, 0, 0));
        line->limit(interval(0.0, 2.0));
        delete c.data->curves[0];
        c.data->curves[0] = line;
        law_use t1(new comp_curve_law(1, c.data)), t5(new comp_curve_law(5, c.data));
        testing::internal::CaptureStdout();
        vector const d1 = t1->evaluateV(0.5);
        vector const d5 = t5->evaluateV(0.5);
        std::string const out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(d1.len(), 0.0);
        EXPECT_EQ(d5.len(), 0.0);
        EXPECT_EQ(out, "level = 2, return level = 1\n Level is GREATER than evaluator = 5\n");
    });
}

}  // namespace
