// The rolling-ball blend: sections against the closed form of the ball's arc, the counts and
// caps of its evaluator, the foot and inversion with their end rules, the box, the evaluator
// through the offset-surface intersection curve, and the section and support caches.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/off_int_cur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"

namespace {

using namespace blend_test;

class RbBlendTest : public SplsurTest {};

// The turn from a to b about -T in [0, 2π), by its own formula.
double turn_about(vector const &T, vector const &a, vector const &b) {
    double ang = atan2((a * b) % (-T), a % b);
    return ang < 0.0 ? ang + 2.0 * M_PI : ang;
}

// The arc of radius 2 about the centre (2, 2, ±v) from L = (0, 2, z) to R = (2, 0, z) turning
// about -T: position and derivatives ∂u^a ∂v^b.
struct two_plane_arc {
    bool up;
    double theta() const { return up ? 1.5 * M_PI : 0.5 * M_PI; }
    vector T() const { return up ? vector(0, 0, 1) : vector(0, 0, -1); }
    position at(double u, double v) const {
        vector const e1(-1, 0, 0);
        vector const e2 = (-T()) * e1;
        double const p = theta() * u;
        return position(2, 2, up ? v : -v) + 2.0 * (cos(p) * e1 + sin(p) * e2);
    }
    vector d(double u, int a, int b) const {
        if (a == 0)
            return b == 1 ? T() : vector(0, 0, 0);
        if (b > 0)
            return vector(0, 0, 0);
        vector const e1(-1, 0, 0);
        vector const e2 = (-T()) * e1;
        double const p = theta() * u + a * HALF_PI;
        return 2.0 * pow(theta(), a) * (cos(p) * e1 + sin(p) * e2);
    }
};

TEST_F(RbBlendTest, SectionsOfTheTwoPlaneBallAreArcsAboutTheSpine) {
    for (bool up : {true, false}) {
        SCOPED_TRACE(up ? "spine up: three quarters" : "spine down: a quarter");
        spline hold(new two_plane_ball(up));
        rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
        two_plane_arc const arc{up};
        for (double v : {1.0, 4.5, 9.0})
            for (double u : {0.0, 0.25, 0.6, 1.0}) {
                position P;
                vector d1[2], d2[3], d3[4];
                vector *slots[3] = {d1, d2, d3};
                EXPECT_EQ(b->evaluate(par_pos(u, v), P, slots, 3), 3);
                expect_near(P, arc.at(u, v), 1e-10, "position");
                vector const *lv[3] = {d1, d2, d3};
                for (int k = 1; k <= 3; ++k)
                    for (int j = 0; j <= k; ++j)
                        expect_near(lv[k - 1][j], arc.d(u, k - j, j), 1e-9, "derivative");
            }
        // The ends of u are the contacts.
        expect_near(b->eval_position(par_pos(0, 3)), position(0, 2, up ? 3 : -3), 1e-10, "left");
        expect_near(b->eval_position(par_pos(1, 3)), position(2, 0, up ? 3 : -3), 1e-10, "right");
    }
}

TEST_F(RbBlendTest, CountsAndCaps) {
    spline hold(new two_plane_ball(true));
    two_plane_ball const *b = static_cast<two_plane_ball const *>(hold.get_spl_sur());
    EXPECT_EQ(b->accurate_derivs(), 3);
    // Two supports deliver at most three levels whatever is asked.
    struct ask {
        int nd, got;
    };
    for (ask const a : {ask{0, 0}, ask{1, 1}, ask{3, 3}, ask{4, 3}, ask{7, 3}}) {
        vector d[5][6];
        vector *slots[5] = {d[0], d[1], d[2], d[3], d[4]};
        position P;
        EXPECT_EQ(b->evaluate(par_pos(0.5, 2.0), P, slots, a.nd), a.got) << a.nd;
    }
    // The section's spine count is raised to the support count + 1 and capped; the tangent
    // flag asks for at least one.
    struct sec_ask {
        int ns, nsup, tangent, spine_at_least;
    };
    for (sec_ask const s : {sec_ask{0, 2, 0, 3}, sec_ask{-1, -1, 1, 1}, sec_ask{9, 9, 0, 4}}) {
        blend_section rec;
        b->compute_section(3.25 + s.ns, s.ns, s.nsup, s.tangent, rec, 0);
        EXPECT_GE(rec.spine_count, s.spine_at_least);
        EXPECT_LE(rec.spine_count, 6);
        EXPECT_LE(rec.support_count, 5);
        EXPECT_EQ(rec.spine_count, rec.spine_count2);
        if (s.tangent)
            expect_near(rec.tangent, vector(0, 0, 1), 1e-12, "tangent");
    }
    // One zero curve: the full circle, four levels, periodic in u.
    std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
    std::unique_ptr<curve> zero(limited_line(position(3, 0, 0), z_axis, -5, 15));
    spline round(new rb_blend_spl_sur(*zero, *spine, interval(0, 10), 1.5, CLOSURE_OPEN));
    rb_blend_spl_sur const *z = static_cast<rb_blend_spl_sur const *>(round.get_spl_sur());
    EXPECT_EQ(z->accurate_derivs(), 4);
    EXPECT_TRUE(z->periodic_u());
    EXPECT_EQ(z->left_sup(), z->right_sup());
    vector d[5][6];
    vector *slots[5] = {d[0], d[1], d[2], d[3], d[4]};
    position P0, P1;
    EXPECT_EQ(z->evaluate(par_pos(0.0, 2.0), P0, slots, 6), 4);
    z->evaluate(par_pos(1.0, 2.0), P1);
    expect_near(P0, P1, 1e-10, "closed circle");
    expect_near(P0, position(1.5, 0, 2), 1e-10, "towards the zero curve");
    for (double u : {0.1, 0.4, 0.8}) {
        position const P = z->eval_position(par_pos(u, 2.0));
        EXPECT_NEAR(hypot(P.x(), P.y()), 1.5, 1e-10);
        EXPECT_NEAR(P.z(), 2.0, 1e-12);
    }
}

TEST_F(RbBlendTest, USectionRangeScalesEveryUDerivative) {
    spline hold(new two_plane_ball(false));
    two_plane_ball *b = const_cast<two_plane_ball *>(static_cast<two_plane_ball const *>(hold.get_spl_sur()));
    two_plane_arc const arc{false};
    b->set_u_range(2.0, 6.0);
    EXPECT_EQ(b->section_range_of(), interval(2.0, 6.0));
    vector d1[2], d2[3];
    vector *slots[2] = {d1, d2};
    position P;
    b->evaluate(par_pos(3.0, 1.0), P, slots, 2);
    expect_near(P, arc.at(0.25, 1.0), 1e-10, "position");
    expect_near(d1[0], arc.d(0.25, 1, 0) / 4.0, 1e-10, "Pu");
    expect_near(d2[0], arc.d(0.25, 2, 0) / 16.0, 1e-10, "Puu");
}

TEST_F(RbBlendTest, BoundWithoutApproximationIsTheSpineBoxGrownByTheRadius) {
    spline hold(new two_plane_ball(true));
    rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
    ASSERT_EQ(b->sur(), nullptr);
    box const all = b->bound();
    expect_near(all.low(), position(0, 0, -2), 1e-12, "low");
    expect_near(all.high(), position(4, 4, 12), 1e-12, "high");
    box const part = b->bound(par_box(interval(0, 1), interval(2, 3)));
    expect_near(part.low(), position(0, 0, 0), 1e-12, "low");
    expect_near(part.high(), position(4, 4, 5), 1e-12, "high");
}

TEST_F(RbBlendTest, AnglesAreTurnsAboutMinusTInZeroToTwoPi) {
    spline hold(new two_plane_ball(true));
    rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
    unit_vector const T = z_axis;
    vector const a(2, 0, 0);
    for (double ang : {0.0, 0.3, 1.6, 3.0, 4.0, 6.0}) {
        vector const c(2 * cos(ang), 2 * sin(ang), 0);
        double s = 0, k = 0;
        double const got = b->blend_angle(T, a, c, s, k);
        EXPECT_NEAR(got, turn_about(vector(0, 0, 1), a, c), 1e-12) << ang;
        EXPECT_GE(got, 0.0);
        EXPECT_LT(got, 2 * M_PI);
        EXPECT_NEAR(k, a % c, 1e-12);
    }
    // One zero curve: always the full turn.
    std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 15));
    std::unique_ptr<curve> zero(limited_line(position(3, 0, 0), z_axis, -5, 15));
    spline round(new rb_blend_spl_sur(*zero, *spine, interval(0, 10), 1.5, CLOSURE_OPEN));
    rb_blend_spl_sur const *z = static_cast<rb_blend_spl_sur const *>(round.get_spl_sur());
    double s = 1, k = 0;
    EXPECT_DOUBLE_EQ(z->blend_total_angle(position(0, 0, 0), T, a, a, s, k), TWO_PI);
    EXPECT_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(k, 2.25);
}

