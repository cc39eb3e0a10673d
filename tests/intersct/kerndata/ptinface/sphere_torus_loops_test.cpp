#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/ptinface/sphere_torus_loops.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/geometry_options.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/ptinface/round_faces.h"

namespace {

using namespace round_faces;

// The ellipse-plane intersections asked for while it lives, with the last cutting plane's
// normal; passed on to the intersector registered before. With shift set every record's
// parameter is moved back by a whole turn, as a periodic circle may present them.
struct ellipse_plane_spy {
    static inline int calls = 0;
    static inline unit_vector normal;
    static inline bool shift = false;
    static inline curve_surf_function before = nullptr;
    curve_surf_intersector *entry;

    static curve_surf_int *spy(curve const &cu, surface const &sf, curve_bounds &b, box const &region) {
        ++calls;
        normal = static_cast<plane const &>(sf).normal;
        curve_surf_int *list = before(cu, sf, b, region);
        if (shift)
            for (curve_surf_int *c = list; c; c = c->next) {
                c->param -= 6.2831853071796;
                c->low_param -= 6.2831853071796;
                c->high_param -= 6.2831853071796;
            }
        return list;
    }
    ellipse_plane_spy() {
        calls = 0;
        shift = false;
        before = find_csint_function(ellipse(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0),
                                     plane(position(0, 0, 0), z_axis));
        entry = new curve_surf_intersector(2, 1, spy);
    }
    ~ellipse_plane_spy() { delete entry; }
};

sphere const ball(position(0, 0, 0), 2.0);
vector const moved(1.5, -2, 0.25);  // where a body transform takes the faces

class SphereLoops : public CrossingsTest {
protected:
    ring_face hemisphere;  // z >= 0 of the ball, bounded by the equator
    int ff_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] {
            hemisphere = make_ring_face(new SPHERE(position(0, 0, 0), 2.0),
                                        {circle_arc(position(0, 0, 0), z_axis, vector(2, 0, 0))});
        });
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << "crossings left";
        in_board([&] { lose_ring_face(hemisphere); });
        CrossingsTest::TearDown();
    }
};

TEST_F(SphereLoops, PointsOfAHemisphere) {
    struct Case {
        char const *what;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"the north pole", position(0, 0, 2), point_face_inside},
        {"the south pole", position(0, 0, -2), point_face_outside},
        {"above the equator", position(0, 2 * sin(0.3), 2 * cos(0.3)), point_face_inside},
        {"below the equator", position(-2 * cos(0.2), 0, -2 * sin(0.2)), point_face_outside},
    };
    for (Case const &c : cases) {
        point_face_containment const got = point_in_sphere_loop(c.p, hemisphere.face->loop(), NULL_REF, ball, 1);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
        EXPECT_EQ(point_in_face(c.p, hemisphere.face), c.want) << c.what << " through the registry";
        EXPECT_EQ(point_in_face(c.p + moved, hemisphere.face, translate_transf(moved)), c.want) << c.what << ", moved";
    }
}

TEST_F(SphereLoops, AtAVertexTheAnswerComesWithoutIntersecting) {
    ellipse_plane_spy spy;
    position const p = position(2, 0, 0) + vector(0, 0.4 * resabs, 0);
    EXPECT_EQ(point_in_sphere_loop(p, hemisphere.face->loop(), NULL_REF, ball, 1), point_face_boundary);
    EXPECT_EQ(spy.calls, 0);
    EXPECT_EQ(point_in_sphere_loop(position(0, 0, 2), hemisphere.face->loop(), NULL_REF, ball, 1),
              point_face_inside);
    EXPECT_GT(spy.calls, 0);
}

// Opposite its nearest vertex the great circle is not fixed by the two points: its plane holds
// the test direction and the x axis, or the y axis when the direction is within 30° of x.
TEST_F(SphereLoops, OppositeTheNearestVertexTheCircleComesFromAnAxis) {
    double const c = 1.9, r = sqrt(4.0 - c * c);
    struct Case {
        char const *what;
        unit_vector axis;  // of the cap's circle, at -c along it
        vector major;
        position antipode;
        unit_vector normal;  // of the circle's plane, up to sign
    } const cases[] = {
        {"far from the x axis", z_axis, vector(r, 0, 0), position(-r, 0, c), y_axis},
        {"near the x axis", x_axis, vector(0, r, 0), position(c, -r, 0), z_axis},
    };
    for (Case const &k : cases) {
        ring_face cap;
        in_board([&] {
            cap = make_ring_face(new SPHERE(position(0, 0, 0), 2.0),
                                 {circle_arc(position(0, 0, 0) - k.axis * c, k.axis, k.major)});
        });
        ellipse_plane_spy spy;
        EXPECT_EQ(point_in_sphere_loop(k.antipode, cap.face->loop(), NULL_REF, ball, 1), point_face_inside) << k.what;
        EXPECT_GT(spy.calls, 0) << k.what;
        EXPECT_NEAR(fabs(spy.normal % k.normal), 1.0, 1e-12) << k.what;
        in_board([&] { lose_ring_face(cap); });
    }
}

