#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/ptinface/plane_cone_loops.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/makeint/polygon_face.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace makeint_test;

// What the curve-surface intersections of one pair of types were asked, passed on to the
// intersector registered before when there is one.
struct pair_count {
    int calls = 0;
    int cylinder_cuts = 0;  // cones with a zero sine
    curve_surf_function before = nullptr;
};
pair_count counts[3][3];

template <int C, int S>
curve_surf_int *counting(curve const &cu, surface const &sf, curve_bounds &b, box const &region) {
    pair_count &k = counts[C][S];
    ++k.calls;
    if (S == 2 && static_cast<cone const &>(sf).cylinder())
        ++k.cylinder_cuts;
    if (k.before)
        return k.before(cu, sf, b, region);
    // What the dispatch does for a pair without an intersector of its own.
    interval const whole = cu.param_range();
    double const t0 = b.start_kind != bound_none ? b.start_param : whole.start_pt();
    double const t1 = b.end_kind != bound_none ? b.end_param : whole.end_pt();
    return d3_cu_sf_int(cu, interval(t0, t1), sf, NULL_REF, resabs, 0.0);
}

// Counting hooks in front of the intersectors of straights and ellipses with planes and cones.
class counting_hooks {
    std::vector<curve_surf_intersector *> entries;

    template <int C, int S>
    void hook(curve const &c, surface const &s) {
        counts[C][S] = pair_count();
        counts[C][S].before = find_csint_function(c, s);
        entries.push_back(new curve_surf_intersector(C, S, counting<C, S>));
    }

public:
    counting_hooks() {
        straight const line(position(0, 0, 0), x_axis);
        ellipse const circle(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0);
        plane const pla(position(0, 0, 0), z_axis);
        cone const cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
        hook<1, 1>(line, pla);
        hook<2, 1>(circle, pla);
        hook<2, 2>(circle, cyl);
    }
    ~counting_hooks() {
        for (curve_surf_intersector *e : entries)
            delete e;
    }
    int total() const { return counts[1][1].calls + counts[2][1].calls + counts[2][2].calls; }
};

char const *name(point_face_containment c) {
    switch (c) {
    case point_face_inside:
        return "inside";
    case point_face_boundary:
        return "boundary";
    case point_face_outside:
        return "outside";
    default:
        return "unknown";
    }
}

class PlaneLoops : public CrossingsTest {
protected:
    polygon_face square;  // [0, 2]² in z = 0
    LOOP *hole = nullptr; // [0.5, 1.5]², after the square's loop when in use
    std::vector<ENTITY *> hole_parts;
    int ff_base = 0;

    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] {
            square = make_polygon_face({position(0, 0, 0), position(2, 0, 0), position(2, 2, 0), position(0, 2, 0)});
            position const c[4] = {position(0.5, 0.5, 0), position(0.5, 1.5, 0), position(1.5, 1.5, 0),
                                   position(1.5, 0.5, 0)};  // clockwise: the face lies outside it
            VERTEX *v[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = new VERTEX(new APOINT(c[i]));
                hole_parts.push_back(v[i]);
            }
            COEDGE *first = nullptr, *last = nullptr;
            for (int i = 0; i < 4; ++i) {
                auto *e = new EDGE(v[i], v[(i + 1) % 4], new STRAIGHT(c[i], normalise(c[(i + 1) % 4] - c[i])), 0);
                last = new COEDGE(e, 0, last, i == 3 ? first : nullptr);
                if (i == 0)
                    first = last;
                hole_parts.push_back(e);
                hole_parts.push_back(last);
            }
            hole = new LOOP(first, nullptr);
            hole_parts.push_back(hole);
        });
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << "crossings left";
        in_board([&] {
            square.face->loop()->set_next(nullptr);
            for (ENTITY *e : hole_parts)
                e->lose();
            lose_polygon_face(square);
        });
        CrossingsTest::TearDown();
    }
    void with_hole(bool on) {
        in_board([&] {
            square.face->loop()->set_next(on ? hole : nullptr);
            hole->set_face(on ? square.face : nullptr);
        });
    }
};

plane const ground(position(0, 0, 0), z_axis);

