#include <gtest/gtest.h>

#include <float.h>
#include <math.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "intersct/kerndata/ptinface/ptinface_calculator.h"
#include "intersct/kerndata/raytest/raytest.h"
#include "intersct/kerndata/raytest/raytest_edge.h"
#include "intersct/kerndata/raytest/raytest_errmod.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

class RayTests : public CrossingsTest {
protected:
    int hits_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        hits_base = hits_in_use();
    }
    void TearDown() override {
        EXPECT_EQ(hits_in_use(), hits_base) << "hits left";
        CrossingsTest::TearDown();
    }
};

std::vector<double> params_of(hit *list) {
    std::vector<double> v;
    for (hit *h = list; h; h = h->next)
        v.push_back(h->ray_param);
    return v;
}

std::string kinds_of(hit *list) {
    std::string s;
    for (hit *h = list; h; h = h->next)
        s += std::string(s.empty() ? "" : " ") + h->entity_hit->type_name();
    return s;
}

TEST_F(RayTests, BodiesAgainstClosedForms) {
    transf const placed = rotate_transf(0.7, vector(1, 2, 3)) * translate_transf(vector(3, -2, 5));
    BODY *block = nullptr, *cyl = nullptr, *frustum = nullptr, *turned = nullptr, *sphere = nullptr,
         *torus = nullptr, *lemon = nullptr, *spindle = nullptr, *turned_lemon = nullptr;
    in_board([&] {
        block = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body;
        cyl = obri_test::make_cylinder_body(1, 2).body;
        frustum = obri_test::make_cone_body(2, 1, 3).body;
        turned = obri_test::make_cylinder_body(1, 2, &placed).body;
        sphere = obri_test::make_sphere_body(2).body;
        torus = obri_test::make_torus_body(3, 1).body;
        lemon = obri_test::make_torus_body(-0.5, 1).body;
        spindle = obri_test::make_torus_body(0, 1).body;
        turned_lemon = obri_test::make_torus_body(-0.5, 1, &placed).body;
    });
    double const apex = sqrt(0.75);
    // Along (1, 2, 3) from the lemon's centre: (a t + 1/2)² + (1 - a²) t² = 1 with a the slope's
    // radial part.
    double const a = sqrt(5.0 / 14.0), slant = 0.5 * (-a + sqrt(a * a + 3.0));
    struct Case {
        char const *what;
        BODY *body;
        position root;
        unit_vector dir;
        std::vector<double> want;
    } const cases[] = {
        {"block across x", block, position(-5, 0.5, 0.5), x_axis, {5, 6}},
        {"cylinder along its axis", cyl, position(0, 0.5, -1), z_axis, {1, 3}},
        {"cylinder across its side", cyl, position(-5, 0, 1), x_axis, {4, 6}},
        {"frustum along its axis", frustum, position(0, 0, -1), z_axis, {1, 4}},
        {"cylinder under a rotation and translation", turned, position(-5, 0, 1) * placed, x_axis * placed, {4, 6}},
        {"sphere through its centre", sphere, position(-5, 0, 0), x_axis, {3, 7}},
        {"ring torus through its hole", torus, position(-5, 0, 0), x_axis, {1, 3, 7, 9}},
        {"lemon along its axis", lemon, position(0, 0, -5), z_axis, {5 - apex, 5 + apex}},
        {"lemon across its axis", lemon, position(-5, 0, 0), x_axis, {4.5, 5.5}},
        {"lemon across, off its mid-plane", lemon, position(0, -5, 0.6), y_axis, {4.7, 5.3}},
        {"lemon off its axis", lemon, position(0.2, 0, -5), z_axis, {5 - sqrt(1 - 0.49), 5 + sqrt(1 - 0.49)}},
        {"lemon under a rotation and translation", turned_lemon, position(0, 0, -5) * placed, z_axis * placed,
         {5 - apex, 5 + apex}},
        {"spindle along its axis", spindle, position(0, 0, -5), z_axis, {4, 6}},
        {"spindle from its centre", spindle, position(0, 0, 0), x_axis, {1}},
        {"spindle from its centre, slanted", spindle, position(0, 0, 0), normalise(vector(1, 2, 3)), {1}},
        {"lemon from its centre", lemon, position(0, 0, 0), x_axis, {0.5}},
        {"lemon from its centre, slanted", lemon, position(0, 0, 0), normalise(vector(1, 2, 3)), {slant}},
        {"spindle across its axis", spindle, position(-5, 0, 0.6), x_axis, {4.2, 5.8}},
    };
    double worst = 0;
    for (Case const &c : cases) {
        ray r(c.root, c.dir, 1e-3, 0);
        hit *hits = raytest_body(r, c.body);
        std::vector<double> const got = params_of(hits);
        EXPECT_EQ(got.size(), c.want.size()) << c.what << ": " << kinds_of(hits);
        for (size_t i = 0; i < got.size() && i < c.want.size(); ++i) {
            worst = std::max(worst, fabs(got[i] - c.want[i]));
            EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.what << " hit " << i;
        }
        for (hit *h = hits; h; h = h->next)
            EXPECT_EQ(h->entity_hit->identity(1), FACE_TYPE) << c.what;
        delete_hit_list(hits);
    }
    printf("largest parameter error over the table: %.3g\n", worst);
}

