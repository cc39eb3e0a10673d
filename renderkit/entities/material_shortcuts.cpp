/*
 * Offers short ways to read and set the common values of a material, along with converters and
 * body transform lookups. Colour and reflection are read from values already derived in the
 * material's state, while transparency and the texture name come from the arguments of the current
 * shader. The setters try the current shader first and switch to a simple one only when it does
 * not take the value. The converters flatten arguments into tags and doubles and back. The lookups
 * climb from a face, shell or lump to its body.
 */
#include "renderkit/entities/material_shortcuts.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "renderkit/entities/rh_entity.h"
#include "renderkit/entities/rh_operations.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/entities/shader_database.h"

namespace {

// Only a material's handle is a material state.
PdbMaterial const *state_of(RH_MATERIAL const *m) {
    return rh_handle_of_kind(m, COLOR_SHADER) ? static_cast<PdbMaterial const *>(m->handle()) : nullptr;
}

// The index of the argument a setter changes: the first of the one shader that has it, or any
// of that name (and, where asked, of that tag); -1 when none.
int matching_arg(char const *shader, char const *own_shader, int count, char const **names, Render_Arg const *args,
                 char const *arg, Arg_Type tag) {
    // On the shader's own kind the first argument matches whatever its name or tag. On others the
    // name decides, and the tag too unless it is ARG_NONE. With a count of 0 nothing matches, not
    // even on the own shader.
    for (int i = 0; i < count; ++i) {
        if (i == 0 && strcmp(shader, own_shader) == 0)
            return i;
        if (names[i] && strcmp(names[i], arg) == 0 && (tag == ARG_NONE || args[i].type() == tag))
            return i;
    }
    return -1;
}

// These signatures let set_through serve the colour and the transparency component with the same
// steps.
typedef int (*reader_fn)(RH_MATERIAL *, char const *&, int &, char const **&, Render_Arg *&);
typedef int (*arg_setter_fn)(RH_MATERIAL *, char const *, Render_Arg const &);
typedef int (*comp_setter_fn)(RH_MATERIAL *, char const *);

// Sets the argument on the current shader when it has it, else switches to the fallback shader
// and sets it there.
int set_through(RH_MATERIAL *m, reader_fn read, arg_setter_fn set_arg, comp_setter_fn set_comp, char const *shader,
                char const *arg, Arg_Type tag, Render_Arg const &value) {
    if (m == nullptr)
        return 0;
    char const *name = nullptr, **names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    // A component that cannot be read or has no name counts as lacking the argument and goes on to
    // the switch.
    if (read(m, name, count, names, args) && name && matching_arg(name, shader, count, names, args, arg, tag) >= 0)
        return set_arg(m, arg, value);
    // If the switch succeeds but the argument is then refused, the result is 0 with the fallback
    // shader left in place.
    if (!set_comp(m, shader))
        return 0;
    return set_arg(m, arg, value);
}

// Clamped into the int range; a non-finite value gives 0.
int to_int(double d) {
    // Converting a double outside the int range is undefined in C++, so the limits are tested
    // before the cast. 3e9 gives INT_MAX, and -2.7 gives -2, as the cast cuts towards zero.
    if (!std::isfinite(d))
        return 0;
    if (d >= (double)INT_MAX)
        return INT_MAX;
    if (d <= (double)INT_MIN)
        return INT_MIN;
    return (int)d;
}

}  // namespace

int rh_get_material_color(RH_MATERIAL *m, double &red, double &green, double &blue) {
    // This is the representative colour, so a patterned or textured material also answers with one
    // colour.
    PdbMaterial const *s = state_of(m);
    if (s == nullptr)
        return 0;
    red = s->color_rgb[0];
    green = s->color_rgb[1];
    blue = s->color_rgb[2];
    return 1;
}