// The ball of radius 1 between the plane z = 0 (left) and the cylinder of radius 3 about the
// z axis (right), its centre on the circle of radius 4 at z = 1.
struct plane_cylinder {
    std::unique_ptr<ellipse> spine{new ellipse(position(0, 0, 1), z_axis, vector(4, 0, 0), 1.0)};
    spline hold{new rb_blend_spl_sur(plane(position(0, 0, 0), z_axis),
                                     cone(position(0, 0, 0), z_axis, vector(3, 0, 0), 1.0, 0.0, 1.0), nullptr,
                                     nullptr, *spine, interval(0.0, 2.0), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN)};
    rb_blend_spl_sur const *b() const { return static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur()); }
    static position centre(double v) { return position(4 * cos(v), 4 * sin(v), 1); }
    static vector radial(double v) { return vector(cos(v), sin(v), 0); }
    static vector tangent(double v) { return vector(-sin(v), cos(v), 0); }
};

TEST_F(RbBlendTest, FootOnTheArcBetweenAPlaneAndACylinder) {
    plane_cylinder pc;
    rb_blend_spl_sur const *b = pc.b();
    double const v = 0.8;
    position const K = pc.centre(v);
    vector const f(0, 0, -1), g = -pc.radial(v);
    double const theta = turn_about(pc.tangent(v), f, g);
    ASSERT_GT(theta, 0.1);
    // Points about the centre in the normal plane, by their turn from f about -T.
    vector const e2 = (-pc.tangent(v)) * f;
    struct foot_case {
        double phi, dist;
        int expect;  // 0 on the arc, 1 the left contact, 2 the right contact
    };
    foot_case const cases[] = {{0.3 * theta, 2.5, 0}, {0.7 * theta, 0.4, 0}, {theta + 0.2, 1.7, 2},
                               {theta / 2 + M_PI + 0.2, 3.0, 1}, {theta / 2 + M_PI - 0.2, 3.0, 2}};
    for (foot_case const k : cases) {
        SCOPED_TRACE(k.phi);
        position const P = K + k.dist * (cos(k.phi) * f + sin(k.phi) * e2);
        position foot;
        par_pos uv;
        b->point_perp(P, foot, NULL_REF, NULL_REF, par_pos(0.5, v), uv);
        EXPECT_NEAR(uv.v, v, 1e-8);
        if (k.expect == 0) {
            expect_near(foot, K + (cos(k.phi) * f + sin(k.phi) * e2), 1e-8, "on the arc");
            EXPECT_NEAR(uv.u, k.phi / theta, 1e-8);
            expect_near(b->eval_position(uv), foot, 1e-8, "the surface there");
        } else {
            position const want = k.expect == 1 ? K + f : K + g;
            expect_near(foot, want, 1e-8, "contact");
            EXPECT_DOUBLE_EQ(uv.u, k.expect == 1 ? 0.0 : 1.0);
        }
    }
    // A point at the centre projects along the left contact vector.
    position foot;
    par_pos uv;
    b->point_perp(K, foot, NULL_REF, NULL_REF, par_pos(0.5, v), uv);
    expect_near(foot, K + f, 1e-8, "centre");
    EXPECT_DOUBLE_EQ(uv.u, 0.0);
    // Beyond the v range the foot stays on its end.
    b->point_perp(pc.centre(2.5) + 0.5 * pc.radial(2.5), foot, NULL_REF, NULL_REF, par_pos(0.5, 1.9), uv);
    EXPECT_DOUBLE_EQ(uv.v, 2.0);
}