// Rays through the middle of a block from far away, along every axis both ways and across
// pairs and the triple of axes: they enter and leave at the closed-form distances.
TEST_F(RayTests, FarRaysHitAlongAndAcrossEveryAxis) {
    BODY *block = nullptr;
    in_board([&] { block = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body; });
    position const mid(2, 1.5, 1);
    double const half[3] = {2, 1.5, 1};
    std::vector<vector> dirs;
    for (int k = 0; k < 3; ++k)
        for (double s : {1.0, -1.0}) {
            vector along(0, 0, 0), across(0, 0, 0);
            along.set_component(k, s);
            dirs.push_back(along);
            across = along;
            across.set_component((k + 1) % 3, s > 0 ? 1.0 : -1.0);
            dirs.push_back(across);
            across.set_component((k + 2) % 3, -0.5);
            dirs.push_back(across);
        }
    for (double far : {1e3, 1e6, 1e9, 1e10, 1e11, 1e12})
        for (vector const &v : dirs) {
            unit_vector const d = normalise(v);
            // Entered through the side met first: the least half-width over direction component.
            double reach = HUGE_VAL;
            for (int i = 0; i < 3; ++i)
                if (fabs(d.component(i)) > 0.0)
                    reach = std::min(reach, half[i] / fabs(d.component(i)));
            for (double radius : {1e-3, 0.1}) {
                SCOPED_TRACE(testing::Message() << "from " << far << " along (" << v.x() << ", " << v.y() << ", "
                                                << v.z() << ") radius " << radius);
                ray r(mid - far * d, d, radius, 0);
                hit *hits = raytest_body(r, block);
                std::vector<double> const got = params_of(hits);
                ASSERT_EQ(got.size(), 2u) << kinds_of(hits);
                double const tol = 1e-9 + 16 * DBL_EPSILON * far;
                EXPECT_NEAR(got[0], far - reach, tol);
                EXPECT_NEAR(got[1], far + reach, tol);
                EXPECT_EQ(kinds_of(hits), "face face");
                delete_hit_list(hits);
            }
        }
}

// A face on a plane of null normal: every ray that reaches the face's box fails with the plane's
// error (before, the plane read as holding every line: a ray across it missed the face, one in its
// plane met only edges); rays that pass far from the face keep their hits.
TEST_F(RayTests, FaceOnAPlaneWithoutNormalFailsTheRaysThatMeetIt) {
    obri_test::block_body b;
    in_board([&] {
        b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        obri_test::give_null_normal(b.faces[1]);
    });
    struct row {
        char const *what;
        position root;
        unit_vector dir;
        int error;
        std::vector<double> want;
    } const rows[] = {
        {"through the middle towards the face", position(-1, 1.5, 1), x_axis, ZERO_PLANE_NORM, {}},
        {"from beyond the face", position(5, 1.5, 1), -x_axis, ZERO_PLANE_NORM, {}},
        {"from inside", position(2, 1.5, 1), x_axis, ZERO_PLANE_NORM, {}},
        {"in the face's plane", position(4, -1, 1), y_axis, ZERO_PLANE_NORM, {}},
        {"slanted across it", position(2, -1, 1), normalise(vector(1, 1, 0)), ZERO_PLANE_NORM, {}},
        {"along z, far from the face", position(1, 1.5, -1), z_axis, 0, {1, 3}},
        {"away from the face", position(-1, 1.5, 1), -x_axis, 0, {}},
    };
    ENTITY *const face[] = {b.faces[1]};
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        ray whole(r.root, r.dir, 1e-3, 0);
        hit *hits = nullptr;
        EXPECT_EQ(raised_by([&] { hits = raytest_body(whole, b.body); }), r.error);
        std::vector<double> const got = params_of(hits);
        delete_hit_list(hits);
        ASSERT_EQ(got.size(), r.want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], r.want[i], 1e-12);
        // The face itself, asked alone.
        ray alone(r.root, r.dir, 1e-3, 0);
        hits = nullptr;
        EXPECT_EQ(raised_by([&] { hits = raytest(alone, 1, face); }), r.error);
        delete_hit_list(hits);
    }
    // A ray that wants one hit, the face first along it.
    ray first(position(5, 1.5, 1), -x_axis, 1e-3, 1);
    hit *hits = nullptr;
    EXPECT_EQ(raised_by([&] { hits = raytest_body(first, b.body); }), ZERO_PLANE_NORM);
    delete_hit_list(hits);
}