TEST_F(PlaneLoops, PointsOfASquare) {
    struct Case {
        char const *what;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"the middle", position(1, 1, 0), point_face_inside},
        {"beside it", position(3, 1, 0), point_face_outside},
        {"near a corner inside", position(0.1, 1.7, 0), point_face_inside},
        {"beyond a corner", position(-0.5, 2.5, 0), point_face_outside},
        {"at an edge's middle", position(2, 1, 0), point_face_boundary},
        {"at a corner", position(2, 0, 0), point_face_boundary},
    };
    for (Case const &c : cases) {
        point_face_containment const got = point_in_plane_loop(c.p, square.face->loop(), NULL_REF, ground, 1);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
    }
}

// A point exactly resabs beyond a corner along an edge's line: the path to the nearest edge
// middle runs within resabs of the other edge at that corner, whose crossing goes onto the
// corner's vertex, while the first edge's crossing, resabs from the vertex, does not. The point
// lies outside the face by the tolerance: on its boundary or outside, never inside, and no error.
TEST_F(PlaneLoops, PointsJustBeyondACornerAreNotInside) {
    obri_test::block_body b;
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    struct Case {
        char const *what;
        FACE *face;
        position low, high;  // the face's rectangle
    } const cases[] = {
        {"the square", square.face, position(0, 0, 0), position(2, 2, 0)},
        {"a block's low y face", b.faces[2], position(0, 0, 0), position(1, 0, 3)},
    };
    for (Case const &c : cases) {
        plane pla(static_cast<plane const &>(c.face->geometry()->equation()));
        if (c.face->sense())
            pla.negate();
        int points = 0;
        for (int corner = 0; corner < 8; ++corner)
            for (int axis = 0; axis < 3; ++axis)
                for (double side : {-1.0, 1.0}) {
                    position at;
                    bool twice = false;  // a corner already met, through the flat axis
                    for (int k = 0; k < 3; ++k) {
                        bool const high = (corner >> k) & 1;
                        twice = twice || (high && c.low.coordinate(k) == c.high.coordinate(k));
                        at.set_coordinate(k, high ? c.high.coordinate(k) : c.low.coordinate(k));
                    }
                    if (twice)
                        continue;
                    // Beyond the corner along an edge's line: out of the rectangle on one axis of
                    // the face's plane.
                    if (c.low.coordinate(axis) == c.high.coordinate(axis) ||
                        (side < 0) != (at.coordinate(axis) == c.low.coordinate(axis)))
                        continue;
                    position p = at;
                    p.set_coordinate(axis, at.coordinate(axis) + side * resabs);
                    SCOPED_TRACE(testing::Message() << c.what << " at (" << p.x() << ", " << p.y() << ", " << p.z()
                                                    << ")");
                    point_face_containment got = point_face_unknown;
                    EXPECT_EQ(raised_by([&] { got = point_in_plane_loop(p, c.face->loop(), NULL_REF, pla, 1); }), 0);
                    EXPECT_TRUE(got == point_face_boundary || got == point_face_outside) << name(got);
                    ++points;
                }
        EXPECT_EQ(points, 8) << c.what << ": two beyond each corner";
    }
    in_board([&] { obri_test::lose_body_tree(b.body); });
}