TEST_F(RbBlendTest, ParamRefinesAFootFartherThanResabsOnTheTrueSurface) {
    plane_cylinder pc;
    rb_blend_spl_sur const *b = pc.b();
    double const v = 1.1;
    position const K = pc.centre(v);
    vector const f(0, 0, -1), g = -pc.radial(v);
    double const theta = turn_about(pc.tangent(v), f, g);
    vector const e2 = (-pc.tangent(v)) * f;
    // On the surface the foot is the point itself.
    position const on = K + (cos(0.4 * theta) * f + sin(0.4 * theta) * e2);
    par_pos const a = b->param(on, par_pos(0.5, 1.0));
    EXPECT_NEAR(a.u, 0.4, 1e-8);
    EXPECT_NEAR(a.v, v, 1e-8);
    // Off it, the closed-form foot and the refinement agree.
    position const off = K + 1.6 * (cos(0.6 * theta) * f + sin(0.6 * theta) * e2);
    par_pos const c = b->param(off, par_pos(0.5, 1.0));
    EXPECT_NEAR(c.u, 0.6, 1e-6);
    EXPECT_NEAR(c.v, v, 1e-6);
}

TEST_F(RbBlendTest, ARowOfPointsAtOneVEvaluatesEachSupportOnce) {
    struct counting_plane : blend_support_surface {
        int *calls;
        counting_plane(plane const &p, int *c) : blend_support_surface(p, nullptr), calls(c) {}
        int evaluate_internal(CVEC &s, double o, position &P, vector *d, int n) override {
            ++*calls;
            return blend_support_surface::evaluate_internal(s, o, P, d, n);
        }
    };
    int left = 0, right = 0;
    std::unique_ptr<curve> spine(limited_line(position(2, 2, 0), z_axis, -5, 15));
    spline hold(new two_plane_ball(new counting_plane(plane(position(0, 0, 0), x_axis), &left),
                                   new counting_plane(plane(position(0, 0, 0), y_axis), &right), *spine,
                                   interval(0, 10), 2.0, 2.0));
    rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
    two_plane_arc const arc{true};
    for (int i = 0; i < 50; ++i) {
        double const u = i / 49.0;
        vector d1[2];
        vector *slots[1] = {d1};
        position P;
        b->evaluate(par_pos(u, 4.0), P, slots, 1);
        expect_near(P, arc.at(u, 4.0), 1e-10, "row");
    }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    // A new v evaluates again.
    b->eval_position(par_pos(0.5, 5.0));
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
}

