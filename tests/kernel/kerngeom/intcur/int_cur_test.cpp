// The procedural curve base through two test definitions: perpendicular feet on the true
// curve, point tests, cones and boxes against the closed form, subsets, splits and joins.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"
#include "tests/support/save_files.h"

using namespace intcur_test;

namespace {

// The common curve of these tests: radius 2, a rise of 0.5 per radian, parameters 0 to 6, and an
// approximation made to 1e-4. Its closed form is in the member h, which gives the true points to
// compare with.
std::unique_ptr<test_helix_cur> helix(interval const &safe = NULL_REF) {
    return std::make_unique<test_helix_cur>(2.0, 0.5, 0.0, 6.0, 1e-4, safe);
}

// Traces at "intcur" level 30 into a scratch file, as text.
template <class F>
std::string traced(F f) {
    // The debug file is process-wide, so the old one is put back before the scratch file is read
    // and closed. The trace level is raised only around f and is 0 afterwards.
    FILE *fp = tmpfile();
    FILE *old = get_debug_file_ptr();
    set_debug_file_ptr(fp);
    intcur_module_header.level = 30;
    f();
    intcur_module_header.level = 0;
    set_debug_file_ptr(old);
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

}  // namespace

class IntCur : public IntcurTest {};

TEST_F(IntCur, PerpendicularFootLiesOnTheTrueCurve) {
    auto h = helix();
    // With a zero fit tolerance the projection onto the spline would be the answer and Newton
    // would not run, so the test would no longer check what it is for.
    ASSERT_GT(h->fitol(), 0.0);
    double const tau = 0.001 * resabs;
    // Once with the projection cache and once without; the push for the second pass must be
    // matched by the pop at its end, or the option would stay off for later tests.
    for (int use_cache : {1, 0}) {
        if (!use_cache)
            use_perp_data.push(0);
        for (double t : {0.3, 1.0, 2.5, 4.0, 5.7}) {
            position on = h->h.point(t);
            // The radial direction is at right angles to the helix tangent (-2 sin t, 2 cos t,
            // 0.5), so moving along it leaves the foot at t.
            vector out = vector(cos(t), sin(t), 0.0);
            for (double off : {0.0, 0.3, -0.5}) {
                for (int with_guess : {0, 1}) {
                    // The small z component breaks that perpendicularity: with off = 0.3 it is
                    // 0.003, which moves the foot slightly away from t. That is why the results
                    // are judged at the returned parameter and not at t.
                    position X = on + off * out + vector(0.0, 0.0, 0.01 * off);
                    position foot;
                    unit_vector tan;
                    vector curv;
                    parameter got;
                    if (with_guess)
                        h->point_perp(X, foot, tan, curv, parameter(t + 0.05), got);
                    else
                        h->point_perp(X, foot, tan, curv, NULL_REF, got);
                    vector T = h->h.d1(got);
                    // The component of X - foot along the unit tangent is the error of the foot;
                    // at an exact perpendicular it is zero.
                    EXPECT_LT(fabs((X - foot) % normalise(T)), tau) << t << " " << off;
                    expect_near(foot, h->h.point(got), 1e-12, "foot on the helix at its parameter");
                    expect_near(tan, normalise(T), 1e-12, "tangent");
                    // The helix's curvature vector: R / (R² + c²) towards the axis.
                    vector k = (2.0 / (4.0 + 0.25)) * vector(-cos(got), -sin(got), 0.0);
                    expect_near(curv, k, 1e-9, "curvature");
                }
            }
        }
        if (!use_cache)
            use_perp_data.pop();
    }
    // Whichever way the option stood, no projection cache may outlive its call.
    EXPECT_EQ(caches_alive, 0);
}

TEST_F(IntCur, PerpendicularShortCuts) {
    auto h = helix();
    // A guess whose tangential error is below the tolerance is returned as it is.
    position X = h->h.point(2.0) + vector(0.4 * cos(2.0), 0.4 * sin(2.0), 0.0);
    parameter got;
    std::string log = traced([&] { h->point_perp(X, NULL_REF, NULL_REF, NULL_REF, parameter(2.0), got); });
    // Exact equality is meant: an accepted guess comes back untouched, without even the rounding
    // of a Newton step.
    EXPECT_EQ(double(got), 2.0);
    // Newton could arrive at the same parameter, so only the trace shows that the short cut was
    // taken.
    EXPECT_NE(log.find("int_cur::point_perp, first guess OK\n"), std::string::npos) << log;

    // With a zero fit tolerance the projection onto the B-spline is the answer.
    held<test_bs_cur> b(new test_bs_cur(bs3_curve_copy(h->cur())));
    position P(1.0, 1.5, 1.2), foot, bfoot;
    unit_vector tan, btan;
    parameter t;
    double bt = 0.0;
    log = traced([&] { b->point_perp(P, foot, tan, NULL_REF, NULL_REF, t); });
    // The spline's own projection is called directly and compared with zero tolerance, because the
    // base has to pass its result on unchanged.
    bs3_curve_perp(P, b->cur(), bfoot, btan, NULL_REF, bt);
    EXPECT_EQ(double(t), bt);
    expect_near(foot, bfoot, 0.0);
    expect_near(tan, btan, 0.0);
    EXPECT_NE(log.find("int_cur::point_perp, spline exact\n"), std::string::npos) << log;
}

TEST_F(IntCur, NewtonStopsAtTheEndsOfTheRange) {
    auto h = helix();
    struct {
        double end;
        double dir;
        char const *text;
    } const rows[] = {{0.0, -1.0, "\tbottom param limit\n"}, {6.0, 1.0, "\ttop param limit\n"}};
    for (auto const &r : rows) {
        // The point is moved off the end along the tangent, outwards. The tangent has length
        // sqrt(4.25), about 2.06, so the point lies about 0.41 beyond the curve, and its
        // perpendicular foot would need a parameter outside 0 to 6.
        position X = h->h.point(r.end) + r.dir * 0.2 * h->h.d1(r.end);
        parameter got;
        position foot;
        std::string log = traced([&] { h->point_perp(X, foot, NULL_REF, NULL_REF, NULL_REF, got); });
        EXPECT_NE(log.find(r.text), std::string::npos) << log;
        // The parameter has to be the end itself, not a value close to it.
        EXPECT_EQ(double(got), r.end);
        expect_near(foot, h->h.point(r.end), 1e-12, r.text);
    }
}

TEST_F(IntCur, UnconvergedNewtonReturnsTheParameterOfItsFoot) {
    auto h = helix();
    h->speed = 40.0;  // steps forty times too short
    position X = h->h.point(3.0) + vector(0.3 * cos(3.0), 0.3 * sin(3.0), 0.0);
    parameter got;
    position foot;
    unit_vector tan;
    // A guess whose error is within the fit tolerance skips the spline step, so Newton starts
    // from the guess.
    double guess = 3.0 + 0.2 * h->fitol() / h->h.d1(3.0).len();
    // Dividing by the length of the derivative turns a distance along the curve into a parameter
    // step, so this guess lies about a fifth of the fit tolerance from the true foot.
    std::string log = traced([&] { h->point_perp(X, foot, tan, NULL_REF, parameter(guess), got); });
    // A fatal check, because the comparisons below say something only if the iteration really gave
    // up.
    ASSERT_NE(log.find("\tno convergence\n"), std::string::npos) << log;
    // The foot need not be the true one here. What must hold is that point, tangent and parameter
    // all belong to the same last iterate.
    expect_near(foot, h->h.point(got), 1e-12, "foot and parameter agree");
    expect_near(tan, normalise(h->h.d1(got)), 1e-12, "tangent and parameter agree");
}

TEST_F(IntCur, ProjectionErrorsAreRaisedAgainAndTheCacheFreed) {
    test_helix_cur empty;  // no approximation
    int e = trapped([&] { empty.point_perp(position(1.0, 0.0, 0.0), NULL_REF, NULL_REF, NULL_REF, NULL_REF); });
    EXPECT_NE(e, 0);
    // The call ended in an error, so the cache must have been released on that path as well.
    EXPECT_EQ(caches_alive, 0);
}

TEST_F(IntCur, EvaluationFrame) {
    auto h = helix();
    // Base evaluate through a subclass's evaluate; eval with the approximation flag.
    position P;
    vector d1, d2;
    // The last argument chooses the source: 0 evaluates the true curve and must match the closed
    // form exactly, 1 evaluates the approximation, which may be off by the fit tolerance. The
    // factor 1.0001 leaves room for rounding.
    h->eval(1.0, P, d1, d2, 0);
    expect_near(P, h->h.point(1.0), 0.0);
    expect_near(d2, h->h.d2(1.0), 0.0);
    h->eval(1.0, P, d1, d2, 1);
    expect_near(P, h->h.point(1.0), h->fitol() * 1.0001);
    EXPECT_EQ(h->accurate_derivs(), 1);
    // The base evaluate answers at most two orders.
    test_bs_cur exact_base(bs3_curve_copy(h->cur()));
    // Three derivative slots are offered, and the return value 2 tells the caller how many orders
    // were answered. The qualified call goes past any override.
    vector a, b, c;
    vector *slots[3] = {&a, &b, &c};
    EXPECT_EQ(exact_base.int_cur::evaluate(1.0, P, slots, 3), 2);
    // A vanishing first derivative gives the agreed curvature.
    position cp[4] = {position(0, 0, 0), position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
    // With four equal knots at each end this is one cubic Bezier span. Its derivative at 0 is
    // three times the difference of the first two control points, and as these coincide it
    // vanishes.
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    test_bs_cur cusp(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, cp, nullptr, 0.0, 8, knots, 0.0));
    expect_near(cusp.eval_curvature(0.0), vector(1e10, 1e10, 1e10), 0.0);
    expect_near(int_cur_infinite_curvature, vector(1e10, 1e10, 1e10), 0.0);
}

TEST_F(IntCur, PointTest) {
    auto h = helix();
    parameter t;
    position near_pt = h->h.point(2.0) + vector(0.0, 0.0, 0.5 * resabs);
    EXPECT_TRUE(h->test_point_tol(near_pt, resabs, NULL_REF, t));
    // The offset along z has a small part along the curve, so the parameter is close to 2 but not
    // equal to it.
    EXPECT_NEAR(double(t), 2.0, 1e-5);
    // About 0.0097 of this 0.01 offset is at right angles to the curve, far outside the tolerance,
    // so sliding the foot along the helix cannot bring it within reach.
    EXPECT_FALSE(h->test_point_tol(h->h.point(2.0) + vector(0.0, 0.0, 0.01), resabs));
    // At an exact end the end position decides, without a Newton foot.
    std::string log = traced([&] { EXPECT_TRUE(h->test_point_tol(h->h.point(6.0), resabs, NULL_REF, t)); });
    EXPECT_EQ(double(t), 6.0);
    // The entry line of point_perp is missing from the trace, which shows that the decision was
    // made from the end position alone.
    EXPECT_EQ(log.find("int_cur::point_perp()"), std::string::npos) << log;
}

TEST_F(IntCur, ConeAndBoxHoldTheTrueCurve) {
    auto h = helix();
    interval const ranges[] = {interval(0.0, 6.0), interval(1.0, 2.5), interval(4.0, 4.2)};
    for (interval const &r : ranges) {
        curve_tancone cone = h->tangent_cone(r);
        box b = h->bound(r);
        for (int i = 0; i <= 200; ++i) {
            double t = r.interpolate(i / 200.0);
            unit_vector T = normalise(h->h.d1(t));
            double c = T % cone.axis;
            // Comparing cosines avoids an inverse cosine: a tangent within the cone's angle of the
            // axis has a cosine at least that of the angle.
            EXPECT_GE(c, cos(cone.angle) - 1e-12) << t;
            // The clash tolerance is zero, so the box must contain the points of the true helix
            // without any slack, not only those of the approximation.
            EXPECT_TRUE(BOX_clash(b, h->h.point(t), 0.0)) << t;
        }
    }
    curve_boundcyl cyl = h->enclosing_cylinder();
    ASSERT_GE(cyl.radius(), 0.0);
    curve_boundcyl part = h->enclosing_cylinder(interval(1.0, 2.0));
    for (int i = 0; i <= 100; ++i) {
        double t = 6.0 * i / 100.0;
        vector v = h->h.point(t) - cyl.root_point();
        // Taking away the part along the axis leaves the offset from it, whose length is the
        // distance to compare with the radius.
        EXPECT_LE((v - (v % cyl.axis()) * cyl.axis()).len(), cyl.radius() + 1e-12);
        double s = 1.0 + i / 100.0;
        vector w = h->h.point(s) - part.root_point();
        EXPECT_LE((w - (w % part.axis()) * part.axis()).len(), part.radius() + 1e-12);
    }
}

TEST_F(IntCur, SplitInteriorEndsAndNearTheSafeRange) {
    double k = bs3_curve_knottol();
    struct row {
        char const *what;
        double t;
        int both;
        // The safe ranges expected after the split. A cut at 3 inside 1 to 5 leaves the first
        // piece only the lower limit 1 and the second only the upper limit 5, since the cut adds
        // no limit. A cut outside, or within the knot tolerance of a safe limit, gives the whole
        // safe range to one piece and an infinite one to the other.
        interval first_safe, second_safe;
    };
    interval safe(1.0, 5.0);
    row const rows[] = {
        {"interior", 3.0, 1, interval(finite_below_interval, 1.0, NULL_REF), interval(finite_above_interval, NULL_REF, 5.0)},
        {"near safe start", 1.0 + 0.5 * k, 1, interval(), safe},
        {"before safe start", 0.5, 1, interval(), safe},
        {"after safe end", 5.5, 1, safe, interval()},
        {"at start", 0.0, 0, interval(), safe},
        {"at end", 6.0, 0, safe, interval()},
    };
    for (row const &r : rows) {
        discontinuity_info disc;
        disc.add_discontinuity(2.0, 1);
        disc.add_discontinuity(4.0, 2);
        auto h = std::make_unique<test_helix_cur>(2.0, 0.5, 0.0, 6.0, 1e-4, safe, disc);
        // Split hands the definition back through the pieces, and they are deleted at the end of
        // the pass. Left in the unique_ptr, it would be deleted twice.
        test_helix_cur *raw = h.release();
        int_cur *pieces[2] = {nullptr, nullptr};
        raw->split(r.t, NULL_REF, pieces);
        if (r.both) {
            ASSERT_EQ(pieces[0], raw) << r.what;
            ASSERT_NE(pieces[1], nullptr) << r.what;
            EXPECT_EQ(pieces[0]->param_range(), interval(0.0, r.t)) << r.what;
            EXPECT_EQ(pieces[1]->param_range(), interval(r.t, 6.0)) << r.what;
            EXPECT_TRUE(pieces[0]->safe_range_of() == r.first_safe) << r.what;
            EXPECT_TRUE(pieces[1]->safe_range_of() == r.second_safe) << r.what;
            // A discontinuity goes with the piece that contains it: 2.0 is in the first piece only
            // when the cut lies above it, and 4.0 in the second only when the cut lies below.
            EXPECT_EQ(pieces[0]->disc_info_of().discontinuous_at(2.0), r.t > 2.0 ? 1 : 0) << r.what;
            EXPECT_EQ(pieces[1]->disc_info_of().discontinuous_at(4.0), r.t < 4.0 ? 2 : 0) << r.what;
            // Both pieces still follow the true curve.
            for (int p = 0; p < 2; ++p) {
                interval pr = pieces[p]->param_range();
                for (int i = 0; i <= 10; ++i) {
                    double t = pr.interpolate(i / 10.0);
                    // Twice the fit tolerance is allowed, since the approximation next to a cut
                    // may move when its end is put on the true curve.
                    expect_near(pieces[p]->eval_position(t, 1), raw->h.point(t), 2.0 * raw->fitol(), r.what);
                }
            }
        } else {
            // A cut at an end separates nothing. The definition goes unchanged into the slot for
            // its side of the cut, first for a cut at 6 and second for a cut at 0, and the other
            // slot stays null.
            EXPECT_EQ(pieces[r.t > 0.0 ? 0 : 1], raw) << r.what;
            EXPECT_EQ(pieces[r.t > 0.0 ? 1 : 0], nullptr) << r.what;
        }
        // Covers both cases, because deleting a null pointer does nothing.
        delete pieces[0];
        delete pieces[1];
    }
}

TEST_F(IntCur, AppendJoinsWhatSplitSeparated) {
    discontinuity_info disc;
    disc.add_discontinuity(2.0, 1);
    disc.add_discontinuity(4.0, 2);
    test_helix_cur whole(2.0, 0.5, 0.0, 6.0, 1e-4, interval(1.0, 5.0), disc);
    // The split and the join change a copy, so that whole remains as the reference to compare
    // with.
    test_helix_cur *a = static_cast<test_helix_cur *>(whole.copy());
    int_cur *pieces[2] = {nullptr, nullptr};
    a->split(3.0, NULL_REF, pieces);
    ASSERT_NE(pieces[1], nullptr);
    test_helix_cur *b = static_cast<test_helix_cur *>(pieces[1]);
    // Gives the second piece the coarser tolerance, to show that the joined curve takes the larger
    // of the two.
    b->set_fitol(2.0 * whole.fitol());
    pieces[0]->append(*b);
    EXPECT_EQ(pieces[0]->param_range(), interval(0.0, 6.0));
    // The pieces had only a lower limit of 1 and only an upper limit of 5; the join has to bring
    // both together again.
    EXPECT_TRUE(pieces[0]->safe_range_of() == interval(1.0, 5.0));
    EXPECT_EQ(pieces[0]->disc_info_of().discontinuous_at(2.0), 1);
    EXPECT_EQ(pieces[0]->disc_info_of().discontinuous_at(4.0), 2);
    EXPECT_EQ(a->fitol(), 2.0 * whole.fitol());
    for (int i = 0; i <= 30; ++i) {
        double t = 6.0 * i / 30.0;
        expect_near(pieces[0]->eval_position(t, 1), whole.eval_position(t, 1), 1e-9);
    }
    EXPECT_EQ(b->cur(), nullptr);  // taken
    delete pieces[0];
    // Append takes the spline out of b but not b itself, which still has to be deleted here. The
    // pointer a is the same object as pieces[0] and is not deleted separately.
    delete b;
}

TEST_F(IntCur, AssignmentCopiesDeeplyAndRegistrationsExist) {
    plane pl(position(0, 0, 0), z_axis);
    discontinuity_info disc;
    disc.add_discontinuity(1.0, 3);
    test_helix_cur a(1.0, 0.1, 0.0, 3.0, 1e-4);
    test_helix_cur b(2.0, 0.5, 0.0, 6.0, 1e-4, interval(1.0, 2.0), disc, pl);
    // The base operator is called by name, so only the base data is assigned.
    a.int_cur::operator=(b);
    EXPECT_TRUE(a == b);
    // Equal contents at different addresses show that the curve and the surface were copied and
    // are not shared by two owners.
    EXPECT_NE(a.cur(), b.cur());
    EXPECT_NE(a.surf1(), b.surf1());
    EXPECT_TRUE(a.safe_range_of() == interval(1.0, 2.0));
    EXPECT_EQ(a.disc_info_of().discontinuous_at(1.0), 3);
    // A copy starts unshared.
    held<test_helix_cur> c(static_cast<test_helix_cur *>(b.copy()));
    EXPECT_EQ(c->use_count(), 1);
    EXPECT_FALSE(c->mult());

    option_header *o = find_option("use_perp");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o, &use_perp_data);
    EXPECT_TRUE(o->on());
    EXPECT_EQ(find_module("intcur"), &intcur_module_header);