// Points on the edges of a block's faces, from each corner out to within the edge, and a tenth
// of resabs off them on either side. Where the path to the nearest edge middle runs along the
// point's own edge, the record behind the point is that edge's far vertex, outside the search
// box, and knows nothing of the side before it; the point still lies on the loop. Exactly
// resabs from a corner is left out: there the corner's records tie.
TEST_F(PlaneLoops, PointsOnABlocksEdgesAreOnTheBoundary) {
    obri_test::block_body b;
    position const low(0, 0, 0), high(1, 2, 3);
    in_board([&] { b = obri_test::make_block_body(low, high); });
    transf const shift = translate_transf(vector(10, -4, 7));
    int points = 0;
    // The point d along the edge of face f that runs along axis `along` at the low or high end
    // of axis `across`, measured from its low or high end, and `in` into the face across it.
    auto check = [&](transf const *tr, int f, int along, int across, bool high_edge, bool high_end, double d,
                     double in) {
        int const axis = f / 2;
        position p;
        p.set_coordinate(axis, (f % 2 ? high : low).coordinate(axis));
        p.set_coordinate(along, high_end ? high.coordinate(along) - d : low.coordinate(along) + d);
        p.set_coordinate(across, high_edge ? high.coordinate(across) - in : low.coordinate(across) + in);
        // On this edge, or on the one through the corner.
        bool const on_edge = in == 0.0 || (d == 0.0 && in > 0.0);
        point_face_containment const side = in > 0.0 ? point_face_inside : point_face_outside;
        if (tr)
            p *= *tr;
        SCOPED_TRACE(testing::Message() << "face " << f << (tr ? " placed" : "") << " at (" << p.x() << ", "
                                        << p.y() << ", " << p.z() << ")");
        transf const &placed = tr ? *tr : static_cast<transf const &>(NULL_REF);
        point_face_containment got = point_face_unknown;
        EXPECT_EQ(raised_by([&] { got = point_in_face(p, b.faces[f], placed); }), 0);
        if (on_edge)
            EXPECT_EQ(got, point_face_boundary) << name(got);
        else
            EXPECT_TRUE(got == point_face_boundary || got == side) << name(got);
        ++points;
    };
    struct Stop {
        double distance, fraction;  // from the corner: a distance and a fraction of the edge
    } const stops[] = {{0, 0}, {0.1 * resabs, 0}, {0.5 * resabs, 0}, {2 * resabs, 0}, {1e-3, 0}, {0, 0.3}};
    for (transf const *tr : {static_cast<transf const *>(nullptr), &shift})
        for (int f = 0; f < 6; ++f)
            for (int k = 1; k <= 2; ++k) {
                int const along = (f / 2 + k) % 3, across = (f / 2 + 3 - k) % 3;
                double const length = high.coordinate(along) - low.coordinate(along);
                for (bool high_edge : {false, true})
                    for (bool high_end : {false, true})
                        for (Stop const &s : stops)
                            for (double in : {0.0, 0.1 * resabs, -0.1 * resabs})
                                check(tr, f, along, across, high_edge, high_end, s.distance + s.fraction * length, in);
            }
    EXPECT_EQ(points, 2 * 6 * 2 * 2 * 2 * 6 * 3);
    in_board([&] { obri_test::lose_body_tree(b.body); });
}

TEST_F(PlaneLoops, AtAnEdgeMiddleTheAnswerComesWithoutIntersecting) {
    counting_hooks hooks;
    position const p = position(1, 0, 0) + vector(0, 0.4 * resabs, 0);
    EXPECT_EQ(point_in_plane_loop(p, square.face->loop(), NULL_REF, ground, 1), point_face_boundary);
    EXPECT_EQ(hooks.total(), 0);
    // Away from it the same hooks are asked.
    EXPECT_EQ(point_in_plane_loop(position(1, 1, 0), square.face->loop(), NULL_REF, ground, 1), point_face_inside);
    EXPECT_GT(hooks.total(), 0);
}

TEST_F(PlaneLoops, WithAHoleEveryLoopsCrossingsCount) {
    with_hole(true);
    struct Case {
        char const *what;
        position p;
        int multi_loop;
        point_face_containment want;
    } const cases[] = {
        {"in the hole, every loop", position(1, 1, 0), 1, point_face_outside},
        {"in the hole, the first loop alone", position(1, 1, 0), 0, point_face_inside},
        {"between the loops", position(0.25, 1, 0), 1, point_face_inside},
        {"on the hole's edge", position(1.5, 1.2, 0), 1, point_face_boundary},
    };
    for (Case const &c : cases) {
        point_face_containment const got = point_in_plane_loop(c.p, square.face->loop(), NULL_REF, ground, c.multi_loop);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
    }
    // Through the registry every loop of the face counts.
    EXPECT_EQ(point_in_face(position(1, 1, 0), square.face), point_face_outside);
    EXPECT_EQ(point_in_face(position(1.8, 1, 0), square.face), point_face_inside);
    with_hole(false);
}

TEST_F(PlaneLoops, ABlockAnswersThroughPointInFace) {
    obri_test::block_body b;
    transf const shift = translate_transf(vector(10, 0, 0));
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    struct Case {
        char const *what;
        int face;
        position p;
        transf const *tr;
        point_face_containment want;
    } const cases[] = {
        {"low x face", 0, position(0, 1, 1.5), nullptr, point_face_inside},
        {"high z face", 5, position(0.5, 1, 3), nullptr, point_face_inside},
        {"at the middle of the high z face's edge", 5, position(0.5, 2, 3), nullptr, point_face_boundary},
        {"placed", 2, position(10.5, 0, 2), &shift, point_face_inside},
        {"on a placed corner", 2, position(11, 0, 3), &shift, point_face_boundary},
    };
    for (Case const &c : cases) {
        transf const &tr = c.tr ? *c.tr : static_cast<transf const &>(NULL_REF);
        point_face_containment const got = point_in_face(c.p, b.faces[c.face], tr);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
    }
    in_board([&] { obri_test::lose_body_tree(b.body); });
}