// Rays from 1e6 to 1e300 away at a block centred on the origin, along each axis both ways and
// along the diagonals x = y and x = y = z (roots and directions exact, so that the true line is
// known): each hits the two faces at the closed-form parameters, as exact as a parameter that
// large can be, or is refused with VALUE_OUT_RANGE, and never misses. Along an axis every
// distance hits; an oblique ray hits up to 1e20 at least (from 1e14 on every ray missed).
TEST_F(RayTests, FarRaysHitOrAreRefusedNeverMiss) {
    obri_test::block_body blk, placed;
    transf const twice = scale_transf(2.0);
    in_board([&] {
        blk = obri_test::make_block_body(position(-2, -1.5, -1), position(2, 1.5, 1));
        placed = obri_test::make_block_body(position(-1, -0.75, -0.5), position(1, 0.75, 0.5));
        placed.body->set_transform(new TRANSFORM(twice));
    });
    struct aim {
        char const *what;
        vector along;    // the root is -D times this
        position offset; // added to the root
        unit_vector dir;
        double enter, leave;  // the parameters at the faces are D times |along| less and plus these
        bool oblique;
    };
    double const r2 = sqrt(2.0), r3 = sqrt(3.0);
    aim const aims[] = {
        {"+x", vector(1, 0, 0), position(0, 0.5, 0.25), x_axis, -2, 2, false},
        {"-x", vector(-1, 0, 0), position(0, 0.5, 0.25), -x_axis, -2, 2, false},
        {"+y", vector(0, 1, 0), position(0.5, 0, 0.25), y_axis, -1.5, 1.5, false},
        {"-y", vector(0, -1, 0), position(0.5, 0, 0.25), -y_axis, -1.5, 1.5, false},
        {"+z", vector(0, 0, 1), position(0.5, 0.25, 0), z_axis, -1, 1, false},
        {"-z", vector(0, 0, -1), position(0.5, 0.25, 0), -z_axis, -1, 1, false},
        {"x = y", vector(1, 1, 0), position(0, 0, 0.25), normalise(vector(1, 1, 0)), -1.5 * r2, 1.5 * r2, true},
        {"x = y = z", vector(1, 1, 1), position(0, 0, 0), normalise(vector(1, 1, 1)), -r3, r3, true},
    };
    // The diagonals' directions have equal components, so that their lines run on the diagonals.
    ASSERT_EQ(aims[6].dir.x(), aims[6].dir.y());
    ASSERT_EQ(aims[7].dir.x(), aims[7].dir.y());
    ASSERT_EQ(aims[7].dir.x(), aims[7].dir.z());
    int refused = 0;
    for (double far : {1e6, 1e9, 1e12, 1e13, 1e14, 1e15, 1e16, 1e20, 1e23, 1e24, 1e30, 1e50, 1e100, 1e200, 1e300})
        for (aim const &a : aims)
            for (int wanted : {0, 1})
                for (double radius : {1e-3, 0.1})
                    for (BODY *body : {blk.body, placed.body}) {
                        SCOPED_TRACE(testing::Message() << "from " << far << " along " << a.what << ", radius "
                                                        << radius << ", hits wanted " << wanted
                                                        << (body == placed.body ? ", placed" : ""));
                        position const root(-far * a.along.x() + a.offset.x(), -far * a.along.y() + a.offset.y(),
                                            -far * a.along.z() + a.offset.z());
                        ray r(root, a.dir, radius, wanted);
                        hit *hits = nullptr;
                        int const e = raised_by([&] { hits = raytest_body(r, body); });
                        std::vector<double> const got = params_of(hits);
                        std::string const kinds = kinds_of(hits);
                        delete_hit_list(hits);
                        if (e != 0) {
                            EXPECT_EQ(e, VALUE_OUT_RANGE) << find_err_ident(e);
                            EXPECT_TRUE(a.oblique && far > 1e20) << "refused";
                            ++refused;
                            continue;
                        }
                        double const D = far * a.along.len();
                        std::vector<double> want = {D + a.enter, D + a.leave};
                        if (wanted == 1)
                            want.resize(1);
                        ASSERT_EQ(got.size(), want.size()) << kinds;
                        double const tol = 1e-9 + 16 * DBL_EPSILON * D;
                        for (size_t i = 0; i < got.size(); ++i)
                            EXPECT_NEAR(got[i], want[i], tol) << "hit " << i;
                        EXPECT_EQ(kinds, wanted == 1 ? "face" : "face face");
                    }
    EXPECT_GT(refused, 0) << "oblique rays from 1e30 on are refused";
    // The entry face alone, from the farthest.
    ENTITY *const face[] = {blk.faces[0]};
    ray r(position(-1e300, 0.5, 0.25), x_axis, 1e-3, 0);
    hit *hits = raytest(r, 1, face);
    std::vector<double> const got = params_of(hits);
    delete_hit_list(hits);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0], 1e300, 16 * DBL_EPSILON * 1e300);
}

// Counts the calls of the plane's point-in-loop routine, then asks the one it stands over.
int plane_calls = 0;
ptinface_function plane_routine = nullptr;
point_face_containment counting_routine(position const &p, par_pos const &g, LOOP *l, transf const &t, int rev,
                                        surface const &s, int multi) {
    ++plane_calls;
    return plane_routine(p, g, l, t, rev, s, multi);
}

class RayRules : public RayTests {
protected:
    obri_test::block_body blk, scaled, other;
    ptinface_calculator *entry = nullptr;
    void SetUp() override {
        RayTests::SetUp();
        transf const two = scale_transf(2.0);
        in_board([&] {
            blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            scaled = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            scaled.body->set_transform(new TRANSFORM(two));
            other = obri_test::make_block_body(position(10, 0.5, 0.5), position(11, 1.5, 1.5));
        });
        plane_routine = find_ptinface_function(plane());
        plane_calls = 0;
        entry = new ptinface_calculator(plane().type(), counting_routine);
    }
    void TearDown() override {
        delete entry;
        RayTests::TearDown();
    }
};

