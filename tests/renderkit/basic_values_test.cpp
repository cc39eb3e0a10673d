/*
 * Checks the plain values (colours, reflectance factors, light, background and foreground
 * settings) that the renderer derives from its shader components. For materials, a state is
 * created, a shader is chosen, its arguments are set, and the values are then read straight from
 * the PdbMaterial behind the state pointer. Lights, backgrounds and foregrounds have their values
 * extracted into a structure the caller supplies. Rendering is started and stopped around each
 * test.
 */
#include "renderkit/entities/basic_values.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>

#include "renderkit/intrface/render_start.h"
#include "tests/support/test_helpers.h"

namespace {

class BasicValues : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initialize_rendering()); }
    void TearDown() override { EXPECT_TRUE(terminate_rendering()); }
};

// The value is taken by copy so that a literal can be passed, and its address is handed on. A
// failed ASSERT leaves only this helper, so the calling test carries on.
void set(void *state, Shader_Type kind, char const *arg, Render_Arg value) {
    ASSERT_EQ(pi_set_husk_shader_argument(state, kind, arg, &value), 1) << arg;
}

struct rgb {
    double r, g, b;
};

// A colour component with its arguments set, and the representative colour it gives.
struct colour_case {
    char const *shader;
    // Runs after the shader is chosen, since the arguments belong to the chosen component. An
    // empty function leaves the shader's defaults in place.
    std::function<void(void *)> setup;
    rgb expected;
};

// A negative component becomes 0 but one above 1 is kept, as the plain case shows with 2. Chrome
// blends the base colour towards white: at mix 0.5, 0.2 gives 0.5 * 0.2 + 0.5 * 1 = 0.6, and a mix
// of 3.0 acts as 1, giving the base colour itself. Wood takes 0.3 of the light colour and 0.7 of
// the dark.
colour_case const colour_cases[] = {
    {"plain", [](void *) {}, {1, 1, 1}},
    {"plain", [](void *s) { set(s, COLOR_SHADER, "color", Render_Color(-0.5, 2, 0.5)); }, {0, 2, 0.5}},
    {"chrome",
     [](void *s) {
         set(s, COLOR_SHADER, "base color", Render_Color(0.2, 0.4, 0.6));
         set(s, COLOR_SHADER, "mix", 0.5);
     },
     {0.6, 0.7, 0.8}},
    {"chrome",
     [](void *s) {
         set(s, COLOR_SHADER, "base color", Render_Color(0.2, 0.4, 0.6));
         set(s, COLOR_SHADER, "mix", 3.0);
     },
     {0.2, 0.4, 0.6}},
    {"simple wood",
     [](void *s) {
         set(s, COLOR_SHADER, "light wood color", Render_Color(1, 0, 0));
         set(s, COLOR_SHADER, "dark wood color", Render_Color(0, 0, 1));
     },
     {0.3, 0, 0.7}},
    {"solid clouds", [](void *) {}, {0.25, 0.25, 1}},
    {"wrapped checker", [](void *) {}, {0.5, 0.5, 0.5}},
    {"wrapped brick", [](void *) {}, {1, 0.58, 0.19}},
    {"blue marble", [](void *) {}, {0.5, 0.5, 0.7}},
    {"wrapped image", [](void *) {}, {0, 0, 0}},
};

TEST_F(BasicValues, TheRepresentativeColourOfEachColourShader) {
    for (colour_case const &k : colour_cases) {
        SCOPED_TRACE(k.shader);
        void *state = pi_create_state();
        ASSERT_GE(pi_set_component(state, COLOR_SHADER, k.shader), 0);
        k.setup(state);
        // Nothing is called between setting the arguments and reading the fields, so the values
        // have to be up to date as soon as a setter returns.
        auto const *m = static_cast<PdbMaterial *>(state);
        EXPECT_NEAR(m->color_rgb[0], k.expected.r, 1e-15);
        EXPECT_NEAR(m->color_rgb[1], k.expected.g, 1e-15);
        EXPECT_NEAR(m->color_rgb[2], k.expected.b, 1e-15);
        pi_delete_state(state);
    }
}

// A reflectance component, and its seven values.
struct reflect_case {
    char const *shader;
    std::function<void(void *)> setup;
    double ambient, diffuse, specular, exponent;
    rgb specular_colour;
    int constant;
};

// Has to stand above the table that uses it, because objects in one file are initialised in order
// of definition. It comes to about 1.44, so the specular colour is not cut at 1.
double const conductor_red = pow(1 - 0.13764, 3.5) + 0.225 * 3.75633;

// The plastic exponents fit 1 / (3 * roughness + 0.001): a roughness of 0.1 gives 1 / 0.301, about
// 3.32. A roughness of -1 makes the denominator -2.999, and the exponent is then held at 0.001. A
// negative ambient factor becomes 0, as the last case shows.
reflect_case const reflect_cases[] = {
    {"phong", [](void *) {}, 1, 0.75, 0.5, 10, {1, 1, 1}, 0},
    {"plastic", [](void *) {}, 1, 0.75, 0.5, 1 / 0.301, {1, 1, 1}, 0},
    {"plastic", [](void *s) { set(s, REFLECTANCE_SHADER, "roughness", -1.0); }, 1, 0.75, 0.5, 0.001, {1, 1, 1}, 0},
    // A roughness that makes the denominator 0 gives the smallest exponent, not a division.
    {"plastic", [](void *s) { set(s, REFLECTANCE_SHADER, "roughness", -0.001 / 3); }, 1, 0.75, 0.5, 0.001,
     {1, 1, 1}, 0},
    {"conductor", [](void *) {}, 0.1, 0.1, 0.8, 1 / 0.301,
     {conductor_red, pow(1 - 0.128079, 3.5) + 0.225 * 4.37743, pow(1 - 0.156556, 3.5) + 0.225 * 2.3437}, 0},
    {"constant", [](void *) {}, 1, 0, 0, 0, {0, 0, 0}, 1},
    {"matte", [](void *) {}, 1, 1, 0, 0, {0, 0, 0}, 0},
    {"metal", [](void *) {}, 1, 0, 1, 0, {1, 1, 1}, 0},
    {"glass", [](void *) {}, 0, 0, 0.5, 1 / 0.301, {1, 1, 1}, 0},
    {"matte", [](void *s) { set(s, REFLECTANCE_SHADER, "ambient factor", -2.0); }, 0, 1, 0, 0, {0, 0, 0}, 0},
};