class ConeLoops : public CrossingsTest {
protected:
    int ff_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        ff_base = face_face_ints_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(face_face_ints_in_use(), ff_base) << "crossings left";
        CrossingsTest::TearDown();
    }
    obri_test::round_body body(double r0, double r1, double h) {
        obri_test::round_body b;
        in_board([&] { b = obri_test::make_cone_body(r0, r1, h); });
        return b;
    }
    void lose(obri_test::round_body const &b) {
        in_board([&] { obri_test::lose_body_tree(b.body); });
    }
};

cone const &cone_of(FACE *f) { return static_cast<cone const &>(f->geometry()->equation()); }

TEST_F(ConeLoops, PointsOfACylinderFrustumAndCone) {
    obri_test::round_body const cyl = body(1, 1, 2), frustum = body(2, 1, 1), pointed = body(1.5, 0, 2);
    struct Case {
        char const *what;
        obri_test::round_body const *b;
        position p;
        point_face_containment want;
    } const cases[] = {
        {"cylinder, the middle", &cyl, position(1, 0, 1), point_face_inside},
        {"cylinder, above it", &cyl, position(1, 0, 3), point_face_outside},
        {"cylinder, on the top circle", &cyl, position(1, 0, 2), point_face_boundary},
        {"cylinder, round the back", &cyl, position(0, -1, 0.3), point_face_inside},
        {"cylinder, below the back", &cyl, position(-1, 0, -0.5), point_face_outside},
        {"frustum, between its circles", &frustum, position(0, 1.5, 0.5), point_face_inside},
        {"frustum, at the apex beyond its top", &frustum, position(0, 0, 2), point_face_outside},
        {"frustum, past the top", &frustum, position(-0.5, 0, 1.5), point_face_outside},
        {"cone, half way up", &pointed, position(0, -0.75, 1), point_face_inside},
        {"cone, at its apex vertex", &pointed, position(0, 0, 2), point_face_boundary},
        {"cone, beyond its base", &pointed, position(2.25, 0, -1), point_face_outside},
    };
    for (Case const &c : cases) {
        FACE *side = c.b->side;
        point_face_containment const got = point_in_cone_loop(c.p, side->loop(), NULL_REF, cone_of(side), 1);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
    }
    // Through the registry, caps and side alike.
    EXPECT_EQ(point_in_face(position(0.5, 0.5, 0), cyl.faces[0]), point_face_inside);
    EXPECT_EQ(point_in_face(position(0.9, 0.9, 2), cyl.faces[1]), point_face_outside);
    EXPECT_EQ(point_in_face(position(0, 1, 1.5), cyl.side), point_face_inside);
    lose(cyl);
    lose(frustum);
    lose(pointed);
}

TEST_F(ConeLoops, PointsOnACylindersCirclesAreOnTheBoundary) {
    transf const place = rotate_transf(1.5707963267949, x_axis) * translate_transf(vector(0, 0, 5));
    double const turn = 6.2831853071796;
    int points = 0;
    for (transf const *tr : {static_cast<transf const *>(nullptr), &place}) {
        obri_test::round_body b;
        in_board([&] { b = obri_test::make_cylinder_body(1, 2, tr); });
        transf const &placed = tr ? *tr : static_cast<transf const &>(NULL_REF);
        // The point at arc length `along` from the circle's vertex at angle 0, either way round,
        // and `in` into the side face across the circle.
        for (int top = 0; top < 2; ++top)
            for (double const along : {0.0, 0.1 * resabs, 2 * resabs, 1e-3, 0.3 * turn})
                for (double const way : {1.0, -1.0})
                    for (double const in : {0.0, 0.1 * resabs, -0.1 * resabs, 1e-3, -1e-3}) {
                        double const angle = way * along;
                        position p(cos(angle), sin(angle), top ? 2.0 - in : in);
                        if (tr)
                            p *= *tr;
                        SCOPED_TRACE(testing::Message() << (tr ? "placed, " : "") << (top ? "top" : "bottom")
                                                        << " circle at angle " << angle << ", " << in
                                                        << " into the face");
                        point_face_containment const side = in > 0.0 ? point_face_inside : point_face_outside;
                        point_face_containment got = point_face_unknown;
                        EXPECT_EQ(raised_by([&] { got = point_in_face(p, b.side, placed); }), 0);
                        if (in == 0.0)
                            EXPECT_EQ(got, point_face_boundary) << name(got);
                        else if (fabs(in) < resabs)
                            EXPECT_TRUE(got == point_face_boundary || got == side) << name(got);
                        else
                            EXPECT_EQ(got, side) << name(got);
                        ++points;
                    }
        lose(b);
    }
    EXPECT_EQ(points, 2 * 2 * 5 * 2 * 5);
}

