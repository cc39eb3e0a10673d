/*
 * Pins down the built-in shader tables to their default values and then works on them through the
 * library's calls. The first test prints each description in a small notation and compares it with
 * a list; the next three make instances, exchange their components and set their arguments,
 * checking that copies and held texts are independent. The last test adds shaders through open,
 * describe and close callbacks that all serve one global struct, which the test refills before
 * each case. Additions go behind the built-in shaders, so the built-in indexes stay fixed while
 * the totals may grow.
 */
#include "renderkit/entities/shader_database.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "renderkit/entities/basic_values.h"
#include "renderkit/entities/rh_ent_errmod.h"
#include "renderkit/intrface/render_start.h"

namespace {

// Every built-in shader: kind, index, name, and its arguments as "name" type default.
struct listed_shader {
    // A Shader_Type value kept as a plain int and cast where it is used.
    int kind;
    // The place in the table of that kind, counted from 0. It is also what pi_set_component
    // returns: 12 for the colour shader "wrapped grid".
    int index;
    char const *name;
    // In the order of the description, joined by "; ", or the word "none" for a shader without
    // arguments.
    char const *args;
};

// Numbers are written as %g prints them, with up to six significant digits and no trailing zeros,
// so 1.0 stands as 1. A default that differed only after the sixth digit would still match its
// row.
listed_shader const listed[] = {
    {7, 0, "base", "none"},
    {7, 1, "blue marble", "\"scale\" real 1; \"detail\" integer 3"},
    {7, 2, "chrome", "\"base color\" colour (1, 1, 1); \"vector\" vector (0, 1, 0.5); \"mix\" real 0.5"},
    {7, 3, "cubes", "\"size\" real 1; \"odd color\" colour (1, 1, 1); \"even color\" colour (0, 0, 0)"},
    {7, 4, "plain", "\"color\" colour (1, 1, 1)"},
    {7, 5, "marble", "\"scale\" real 1; \"detail\" integer 4; \"ground color\" colour (1, 0.75, 0.85); \"vein color\" colour (0.775, 0.63, 0.875); \"vein contrast\" real 0.1; \"grain\" real 0.1; \"grain scale\" real 0.1"},
    {7, 6, "simple wood", "\"scale\" real 1; \"light wood color\" colour (1, 0.965, 0.8); \"dark wood color\" colour (0.98, 0.85, 0.53); \"point on axis\" vector (0, 0, 0); \"axis direction\" vector (1, 0, 0); \"noise\" real 0.5"},
    {7, 7, "solid clouds", "\"scale\" real 1; \"background color\" colour (0, 0, 1); \"clouds color\" colour (1, 1, 1); \"detail\" integer 2"},
    {7, 8, "solid polka", "\"scale\" real 1; \"separation\" real 1; \"radius\" real 0.4; \"edge softness\" real 0.1; \"background color\" colour (1, 1, 1); \"spot color\" colour (1, 0, 0)"},
    {7, 9, "wrapped brick", "\"scale\" real 1; \"brick width\" real 1; \"brick height\" real 0.5; \"mortar size\" real 0.1; \"brick color\" colour (1, 0.58, 0.19); \"mortar color\" colour (0.58, 0.58, 0.58)"},
    {7, 10, "wrapped checker", "\"size\" real 1; \"odd color\" colour (1, 1, 1); \"even color\" colour (0, 0, 0)"},
    {7, 11, "wrapped diagonal", "\"size\" real 1; \"width\" real 0.2; \"background color\" colour (1, 1, 1); \"stripe color\" colour (1, 0, 0); \"fuzz\" real 0.1"},
    {7, 12, "wrapped grid", "\"scale\" real 1; \"width\" real 0.8; \"height\" real 0.8; \"grid size\" real 0.2; \"grid color\" colour (1, 0, 0); \"background color\" colour (1, 1, 1)"},
    {7, 13, "wrapped image", "\"file name\" string \"None\""},
    {7, 14, "wrapped polka", "\"scale\" real 1; \"separation\" real 1; \"radius\" real 0.4; \"edge softness\" real 0.1; \"background color\" colour (1, 1, 1); \"spot color\" colour (1, 0, 0)"},
    {7, 15, "wrapped s stripe", "\"size\" real 1; \"width\" real 0.2; \"background color\" colour (1, 1, 1); \"stripe color\" colour (1, 0, 0); \"fuzz\" real 0.1"},
    {7, 16, "wrapped t stripe", "\"size\" real 1; \"width\" real 0.2; \"background color\" colour (1, 1, 1); \"stripe color\" colour (1, 0, 0); \"fuzz\" real 0.1"},
    {7, 17, "wrapped textured brick", "\"scale\" real 1; \"brick width\" real 1; \"brick height\" real 0.5; \"mortar size\" real 0.1; \"brick color 1\" colour (0.5, 0.1, 0); \"brick color 2\" colour (0.7, 0.2, 0); \"mortar color\" colour (0.3, 0.3, 0.3); \"rough scale\" real 1; \"rough amplitude\" real 1"},
    {5, 0, "chrome 2D", "\"ambient factor\" real 1; \"diffuse factor\" real 0.5; \"specular factor\" real 0.5; \"chrome factor\" real 0.3; \"roughness\" real 0.1"},
    {5, 1, "conductor", "\"ambient factor\" real 0.1; \"diffuse factor\" real 0.1; \"specular factor\" real 0.8; \"mirror factor\" real 0.8; \"roughness\" real 0.1; \"refraction red\" real 0.13764; \"refraction green\" real 0.128079; \"refraction blue\" real 0.156556; \"absorption red\" real 3.75633; \"absorption green\" real 4.37743; \"absorption blue\" real 2.3437"},
    {5, 2, "constant", "none"},
    {5, 3, "dielectric", "\"ambient factor\" real 0; \"diffuse factor\" real 0; \"specular factor\" real 0.9; \"transmission factor\" real 0.9; \"mirror factor\" real 0.9; \"roughness\" real 0.1; \"refraction\" real 1.59144"},
    {5, 4, "environment", "\"ambient factor\" real 1; \"diffuse factor\" real 0.5; \"specular factor\" real 0.5; \"environment factor\" real 0.3; \"roughness\" real 0.1; \"angle scale\" real 1"},
    {5, 5, "glass", "\"specular factor\" real 0.5; \"transmission factor\" real 0.9; \"mirror factor\" real 0.1; \"roughness\" real 0.1; \"refraction\" real 1.59144"},
    {5, 6, "matte", "\"ambient factor\" real 1; \"diffuse factor\" real 1"},
    {5, 7, "metal", "\"ambient factor\" real 1; \"specular factor\" real 1; \"roughness\" real 0.25"},
    {5, 8, "mirror", "\"ambient factor\" real 0.1; \"diffuse factor\" real 0.1; \"specular factor\" real 0.8; \"mirror factor\" real 0.8; \"roughness\" real 0.0625"},
    {5, 9, "phong", "\"ambient factor\" real 1; \"diffuse factor\" real 0.75; \"specular factor\" real 0.5; \"exponent\" real 10; \"specular color\" colour (1, 1, 1)"},
    {5, 10, "plastic", "\"ambient factor\" real 1; \"diffuse factor\" real 0.75; \"specular factor\" real 0.5; \"roughness\" real 0.1; \"specular color\" colour (1, 1, 1)"},
    {8, 0, "base", "none"},
    {8, 1, "eroded", "\"scale\" real 1; \"coverage\" real 0.5; \"fuzz\" real 0.1"},
    {8, 2, "none", "none"},
    {8, 3, "plain", "\"color\" colour (1, 1, 1)"},
    {8, 4, "wrapped grid", "\"scale\" real 1; \"width\" real 0.8; \"height\" real 0.8; \"grid size\" real 0.2; \"transparency\" real 0"},
    {8, 5, "wrapped image", "\"file name\" string \"None\""},
    {6, 0, "casting", "\"scale\" real 1; \"casting amplitude\" real 0.05; \"dented amplitude\" real 0.5; \"dented scale\" real 1; \"dented threshold\" real 0.8; \"detail\" integer 2"},
    {6, 1, "none", "none"},
    {6, 2, "rough", "\"scale\" real 1; \"amplitude\" real 0.1; \"detail\" integer 3; \"sharpness\" integer 1"},
    {6, 3, "wrapped bump map", "\"file name\" string \"\"; \"scale\" real 1; \"amplitude\" real 0.1"},
    {6, 4, "wrapped dimple", "\"scale\" real 1; \"separation\" real 1; \"radius\" real 0.5; \"centre depth\" real 0.25; \"blend\" real 0.1"},
    {6, 5, "wrapped knurl", "\"scale\" real 1; \"blend\" real 0.1; \"amplitude\" real 1"},
    {6, 6, "wrapped rough", "\"scale\" real 1; \"amplitude\" real 0.1; \"detail\" integer 3; \"sharpness\" integer 1"},
    {6, 7, "wrapped tread plate", "\"scale\" real 1; \"radius\" real 0.4; \"amplitude\" real 0.1; \"blend\" real 0.2"},
    {3, 0, "ambient", "\"intensity\" real 1; \"color\" colour (1, 1, 1)"},
    {3, 1, "distant", "\"intensity\" real 1; \"color\" colour (1, 1, 1); \"location\" vector (0, 0, 1); \"to\" vector (0, 0, 0); \"shadows\" on/off 0; \"shadow resolution\" integer 256; \"shadow quality\" integer 4; \"shadow softness\" real 1"},
    {3, 2, "eye", "\"intensity\" real 1; \"color\" colour (1, 1, 1)"},
    {3, 3, "point", "\"intensity\" real 1; \"color\" colour (1, 1, 1); \"location\" vector (0, 0, 1); \"fall off\" fall-off 0; \"shadows\" on/off 0; \"shadow resolution\" integer 256; \"shadow quality\" integer 4; \"shadow softness\" real 1"},
    {3, 4, "spot", "\"intensity\" real 1; \"color\" colour (1, 1, 1); \"location\" vector (0, 0, 1); \"to\" vector (0, 0, 0); \"fall off\" fall-off 0; \"cone angle\" real 60; \"cone delta angle\" real 5; \"beam distribution\" real 2; \"shadows\" on/off 0; \"shadow resolution\" integer 256; \"shadow quality\" integer 4; \"shadow softness\" real 1"},
    {0, 0, "clouds", "\"scale\" real 1; \"background color\" colour (0, 0, 1); \"clouds color\" colour (1, 1, 1); \"detail\" integer 2"},
    {0, 1, "graduated", "\"top color\" colour (0, 0, 0); \"bottom color\" colour (1, 1, 1)"},
    {0, 2, "none", "none"},
    {0, 3, "plain", "\"color\" colour (0, 0, 0)"},
    {0, 4, "image", "\"file name\" string \"None\""},
    {1, 0, "none", "none"},
    {1, 1, "depth cue", "\"near\" real 0; \"far\" real 1000; \"background color\" colour (0, 0, 0)"},
    {1, 2, "fog", "\"distance\" real 1000; \"fog color\" colour (1, 1, 1)"},
    {2, 0, "arbitrary plane", "\"scale\" real 1; \"aspect ratio\" real 1; \"origin\" vector (0, 0, 0); \"normal vector\" vector (0, 0, 1); \"up vector\" vector (0, 1, 0)"},
    {2, 1, "auto axis", "\"scale\" real 1"},
    {2, 2, "cylindrical", "\"scale around axis\" real 1; \"scale along axis\" real 1; \"centre point\" vector (0, 0, 0); \"axis direction\" vector (0, 0, 1); \"origin\" vector (0, 1, 0)"},
    {2, 3, "spherical", "\"latitude scale\" real 1; \"longitude scale\" real 1; \"centre point\" vector (0, 0, 0); \"origin\" vector (1, 0, 0); \"axis direction\" vector (0, 0, 1)"},
    {2, 4, "uv", "\"u scale\" real 1; \"v scale\" real 1"},
    {2, 5, "x plane", "\"scale\" real 1"},
    {2, 6, "y plane", "\"scale\" real 1"},
    {2, 7, "z plane", "\"scale\" real 1"},
};

// An argument in the notation of the list above.
std::string listed_form(char const *name, Render_Arg const &a) {
    // snprintf cuts a text that is too long instead of running over the end, and a cut text would
    // then fail the comparison.
    char buf[160];
    // The const_cast lets the pointer conversion be applied to a const argument. It is done for
    // every type, but r is read just for colours and vectors, where it leads to three doubles.
    double const *r = const_cast<Render_Arg &>(a);
    switch (a.type()) {
    case ARG_INT:
        snprintf(buf, sizeof buf, "\"%s\" integer %d", name, (int)a);
        break;
    case ARG_REAL:
        snprintf(buf, sizeof buf, "\"%s\" real %g", name, (double)a);
        break;
    case ARG_STRING:
        snprintf(buf, sizeof buf, "\"%s\" string \"%s\"", name, (char const *)a);
        break;
    case ARG_COLOR:
        snprintf(buf, sizeof buf, "\"%s\" colour (%g, %g, %g)", name, r[0], r[1], r[2]);
        break;
    case ARG_VECTOR:
        snprintf(buf, sizeof buf, "\"%s\" vector (%g, %g, %g)", name, r[0], r[1], r[2]);
        break;
    // On/off and fall-off print an integer like ARG_INT, but with their own word, so an argument
    // of the wrong type fails even when its value is right.
    case ARG_ON_OFF:
        snprintf(buf, sizeof buf, "\"%s\" on/off %d", name, (int)a);
        break;
    case ARG_FALL_OFF:
        snprintf(buf, sizeof buf, "\"%s\" fall-off %d", name, (int)a);
        break;
    // No row contains a question mark, so a type without a notation fails the comparison.
    default:
        snprintf(buf, sizeof buf, "\"%s\" ?", name);
        break;
    }
    // The return type is std::string, so the local buffer is copied before it goes away.
    return buf;
}

// Needs neither modeller nor body, just the renderer started and stopped around each test.
// Instances that a test makes are deleted in the test itself, while rendering is still up.
class ShaderDatabase : public ::testing::Test {
protected:
    // A failed start ends the test here, before its body could use tables that were never filled.
    void SetUp() override { ASSERT_TRUE(initialize_rendering()); }
    void TearDown() override { EXPECT_TRUE(terminate_rendering()); }
};

// Looks at each row from two sides: the name through the public list, the arguments straight from
// the description at the same index.
TEST_F(ShaderDatabase, EveryBuiltInShaderWithItsArgumentsAndDefaults) {
    for (listed_shader const &k : listed) {
        // Names repeat between kinds ("plain" is in 0, 7 and 8), so the trace gives the kind too.
        SCOPED_TRACE(std::string(k.name) + " of kind " + std::to_string(k.kind));
        int count = 0;
        char const **names = nullptr;
        pi_get_shader_list((Shader_Type)k.kind, count, names);
        // Keeps the index below in range. An exact count would be too strict, since shaders can be
        // added behind the built-in ones.
        ASSERT_GT(count, k.index);
        EXPECT_STREQ(names[k.index], k.name);
        PdbShaderDesc const &d = pdb_table_of((Shader_Type)k.kind)->descriptions[k.index];
        std::string args;
        // Each argument but the first gets a separator in front, so there is none at the end.
        for (int i = 0; i < d.count; ++i)
            args += (i ? "; " : "") + listed_form(d.names[i], d.defaults[i]);
        // A shader without arguments leaves the string empty, which the list writes as "none".
        EXPECT_EQ(args.empty() ? "none" : args, k.args);
    }
    // The count starts at -1 and names at an address that is never read through, so the 0 and the
    // null below must have been written by the call. This kind has no shaders at all.
    int count = -1;
    char const **names = reinterpret_cast<char const **>(&count);
    pi_get_shader_list(ENVIRONMENT_MAP_SHADER, count, names);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);
    // The tables are filled once however often the library starts.
    int before = 0;
    pi_get_shader_list(LIGHT_SHADER, before, names);
    // A second start on top of the fixture's. It is paired with the terminate call at the end of
    // this test, which leaves the fixture's own start for TearDown.
    ASSERT_TRUE(initialize_rendering());
    // Calling the filling function directly also reports success, and the count below shows that
    // it added nothing.
    EXPECT_EQ(rh_initialise_shader_table(), 1);
    pi_get_shader_list(LIGHT_SHADER, count, names);
    EXPECT_EQ(count, before);
    EXPECT_TRUE(terminate_rendering());
}

