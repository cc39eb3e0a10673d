#pragma once
// The shader lists of each kind, the readers of an entity's shader and arguments, and the checks
// the api functions make of render entities and shader arguments (each raises its error).

#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/shader_database.h"

int rh_get_color_comp_list(int &count, char const **&names);
int rh_get_reflect_comp_list(int &count, char const **&names);
int rh_get_transp_comp_list(int &count, char const **&names);
int rh_get_displace_comp_list(int &count, char const **&names);
int rh_get_light_types(int &count, char const **&names);
int rh_get_background_types(int &count, char const **&names);
int rh_get_foreground_types(int &count, char const **&names);
int rh_get_texture_space_types(int &count, char const **&names);

// An entity's shader name, argument count, names and values (the values its own); a null
// entity or one without renderer data raises RH_IE_BAD_HANDLE.
#define RH_READER(FN, CLASS)                                                                      \
    int FN(CLASS *e, char const *&name, int &count, char const **&arg_names, Render_Arg *&args);
RH_READER(rh_get_color_comp, RH_MATERIAL)
RH_READER(rh_get_reflect_comp, RH_MATERIAL)
RH_READER(rh_get_transp_comp, RH_MATERIAL)
RH_READER(rh_get_displace_comp, RH_MATERIAL)
RH_READER(rh_get_light_args, RH_LIGHT)
RH_READER(rh_get_background_args, RH_BACKGROUND)
RH_READER(rh_get_foreground_args, RH_FOREGROUND)
RH_READER(rh_get_texture_space_args, RH_TEXTURE_SPACE)
#undef RH_READER

// The entity has renderer data and is of the kind's class: its handle may be read as the kind's.
int rh_handle_of_kind(RH_ENTITY const *e, Shader_Type kind);

void rh_check_shader(ENTITY *e, Shader_Type kind);
void rh_check_shader_type(Shader_Type kind, char const *name);
void rh_check_shader_arg(RH_ENTITY *e, Shader_Type kind, char const *arg_name, Render_Arg *out);
void rh_check_shader_value(RH_ENTITY *e, Shader_Type kind, char const *arg_name, Render_Arg const &value);
void rh_check_material(RH_MATERIAL *material);