    held<test_bs_cur> circle(new test_bs_cur(periodic_circle()));
    // The circle has period 2 PI, so 7 comes back as about 0.717 and -1 as about 5.283. The helix
    // is open, and its 7.0 is returned as given although its range ends at 6.
    EXPECT_NEAR(double(circle->limit_param(parameter(7.0))), 7.0 - 2.0 * PI, 1e-15);
    EXPECT_NEAR(double(circle->limit_param(parameter(-1.0))), 2.0 * PI - 1.0, 1e-15);
    EXPECT_EQ(double(b.limit_param(parameter(7.0))), 7.0);
}

TEST_F(IntCur, SubsetOfAPeriodicDefinitionAcrossItsSeam) {
    held<test_bs_cur> c(new test_bs_cur(periodic_circle()));
    ASSERT_TRUE(c->periodic());
    EXPECT_EQ(c->disc_info_of().period(), c->param_period());
    // The range runs across the seam at 2 PI. The piece must keep the parameters asked for and not
    // have them folded back into the base period.
    int_cur *sub = c->subset(interval(1.5 * PI, 2.5 * PI));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->param_range(), interval(1.5 * PI, 2.5 * PI));
    for (int i = 0; i <= 20; ++i) {
        double t = 1.5 * PI + PI * i / 20.0;
        // The circle is evaluated within its base period, so parameters past the seam are lowered
        // by one turn: 2.5 PI is compared with 0.5 PI.
        double base = t < 2.0 * PI ? t : t - 2.0 * PI;
        expect_near(sub->eval_position(t), c->eval_position(base), 1e-9);
        EXPECT_NEAR((sub->eval_position(t) - position(0, 0, 0)).len(), 2.0, 1e-9);
    }
    delete sub;
    // A whole period or more: the definition itself serves.
    EXPECT_EQ(c->subset(interval(0.5, 0.5 + 2.0 * PI)), nullptr);
    // An open definition covered by the range.
    auto h = helix();
    EXPECT_EQ(h->subset(interval(-1.0, 7.0)), nullptr);
    int_cur *mid = h->subset(interval(2.0, 3.0));
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->param_range(), interval(2.0, 3.0));
    delete mid;
}