int rh_get_material_reflection(RH_MATERIAL *m, double &ambient, double &diffuse, double &specular,
                               double &exponent) {
    PdbMaterial const *s = state_of(m);
    if (s == nullptr)
        return 0;
    ambient = s->ambient;
    diffuse = s->diffuse;
    specular = s->specular;
    exponent = s->exponent;
    return 1;
}

int rh_get_material_transparency(RH_MATERIAL *m, double &transparency) {
    PdbMaterial const *s = state_of(m);
    // A material whose transparency status is 0 fails here instead of reporting a value of 0, so
    // callers must look at the result.
    if (s == nullptr || s->transparency_status == 0)
        return 0;
    char const *name = nullptr, **names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    if (!rh_get_transp_comp(m, name, count, names, args) || name == nullptr)
        return 0;
    int const i = matching_arg(name, "plain", count, names, args, "color", ARG_COLOR);
    if (i < 0)
        return 0;
    Render_Color const c = args[i];
    // A coloured transparency is reduced to its mean: (0.2, 0.4, 0.6) gives 0.4. The setter stores
    // three equal channels, so its value comes back but for rounding.
    transparency = (c.red() + c.green() + c.blue()) / 3;
    return 1;
}

int rh_get_material_texture_name(RH_MATERIAL *m, char const *&file) {
    if (m == nullptr)
        return 0;
    char const *name = nullptr, **names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    // The count is tested before the first argument is read below, as an instance may have none.
    if (!rh_get_color_comp(m, name, count, names, args) || name == nullptr || strcmp(name, "wrapped image") != 0 ||
        count < 1)
        return 0;
    file = args[0];
    return 1;
}

int rh_set_material_color(RH_MATERIAL *m, double red, double green, double blue) {
    // With ARG_NONE an argument called "color" is set whatever its tag; the transparency setter
    // below insists on a colour.
    return set_through(m, rh_get_color_comp, rh_set_color_arg, rh_set_color_comp, "plain", "color", ARG_NONE,
                       Render_Arg(Render_Color(red, green, blue)));
}

int rh_set_material_transparency(RH_MATERIAL *m, double t) {
    return set_through(m, rh_get_transp_comp, rh_set_transp_arg, rh_set_transp_comp, "plain", "color", ARG_COLOR,
                       Render_Arg(Render_Color(t, t, t)));
}

int rh_set_material_texture_name(RH_MATERIAL *m, char const *file) {
    return set_through(m, rh_get_color_comp, rh_set_color_arg, rh_set_color_comp, "wrapped image", "file name",
                       ARG_NONE, Render_Arg(file));
}

int rh_set_material_reflection(RH_MATERIAL *m, double ambient, double diffuse, double specular, double exponent) {
    if (m == nullptr)
        return 0;
    char const *const names[4] = {"ambient factor", "diffuse factor", "specular factor", "exponent"};
    double const values[4] = {ambient, diffuse, specular, exponent};
    // Stops at the first argument refused, so the earlier ones may already be set when it fails.
    auto set_all = [&] {
        for (int i = 0; i < 4; ++i)
            if (!rh_set_reflect_arg(m, names[i], Render_Arg(values[i])))
                return false;
        return true;
    };
    char const *name = nullptr, **arg_names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    // A shader lacking one of the four, such as one without an exponent, fails in set_all. The
    // material then becomes "phong" and all four are set again from the start, so nothing depends
    // on how far the first attempt got.
    if (rh_get_reflect_comp(m, name, count, arg_names, args) && set_all())
        return 1;
    if (!rh_set_reflect_comp(m, "phong"))
        return 0;
    return set_all() ? 1 : 0;
}

