/*
 * Reduces shader instances to a few plain numbers, choosing the rule by the instance's index
 * within its kind. Each rule reads arguments by fixed position, and a position past the instance's
 * count reads as 0 or black. Colours, and a material's factors and exponent, are then raised to at
 * least 0. A null instance leaves the output untouched, and a light or foreground writes only the
 * fields its index uses, so the rest keep what the caller put there.
 */
#include "renderkit/entities/basic_values.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"

namespace {

// Argument n of an instance, read without looking at its tag.
double real_of(PdbComponent const *c, int n) { return n < c->count ? (double)c->args[n] : 0.0; }

void colour_of(PdbComponent const *c, int n, double out[3]) {
    if (n >= c->count) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    double const *r = c->args[n];
    for (int i = 0; i < 3; ++i)
        out[i] = r[i];
}

void set3(double out[3], double a, double b, double c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
}

// p a1 + q a2 into out.
void mix_of(PdbComponent const *c, int n1, double p, int n2, double q, double out[3]) {
    double a[3], b[3];
    colour_of(c, n1, a);
    colour_of(c, n2, b);
    for (int i = 0; i < 3; ++i)
        out[i] = p * a[i] + q * b[i];
}

// A NaN is not less than 0 and passes through unchanged.
void no_negatives(double *v, int n) {
    for (int i = 0; i < n; ++i)
        if (v[i] < 0.0)
            v[i] = 0.0;
}

// 1 / (3 r + 0.001), taken as 0.001 where that is not greater than 0 (a denominator of 0 or
// less gives no quotient worth having, and would trap).
double exponent_of(double r) {
    // A roughness r of 0 gives 1000 and one of 0.333 gives about 1, so rougher surfaces get
    // smaller exponents. The negated test also catches a NaN.
    double const d = 3.0 * r + 0.001;
    if (!(d > 0.0))
        return 0.001;
    return 1.0 / d;
}

}  // namespace

void pi_extract_br_material(PdbMaterial *state, int component) {
    if (component == 0)
        pi_extract_br_color(state);
    else if (component == 1)
        pi_extract_br_reflectance(state);
}

void pi_extract_br_color(PdbMaterial *state) {
    PdbComponent const *c = state->color;
    double *out = state->color_rgb;
    if (c == nullptr)
        return;
    switch (c->index) {
    case 0:
    case 13:
        set3(out, 0, 0, 0);
        break;
    case 1:
        set3(out, 0.5, 0.5, 0.7);
        break;
    // Fades the base colour towards white as m falls: a channel of 0.2 with m 0.25 gives 0.2 *
    // 0.25 + 0.75 = 0.8. The clamp of m to 0..1 keeps the result between the base and white.
    case 2: {
        double m = real_of(c, 2);
        m = m < 0.0 ? 0.0 : m > 1.0 ? 1.0 : m;
        double base[3];
        colour_of(c, 0, base);
        for (int i = 0; i < 3; ++i)
            out[i] = base[i] * m + (1.0 - m);
        break;
    }
    case 3:
    case 5:
    case 11:
    case 15:
    case 16:
        colour_of(c, 2, out);
        break;
    case 4:
        colour_of(c, 0, out);
        break;
    // The weights in each of these mixes add up to 1, so the result lies between the two colours:
    // channels of 1 and 0 give 0.3 here.
    case 6:
        mix_of(c, 1, 0.3, 2, 0.7, out);
        break;
    case 7:
        mix_of(c, 1, 0.75, 2, 0.25, out);
        break;
    case 8:
    case 9:
    case 12:
    case 14:
    case 17:
        colour_of(c, 4, out);
        break;
    case 10:
        mix_of(c, 1, 0.5, 2, 0.5, out);
        break;
    // An index without a rule gives white, unlike the missing argument of a known shader, which
    // gives black.
    default:
        set3(out, 1, 1, 1);
        break;
    }
    no_negatives(out, 3);
}

