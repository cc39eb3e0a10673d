#pragma once
// The procedural layer over the render entities: making, copying and deleting them, setting
// their shaders, arguments and statuses, and giving model entities their materials, texture
// spaces and sidedness. Each starts from a reset error state and answers 1 unless an error of
// severity 3 was reported; a bad handle raises RH_IE_BAD_HANDLE.

#include "kernel/kernutil/list/entity_list.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/render_values.h"

int rh_create_material(RH_MATERIAL *&material);
int rh_create_light(char const *shader, RH_LIGHT *&light);
int rh_create_background(char const *shader, RH_BACKGROUND *&background);
int rh_create_foreground(char const *shader, RH_FOREGROUND *&foreground);
int rh_create_texture_space(char const *shader, RH_TEXTURE_SPACE *&space);
int rh_create_cube_environment(unsigned char **images, int channels, int *widths, int *heights, cube_image_fn fn,
                               RH_ENVIRONMENT_MAP *&map);

int rh_copy_material(RH_MATERIAL *from, RH_MATERIAL *&copy);
int rh_copy_light(RH_LIGHT *from, RH_LIGHT *&copy);
int rh_copy_background(RH_BACKGROUND *from, RH_BACKGROUND *&copy);
int rh_copy_foreground(RH_FOREGROUND *from, RH_FOREGROUND *&copy);
int rh_copy_texture_space(RH_TEXTURE_SPACE *from, RH_TEXTURE_SPACE *&copy);

int rh_delete_material(RH_MATERIAL *material);
int rh_delete_light(RH_LIGHT *light);
int rh_delete_background(RH_BACKGROUND *background);
int rh_delete_foreground(RH_FOREGROUND *foreground);
int rh_delete_texture_space(RH_TEXTURE_SPACE *space);
int rh_delete_environment_map(RH_ENVIRONMENT_MAP *map);

int rh_def_color_comp(char const *shader);
int rh_def_reflect_comp(char const *shader);
int rh_def_transp_comp(char const *shader);
int rh_def_displace_comp(char const *shader);

// 1 when the shader has the argument and the value its type; 0 else (the state recorded all the same).
int rh_set_color_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
int rh_set_reflect_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
int rh_set_transp_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
int rh_set_displace_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value);
int rh_set_light_arg(RH_LIGHT *light, char const *arg, Render_Arg const &value);
int rh_set_background_arg(RH_BACKGROUND *background, char const *arg, Render_Arg const &value);
int rh_set_foreground_arg(RH_FOREGROUND *foreground, char const *arg, Render_Arg const &value);
int rh_set_texture_space_arg(RH_TEXTURE_SPACE *space, char const *arg, Render_Arg const &value);

// A name the table lacks leaves the component, and still answers 1.
int rh_set_color_comp(RH_MATERIAL *m, char const *shader);
int rh_set_reflect_comp(RH_MATERIAL *m, char const *shader);
int rh_set_transp_comp(RH_MATERIAL *m, char const *shader);
int rh_set_displace_comp(RH_MATERIAL *m, char const *shader);

int rh_set_transp_status(RH_MATERIAL *m, int status);
int rh_get_transp_status(RH_MATERIAL *m, int &status);
int rh_set_displace_status(RH_MATERIAL *m, int status);
int rh_get_displace_status(RH_MATERIAL *m, int &status);

// Through the entity's render attribute, made when it has none; a null entity is ignored.
int rh_set_entity_material(ENTITY *e, RH_MATERIAL *material);
int rh_set_entity_texture_space(ENTITY *e, RH_TEXTURE_SPACE *space);
int rh_set_sides(ENTITY *e, int sides);
int rh_set_material(ENTITY_LIST const &entities, RH_MATERIAL *material);
int rh_set_texture_space(ENTITY_LIST const &entities, RH_TEXTURE_SPACE *space);
// Values other than 1 and 2 become 0.
int rh_set_sidedness(ENTITY_LIST const &entities, int sides);
int rh_get_material(ENTITY *e, RH_MATERIAL *&material);
int rh_get_texture_space(ENTITY *e, RH_TEXTURE_SPACE *&space);
int rh_get_sidedness(ENTITY *e, int &sides);