// Points of a cylinder's caps at 48 angles round the circle, a fraction of resabs to 3 resabs
// inside or outside it: beyond resabs they answer by their side, within it by their side or on
// the boundary. The path from a point just inside towards the circle's middle runs nearly along
// the circle and may cross it behind the point: that crossing does not count.
TEST_F(ConeLoops, PointsNearACapsCircleAnswerByTheirSide) {
    obri_test::round_body const cyl = body(1, 1, 2);
    double const turn = 6.2831853071796;
    int wrong = 0;
    for (int cap = 0; cap < 2; ++cap)
        for (int k = 0; k < 48; ++k) {
            double const a = turn * (k + 0.37) / 48.0;
            for (double off : {-3.0, -1.5, -1.13, -1.05, -0.9, -0.5, 0.5, 0.9, 1.05, 1.13, 1.5, 3.0}) {
                double const r = 1.0 + off * resabs;
                position const p(r * cos(a), r * sin(a), cap ? 2.0 : 0.0);
                point_face_containment const side = off < 0 ? point_face_inside : point_face_outside;
                point_face_containment const got = point_in_face(p, cyl.faces[cap]);
                bool const right = fabs(off) > 1.0 ? got == side : (got == side || got == point_face_boundary);
                if (!right && ++wrong <= 10)
                    ADD_FAILURE() << "cap " << cap << " angle " << a << ", " << off << " resabs off the circle: "
                                  << name(got);
            }
        }
    EXPECT_EQ(wrong, 0);
    lose(cyl);
}

TEST_F(ConeLoops, APlacedCylinderAnswersInItsPlace) {
    transf const place = rotate_transf(1.5707963267949, x_axis) * translate_transf(vector(0, 0, 5));
    obri_test::round_body b;
    in_board([&] { b = obri_test::make_cylinder_body(1, 2, &place); });
    transf const &tr = b.body->transform()->transform();
    // The axis now runs along -y from (0, 0, 5).
    EXPECT_EQ(point_in_face(position(1, -1, 5), b.side, tr), point_face_inside);
    EXPECT_EQ(point_in_face(position(0, -2, 6), b.side, tr), point_face_boundary);
    EXPECT_EQ(point_in_face(position(0, -1, 4), b.faces[0], tr), point_face_outside);
    lose(b);
}

TEST_F(ConeLoops, LoopsWithoutAVertexOffTheAxis) {
    counting_hooks hooks;
    // A cylinder face bounded by one circle whose vertex was put on the axis: the first
    // coedge's mid-point stands in for a vertex.
    FACE *odd = nullptr;
    std::vector<ENTITY *> parts;
    in_board([&] {
        auto *v = new VERTEX(new APOINT(position(0, 0, 0)));
        auto *e = new EDGE(v, v, new ELLIPSE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0), 0);
        auto *c = new COEDGE(e, 0, nullptr, nullptr);
        c->set_next(c);
        c->set_previous(c);
        odd = new FACE(new LOOP(c, nullptr), nullptr, new CONE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1, 0, 1), 0);
        parts = {v, e, c, odd->loop(), odd};
    });
    position const mid = coedge_mid_pos(odd->loop()->start());
    EXPECT_NEAR((mid - position(0, 0, 0)).len(), 1.0, 1e-9) << "on the circle";
    EXPECT_EQ(point_in_cone_loop(mid, odd->loop(), NULL_REF, cone_of(odd), 0), point_face_boundary);
    EXPECT_EQ(hooks.total(), 0) << "at the near point without intersecting";
    // The apex loop alone has no usable point at all.
    obri_test::round_body pointed = body(1, 0, 1);
    LOOP *apex_loop = pointed.side->loop()->next();
    ASSERT_EQ(apex_loop->start()->edge()->geometry(), nullptr);
    EXPECT_EQ(point_in_cone_loop(position(0.2, 0, 0.8), apex_loop, NULL_REF, cone_of(pointed.side), 0),
              point_face_inside);
    in_board([&] {
        for (ENTITY *e : parts)
            e->lose();
    });
    lose(pointed);
}

