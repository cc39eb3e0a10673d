// Extension of silhouette curves: pieces of the outlines of a spline sphere, seen along an axis
// (the equator) and from an eye on the axis (a circle of latitude), close back into their loops.

#include <math.h>

#include <memory>

#include "intersct/kernint/extend/ext_cur.h"
#include "intersct/kernint/extend/ext_silh.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/makesil/view_spec.h"
#include "intersct/kernint/march/silh_march.h"
#include "kernel/kerngeom/intcur/silh_int_cur.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/nurbkit/bs2_curve.h"
#include "tests/intersct/kernint/extend/ext_int_cur_support.h"
#include "tests/support/raising_poll.h"

using namespace ext_test;

namespace {

using ExtSilhTest = CrossingsTest;

// The unit sphere about the origin: u the latitude (poles at both u ends), v the longitude.
surface *spline_sphere() {
    double const half_pi = 1.5707963267948966;
    bs3_curve arc = bs3_curve_make_ellipse(position(0, 0, 0), vector(0, -1, 0), vector(1, 0, 0), 1.0, -half_pi, half_pi);
    double err = 0;
    bs3_surface s = bs3_surface_revolve_curve(arc, position(0, 0, 0), unit_vector(0, 0, 1), 0.0, two_pi, 0.0, err);
    bs3_curve_delete(arc);
    return new spline(s);
}

// The first silhouette definition of the view, copied.
silh_int_cur *outline(surface const &s, view_spec const &view) {
    surf_surf_int *r = d3_sf_silh(s, view, NULL_REF, 1e-4, nullptr, 5, 0, NULL_REF);
    silh_int_cur *out = nullptr;
    for (surf_surf_int *k = r; k && !out; k = k->next)
        if (intcurve *ic = dynamic_cast<intcurve *>(k->int_curve))
            if (silh_int_cur *d = dynamic_cast<silh_int_cur *>(ic->definition()))
                out = static_cast<silh_int_cur *>(d->copy());
    while (r) {
        surf_surf_int *n = r->next;
        delete r;
        r = n;
    }
    return out;
}

// The piece [a, b] (fractions of the range) of the outline, of its own kind, free beyond its ends.
std::unique_ptr<int_cur> piece_of(silh_int_cur &whole, double a, double b) {
    interval const r = whole.param_range();
    interval const part(r.start_pt() + a * r.length(), r.start_pt() + b * r.length());
    bs3_curve c = bs3_curve_subset(int_cur_extension::cur(whole), part);
    double const f = int_cur_extension::fitol(whole);
    bs2_curve const p = int_cur_extension::pcur1(whole);
    bs2_curve pc = p ? bs2_curve_subset(p, part) : nullptr;
    surface const &s = *int_cur_extension::surf1(whole);
    if (para_silh_int_cur *pa = dynamic_cast<para_silh_int_cur *>(&whole))
        return std::unique_ptr<int_cur>(
            new para_silh_int_cur(pa->view_direction(), pa->value(), c, f, s, pc, unbounded_interval()));
    persp_silh_int_cur &pe = static_cast<persp_silh_int_cur &>(whole);
    return std::unique_ptr<int_cur>(new persp_silh_int_cur(pe.eye_point(), c, f, s, pc, unbounded_interval()));
}

}  // namespace

// A piece of an outline asked to reach past itself closes into the whole outline and becomes
// periodic; the extended curve lies on the sphere and on the outline's circle.
TEST_F(ExtSilhTest, OutlinePieceClosesIntoItsLoop) {
    struct Case {
        char const *what;
        bool perspective;
        double a, b;
        double lo, hi;  // the request past each end, as fractions of the loop
        double height;  // the circle of the outline: z = height, radius sqrt(1 - height^2)
    } const cases[] = {
        {"along the axis, both ends", false, 0.1, 0.6, 1.0, 1.0, 0.0},
        {"along the axis, the end only", false, 0.2, 0.7, 0.0, 1.0, 0.0},
        {"from an eye at z = 5, both ends", true, 0.15, 0.55, 1.0, 1.0, 0.2},
    };
    for (Case const &c : cases) {
        std::unique_ptr<surface> s(spline_sphere());
        view_spec const view = c.perspective ? view_spec(position(0, 0, 5)) : view_spec(unit_vector(0, 0, 1));
        std::unique_ptr<silh_int_cur> whole(outline(*s, view));
        ASSERT_TRUE(whole) << c.what;
        double const period = whole->param_range().length();
        intcurve ic(piece_of(*whole, c.a, c.b).release());
        interval const old = ic.param_range();
        position const mid_before = ic.eval_position(old.mid_pt());
        extension_info info;
        interval const got =
            extend_curve(ic, interval(old.start_pt() - c.lo * period, old.end_pt() + c.hi * period), 0, info);
        EXPECT_TRUE(ic.periodic()) << c.what;
        EXPECT_EQ(info.start_status(), 1) << c.what;
        EXPECT_EQ(info.end_status(), 1) << c.what;
        EXPECT_NEAR(got.length(), period, 0.02 * period) << c.what;
        EXPECT_LT((ic.eval_position(old.mid_pt()) - mid_before).len(), 1e-8) << c.what;
        double const radius = sqrt(1 - c.height * c.height);
        double worst = 0;
        for (int i = 0; i <= 400; ++i) {
            position const P = ic.eval_position(got.start_pt() + got.length() * i / 400);
            worst = fmax(worst, fabs((P - position(0, 0, 0)).len() - 1.0));
            worst = fmax(worst, fabs(P.z() - c.height));
            worst = fmax(worst, fabs(hypot(P.x(), P.y()) - radius));
        }
        EXPECT_LT(worst, 1e-4) << c.what;
        // Once round.
        std::vector<int> seen(24, 0);
        for (int i = 0; i < 480; ++i) {
            position const P = ic.eval_position(got.start_pt() + got.length() * i / 480);
            seen[(size_t)((int)floor((atan2(P.y(), P.x()) + 3.141592653589793) / two_pi * 24) % 24)] = 1;
        }
        for (int k = 0; k < 24; ++k)
            EXPECT_TRUE(seen[(size_t)k]) << c.what << " misses the sector " << k;
    }
}