// The two-plane ball on an offset-surface intersection curve: x = 0 and y = 0 offset by 2.
intcurve *offset_spine(bool reversed) {
    plane const x0(position(0, 0, 0), x_axis), y0(position(0, 0, 0), y_axis);
    bs3_curve line = reversed ? bs3_curve_make_line(position(2, 2, 15), position(2, 2, -5), -15, 5)
                              : bs3_curve_make_line(position(2, 2, -5), position(2, 2, 15), -5, 15);
    // Not reversed: surface 1 is the right support's; reversed: the left's.
    off_int_cur *def = reversed ? new off_int_cur(line, 1e-6, x0, y0, 2.0, 2.0, nullptr, nullptr)
                                : new off_int_cur(line, 1e-6, y0, x0, 2.0, 2.0, nullptr, nullptr);
    intcurve *ic = new intcurve(def);
    if (reversed)
        ic->negate();
    return ic;
}

TEST_F(RbBlendTest, TheOffsetCurveEvaluatorGivesTheSameSections) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        std::unique_ptr<intcurve> spine(offset_spine(reversed));
        ASSERT_STREQ(spine->type_name(), "offintcur-intcurve");
        ASSERT_EQ(spine->reversed() != 0, reversed);
        spline hold(new rb_blend_spl_sur(plane(position(0, 0, 0), x_axis), plane(position(0, 0, 0), y_axis),
                                         nullptr, nullptr, *spine, interval(0, 10), 2.0, 2.0, CLOSURE_OPEN,
                                         CLOSURE_OPEN));
        rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
        for (double v : {1.0, 3.5, 8.0}) {
            blend_section on, off;
            EXPECT_TRUE(new_evaluator.on());
            b->compute_section(v, 3, 2, 1, on, 0);
            new_evaluator.push(0);
            b->compute_section(v, 3, 2, 1, off, 0);
            new_evaluator.pop();
            ASSERT_GE(on.support_count, 1);
            ASSERT_GE(off.support_count, 1);
            expect_near(pd_point(on.centre), pd_point(off.centre), 1e-9, "centre");
            expect_near(pd_point(on.left), pd_point(off.left), 1e-9, "left");
            expect_near(pd_point(on.right), pd_point(off.right), 1e-9, "right");
            expect_near(pd_point(on.left), position(0, 2, v), 1e-9, "left is on x = 0");
            for (int k = 1; k <= 2; ++k) {
                expect_near(on.centre.deriv(k), off.centre.deriv(k), 1e-9, "centre derivative");
                if (k <= on.support_count && k <= off.support_count) {
                    expect_near(on.left.deriv(k), off.left.deriv(k), 1e-9, "left derivative");
                    expect_near(on.right.deriv(k), off.right.deriv(k), 1e-9, "right derivative");
                }
            }
            expect_near(on.tangent, off.tangent, 1e-9, "tangent");
            // The offset curve's path sets only the spine's position.
            expect_near(on.spine.deriv(1), vector(0, 0, 0), 0.0, "new path");
            EXPECT_GT(off.spine.deriv(1).len(), 0.5);
        }
    }
}