TEST_F(RayRules, Table) {
    struct Case {
        char const *what;
        std::function<hit *(int &calls)> run;
        std::vector<double> want;
        std::string entities;
        double tol;
        int calls;  // plane point-in-loop calls, -1 unchecked
    };
    auto body_ray = [&](BODY *b, position root, unit_vector dir, double radius, int wanted) {
        return [=](int &) {
            ray r(root, dir, radius, wanted);
            return raytest_body(r, b);
        };
    };
    std::vector<Case> const cases = {
        {"scaled by 2: model-space parameters", body_ray(scaled.body, position(-5, 1, 1), x_axis, 1e-3, 0), {5, 7},
         "face face", 1e-9, -1},
        {"scaled by 2: 0.4 above the top edges misses at radius 0.3, which is 0.15 locally",
         body_ray(scaled.body, position(-5, 1, 2.4), x_axis, 0.3, 0), {}, "", 0, -1},
        {"scaled by 2: 0.1 above the top edges hits them",
         body_ray(scaled.body, position(-5, 1, 2.1), x_axis, 0.3, 0), {5, 7}, "edge edge", 1e-9, -1},
        {"a body, one of its faces and a vertex of another body",
         [&](int &) {
             ENTITY *ents[] = {blk.body, blk.faces[0], other.vertices[0], nullptr, blk.body->lump()->shell()->first_face()->geometry()};
             ray r(position(-5, 0.5, 0.5), x_axis, 1e-3, 0);
             return raytest(r, 5, ents);
         },
         {5, 6, 15}, "face face vertex", 1e-9, -1},
        {"a ray lying in a planar face meets only its edges and vertices",
         [&](int &) {
             ray r(position(-5, 0.5, 0), x_axis, 1e-3, 0);
             return raytest_face(r, blk.faces[4]);
         },
         {5, 6}, "edge edge", 1e-9, -1},
        {"a single-loop planar face crossed outside its loop's box: no point-in-face call",
         [&](int &calls) {
             FACE *big = nullptr;
             in_board([&] {
                 big = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).faces[0];
             });
             ray r(position(-5, 3, 3), x_axis, 1e-3, 0);
             // The face's box is widened by hand, so the face's own box test passes.
             in_board([&] { big->set_bound(new box(position(0, -5, -5), position(0, 5, 5))); });
             hit *h = raytest_face(r, big);
             calls = plane_calls;
             return h;
         },
         {}, "", 0, 0},
        {"near a vertex: a vertex hit", body_ray(blk.body, position(-5, 0.0005, 0.0005), x_axis, 1e-3, 0), {5, 6},
         "vertex vertex", 1e-9, -1},
        {"near an edge: an edge hit shifted by at most resnor",
         body_ray(blk.body, position(-5, 0.5, 0.0005), x_axis, 1e-3, 0), {5, 6}, "edge edge", 1e-9, -1},
        {"a face box thinner than 10 resabs across the ray, radius 1e-6",
         [&](int &) {
             ray r(position(-5, 0.5, 0.5), x_axis, 1e-6, 0);
             return raytest_face(r, blk.faces[0]);
         },
         {5}, "face", 1e-12, -1},
        {"radius 1e-9: the widened interval alone would lie within resabs of the plane",
         [&](int &) {
             ray r(position(-5, 0.5, 0.5), x_axis, 1e-9, 0);
             return raytest_face(r, blk.faces[0]);
         },
         {5}, "face", 1e-12, -1},
        {"hits_wanted 1: a later face beyond the first hit adds nothing",
         body_ray(blk.body, position(-5, 0.5, 0.5), x_axis, 1e-3, 1), {5}, "face", 1e-9, -1},
    };
    for (Case const &c : cases) {
        plane_calls = 0;
        int calls = -1;
        hit *hits = c.run(calls);
        std::vector<double> const got = params_of(hits);
        EXPECT_EQ(kinds_of(hits), c.entities) << c.what;
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], c.tol) << c.what << " hit " << i;
        if (c.calls >= 0) {
            EXPECT_EQ(calls, c.calls) << c.what;
        }
        delete_hit_list(hits);
    }
}

