/*
 * Checks the numbers a rendering environment derives from the view, clipping distances, resolution
 * and sub-image it is given. The setters keep the caller's view and sub-image for the getters and
 * work on corrected copies, such as effective_eye or x_from, so many tests compare both. The
 * second fixture fits the clipping distances to the box of a real body, which depends on the view
 * set before. All of it acts on the one modal environment, so both fixtures copy it first and put
 * it back at the end.
 */
#include "renderkit/intrface/render_env.h"

#include <gtest/gtest.h>
#include <math.h>

#include "kernel/kernapi/api/api_enquiry.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kernapi/api/api_frame.h"
#include "renderkit/intrface/render_api.h"
#include "renderkit/intrface/render_start.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"

namespace {

// Coordinates may pass through normalising and cross products, so they are compared within 1e-12
// and not for equality.
void expect_near(position const &p, double x, double y, double z) {
    EXPECT_NEAR(p.x(), x, 1e-12);
    EXPECT_NEAR(p.y(), y, 1e-12);
    EXPECT_NEAR(p.z(), z, 1e-12);
}
void expect_near(vector const &v, double x, double y, double z) {
    EXPECT_NEAR(v.x(), x, 1e-12);
    EXPECT_NEAR(v.y(), y, 1e-12);
    EXPECT_NEAR(v.z(), z, 1e-12);
}

// Leaves the modal environment as it found it.
class RenderEnvironment : public ::testing::Test {
protected:
    // The first member is a copy and the second a reference to the global object, so assigning the
    // copy through env restores the environment in place.
    RNDR_ENVIRONMENT saved = rndr_modal_environment();
    RNDR_ENVIRONMENT &env = rndr_modal_environment();
    void TearDown() override { env = saved; }
};

TEST_F(RenderEnvironment, TheModalEnvironmentStartsAsAPerspectiveViewOfTheWholeImage) {
    // Every fixture puts it back, so this is what load made.
    position eye, target;
    vector up;
    int projection = 0;
    double field = 0;
    env.get_view(eye, target, up, projection, field);
    expect_near(eye, 1, 0, 0);
    expect_near(target, 0, 0, 0);
    expect_near(up, 0, 0, 1);
    EXPECT_EQ(projection, 1);
    EXPECT_EQ(field, 30.0);
    double hither = 0, yon = 0;
    env.get_clipping(hither, yon);
    EXPECT_EQ(hither, 1.0);
    EXPECT_EQ(yon, 1000.0);
    int w = 0, h = 0, x0 = -1, x1 = -1, y0 = -1, y1 = -1;
    double p1 = 0, p2 = 0;
    env.get_resolution(w, h, p1, p2);
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 512);
    EXPECT_EQ(p1, 1.0);
    EXPECT_EQ(p2, 1.0);
    // The limits are inclusive: 768 columns run from 0 to 767 and 512 rows from 0 to 511.
    env.get_sub_image(x0, x1, y0, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 767);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 511);
    EXPECT_EQ(env.clipping, 1);
    EXPECT_EQ(env.unused_word, 0);
    // The aspect is height over width, about 0.667 here.
    EXPECT_DOUBLE_EQ(env.image_aspect, 512.0 / 768.0);
    // Looking down -x with z up: right is view × up, +y.
    expect_near(env.view_direction, -1, 0, 0);
    expect_near(env.right_direction, 0, 1, 0);
    expect_near(env.true_up_direction, 0, 0, 1);
    EXPECT_EQ(&rndr_modal_environment(), &env);
}

TEST_F(RenderEnvironment, OnlyAChangedViewOrClippingSetsTheChangedFlag) {
    // Cleared by hand, because the two calls below repeat the starting values and must leave the
    // flag as they find it.
    env.changed = 0;
    env.set_view(position(1, 0, 0), position(0, 0, 0), vector(0, 0, 1), 1, 30.0);
    env.set_clipping(1.0, 1000.0);
    EXPECT_EQ(env.changed, 0);
    env.set_view(position(1, 0, 0), position(0, 0, 0), vector(0, 0, 1), 1, 31.0);
    EXPECT_EQ(env.changed, 1);
    // Cleared again, or the flag raised by the view would hide whether the clipping call raises
    // it.
    env.changed = 0;
    env.set_clipping(2.0, 1000.0);
    EXPECT_EQ(env.changed, 1);
}

TEST_F(RenderEnvironment, AnEyeOnTheTargetStandsOneBelowItInY) {
    // Eye and target are 0.00005 apart, which counts as the same point. The effective eye is then
    // the target moved by -1 in y, from (3, 2, 1) to (3, 1, 1), giving a distance of 1 and a view
    // along +y. The getter still returns the eye as it was passed.
    env.set_view(position(3.00005, 2, 1), position(3, 2, 1), vector(0, 0, 1), 1, 30.0);
    position eye, target;
    vector up;
    int projection = 0;
    double field = 0;
    env.get_view(eye, target, up, projection, field);
    expect_near(eye, 3.00005, 2, 1);
    expect_near(env.effective_eye, 3, 1, 1);
    EXPECT_NEAR(env.eye_distance, 1.0, 1e-12);
    expect_near(env.view_direction, 0, 1, 0);
}

