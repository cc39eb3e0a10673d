#pragma once
// The shader database: for each of eight kinds of shader a table of named shaders, each with
// its ordered, typed arguments and their defaults, filled with the built-in shaders on the first
// start and grown by the renderer plug-in. Render entities hold shader instances (a shader and
// the current values of its arguments) and material states (four instances and two statuses)
// made and changed by the pi_ functions. Process-wide, never saved, never recorded.

#include <stdint.h>

#include "renderkit/intrface/render_values.h"

// The kinds of shader. The material components' tables are 0 colour, 1 reflectance,
// 2 transparency, 3 displacement, whatever their kinds' numbers.
enum Shader_Type : int32_t {
    BACKGROUND_SHADER = 0,
    FOREGROUND_SHADER = 1,
    TEXTURE_SPACE_SHADER = 2,
    LIGHT_SHADER = 3,
    ENVIRONMENT_MAP_SHADER = 4,
    REFLECTANCE_SHADER = 5,
    DISPLACEMENT_SHADER = 6,
    COLOR_SHADER = 7,
    TRANSPARENCY_SHADER = 8
};

struct PdbShaderDesc {
    int32_t count;
    char const **names;
    Render_Arg *defaults;
};

struct PdbShaderTable {
    int32_t count;
    int32_t capacity;
    char const **names;
    PdbShaderDesc *descriptions;
};

// A shader instance: its arguments are its own (string arguments own their strings).
struct PdbComponent {
    int32_t index;
    int32_t count;
    Render_Arg *args;
    int32_t spare;
};

// A material state; the flag and the reals are the basic values, derived from the colour and
// reflectance instances whenever those change.
struct PdbMaterial {
    PdbComponent *color;
    PdbComponent *reflectance;
    PdbComponent *transparency;
    PdbComponent *displacement;
    int32_t transparency_status;
    int32_t displacement_status;
    int32_t constant_shading;
    double color_rgb[3];
    double specular_rgb[3];
    double ambient, diffuse, specular, exponent;
};

extern double const Shader_vector1[3];
extern double const Shader_vector2[3];
extern double const Shader_vector3[3];
extern double const Shader_vector4[3];
extern double const Shader_vector5[3];

// The table of a kind (null for the environment map and values outside 0 to 8), and one by
// its number 0 to 7.
PdbShaderTable *pdb_table_of(Shader_Type kind);
PdbShaderTable *pdb_table(int table);
// The index of the shader of that name in the table (exact, first match), -1 when none.
int pdb_find_shader(PdbShaderTable const *table, char const *name);

// 1; the first call fills the tables with the built-in shaders, later calls do nothing.
int rh_initialise_shader_table();

// The plug-in's shaders. Each adds a shader of that name to its table unless the name is known
// (a known name whose arguments differ warns RH_SHADER_ARG_MISMATCH).
typedef void *(*shader_open_fn)();
typedef int (*shader_close_fn)(void *handle);
typedef int (*shader_describe_fn)(void *handle, int *count, char const ***names, int **codes, void ***values);
extern "C" {
int RbaseAddClrShader(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t);
int RbaseAddRflShader(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t);
int RbaseAddTrnShader(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t);
int RbaseAddDspShader(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t);
int RbaseAddBkgShader(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t);
int RbaseAddFrgShader(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t);
int RbaseAddTxrShader(char const *name, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                      shader_open_fn open, shader_close_fn close, shader_describe_fn describe, int32_t);
}

// Lists and names.
void pi_get_shader_list(Shader_Type kind, int &count, char const **&names);
int pi_get_shader_name(void *handle, Shader_Type kind, char const *&name);

// Instances: null for an unknown name; copies copy the current arguments; null is ignored.
void *pi_create_light(char const *name);
void *pi_create_background(char const *name);
void *pi_create_foreground(char const *name);
void *pi_create_texture_space(char const *name);
void *pi_copy_light(void *instance);
void *pi_copy_background(void *instance);
void *pi_copy_foreground(void *instance);
void *pi_copy_texture_space(void *instance);
void pi_delete_light(void *instance);
void pi_delete_background(void *instance);
void pi_delete_foreground(void *instance);
void pi_delete_texture_space(void *instance);

// Material states.
void *pi_create_state();
void *pi_copy_state(void *state);
void pi_delete_state(void *state);
// The new shader's index, -1 for a name the table lacks, 0 for a kind that is no component.
int pi_set_component(void *state, Shader_Type kind, char const *name);
void pi_set_default_component(Shader_Type kind, char const *name);
void pi_set_transparency_status(void *state, int status);
void pi_get_transparency_status(void *state, int &status);
void pi_set_displacement_status(void *state, int status);
void pi_get_displacement_status(void *state, int &status);

// Arguments of an instance (for a material kind, of the state's component).
int pi_get_husk_shader_arguments(void *handle, Shader_Type kind, char const *&name, int &count,
                                 char const **&arg_names, Render_Arg *&args);
// 0 for a null handle, an argument the shader lacks or a value of another tag; 1 for no kind or
// a value stored.
int pi_set_husk_shader_argument(void *handle, Shader_Type kind, char const *arg_name, Render_Arg *value);
