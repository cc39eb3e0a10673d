#pragma once
// Materials read and set as a plain colour, a reflectance, a transparency and a texture name;
// shader arguments flattened to numbers and back; and the body transform under an entity.

#include "kernel/kernutil/vector/transf.h"
#include "renderkit/intrface/render_values.h"

class BODY;
class ENTITY;
class RH_MATERIAL;

// 1 found (outputs set), 0 not (outputs left as they were).
int rh_get_material_color(RH_MATERIAL *m, double &red, double &green, double &blue);
int rh_get_material_reflection(RH_MATERIAL *m, double &ambient, double &diffuse, double &specular, double &exponent);
int rh_get_material_transparency(RH_MATERIAL *m, double &transparency);
int rh_get_material_texture_name(RH_MATERIAL *m, char const *&name);

// 1 done; the component becomes "plain", "phong", "plain" or "wrapped image" when its shader
// lacks the arguments.
int rh_set_material_color(RH_MATERIAL *m, double red, double green, double blue);
int rh_set_material_reflection(RH_MATERIAL *m, double ambient, double diffuse, double specular, double exponent);
int rh_set_material_transparency(RH_MATERIAL *m, double transparency);
int rh_set_material_texture_name(RH_MATERIAL *m, char const *name);

// Tags and a run of doubles (at most 3n); a string's address travels whole, within one process.
void rh_cvt_from_render_args(int n, Render_Arg *args, int *tags, int &count, double *values);
void rh_cvt_to_render_args(int n, int *tags, double *values, Render_Arg *args);
// A new copy of the first n characters, zero-filled and terminated; null for n < 0.
char *rh_cvt_to_cstring(int n, char const *text);

int rh_get_body_transf(BODY *body, transf &out);
// Of the body that owns a face, lump, shell or body.
int rh_get_entity_transf(ENTITY *e, transf &out);
