#pragma once
// The basic rendering values: a material reduced to a representative colour, a specular colour,
// three factors and an exponent (and a flag for unlit shading) by fixed rules per built-in
// shader; a light, a background and a foreground reduced into the caller's structures. And the
// standard-value setters, which keep nothing.

#include <stdint.h>

#include "renderkit/entities/shader_database.h"
#include "renderkit/intrface/render_values.h"

struct PdbLight {
    int32_t index;
    double intensity;
    double color[3];
    double location[3];
    double target[3];
    double cone_angle, cone_delta_angle, beam_distribution;
    Fall_Off_Type fall_off;
};

struct PdbBackground {
    double color[3];
};

struct PdbForeground {
    int32_t index;
    double near_distance, far_distance, distance;
    double color[3];
};

// Component 0 derives the representative colour, 1 the reflectance values; others nothing.
void pi_extract_br_material(PdbMaterial *state, int component);
void pi_extract_br_color(PdbMaterial *state);
void pi_extract_br_reflectance(PdbMaterial *state);
void pi_extract_br_light(PdbComponent *light, PdbLight *out);
void pi_extract_br_background(PdbComponent *background, PdbBackground *out);
void pi_extract_br_foreground(PdbComponent *foreground, PdbForeground *out);

// Each writes "STD!  called <its name>\n" and does nothing more.
void pi_set_standard_light(void *handle, float intensity, float *colour, float *position);
void pi_set_standard_background(void *handle, float *top, float *bottom);
void pi_set_standard_foreground(void *handle, float *a, float *b);
void pi_set_standard_state(void *handle, float *colour, float ambient, float diffuse, float specular, float exponent);
void pi_get_standard_state(void *handle, float *colour, float &ambient, float &diffuse, float &specular,
                           float &exponent);
