#pragma once
// The shader data of render entities as titled debug lines: the shader's name, then one line
// per argument.

#include <stdio.h>

class RH_MATERIAL;
class RH_LIGHT;
class RH_BACKGROUND;
class RH_FOREGROUND;
class RH_TEXTURE_SPACE;
class RH_ENVIRONMENT_MAP;

void rh_debug_material(RH_MATERIAL *material, FILE *fp);
void rh_debug_light(RH_LIGHT *light, FILE *fp);
void rh_debug_background(RH_BACKGROUND *background, FILE *fp);
void rh_debug_foreground(RH_FOREGROUND *foreground, FILE *fp);
void rh_debug_texture_space(RH_TEXTURE_SPACE *space, FILE *fp);
// Prints nothing.
void rh_debug_environment_map(RH_ENVIRONMENT_MAP *map, FILE *fp);