TEST_F(IntCur, ReparamMapsSafeRangeAndDiscontinuities) {
    discontinuity_info disc;
    disc.add_discontinuity(3.0, 2);
    test_helix_cur h(2.0, 0.5, 0.0, 6.0, 1e-4, interval(1.0, 5.0), disc);
    test_helix_cur before(h);
    // The map from 0..6 to 10..13 is t -> 10 + t / 2. The safe range 1..5 becomes 10.5..12.5, and
    // the discontinuity at 3 moves to 11.5.
    h.reparam(10.0, 13.0);
    EXPECT_EQ(h.param_range(), interval(10.0, 13.0));
    EXPECT_TRUE(h.safe_range_of() == interval(10.5, 12.5));
    EXPECT_EQ(h.disc_info_of().discontinuous_at(11.5), 2);
    for (int i = 0; i <= 12; ++i) {
        double t = 0.5 * i;
        expect_near(h.eval_position(10.0 + 0.5 * t, 1), before.eval_position(t, 1), 1e-9);
    }
    // Shifting moves the range and the discontinuities together: 11.5 becomes 1.5.
    h.shift(-10.0);
    EXPECT_EQ(h.param_range(), interval(0.0, 3.0));
    EXPECT_EQ(h.disc_info_of().discontinuous_at(1.5), 2);
}

