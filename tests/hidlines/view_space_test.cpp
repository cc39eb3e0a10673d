// The view space: the frame, the projections, the direction to the eye, the displacement and
// the refused camera.

#include <string>

#include "tests/hidlines/view_model_fixture.h"

namespace hidlines_test {
namespace {

using ViewSpace = ViewModelTest;

// Compares component by component; a tol of 0.0 demands exact equality, and what labels the
// failing check.
void expect_vec(vector const &a, vector const &b, double tol, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// Divides by the length without a check, so v must not be the zero vector.
vector unit(vector const &v) { return v / v.len(); }

TEST_F(ViewSpace, TheFrameFollowsTheEye) {
    // At factor 1 a perturbed projection adds this vector to the unit direction to the eye before
    // normalising; at factor 0 it has no effect.
    vector const tilt(0.0001268041397, -0.0001359132486, 0.0001947250278);
    struct frame_case {
        char const *name;
        position eye;
        double factor;
        int perturb;
        vector w;  // expected; u and v follow from the up rule
    } const cases[] = {
        {"along z: up falls back to y", position(0, 0, 10), 0, 1, vector(0, 0, 1)},
        {"along x: z stays up", position(10, 0, 0), 0, 1, vector(1, 0, 0)},
        {"a general eye", position(3, -4, 5), 0, 1, unit(vector(3, -4, 5))},
        {"factor 0: perturbed or not, the same", position(3, -4, 5), 0, 0, unit(vector(3, -4, 5))},
        {"factor 1 tilts w", position(0, 0, 10), 1, 1, unit(vector(0, 0, 1) + tilt)},
        {"factor 1 unperturbed", position(0, 0, 10), 1, 0, vector(0, 0, 1)},
        {"factor 1 along x", position(10, 0, 0), 1, 1, unit(vector(1, 0, 0) + tilt)},
    };
    // The displacement and the camera must be set before set_new_projection, which builds the
    // frame from both.
    for (frame_case const &k : cases) {
        SCOPED_TRACE(k.name);
        set_displacement_quietly(k.factor);
        put_view_parameters(k.eye, position(0, 0, 0), 0);
        ASSERT_TRUE(set_new_projection(k.perturb));
        vector const u = view_frame().row(0), v = view_frame().row(1), w = view_frame().row(2);
        expect_vec(w, k.w, 1e-15, "w");
        // The up rule: z is up unless z * w (the cross product) is shorter than resabs, when y
        // takes over. For the eye (0, 0, 10) untilted, z * w is zero, so u = y * z = x. The tilt
        // makes that length about 1.9e-4, so z stays up as long as resabs is smaller.
        vector const up = (vector(0, 0, 1) * k.w).len_sq() < resabs * resabs ? vector(0, 1, 0) : vector(0, 0, 1);
        expect_vec(u, unit(up * k.w), 1e-15, "u");
        expect_vec(u * v, w, 1e-15, "u x v = w");
        EXPECT_NEAR(u % w, 0.0, 1e-15);
        // The direction to the eye is never perturbed.
        expect_vec(direction_to_the_eye(position(7, 8, 9)), unit(k.eye - position(0, 0, 0)), 0.0, "to the eye");
        // Coordinates relative to the target, depth towards the eye.
        position const q = position_in_view_space(position(1, 2, 3));
        // The target is the origin, so view coordinates are plain dot products (%) with the rows
        // of the frame.
        EXPECT_DOUBLE_EQ(q.x(), u % vector(1, 2, 3));
        EXPECT_DOUBLE_EQ(q.z(), w % vector(1, 2, 3));
        double depth = 0;
        // The same x and y come back as the plane position, and the depth through the reference
        // argument; the comparisons are exact.
        par_pos const xy = par_pos_on_projection_plane(position(1, 2, 3), depth);
        EXPECT_EQ(xy.u, q.x());
        EXPECT_EQ(xy.v, q.y());
        EXPECT_EQ(depth, q.z());
    }
    // The last case left the factor at 1; without this reset the frame would be tilted and the
    // exact values below would fail.
    set_displacement_quietly(0);
    look_from(position(0, 0, 10));
    position const same = position_in_view_space(position(1, 2, 3));
    EXPECT_EQ(same.x(), 1.0);
    EXPECT_EQ(same.y(), 2.0);
    EXPECT_EQ(same.z(), 3.0);
    // From +x the frame is u = y, v = z, w = x, so (1, 2, 3) becomes (2, 3, 1).
    look_from(position(10, 0, 0));
    position const side = position_in_view_space(position(1, 2, 3));
    EXPECT_NEAR(side.x(), 2.0, 1e-15);
    EXPECT_NEAR(side.y(), 3.0, 1e-15);
    EXPECT_NEAR(side.z(), 1.0, 1e-15);
}

TEST_F(ViewSpace, TheCentralProjectionScalesXAndYOnly) {
    look_from(position(0, 0, 10), 1);
    EXPECT_EQ(eye_distance(), 10.0);
    // The scale is d / (d - z) with d = 10: z = 5 gives 10 / 5 = 2 and z = -10 gives 10 / 20 =
    // 0.5. At the eye, behind it or closer than resabs, the divisor is held at resabs.
    struct central_case {
        position p;
        double scale;
    } const cases[] = {
        {position(1, 2, 0), 1.0},
        {position(1, 2, 5), 2.0},
        {position(1, 2, -10), 0.5},
        {position(1, 2, 10), 10 / resabs},
        {position(1, 2, 12), 10 / resabs},
        {position(1, 2, 10 - resabs / 2), 10 / resabs},
    };
    for (central_case const &k : cases) {
        SCOPED_TRACE(k.p.z());
        position const q = position_in_view_space(k.p);
        EXPECT_DOUBLE_EQ(q.x(), k.scale * k.p.x());
        EXPECT_DOUBLE_EQ(q.y(), k.scale * k.p.y());
        EXPECT_EQ(q.z(), k.p.z());
    }
    // In perspective the direction depends on the point: from (10, 0, 10) to the eye at (0, 0, 10)
    // it is -x.
    expect_vec(direction_to_the_eye(position(10, 0, 10)), vector(-1, 0, 0), 1e-15, "towards the eye point");
}

TEST_F(ViewSpace, SettingTheDisplacementIsWrittenAtEveryLevel) {
    for (uint32_t level : {0u, 30u}) {
        SCOPED_TRACE(level);
        phl_viewspac_module_header.level = level;
        captured_file debug;
        FILE *previous = get_debug_file_ptr();
        set_debug_file_ptr(debug.fp());
        EXPECT_EQ(set_displacement(0.5), 1);
        // Put back before debug goes out of scope at the end of the pass, so no later output is
        // directed to it.
        set_debug_file_ptr(previous);
        phl_viewspac_module_header.level = 0;
        EXPECT_EQ(debug.text(), "dialog is setting the displacement factor to: 0.500000 \n");
        EXPECT_EQ(get_displacement(), 0.5);
    }
}

TEST_F(ViewSpace, AnEyeAtTheTargetIsRefused) {
    look_from(position(0, 0, 10));
    matrix const before = view_frame();
    // Half of resabs apart is refused, yet the camera is stored all the same, as
    // get_view_parameters shows below; only the frame keeps its old value.
    EXPECT_EQ(put_view_parameters(position(1, 1, 1), position(1, 1, 1 + resabs / 2), 0), 0);
    EXPECT_EQ(view_parameters_usable(), 0);
    EXPECT_EQ(set_new_projection(1), 0);
    for (int i = 0; i < 3; ++i)
        expect_vec(view_frame().row(i), before.row(i), 0.0, "the frame stays");
    position eye, target;
    // Starts at 1 so that reading 0 proves the refused call's value was stored.
    int perspective = 1;
    get_view_parameters(eye, target, perspective);
    EXPECT_EQ(eye.z(), 1.0);
    EXPECT_EQ(perspective, 0);
    // Twice resabs apart is accepted, and the projection can be built again.
    EXPECT_EQ(put_view_parameters(position(1, 1, 1), position(1, 1, 1 + 2 * resabs), 1), 1);
    EXPECT_EQ(view_parameters_usable(), 1);
    EXPECT_EQ(set_new_projection(1), 1);
}

int refusing_engine_ran = 0;
int camera_watching_engine(ENTITY_LIST const &, position const &eye, position const &target, int perspective,
                           ENTITY_LIST &) {
    ++refusing_engine_ran;
    // The && skips the projection when the camera is refused, so the engine answers 0.
    return put_view_parameters(eye, target, perspective) && set_new_projection(1);
}

TEST_F(ViewSpace, AComputationWithTheEyeAtTheTargetFails) {
    refusing_engine_ran = 0;
    delete phl_temp_allocator;
    phl_temp_allocator = nullptr;
    set_phl_engine(camera_watching_engine);
    ENTITY_LIST entities;
    ENTITY_LIST *results = nullptr;
    outcome const o = Compute_Hidden_Lines(entities, position(2, 2, 2), position(2, 2, 2), 0, results);
    // One run shows that the failure comes from the engine's answer and not from a check ahead of
    // it.
    EXPECT_EQ(refusing_engine_ran, 1);
    EXPECT_EQ(o.error_number(), PHL_COMPUTE_FAILED);
    delete results;
    phl_temp_allocator = new temp_allocator;
}

}  // namespace
}  // namespace hidlines_test
