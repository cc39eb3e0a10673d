/*
 * Declares functions that report success through an outcome and hand results back through
 * reference parameters, or a pointer for the light state. A caller makes or copies a render
 * entity, picks its shaders and sets their arguments, then attaches it to model entities or to the
 * scene. The material value setters shorten that path, as they find or make the material
 * themselves. The name tests return a plain int and raise errors instead of returning an outcome.
 */
#pragma once
// The application's interface to the render entities and the render properties of model
// entities: each wraps one operation (the material value setters a short run of them) in an
// api frame, with its argument checks under "api_checking".

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/list/entity_list.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/rbase_callback.h"

// A material is made without a shader name; its shaders are chosen by the four comp setters
// further down.
outcome api_rh_create_material(RH_MATERIAL *&material);
// The shader name must belong to the kind being made; is_Light_Type and its fellows tell
// beforehand whether a name is listed.
outcome api_rh_create_light(char const *shader, RH_LIGHT *&light);
outcome api_rh_create_background(char const *shader, RH_BACKGROUND *&background);
outcome api_rh_create_foreground(char const *shader, RH_FOREGROUND *&foreground);
outcome api_rh_create_texture_space(char const *shader, RH_TEXTURE_SPACE *&space);
// The six images, widths and heights in arrays, as rh_create_cube_environment takes them.
outcome api_rh_create_cube_environment(unsigned char **images, int channels, int *widths, int *heights,
                                       cube_image_fn fn, RH_ENVIRONMENT_MAP *&map);

outcome api_rh_copy_material(RH_MATERIAL *from, RH_MATERIAL *&copy);
outcome api_rh_copy_light(RH_LIGHT *from, RH_LIGHT *&copy);
outcome api_rh_copy_background(RH_BACKGROUND *from, RH_BACKGROUND *&copy);
outcome api_rh_copy_foreground(RH_FOREGROUND *from, RH_FOREGROUND *&copy);
outcome api_rh_copy_texture_space(RH_TEXTURE_SPACE *from, RH_TEXTURE_SPACE *&copy);

outcome api_rh_delete_material(RH_MATERIAL *material);
outcome api_rh_delete_light(RH_LIGHT *light);
outcome api_rh_delete_background(RH_BACKGROUND *background);
outcome api_rh_delete_foreground(RH_FOREGROUND *foreground);
// For texture spaces and environment maps the outcome reports raised errors only, not a failure
// value returned by the delete.
outcome api_rh_delete_texture_space(RH_TEXTURE_SPACE *space);
outcome api_rh_delete_environment_map(RH_ENVIRONMENT_MAP *map);

outcome api_rh_def_color_comp(char const *shader);
outcome api_rh_def_reflect_comp(char const *shader);
outcome api_rh_def_transp_comp(char const *shader);
outcome api_rh_def_displace_comp(char const *shader);

// The call sets both the count and the array pointer. is_Color_Type and the other name tests allow
// for a null array and null entries.
outcome api_rh_get_color_comp_list(int &count, char const **&names);
outcome api_rh_get_reflect_comp_list(int &count, char const **&names);
outcome api_rh_get_transp_comp_list(int &count, char const **&names);
outcome api_rh_get_displace_comp_list(int &count, char const **&names);
outcome api_rh_get_light_types(int &count, char const **&names);
outcome api_rh_get_background_types(int &count, char const **&names);
outcome api_rh_get_foreground_types(int &count, char const **&names);
outcome api_rh_get_texture_space_types(int &count, char const **&names);

// With both arguments wrong, the material's error is raised, as it is checked before the shader
// name.
outcome api_rh_set_color_comp(RH_MATERIAL *m, char const *shader);
outcome api_rh_set_reflect_comp(RH_MATERIAL *m, char const *shader);
outcome api_rh_set_transp_comp(RH_MATERIAL *m, char const *shader);
outcome api_rh_set_displace_comp(RH_MATERIAL *m, char const *shader);

// Stamps out one signature for the eight readers: shader name, argument count, argument names,
// values. The order must stay the same as in the definitions, or the compiler sees two overloads
// and the link fails.
#define RH_API_READER(FN, CLASS)                                                                  \
    outcome FN(CLASS *e, char const *&name, int &count, char const **&arg_names, Render_Arg *&args);
RH_API_READER(api_rh_get_color_comp, RH_MATERIAL)
RH_API_READER(api_rh_get_reflect_comp, RH_MATERIAL)
RH_API_READER(api_rh_get_transp_comp, RH_MATERIAL)
RH_API_READER(api_rh_get_displace_comp, RH_MATERIAL)
RH_API_READER(api_rh_get_light_args, RH_LIGHT)
RH_API_READER(api_rh_get_background_args, RH_BACKGROUND)
RH_API_READER(api_rh_get_foreground_args, RH_FOREGROUND)
RH_API_READER(api_rh_get_texture_space_args, RH_TEXTURE_SPACE)
#undef RH_API_READER