// Two helices of opposite hand on the unit cylinder about the z axis, crossing at z = 0, with
// the ball's centre on the axis: the arc closes at v = 0 (θ = 2v above, 2π + 2v below).
struct crossing_helices {
    std::unique_ptr<curve> spine{limited_line(position(0, 0, 0), z_axis, -5, 5)};
    std::unique_ptr<curve> up{make_helix(1.0, 1.0, -5, 5)};
    std::unique_ptr<curve> down{make_helix(1.0, -1.0, -5, 5)};
    spline make(interval const &vr, double radius) const {
        return spline(new rb_blend_spl_sur(*up, *down, *spine, vr, radius, radius, CLOSURE_OPEN, CLOSURE_OPEN));
    }
};

TEST_F(RbBlendTest, WhereTheArcClosesTheTurnRateComesFromSecondDerivatives) {
    crossing_helices const h;
    struct half {
        interval vr;
        double sign;  // of θ′ at v = 0 by the rule of the v range's halves
    };
    for (half const k : {half{interval(-1, 3), 1.0}, half{interval(-3, 1), -1.0}}) {
        SCOPED_TRACE(k.sign);
        spline hold = h.make(k.vr, 1.0);
        rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
        for (double u : {0.25, 0.75}) {
            position P;
            vector d1[2];
            vector *slots[1] = {d1};
            ASSERT_EQ(b->evaluate(par_pos(u, 0.0), P, slots, 1), 1);
            expect_near(P, position(1, 0, 0), 1e-9, "collapsed arc");
            // Above v = 0 the arc opens with θ = 2v: the one-sided rate there has θ′ = 2.
            double const hstep = 1e-6;
            vector const fwd = (b->eval_position(par_pos(u, hstep)) - P) / hstep;
            // Pv = K′ + f′ + θ′ u (f × T) with K′ = (0, 0, 1) and f′ = (0, 1, 0) at v = 0.
            vector const base(0, 1, 1);
            vector const turn = fwd - base;
            expect_near(d1[1], base + k.sign * turn, 1e-4, "Pv");
        }
    }
}

