/*
 * Checks the offsetting of planar curves, coedges and wire curves against closed forms. Each case
 * passes a curve or coedge with a distance (a law or a vector) and usually a plane normal, takes
 * ownership of the returned curve, and examines its type before its geometry. Lines and circles at
 * constant distance must stay exact, while twists and varying laws give splines that are measured
 * by sampling. The last two tests force errors during construction and read the debug output at
 * rising levels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law_parser.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "tests/offset/spacer_test_support.h"
#include "tests/support/raising_poll.h"

using namespace spacer_test;

namespace {

// Values compared with curve::type(). The tests assert the kind before each static_cast, since a
// downcast to the wrong curve class would be undefined behaviour.
constexpr int straight_kind = 1, ellipse_kind = 2, degenerate_kind = 3, intcurve_kind = 11;

class PlanarOffset : public SpacerTest {};

// Parses the text with no sub-laws supplied. The callers here put the result straight into a
// law_use, which holds it for the length of the test.
law *text_law(char const *text) { return str_to_law(text, nullptr, 0); }

// The largest miss of |q(t) - c(t)| from |d(t)| over 50 parameters of the range, the offset
// point measured in the plane (no twist) from the original curve's point at the same parameter.
double worst_miss(curve const &original, curve const &offset, interval const &range, law *d) {
    double worst = 0.0;
    // Fifty samples make 49 steps, so both ends of the range are included: over [0, 10] the
    // parameters run 0, 0.204, and so on up to 10 at i = 49.
    for (int i = 0; i <= 49; ++i) {
        double const t = range.start_pt() + range.length() * i / 49.0;
        position const p = original.eval_position(t);
        position const q = offset.eval_position(t);
        // The law's sign only picks the side of the curve, while dist is unsigned, so the law
        // value is compared by magnitude: a distance of 2 matches a law value of -2.
        double const miss = fabs(dist(p, q) - fabs(d->eval(t)));
        worst = miss > worst ? miss : worst;
    }
    return worst;
}

}  // namespace

TEST_F(PlanarOffset, ZeroDistanceCopies) {
    law_use zero(new constant_law(0.0));
    straight const line(position(1, 2, 0), unit_vector(1, 0, 0), 2.0);
    intcurve const wave(wave_bs3(4), 0.0);
    unit_vector N(0, 0, 1);
    // Each curve is offset with and without make_spline. The flag turns the line into an intcurve,
    // but the wave is an intcurve already and keeps its kind.
    struct Case {
        char const *what;
        curve const *c;
        int make_spline;
        int kind;
    } const cases[] = {
        {"line", &line, 0, straight_kind},
        {"line as spline", &line, 1, intcurve_kind},
        {"intcurve", &wave, 0, intcurve_kind},
        {"intcurve as spline", &wave, 1, intcurve_kind},
    };
    for (Case const &k : cases) {
        interval range(0.0, 3.0);
        std::unique_ptr<curve> got(zk_offset_planar_curve(*k.c, range, resfit, zero.get(), zero.get(), N,
                                                          k.make_spline, 0.0));
        ASSERT_NE(got, nullptr) << k.what;
        EXPECT_EQ(got->type(), k.kind) << k.what;
        for (double t : {0.0, 1.0, 2.5})
            EXPECT_LT(dist(got->eval_position(t), k.c->eval_position(t)), resabs) << k.what << " at " << t;
        // The pointer comparison picks out the two wave rows. Only there is full equality asked
        // for, because the line may have become a spline, which can match the original only point
        // by point.
        if (k.c == &wave) {
            EXPECT_TRUE(*got == wave) << "an intcurve stays a copy of itself";
        }
    }
}

TEST_F(PlanarOffset, LinesAndCirclesAreExact) {
    law_use two(new constant_law(2.0)), zero(new constant_law(0.0));
    unit_vector up(0, 0, 1), down(0, 0, -1);
    // Travel along +x with the normal +z puts the right-hand side at -y, the direction of tangent
    // cross normal. A distance of 2 therefore moves the root point from (0, 0, 0) to (0, -2, 0).
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0), 3.0);
    interval range(0.0, 1.0);
    std::unique_ptr<curve> moved(zk_offset_planar_curve(line, range, resfit, two.get(), zero.get(), up, 0, resabs));
    ASSERT_EQ(moved->type(), straight_kind);
    straight const &s = static_cast<straight const &>(*moved);
    EXPECT_LT(dist(s.root_point, position(0, -2, 0)), resabs) << "to the right of travel seen from +z";
    EXPECT_LT((s.direction - line.direction).len(), resnor);
    // The scale of 3 must survive unchanged, so that a parameter on the offset still names the
    // point opposite the same parameter on the original line.
    EXPECT_EQ(s.param_scale, 3.0);

    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(5, 0, 0), 1.0);
    interval whole(-pi, pi);
    struct Case {
        unit_vector *N;
        double radius;
    } const cases[] = {{&up, 7.0}, {&down, 3.0}};
    for (Case const &k : cases) {
        std::unique_ptr<curve> c(zk_offset_planar_curve(circle, whole, 10 * resfit, two.get(), zero.get(), *k.N, 0, resabs));
        ASSERT_EQ(c->type(), ellipse_kind);
        ellipse const &e = static_cast<ellipse const &>(*c);
        EXPECT_NEAR(e.major_axis.len(), k.radius, resabs);
        EXPECT_LT(dist(e.centre, circle.centre), resabs);
        EXPECT_EQ(e.radius_ratio, 1.0);
    }
    std::unique_ptr<curve> as_spline(zk_offset_planar_curve(circle, whole, 10 * resfit, two.get(), zero.get(), up, 1, resabs));
    ASSERT_EQ(as_spline->type(), intcurve_kind);
    // The spline only approximates the circle, so the radius is held to resfit here and not to
    // resabs as for the exact ellipse above.
    for (double t : {-2.0, 0.0, 1.0})
        EXPECT_NEAR(dist(as_spline->eval_position(t), position(0, 0, 0)), 7.0, resfit);
}

// A circle offset onto its centre is that point, in the curve step as in the wire step.
TEST_F(PlanarOffset, ACollapsedCircleIsItsCentre) {
    // The radius becomes 5 + (-5) = 0 with the normal up, which leaves no circle to represent.
    law_use minus5(new constant_law(-5.0)), zero(new constant_law(0.0));
    ellipse const circle(position(1, 2, 0), unit_vector(0, 0, 1), vector(5, 0, 0), 1.0);
    unit_vector up(0, 0, 1);
    interval whole(-pi, pi);
    // Asking for a spline makes no difference here: the collapsed result must be a degenerate
    // curve for both values of the flag.
    for (int make_spline : {0, 1}) {
        std::unique_ptr<curve> c(zk_offset_planar_curve(circle, whole, 10 * resfit, minus5.get(), zero.get(), up,
                                                        make_spline, resabs));
        ASSERT_EQ(c->type(), degenerate_kind) << make_spline;
        EXPECT_LT(dist(static_cast<degenerate_curve const &>(*c).point, circle.centre), resabs);
    }
    // The wire step takes its arguments in another order: the normal comes before the two laws,
    // and the range comes last.
    std::unique_ptr<curve> w(zk_offset_wire_curve(circle, up, minus5.get(), zero.get(), whole));
    ASSERT_EQ(w->type(), degenerate_kind);
    EXPECT_LT(dist(static_cast<degenerate_curve const &>(*w).point, circle.centre), resabs);
}

TEST_F(PlanarOffset, TwistsAndVaryingLawsAreSampled) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0), 1.0);
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(5, 0, 0), 1.0);
    intcurve const wave(wave_bs3(6), 0.0);
    unit_vector up(0, 0, 1);
    // The laws are kept as text and parsed afresh for each row. The fit is both the tolerance
    // passed to the construction and the bound on the measured miss, and it is ten times looser
    // for the circle rows.
    struct Case {
        char const *what;
        curve const *c;
        interval range;
        char const *d;
        char const *w;
        double fit;
    } const cases[] = {
        {"line, linear distance", &line, interval(0, 10), "1+0.1*x", "0", resfit},
        {"line, twist", &line, interval(0, 10), "2", "0.3", resfit},
        {"circle, varying distance", &circle, interval(0, 3), "1+0.2*x", "0", 10 * resfit},
        {"circle, twist", &circle, interval(0, 3), "1", "0.2", 10 * resfit},
        {"wave, constant", &wave, interval(0, 6), "0.5", "0", resfit},
        {"wave, linear", &wave, interval(0, 6), "0.3+0.05*x", "0", resfit},
    };
    for (Case const &k : cases) {
        law_use d(text_law(k.d)), w(text_law(k.w));
        // The call gets its own copy of the range, while the miss is measured over the table's
        // entry.
        interval range = k.range;
        std::unique_ptr<curve> got(zk_offset_planar_curve(*k.c, range, k.fit, d.get(), w.get(), up, 0, resabs));
        ASSERT_NE(got, nullptr) << k.what;
        EXPECT_EQ(got->type(), intcurve_kind) << k.what;
        // A twist turns the offset point about the curve's tangent without changing its distance,
        // so the same measure serves the twisted rows: distance 2 with twist 0.3 must still lie 2
        // from the line.
        EXPECT_LT(worst_miss(*k.c, *got, k.range, d.get()), k.fit) << k.what;
    }
}

// The offset points lie to the right of travel: on the line the offset of (t, 0, 0) by d(t) is
// (t, -d(t), 0); with a twist the point turns out of the plane by -w.
TEST_F(PlanarOffset, SampledPointsFollowTheClosedForm) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0), 1.0);
    unit_vector up(0, 0, 1);
    law_use d(text_law("1+0.1*x")), w(text_law("0.3"));
    interval range(0, 10);
    std::unique_ptr<curve> got(zk_offset_planar_curve(line, range, resfit, d.get(), w.get(), up, 0, resabs));
    for (int i = 0; i <= 49; ++i) {
        double const t = 10.0 * i / 49.0;
        double const dt = 1 + 0.1 * t;
        // At t = 5 the distance is 1.5, so the expected point is (5, -1.5 cos 0.3, -1.5 sin 0.3),
        // about (5, -1.433, -0.443).
        position const expect(t, -dt * cos(-0.3), dt * sin(-0.3));
        position foot;
        // Projecting the expected point onto the curve measures how far the curve passes from it,
        // whatever parameter the spline gives that place.
        got->point_perp(expect, foot);
        EXPECT_LT(dist(foot, expect), resfit) << t;
    }
}

TEST_F(PlanarOffset, AStraightCoedgeMovesByItsVector) {
    // The topology is created with new inside in_board and is not deleted by the test. Only the
    // returned curves belong to the unique_ptrs.
    in_board([&] {
        VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
        VERTEX *b = new VERTEX(new APOINT(position(10, 0, 0)));
        EDGE *e = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
        // The vector has a component of 5 along the normal, so the test also shows that the move
        // is not flattened into the plane.
        vector const offset(3, 4, 5);
        unit_vector const up(0, 0, 1);
        // A straight coedge must follow the vector and ignore the law. If 100*x were applied, the
        // far end at x = 10 would be displaced by 1000 and miss (13, 4, 5).
        law_use any(text_law("100*x")), zero(new constant_law(0.0));
        std::unique_ptr<curve> plain(zk_offset_planar_coedge(c, offset, up, 0, resabs));
        std::unique_ptr<curve> lawed(zk_offset_planar_coedge(c, offset, any.get(), zero.get(), up, 0, resabs));
        for (curve const *got : {plain.get(), lawed.get()}) {
            ASSERT_NE(got, nullptr);
            ASSERT_EQ(got->type(), straight_kind);
            EXPECT_LT(dist(got->eval_position(0.0), position(3, 4, 5)), resabs);
            EXPECT_LT(dist(got->eval_position(10.0), position(13, 4, 5)), resabs);
        }
        // The reversed coedge runs from (10, 0, 0): its offset starts there, moved.
        COEDGE *back = new COEDGE(e, 1, nullptr, nullptr);
        std::unique_ptr<curve> rev(zk_offset_planar_coedge(back, offset, up, 0, resabs));
        ASSERT_NE(rev, nullptr);
        // Reversing negates the parameters, so the range [0, 10] becomes [-10, 0]. The start at
        // -10 is the old end (10, 0, 0) plus the offset, and 0 is the old start.
        EXPECT_LT(dist(rev->eval_position(-10.0), position(13, 4, 5)), resabs);
        EXPECT_LT(dist(rev->eval_position(0.0), position(3, 4, 5)), resabs);
        // Without a normal the straight coedge takes the plane across the offset.
        std::unique_ptr<curve> found(zk_offset_planar_coedge(c, vector(0, 2, 0), NULL_REF, 0, resabs));
        ASSERT_NE(found, nullptr);
        EXPECT_LT(dist(found->eval_position(0.0), position(0, 2, 0)), resabs);
        EXPECT_LT(dist(found->eval_position(10.0), position(10, 2, 0)), resabs);
    });
}

TEST_F(PlanarOffset, CoedgesWithoutGeometryOrPlaneGiveNull) {
    in_board([&] {
        unit_vector const up(0, 0, 1);
        EXPECT_EQ(zk_offset_planar_coedge(nullptr, vector(1, 0, 0), up, 0, resabs), nullptr);
        VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
        // This edge has no curve and the same vertex at both ends, so there is nothing to offset
        // even though the coedge itself exists.
        EDGE *point_edge = new EDGE(a, a, nullptr, 0);
        COEDGE *bare = new COEDGE(point_edge, 0, nullptr, nullptr);
        EXPECT_EQ(zk_offset_planar_coedge(bare, vector(1, 0, 0), up, 0, resabs), nullptr);
        // A helix-like B-spline: not planar, so no plane is found.
        position const pts[6] = {position(1, 0, 0), position(0, 1, 1), position(-1, 0, 2),
                                 position(0, -1, 3), position(1, 0, 4), position(0, 1, 5)};
        bs3_curve bs = bs3_curve_interp(6, pts, NULL_REF, NULL_REF, 0.0, NULL_REF);
        ASSERT_NE(bs, nullptr);
        intcurve const helix(bs, 0.0);
        interval const r = helix.param_range();
        VERTEX *s = new VERTEX(new APOINT(helix.eval_position(r.start_pt())));
        VERTEX *t = new VERTEX(new APOINT(helix.eval_position(r.end_pt())));
        EDGE *e = new EDGE(s, t, make_curve(helix), 0);
        COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
        EXPECT_EQ(zk_offset_planar_coedge(c, vector(0.1, 0, 0), NULL_REF, 0, resabs), nullptr);
        // Coedge and vector are the same as in the call before, and only the normal is added. The
        // null above therefore comes from the plane that could not be found, not from the curve.
        std::unique_ptr<curve> with_normal(zk_offset_planar_coedge(c, vector(0.1, 0, 0), up, 0, resabs));
        EXPECT_NE(with_normal, nullptr) << "with a normal it works";
    });
}

TEST_F(PlanarOffset, TheWireStepMakesNoSplines) {
    law_use two(new constant_law(2.0)), zero(new constant_law(0.0)), tiny(new constant_law(1e-8));
    unit_vector const up(0, 0, 1);
    // Travel along +y with the normal +z has its right-hand side at +x, which is why the root
    // point is expected at (2, 0, 0).
    straight const line(position(0, 0, 0), unit_vector(0, 1, 0), 1.0);
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(5, 0, 0), 1.0);
    ellipse const oval(position(0, 0, 0), unit_vector(0, 0, 1), vector(5, 0, 0), 0.5);
    degenerate_curve const point(position(1, 1, 1));
    std::unique_ptr<curve> l(zk_offset_wire_curve(line, up, two.get(), zero.get(), interval(0, 1)));
    ASSERT_EQ(l->type(), straight_kind);
    EXPECT_LT(dist(static_cast<straight const &>(*l).root_point, position(2, 0, 0)), resabs);
    std::unique_ptr<curve> c(zk_offset_wire_curve(circle, up, two.get(), zero.get(), interval(-pi, pi)));
    ASSERT_EQ(c->type(), ellipse_kind);
    EXPECT_NEAR(static_cast<ellipse const &>(*c).major_axis.len(), 7.0, resabs);
    std::unique_ptr<curve> same(zk_offset_wire_curve(circle, up, tiny.get(), zero.get(), interval(-pi, pi)));
    EXPECT_TRUE(*same == circle) << "below resabs: a copy";
    // The offset of an ellipse with ratio 0.5 is not itself an ellipse, so unlike the circle this
    // case has to come back as an intcurve.
    std::unique_ptr<curve> o(zk_offset_wire_curve(oval, up, two.get(), zero.get(), interval(0, 1)));
    ASSERT_EQ(o->type(), intcurve_kind);
    EXPECT_EQ(zk_offset_wire_curve(point, up, two.get(), zero.get(), interval(0, 1)), nullptr);
}

// An error inside the sampled construction frees what it holds and arrives at the caller.
TEST_F(PlanarOffset, ARaisingPollLeavesNothingBehind) {
    intcurve const wave(wave_bs3(6), 0.0);
    unit_vector up(0, 0, 1);
    law_use d(text_law("0.3+0.05*x")), w(new constant_law(0.0));
    int raised = 0;
    // The curve evaluators poll once a thousand calls: each phase lands the poll on a later call.
    for (int k = 0; k < 600; k += 9) {
        obri_test::poll_injection inject(obri_test::poll_phase{1001 - k, 0, 0});
        obri_test::checks_left = 1;
        interval range(0, 6);
        // Stays null when the call raises, because the assignment is then not reached. The check
        // below relies on this, and the delete is harmless on null.
        curve *got = nullptr;
        int const err = obri_test::trapped([&] {
            got = zk_offset_planar_curve(wave, range, resfit, d.get(), w.get(), up, 0, resabs);
        });
        // A phase may also end without an error. The call has then returned a curve, which the
        // delete below frees.
        if (err != 0) {
            ++raised;
            EXPECT_EQ(got, nullptr);
        }
        delete got;
    }
    // Without at least one raised error the loop would pass without having exercised the error
    // path at all.
    EXPECT_GT(raised, 0);
}

TEST_F(PlanarOffset, TracesAtTheirLevels) {
    straight const line(position(0, 0, 0), unit_vector(1, 0, 0), 1.0);
    unit_vector up(0, 0, 1);
    law_use d(text_law("1+0.1*x")), w(new constant_law(0.0));
    // Every run repeats the same offset, so differences in the text come from the level alone. The
    // varying distance law makes the line a sampled case, and level 30 prints the samples.
    auto run = [&](unsigned level) {
        return debug_text([&] {
            debug_level wo("woffset", level);
            interval range(0, 10);
            std::unique_ptr<curve> got(zk_offset_planar_curve(line, range, resfit, d.get(), w.get(), up, 0, resabs));
        });
    };
    EXPECT_EQ(run(10), "");
    EXPECT_EQ(run(20), "Inside zk_offset_planar_curve.\n");
    std::string const all = run(30);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The text stops after "pos = ", which leaves the printed coordinates open.
    EXPECT_EQ(all.rfind("Inside zk_offset_planar_curve.\npar = 0,\n\tpos = ", 0), 0u) << all;
    EXPECT_NE(all.find("\n\ttan = "), std::string::npos);
    EXPECT_NE(all.find("The offset curve is: \n"), std::string::npos);
}