TEST_F(RenderEnvironment, AnUpAlongTheViewIsReplaced) {
    // In each row the up vector is parallel to the line of sight, so view × up would be zero and
    // give no right direction. The third has length 2, which shows that the test for parallel does
    // not rely on a unit vector.
    struct row {
        position eye;
        vector up, effective_up;
    } const rows[] = {
        {position(0, 0, 5), vector(0, 0, 1), vector(0, 1, 0)},   // along z: y is up
        {position(5, 0, 0), vector(1, 0, 0), vector(0, 0, 1)},   // along x: z is up
        {position(0, -5, 0), vector(0, 2, 0), vector(0, 0, 1)},  // along y: z is up
    };
    for (row const &r : rows) {
        env.set_view(r.eye, position(0, 0, 0), r.up, 1, 30.0);
        expect_near(env.effective_up, r.effective_up.x(), r.effective_up.y(), r.effective_up.z());
        vector const right = env.right_direction, up = env.true_up_direction, view = env.view_direction;
        // The operator % is the dot product. Together these lines demand a right direction of unit
        // length and three directions at right angles to each other.
        EXPECT_NEAR(right % right, 1.0, 1e-12);
        EXPECT_NEAR(right % view, 0.0, 1e-12);
        EXPECT_NEAR(up % right, 0.0, 1e-12);
        EXPECT_NEAR(up % view, 0.0, 1e-12);
        // Orthogonality alone would also accept an up that points the opposite way, so its sense
        // is checked against the replacement.
        EXPECT_GT(up % r.effective_up, 0.99);
    }
}

TEST_F(RenderEnvironment, TheWindowSpansTheFieldAtTheTarget) {
    // The eye is 4 from the target and the field is 90 degrees, so half the window is 4 · tan 45°
    // = 4. It runs from -4 to 4 both ways and its area is 8 · 8 = 64. The window is square
    // although the image is not.
    env.set_view(position(0, 0, 4), position(0, 0, 0), vector(0, 1, 0), 1, 90.0);
    EXPECT_EQ(env.window, 1);
    EXPECT_NEAR(env.u_from, -4, 1e-9);
    EXPECT_NEAR(env.u_to, 4, 1e-9);
    EXPECT_NEAR(env.v_from, -4, 1e-9);
    EXPECT_NEAR(env.v_to, 4, 1e-9);
    EXPECT_NEAR(env.window_area, 64, 1e-8);
    expect_near(env.right_vector, 4, 0, 0);
    expect_near(env.true_up_vector, 0, 4, 0);
    // No field: the flag drops, the limits stay, the area is 1.
    env.set_view(position(0, 0, 4), position(0, 0, 0), vector(0, 1, 0), 0, 0.0);
    EXPECT_EQ(env.window, 0);
    EXPECT_NEAR(env.u_to, 4, 1e-9);
    EXPECT_EQ(env.window_area, 1.0);
}

TEST_F(RenderEnvironment, ClippingDistancesAreMadeSound) {
    // Fixes the eye distance at 2, which the third row depends on: its yon becomes 3 + 2 · 2 = 7.
    env.set_view(position(2, 0, 0), position(0, 0, 0), vector(0, 0, 1), 1, 30.0);
    struct row {
        double hither, yon;
        int flag;
        double stored_hither, stored_yon;
    } const rows[] = {
        {0, 0, 0, 0, 0},       // nothing asked: no clipping
        {-2, 50, 1, 0, 50},    // a hither behind the eye becomes 0
        {3, 1, 1, 3, 7},       // a yon before the hither: hither + twice the eye distance
        {-1, -1, 0, -1, -1},   // neither positive: stored as given
    };
    for (row const &r : rows) {
        // The stored distances are the corrected ones, and the getter returns those. The flag is 1
        // as soon as one of the two is positive.
        env.set_clipping(r.hither, r.yon);
        double h = 0, y = 0;
        env.get_clipping(h, y);
        EXPECT_EQ(env.clipping, r.flag) << r.hither << " " << r.yon;
        EXPECT_EQ(h, r.stored_hither) << r.hither << " " << r.yon;
        EXPECT_EQ(y, r.stored_yon) << r.hither << " " << r.yon;
    }
}

