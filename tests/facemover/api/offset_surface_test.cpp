/*
 * Builds surfaces of each kind, offsets them by a signed distance and checks either that the
 * offset is refused with a null result or that the new surface has the expected geometry.
 * Distances run along the surface's own normal, so negating a surface swaps which sign is refused.
 * The helpers return newly allocated surfaces, and the tests put both input and result in
 * unique_ptrs, since the offset comes back as a separate object. The type name tells which route
 * was taken: an analytic kind, a blend made again, or a procedural offset, "offsur-spline". The
 * table covers the closed forms and simple refusals, while later tests set up elliptical, singular
 * and variable-radius cases by hand.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <memory>

#include "facemover/api/offset_surface.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/kernel/zk_husk/vrbln/srf_srf_v_bl_test_support.h"
#include "tests/support/boards.h"

namespace {

using facemover_test::FacemoverTest;
using OffsetSurface = FacemoverTest;

using maker = std::function<surface *()>;
using check = std::function<void(surface const &)>;

// The circular cone of half angle sine 0.6, cosine 0.8 about z through the circle of radius 2 at
// the origin, widening upwards; with its u range limited to [0, 1] its ends have radii 2 and
// 2 (1 + 0.6) = 3.2.
cone *frustum(bool limited) {
    // Sine over cosine is 0.75, so the radius grows 0.75 for each unit of z and the apex lies at z
    // = -2 / 0.75, about -2.67. The normal points away from the axis and downwards, (0.8, 0, -0.6)
    // at (2, 0, 0), so a positive distance widens the cone at a given height.
    cone *c = new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.6, 0.8);
    // The limit matters because the refusal in the direction of a positive distance depends on the
    // largest end radius. Without a u range there is no finite largest radius, and even 0.1 is
    // refused that way.
    if (limited)
        c->limit_u(interval(0.0, 1.0));
    return c;
}

// The flat exact spline z = 1 over [0, 2] x [0, 3].
spline *flat_spline() {
    // The second parameter runs fastest: the first two points differ in y, the first and third in
    // x. The u direction is therefore x and the v direction y, which makes the normal +z, and a
    // positive distance raises the sheet.
    position const pts[4] = {{0, 0, 1}, {0, 3, 1}, {2, 0, 1}, {2, 3, 1}};
    // Degree 1 knots at the ends of the ranges make the parameters equal the coordinates: (u, v) =
    // (1, 1) is the point (1, 1, 1).
    double const ku[4] = {0, 0, 2, 2}, kv[4] = {0, 0, 3, 3};
    return new spline(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, pts, nullptr, 1e-9, 4, ku, 4, kv, 1e-10));
}

// The ball of radius 1 between z = 0 and the outside of the cylinder of radius 3 about z.
spline *rb_blend(bool reversed) {
    // The ball's centre runs on a circle of radius 4 at height 1: it is 1 above the plane, and 4 -
    // 3 = 1 outside the cylinder, so a ball of radius 1 touches both.
    ellipse const spine(position(0, 0, 1), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
    spline *s = new spline(new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(0, 0, 1)),
                                                cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0,
                                                     0.0, 1.0),
                                                nullptr, nullptr, spine, interval(0.0, 2.0), 1.0, 1.0, CLOSURE_OPEN,
                                                CLOSURE_OPEN));
    // Turning the normal round changes the sign of the distance that uses up the ball: +1 is
    // refused for the blend as built, -1 for the negated one.
    if (reversed)
        s->negate();
    return s;
}

// The pipe of radius 0.5 round an arc of the circle of radius 4 in z = 0.
spline *pipe() {
    ellipse const circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 1.0);
    ellipse const guide(position(0, 0, 0), unit_vector(0, 0, 1), vector(6, 0, 0), 1.0);
    std::unique_ptr<curve> arc(circle.subset(interval(0.3, 2.9)));
    return new spline(new pipe_spl_sur(0.5, *arc, guide, interval(0, 6.0)));
}

// Checks only that the result is procedural; the rows using it make no claim about its points.
check offset_spline() {
    return [](surface const &s) { EXPECT_STREQ(s.type_name(), "offsur-spline"); };
}

// A table of surfaces and distances: refused (a null check) or the new surface as the closed
// form has it.
TEST_F(OffsetSurface, EachKindOfSurface) {
    struct row {
        char const *what;
        // Called once, when the loop reaches the row, and the loop then owns the surface.
        maker make;
        // Signed along the normal. For a torus with R 10 and r 3 the new tube radius 3 + d has to
        // stay strictly between 0 and 10, so -3 and 7 are already refused.
        double d;
        check want;  // null: refused
    };
    row const rows[] = {
        {"a plane moves along its normal and keeps its u direction",
         [] {
             plane *p = new plane(position(1, 2, 3), unit_vector(0, 0, 1));
             // A u direction off the x axis and a reversed v are set so that an offset which
             // rebuilt the plane from its point and normal alone would fail the row.
             p->u_deriv = vector(0.6, 0.8, 0);
             p->reverse_v = 1;
             return p;
         },
         -7.5,
         [](surface const &s) {
             // ASSERT in these lambdas leaves only the lambda, which is enough to keep the
             // static_cast below from running on another kind of surface.
             ASSERT_EQ(s.type(), 1);
             plane const &p = static_cast<plane const &>(s);
             // 3 - 7.5 = -4.5 along z.
             EXPECT_NEAR((p.root_point - position(1, 2, -4.5)).len(), 0.0, 1e-12);
             EXPECT_NEAR((p.normal - unit_vector(0, 0, 1)).len(), 0.0, 1e-12);
             EXPECT_NEAR((p.u_deriv - vector(0.6, 0.8, 0)).len(), 0.0, 1e-12);
             EXPECT_EQ(p.reverse_v, 1);
         }},
        {"a sphere of radius 5 by -5", [] { return new sphere(position(0, 0, 0), 5.0); }, -5.0, nullptr},
        {"a sphere of radius 5 by -4.9", [] { return new sphere(position(1, 0, 0), 5.0); }, -4.9,
         [](surface const &s) {
             ASSERT_EQ(s.type(), 3);
             // 5 - 4.9 leaves 0.1: a very small sphere is still accepted, and only reaching or
             // passing zero is refused.
             EXPECT_NEAR(static_cast<sphere const &>(s).radius, 0.1, 1e-12);
             EXPECT_NEAR((static_cast<sphere const &>(s).centre - position(1, 0, 0)).len(), 0.0, 1e-12);
         }},
        {"an inward sphere of radius -5 by +5", [] { return new sphere(position(0, 0, 0), -5.0); }, 5.0, nullptr},
        {"a torus R 10, r 3 by +7: the tube touches the axis",
         [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 3.0); }, 7.0, nullptr},
        {"a torus R 10, r 3 by -3: no tube",
         [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 3.0); }, -3.0, nullptr},
        {"a torus R 10, r 3 by +8: the tube crosses the axis",
         [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 3.0); }, 8.0, nullptr},
        {"a torus R 10, r 3 by -4: the tube inside out",
         [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 3.0); }, -4.0, nullptr},
        {"a hollow torus R 10, r -3 by -1: the tube round the hollow grows",
         [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 10.0, -3.0); }, -1.0,
         [](surface const &s) { EXPECT_NEAR(static_cast<torus const &>(s).minor_radius, -4.0, 1e-12); }},
        {"a torus already touching its axis",
         [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 3.0); }, 0.5, nullptr},
        {"a torus R 10, r 3 by +1",
         [] { return new torus(position(0, 0, 1), unit_vector(0, 0, 1), 10.0, 3.0); }, 1.0,
         [](surface const &s) {
             ASSERT_EQ(s.type(), 4);
             torus const &t = static_cast<torus const &>(s);
             // Only the tube changes, 3 + 1 = 4; the spine circle keeps its radius and centre.
             EXPECT_NEAR(t.major_radius, 10.0, 1e-12);
             EXPECT_NEAR(t.minor_radius, 4.0, 1e-12);
             EXPECT_NEAR((t.centre - position(0, 0, 1)).len(), 0.0, 1e-12);
         }},
        {"a cylinder of radius 2 by -2",
         [] { return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0); }, -2.0,
         nullptr},
        {"a cylinder of radius 2 by -3",
         [] { return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0); }, -3.0,
         nullptr},
        {"a cylinder of radius 2 by +1",
         [] { return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0); }, 1.0,
         [](surface const &s) {
             ASSERT_EQ(s.type(), 2);
             cone const &c = static_cast<cone const &>(s);
             // The radius grows from 2 to 3 with the direction of the major axis kept, so the
             // start of the angular parameter stays where it was.
             EXPECT_NEAR((c.base.major_axis - vector(3, 0, 0)).len(), 0.0, 1e-12);
             EXPECT_TRUE(c.cylinder());
             // A dot product of 1 with the outward radial direction shows that the normal was not
             // turned round.
             EXPECT_NEAR(c.point_normal(position(0, 3, 5)) % unit_vector(0, 1, 0), 1.0, 1e-12);
         }},
        {"a hole's inward cylinder of radius 2 by +1 narrows it",
         [] {
             cone *c = new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0);
             // The normal now points at the axis, so +1 takes the radius from 2 to 1, and the
             // result has to stay inward: its normal at (0, 1, 5) gives -1 against +y.
             c->negate();
             return c;
         },
         1.0,
         [](surface const &s) {
             cone const &c = static_cast<cone const &>(s);
             EXPECT_NEAR(c.base.major_axis.len(), 1.0, 1e-12);
             EXPECT_NEAR(c.point_normal(position(0, 1, 5)) % unit_vector(0, 1, 0), -1.0, 1e-12);
         }},
        {"a cone towards its apex side past |cosine| times its largest end radius", [] { return frustum(true); },
         0.8 * 3.2 + 0.01, nullptr},
        {"a cone towards its apex side within |cosine| times its largest end radius",
         [] { return frustum(true); }, 0.8 * 3.2 - 0.01,
         [](surface const &s) {
             ASSERT_EQ(s.type(), 2);
             // The limit is 0.8 * 3.2 = 2.56, so 2.57 is refused and 2.55 accepted. Here the
             // centre moves to z = -2.55 / 0.6 = -4.25.
             cone const &c = static_cast<cone const &>(s);
             // The surface moved d along its normal: shifted -d / sine along the axis.
             EXPECT_NEAR(c.base.centre.z(), -(0.8 * 3.2 - 0.01) / 0.6, 1e-12);
             // The base circle is carried along the axis without being resized, so the whole
             // offset is held in the centre.
             EXPECT_NEAR(c.base.major_axis.len(), 2.0, 1e-12);
         }},
        {"a cone with an unbounded u range towards its apex side", [] { return frustum(false); }, 0.1, nullptr},
        {"a cone away from its apex side",
         [] { return frustum(false); }, -1.2,
         [](surface const &s) {
             cone const &c = static_cast<cone const &>(s);
             // -(-1.2) / 0.6 = 2. In this direction the unbounded u range is no obstacle.
             EXPECT_NEAR(c.base.centre.z(), 2.0, 1e-12);
             // Every point of the old cone lies 1.2 inside the new one.
             position const on(2, 0, 0);
             position foot;
             // The foot is (2, 0, 0) - 1.2 * (0.8, 0, -0.6) = (1.04, 0, 0.72); on the shifted cone
             // the radius at z = 0.72 is 2 - 0.75 * 1.28 = 1.04, so it lies on the surface.
             c.point_perp(on, foot);
             EXPECT_NEAR((foot - on).len(), 1.2, 1e-9);
         }},
        {"a rolling-ball blend of radius 1 by +1", [] { return rb_blend(false); }, 1.0, nullptr},
        {"a rolling-ball blend of radius 1 by a hair under +1", [] { return rb_blend(false); }, 1.0 - 0.5 * resabs,
         nullptr},
        {"a rolling-ball blend of radius 1 by +1.5", [] { return rb_blend(false); }, 1.5, nullptr},
        {"a rolling-ball blend of radius 1 by +0.5", [] { return rb_blend(false); }, 0.5, offset_spline()},
        {"a reversed rolling-ball blend by -1", [] { return rb_blend(true); }, -1.0, nullptr},
        {"a reversed rolling-ball blend by +1", [] { return rb_blend(true); }, 1.0, offset_spline()},
        {"a pipe of radius 0.5 by -0.5", [] { return pipe(); }, -0.5, nullptr},
        {"a pipe of radius 0.5 by -0.6", [] { return pipe(); }, -0.6, nullptr},
        {"a pipe of radius 0.5 by +0.2", [] { return pipe(); }, 0.2, offset_spline()},
        {"an exact spline", [] { return flat_spline(); }, 0.5,
         [](surface const &s) {
             EXPECT_STREQ(s.type_name(), "offsur-spline");
             // The sheet at z = 1 moves to 1 + 0.5.
             EXPECT_NEAR(s.eval_position(par_pos(1.0, 1.0)).z(), 1.5, 1e-9);
         }},
        {"an offset surface offset back",
         [] {
             std::unique_ptr<spline> base(flat_spline());
             return new spline(new off_spl_sur(*base, 0.5, nullptr));
         },
         -0.5,
         [](surface const &s) {
             // The distances 0.5 and -0.5 cancel, so the result has to be the base spline itself
             // again, not a second procedural layer over the first. A fresh copy serves as the
             // reference.
             std::unique_ptr<spline> base(flat_spline());
             EXPECT_STREQ(s.type_name(), base->type_name());
             EXPECT_TRUE(s == *base);
         }},
    };
    for (row const &r : rows) {
        // Names the row in failure messages, since all rows share the same assertions.
        SCOPED_TRACE(r.what);
        std::unique_ptr<surface> s(r.make());
        std::unique_ptr<surface> out(lop_offset_surface(s.get(), nullptr, r.d, 0));
        // An empty std::function compares equal to nullptr; calling it would throw, so refused
        // rows are handled before want is used.
        if (r.want == nullptr) {
            EXPECT_EQ(out, nullptr);
        } else {
            // Unlike the assertions inside the lambdas, this one ends the whole test, so rows
            // after a wrongly refused one are not run.
            ASSERT_NE(out, nullptr);
            r.want(*out);
        }
    }
}

// A distance of exactly 0 copies every kind, refusing none.
TEST_F(OffsetSurface, DistanceZeroCopies) {
    // Several of these are refused for some or all nonzero distances: the torus whose tube touches
    // its axis, or the cone with no u limit. Zero has to be dealt with ahead of those checks.
    maker const makers[] = {
        [] { return new plane(position(1, 2, 3), unit_vector(0, 0, 1)); },
        [] { return new sphere(position(0, 0, 0), -5.0); },
        [] { return new torus(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 3.0); },
        [] { return frustum(false); },
        [] { return new cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.0, 1.0); },
        [] { return rb_blend(false); },
        [] { return pipe(); },
        [] { return flat_spline(); },
    };
    for (maker const &m : makers) {
        std::unique_ptr<surface> s(m());
        SCOPED_TRACE(s->type_name());
        std::unique_ptr<surface> out(lop_offset_surface(s.get(), nullptr, 0.0, 0));
        ASSERT_NE(out, nullptr);
        // A copy has to be another object: with the same pointer both unique_ptrs would delete it.
        EXPECT_NE(out.get(), s.get());
        EXPECT_TRUE(*out == *s);
    }
    // A null surface gives null even for the distance that refuses no kind.
    EXPECT_EQ(lop_offset_surface(nullptr, nullptr, 0.0, 0), nullptr);
}

// An elliptical cylinder, offset through a procedural surface over its B-spline, is refused
// where the flattest cross-section's smallest radius of curvature b^2 / a is used up.
TEST_F(OffsetSurface, AnEllipticalCylinder) {
    // Semi-axes a = 2, b = 1: b^2 / a = 0.5.
    cone c(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0.0, 1.0);
    c.limit_u(interval(0.0, 3.0));
    box const b(position(-3, -3, -1), position(3, 3, 4));
    // Exactly the smallest radius of curvature, 0.5, is refused as well as anything beyond it.
    EXPECT_EQ(lop_offset_cone(c, &b, -0.5), nullptr);
    EXPECT_EQ(lop_offset_cone(c, &b, -0.6), nullptr);
    std::unique_ptr<surface> out(lop_offset_cone(c, &b, 0.25));
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->type_name(), "offsur-spline");
    // The end of the major axis moves 0.25 out.
    position foot;
    // A point on the surface is its own foot, so the distance measures how far the result misses
    // (2.25, 0, 1).
    out->point_perp(position(2.25, 0, 1), foot);
    EXPECT_NEAR((foot - position(2.25, 0, 1)).len(), 0.0, 1e-3);
}

// A rolling-ball blend singular at an end of its v range is made again between its supports
// offset, not offset procedurally: the concave ball of radius 1 between z = 0 and x = 0 about
// the line x = z = 1, offset by 0.5 towards its spine, becomes the ball of radius 0.5 between
// z = 0.5 and x = 0.5 about the same line. (Its approximation is put singular at v = 0 by hand.)
TEST_F(OffsetSurface, ASingularRollingBallBlendIsMadeAgain) {
    straight const spine(position(1, 0, 1), unit_vector(0, 1, 0));
    spline s(new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(0, 0, 1)),
                                  plane(position(0, 0, 0), unit_vector(1, 0, 0)), nullptr, nullptr, spine,
                                  interval(0.0, 5.0), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN));
    // With v running fastest, both u ends at v = 0 are (1, 0, 0), which collapses that side to a
    // point. At v = 5 the side runs from (1, 5, 0) on z = 0 to (0, 5, 1) on x = 0, the two contact
    // points of the ball.
    position const pts[4] = {{1, 0, 0}, {1, 5, 0}, {1, 0, 0}, {0, 5, 1}};
    double const ku[4] = {0, 0, 1, 1}, kv[4] = {0, 0, 5, 5};
    s.make_single_ref();
    s.set_sur(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, pts, nullptr, 1e-9, 4, ku, 4, kv, 1e-10));
    // The precondition of the whole test: without a singular end the procedural route would be
    // taken, as the last part shows.
    ASSERT_TRUE(s.singular_v(0.0));
    std::unique_ptr<surface> out(lop_offset_surface(&s, nullptr, 0.5, 0));
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->type_name(), "rbblnsur-spline");
    rb_blend_spl_sur const *rb = static_cast<rb_blend_spl_sur const *>(static_cast<spline const &>(*out).get_spl_sur());
    // Both supports move 0.5 along their normals towards the spine, which leaves 1 - 0.5 on each
    // side.
    EXPECT_NEAR(rb->left_off(), 0.5, 1e-12);
    EXPECT_NEAR(rb->right_off(), 0.5, 1e-12);
    for (double u : {0.1, 0.5, 0.9})
        for (double v : {1.0, 2.5}) {
            // The spine runs along y, so the distance from it is measured in x and z alone. The
            // samples stay away from the singular end v = 0.
            position const P = out->eval_position(par_pos(u, v));
            EXPECT_NEAR(hypot(P.x() - 1, P.z() - 1), 0.5, 1e-6) << u << " " << v;
        }
    // The same ball on a spine given as an intersection curve: the spine is found again
    // between the offset supports (entities of a board for the time), the same line.
    obri_test::trial([&] {
        position const ends[2] = {position(1, 0, 1), position(1, 5, 1)};
        // These knots make the parameter equal y, so the curve has the same points and the same
        // range [0, 5] as the straight spine above.
        double const kn[4] = {0, 0, 5, 5};
        intcurve const curved(new exact_int_cur(bs3_curve_from_ctrlpts(1, 0, 0, 0, 2, ends, nullptr, 1e-12, 4, kn, 1e-12)));
        spline t(new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(0, 0, 1)),
                                      plane(position(0, 0, 0), unit_vector(1, 0, 0)), nullptr, nullptr, curved,
                                      interval(0.0, 5.0), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN));
        t.make_single_ref();
        t.set_sur(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, pts, nullptr, 1e-9, 4, ku, 4, kv, 1e-10));
        ASSERT_TRUE(t.singular_v(0.0));
        std::unique_ptr<surface> again(lop_offset_surface(&t, nullptr, 0.5, 0));
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->type_name(), "rbblnsur-spline");
        rb_blend_spl_sur const *r2 =
            static_cast<rb_blend_spl_sur const *>(static_cast<spline const &>(*again).get_spl_sur());
        EXPECT_NEAR(r2->left_off(), 0.5, 1e-12);
        for (double u : {0.1, 0.5, 0.9})
            for (double v : {1.0, 2.5}) {
                position const P = again->eval_position(par_pos(u, v));
                EXPECT_NEAR(hypot(P.x() - 1, P.z() - 1), 0.5, 1e-6) << u << " " << v;
            }
    });
    // Without the singularity the same blend is offset procedurally.
    spline const plain(new rb_blend_spl_sur(plane(position(0, 0, 0), unit_vector(0, 0, 1)),
                                            plane(position(0, 0, 0), unit_vector(1, 0, 0)), nullptr, nullptr, spine,
                                            interval(0.0, 5.0), 1.0, 1.0, CLOSURE_OPEN, CLOSURE_OPEN));
    // Supports, spine and distance are those of s; only the handmade approximation is absent, so
    // the different type name comes from the singular end.
    std::unique_ptr<surface> offset(lop_offset_surface(&plain, nullptr, 0.5, 0));
    ASSERT_NE(offset, nullptr);
    EXPECT_STREQ(offset->type_name(), "offsur-spline");
}

// A variable-radius blend: its minimum radius is 0 while its radius is positive throughout, so
// every inward offset and a null one are refused, an outward one made.
TEST_F(OffsetSurface, AVariableRadiusBlend) {
    obri_test::trial([&] {
        srf_srf_test::blend_faces const f;
        std::unique_ptr<srf_srf_v_bl_spl_sur> b = srf_srf_test::two_plane_blend(f);
        // Has to be read before the release below, which leaves b null and hands the surface to
        // the spline.
        EXPECT_EQ(b->minimum_radius(), 0.0);
        spline const s(b.release());
        EXPECT_EQ(lop_offset_spline(s, nullptr, -0.3, 0), nullptr);
        // Positive, but below the tolerance resabs: a distance has to be more than nominally
        // outward to be accepted.
        EXPECT_EQ(lop_offset_spline(s, nullptr, 0.5 * resabs, 0), nullptr);
        std::unique_ptr<surface> out(lop_offset_spline(s, nullptr, 0.3, 0));
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out->type_name(), "offsur-spline");
    });
}

}  // namespace
