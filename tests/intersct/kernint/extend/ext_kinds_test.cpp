// The extenders of the skin, net, sweep, law, offset and rolling-ball blend surfaces, reached
// through extend_surface on a spline over each kind: the registrations, and one table of
// extensions, each checked against the kind's closed form at the ends of the new range and,
// inside the old range, against the surface's own points before the extension.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <vector>

#include "intersct/kernint/extend/ext_law.h"
#include "intersct/kernint/extend/ext_net.h"
#include "intersct/kernint/extend/ext_offset.h"
#include "intersct/kernint/extend/ext_rb_blend.h"
#include "intersct/kernint/extend/ext_skin.h"
#include "intersct/kernint/extend/ext_sweep.h"
#include "kernel/derived/law_spl_sur.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/zk_husk/sweep/sweep_spl_sur.h"
#include "tests/intersct/kernint/extend/ext_kinds_support.h"
#include "tests/kernel/kerngeom/splsur/blend_test_support.h"
#include "tests/kernel/kernutil/law/law_test_support.h"
#include "tests/kernel/zk_husk/skin/net_fixtures.h"

namespace {

using namespace ext_kinds_test;
using law_test::parse;

using ExtendKindsTest = CrossingsTest;

spl_sur *law_sur(char const *text, interval const &u, interval const &v) {
    law_use l(parse(text));
    return new law_spl_sur(l.get(), u, v);
}

// The strip (1 + 0.1 v, u, v): the shape along y at x = 1 swept up z, drafted outwards.
spl_sur *drafted_strip() {
    law_use rail(parse("VEC(1,0,0)")), draft(parse("0.1*X")), scale(parse("VEC(1,1,1)"));
    straight shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    straight path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    return new sweep_spl_sur(shape, path, rail.get(), draft.get(), scale.get(), interval(0, 2), interval(0, 4), 1,
                             nullptr, nullptr, NULL_REF);
}

// The offset by 0.5 of the unit cylinder (cos u, sin u, v) held as a law surface: the
// cylinder of radius 1.5.
spl_sur *offset_cylinder() {
    spline prog(law_sur("VEC(COS(X),SIN(X),Y)", interval(0, 1), interval(0, 1)));
    return new off_spl_sur(prog, 0.5, nullptr);
}

spl_sur *skin_of_two_lines() {
    skin_surface_test::sections s = skin_surface_test::f2();
    double knots[2] = {0, 1};
    return new skin_spl_sur(0, 2, s.data(), knots);
}

spl_sur *saddle_net() {
    net_surface_test::net_data n = net_surface_test::n2();
    return n.make();
}

// How far P is from the quarter circle of radius 2 about (2, 2, -v) in the plane z = -v that
// joins (0, 2, -v) and (2, 0, -v) (the ball whose centre runs down).
double ball_error(double v, position const &P) {
    double const r = hypot(P.x() - 2, P.y() - 2);
    double e = fabs(r - 2) + fabs(P.z() + v);
    if (P.x() > 2 + 1e-9 || P.y() > 2 + 1e-9)
        e += 1;
    return e;
}

struct kind_case {
    char const *what;
    std::function<spl_sur *()> make;
    par_box request;
    par_box want;                                              // the returned range
    int ulo, uhi, vlo, vhi;                                    // the statuses
    std::function<double(double, double, position const &)> error;  // after, in new parameters
    std::function<par_pos(par_pos const &)> moved;             // old parameters to new ones
    bool approx;                                               // the kind keeps an approximation
};

par_pos same(par_pos const &p) { return p; }

std::vector<kind_case> kind_cases() {
    auto by_form = [](std::function<position(double, double)> f) {
        return [f](double u, double v, position const &P) { return dist(P, f(u, v)); };
    };
    spline ball(new blend_test::two_plane_ball(false));
    interval const ball_u = ball.get_spl_sur()->param_range_u();
    return {
        {"law (u, v, uv)", [] { return law_sur("VEC(X,Y,X*Y)", interval(0, 1), interval(0, 1)); },
         par_box(interval(-1, 2), interval(-0.5, 1.5)), par_box(interval(-1, 2), interval(-0.5, 1.5)), 0, 0, 0, 0,
         by_form([](double u, double v) { return position(u, v, u * v); }), same, true},
        {"net saddle", saddle_net, par_box(interval(-0.5, 1.5), interval(-0.5, 1.5)),
         par_box(interval(-0.5, 1.5), interval(-0.5, 1.5)), 0, 0, 0, 0,
         by_form([](double u, double v) { return position(u, v, u * v); }), same, true},
        {"offset cylinder", offset_cylinder, par_box(interval(-0.5, 1.5), interval(-1, 2)),
         par_box(interval(-0.5, 1.5), interval(-1, 2)), 0, 0, 0, 0,
         by_form([](double u, double v) { return position(1.5 * cos(u), 1.5 * sin(u), v); }), same, true},
        {"sweep drafted strip", drafted_strip, par_box(interval(-1, 3), interval(-2, 6)),
         par_box(interval(-1, 3), interval(-2, 6)), 0, 0, 0, 0,
         by_form([](double u, double v) { return position(1 + 0.1 * v, u, v); }), same, true},
        // The sections reach from -0.5 to 1.5 of their lengths, spread over u in [0, 1].
        {"skin of two lines", skin_of_two_lines, par_box(interval(-0.5, 1.5), interval(-1, 2)),
         par_box(interval(0, 1), interval(-1, 2)), 0, 0, 0, 0,
         by_form([](double u, double v) { return position(4 * u - 1, 3 * v, v); }),
         [](par_pos const &p) { return par_pos((p.u + 0.5) / 2.0, p.v); }, true},
        {"rolling ball between two planes", [] { return new blend_test::two_plane_ball(false); },
         par_box(interval(0, 1), interval(-8, 20)), par_box(ball_u, interval(-8, 20)), 1, 1, 0, 0,
         [](double, double v, position const &P) { return ball_error(v, P); }, same, false},
    };
}

TEST_F(ExtendKindsTest, EachKindFindsItsExtender) {
    struct reg_case {
        char const *what;
        std::function<spl_sur *()> make;
        splsur_extender want;
    };
    for (reg_case const &c : std::vector<reg_case>{
             {"law", [] { return law_sur("VEC(X,Y,0)", interval(0, 1), interval(0, 1)); }, law_spl_sur_extender},
             {"net", saddle_net, net_spl_sur_extender},
             {"offset", offset_cylinder, off_spl_sur_extender},
             {"sweep", drafted_strip, sweep_spl_sur_extender},
             {"skin", skin_of_two_lines, skin_spl_sur_extender},
             {"rolling ball", [] { return new blend_test::two_plane_ball(false); }, rb_blend_spl_sur_extender}}) {
        SCOPED_TRACE(c.what);
        spline hold(c.make());
        ASSERT_NE(hold.get_spl_sur(), nullptr);
        EXPECT_EQ(find_splsur_extend_function(*hold.get_spl_sur()), c.want);
    }
}

TEST_F(ExtendKindsTest, ExtendedSurfacesMeetTheirClosedFormsAndKeepTheirPoints) {
    for (kind_case const &c : kind_cases()) {
        SCOPED_TRACE(c.what);
        spline hold(c.make());
        spl_sur const *def = hold.get_spl_sur();
        ASSERT_NE(def, nullptr);
        // The points inside the old range, before.
        par_box const old = def->param_range();
        std::vector<par_pos> at;
        std::vector<position> before;
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 3; ++j) {
                par_pos const uv(old.u_range().interpolate(0.1 + 0.8 * i / 3.0),
                                 old.v_range().interpolate(0.1 + 0.8 * j / 3.0));
                at.push_back(uv);
                before.push_back(def->eval_position(uv));
            }
        extension_info u = unwritten_record(), v = unwritten_record();
        par_box const got = extend_surface(hold, c.request, 0, u, v);
        def = hold.get_spl_sur();
        expect_box(got, c.want, 1e-9, "returned range");
        expect_box(hold.param_range(), c.want, 1e-9, "surface range");
        expect_statuses(u, c.ulo, c.uhi, "u");
        expect_statuses(v, c.vlo, c.vhi, "v");
        // The new range's ends and middle.
        interval const nu = got.u_range(), nv = got.v_range();
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                par_pos const uv(nu.interpolate(i / 4.0), nv.interpolate(j / 4.0));
                EXPECT_LE(c.error(uv.u, uv.v, def->eval_position(uv)), 1e-9) << uv.u << ", " << uv.v;
            }
        for (size_t k = 0; k < at.size(); ++k)
            EXPECT_LE(dist(def->eval_position(c.moved(at[k])), before[k]), 1e-9) << at[k].u << ", " << at[k].v;
        if (c.approx)
            expect_approximation_covers(*def, got, c.what);
    }
}

}  // namespace