TEST_F(IntCur, EqualityIgnoresPcurvesSafeRangesAndDiscontinuities) {
    plane pl(position(0, 0, 0), z_axis);
    discontinuity_info disc;
    disc.add_discontinuity(1.0, 1);
    double achieved = 0.0;
    bs2_curve p = bs2_curve_make_line(par_pos(0, 0), par_pos(1, 1), 0.0, achieved);
    test_helix_cur a(2.0, 0.5, 0.0, 6.0, 1e-4, NULL_REF, NULL_REF, pl);
    test_helix_cur b(2.0, 0.5, 0.0, 6.0, 1e-4, interval(1.0, 2.0), disc, pl, p);
    // The two differ only in the safe range, the discontinuity and the parameter curve, and none
    // of these takes part in the comparison. The surface, the fit tolerance and the kind of
    // definition do, as the checks below show.
    EXPECT_TRUE(a == b);
    test_helix_cur no_surface(2.0, 0.5, 0.0, 6.0, 1e-4);
    EXPECT_FALSE(a == no_surface);
    test_helix_cur other_fit(2.0, 0.5, 0.0, 6.0, 1e-5, NULL_REF, NULL_REF, pl);
    EXPECT_FALSE(a == other_fit);
    test_bs_cur exact(bs3_curve_copy(a.cur()));
    EXPECT_FALSE(a == exact);
    EXPECT_EQ(b.pcur_present(1), 1);
    EXPECT_EQ(b.pcur_present(2), 0);
    EXPECT_EQ(b.pcur_present(3), 0);
}