TEST_F(BasicValues, TheReflectanceValuesOfEachReflectanceShader) {
    for (reflect_case const &k : reflect_cases) {
        SCOPED_TRACE(k.shader);
        void *state = pi_create_state();
        ASSERT_GE(pi_set_component(state, REFLECTANCE_SHADER, k.shader), 0);
        k.setup(state);
        auto const *m = static_cast<PdbMaterial *>(state);
        EXPECT_NEAR(m->ambient, k.ambient, 1e-15);
        EXPECT_NEAR(m->diffuse, k.diffuse, 1e-15);
        EXPECT_NEAR(m->specular, k.specular, 1e-15);
        // The exponent is a quotient and reaches 10, where neighbouring doubles lie further apart
        // than 1e-15, so it gets a wider tolerance than the factors.
        EXPECT_NEAR(m->exponent, k.exponent, 1e-12);
        EXPECT_NEAR(m->specular_rgb[0], k.specular_colour.r, 1e-15);
        EXPECT_NEAR(m->specular_rgb[1], k.specular_colour.g, 1e-15);
        EXPECT_NEAR(m->specular_rgb[2], k.specular_colour.b, 1e-15);
        EXPECT_EQ(m->constant_shading, k.constant);
        pi_delete_state(state);
    }
}

// Values out of range are limited: a cone angle of 200 becomes 180, a delta angle of 150 becomes
// 90 and a red of -1 becomes 0. Arguments that were not set come out as the component's defaults.
TEST_F(BasicValues, LightsBackgroundsAndForegroundsIntoTheirStructures) {
    void *spot = pi_create_light("spot");
    set(spot, LIGHT_SHADER, "cone angle", 200.0);
    set(spot, LIGHT_SHADER, "cone delta angle", 150.0);
    set(spot, LIGHT_SHADER, "color", Render_Color(-1, 0.5, 1));
    // Zeroed first, so a non-zero value checked below must have been written by the extraction.
    PdbLight light{};
    pi_extract_br_light(static_cast<PdbComponent *>(spot), &light);
    EXPECT_EQ(light.index, 4);
    EXPECT_EQ(light.cone_angle, 180.0);
    EXPECT_EQ(light.cone_delta_angle, 90.0);
    EXPECT_EQ(light.beam_distribution, 2.0);
    EXPECT_EQ(light.color[0], 0.0);
    EXPECT_EQ(light.location[2], 1.0);
    void *distant = pi_create_light("distant");
    double const from[3] = {1, 2, 3};
    set(distant, LIGHT_SHADER, "location", from);
    PdbLight d{};
    // A marker no light would give. Finding it unchanged afterwards shows that extraction writes
    // only the fields the kind of light has.
    d.cone_angle = -7;
    pi_extract_br_light(static_cast<PdbComponent *>(distant), &d);
    EXPECT_EQ(d.index, 1);
    EXPECT_EQ(d.location[1], 2.0);
    EXPECT_EQ(d.target[2], 0.0);
    EXPECT_EQ(d.cone_angle, -7);  // not the distant light's
    void *clouds = pi_create_background("clouds");
    PdbBackground b{};
    pi_extract_br_background(static_cast<PdbComponent *>(clouds), &b);
    EXPECT_NEAR(b.color[0], 0.8, 1e-15);
    EXPECT_NEAR(b.color[1], 0.8, 1e-15);
    EXPECT_NEAR(b.color[2], 1.0, 1e-15);
    void *cue = pi_create_foreground("depth cue");
    set(cue, FOREGROUND_SHADER, "far", 50.0);
    PdbForeground f{};
    // Another marker: the depth cue fills in its far distance and has to leave this field alone.
    f.distance = 3;
    pi_extract_br_foreground(static_cast<PdbComponent *>(cue), &f);
    EXPECT_EQ(f.index, 1);
    EXPECT_EQ(f.far_distance, 50.0);
    EXPECT_EQ(f.distance, 3.0);
    pi_delete_light(spot);
    pi_delete_light(distant);
    pi_delete_background(clouds);
    pi_delete_foreground(cue);
}

// Neither setter stores anything: each prints one line, and a null light is accepted. The material
// still has its starting exponent of 10 and white colour, not the 3.0 and 0.1 passed in.
TEST_F(BasicValues, TheStandardSettersOnlySaySo) {
    void *state = pi_create_state();
    auto const *m = static_cast<PdbMaterial *>(state);
    float colour[3] = {0.1f, 0.2f, 0.3f};
    testing::internal::CaptureStdout();
    pi_set_standard_state(state, colour, 0.5f, 0.5f, 0.5f, 3.0f);
    pi_set_standard_light(nullptr, 1.0f, colour, colour);
    // Ends the capture as well as returning the text, so it comes before the checks. The
    // comparison is with the whole output, which also fixes the order of the two lines.
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "STD!  called pi_set_standard_state\nSTD!  called pi_set_standard_light\n");
    EXPECT_EQ(m->exponent, 10.0);
    EXPECT_EQ(m->color_rgb[0], 1.0);
    pi_delete_state(state);
}

}  // namespace