outcome api_rh_set_color_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
// A plain value converts to a Render_Arg, and its C++ type picks the constructor: 0.5 goes in as a
// real, 1 as an int, On as an on/off value. Pass the type the argument expects, since 1 and On are
// different kinds. A string is held by pointer, not copied by Render_Arg.
outcome api_rh_set_reflect_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
outcome api_rh_set_transp_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
outcome api_rh_set_displace_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
outcome api_rh_set_transp_status(RH_MATERIAL *m, int status);
outcome api_rh_set_displace_status(RH_MATERIAL *m, int status);
outcome api_rh_get_transp_status(RH_MATERIAL *m, int &status);
outcome api_rh_get_displace_status(RH_MATERIAL *m, int &status);

outcome api_rh_set_light_arg(RH_LIGHT *light, char const *arg, Render_Arg const &value);
outcome api_rh_set_background_arg(RH_BACKGROUND *background, char const *arg, Render_Arg const &value);
outcome api_rh_set_foreground_arg(RH_FOREGROUND *foreground, char const *arg, Render_Arg const &value);
outcome api_rh_set_texture_space_arg(RH_TEXTURE_SPACE *space, char const *arg, Render_Arg const &value);

// Removed slots in the list are allowed; with api checking on, any other entry must be a light.
outcome api_rh_set_light_list(ENTITY_LIST const &lights);
outcome api_rh_get_light_list(ENTITY_LIST &lights);
outcome api_rh_set_light_state(RH_LIGHT *light, int state);
// A null state pointer fails with API_FAILED.
outcome api_rh_get_light_state(RH_LIGHT *light, int *state);
outcome api_rh_set_background(RH_BACKGROUND *background);
outcome api_rh_get_background(RH_BACKGROUND *&background);
outcome api_rh_set_foreground(RH_FOREGROUND *foreground);
outcome api_rh_get_foreground(RH_FOREGROUND *&foreground);
outcome api_rh_set_environment_map(RH_ENVIRONMENT_MAP *map);
outcome api_rh_get_environment_map(RH_ENVIRONMENT_MAP *&map);

// A null material passes the checks here, as does a null space in api_rh_set_texture_space.
outcome api_rh_set_material(ENTITY_LIST const &entities, RH_MATERIAL *material);
// A good outcome can still leave the material null, when the entity has none, so test both.
outcome api_rh_get_material(ENTITY *e, RH_MATERIAL *&material);
outcome api_rh_set_texture_space(ENTITY_LIST const &entities, RH_TEXTURE_SPACE *space);
outcome api_rh_get_texture_space(ENTITY *e, RH_TEXTURE_SPACE *&space);
outcome api_rh_set_sidedness(ENTITY_LIST const &entities, int sides);
outcome api_rh_get_sidedness(ENTITY *e, int &sides);

// Each entry without a material is given a new one; every entry is tried, and one that fails
// makes the call fail.
outcome api_rh_set_material_color(ENTITY_LIST const &entities, double red, double green, double blue);
// Under api checking the first three values must lie in [0, 1]; the exponent is not limited.
outcome api_rh_set_material_reflection(ENTITY_LIST const &entities, double ambient, double diffuse, double specular,
                                       double exponent);
outcome api_rh_set_material_transp(ENTITY_LIST const &entities, double transparency);
outcome api_rh_set_material_texture(ENTITY_LIST const &entities, char const *name);
// API_FAILED for an entity without a material.
outcome api_rh_get_material_color(ENTITY *e, double &red, double &green, double &blue);
// For an entity without a material the outputs are left unwritten, so look at the outcome before
// using them.
outcome api_rh_get_material_reflection(ENTITY *e, double &ambient, double &diffuse, double &specular,
                                       double &exponent);
outcome api_rh_get_material_transp(ENTITY *e, double &transparency);
outcome api_rh_get_material_texture(ENTITY *e, char const *&name);

// 1 when the name is one of the kind's shader names (exactly); a failing list raises its error.
int is_Background_Type(char const *name);
// A null name gives 0 as long as the list itself can be fetched.
int is_Foreground_Type(char const *name);
int is_Color_Type(char const *name);
int is_Reflect_Type(char const *name);
int is_Transp_Type(char const *name);
int is_Displace_Type(char const *name);
int is_Light_Type(char const *name);
int is_Texture_Space_Type(char const *name);