// A small request past an end of an outline piece is carried a thousandth of its length at
// least and reported reached; the piece stays open.
TEST_F(ExtSilhTest, OutlinePieceGrowsAtOneEnd) {
    std::unique_ptr<surface> s(spline_sphere());
    std::unique_ptr<silh_int_cur> whole(outline(*s, view_spec(unit_vector(0, 0, 1))));
    ASSERT_TRUE(whole);
    for (int at_end : {0, 1}) {
        std::unique_ptr<int_cur> d = piece_of(*whole, 0.2, 0.5);
        interval const old = d->param_range();
        double const l = old.length();
        interval const want = at_end ? interval(old.start_pt(), old.end_pt() + 0.2 * l)
                                     : interval(old.start_pt() - 0.2 * l, old.end_pt());
        extension_info info;
        interval const got = extend_int_cur(*d, want, 0, info);
        EXPECT_LE(got.start_pt(), want.start_pt()) << at_end;
        EXPECT_GE(got.end_pt(), want.end_pt()) << at_end;
        EXPECT_FALSE(d->periodic()) << at_end;
        EXPECT_EQ(info.start_status(), 0) << at_end;
        EXPECT_EQ(info.end_status(), 0) << at_end;
        for (int i = 0; i <= 100; ++i) {
            position const P = d->eval_position(got.start_pt() + got.length() * i / 100);
            EXPECT_NEAR(P.z(), 0.0, 1e-4) << at_end;
            EXPECT_NEAR(hypot(P.x(), P.y()), 1.0, 1e-4) << at_end;
        }
    }
}

using obri_test::checks_left;
using obri_test::poll_injection;

// An error raised by the surface anywhere inside the silhouette march reaches the caller with
// its number; what the march made is freed and the definition still covers its old range on
// the outline.
TEST_F(ExtSilhTest, ErrorsInsideTheMarchReachTheCaller) {
    std::unique_ptr<surface> s(spline_sphere());
    std::unique_ptr<silh_int_cur> whole(outline(*s, view_spec(unit_vector(0, 0, 1))));
    ASSERT_TRUE(whole);
    double const period = whole->param_range().length();
    auto run = [&](int_cur &d) {
        interval const r = d.param_range();
        extend_int_cur(d, interval(r.start_pt() - period, r.end_pt() + period));
    };
    int total = 0;
    {
        std::unique_ptr<int_cur> d = piece_of(*whole, 0.1, 0.6);
        surface_evaluator_poll_count = -1000000000;
        run(*d);
        total = surface_evaluator_poll_count + 1000000000;
        surface_evaluator_poll_count = 0;
        ASSERT_TRUE(d->periodic());
    }
    ASSERT_GT(total, 50);
    for (int k = 0; k <= 16; ++k) {
        std::unique_ptr<int_cur> d = piece_of(*whole, 0.1, 0.6);
        interval const old = d->param_range();
        {
            poll_injection inject;
            checks_left = 1;
            int const calls = 1 + (int)(k / 16.0 * 0.98 * total);
            surface_evaluator_poll_count = 1001 - calls;
            EXPECT_EQ(raised_by([&] { run(*d); }), MATH_DOMAIN) << "after " << calls << " of " << total;
        }
        interval const now = d->param_range();
        EXPECT_LE(now.start_pt(), old.start_pt()) << k;
        EXPECT_GE(now.end_pt(), old.end_pt()) << k;
        for (int i = 0; i <= 50; ++i) {
            position const P = d->eval_position(now.start_pt() + now.length() * i / 50);
            EXPECT_NEAR(P.z(), 0.0, 1e-4) << k;
            EXPECT_NEAR(hypot(P.x(), P.y()), 1.0, 1e-4) << k;
        }
    }
}
