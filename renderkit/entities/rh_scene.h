#pragma once
// The scene selections: the active light list and the current background, foreground and
// environment map. Process-wide, never saved; the renderers are told as the selections change.

#include "kernel/kernutil/list/entity_list.h"

class RH_LIGHT;
class RH_BACKGROUND;
class RH_FOREGROUND;
class RH_ENVIRONMENT_MAP;

extern ENTITY_LIST *current_lights;
extern RH_BACKGROUND *current_background;
extern RH_FOREGROUND *current_foreground;
extern RH_ENVIRONMENT_MAP *current_env_map;

// Each answers 1 unless an error of severity 3 was reported on the way.
int rh_set_light_list(ENTITY_LIST const &lights);
int rh_get_light_list(ENTITY_LIST &lights);
// Replaces the active light list with the live entries given; records and tells nothing.
int rh_save_light_list(ENTITY_LIST const &lights);
int rh_set_light_state(RH_LIGHT *light, int state);
int rh_get_light_state(RH_LIGHT *light);
int rh_roll_add_light(RH_LIGHT *light);
int rh_roll_remove_light(RH_LIGHT *light);
int rh_set_background(RH_BACKGROUND *background);
int rh_roll_background(RH_BACKGROUND *background);
int rh_get_background(RH_BACKGROUND *&background);
int rh_set_foreground(RH_FOREGROUND *foreground);
int rh_roll_foreground(RH_FOREGROUND *foreground);
int rh_get_foreground(RH_FOREGROUND *&foreground);
int rh_set_environment_map(RH_ENVIRONMENT_MAP *map);
int rh_get_environment_map(RH_ENVIRONMENT_MAP *&map);

// The error state every rh_ operation starts from, and its answer on the way out.
void rh_reset_error_state();
int rh_result();