void pi_extract_br_reflectance(PdbMaterial *state) {
    PdbComponent const *c = state->reflectance;
    if (c == nullptr)
        return;
    // The state may hold values of an earlier shader, so the flag is cleared and the specular
    // colour set to white first; the cases below change them only where they differ.
    state->constant_shading = 0;
    double &ambient = state->ambient, &diffuse = state->diffuse, &specular = state->specular,
           &exponent = state->exponent;
    double *specular_rgb = state->specular_rgb;
    set3(specular_rgb, 1, 1, 1);
    auto factors = [&](double a, double d, double s, double e) {
        ambient = a;
        diffuse = d;
        specular = s;
        exponent = e;
    };
    switch (c->index) {
    case 0:
    case 4:
    case 8:
        factors(real_of(c, 0), real_of(c, 1), real_of(c, 2), exponent_of(real_of(c, 4)));
        break;
    case 1:
        factors(real_of(c, 0), real_of(c, 1), real_of(c, 2), exponent_of(real_of(c, 4)));
        // Each channel is |1 - a|^3.5 plus 0.225 times a second argument: 0.5 and 0.4 give about
        // 0.088 + 0.09 = 0.178. The absolute value matters, since pow of a negative base with a
        // fractional exponent is a NaN.
        for (int k = 0; k < 3; ++k) {
            double v = fabs(1.0 - real_of(c, 5 + k));
            if (v != 0.0)
                v = pow(v, 3.5);
            specular_rgb[k] = v + 0.225 * real_of(c, 8 + k);
        }
        break;
    case 2:
        // Unlit shading is expressed in the factors too: full ambient and nothing else, so code
        // that ignores the flag still gets the plain colour.
        state->constant_shading = 1;
        factors(1, 0, 0, 0);
        set3(specular_rgb, 0, 0, 0);
        break;
    case 3:
        factors(real_of(c, 0), real_of(c, 1), real_of(c, 2), 0);
        break;
    case 5:
        factors(0, 0, real_of(c, 0), exponent_of(real_of(c, 3)));
        break;
    case 6:
        factors(real_of(c, 0), real_of(c, 1), 0, 0);
        set3(specular_rgb, 0, 0, 0);
        break;
    case 7:
        factors(real_of(c, 0), 0, real_of(c, 1), 0);
        break;
    case 9:
        // The fourth argument is taken as the exponent itself here, not as a roughness to be
        // converted.
        factors(real_of(c, 0), real_of(c, 1), real_of(c, 2), real_of(c, 3));
        colour_of(c, 4, specular_rgb);
        break;
    case 10:
        factors(real_of(c, 0), real_of(c, 1), real_of(c, 2), exponent_of(real_of(c, 3)));
        colour_of(c, 4, specular_rgb);
        break;
    default:
        factors(1, 0.75, 0.25, 10);
        break;
    }
    // The four factors are separate members, not an array, so each is clamped through its own
    // pointer.
    double *values[4] = {&ambient, &diffuse, &specular, &exponent};
    for (double *v : values)
        no_negatives(v, 1);
    no_negatives(specular_rgb, 3);
}

void pi_extract_br_light(PdbComponent *light, PdbLight *out) {
    if (light == nullptr || out == nullptr)
        return;
    out->index = light->index;
    // The intensity is passed on unclamped, so a negative one stays negative; only the colour is
    // raised to 0.
    out->intensity = real_of(light, 0);
    colour_of(light, 1, out->color);
    no_negatives(out->color, 3);
    switch (light->index) {
    case 1:
        colour_of(light, 2, out->location);
        colour_of(light, 3, out->target);
        break;
    case 3:
        colour_of(light, 2, out->location);
        // A light given too few arguments to name a fall-off gets the constant one, rather than
        // whatever 0 would mean.
        out->fall_off = 3 < light->count ? (Fall_Off_Type)light->args[3] : FALL_OFF_CONSTANT;
        break;
    case 4: {
        colour_of(light, 2, out->location);
        colour_of(light, 3, out->target);
        out->fall_off = 4 < light->count ? (Fall_Off_Type)light->args[4] : FALL_OFF_CONSTANT;
        double cone = real_of(light, 5), delta = real_of(light, 6), beam = real_of(light, 7);
        // The cone is limited before the delta, because the delta's limit is half the limited
        // cone: a cone of 200 and a delta of 120 become 180 and 90.
        cone = cone < 0.0 ? 0.0 : cone > 180.0 ? 180.0 : cone;
        delta = delta < 0.0 ? 0.0 : delta > cone / 2 ? cone / 2 : delta;
        out->cone_angle = cone;
        out->cone_delta_angle = delta;
        out->beam_distribution = beam < 0.0 ? 0.0 : beam;
        break;
    }
    default:
        break;
    }
}

void pi_extract_br_background(PdbComponent *background, PdbBackground *out) {
    if (background == nullptr || out == nullptr)
        return;
    switch (background->index) {
    case 0:
        // A two-colour background is reduced to a single colour, weighted four to one towards the
        // second.
        mix_of(background, 1, 0.2, 2, 0.8, out->color);
        break;
    case 1:
    case 3:
        colour_of(background, 0, out->color);
        break;
    default:
        set3(out->color, 0, 0, 0);
        break;
    }
    no_negatives(out->color, 3);
}

void pi_extract_br_foreground(PdbComponent *foreground, PdbForeground *out) {
    if (foreground == nullptr || out == nullptr)
        return;
    out->index = foreground->index;
    switch (foreground->index) {
    case 1:
        // The distances are taken as given, with neither a clamp nor a check that near is less
        // than far.
        out->near_distance = real_of(foreground, 0);
        out->far_distance = real_of(foreground, 1);
        colour_of(foreground, 2, out->color);
        break;
    case 2:
        out->distance = real_of(foreground, 0);
        colour_of(foreground, 1, out->color);
        break;
    // Black is the colour for every other index, and the distances are left as they were.
    default:
        set3(out->color, 0, 0, 0);
        break;
    }
    no_negatives(out->color, 3);
}

void pi_set_standard_light(void *, float, float *, float *) { obri_printf("STD!  called pi_set_standard_light\n"); }
void pi_set_standard_background(void *, float *, float *) {
    obri_printf("STD!  called pi_set_standard_background\n");
}
void pi_set_standard_foreground(void *, float *, float *) {
    obri_printf("STD!  called pi_set_standard_foreground\n");
}
void pi_set_standard_state(void *, float *, float, float, float, float) {
    obri_printf("STD!  called pi_set_standard_state\n");
}
// The colour and the four references are left unwritten, so the caller still holds its own values
// afterwards.
void pi_get_standard_state(void *, float *, float &, float &, float &, float &) {
    obri_printf("STD!  called pi_get_standard_state\n");
}