TEST_F(IntCur, PcurHandsOutItsImageOnASurface) {
    plane pl(position(0, 0, 0), z_axis);
    double achieved = 0.0;
    bs2_curve p = bs2_curve_make_line(par_pos(0, 0), par_pos(1, 1), 0.0, achieved);
    test_helix_cur b(2.0, 0.5, 0.0, 6.0, 1e-4, NULL_REF, NULL_REF, pl, p);
    pcurve *pc = b.pcur(1);
    ASSERT_NE(pc, nullptr);
    // The pcurve has its own copy of the image, so the test can delete it without touching the one
    // in b.
    EXPECT_NE(pc->cur(), b.pcur1());  // a copy of its own
    EXPECT_EQ(pc->fitol(), b.fitol());
    for (double t : {0.0, 0.25, 0.5, 1.0}) {
        par_pos want = bs2_curve_position(t, b.pcur1());
        par_pos got = pc->eval_position(t);
        EXPECT_NEAR(got.u, want.u, 1e-12) << t;
        EXPECT_NEAR(got.v, want.v, 1e-12) << t;
    }
    delete pc;
    EXPECT_EQ(b.pcur(2), nullptr);
    EXPECT_EQ(b.pcur(3), nullptr);
}

TEST_F(IntCur, TransformsShareOrChange) {
    held<test_helix_cur> h(new test_helix_cur(2.0, 0.5, 0.0, 6.0, 1e-4));
    double fit = h->fitol();
    transf s = scale_transf(2.0);
    // The extra reference makes h shared, so a transform may not change it in place and has to
    // produce another object.
    h->add_ref();  // shared: a transformed copy is handed out
    subtrans_object *moved = h->make_trans(s);
    ASSERT_NE(moved, h.d);
    test_helix_cur *m = static_cast<test_helix_cur *>(moved);
    // Scaling by 2 doubles lengths, and the fit tolerance is a length.
    EXPECT_EQ(m->fitol(), 2.0 * fit);
    expect_near(m->eval_position(1.0, 1), h->eval_position(1.0, 1) * s, 1e-9);
    // Asking again with the same transform returns the first copy, so that users sharing h go on
    // sharing the moved curve.
    EXPECT_EQ(h->make_trans(s), moved);
    m->add_ref();
    m->remove_ref();
    // Undoes the add_ref above and leaves only the use that the holder h itself has.
    h->remove_ref();
}

