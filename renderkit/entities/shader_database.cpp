/*
 * Keeps eight shader tables, each pairing names with argument descriptions, and builds shader
 * instances from them. rh_initialise_shader_table fills them from the constant rows below and
 * plug-ins add more through the Rbase functions; both paths end in append. An instance stores an
 * index into its table and its own argument values, while shader and argument names are read from
 * the table. Lights, backgrounds, foregrounds and texture spaces are one PdbComponent each; a
 * material state holds four. The built-ins must be filled in before any plug-in is added or state
 * created, because the default components are built-in indices.
 */
#include "renderkit/entities/shader_database.h"

#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/text_copy.h"
#include "renderkit/entities/basic_values.h"
#include "renderkit/entities/rh_ent_errmod.h"

// The built-in rows below spell out their own numbers and do not read these arrays, so a change
// here does not alter a shader's default.
double const Shader_vector1[3] = {0, 1, 0.5};
double const Shader_vector2[3] = {0, 0, 0};
double const Shader_vector3[3] = {1, 0, 0};
double const Shader_vector4[3] = {0, 0, 1};
double const Shader_vector5[3] = {0, 1, 0};

// The built-in shaders, table by table in index order: the data is the contract.
namespace {

// One argument of a built-in shader. The tag decides which other fields builtin_default reads: a
// alone for numbers, switches and fall-off, all three reals for a colour or vector, text for a
// string. Fields the tag does not use are filled with 0 or nullptr.
struct builtin_arg {
    char const *name;
    Arg_Type tag;
    double a, b, c;      // a number, or the three reals of a colour or vector
    char const *text;    // a string's default
};

// One built-in shader. The count must equal the length of args, because fill_builtin_tables loops
// up to it with no other bound: too large reads past the array, too small drops the last
// arguments. A shader without arguments has 0 and nullptr.
struct builtin_shader {
    int table;
    char const *name;
    int count;
    builtin_arg const *args;
};

// The two numbers in an array's name are the table and the shader's index in that table, so
// args_0_1 belongs to table 0, index 1, "blue marble". Shaders without arguments have no array,
// which is why the numbering skips some indices. The order of the rows is the order in which an
// instance holds its values.
builtin_arg const args_0_1[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"detail", ARG_INT, 3, 0, 0, nullptr},
};
// "vector" and "mix" show the two layouts side by side: the vector uses a, b and c as 0, 1, 0.5,
// while the real uses a as 0.5 and its two zeros are never read.
builtin_arg const args_0_2[] = {
    {"base color", ARG_COLOR, 1, 1, 1, nullptr},
    {"vector", ARG_VECTOR, 0, 1, 0.5, nullptr},
    {"mix", ARG_REAL, 0.5, 0, 0, nullptr},
};
builtin_arg const args_0_3[] = {
    {"size", ARG_REAL, 1, 0, 0, nullptr},
    {"odd color", ARG_COLOR, 1, 1, 1, nullptr},
    {"even color", ARG_COLOR, 0, 0, 0, nullptr},
};
builtin_arg const args_0_4[] = {
    {"color", ARG_COLOR, 1, 1, 1, nullptr},
};
builtin_arg const args_0_5[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"detail", ARG_INT, 4, 0, 0, nullptr},
    {"ground color", ARG_COLOR, 1, 0.75, 0.85, nullptr},
    {"vein color", ARG_COLOR, 0.775, 0.63, 0.875, nullptr},
    {"vein contrast", ARG_REAL, 0.1, 0, 0, nullptr},
    {"grain", ARG_REAL, 0.1, 0, 0, nullptr},
    {"grain scale", ARG_REAL, 0.1, 0, 0, nullptr},
};
builtin_arg const args_0_6[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"light wood color", ARG_COLOR, 1, 0.965, 0.8, nullptr},
    {"dark wood color", ARG_COLOR, 0.98, 0.85, 0.53, nullptr},
    {"point on axis", ARG_VECTOR, 0, 0, 0, nullptr},
    {"axis direction", ARG_VECTOR, 1, 0, 0, nullptr},
    {"noise", ARG_REAL, 0.5, 0, 0, nullptr},
};
builtin_arg const args_0_7[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"background color", ARG_COLOR, 0, 0, 1, nullptr},
    {"clouds color", ARG_COLOR, 1, 1, 1, nullptr},
    {"detail", ARG_INT, 2, 0, 0, nullptr},
};
builtin_arg const args_0_8[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"separation", ARG_REAL, 1, 0, 0, nullptr},
    {"radius", ARG_REAL, 0.4, 0, 0, nullptr},
    {"edge softness", ARG_REAL, 0.1, 0, 0, nullptr},
    {"background color", ARG_COLOR, 1, 1, 1, nullptr},
    {"spot color", ARG_COLOR, 1, 0, 0, nullptr},
};
builtin_arg const args_0_9[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"brick width", ARG_REAL, 1, 0, 0, nullptr},
    {"brick height", ARG_REAL, 0.5, 0, 0, nullptr},
    {"mortar size", ARG_REAL, 0.1, 0, 0, nullptr},
    {"brick color", ARG_COLOR, 1, 0.58, 0.19, nullptr},
    {"mortar color", ARG_COLOR, 0.58, 0.58, 0.58, nullptr},
};
builtin_arg const args_0_10[] = {
    {"size", ARG_REAL, 1, 0, 0, nullptr},
    {"odd color", ARG_COLOR, 1, 1, 1, nullptr},
    {"even color", ARG_COLOR, 0, 0, 0, nullptr},
};
builtin_arg const args_0_11[] = {
    {"size", ARG_REAL, 1, 0, 0, nullptr},
    {"width", ARG_REAL, 0.2, 0, 0, nullptr},
    {"background color", ARG_COLOR, 1, 1, 1, nullptr},
    {"stripe color", ARG_COLOR, 1, 0, 0, nullptr},
    {"fuzz", ARG_REAL, 0.1, 0, 0, nullptr},
};
builtin_arg const args_0_12[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"width", ARG_REAL, 0.8, 0, 0, nullptr},
    {"height", ARG_REAL, 0.8, 0, 0, nullptr},
    {"grid size", ARG_REAL, 0.2, 0, 0, nullptr},
    {"grid color", ARG_COLOR, 1, 0, 0, nullptr},
    {"background color", ARG_COLOR, 1, 1, 1, nullptr},
};
// The three reals are unused for a string; the default comes from the text field.
builtin_arg const args_0_13[] = {
    {"file name", ARG_STRING, 0, 0, 0, "None"},
};
builtin_arg const args_0_14[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"separation", ARG_REAL, 1, 0, 0, nullptr},
    {"radius", ARG_REAL, 0.4, 0, 0, nullptr},
    {"edge softness", ARG_REAL, 0.1, 0, 0, nullptr},
    {"background color", ARG_COLOR, 1, 1, 1, nullptr},
    {"spot color", ARG_COLOR, 1, 0, 0, nullptr},
};
builtin_arg const args_0_15[] = {
    {"size", ARG_REAL, 1, 0, 0, nullptr},
    {"width", ARG_REAL, 0.2, 0, 0, nullptr},
    {"background color", ARG_COLOR, 1, 1, 1, nullptr},
    {"stripe color", ARG_COLOR, 1, 0, 0, nullptr},
    {"fuzz", ARG_REAL, 0.1, 0, 0, nullptr},
};
builtin_arg const args_0_16[] = {
    {"size", ARG_REAL, 1, 0, 0, nullptr},
    {"width", ARG_REAL, 0.2, 0, 0, nullptr},
    {"background color", ARG_COLOR, 1, 1, 1, nullptr},
    {"stripe color", ARG_COLOR, 1, 0, 0, nullptr},
    {"fuzz", ARG_REAL, 0.1, 0, 0, nullptr},
};
builtin_arg const args_0_17[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"brick width", ARG_REAL, 1, 0, 0, nullptr},
    {"brick height", ARG_REAL, 0.5, 0, 0, nullptr},
    {"mortar size", ARG_REAL, 0.1, 0, 0, nullptr},
    {"brick color 1", ARG_COLOR, 0.5, 0.1, 0, nullptr},
    {"brick color 2", ARG_COLOR, 0.7, 0.2, 0, nullptr},
    {"mortar color", ARG_COLOR, 0.3, 0.3, 0.3, nullptr},
    {"rough scale", ARG_REAL, 1, 0, 0, nullptr},
    {"rough amplitude", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_1_0[] = {
    {"ambient factor", ARG_REAL, 1, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 0.5, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 0.5, 0, 0, nullptr},
    {"chrome factor", ARG_REAL, 0.3, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.1, 0, 0, nullptr},
};
builtin_arg const args_1_1[] = {
    {"ambient factor", ARG_REAL, 0.1, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 0.1, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 0.8, 0, 0, nullptr},
    {"mirror factor", ARG_REAL, 0.8, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.1, 0, 0, nullptr},
    {"refraction red", ARG_REAL, 0.13764, 0, 0, nullptr},
    {"refraction green", ARG_REAL, 0.128079, 0, 0, nullptr},
    {"refraction blue", ARG_REAL, 0.156556, 0, 0, nullptr},
    {"absorption red", ARG_REAL, 3.75633, 0, 0, nullptr},
    {"absorption green", ARG_REAL, 4.37743, 0, 0, nullptr},
    {"absorption blue", ARG_REAL, 2.3437, 0, 0, nullptr},
};
builtin_arg const args_1_3[] = {
    {"ambient factor", ARG_REAL, 0, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 0, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 0.9, 0, 0, nullptr},
    {"transmission factor", ARG_REAL, 0.9, 0, 0, nullptr},
    {"mirror factor", ARG_REAL, 0.9, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.1, 0, 0, nullptr},
    {"refraction", ARG_REAL, 1.59144, 0, 0, nullptr},
};
builtin_arg const args_1_4[] = {
    {"ambient factor", ARG_REAL, 1, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 0.5, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 0.5, 0, 0, nullptr},
    {"environment factor", ARG_REAL, 0.3, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.1, 0, 0, nullptr},
    {"angle scale", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_1_5[] = {
    {"specular factor", ARG_REAL, 0.5, 0, 0, nullptr},
    {"transmission factor", ARG_REAL, 0.9, 0, 0, nullptr},
    {"mirror factor", ARG_REAL, 0.1, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.1, 0, 0, nullptr},
    {"refraction", ARG_REAL, 1.59144, 0, 0, nullptr},
};
builtin_arg const args_1_6[] = {
    {"ambient factor", ARG_REAL, 1, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_1_7[] = {
    {"ambient factor", ARG_REAL, 1, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 1, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.25, 0, 0, nullptr},
};
builtin_arg const args_1_8[] = {
    {"ambient factor", ARG_REAL, 0.1, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 0.1, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 0.8, 0, 0, nullptr},
    {"mirror factor", ARG_REAL, 0.8, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.0625, 0, 0, nullptr},
};
builtin_arg const args_1_9[] = {
    {"ambient factor", ARG_REAL, 1, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 0.75, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 0.5, 0, 0, nullptr},
    {"exponent", ARG_REAL, 10, 0, 0, nullptr},
    {"specular color", ARG_COLOR, 1, 1, 1, nullptr},
};
builtin_arg const args_1_10[] = {
    {"ambient factor", ARG_REAL, 1, 0, 0, nullptr},
    {"diffuse factor", ARG_REAL, 0.75, 0, 0, nullptr},
    {"specular factor", ARG_REAL, 0.5, 0, 0, nullptr},
    {"roughness", ARG_REAL, 0.1, 0, 0, nullptr},
    {"specular color", ARG_COLOR, 1, 1, 1, nullptr},
};
builtin_arg const args_2_1[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"coverage", ARG_REAL, 0.5, 0, 0, nullptr},
    {"fuzz", ARG_REAL, 0.1, 0, 0, nullptr},
};
builtin_arg const args_2_3[] = {
    {"color", ARG_COLOR, 1, 1, 1, nullptr},
};
builtin_arg const args_2_4[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"width", ARG_REAL, 0.8, 0, 0, nullptr},
    {"height", ARG_REAL, 0.8, 0, 0, nullptr},
    {"grid size", ARG_REAL, 0.2, 0, 0, nullptr},
    {"transparency", ARG_REAL, 0, 0, 0, nullptr},
};
builtin_arg const args_2_5[] = {
    {"file name", ARG_STRING, 0, 0, 0, "None"},
};
builtin_arg const args_3_0[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"casting amplitude", ARG_REAL, 0.05, 0, 0, nullptr},
    {"dented amplitude", ARG_REAL, 0.5, 0, 0, nullptr},
    {"dented scale", ARG_REAL, 1, 0, 0, nullptr},
    {"dented threshold", ARG_REAL, 0.8, 0, 0, nullptr},
    {"detail", ARG_INT, 2, 0, 0, nullptr},
};
builtin_arg const args_3_2[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"amplitude", ARG_REAL, 0.1, 0, 0, nullptr},
    {"detail", ARG_INT, 3, 0, 0, nullptr},
    {"sharpness", ARG_INT, 1, 0, 0, nullptr},
};
builtin_arg const args_3_3[] = {
    {"file name", ARG_STRING, 0, 0, 0, ""},
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"amplitude", ARG_REAL, 0.1, 0, 0, nullptr},
};
// Argument names are lookup keys compared with strcmp, so spelling, case and spaces all count:
// "centre depth" is found only when spelt exactly so. Renaming one breaks callers that set it by
// name and plug-ins that describe the same shader again.
builtin_arg const args_3_4[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"separation", ARG_REAL, 1, 0, 0, nullptr},
    {"radius", ARG_REAL, 0.5, 0, 0, nullptr},
    {"centre depth", ARG_REAL, 0.25, 0, 0, nullptr},
    {"blend", ARG_REAL, 0.1, 0, 0, nullptr},
};
builtin_arg const args_3_5[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"blend", ARG_REAL, 0.1, 0, 0, nullptr},
    {"amplitude", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_3_6[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"amplitude", ARG_REAL, 0.1, 0, 0, nullptr},
    {"detail", ARG_INT, 3, 0, 0, nullptr},
    {"sharpness", ARG_INT, 1, 0, 0, nullptr},
};
builtin_arg const args_3_7[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"radius", ARG_REAL, 0.4, 0, 0, nullptr},
    {"amplitude", ARG_REAL, 0.1, 0, 0, nullptr},
    {"blend", ARG_REAL, 0.2, 0, 0, nullptr},
};
builtin_arg const args_4_0[] = {
    {"intensity", ARG_REAL, 1, 0, 0, nullptr},
    {"color", ARG_COLOR, 1, 1, 1, nullptr},
};
// Integers and switches are written in the double field a and cast back by builtin_default. Whole
// numbers such as 256 and 4 survive that exactly, and the 0 of "shadows" becomes an On_Off_Type.
builtin_arg const args_4_1[] = {
    {"intensity", ARG_REAL, 1, 0, 0, nullptr},
    {"color", ARG_COLOR, 1, 1, 1, nullptr},
    {"location", ARG_VECTOR, 0, 0, 1, nullptr},
    {"to", ARG_VECTOR, 0, 0, 0, nullptr},
    {"shadows", ARG_ON_OFF, 0, 0, 0, nullptr},
    {"shadow resolution", ARG_INT, 256, 0, 0, nullptr},
    {"shadow quality", ARG_INT, 4, 0, 0, nullptr},
    {"shadow softness", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_4_2[] = {
    {"intensity", ARG_REAL, 1, 0, 0, nullptr},
    {"color", ARG_COLOR, 1, 1, 1, nullptr},
};
// The 0 of "fall off" is cast to Fall_Off_Type by builtin_default, so it names whichever
// enumerator has that value.
builtin_arg const args_4_3[] = {
    {"intensity", ARG_REAL, 1, 0, 0, nullptr},
    {"color", ARG_COLOR, 1, 1, 1, nullptr},
    {"location", ARG_VECTOR, 0, 0, 1, nullptr},
    {"fall off", ARG_FALL_OFF, 0, 0, 0, nullptr},
    {"shadows", ARG_ON_OFF, 0, 0, 0, nullptr},
    {"shadow resolution", ARG_INT, 256, 0, 0, nullptr},
    {"shadow quality", ARG_INT, 4, 0, 0, nullptr},
    {"shadow softness", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_4_4[] = {
    {"intensity", ARG_REAL, 1, 0, 0, nullptr},
    {"color", ARG_COLOR, 1, 1, 1, nullptr},
    {"location", ARG_VECTOR, 0, 0, 1, nullptr},
    {"to", ARG_VECTOR, 0, 0, 0, nullptr},
    {"fall off", ARG_FALL_OFF, 0, 0, 0, nullptr},
    {"cone angle", ARG_REAL, 60, 0, 0, nullptr},
    {"cone delta angle", ARG_REAL, 5, 0, 0, nullptr},
    {"beam distribution", ARG_REAL, 2, 0, 0, nullptr},
    {"shadows", ARG_ON_OFF, 0, 0, 0, nullptr},
    {"shadow resolution", ARG_INT, 256, 0, 0, nullptr},
    {"shadow quality", ARG_INT, 4, 0, 0, nullptr},
    {"shadow softness", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_5_0[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"background color", ARG_COLOR, 0, 0, 1, nullptr},
    {"clouds color", ARG_COLOR, 1, 1, 1, nullptr},
    {"detail", ARG_INT, 2, 0, 0, nullptr},
};
builtin_arg const args_5_1[] = {
    {"top color", ARG_COLOR, 0, 0, 0, nullptr},
    {"bottom color", ARG_COLOR, 1, 1, 1, nullptr},
};
builtin_arg const args_5_3[] = {
    {"color", ARG_COLOR, 0, 0, 0, nullptr},
};
builtin_arg const args_5_4[] = {
    {"file name", ARG_STRING, 0, 0, 0, "None"},
};
builtin_arg const args_6_1[] = {
    {"near", ARG_REAL, 0, 0, 0, nullptr},
    {"far", ARG_REAL, 1000, 0, 0, nullptr},
    {"background color", ARG_COLOR, 0, 0, 0, nullptr},
};
builtin_arg const args_6_2[] = {
    {"distance", ARG_REAL, 1000, 0, 0, nullptr},
    {"fog color", ARG_COLOR, 1, 1, 1, nullptr},
};
builtin_arg const args_7_0[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
    {"aspect ratio", ARG_REAL, 1, 0, 0, nullptr},
    {"origin", ARG_VECTOR, 0, 0, 0, nullptr},
    {"normal vector", ARG_VECTOR, 0, 0, 1, nullptr},
    {"up vector", ARG_VECTOR, 0, 1, 0, nullptr},
};
builtin_arg const args_7_1[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_7_2[] = {
    {"scale around axis", ARG_REAL, 1, 0, 0, nullptr},
    {"scale along axis", ARG_REAL, 1, 0, 0, nullptr},
    {"centre point", ARG_VECTOR, 0, 0, 0, nullptr},
    {"axis direction", ARG_VECTOR, 0, 0, 1, nullptr},
    {"origin", ARG_VECTOR, 0, 1, 0, nullptr},
};
builtin_arg const args_7_3[] = {
    {"latitude scale", ARG_REAL, 1, 0, 0, nullptr},
    {"longitude scale", ARG_REAL, 1, 0, 0, nullptr},
    {"centre point", ARG_VECTOR, 0, 0, 0, nullptr},
    {"origin", ARG_VECTOR, 1, 0, 0, nullptr},
    {"axis direction", ARG_VECTOR, 0, 0, 1, nullptr},
};
builtin_arg const args_7_4[] = {
    {"u scale", ARG_REAL, 1, 0, 0, nullptr},
    {"v scale", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_7_5[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_7_6[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
};
builtin_arg const args_7_7[] = {
    {"scale", ARG_REAL, 1, 0, 0, nullptr},
};

// The position of a row among those with the same table number becomes the shader's index. "phong"
// is the tenth row of table 1 and so gets index 9, the value default_component holds for
// reflectance. Inserting or reordering rows shifts later indices, so new rows belong at the end of
// their table unless default_component and the array names are adjusted too.
builtin_shader const builtin_shaders[] = {
    {0, "base", 0, nullptr},
    {0, "blue marble", 2, args_0_1},
    {0, "chrome", 3, args_0_2},
    {0, "cubes", 3, args_0_3},
    {0, "plain", 1, args_0_4},
    {0, "marble", 7, args_0_5},
    {0, "simple wood", 6, args_0_6},
    {0, "solid clouds", 4, args_0_7},
    {0, "solid polka", 6, args_0_8},
    {0, "wrapped brick", 6, args_0_9},
    {0, "wrapped checker", 3, args_0_10},
    {0, "wrapped diagonal", 5, args_0_11},
    {0, "wrapped grid", 6, args_0_12},
    {0, "wrapped image", 1, args_0_13},
    {0, "wrapped polka", 6, args_0_14},
    {0, "wrapped s stripe", 5, args_0_15},
    {0, "wrapped t stripe", 5, args_0_16},
    {0, "wrapped textured brick", 9, args_0_17},
    {1, "chrome 2D", 5, args_1_0},
    {1, "conductor", 11, args_1_1},
    {1, "constant", 0, nullptr},
    {1, "dielectric", 7, args_1_3},
    {1, "environment", 6, args_1_4},
    {1, "glass", 5, args_1_5},
    {1, "matte", 2, args_1_6},
    {1, "metal", 3, args_1_7},
    {1, "mirror", 5, args_1_8},
    {1, "phong", 5, args_1_9},
    {1, "plastic", 5, args_1_10},
    {2, "base", 0, nullptr},
    {2, "eroded", 3, args_2_1},
    {2, "none", 0, nullptr},
    {2, "plain", 1, args_2_3},
    {2, "wrapped grid", 5, args_2_4},
    {2, "wrapped image", 1, args_2_5},
    {3, "casting", 6, args_3_0},
    {3, "none", 0, nullptr},
    {3, "rough", 4, args_3_2},
    {3, "wrapped bump map", 3, args_3_3},
    {3, "wrapped dimple", 5, args_3_4},
    {3, "wrapped knurl", 3, args_3_5},
    {3, "wrapped rough", 4, args_3_6},
    {3, "wrapped tread plate", 4, args_3_7},
    {4, "ambient", 2, args_4_0},
    {4, "distant", 8, args_4_1},
    {4, "eye", 2, args_4_2},
    {4, "point", 8, args_4_3},
    {4, "spot", 12, args_4_4},
    {5, "clouds", 4, args_5_0},
    {5, "graduated", 2, args_5_1},
    {5, "none", 0, nullptr},
    {5, "plain", 1, args_5_3},
    {5, "image", 1, args_5_4},
    {6, "none", 0, nullptr},
    {6, "depth cue", 3, args_6_1},
    {6, "fog", 2, args_6_2},
    {7, "arbitrary plane", 5, args_7_0},
    {7, "auto axis", 1, args_7_1},
    {7, "cylindrical", 5, args_7_2},
    {7, "spherical", 5, args_7_3},
    {7, "uv", 2, args_7_4},
    {7, "x plane", 1, args_7_5},
    {7, "y plane", 1, args_7_6},
    {7, "z plane", 1, args_7_7},
};

}  // namespace

namespace {

// Tables 0 to 3 are the material components colour, reflectance, transparency and displacement, in
// that order; 4 is lights, 5 backgrounds, 6 foregrounds and 7 texture spaces.
constexpr int table_count = 8;
// constinit has the tables zeroed before any code runs, so each starts with no entries and no
// capacity, and the first append allocates its arrays.
constinit PdbShaderTable tables[table_count] = {};
// Counts the calls to rh_initialise_shader_table; only the call that finds 0 fills the tables.
constinit int fills = 0;
// The default shader of each component table: colour "plain", reflectance "phong",
// transparency "none", displacement "none".
constinit int default_component[4] = {4, 9, 2, 1};

// Shader_Type to table; -1 for no kind.
int table_number(Shader_Type kind) {
    // Indexed by the enum's value: 3 gives table 4, 7 gives table 0, and 4 has no table. The four
    // material kinds must map to tables 0 to 3, since default_component has four entries and
    // component_of knows only those slots.
    static int const numbers[9] = {5, 6, 7, 4, -1, 1, 3, 0, 2};
    return kind >= 0 && kind <= 8 ? numbers[kind] : -1;
}

// A range test, so it depends on the four material kinds being consecutive in the enum, with
// reflectance first and transparency last.
bool is_component(Shader_Type kind) { return kind >= REFLECTANCE_SHADER && kind <= TRANSPARENCY_SHADER; }

// Grows a full table by 5, keeping its entries in order.
void append(PdbShaderTable &t, char const *name, PdbShaderDesc const &desc) {
    // An entry's position never changes once added, which keeps the index stored in each instance
    // valid across growth. Capacity runs 0, 5, 10, 15, 20: the 18 built-in colour shaders leave
    // room for two more, and the third addition after them grows the table to 25.
    if (t.count == t.capacity) {
        int32_t const grown = t.capacity + 5;
        auto *names = new char const *[grown];
        auto *descriptions = new PdbShaderDesc[grown];
        for (int32_t i = 0; i < t.count; ++i) {
            names[i] = t.names[i];
            descriptions[i] = t.descriptions[i];
        }
        // Only the outer arrays are replaced. The argument names and defaults that each
        // description points to are carried over to the new array. A names pointer handed out
        // earlier by pi_get_shader_list goes stale here.
        delete[] t.names;
        delete[] t.descriptions;
        t.names = names;
        t.descriptions = descriptions;
        t.capacity = grown;
    }
    // The name pointer is stored, not the text, so the string must live as long as the table.
    // Built-in names are literals.
    t.names[t.count] = name;
    t.descriptions[t.count] = desc;
    ++t.count;
}

Render_Arg builtin_default(builtin_arg const &a) {
    // Used by the vector case alone, since the colour case passes the three fields separately.
    double const reals[3] = {a.a, a.b, a.c};
    switch (a.tag) {
    case ARG_INT:
        return Render_Arg((int)a.a);
    case ARG_REAL:
        return Render_Arg(a.a);
    case ARG_STRING:
        return Render_Arg(a.text);
    case ARG_COLOR:
        return Render_Arg(Render_Color(a.a, a.b, a.c));
    case ARG_VECTOR:
        return Render_Arg(reals);
    case ARG_ON_OFF:
        return Render_Arg((On_Off_Type)(int)a.a);
    case ARG_FALL_OFF:
        return Render_Arg((Fall_Off_Type)(int)a.a);
    default:
        return Render_Arg();
    }
}

void fill_builtin_tables() {
    // Rows are appended in order, which gives each shader its index. A shader without arguments
    // keeps null names and defaults, and copied_args accepts that because its count is 0.
    for (builtin_shader const &s : builtin_shaders) {
        PdbShaderDesc desc{s.count, nullptr, nullptr};
        if (s.count > 0) {
            desc.names = new char const *[s.count];
            desc.defaults = new Render_Arg[s.count];
            for (int i = 0; i < s.count; ++i) {
                desc.names[i] = s.args[i].name;
                desc.defaults[i] = builtin_default(s.args[i]);
            }
        }
        append(tables[s.table], s.name, desc);
    }
}

// Copies of the arguments, strings duplicated.
Render_Arg *copied_args(Render_Arg const *from, int count) {
    // With no arguments the result is null, which delete_instance handles: its loop does not run
    // and delete[] on null does nothing.
    if (count <= 0)
        return nullptr;
    auto *args = new Render_Arg[count];
    for (int i = 0; i < count; ++i) {
        args[i] = from[i];
        // The plain assignment above is replaced by a duplicate for strings. Each instance frees
        // its own strings in delete_instance, so sharing the pointer would free the table's
        // default or another instance's text.
        if (from[i].type() == ARG_STRING)
            args[i] = static_cast<char const *>(copy_text(from[i]));
    }
    return args;
}

PdbComponent *new_instance(int table, int index) {
    // The index must come from a successful lookup or from default_component, as it is not checked
    // here. Working on copies of the defaults means that later changes to the instance leave the
    // table as it was.
    PdbShaderDesc const &d = tables[table].descriptions[index];
    return new PdbComponent{index, d.count, copied_args(d.defaults, d.count), 0};
}

PdbComponent *copy_instance(PdbComponent const *from) {
    // Null stays null, so an empty slot of a material is copied as an empty slot. The last field
    // starts at 0 in the copy and is not taken from the source.
    if (from == nullptr)
        return nullptr;
    return new PdbComponent{from->index, from->count, copied_args(from->args, from->count), 0};
}

void delete_instance(PdbComponent *c) {
    if (c == nullptr)
        return;
    // Strings are freed before the array that holds them. The shader's name and argument names
    // belong to the table and are left alone.
    for (int i = 0; i < c->count; ++i)
        c->args[i].free_string();
    delete[] c->args;
    delete c;
}

void *create_in(int table, char const *name) {
    // An unknown or null name gives index -1 and so a null instance; no default shader is put in
    // its place.
    int const index = pdb_find_shader(&tables[table], name);
    return index < 0 ? nullptr : new_instance(table, index);
}

// The component slot of a material kind (colour 0, reflectance 1, transparency 2,
// displacement 3, as the tables).
PdbComponent *&component_of(PdbMaterial *state, int table) {
    // Returns a reference to the slot, so callers can replace the pointer as well as read it. Any
    // number other than 0, 1 or 2 lands on displacement, so callers must pass 0 to 3.
    switch (table) {
    case 0:
        return state->color;
    case 1:
        return state->reflectance;
    case 2:
        return state->transparency;
    default:
        return state->displacement;
    }
}

// The instance a handle names for a kind: the state's component for a material kind.
PdbComponent *instance_of(void *handle, Shader_Type kind) {
    // The handle is untyped and the kind alone decides how it is read: a PdbMaterial for the four
    // material kinds, a PdbComponent for the rest. A kind that does not fit the handle would read
    // the wrong type. The result can be null when a material's slot is empty.
    if (is_component(kind))
        return component_of(static_cast<PdbMaterial *>(handle), table_number(kind));
    return static_cast<PdbComponent *>(handle);
}

// A plug-in's default value by its type code.
Render_Arg plugin_default(int code, void *value) {
    // Plug-ins pass each default as an untyped pointer, so the code decides what is read through
    // it: a 32-bit integer, one float, three floats or the text itself. Except for strings, a null
    // pointer counts as zero. Code -8 is handled as a string too, and an unlisted code gives an
    // empty Render_Arg.
    switch (code) {
    case ARG_INT:
    case ARG_ON_OFF:
    case ARG_FALL_OFF: {
        int32_t const i = value ? *static_cast<int32_t const *>(value) : 0;
        if (code == ARG_INT)
            return Render_Arg((int)i);
        if (code == ARG_ON_OFF)
            return Render_Arg((On_Off_Type)i);
        return Render_Arg((Fall_Off_Type)i);
    }
    case ARG_REAL:
        // Plug-in reals are single precision and are widened here, so 0.1f is stored as about
        // 0.100000001 and does not equal a built-in 0.1.
        return Render_Arg((double)(value ? *static_cast<float const *>(value) : 0.0f));
    case ARG_STRING:
    case -8:
        return Render_Arg(static_cast<char const *>(value));
    case ARG_COLOR:
    case ARG_VECTOR: {
        float const *f = static_cast<float const *>(value);
        double const reals[3] = {f ? f[0] : 0.0, f ? f[1] : 0.0, f ? f[2] : 0.0};
        if (code == ARG_COLOR)
            return Render_Arg(Render_Color(reals[0], reals[1], reals[2]));
        return Render_Arg(reals);
    }
    default:
        return Render_Arg();
    }
}

int add_shader(int table, char const *name, shader_open_fn open, shader_close_fn close, shader_describe_fn describe) {
    PdbShaderTable &t = tables[table];
    // The name is looked up first because it decides the whole outcome: a new name is appended,
    // while a known one is only compared with the existing entry and never replaces it.
    int const known = pdb_find_shader(&t, name);
    void *h = open ? open() : nullptr;
    int n = 0;
    char const **names = nullptr;
    int *codes = nullptr;
    void **values = nullptr;
    // The handle from open, or null without one, is what describe and close receive. Without
    // describe the shader counts as having no arguments.
    if (describe)
        describe(h, &n, &names, &codes, &values);
    // A negative count, or arguments without names or type codes, is treated as no arguments, so
    // the loops below can index both arrays freely. values may be null, which gives zero defaults.
    if (n < 0 || (n > 0 && (names == nullptr || codes == nullptr)))
        n = 0;
    if (known >= 0) {
        PdbShaderDesc const &d = t.descriptions[known];
        // The counts must be equal, and each argument in the table must be described with the same
        // type, in any order. For "fog", listing "fog color" as a colour before "distance" as a
        // real passes; three arguments, or "distance" as an integer, fail. A table default of type
        // ARG_NONE is matched as a real.
        bool same = n == d.count;
        for (int i = 0; same && i < d.count; ++i) {
            int const want = d.defaults[i].type() == ARG_NONE ? ARG_REAL : d.defaults[i].type();
            int found = -1;
            for (int k = 0; k < n && found < 0; ++k)
                if (names[k] && strcmp(names[k], d.names[i]) == 0)
                    found = k;
            same = found >= 0 && codes[found] == want;
        }
        if (!same) {
            sys_warning(RH_SHADER_ARG_MISMATCH);
            return 0;
        }
        return close ? close(h) : 0;
    }
    // The plug-in's array of argument names is kept by pointer, so it must outlive the table entry
    // even though close is called below. The type codes are read only during this call.
    PdbShaderDesc desc{n, names, nullptr};
    if (n > 0) {
        desc.defaults = new Render_Arg[n];
        for (int i = 0; i < n; ++i)
            desc.defaults[i] = plugin_default(codes[i], values ? values[i] : nullptr);
    }
    append(t, name, desc);
    return close ? close(h) : 0;
}

}  // namespace

// An out-of-range number gives null, and that includes the -1 that table_number returns for a kind
// without a table, so pdb_table_of needs no check of its own.
PdbShaderTable *pdb_table(int table) { return table >= 0 && table < table_count ? &tables[table] : nullptr; }

PdbShaderTable *pdb_table_of(Shader_Type kind) { return pdb_table(table_number(kind)); }

// A linear search that returns the first exact, case-sensitive match. Null arguments and absent
// names both give -1, so callers need only test for a negative index.
int pdb_find_shader(PdbShaderTable const *table, char const *name) {
    if (table == nullptr || name == nullptr)
        return -1;
    for (int i = 0; i < table->count; ++i)
        if (table->names[i] && strcmp(table->names[i], name) == 0)
            return i;
    return -1;
}

int rh_initialise_shader_table() {
    // Only the first call fills the tables; repeating it would append every built-in a second
    // time. Later calls just raise the counter and answer 1 as well.
    if (fills++ == 0)
        fill_builtin_tables();
    return 1;
}

// Each generated function accepts eight integer arguments that it ignores, and forwards the name
// and the three callbacks to add_shader with a fixed table number.
#define RBASE_ADD(FN, TABLE)                                                                      \
    int FN(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,       \
           shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t) {   \
        return add_shader(TABLE, name, open, close, describe);                                    \
    }

extern "C" {
// The second macro argument is the table number, not the Shader_Type value. Lights, table 4, have
// no add function here.
RBASE_ADD(RbaseAddClrShader, 0)
RBASE_ADD(RbaseAddRflShader, 1)
RBASE_ADD(RbaseAddTrnShader, 2)
RBASE_ADD(RbaseAddDspShader, 3)
RBASE_ADD(RbaseAddBkgShader, 5)
RBASE_ADD(RbaseAddFrgShader, 6)
RBASE_ADD(RbaseAddTxrShader, 7)
}

#undef RBASE_ADD

void pi_get_shader_list(Shader_Type kind, int &count, char const **&names) {
    PdbShaderTable const *t = pdb_table_of(kind);
    // A kind without a table gives count 0 and null names. Otherwise the caller gets the table's
    // own array, which must not be freed and is replaced when a later add grows the table.
    count = t ? t->count : 0;
    names = t ? t->names : nullptr;
}

// Answers 0 only for a null handle. A kind without a table and an empty material slot both answer
// 1 with name left untouched, so the caller should set it beforehand.
int pi_get_shader_name(void *handle, Shader_Type kind, char const *&name) {
    if (handle == nullptr)
        return 0;
    PdbShaderTable const *t = pdb_table_of(kind);
    if (t == nullptr)
        return 1;
    if (PdbComponent const *c = instance_of(handle, kind))
        name = t->names[c->index];
    return 1;
}

// These functions pass table numbers. They return null for an unknown name, and otherwise an
// instance that the caller releases with the matching delete function.
void *pi_create_light(char const *name) { return create_in(4, name); }
void *pi_create_background(char const *name) { return create_in(5, name); }
void *pi_create_foreground(char const *name) { return create_in(6, name); }
void *pi_create_texture_space(char const *name) { return create_in(7, name); }
// The copy has its own arguments and strings, so it can be changed or deleted independently of the
// source.
void *pi_copy_light(void *instance) { return copy_instance(static_cast<PdbComponent *>(instance)); }
void *pi_copy_background(void *instance) { return copy_instance(static_cast<PdbComponent *>(instance)); }
void *pi_copy_foreground(void *instance) { return copy_instance(static_cast<PdbComponent *>(instance)); }
void *pi_copy_texture_space(void *instance) { return copy_instance(static_cast<PdbComponent *>(instance)); }
void pi_delete_light(void *instance) { delete_instance(static_cast<PdbComponent *>(instance)); }
void pi_delete_background(void *instance) { delete_instance(static_cast<PdbComponent *>(instance)); }
void pi_delete_foreground(void *instance) { delete_instance(static_cast<PdbComponent *>(instance)); }
void pi_delete_texture_space(void *instance) { delete_instance(static_cast<PdbComponent *>(instance)); }

void *pi_create_state() {
    // The braces set every slot to null, so while the loop runs the components not yet created
    // read as empty instead of as garbage. The built-in tables must be filled by now, as
    // new_instance indexes them without a check.
    auto *state = new PdbMaterial{};
    for (int table = 0; table < 4; ++table) {
        component_of(state, table) = new_instance(table, default_component[table]);
        // Called after the slot is assigned, because the material it is given must already hold
        // the new component. The other places that replace a component keep the same order.
        pi_extract_br_material(state, table);
    }
    state->transparency_status = 1;
    state->displacement_status = 1;
    return state;
}

void *pi_copy_state(void *state) {
    if (state == nullptr)
        return nullptr;
    auto const *from = static_cast<PdbMaterial const *>(state);
    auto *copy = new PdbMaterial{};
    for (int table = 0; table < 4; ++table) {
        // The const_cast is there only because component_of returns a writable reference; the
        // source state is read and not modified.
        component_of(copy, table) = copy_instance(component_of(const_cast<PdbMaterial *>(from), table));
        pi_extract_br_material(copy, table);
    }
    copy->transparency_status = from->transparency_status;
    copy->displacement_status = from->displacement_status;
    return copy;
}

void pi_delete_state(void *state) {
    if (state == nullptr)
        return;
    auto *s = static_cast<PdbMaterial *>(state);
    // The state owns its four components, so they go first, while their slots can still be read.
    for (int table = 0; table < 4; ++table)
        delete_instance(component_of(s, table));
    delete s;
}

int pi_set_component(void *state, Shader_Type kind, char const *name) {
    if (state == nullptr || !is_component(kind))
        return 0;
    // The name is resolved before anything is deleted, so an unknown one answers -1 and leaves the
    // current component in place.
    int const table = table_number(kind);
    int const index = pdb_find_shader(&tables[table], name);
    if (index < 0)
        return -1;
    auto *s = static_cast<PdbMaterial *>(state);
    PdbComponent *&slot = component_of(s, table);
    // The old component goes together with its argument values. Setting the shader that is already
    // selected therefore resets its arguments to the defaults.
    delete_instance(slot);
    slot = new_instance(table, index);
    pi_extract_br_material(s, table);
    return index;
}

void pi_set_default_component(Shader_Type kind, char const *name) {
    if (!is_component(kind))
        return;
    int const table = table_number(kind);
    // Affects states created afterwards; existing ones keep their components. An unknown name
    // leaves the previous default in force.
    int const index = pdb_find_shader(&tables[table], name);
    if (index >= 0)
        default_component[table] = index;
}

// Unlike the functions around them, these four do not test for null, so the state must be a valid
// material.
void pi_set_transparency_status(void *state, int status) { static_cast<PdbMaterial *>(state)->transparency_status = status; }
void pi_get_transparency_status(void *state, int &status) { status = static_cast<PdbMaterial *>(state)->transparency_status; }
void pi_set_displacement_status(void *state, int status) { static_cast<PdbMaterial *>(state)->displacement_status = status; }
void pi_get_displacement_status(void *state, int &status) { status = static_cast<PdbMaterial *>(state)->displacement_status; }

int pi_get_husk_shader_arguments(void *handle, Shader_Type kind, char const *&name, int &count,
                                 char const **&arg_names, Render_Arg *&args) {
    if (handle == nullptr)
        return 0;
    PdbShaderTable const *t = pdb_table_of(kind);
    // A kind without a table answers 1 with the outputs untouched, whereas a null handle or an
    // empty slot answers 0.
    if (t == nullptr)
        return 1;
    PdbComponent *c = instance_of(handle, kind);
    if (c == nullptr)
        return 0;
    name = t->names[c->index];
    count = t->descriptions[c->index].count;
    arg_names = t->descriptions[c->index].names;
    // These are the instance's own values, not copies, so the caller must not free them and they
    // are gone once the instance is deleted or its component replaced. The argument names belong
    // to the table.
    args = c->args;
    return 1;
}

int pi_set_husk_shader_argument(void *handle, Shader_Type kind, char const *arg_name, Render_Arg *value) {
    if (handle == nullptr)
        return 0;
    PdbShaderTable const *t = pdb_table_of(kind);
    if (t == nullptr)
        return 1;
    PdbComponent *c = instance_of(handle, kind);
    if (c == nullptr || value == nullptr || arg_name == nullptr)
        return 0;
    PdbShaderDesc const &d = t->descriptions[c->index];
    int found = -1;
    for (int i = 0; i < d.count && found < 0; ++i)
        if (d.names[i] && strcmp(d.names[i], arg_name) == 0)
            found = i;
    // The type must match the default's exactly, with no conversion: an integer 1 for "scale",
    // which is a real, is refused with 0 and the old value stays. The test against c->count keeps
    // the index inside the instance's own array.
    if (found < 0 || found >= c->count || value->type() != d.defaults[found].type())
        return 0;
    Render_Arg &arg = c->args[found];
    // The instance owns its strings, so the old one is freed and the new text duplicated; the
    // caller keeps ownership of what it passed in.
    if (value->type() == ARG_STRING) {
        arg.free_string();
        arg = static_cast<char const *>(copy_text(*value));
    } else {
        arg = *value;
    }
    // For these two kinds the handle is a material, and the extraction is repeated so that it sees
    // the new value. It runs after the assignment for that reason. Changing a transparency or
    // displacement argument does not trigger it.
    if (kind == COLOR_SHADER || kind == REFLECTANCE_SHADER)
        pi_extract_br_material(static_cast<PdbMaterial *>(handle), table_number(kind));
    return 1;
}