// Rays along and across the edges of the block [0, 1] x [0, 2] x [0, 3] that run along y at z 0,
// at 0, 1e-6 and 1e-3 from them, with radii 0, 1e-6 and 1e-3. A vertex at up to the radius is
// hit (through a face whose plane holds the ray), a crossing nearer than the radius to a vertex
// or an edge hits it, and otherwise a crossing inside a face hits the face; two faces met at one
// point give one hit. Every offset is exact, so that a distance equal to the radius is one.
TEST_F(RayTests, RaysAlongAndAcrossBlockEdges) {
    obri_test::block_body b;
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    // The edge at x 0 from vertex 0 to 2, and the one at x 1 from vertex 1 to 3; faces 0 and 1 at
    // x 0 and 1, 2 and 3 at y 0 and 2.
    EDGE *const low_edge = b.edges[4], *const high_edge = b.edges[6];
    ASSERT_EQ(low_edge->start(), b.vertices[0]);
    ASSERT_EQ(low_edge->end(), b.vertices[2]);
    ASSERT_EQ(high_edge->start(), b.vertices[1]);
    ASSERT_EQ(high_edge->end(), b.vertices[3]);
    enum Rule { in_plane, off_both, inside_both, across_below, across_above };
    struct Kind {
        char const *what;
        position root;  // on the edge's line, or crossing it
        vector off;     // the displacement's direction, components 0 or 1 in size
        unit_vector dir;
        Rule rule;
        ENTITY *first, *second;          // the vertices or edges hit first and second
        FACE *first_face, *second_face;  // the faces crossed
        double t1, t2;                   // the parameters where the ray meets them
    };
    double const s2 = sqrt(2.0);
    Kind const kinds[] = {
        {"along x 0, z 0, off -z", position(0, -4, 0), vector(0, 0, -1), y_axis, in_plane, b.vertices[0],
         b.vertices[2], nullptr, nullptr, 4, 6},
        {"along x 0, z 0, off -x", position(0, -4, 0), vector(-1, 0, 0), y_axis, in_plane, b.vertices[0],
         b.vertices[2], nullptr, nullptr, 4, 6},
        {"along x 0, z 0, off -x -z", position(0, -4, 0), vector(-1, 0, -1), y_axis, off_both, b.vertices[0],
         b.vertices[2], nullptr, nullptr, 4, 6},
        {"along x 0, z 0, off +x +z, inside", position(0, -4, 0), vector(1, 0, 1), y_axis, inside_both,
         b.vertices[0], b.vertices[2], b.faces[2], b.faces[3], 4, 6},
        {"along x 1, z 0, off -z", position(1, -4, 0), vector(0, 0, -1), y_axis, in_plane, b.vertices[1],
         b.vertices[3], nullptr, nullptr, 4, 6},
        {"along x 1, z 0, off -z, from 5 away", position(1, -5, 0), vector(0, 0, -1), y_axis, in_plane,
         b.vertices[1], b.vertices[3], nullptr, nullptr, 5, 7},
        {"along x 1, z 0 backwards, off -z", position(1, 6, 0), vector(0, 0, -1), -y_axis, in_plane, b.vertices[3],
         b.vertices[1], nullptr, nullptr, 4, 6},
        {"across x, under z 0", position(-5, 1, 0), vector(0, 0, -1), x_axis, across_below, low_edge, high_edge,
         nullptr, nullptr, 5, 6},
        {"across x, over z 0, inside", position(-5, 1, 0), vector(0, 0, 1), x_axis, across_above, low_edge,
         high_edge, b.faces[0], b.faces[1], 5, 6},
        {"across x backwards, under z 0", position(6, 1, 0), vector(0, 0, -1), -x_axis, across_below, high_edge,
         low_edge, nullptr, nullptr, 5, 6},
        {"across x backwards, over z 0, inside", position(6, 1, 0), vector(0, 0, 1), -x_axis, across_above,
         high_edge, low_edge, b.faces[1], b.faces[0], 5, 6},
    };
    for (Kind const &k : kinds)
        for (double radius : {0.0, 1e-6, 1e-3})
            for (double d : {0.0, 1e-6, 1e-3}) {
                SCOPED_TRACE(testing::Message() << k.what << ", displaced " << d << ", radius " << radius);
                // Distance of the ray from the edge, and whether the edge's vertices or the edges
                // crossed are hit, else the faces crossed, else nothing.
                double const D = k.rule == off_both || k.rule == inside_both ? d * s2 : d;
                bool near = false;
                switch (k.rule) {
                case in_plane:
                    near = D <= radius;
                    break;
                case off_both:
                case inside_both:
                    near = d == 0.0 || D < radius;
                    break;
                case across_below:
                case across_above:
                    // An edge is met within the radius, and never closer than resabs.
                    near = d == 0.0 || D < std::max(radius, resabs);
                    break;
                }
                std::vector<ENTITY *> want;
                if (near)
                    want = {k.first, k.second};
                else if (k.first_face)
                    want = {k.first_face, k.second_face};
                ray r(k.root + d * k.off, k.dir, radius, 0);
                hit *hits = nullptr;
                ASSERT_EQ(raised_by([&] { hits = raytest_body(r, b.body); }), 0);
                std::vector<ENTITY *> got;
                for (hit *h = hits; h; h = h->next)
                    got.push_back(h->entity_hit);
                EXPECT_EQ(got, want) << kinds_of(hits);
                std::vector<double> const params = params_of(hits);
                if (params.size() == 2) {
                    // An edge hit may be shifted by resnor; these are not (the ray runs square to the
                    // face's inward direction).
                    EXPECT_NEAR(params[0], k.t1, 1e-12);
                    EXPECT_NEAR(params[1], k.t2, 1e-12);
                }
                for (hit *h = hits; h; h = h->next)
                    EXPECT_EQ(h->hit_kind, hit_thru);
                delete_hit_list(hits);
            }
}