TEST_F(RbBlendTest, AClosedArcOfNoRadiusFormsNoTurnRate) {
    // A zero radius closes every arc, and the closed-arc rate would divide by r².
    std::unique_ptr<curve> spine(limited_line(position(0, 0, 0), z_axis, -5, 5));
    spline hold(new rb_blend_spl_sur(position(1, 0, 0), *std::unique_ptr<curve>(limited_line(position(1, 0, 0), x_axis, -1, 1)),
                                     *spine, interval(-1, 1), 0.0, 0.0, CLOSURE_OPEN, CLOSURE_OPEN));
    rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
    position P;
    vector d1[2];
    vector *slots[1] = {d1};
    int got = -2;
    EXPECT_EQ(trapped([&] { got = b->evaluate(par_pos(0.5, 0.0), P, slots, 1); }), 0);
    EXPECT_EQ(got, 0);
}

TEST_F(RbBlendTest, NamesOfTheKindAndItsHolders) {
    spline hold(new two_plane_ball(true));
    EXPECT_STREQ(hold.get_spl_sur()->type_name(), "rbblnsur");
    EXPECT_STREQ(hold.type_name(), "rbblnsur-spline");
    EXPECT_EQ(hold.get_spl_sur()->type(), rb_blend_spl_sur::id());
}

}  // namespace

namespace {

// Every bit an evaluation answers: the count, the position and the derivatives it filled.
std::vector<unsigned char> answer_bits(rb_blend_spl_sur const *b, double u, double v, int nd) {
    position P;
    vector d[5][6];
    vector *slots[5] = {d[0], d[1], d[2], d[3], d[4]};
    int const got = b->evaluate(par_pos(u, v), P, slots, nd);
    std::vector<double> out = {(double)got, P.x(), P.y(), P.z()};
    for (int k = 1; k <= got && k <= 5; ++k)
        for (int j = 0; j <= k; ++j)
            out.insert(out.end(), {d[k - 1][j].x(), d[k - 1][j].y(), d[k - 1][j].z()});
    std::vector<unsigned char> bits(out.size() * sizeof(double));
    memcpy(bits.data(), out.data(), bits.size());
    return bits;
}

// A row scope lets an evaluation take the part that does not depend on u from the one before
// it: whatever the order of the u, v and derivative counts asked, every answer is the same to
// the bit as without the scope.
TEST_F(RbBlendTest, RowScopeAnswersTheSameBits) {
    struct ask {
        double u, v;
        int nd;
    };
    std::vector<ask> asks;
    for (double v : {1.0, 1.0, 4.5, 9.0, 4.5})
        for (int nd : {0, 2, 1, 3, 2})
            for (double u : {0.0, 0.3, 1.0, 0.3, 0.75})
                asks.push_back({u, v, nd});
    for (bool up : {true, false}) {
        SCOPED_TRACE(up ? "spine up" : "spine down");
        spline hold(new two_plane_ball(up));
        rb_blend_spl_sur const *b = static_cast<rb_blend_spl_sur const *>(hold.get_spl_sur());
        std::vector<std::vector<unsigned char>> plain, scoped;
        for (ask const &a : asks)
            plain.push_back(answer_bits(b, a.u, a.v, a.nd));
        {
            rb_row_scope const row;
            for (ask const &a : asks)
                scoped.push_back(answer_bits(b, a.u, a.v, a.nd));
        }
        ASSERT_EQ(plain.size(), scoped.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(plain[i], scoped[i]) << "u " << asks[i].u << " v " << asks[i].v << " nd " << asks[i].nd;
        // And after the scope, once more as at first.
        for (size_t i = 0; i < asks.size(); ++i)
            EXPECT_EQ(answer_bits(b, asks[i].u, asks[i].v, asks[i].nd), plain[i]);
    }
}

}  // namespace