TEST_F(SphereLoops, WhenEveryCrossingComesBeforeThePointTheFirstDecides) {
    ellipse_plane_spy spy;
    spy.shift = true;
    EXPECT_EQ(point_in_sphere_loop(position(0, 0, 2), hemisphere.face->loop(), NULL_REF, ball, 1), point_face_inside);
    EXPECT_EQ(point_in_sphere_loop(position(0, 0, -2), hemisphere.face->loop(), NULL_REF, ball, 1),
              point_face_outside);
    EXPECT_GT(spy.calls, 0);
}

torus const ring(position(0, 0, 0), z_axis, 3.0, 1.0);

class TorusLoops : public CrossingsTest {
protected:
    ring_face outer;  // the outer half of the ring, between its top and bottom circles
    int ff_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] {
            outer = make_ring_face(new TORUS(position(0, 0, 0), z_axis, 3.0, 1.0),
                                   {circle_arc(position(0, 0, 1), -z_axis, vector(3, 0, 0)),
                                    circle_arc(position(0, 0, -1), z_axis, vector(3, 0, 0))});
        });
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << "crossings left";
        in_board([&] { lose_ring_face(outer); });
        CrossingsTest::TearDown();
    }
};

position on_ring(double u, double v) {
    double const s = 3.0 + cos(u);
    return position(s * cos(v), s * sin(v), sin(u));
}

TEST_F(TorusLoops, PointsOfTheOuterHalf) {
    struct Case {
        char const *what;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"the outer equator", position(4, 0, 0), point_face_inside},
        {"the inner equator", position(2, 0, 0), point_face_outside},
        {"outer, round the axis", on_ring(0.4, 2.0), point_face_inside},
        {"inner, round the axis", on_ring(2.5, -1.0), point_face_outside},
    };
    for (Case const &c : cases) {
        point_face_containment const got = point_in_torus_loop(c.p, outer.face->loop(), NULL_REF, ring, 1);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
        EXPECT_EQ(point_in_face(c.p, outer.face), c.want) << c.what << " through the registry";
        EXPECT_EQ(point_in_face(c.p + moved, outer.face, translate_transf(moved)), c.want) << c.what << ", moved";
    }
}

// A patch u, v in [-0.3, 0.3]: a point on its circle about the axis is decided along that
// circle; one whose circle misses the patch along the tube circle through the nearest vertex.
TEST_F(TorusLoops, ASmallPatch) {
    ring_face patch;
    in_board([&] { patch = make_torus_patch(3.0, 1.0, 0.3); });
    struct Case {
        char const *what;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"in the patch", on_ring(0.1, 0.1), point_face_inside},
        {"beside it, round the axis", on_ring(0.1, 1.0), point_face_outside},
        {"above it, along the tube", on_ring(1.0, 0.0), point_face_outside},
        {"below it, along the tube", on_ring(-2.0, 0.0), point_face_outside},
        {"on its side", on_ring(0.0, 0.3), point_face_boundary},
    };
    for (Case const &c : cases) {
        point_face_containment const got = point_in_torus_loop(c.p, patch.face->loop(), NULL_REF, ring, 1);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
    }
    in_board([&] { lose_ring_face(patch); });
}

// The torus's neighbour rule on hand-made records at parameters 1 and 2 (points on the x
// axis at those distances), the test point at the origin.
TEST(TorusNeighbourRule, NextBeforeElsePreviousAfter) {
    struct Case {
        char const *what;
        double t;
        int closed;
        int before1, after1, before2, after2;
        point_face_containment want;
    } const cases[] = {
        {"between: the next's before", 1.5, 1, cont_out, cont_in, cont_in, cont_out, point_face_inside},
        {"next unknown before, previous known after", 1.5, 1, cont_out, cont_out, cont_unknown, cont_in,
         point_face_outside},
        {"both unknown", 1.5, 1, cont_in, cont_unknown, cont_unknown, cont_in, point_face_unknown},
        {"past the last, closed: the first's before", 2.5, 1, cont_out, cont_in, cont_in, cont_out,
         point_face_outside},
        {"past the last, closed, first unknown: no previous", 2.5, 1, cont_unknown, cont_in, cont_in, cont_in,
         point_face_unknown},
        {"past the last, open: the last's after", 2.5, 0, cont_out, cont_in, cont_in, cont_out, point_face_outside},
        {"before the first", 0.5, 0, cont_in, cont_out, cont_out, cont_in, point_face_inside},
        {"on the loop: the next's before", 1.5, 1, cont_on, cont_on, cont_on, cont_out, point_face_unknown},
    };
    for (Case const &c : cases) {
        face_face_int second;
        second.param = 2.0;
        second.int_point = position(2, 0, 0);
        second.before_cont = c.before2;
        second.after_cont = c.after2;
        face_face_int first;
        first.param = 1.0;
        first.int_point = position(1, 0, 0);
        first.before_cont = c.before1;
        first.after_cont = c.after1;
        first.next = &second;
        EXPECT_EQ(torus_neighbour_rule(&first, c.t, c.closed, position(0, 0, 0)), c.want) << c.what;
    }
    face_face_int at_point;
    at_point.param = 0.0;
    EXPECT_EQ(torus_neighbour_rule(&at_point, 0.5, 1, position(0, 0, 0)), point_face_boundary);
    EXPECT_EQ(torus_neighbour_rule(nullptr, 0.5, 1, position(0, 0, 0)), point_face_unknown);
}