// Rays along y beside the block's edge at x 1, z 0, off it diagonally so that its vertices lie
// farther than the radius, with each plane at a distance a below the radius. Where a is below
// resabs the ray runs in the planes x 1 and z 0 within resabs, and each edge across its path at
// y 0 and 2 passes within the radius at a curve parameter a from a vertex of the edge: that
// vertex is hit, being within resabs along the curve. Beyond resabs only the edges that the end
// faces' crossings lie beside within the radius are hit.
TEST_F(RayTests, RaysDiagonallyBesideABlockEdge) {
    obri_test::block_body b;
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    using obri_test::block_detail::edge_between;
    // At y 0 and 2: the vertex, the edge along x at z 0 and the one along z at x 1.
    VERTEX *const v[2] = {b.vertices[1], b.vertices[3]};
    EDGE *const along_x[2] = {edge_between(b, 0, 1), edge_between(b, 2, 3)};
    EDGE *const along_z[2] = {edge_between(b, 1, 5), edge_between(b, 3, 7)};
    // Where the crossing lies within the radius of both, the first in the face's loop: y 0's
    // starts at the edge from vertex 0 to 1, y 2's meets the one from 7 to 3 before 3 to 2.
    EDGE *const both[2] = {along_x[0], along_z[1]};
    struct Off {
        double a, radius;
    } const offs[] = {{1.1e-6 / sqrt(2.0), 1e-6}, {9.5e-7, 1e-6}, {1.5e-6, 2e-6}};
    for (Off const &o : offs)
        for (int sx : {-1, 1})
            for (int sz : {-1, 1}) {
                SCOPED_TRACE(testing::Message() << "off " << o.a << " by (" << sx << ", " << sz << "), radius "
                                                << o.radius);
                position const root(1 + sx * o.a, -4, sz * o.a);
                for (VERTEX *vx : v)
                    ASSERT_GT(((vx->geometry()->coords() - root) * y_axis).len(), o.radius);
                ASSERT_LT(o.a, o.radius);
                bool const in_planes = o.a < resabs;
                std::vector<ENTITY *> want;
                for (int end = 0; end < 2; ++end) {
                    if (in_planes)
                        want.push_back(v[end]);
                    if (sx < 0 && sz > 0)
                        want.push_back(both[end]);
                    else if (sx < 0)
                        want.push_back(along_x[end]);
                    else if (sz > 0)
                        want.push_back(along_z[end]);
                }
                ray r(root, y_axis, o.radius, 0);
                hit *hits = nullptr;
                ASSERT_EQ(raised_by([&] { hits = raytest_body(r, b.body); }), 0);
                std::vector<ENTITY *> got;
                for (hit *h = hits; h; h = h->next) {
                    got.push_back(h->entity_hit);
                    bool const first_end = h->entity_hit == v[0] || h->entity_hit == along_x[0] ||
                                           h->entity_hit == along_z[0];
                    EXPECT_NEAR(h->ray_param, first_end ? 4.0 : 6.0, 1e-12);
                    EXPECT_EQ(h->hit_kind, hit_thru);
                }
                EXPECT_EQ(got, want) << kinds_of(hits);
                delete_hit_list(hits);
            }
}