TEST_F(IntCur, DebugLayout) {
    plane pl(position(0, 0, 0), z_axis);
    test_helix_cur h(2.0, 0.5, 0.0, 6.0, 1e-4, interval(1.0, 2.0), NULL_REF, pl);
    for (int brief : {1, 0}) {
        std::string got = written([&](FILE *fp) { h.debug_data("> ", brief, fp); });
        // The expected text is put together from the same debug writers, so what is pinned is the
        // order, the labels and the prefixes. The flush before each writer keeps the pieces in
        // order even if one does not go through this stream's buffer.
        std::string want = written([&](FILE *fp) {
            bs3_curve_debug(h.cur(), "> \t", fp);
            fprintf(fp, "\n> fit tolerance ");
            fflush(fp);
            debug_real(h.fitol(), fp);
            fprintf(fp, "\n> surfaces:\n> \t");
            fflush(fp);
            // The brief form changes only the surfaces: a type name in place of the full
            // description.
            if (brief)
                fprintf(fp, "%s", pl.type_name());
            else
                pl.debug("> \t", fp);
            fprintf(fp, "\n> and\n> \tNULL\n> pcurve1 ");
            fflush(fp);
            debug_pointer(nullptr, fp);
            fprintf(fp, "\n> pcurve2 ");
            fflush(fp);
            debug_pointer(nullptr, fp);
            fprintf(fp, "\n> safe range ");
            fflush(fp);
            interval(1.0, 2.0).debug(fp);
        });
        EXPECT_EQ(got, want) << brief;
    }
    // Without a file nothing may be written.
    EXPECT_EQ(written([&](FILE *) { h.debug_data("", 1, nullptr); }), "");
}