// tags needs room for n entries and values for up to 3 n, since a colour or vector takes three. An
// integer, a colour and a real give 1 + 3 + 1 = 5 values, and count is 5.
void rh_cvt_from_render_args(int n, Render_Arg *args, int *tags, int &count, double *values) {
    count = 0;
    for (int i = 0; i < n; ++i) {
        Render_Arg &a = args[i];
        tags[i] = a.type();
        switch (a.type()) {
        case ARG_INT:
        case ARG_ON_OFF:
        case ARG_FALL_OFF:
            values[count++] = (int)a;
            break;
        case ARG_REAL:
            values[count++] = (double)a;
            break;
        case ARG_STRING:
            // The whole address: exact in a double below 2^53, which every address here is.
            values[count++] = (double)(uintptr_t)(char const *)a;
            break;
        case ARG_COLOR:
        case ARG_VECTOR: {
            double const *r = a;
            for (int k = 0; k < 3; ++k)
                values[count++] = r[k];
            break;
        }
        // The tag is recorded but no value is written. The reverse conversion skips such a tag
        // without consuming a value, which keeps the two in step.
        default:
            break;
        }
    }
}

// The tags alone decide how many values each argument consumes, so they must be the ones the
// values were written with; a wrong tag shifts every argument after it.
void rh_cvt_to_render_args(int n, int *tags, double *values, Render_Arg *args) {
    int at = 0;
    for (int i = 0; i < n; ++i) {
        switch (tags[i]) {
        case ARG_INT:
            args[i] = to_int(values[at++]);
            break;
        case ARG_ON_OFF:
            args[i] = (On_Off_Type)to_int(values[at++]);
            break;
        case ARG_FALL_OFF:
            args[i] = (Fall_Off_Type)to_int(values[at++]);
            break;
        case ARG_REAL:
            args[i] = values[at++];
            break;
        case ARG_STRING: {
            double const v = values[at++];
            // A negative or non-finite number cannot be an address and becomes a null pointer.
            uintptr_t const address = std::isfinite(v) && v >= 0 ? (uintptr_t)v : 0;
            args[i] = reinterpret_cast<char const *>(address);
            break;
        }
        case ARG_COLOR:
            args[i] = Render_Color(values[at], values[at + 1], values[at + 2]);
            at += 3;
            break;
        case ARG_VECTOR:
            args[i] = static_cast<double const *>(values + at);
            at += 3;
            break;
        default:
            break;
        }
    }
}

// Returns n + 1 characters, which the caller frees with delete[]. With n 5, "ab" gives a, b and
// four nulls; with n 2, "abcd" gives "ab". A null text gives nulls throughout, and a negative n
// gives no buffer at all.
char *rh_cvt_to_cstring(int n, char const *text) {
    if (n < 0)
        return nullptr;
    char *copy = new char[(size_t)n + 1];
    int i = 0;
    for (; text && i < n && text[i]; ++i)
        copy[i] = text[i];
    for (; i <= n; ++i)
        copy[i] = '\0';
    return copy;
}

// The identity must be exactly a body's, and out is written only on success.
int rh_get_body_transf(BODY *body, transf &out) {
    if (body == nullptr || body->identity() != BODY_TYPE || body->transform() == nullptr)
        return 0;
    out = body->transform()->transform();
    return 1;
}

int rh_get_entity_transf(ENTITY *e, transf &out) {
    if (e == nullptr)
        return 0;
    // Stays null for every other type and wherever a link of the climb is missing;
    // rh_get_body_transf turns that into a 0, so the branches need no failure return of their own.
    BODY *body = nullptr;
    int const type = e->identity();
    if (type == FACE_TYPE) {
        SHELL *s = static_cast<FACE *>(e)->shell();
        LUMP *l = s ? s->lump() : nullptr;
        body = l ? l->body() : nullptr;
    } else if (type == BODY_TYPE) {
        body = static_cast<BODY *>(e);
    } else if (type == LUMP_TYPE) {
        body = static_cast<LUMP *>(e)->body();
    } else if (type == SHELL_TYPE) {
        LUMP *l = static_cast<SHELL *>(e)->lump();
        body = l ? l->body() : nullptr;
    }
    return rh_get_body_transf(body, out);
}
