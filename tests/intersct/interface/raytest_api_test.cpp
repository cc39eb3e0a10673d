/*
 * Fires rays at blocks, a cylinder and a torus, and measures distances and nearest points on their
 * faces, through the api functions and some of the helpers near them. One fixture builds the
 * bodies for each test, among them a block whose body carries a rotation and a scale, so that
 * results in model space differ from those in the body's own space. Ray results come back either
 * as an entity list with an array of parameters or as a hit list. The caller frees both, and the
 * fixture compares the number of hits in use before and after each test.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "intersct/interface/raytest_api.h"
#include "intersct/zk_husk/query/face_distance.h"
#include "intersct/zk_husk/utils/zk_transform.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

namespace {

void in_board(auto work) {
    open_bulletin_board(0);
    work();
    close_bulletin_board(1, 0);
}

// A test that keeps a hit list fails in TearDown, so each one must delete the lists it was given.
class RayApi : public CrossingsTest {
protected:
    obri_test::round_body cyl, torus;
    obri_test::block_body blk, far_blk, scaled;
    // A turn of 0.5 radians about z together with a scale of 2. Both leave the z axis in place, so
    // the top of the unit block at z 1 lands at z 2.
    transf const two = rotate_transf(0.5, vector(0, 0, 1)) * scale_transf(2.0);
    int hits_base = 0;
    void SetUp() override {
        CrossingsTest::SetUp();
        // Read after the base SetUp, and compared before the base TearDown, so the library is
        // running both times.
        hits_base = hits_in_use();
        in_board([&] {
            cyl = obri_test::make_cylinder_body(1, 2);
            torus = obri_test::make_torus_body(3, 1);
            blk = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            // Leaves a gap of 2 in x to blk, and overlaps it in y only from 0.5 to 1.
            far_blk = obri_test::make_block_body(position(3, 0.5, 0), position(4, 1.5, 1));
            scaled = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            // The geometry stays that of a unit block; only the transform makes the body larger
            // and turned.
            scaled.body->set_transform(new TRANSFORM(two));
        });
    }
    void TearDown() override {
        EXPECT_EQ(hits_in_use(), hits_base);
        CrossingsTest::TearDown();
    }
};

// Rays along a block's edge, 1e-6 from it with a radius of 1e-6: each meets the faces across
// it exactly resabs beyond the corner, which lies on the boundary, and hits the edge's two
// vertices (at the radius) once each.
TEST_F(RayApi, RaysAlongAnEdgeAtTheRadiusHitItsVertices) {
    obri_test::block_body b;
    in_board([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
    for (double y : {-4.0, -5.0}) {
        ENTITY_LIST list;
        double *params = nullptr;
        // The ray runs just below the edge at x 1, z 0, whose ends are at y 0 and 2. From y -4 the
        // vertices lie at 4 and 6, from y -5 at 5 and 7.
        outcome const o = api_ray_test_body(position(1, y, -1e-6), y_axis, 1e-6, 0, b.body, list, params);
        ASSERT_TRUE(o.ok()) << y << ": " << find_err_ident(o.error_number());
        ASSERT_EQ(list.count(), 2) << y;
        EXPECT_EQ(list[0], b.vertices[1]) << y;
        EXPECT_EQ(list[1], b.vertices[3]) << y;
        EXPECT_NEAR(params[0], -y, 1e-12) << y;
        EXPECT_NEAR(params[1], 2 - y, 1e-12) << y;
        // A null params on entry makes the call allocate the array, which the caller must free
        // with obri_free.
        obri_free(params);
    }
}

TEST_F(RayApi, RayTestEntsGivesAFaceEnteredAndLeftOnceWithTwoParameters) {
    ENTITY *ents[] = {cyl.side};
    ENTITY_LIST list;
    double *params = nullptr;
    ASSERT_TRUE(api_ray_test_ents(position(-5, 0, 1), x_axis, 1e-3, 0, 1, ents, list, params).ok());
    // The side is entered at x -1 and left at x 1, giving two parameters for one listed entity.
    // The list's count is therefore not the length of params.
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list[0], cyl.side);
    ASSERT_NE(params, nullptr);
    EXPECT_NEAR(params[0], 4, 1e-9);
    EXPECT_NEAR(params[1], 6, 1e-9);
    obri_free(params);
}

TEST_F(RayApi, RayTestBodyAllocatesOrWritesExactlyOneDoublePerHit) {
    // From inside the torus's tube: the tube's inner and outer walls ahead, at 1, 5 and 7.
    position const root(-3, 0, 0);
    ENTITY_LIST made_list;
    double *made = nullptr;
    ASSERT_TRUE(api_ray_test_body(root, x_axis, 1e-3, 0, torus.body, made_list, made).ok());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made_list.count(), 1) << "the one face is listed once";
    // The tube has radius 1 about a circle of radius 3. From x -3 the ray meets its walls at x -2,
    // 2 and 4.
    std::vector<double> const want = {1, 5, 7};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(made[i], want[i], 1e-9);
    obri_free(made);

    double own[4] = {-1, -1, -1, 12345.0};
    // The argument is a reference to a pointer, so the array goes in through a pointer variable.
    // As it is not null, the call writes there and allocates nothing.
    double *into = own;
    ENTITY_LIST list;
    ASSERT_TRUE(api_ray_test_body(root, x_axis, 1e-3, 0, torus.body, list, into).ok());
    EXPECT_EQ(into, own);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(own[i], want[i], 1e-9);
    EXPECT_EQ(own[3], 12345.0) << "the guard after the hits stays";

    // No hits: neither the list nor the pointer changes.
    double *untouched = nullptr;
    ENTITY_LIST empty;
    ASSERT_TRUE(api_ray_test_body(position(-5, 9, 0), x_axis, 1e-3, 0, torus.body, empty, untouched).ok());
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(empty.count(), 0);
}

TEST_F(RayApi, ARadiusOfZeroIsRefusedOnlyWithChecking) {
    hit *hits = nullptr;
    // The option is pushed and popped around each call, so its earlier value is back for the tests
    // that follow.
    api_checking_option.push(1);
    outcome const refused = api_raytest_body(position(-5, 0.5, 0.5), x_axis, 0.0, 0, blk.body, hits);
    EXPECT_EQ(refused.error_number(), NON_POS_LENGTH);
    EXPECT_STREQ(find_err_mess(refused.error_number()), "length negative or zero");
    EXPECT_EQ(hits, nullptr);
    api_checking_option.pop();
    api_checking_option.push(0);
    outcome const ran = api_raytest_body(position(-5, 0.5, 0.5), x_axis, 0.0, 0, blk.body, hits);
    api_checking_option.pop();
    EXPECT_TRUE(ran.ok());
    // The ray enters the block at x 0 and leaves it at x 1.
    EXPECT_EQ(enquire_hit_list(hits), 2);
    delete_hit_list(hits);
}

TEST_F(RayApi, RayTestEntsOfNoEntitiesSucceedsWithANullList) {
    ENTITY *ents[] = {blk.body};
    // Starts as a non-null pointer that is no hit list, so the null expected below must have been
    // written by the call. The count passed is 0 although the array holds a body.
    hit *hits = reinterpret_cast<hit *>(&hits_base);
    ASSERT_TRUE(api_raytest_ents(position(-5, 0.5, 0.5), x_axis, 1e-3, 0, 0, ents, hits).ok());
    EXPECT_EQ(hits, nullptr);
    ASSERT_TRUE(api_raytest_ents(position(-5, 0.5, 0.5), x_axis, 1e-3, 0, 1, ents, hits).ok());
    EXPECT_EQ(enquire_hit_list(hits), 2);
    delete_hit_list(hits);
}

TEST_F(RayApi, FacePropertiesMoveIntoModelSpace) {
    // The defaults are the input: face_prop_glob_space changes its arguments in place, so each
    // result is compared with these values.
    struct Props {
        double area = 3;
        position centroid{0.5, 0.25, 1};
        double a = 5, b = 7;
        unit_vector axis_a{1, 0, 0}, axis_b{0, 1, 0};
    };
    Props all, area_only, plain;
    face_prop_glob_space(1, scaled.faces[5], all.area, all.centroid, all.a, all.b, all.axis_a, all.axis_b);
    // With 0 as the first argument only the area is converted; the centroid, a and b must keep
    // their values.
    face_prop_glob_space(0, scaled.faces[5], area_only.area, area_only.centroid, area_only.a, area_only.b,
                         area_only.axis_a, area_only.axis_b);
    face_prop_glob_space(1, blk.faces[5], plain.area, plain.centroid, plain.a, plain.b, plain.axis_a, plain.axis_b);
    // Area grows with the square of the scale: 3 * 2^2 = 12.
    EXPECT_DOUBLE_EQ(all.area, 12);
    // a and b grow with the fourth power of the scale: 5 * 2^4 = 80 and 7 * 2^4 = 112.
    EXPECT_DOUBLE_EQ(all.a, 80);
    EXPECT_DOUBLE_EQ(all.b, 112);
    EXPECT_LT((all.centroid - position(0.5, 0.25, 1) * two).len(), 1e-12);
    // The axes are turned by 0.5 radians but not scaled, so they keep unit length.
    EXPECT_LT((all.axis_a - unit_vector(cos(0.5), sin(0.5), 0)).len(), 1e-12);
    EXPECT_LT((all.axis_b - unit_vector(-sin(0.5), cos(0.5), 0)).len(), 1e-12);
    EXPECT_DOUBLE_EQ(area_only.area, 12);
    EXPECT_EQ(area_only.a, 5);
    EXPECT_EQ(area_only.b, 7);
    // A bound this small amounts to asking for an unchanged centroid.
    EXPECT_LT((area_only.centroid - position(0.5, 0.25, 1)).len(), 0.0 + 1e-300);
    EXPECT_EQ(plain.area, 3) << "a body without a transform changes nothing";
    EXPECT_EQ(plain.a, 5);
}

TEST_F(RayApi, OwnerTransform) {
    EXPECT_TRUE(is_null_ref(zk_get_transform(blk.faces[0])));
    EXPECT_TRUE(is_null_ref(zk_get_transform(nullptr)));
    // The transform is found from an edge, by way of the body that owns it. The answer may be a
    // null reference, as in the two cases above, so it must be tested before it is used.
    transf const &t = zk_get_transform(scaled.edges[3]);
    ASSERT_FALSE(is_null_ref(t));
    EXPECT_EQ(t.scaling(), 2.0);
}

TEST_F(RayApi, FaceFaceDistance) {
    struct Case {
        char const *what;
        FACE *f1, *f2;
        double want;
        position p1, p2;  // checked when want > 0
    } const cases[] = {
        {"facing planar faces, offset", blk.faces[1], far_blk.faces[0], 2, position(1, 0.75, 0.5),
         position(3, 0.75, 0.5)},
        {"planar faces meeting at an edge", blk.faces[1], blk.faces[3], 0, {}, {}},
        {"opposite faces of the unit block", blk.faces[0], blk.faces[1], 1, {}, {}},
        {"the cylinder's side and the far block's face at x 3, y from 0.5", cyl.side, far_blk.faces[0],
         sqrt(9.25) - 1, {}, {}},
    };
    for (Case const &c : cases) {
        position p1, p2;
        // No distance in the table is negative, so a d that was never set fails the check.
        double d = -1;
        ASSERT_TRUE(api_face_face_distance(c.f1, c.f2, p1, p2, d).ok()) << c.what;
        EXPECT_NEAR(d, c.want, 1e-6) << c.what;
        // The two points must lie as far apart as the distance reported, which ties the three
        // results together even where the points are not unique.
        EXPECT_NEAR((p1 - p2).len(), d, 1e-9) << c.what;
    }
    // The nearest points of the offset faces: x is fixed, y and z anywhere on the overlap.
    position p1, p2;
    double d = 0;
    ASSERT_TRUE(api_face_face_distance(blk.faces[1], far_blk.faces[0], p1, p2, d).ok());
    EXPECT_NEAR(p1.x(), 1, 1e-12);
    EXPECT_NEAR(p2.x(), 3, 1e-12);
    // The faces overlap in y from 0.5 to 1, and any y in that range is equally near, so only the
    // range is checked.
    EXPECT_GE(p1.y(), 0.5 - 1e-12);
    EXPECT_LE(p1.y(), 1 + 1e-12);
    // A failure comes back in the outcome.
    EXPECT_FALSE(api_face_face_distance(nullptr, blk.faces[0], p1, p2, d).ok());
}

TEST_F(RayApi, NearestPointAndNormalOfAFace) {
    // The foot stays on the face: from (3, 3, 4) it is the corner (1, 1, 1), and the normal there
    // is still that of the plane. For the scaled block the point is given, and the foot expected,
    // in model space, where the corner above the origin is at z 2.
    struct Case {
        char const *what;
        FACE *face;
        position from, foot;
        unit_vector normal;
    } const cases[] = {
        {"over the top face", blk.faces[5], position(0.3, 0.6, 4), position(0.3, 0.6, 1), z_axis},
        {"beyond the top face's corner", blk.faces[5], position(3, 3, 4), position(1, 1, 1), z_axis},
        {"outside the cylinder", cyl.side, position(3, 0, 1), position(1, 0, 1), x_axis},
        {"a face of the turned and scaled block", scaled.faces[5], position(0, 0, 9), position(0, 0, 2), z_axis},
    };
    for (Case const &c : cases) {
        position foot;
        unit_vector normal;
        EXPECT_EQ(get_face_normal(c.face, c.from, foot, normal), 1) << c.what;
        EXPECT_LT((foot - c.foot).len(), 1e-9) << c.what;
        EXPECT_LT((normal - c.normal).len(), 1e-9) << c.what;
    }
    position foot;
    // A null face comes back as a failed outcome.
    EXPECT_FALSE(api_find_cls_ptto_face(position(0, 0, 0), nullptr, foot).ok());
}

}  // namespace