TEST_F(IntCur, SplitAtAGivenPositionCarriesTheParameterCurves) {
    plane pl(position(0, 0, 0), z_axis);
    double achieved = 0.0;
    bs2_curve line = bs2_curve_make_line(par_pos(0.0, 0.0), par_pos(6.0, 1.0), 0.0, achieved);
    // Gives the line the curve's own range of 0 to 6, so that one parameter cuts both at the same
    // place.
    bs2_curve_reparam(0.0, 6.0, line);
    auto *h = new test_helix_cur(2.0, 0.5, 0.0, 6.0, 1e-4, NULL_REF, NULL_REF, pl, line);
    position P = h->h.point(3.0);
    int_cur *pieces[2] = {nullptr, nullptr};
    // With the position supplied, split puts the new ends on it. Without one, as in the tests
    // above, it is left to find the point itself.
    h->split(3.0, P, pieces);
    ASSERT_EQ(pieces[0], h);
    ASSERT_NE(pieces[1], nullptr);
    test_helix_cur *second = static_cast<test_helix_cur *>(pieces[1]);
    // The approximations meet at the given position, along the true tangent.
    position e0, s1;
    vector d0, d1v;
    bs3_curve_eval(3.0, h->cur(), e0, d0);
    bs3_curve_eval(3.0, second->cur(), s1, d1v);
    expect_near(e0, P, 1e-12, "first piece end");
    expect_near(s1, P, 1e-12, "second piece start");
    expect_near(normalise(d0), normalise(h->h.d1(3.0)), 1e-9, "tangent before");
    expect_near(normalise(d1v), normalise(h->h.d1(3.0)), 1e-9, "tangent after");
    // With the approximation's own speed, so that the pieces keep its parametrisation.
    EXPECT_NEAR(d0.len(), h->h.d1(3.0).len(), 1e-3);
    EXPECT_NEAR(d1v.len(), h->h.d1(3.0).len(), 1e-3);
    for (int p = 0; p < 2; ++p) {
        interval pr = pieces[p]->param_range();
        for (int i = 0; i <= 20; ++i) {
            double t = pr.interpolate(i / 20.0);
            expect_near(pieces[p]->eval_position(t, 1), h->h.point(t), 2.0 * h->fitol(), "piece on the curve");
        }
    }
    // The parameter curve is cut at the surface parameters of the split position, and the
    // second piece has its own copy of the surface.
    ASSERT_NE(h->pcurve1(), nullptr);
    ASSERT_NE(second->pcurve1(), nullptr);
    // The line is deliberately not the image of the helix: at 3 it passes through (3, 0.5), while
    // these parameters come from the position P. The checks can therefore pass only if the ends at
    // the cut were moved to the surface parameters of P.
    par_pos uv = pl.param(P);
    par_pos end0 = bs2_curve_position(bs2_curve_range(h->pcurve1()).end_pt(), h->pcurve1());
    par_pos start1 = bs2_curve_position(bs2_curve_range(second->pcurve1()).start_pt(), second->pcurve1());
    EXPECT_NEAR(end0.u, uv.u, 1e-12);
    EXPECT_NEAR(end0.v, uv.v, 1e-12);
    EXPECT_NEAR(start1.u, uv.u, 1e-12);
    EXPECT_NEAR(start1.v, uv.v, 1e-12);
    ASSERT_NE(second->surf1(), nullptr);
    // Each piece deletes its own surface, so the two may be equal but must not be the same object.
    EXPECT_NE(second->surf1(), h->surf1());
    EXPECT_TRUE(*second->surf1() == pl);
    delete pieces[0];
    delete pieces[1];
}

TEST_F(IntCur, SplitAtTheSeamOpensAPeriodicDefinition) {
    auto *c = new test_bs_cur(periodic_circle());
    interval whole = c->param_range();
    int_cur *pieces[2] = {nullptr, nullptr};
    // A cut at the start of the range separates nothing, so c comes back in the second slot,
    // changed from periodic to open.
    c->split(whole.start_pt(), NULL_REF, pieces);
    ASSERT_EQ(pieces[0], nullptr);
    ASSERT_EQ(pieces[1], c);
    EXPECT_FALSE(c->periodic());
    // Opening changes no geometry: the ends still meet and the range stays the same. Only the
    // periodic behaviour is gone, and the discontinuity record has to lose its period with it, or
    // its lookups would go on wrapping.
    EXPECT_TRUE(c->closed());
    EXPECT_EQ(c->disc_info_of().period(), 0.0);
    EXPECT_EQ(c->param_range(), whole);
    // The one piece is c itself, so a single delete is right.
    delete c;
}