TEST_F(ConeLoops, AFlatConeCutsAlongItsSectionWithACylinder) {
    struct Case {
        char const *what;
        double r0, r1, h;
        bool cylinder;
    } const cases[] = {
        {"steep: a plane", 2, 1, 1, false},
        {"flat, cosine at most 0.25: a cylinder", 4, 1, 0.5, true},
    };
    for (Case const &c : cases) {
        obri_test::round_body b = body(c.r0, c.r1, c.h);
        ASSERT_EQ(fabs(cone_of(b.side).cosine_angle) <= 0.25, c.cylinder) << c.what;
        counting_hooks hooks;
        // On the section of the near vertex (c.r0, 0, 0): no path along the generator.
        point_in_cone_loop(position(0, c.r0, 0), b.side->loop(), NULL_REF, cone_of(b.side), 1);
        EXPECT_EQ(counts[1][1].calls, 0) << c.what << ": no generator path";
        EXPECT_EQ(counts[2][2].cylinder_cuts > 0, c.cylinder) << c.what;
        EXPECT_EQ(counts[2][1].calls > 0, !c.cylinder) << c.what;
        lose(b);
    }
}

// A cylinder face of radius 1 between the circle z = 0 and the tilted ellipse z = 1 + x / 2,
// whose vertex sits where the ellipse is at height 1.2; its loop comes first.
class TiltedTop : public ConeLoops {
protected:
    FACE *face = nullptr;
    std::vector<ENTITY *> parts;
    void SetUp() override {
        ConeLoops::SetUp();
        double const x = 0.4, y = sqrt(1 - x * x);
        in_board([&] {
            auto *top_v = new VERTEX(new APOINT(position(x, y, 1 + x / 2)));
            auto *top = new EDGE(top_v, top_v,
                                 new ELLIPSE(position(0, 0, 1), normalise(vector(-0.5, 0, 1)), vector(1, 0, 0.5),
                                             1 / sqrt(1.25)),
                                 0);
            auto *low_v = new VERTEX(new APOINT(position(1, 0, 0)));
            auto *low = new EDGE(low_v, low_v, new ELLIPSE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0), 0);
            auto ring = [](EDGE *e, int sense) {
                auto *c = new COEDGE(e, sense, nullptr, nullptr);
                c->set_next(c);
                c->set_previous(c);
                return c;
            };
            COEDGE *tc = ring(top, 1), *lc = ring(low, 0);
            LOOP *tl = new LOOP(tc, nullptr), *ll = new LOOP(lc, nullptr);
            tl->set_next(ll);
            face = new FACE(tl, nullptr, new CONE(position(0, 0, 0), z_axis, vector(1, 0, 0), 1, 0, 1), 0);
            parts = {top_v, top, low_v, low, tc, lc, tl, ll, face};
        });
    }
    void TearDown() override {
        in_board([&] {
            for (ENTITY *e : parts)
                e->lose();
        });
        ConeLoops::TearDown();
    }
};

TEST_F(TiltedTop, AlongTheSectionTheFirstCrossingAfterTheTargetDecides) {
    double const deg = 3.1415926535898 / 180;
    struct Case {
        char const *what;
        double angle;  // on the section z = 1.2
        point_face_containment want;
    } const cases[] = {
        {"below the ellipse: the vertex is crossed first", -25 * deg, point_face_inside},
        {"above it, every crossing before the target: the list wraps", 150 * deg, point_face_outside},
        {"above it the other way", -120 * deg, point_face_outside},
    };
    for (Case const &c : cases) {
        position const p(cos(c.angle), sin(c.angle), 1.2);
        point_face_containment const got = point_in_cone_loop(p, face->loop(), NULL_REF, cone_of(face), 1);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
    }
}

TEST(ClipStraightToBox, ThePartOfALineInABox) {
    box const b(position(0, 0, 0), position(2, 4, 6));
    struct Case {
        char const *what;
        straight line;
        position low, high;
    } const cases[] = {
        {"along z through the box", straight(position(1, 1, -10), z_axis), position(1, 1, 0), position(1, 1, 6)},
        {"diagonal, cut by x", straight(position(0, 0, 0), normalise(vector(1, 1, 1))), position(0, 0, 0),
         position(2, 2, 2)},
        {"scaled parameter", straight(position(-1, 2, 3), x_axis, 2.0), position(0, 2, 3), position(2, 2, 3)},
    };
    for (Case const &c : cases) {
        box const got = clip_straight_to_box(c.line, b);
        EXPECT_LT((got.low() - c.low).len(), 1e-12) << c.what;
        EXPECT_LT((got.high() - c.high).len(), 1e-12) << c.what;
    }
}

}  // namespace