// A thick ray that passes within its radius of an edge crosses both faces there within its
// radius of the edge: each face reports the edge, at its own crossing. The edge is met once and
// is reported once, at the nearer crossing (the lower parameter; an edge hit is shifted by at
// most resnor). The ray that truly meets an entity twice, leaving its reach in between, still
// reports both meetings: a circle edge passed on either side of its centre, a thin ray through a
// cylinder's side, a torus crossed through its hole.
TEST_F(RayTests, AThickRayReportsEachMeetingOnceAtItsNearestParameter) {
    obri_test::block_body blk;
    obri_test::round_body cyl, placed_cyl, torus;
    transf const placement =
        scale_transf(2.0) * rotate_transf(0.7, vector(1, 2, 3)) * translate_transf(vector(3, -2, 5));
    in_board([&] {
        blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        cyl = obri_test::make_cylinder_body(1, 2);
        placed_cyl = obri_test::make_cylinder_body(1, 2, &placement);
        torus = obri_test::make_torus_body(3, 1);
    });
    using obri_test::block_detail::edge_between;
    EDGE *const near_edge = edge_between(blk, 0, 4), *const far_edge = edge_between(blk, 3, 7);
    double const s2 = sqrt(2.0), s5 = sqrt(5.0);
    // Diagonally across the block at z 0.5, off the vertical edges at (0, 0) and (1, 1) by o along
    // y: the faces y 0 and x 0 are crossed at (1 - o) sqrt 2 and sqrt 2, y 1 and x 1 at
    // (2 - o) sqrt 2 and 2 sqrt 2, each within the radius of the edge between them (thin: within
    // resabs, the crossings still more than resabs apart).
    auto diagonal = [&](double o) { return position(-1, -1 + o, 0.5); };
    // At 0.1 to x: x 0 crossed at (0, y0), y 0 at y0 / tan 0.1 before the edge.
    double const th = 0.1, y0 = 5e-5;
    // Past the top circle of the cylinder at (-1, 0, 2), d from it at the nearest, on a slope of
    // 1 in 2 down into the side: the top plane met outside the cap at -2d from the nearest point,
    // the side at d / 2, both within the radius of the circle; the far side at sqrt 5 + d / 2.
    double const d = 3e-4;
    unit_vector const down = normalise(vector(2, 0, -1));
    position const past_rim = position(-1, 0, 2) + d * normalise(vector(-1, 0, -2)) - 3 * down;
    struct Case {
        char const *what;
        std::function<hit *()> run;
        std::vector<ENTITY *> want;
        std::vector<double> at;
    };
    auto body_ray = [](BODY *b, position root, unit_vector dir, double radius) {
        return [=] {
            ray r(root, dir, radius, 0);
            return raytest_body(r, b);
        };
    };
    std::vector<Case> const cases = {
        {"diagonally past two block edges, radius 1e-3",
         body_ray(blk.body, diagonal(5e-4), normalise(vector(1, 1, 0)), 1e-3), {near_edge, far_edge},
         {(1 - 5e-4) * s2, (2 - 5e-4) * s2}},
        {"diagonally past two block edges, thin", body_ray(blk.body, diagonal(9e-7), normalise(vector(1, 1, 0)), 0.0),
         {near_edge, far_edge}, {(1 - 9e-7) * s2, (2 - 9e-7) * s2}},
        {"nearly along a block face, past its edge",
         body_ray(blk.body, position(-1, y0 - tan(th), 0.5), unit_vector(cos(th), sin(th), 0), 1e-3),
         {near_edge, blk.faces[1]}, {1 / cos(th) - y0 / sin(th), 2 / cos(th)}},
        {"past a cylinder's top circle", body_ray(cyl.body, past_rim, down, 1e-3), {cyl.edges[1], cyl.side},
         {3 - 2 * d, 3 + s5 + d / 2}},
        {"past a placed cylinder's top circle, its faces given apart",
         [&] {
             ENTITY *ents[] = {placed_cyl.faces[1], placed_cyl.side};
             ray r(past_rim * placement, down * placement, 2e-3, 0);
             return raytest(r, 2, ents);
         },
         {placed_cyl.edges[1], placed_cyl.side}, {2 * (3 - 2 * d), 2 * (3 + s5 + d / 2)}},
        {"over a cylinder's top across its axis: the circle met on either side",
         body_ray(cyl.body, position(0, -3, 2 + 5e-4), y_axis, 1e-3), {cyl.edges[1], cyl.edges[1]}, {2, 4}},
        {"a thin ray across a cylinder's side", body_ray(cyl.body, position(-5, 0, 1), x_axis, 0.0),
         {cyl.side, cyl.side}, {4, 6}},
        {"a thin ray through a torus' hole", body_ray(torus.body, position(-5, 0, 0), x_axis, 0.0),
         {torus.side, torus.side, torus.side, torus.side}, {1, 3, 7, 9}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        hit *hits = nullptr;
        ASSERT_EQ(raised_by([&] { hits = c.run(); }), 0);
        std::vector<ENTITY *> got;
        for (hit *h = hits; h; h = h->next)
            got.push_back(h->entity_hit);
        std::string const kinds = kinds_of(hits);
        std::vector<double> const params = params_of(hits);
        delete_hit_list(hits);
        EXPECT_EQ(got, c.want) << kinds;
        EXPECT_EQ(params.size(), c.at.size());
        for (size_t i = 0; i < std::min(params.size(), c.at.size()); ++i)
            EXPECT_NEAR(params[i], c.at[i], 1e-9) << "hit " << i;
    }
}

TEST_F(RayRules, AFaceFoundThroughItsBodyAndDirectlyIsMergedOnce) {
    ENTITY *ents[] = {blk.body, blk.faces[0], blk.faces[1]};
    ray r(position(-5, 0.5, 0.5), x_axis, 1e-3, 0);
    hit *hits = raytest(r, 3, ents);
    EXPECT_EQ(params_of(hits), (std::vector<double>{5, 6}));
    EXPECT_EQ(hits->entity_hit, blk.faces[0]);
    EXPECT_EQ(r.hits_found, 2);
    delete_hit_list(hits);
}

TEST_F(RayRules, AHitBeyondEnoughHitsIsSkippedOnTheSameRay) {
    ray r(position(-5, 0.5, 0.5), x_axis, 1e-3, 1);
    hit *first = raytest_face(r, blk.faces[0]);
    ASSERT_EQ(params_of(first), std::vector<double>{5});
    first = merge_hits(first, nullptr, r);
    hit *later = raytest_face(r, blk.faces[1]);
    EXPECT_EQ(later, nullptr);
    delete_hit_list(first);
    delete_hit_list(later);
}

// Wire edges and points for the edge and vertex tests.
class EdgeRays : public RayTests {
protected:
    EDGE *line = nullptr;    // (0,0,0) to (2,0,0)
    EDGE *circle = nullptr;  // radius 2 about the origin in z = 0, closed
    EDGE *arc = nullptr;     // the same circle from angle 0 to pi/2
    VERTEX *corner = nullptr;
    void SetUp() override {
        RayTests::SetUp();
        in_board([&] {
            VERTEX *a = new VERTEX(new APOINT(position(0, 0, 0)));
            VERTEX *b = new VERTEX(new APOINT(position(2, 0, 0)));
            line = new EDGE(a, b, new STRAIGHT(position(0, 0, 0), x_axis), 0);
            VERTEX *c = new VERTEX(new APOINT(position(2, 0, 0)));
            circle = new EDGE(c, c, new ELLIPSE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0), 0);
            VERTEX *d = new VERTEX(new APOINT(position(2, 0, 0)));
            VERTEX *e = new VERTEX(new APOINT(position(0, 2, 0)));
            arc = new EDGE(d, e, new ELLIPSE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0), 0);
            corner = new VERTEX(new APOINT(position(1, 1, 0)));
        });
    }
};

