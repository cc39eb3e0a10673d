/*
 * Prints the shader data behind a render entity to a stream, one titled block for each shader
 * kind. Every printing function hands its entity and shader kind to one shared routine, which asks
 * the shader database for the instance's name, argument names and values and formats each value by
 * its type tag. A material gives up to four blocks, a light, background, foreground or texture
 * space one, and an environment map none.
 */
#include "renderkit/entities/rh_debug.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/shader_database.h"

namespace {

// The block of one instance: its shader's name under the title, then a line per argument.
void shader_block(RH_ENTITY const *e, char const *title, Shader_Type kind, FILE *fp) {
    // An entity without renderer data prints nothing, not even the title.
    if (e == nullptr || fp == nullptr || !e->check_handle())
        return;
    char const *name = nullptr, **arg_names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    // The title waits for this query, so a shader that yields no argument array leaves no trace in
    // the output.
    if (!pi_get_husk_shader_arguments(e->handle(), kind, name, count, arg_names, args) || args == nullptr)
        return;
    debug_string(title, name, fp);
    char text[128];
    for (int i = 0; i < count; ++i) {
        Render_Arg &a = args[i];
        char const *t = arg_names[i];
        switch (a.type()) {
        case ARG_INT:
            debug_int(t, (int)a, fp);
            break;
        case ARG_REAL:
            debug_real(t, (double)a, fp);
            break;
        case ARG_STRING: {
            // The target type picks the Render_Arg conversion; a null string is swapped for a
            // marker before printing.
            char const *s = a;
            debug_string(t, s ? s : "(null)", fp);
            break;
        }
        case ARG_COLOR: {
            Render_Color const c = a;
            // A colour of 1, 0.5, 0 gives "red = 1 green = 0.5 blue = 0"; text longer than 127
            // characters would be cut.
            snprintf(text, sizeof text, "red = %g green = %g blue = %g", c.red(), c.green(), c.blue());
            debug_string(t, text, fp);
            break;
        }
        case ARG_VECTOR: {
            double const *v = a;
            snprintf(text, sizeof text, "( %lg, %lg, %lg )", v[0], v[1], v[2]);
            debug_string(t, text, fp);
            break;
        }
        case ARG_ON_OFF:
            debug_string(t, (int)a == 1 ? "On" : "Off", fp);
            break;
        case ARG_FALL_OFF: {
            int const f = a;
            // A code other than these three leaves s null and the line is skipped, whereas an
            // unknown argument type still prints its name.
            char const *s = f == FALL_OFF_CONSTANT ? "constant"
                            : f == FALL_OFF_INVERSE ? "inverse"
                            : f == FALL_OFF_INVERSE_SQUARED ? "inverse squared"
                                                             : nullptr;
            if (s)
                debug_string(t, s, fp);
            break;
        }
        default:
            debug_string(t, "<unknown type>", fp);
            break;
        }
    }
}

}  // namespace

void rh_debug_material(RH_MATERIAL *material, FILE *fp) {
    shader_block(material, "Color Component", COLOR_SHADER, fp);
    shader_block(material, "Reflectance Component", REFLECTANCE_SHADER, fp);
    shader_block(material, "Displacement Component", DISPLACEMENT_SHADER, fp);
    shader_block(material, "Transparency Component", TRANSPARENCY_SHADER, fp);
}

void rh_debug_light(RH_LIGHT *light, FILE *fp) { shader_block(light, "Shader", LIGHT_SHADER, fp); }
void rh_debug_background(RH_BACKGROUND *background, FILE *fp) {
    shader_block(background, "Shader", BACKGROUND_SHADER, fp);
}
void rh_debug_foreground(RH_FOREGROUND *foreground, FILE *fp) {
    shader_block(foreground, "Shader", FOREGROUND_SHADER, fp);
}
void rh_debug_texture_space(RH_TEXTURE_SPACE *space, FILE *fp) {
    shader_block(space, "Shader", TEXTURE_SPACE_SHADER, fp);
}
void rh_debug_environment_map(RH_ENVIRONMENT_MAP *, FILE *) {}