// An unknown name gives null and no substitute shader, and a difference in case is enough to make
// a name unknown.
TEST_F(ShaderDatabase, InstancesAreMadeByExactNameWithTheirDefaults) {
    void *spot = pi_create_light("spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(pi_create_light("Spot"), nullptr);
    char const *name = nullptr, **arg_names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    ASSERT_EQ(pi_get_husk_shader_arguments(spot, LIGHT_SHADER, name, count, arg_names, args), 1);
    EXPECT_STREQ(name, "spot");
    // Twelve arguments, as in the list above. Counting from 0, "cone angle" is number 5, with the
    // default 60.
    ASSERT_EQ(count, 12);
    EXPECT_STREQ(arg_names[5], "cone angle");
    EXPECT_EQ(args[5].type(), ARG_REAL);
    EXPECT_EQ((double)args[5], 60.0);
    void *graduated = pi_create_background("graduated");
    ASSERT_NE(graduated, nullptr);
    EXPECT_EQ(pi_create_background("Graduated"), nullptr);
    ASSERT_EQ(pi_get_husk_shader_arguments(graduated, BACKGROUND_SHADER, name, count, arg_names, args), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(args[0].type(), ARG_COLOR);
    EXPECT_EQ(args[1].type(), ARG_COLOR);
    // A copy has its own arguments.
    void *copy = pi_copy_light(spot);
    // The copy goes to 75 while the original must still read 60; storage shared between the two
    // would show 75 in both.
    Render_Arg wider(75.0);
    ASSERT_EQ(pi_set_husk_shader_argument(copy, LIGHT_SHADER, "cone angle", &wider), 1);
    ASSERT_EQ(pi_get_husk_shader_arguments(spot, LIGHT_SHADER, name, count, arg_names, args), 1);
    EXPECT_EQ((double)args[5], 60.0);
    // Copying null gives null.
    EXPECT_EQ(pi_copy_light(nullptr), nullptr);
    // No kind: 1 with the outputs untouched; a null handle: 0.
    name = "kept";
    // Here 1 does not mean that the outputs were filled, so a caller has to set them beforehand if
    // it reads them for such a kind.
    EXPECT_EQ(pi_get_husk_shader_arguments(spot, ENVIRONMENT_MAP_SHADER, name, count, arg_names, args), 1);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(pi_get_husk_shader_arguments(nullptr, LIGHT_SHADER, name, count, arg_names, args), 0);
    EXPECT_EQ(pi_get_shader_name(nullptr, LIGHT_SHADER, name), 0);
    EXPECT_EQ(pi_get_shader_name(graduated, BACKGROUND_SHADER, name), 1);
    EXPECT_STREQ(name, "graduated");
    pi_delete_light(spot);
    pi_delete_light(copy);
    pi_delete_background(graduated);
    // Deleting null is allowed.
    pi_delete_light(nullptr);
}

// A material state has a colour, a reflectance, a transparency and a displacement component, each
// naming a shader that can be exchanged. The arguments that can be read or set for a component are
// those of its present shader.
TEST_F(ShaderDatabase, MaterialStatesAndTheirComponents) {
    void *state = pi_create_state();
    char const *name = nullptr;
    struct component_case {
        Shader_Type kind;
        char const *name;
    } const defaults[] = {{COLOR_SHADER, "plain"},
                          {REFLECTANCE_SHADER, "phong"},
                          {TRANSPARENCY_SHADER, "none"},
                          {DISPLACEMENT_SHADER, "none"}};
    for (component_case const &k : defaults) {
        ASSERT_EQ(pi_get_shader_name(state, k.kind, name), 1);
        EXPECT_STREQ(name, k.name);
    }
    int status = 0;
    // Both statuses are on in a new state, although the shaders behind them are "none".
    pi_get_transparency_status(state, status);
    EXPECT_EQ(status, 1);
    pi_get_displacement_status(state, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(pi_set_component(state, COLOR_SHADER, "wrapped grid"), 12);
    // An unknown name gives -1, and the check below shows that the component stays as it was.
    EXPECT_EQ(pi_set_component(state, COLOR_SHADER, "Wrapped grid"), -1);
    ASSERT_EQ(pi_get_shader_name(state, COLOR_SHADER, name), 1);
    EXPECT_STREQ(name, "wrapped grid");
    // A light is not a component of a material. The 0 is also the index of the first shader in a
    // table, so the result alone does not tell the two apart.
    EXPECT_EQ(pi_set_component(state, LIGHT_SHADER, "spot"), 0);
    EXPECT_EQ(pi_set_component(state, COLOR_SHADER, "marble"), 5);
    int count = 0;
    char const **arg_names = nullptr;
    Render_Arg *args = nullptr;
    ASSERT_EQ(pi_get_husk_shader_arguments(state, COLOR_SHADER, name, count, arg_names, args), 1);
    // The seven arguments of "marble"; "wrapped grid", which was set before it, has six.
    EXPECT_EQ(count, 7);
    // A later state takes a changed default component; the default goes back afterwards.
    pi_set_default_component(REFLECTANCE_SHADER, "matte");
    // An unknown name is ignored, so "matte" stays the default for the state made next.
    pi_set_default_component(REFLECTANCE_SHADER, "no such shader");
    void *later = pi_create_state();
    ASSERT_EQ(pi_get_shader_name(later, REFLECTANCE_SHADER, name), 1);
    EXPECT_STREQ(name, "matte");
    // The default is shared by the whole database. Left at "matte", it would break tests that
    // expect new materials to start with "phong".
    pi_set_default_component(REFLECTANCE_SHADER, "phong");
    // Made when the default is "phong" again, so "matte" in the copy can come only from its
    // source.
    void *copy = pi_copy_state(later);
    ASSERT_EQ(pi_get_shader_name(copy, REFLECTANCE_SHADER, name), 1);
    EXPECT_STREQ(name, "matte");
    for (void *s : {state, later, copy})
        pi_delete_state(s);
    pi_delete_state(nullptr);
}

// An argument is taken when its name matches exactly and its type tag is the declared one.
// Otherwise the result is 0 and the old value stays.
TEST_F(ShaderDatabase, ArgumentsAreSetOnlyByNameWithTheirOwnTag) {
    void *state = pi_create_state();
    // The state handle is a PdbMaterial behind a void pointer. The cast lets the test read the
    // field itself, without going through the getter it might share an error with.
    auto *m = static_cast<PdbMaterial *>(state);
    // The literal picks the tag: 25.0 makes a real argument, 2 an integer one.
    Render_Arg exponent(25.0), integer(2);
    // "exponent" is a real, so the integer is not converted but refused, and the default 10 stays.
    EXPECT_EQ(pi_set_husk_shader_argument(state, REFLECTANCE_SHADER, "exponent", &integer), 0);
    EXPECT_EQ(m->exponent, 10.0);
    EXPECT_EQ(pi_set_husk_shader_argument(state, REFLECTANCE_SHADER, "Exponent", &exponent), 0);
    EXPECT_EQ(pi_set_husk_shader_argument(state, REFLECTANCE_SHADER, "exponent", &exponent), 1);
    EXPECT_EQ(m->exponent, 25.0);
    EXPECT_EQ(pi_set_husk_shader_argument(nullptr, REFLECTANCE_SHADER, "exponent", &exponent), 0);
    // As when reading, a kind without shaders gives 1 although there is nothing to set.
    EXPECT_EQ(pi_set_husk_shader_argument(state, ENVIRONMENT_MAP_SHADER, "exponent", &exponent), 1);
    // A new file name replaces the held copy (the sanitizer build sees the old one freed).
    ASSERT_EQ(pi_set_component(state, COLOR_SHADER, "wrapped image"), 13);
    char text[] = "wood.lwi";
    Render_Arg file(static_cast<char const *>(text));
    ASSERT_EQ(pi_set_husk_shader_argument(state, COLOR_SHADER, "file name", &file), 1);
    // Overwrites the caller's buffer. The state must still give "wood.lwi", which shows that it
    // holds a copy of the text and not the pointer.
    strcpy(text, "XXXX.lwi");
    char const *name = nullptr, **arg_names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    ASSERT_EQ(pi_get_husk_shader_arguments(state, COLOR_SHADER, name, count, arg_names, args), 1);
    EXPECT_STREQ((char const *)args[0], "wood.lwi");
    Render_Arg again("maple.lwi");
    ASSERT_EQ(pi_set_husk_shader_argument(state, COLOR_SHADER, "file name", &again), 1);
    // args was fetched before the second name was set and still shows the new one, so it points at
    // the state's live arguments and is no snapshot. It must not be used after the state is
    // deleted.
    EXPECT_STREQ((char const *)args[0], "maple.lwi");
    pi_delete_state(state);
}

// ---- the plug-in's shaders

struct plugin {
    // What plugin_describe reports. The three arrays run in parallel: entry i gives an argument's
    // name, its type code and the address of its default. There is room for three arguments, and
    // assigning plugin() clears everything, the closes count included.
    int count = 0;
    char const *names[3] = {};
    int codes[3] = {};
    void *values[3] = {};
    // Shows whether the library closes what it has opened, also when it does not add the shader.
    int closes = 0;
};
// Global because plugin_open takes no parameters and needs something to hand out; the other two
// callbacks get it back as their handle.
plugin the_plugin;
// Plug-in defaults are floats, while the database gives doubles. These values and 0.125 are exact
// in binary, so they can be compared with plain equality after the conversion.
float plugin_reals[3] = {0.25f, 0.5f, 0.75f};
float plugin_real = 0.125f;

void *plugin_open() { return &the_plugin; }
int plugin_close(void *h) {
    ++static_cast<plugin *>(h)->closes;
    return 1;
}
// Hands out the struct's own arrays without copying them, so what the library sees is whatever the
// test has put there last.
int plugin_describe(void *h, int *count, char const ***names, int **codes, void ***values) {
    auto *p = static_cast<plugin *>(h);
    *count = p->count;
    *names = p->names;
    *codes = p->codes;
    *values = p->values;
    return 1;
}

// Looks through the whole warning list and not just at its end, so other warnings around the one
// looked for do no harm.
int warned(int error) {
    int *warnings = nullptr;
    int const n = get_warnings(warnings);
    for (int i = 0; i < n; ++i)
        if (warnings[i] == error)
            return 1;
    return 0;
}

// Covers what adding a shader can lead to: a new name is appended, a known name with the same
// arguments is left alone in silence, a known name with other arguments is left alone with a
// warning, and a full table grows.
TEST_F(ShaderDatabase, ThePlugInAddsNewNamesAndRefusesKnownOnesThatDiffer) {
    // Points at the live table, so reading count through it again later shows the additions.
    PdbShaderTable const *reflect = pdb_table_of(REFLECTANCE_SHADER);
    int const before = reflect->count;
    // The built-in reflectance shaders have the indexes 0 to 10, so there are at least eleven.
    ASSERT_GE(before, 11);
    the_plugin = plugin();
    the_plugin.count = 2;
    the_plugin.names[0] = "gloss";
    the_plugin.codes[0] = ARG_REAL;
    the_plugin.values[0] = &plugin_real;
    the_plugin.names[1] = "tint";
    the_plugin.codes[1] = ARG_COLOR;
    the_plugin.values[1] = plugin_reals;
    EXPECT_EQ(RbaseAddRflShader("satin", 0, 0, 0, 0, 0, 0, 0, plugin_open, plugin_close, plugin_describe, 0), 1);
    ASSERT_EQ(reflect->count, before + 1);
    // The new shader goes to the end, so its index is the old count.
    EXPECT_EQ(pdb_find_shader(reflect, "satin"), before);
    PdbShaderDesc const &d = reflect->descriptions[before];
    ASSERT_EQ(d.count, 2);
    EXPECT_EQ((double)d.defaults[0], 0.125);
    Render_Color const tint = d.defaults[1];
    // Green is the second of the three floats, 0.5.
    EXPECT_EQ(tint.green(), 0.5);
    EXPECT_EQ(the_plugin.closes, 1);
    // A known name with the same arguments: unchanged, closed.
    init_warnings();
    // Also sets closes back to 0, so the check for 1 below counts just the next call.
    the_plugin = plugin();
    the_plugin.count = 1;
    the_plugin.names[0] = "color";
    the_plugin.codes[0] = ARG_COLOR;
    // These defaults (0.25, 0.5, 0.75) differ from the built-in white and still no warning
    // follows: argument names and types are compared, not default values.
    the_plugin.values[0] = plugin_reals;
    int const colours = pdb_table_of(COLOR_SHADER)->count;
    RbaseAddClrShader("plain", 0, 0, 0, 0, 0, 0, 0, plugin_open, plugin_close, plugin_describe, 0);
    EXPECT_EQ(pdb_table_of(COLOR_SHADER)->count, colours);
    EXPECT_EQ(the_plugin.closes, 1);
    EXPECT_FALSE(warned(RH_SHADER_ARG_MISMATCH));
    // Another type, or another count: warned, unchanged.
    the_plugin.codes[0] = ARG_REAL;
    RbaseAddClrShader("plain", 0, 0, 0, 0, 0, 0, 0, plugin_open, plugin_close, plugin_describe, 0);
    EXPECT_TRUE(warned(RH_SHADER_ARG_MISMATCH));
    // Emptied so that the next check cannot be met by the warning just seen.
    init_warnings();
    // No arguments against the one that "plain" has.
    the_plugin.count = 0;
    RbaseAddClrShader("plain", 0, 0, 0, 0, 0, 0, 0, plugin_open, plugin_close, plugin_describe, 0);
    EXPECT_TRUE(warned(RH_SHADER_ARG_MISMATCH));
    EXPECT_EQ(pdb_table_of(COLOR_SHADER)->count, colours);
    init_warnings();
    // A full table grows by 5.
    PdbShaderTable const *fore = pdb_table_of(FOREGROUND_SHADER);
    // With its count at 0, the shaders added below have no arguments.
    the_plugin = plugin();
    // Six names are one more than the growth step of 5, so a table with five free places or fewer
    // must grow at least once.
    static char const *extra[] = {"haze 1", "haze 2", "haze 3", "haze 4", "haze 5", "haze 6"};
    int capacity = fore->capacity;
    for (char const *n : extra) {
        // Works out the expected capacity before the call: a table that is full now has to gain 5
        // with this addition, for example from 8 to 13, and otherwise the capacity stays.
        if (fore->count == fore->capacity)
            capacity = fore->capacity + 5;
        RbaseAddFrgShader(n, 0, 0, 0, 0, 0, 0, 0, plugin_open, plugin_close, plugin_describe, 0);
        EXPECT_EQ(fore->capacity, capacity);
    }
    // The newest name is last and "none" still first, so the existing entries were kept when the
    // table grew.
    EXPECT_STREQ(fore->names[fore->count - 1], "haze 6");
    EXPECT_STREQ(fore->names[0], "none");
}

}  // namespace