TEST_F(EdgeRays, Table) {
    struct Case {
        char const *what;
        std::function<hit *()> run;
        std::vector<double> want;
        std::string entities;
        int along;  // hits of kind hit_along
    };
    auto vertex_ray = [&](position root, unit_vector dir, double radius) {
        return [=, this]() {
            ray r(root, dir, radius, 0);
            return raytest_vertex(r, corner);
        };
    };
    auto edge_ray = [&](EDGE *const &e, position root, unit_vector dir, double radius) {
        return [=, &e]() {
            ray r(root, dir, radius, 0);
            return raytest_edge(r, e);
        };
    };
    std::vector<Case> const cases = {
        {"a vertex exactly the radius away is hit", vertex_ray(position(1, 0.75, -1), z_axis, 0.25), {1}, "vertex", 0},
        {"a vertex at exactly minus the radius is not", vertex_ray(position(1, 1, 0.25), z_axis, 0.25), {}, "", 0},
        {"a wire straight crossed in its middle", edge_ray(line, position(1.3, 0, -2), z_axis, 1e-3), {2}, "edge", 0},
        {"crossed within resabs of its end: the vertex", edge_ray(line, position(2 - 1e-7, 0, -2), z_axis, 1e-3),
         {2}, "vertex", 0},
        {"a straight on the ray's line, wholly ahead: along at its mid point",
         edge_ray(line, position(-3, 0, 0), x_axis, 1e-3), {3, 4, 5}, "vertex edge vertex", 1},
        {"a straight on the ray's line, wholly behind", edge_ray(line, position(5, 0, 0), x_axis, 1e-3), {}, "", 0},
        {"a ray through a circle's centre in its plane: two thru at s +- R",
         edge_ray(circle, position(0, -5, 0), y_axis, 1e-3), {3, 7}, "edge edge", 0},
        {"a ray tangent to a circle within the radius: one along",
         edge_ray(circle, position(-5, 2.0005, 0), x_axis, 1e-3), {5}, "edge", 1},
        {"a ray through the circle's plane on the circle: one along",
         edge_ray(circle, position(0, -2, -3), z_axis, 1e-3), {3}, "edge", 1},
        {"an arc of a periodic circle crossed within its range",
         edge_ray(arc, position(sqrt(2.0), sqrt(2.0), -3), z_axis, 1e-3), {3}, "edge", 1},
        {"beyond the arc's range: nothing", edge_ray(arc, position(-sqrt(2.0), sqrt(2.0), -3), z_axis, 1e-3), {}, "",
         0},
    };
    for (Case const &c : cases) {
        hit *hits = c.run();
        std::vector<double> const got = params_of(hits);
        EXPECT_EQ(kinds_of(hits), c.entities) << c.what;
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        int along = 0;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-6) << c.what << " hit " << i;
        for (hit *h = hits; h; h = h->next)
            along += h->hit_kind == hit_along;
        EXPECT_EQ(along, c.along) << c.what;
        delete_hit_list(hits);
    }
}

TEST_F(EdgeRays, ParamWithinEdgeAtTheStart) {
    EXPECT_FALSE(param_within_edge(line, 0.0, nullptr)) << "a straight's start is outside";
    EXPECT_TRUE(param_within_edge(line, 1.0, nullptr));
    EXPECT_FALSE(param_within_edge(line, 2.0, nullptr));
    EXPECT_TRUE(param_within_edge(arc, 0.0, nullptr)) << "a periodic curve's start is inside";
    EXPECT_TRUE(param_within_edge(arc, 0.5 + 6.283185307179586, nullptr)) << "a period on";
}

TEST_F(EdgeRays, EdgeHitByParameter) {
    straight const s(position(0, 0, 0), x_axis);
    struct Case {
        double u, t;
        ENTITY *want;
    } const cases[] = {
        {1.0, 3.0, line}, {1e-7, 3.0, line->start()}, {2.0 - 1e-7, 3.0, line->end()}, {-0.1, 3.0, nullptr},
        {2.1, 3.0, nullptr}, {1.0, -0.5, nullptr},
    };
    for (auto const &c : cases) {
        hit *h = edge_hit(c.u, c.t, 0.5, s, line, hit_thru);
        EXPECT_EQ(h ? h->entity_hit : nullptr, c.want) << c.u << " " << c.t;
        delete h;
    }
}

TEST_F(EdgeRays, AnEmbeddedEdgeAnswersItsFaceHitsOnItOnly) {
    obri_test::block_body b;
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)); });
    // Edge 0 runs along x at y 0, z 0; a ray across it through the faces at y 0 and z 0.
    ray r(position(0.5, -1, -1), normalise(vector(0, 1, 1)), 1e-3, 0);
    hit *hits = raytest_edge(r, b.edges[0]);
    EXPECT_EQ(kinds_of(hits), "edge");
    for (hit *h = hits; h; h = h->next)
        EXPECT_EQ(h->entity_hit, b.edges[0]);
    delete_hit_list(hits);
}

TEST_F(RayTests, MessageModuleInOrder) {
    char const *const want[][2] = {
        {"EDGE_NOT_FOUND", "failed to find an edge for find_shell_point"},
        {"RAYTEST_NO_HIT", "ray test failed to find intersection"},
        {"SPLINE_EDGE", "raytest - cannot pick intersection edge yet"},
        {"UNKNOWN_CURVE", "unknown curve type of edge"},
        {"UNKNOWN_SURF", "unknown surface type of edgeless face"},
        {"WRONG_ENTITY_TYPE", "ray test hit unexpected entity type"},
    };
    for (int i = 0; i < 6; ++i) {
        int const code = intersct_raytest_errmod.message_code(i);
        EXPECT_STREQ(find_err_ident(code), want[i][0]);
        EXPECT_STREQ(find_err_mess(code), want[i][1]);
    }
    EXPECT_STREQ(intersct_raytest_errmod.module(), "intersct/kerndata/raytest");
}

}  // namespace