TEST_F(RenderEnvironment, TheSubImageIsOrderedAndClamped) {
    // The x limits are put in order as -4 to 900 and then clamped to 0 to 767. The y limits 30 and
    // 20 are merely swapped.
    env.set_sub_image(900, -4, 30, 20);
    EXPECT_EQ(env.x_from, 0);
    EXPECT_EQ(env.x_to, 767);
    EXPECT_EQ(env.y_from, 20);
    EXPECT_EQ(env.y_to, 30);
    EXPECT_EQ(env.sub_width, 768);
    // Both ends count, so rows 20 to 30 make 11, and half of that is 5.5 and not a whole number.
    EXPECT_EQ(env.sub_height, 11);
    EXPECT_EQ(env.half_sub_width, 384.0);
    EXPECT_EQ(env.half_sub_height, 5.5);
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    env.get_sub_image(x0, x1, y0, y1);
    // The getter gives back the limits as they were passed, neither ordered nor clamped.
    EXPECT_EQ(x0, 900);
    EXPECT_EQ(x1, -4);
    EXPECT_EQ(y0, 30);
    EXPECT_EQ(y1, 20);
    // A new resolution takes the whole image; the aspect is the one made at the start.
    env.set_resolution(100, 300, 2.0, 1.0);
    EXPECT_EQ(env.x_to, 99);
    EXPECT_EQ(env.y_to, 299);
    EXPECT_EQ(env.sub_width, 100);
    EXPECT_DOUBLE_EQ(env.image_aspect, 512.0 / 768.0);
}

// A box needs a real body, so this fixture starts the modeller and rendering as well as saving the
// environment.
class ClippingPlanes : public ModellerTest {
protected:
    RNDR_ENVIRONMENT saved = rndr_modal_environment();
    RNDR_ENVIRONMENT &env = rndr_modal_environment();
    obri_test::block_body block;
    void SetUp() override {
        ModellerTest::SetUp();
        ASSERT_TRUE(initialize_rendering());
    }
    void TearDown() override {
        // A test may have made no body, or have deleted its own and set the pointer to null.
        if (block.body) {
            EXPECT_TRUE(api_del_entity(block.body).ok());
        }
        env = saved;
        EXPECT_TRUE(terminate_rendering());
        ModellerTest::TearDown();
    }
    void make(position low, position high) {
        entity_test::operation([&] { block = obri_test::make_block_body(low, high); });
    }
    // Fits the clipping to the current block and reads it back. The view must be set before, as
    // the distances are measured along it. If the fit fails, the assertion leaves this function
    // and near and far keep the caller's values.
    void fit(double &near, double &far) {
        ENTITY_LIST list;
        list.add(block.body);
        outcome const r = set_clipping_planes(list);
        ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
        env.get_clipping(near, far);
    }
};

TEST_F(ClippingPlanes, TheDistancesSpanTheBoxAlongTheViewWithAMargin) {
    // The eye is at x = 20 looking down -x. The box from -2 to 2 lies at depths 18 to 22, and its
    // margin of 0.004 gives 17.996 and 22.004. The box from 0 to 0.1 lies at 19.9 to 20, and with
    // the raised margin of 0.001 gives 19.899 and 20.001.
    struct row {
        double low, high, near, far;
    } const rows[] = {
        {-2, 2, 17.996, 22.004},      // margin 0.001 of the depth 4
        {0, 0.1, 19.899, 20.001},     // a margin of 0.0001 is raised to 0.001
    };
    for (row const &r : rows) {
        make(position(r.low, r.low, r.low), position(r.high, r.high, r.high));
        ASSERT_TRUE(api_rh_set_view(position(20, 0, 0), position(0, 0, 0), vector(0, 0, 1), Projection_Type(1), 30)
                        .ok());
        double near = 0, far = 0;
        fit(near, far);
        EXPECT_NEAR(near, r.near, 1e-6) << r.high;
        EXPECT_NEAR(far, r.far, 1e-6) << r.high;
        EXPECT_TRUE(api_del_entity(block.body).ok());
        // Deleted above, so the pointer is cleared; otherwise TearDown would delete the last body
        // a second time.
        block.body = nullptr;
    }
}

TEST_F(ClippingPlanes, AFailingBoxQueryIsTheOutcome) {
    // An empty list has no box, and the error of that query is passed on as it is.
    ENTITY_LIST none;
    outcome const r = set_clipping_planes(none);
    EXPECT_FALSE(r.ok());
    EXPECT_STREQ(find_err_ident(r.error_number()), "NOT_VALID_ENTITY");
    double near = 0, far = 0;
    env.get_clipping(near, far);
    // The failure comes before anything is stored, so the distances are still the starting ones.
    EXPECT_EQ(near, 1.0);
    EXPECT_EQ(far, 1000.0);
}

// The eye as passed sits on the target: the view looks along the effective eye's direction,
// +y, rather than dividing by a zero distance.
TEST_F(ClippingPlanes, AnEyeOnTheTargetLooksFromTheEffectiveEye) {
    make(position(-1, -1, -1), position(1, 1, 1));
    ASSERT_TRUE(api_rh_set_view(position(0, 0, 0), position(0, 0, 0), vector(0, 0, 1), Projection_Type(1), 30).ok());
    double near = 0, far = 0;
    fit(near, far);
    // From (0, -1, 0) along +y the box lies from 0 to 2: near -0.002 is stored as 0.
    EXPECT_EQ(env.clipping, 1);
    // Compared exactly, because the negative distance is replaced by 0 when it is stored and no
    // rounding is left in it.
    EXPECT_EQ(near, 0.0);
    EXPECT_NEAR(far, 2.002, 1e-9);
}

}  // namespace