// A lemon (tube radius 2 about a spine of radius -1): apexes at ±√3 on the axis.
torus const lemon(position(0, 0, 0), z_axis, -1.0, 2.0);

position on_lemon(double z, double v) {
    double const s = sqrt(4.0 - z * z) - 1.0;
    return position(s * cos(v), s * sin(v), z);
}

// Half of the lemon, y >= 0, between two meridians from apex to apex: the only vertices are on
// the axis, so the path aims at the first coedge's mid-point.
TEST_F(TorusLoops, ALemonsApexLoopAimsAtAMidPoint) {
    ring_face half;
    in_board([&] { half = make_lemon_half(); });
    EXPECT_EQ(point_in_torus_loop(on_lemon(0.5, 1.5), half.face->loop(), NULL_REF, lemon, 1), point_face_inside);
    EXPECT_EQ(point_in_torus_loop(on_lemon(-0.3, -1.2), half.face->loop(), NULL_REF, lemon, 1), point_face_outside);
    in_board([&] { lose_ring_face(half); });
}

// The lemon above a circle about the axis at z = 0.5: points off that circle's level are
// decided along the open tube arc from apex to apex.
TEST_F(TorusLoops, TheLemonsTubeCircleIsTheArcBetweenItsApexes) {
    ring_face top;
    double const r = on_lemon(0.5, 0.0).x();
    in_board([&] {
        top = make_ring_face(new TORUS(position(0, 0, 0), z_axis, -1.0, 2.0),
                             {circle_arc(position(0, 0, 0.5), z_axis, vector(r, 0, 0))});
    });
    struct Case {
        char const *what;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"above the circle", on_lemon(1.2, 0.3), point_face_inside},
        {"near the top apex", on_lemon(1.7, -2.0), point_face_inside},
        {"below the circle", on_lemon(-0.4, 2.0), point_face_outside},
        {"near the bottom apex", on_lemon(-1.7, 1.0), point_face_outside},
    };
    for (Case const &c : cases) {
        point_face_containment const got = point_in_torus_loop(c.p, top.face->loop(), NULL_REF, lemon, 1);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
    }
    in_board([&] { lose_ring_face(top); });
}

// Solidcore boxes sphere and torus faces through the routine handed to it at load: the
// extreme points of the surface outside the face stay out of the box.
TEST_F(TorusLoops, FaceBoxesComeOutTight) {
    ASSERT_EQ(get_pt_srf_loop_cb(), &point_in_surface_loop);
    ring_face hemisphere;
    in_board([&] {
        hemisphere = make_ring_face(new SPHERE(position(0, 0, 0), 2.0),
                                    {circle_arc(position(0, 0, 0), z_axis, vector(2, 0, 0))});
    });
    struct Case {
        char const *what;
        FACE *face;
        option_header *option;
        position low, high;
    } const cases[] = {
        {"the outer half of the ring", outer.face, &tight_torus_box_option, position(-4, -4, -1), position(4, 4, 1)},
        {"the hemisphere", hemisphere.face, &tight_sphere_box_option, position(-2, -2, 0), position(2, 2, 2)},
    };
    for (Case const &c : cases) {
        c.option->push(1);
        box b;
        EXPECT_EQ(raised_by([&] { b = get_face_box(c.face); }), 0) << c.what;
        c.option->pop();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(b.low().coordinate(axis), c.low.coordinate(axis), 1e-9) << c.what << " axis " << axis;
            EXPECT_NEAR(b.high().coordinate(axis), c.high.coordinate(axis), 1e-9) << c.what << " axis " << axis;
        }
    }
    in_board([&] { lose_ring_face(hemisphere); });
}

}  // namespace
