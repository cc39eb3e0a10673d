/*
 * Carries out render operations on materials, lights, scene settings and model entities inside api
 * frames, each giving an outcome. Four macros form the body of every function that returns an
 * outcome: argument checks, run only while api checking is on, then the work. Changing functions
 * keep their board and enquiries discard theirs, so an enquiry hands its answer back through its
 * parameters. The material value functions go through two templates that lead from an entity to
 * its material, and the setter one makes a missing material on the way. The name tests at the end
 * call the list enquiries and open no frame themselves.
 */
#include "renderkit/intrface/rh_entity_api.h"

#include <math.h>
#include <string.h>

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "renderkit/entities/material_shortcuts.h"
#include "renderkit/entities/rh_operations.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/entities/rh_scene.h"
#include "renderkit/intrface/rh_api_frame.h"
#include "renderkit/intrface/rh_errors.h"

namespace {

// In [0, 1]; a value that is not a number is not. Tested before any comparison, which would
// trap on a NaN.
bool unit_range(double v) { return !std::isnan(v) && v >= 0.0 && v <= 1.0; }

// Raises the caller's own error code for a value outside the range: 1.0 returns quietly, while
// 1.01, -0.1 or a NaN goes to sys_error. It belongs in the checks of a frame, which catches the
// error.
void check_unit_range(double v, int error) {
    if (!unit_range(v))
        sys_error(error);
}

// For a changing call that returns a logical: nonzero is success, 0 becomes API_FAILED. __func__
// supplies the trace name, so the macro must stand directly in the api function; inside a helper
// it would trace the helper's name. Several checks are joined by semicolons, because a comma
// outside parentheses would split the macro argument. An empty first argument means no checks.
#define CHG_R(CHECKS, CALL) RH_CHANGING(__func__, CHECKS, RH_R(CALL))
// Drops the value of the call, so a failure in the work shows only when an error is raised.
#define CHG_I(CHECKS, CALL) RH_CHANGING(__func__, CHECKS, RH_I(CALL))
// Both enquiry forms throw their board away, so work that is meant to change entities would lose
// its changes here.
#define ENQ_R(CHECKS, CALL) RH_ENQUIRY(__func__, CHECKS, RH_R(CALL))
#define ENQ_I(CHECKS, CALL) RH_ENQUIRY(__func__, CHECKS, RH_I(CALL))

}  // namespace

outcome api_rh_create_material(RH_MATERIAL *&material) { CHG_R(, rh_create_material(material)) }

// The kind constant must match the class being made, or the wrong family of shader names would be
// accepted. With api checking off the name goes straight to rh_create_light.
outcome api_rh_create_light(char const *shader, RH_LIGHT *&light) {
    CHG_R(rh_check_shader_type(LIGHT_SHADER, shader), rh_create_light(shader, light))
}
outcome api_rh_create_background(char const *shader, RH_BACKGROUND *&background) {
    CHG_R(rh_check_shader_type(BACKGROUND_SHADER, shader), rh_create_background(shader, background))
}
outcome api_rh_create_foreground(char const *shader, RH_FOREGROUND *&foreground) {
    CHG_R(rh_check_shader_type(FOREGROUND_SHADER, shader), rh_create_foreground(shader, foreground))
}
outcome api_rh_create_texture_space(char const *shader, RH_TEXTURE_SPACE *&space) {
    CHG_R(rh_check_shader_type(TEXTURE_SPACE_SHADER, shader), rh_create_texture_space(shader, space))
}
outcome api_rh_create_cube_environment(unsigned char **images, int channels, int *widths, int *heights,
                                       cube_image_fn fn, RH_ENVIRONMENT_MAP *&map) {
    CHG_R(, rh_create_cube_environment(images, channels, widths, heights, fn, map))
}

outcome api_rh_copy_material(RH_MATERIAL *from, RH_MATERIAL *&copy) { CHG_R(, rh_copy_material(from, copy)) }
outcome api_rh_copy_light(RH_LIGHT *from, RH_LIGHT *&copy) {
    CHG_R(rh_check_shader(from, LIGHT_SHADER), rh_copy_light(from, copy))
}
outcome api_rh_copy_background(RH_BACKGROUND *from, RH_BACKGROUND *&copy) {
    CHG_R(rh_check_shader(from, BACKGROUND_SHADER), rh_copy_background(from, copy))
}
outcome api_rh_copy_foreground(RH_FOREGROUND *from, RH_FOREGROUND *&copy) {
    CHG_R(rh_check_shader(from, FOREGROUND_SHADER), rh_copy_foreground(from, copy))
}
outcome api_rh_copy_texture_space(RH_TEXTURE_SPACE *from, RH_TEXTURE_SPACE *&copy) {
    CHG_R(rh_check_shader(from, TEXTURE_SPACE_SHADER), rh_copy_texture_space(from, copy))
}

outcome api_rh_delete_material(RH_MATERIAL *m) { CHG_R(check_entity(m), rh_delete_material(m)) }
outcome api_rh_delete_light(RH_LIGHT *l) { CHG_R(check_entity(l), rh_delete_light(l)) }
outcome api_rh_delete_background(RH_BACKGROUND *b) { CHG_R(check_entity(b), rh_delete_background(b)) }
outcome api_rh_delete_foreground(RH_FOREGROUND *f) { CHG_R(check_entity(f), rh_delete_foreground(f)) }
// This delete and the next drop the call's value, so only a raised error makes them fail; the four
// above also fail on a returned 0.
outcome api_rh_delete_texture_space(RH_TEXTURE_SPACE *t) { CHG_I(check_entity(t), rh_delete_texture_space(t)) }
outcome api_rh_delete_environment_map(RH_ENVIRONMENT_MAP *map) {
    CHG_I(check_entity(map), rh_delete_environment_map(map))
}

outcome api_rh_def_color_comp(char const *s) { CHG_R(rh_check_shader_type(COLOR_SHADER, s), rh_def_color_comp(s)) }
outcome api_rh_def_reflect_comp(char const *s) {
    CHG_R(rh_check_shader_type(REFLECTANCE_SHADER, s), rh_def_reflect_comp(s))
}
outcome api_rh_def_transp_comp(char const *s) {
    CHG_R(rh_check_shader_type(TRANSPARENCY_SHADER, s), rh_def_transp_comp(s))
}
outcome api_rh_def_displace_comp(char const *s) {
    CHG_R(rh_check_shader_type(DISPLACEMENT_SHADER, s), rh_def_displace_comp(s))
}

// The count and the array come back through the references. name_in below takes these eight
// functions by pointer, so they must all keep the same signature.
outcome api_rh_get_color_comp_list(int &n, char const **&names) { ENQ_I(, rh_get_color_comp_list(n, names)) }
outcome api_rh_get_reflect_comp_list(int &n, char const **&names) { ENQ_I(, rh_get_reflect_comp_list(n, names)) }
outcome api_rh_get_transp_comp_list(int &n, char const **&names) { ENQ_I(, rh_get_transp_comp_list(n, names)) }
outcome api_rh_get_displace_comp_list(int &n, char const **&names) { ENQ_I(, rh_get_displace_comp_list(n, names)) }
outcome api_rh_get_light_types(int &n, char const **&names) { ENQ_I(, rh_get_light_types(n, names)) }
outcome api_rh_get_background_types(int &n, char const **&names) { ENQ_I(, rh_get_background_types(n, names)) }
outcome api_rh_get_foreground_types(int &n, char const **&names) { ENQ_I(, rh_get_foreground_types(n, names)) }
outcome api_rh_get_texture_space_types(int &n, char const **&names) {
    ENQ_I(, rh_get_texture_space_types(n, names))
}

outcome api_rh_set_color_comp(RH_MATERIAL *m, char const *s) {
    CHG_R(rh_check_material(m); rh_check_shader_type(COLOR_SHADER, s), rh_set_color_comp(m, s))
}
outcome api_rh_set_reflect_comp(RH_MATERIAL *m, char const *s) {
    CHG_R(rh_check_material(m); rh_check_shader_type(REFLECTANCE_SHADER, s), rh_set_reflect_comp(m, s))
}
outcome api_rh_set_transp_comp(RH_MATERIAL *m, char const *s) {
    CHG_R(rh_check_material(m); rh_check_shader_type(TRANSPARENCY_SHADER, s), rh_set_transp_comp(m, s))
}
outcome api_rh_set_displace_comp(RH_MATERIAL *m, char const *s) {
    CHG_R(rh_check_material(m); rh_check_shader_type(DISPLACEMENT_SHADER, s), rh_set_displace_comp(m, s))
}

// The four outputs shared by the eight readers, written once so that parameters and forwarded
// arguments keep one order. They must also match RH_API_READER in the header, since a different
// list would define an overload and leave the declared function without a body.
#define READER_ARGS char const *&name, int &count, char const **&arg_names, Render_Arg *&args
#define READER_PASS name, count, arg_names, args
outcome api_rh_get_color_comp(RH_MATERIAL *m, READER_ARGS) {
    ENQ_R(check_entity(m), rh_get_color_comp(m, READER_PASS))
}
outcome api_rh_get_reflect_comp(RH_MATERIAL *m, READER_ARGS) {
    ENQ_R(check_entity(m); rh_check_material(m), rh_get_reflect_comp(m, READER_PASS))
}
outcome api_rh_get_transp_comp(RH_MATERIAL *m, READER_ARGS) {
    ENQ_R(check_entity(m); rh_check_material(m), rh_get_transp_comp(m, READER_PASS))
}
outcome api_rh_get_displace_comp(RH_MATERIAL *m, READER_ARGS) {
    ENQ_R(check_entity(m); rh_check_material(m), rh_get_displace_comp(m, READER_PASS))
}
outcome api_rh_get_light_args(RH_LIGHT *e, READER_ARGS) {
    ENQ_R(check_entity(e); rh_check_shader(e, LIGHT_SHADER), rh_get_light_args(e, READER_PASS))
}
outcome api_rh_get_background_args(RH_BACKGROUND *e, READER_ARGS) {
    ENQ_R(check_entity(e); rh_check_shader(e, BACKGROUND_SHADER), rh_get_background_args(e, READER_PASS))
}
outcome api_rh_get_foreground_args(RH_FOREGROUND *e, READER_ARGS) {
    ENQ_R(check_entity(e); rh_check_shader(e, FOREGROUND_SHADER), rh_get_foreground_args(e, READER_PASS))
}
outcome api_rh_get_texture_space_args(RH_TEXTURE_SPACE *e, READER_ARGS) {
    ENQ_R(check_entity(e); rh_check_shader(e, TEXTURE_SPACE_SHADER), rh_get_texture_space_args(e, READER_PASS))
}
#undef READER_ARGS
#undef READER_PASS

// One check takes the entity, shader kind, argument name and value together, so its kind constant
// has to agree with the setter called beside it.
outcome api_rh_set_color_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(m, COLOR_SHADER, arg, v), rh_set_color_arg(m, arg, v))
}
outcome api_rh_set_reflect_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(m, REFLECTANCE_SHADER, arg, v), rh_set_reflect_arg(m, arg, v))
}
outcome api_rh_set_transp_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(m, TRANSPARENCY_SHADER, arg, v), rh_set_transp_arg(m, arg, v))
}
outcome api_rh_set_displace_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(m, DISPLACEMENT_SHADER, arg, v), rh_set_displace_arg(m, arg, v))
}

// The class first, then null.
outcome api_rh_set_transp_status(RH_MATERIAL *m, int status) {
    CHG_R(rh_check_shader(m, TRANSPARENCY_SHADER); check_entity(m), rh_set_transp_status(m, status))
}
outcome api_rh_set_displace_status(RH_MATERIAL *m, int status) {
    CHG_R(rh_check_shader(m, DISPLACEMENT_SHADER); check_entity(m), rh_set_displace_status(m, status))
}
// The value of this call is dropped, while the displacement getter below turns a returned 0 into
// API_FAILED.
outcome api_rh_get_transp_status(RH_MATERIAL *m, int &status) {
    ENQ_I(check_entity(m); rh_check_material(m), rh_get_transp_status(m, status))
}
outcome api_rh_get_displace_status(RH_MATERIAL *m, int &status) {
    ENQ_R(check_entity(m); rh_check_material(m), rh_get_displace_status(m, status))
}

outcome api_rh_set_light_arg(RH_LIGHT *e, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(e, LIGHT_SHADER, arg, v), rh_set_light_arg(e, arg, v))
}
outcome api_rh_set_background_arg(RH_BACKGROUND *e, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(e, BACKGROUND_SHADER, arg, v), rh_set_background_arg(e, arg, v))
}
outcome api_rh_set_foreground_arg(RH_FOREGROUND *e, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(e, FOREGROUND_SHADER, arg, v), rh_set_foreground_arg(e, arg, v))
}
outcome api_rh_set_texture_space_arg(RH_TEXTURE_SPACE *e, char const *arg, Render_Arg const &v) {
    CHG_R(rh_check_shader_value(e, TEXTURE_SPACE_SHADER, arg, v), rh_set_texture_space_arg(e, arg, v))
}

namespace {
// A removed slot holds a marker that is not an entity, so it is skipped before anything looks at
// the pointer. Every other entry must be a light; the first bad one raises its error before the
// light list is changed.
void check_light_entries(ENTITY_LIST const &lights) {
    for (int i = 0, n = lights.count(); i < n; ++i) {
        ENTITY *e = lights[i];
        if (e == LIST_ENTRY_DELETED)
            continue;
        check_entity(e);
        rh_check_shader(e, LIGHT_SHADER);
    }
}

// Keeps the light's state apart from the success of the call. Given straight to RH_R, a state of 0
// would come out as API_FAILED; here 0 is stored through the pointer and 1 is returned.
int light_state_into(RH_LIGHT *light, int *state) {
    if (state == nullptr)
        return 0;
    *state = rh_get_light_state(light);
    return 1;
}
}  // namespace

outcome api_rh_set_light_list(ENTITY_LIST const &lights) { CHG_R(check_light_entries(lights), rh_set_light_list(lights)) }
outcome api_rh_get_light_list(ENTITY_LIST &lights) { ENQ_I(, rh_get_light_list(lights)) }
outcome api_rh_set_light_state(RH_LIGHT *light, int state) { CHG_R(, rh_set_light_state(light, state)) }
// Nowhere to store the state is a failure, not a write through null.
outcome api_rh_get_light_state(RH_LIGHT *light, int *state) { ENQ_R(, light_state_into(light, state)) }
outcome api_rh_set_background(RH_BACKGROUND *b) { CHG_I(, rh_set_background(b)) }
outcome api_rh_get_background(RH_BACKGROUND *&b) { ENQ_R(, rh_get_background(b)) }
outcome api_rh_set_foreground(RH_FOREGROUND *f) { CHG_I(, rh_set_foreground(f)) }
outcome api_rh_get_foreground(RH_FOREGROUND *&f) { ENQ_R(, rh_get_foreground(f)) }
outcome api_rh_set_environment_map(RH_ENVIRONMENT_MAP *map) {
    // A null map skips the class check and is still passed on to rh_set_environment_map.
    CHG_I(if (map) rh_check_shader(map, ENVIRONMENT_MAP_SHADER), rh_set_environment_map(map))
}
outcome api_rh_get_environment_map(RH_ENVIRONMENT_MAP *&map) { ENQ_I(, rh_get_environment_map(map)) }

outcome api_rh_set_material(ENTITY_LIST const &entities, RH_MATERIAL *material) {
    // The if governs only the first statement: a null material goes unchecked, but the list is
    // checked either way. A bad entry therefore stops the call before any entity is given the
    // material.
    CHG_R(if (material) rh_check_material(material); rh_check_list_entries(entities),
          rh_set_material(entities, material))
}
outcome api_rh_get_material(ENTITY *e, RH_MATERIAL *&material) { ENQ_R(check_entity(e), rh_get_material(e, material)) }
outcome api_rh_set_texture_space(ENTITY_LIST const &entities, RH_TEXTURE_SPACE *space) {
    CHG_I(if (space) rh_check_shader(space, TEXTURE_SPACE_SHADER); rh_check_list_entries(entities),
          rh_set_texture_space(entities, space))
}
outcome api_rh_get_texture_space(ENTITY *e, RH_TEXTURE_SPACE *&space) {
    ENQ_I(check_entity(e), rh_get_texture_space(e, space))
}
outcome api_rh_set_sidedness(ENTITY_LIST const &entities, int sides) {
    CHG_R(rh_check_list_entries(entities), rh_set_sidedness(entities, sides))
}
outcome api_rh_get_sidedness(ENTITY *e, int &sides) { ENQ_R(check_entity(e), rh_get_sidedness(e, sides)) }

namespace {

// Sets a value on the material of every live entry, giving one a new material first; 0 when
// any entry failed, the rest processed all the same.
template <class SET>
int set_on_each_material(ENTITY_LIST const &entities, SET set) {
    int const n = entities.count();
    int all = 1;
    for (int i = 0; i < n; ++i) {
        ENTITY *e = entities[i];
        // Null entries are passed over like removed slots and do not count as failures.
        if (e == LIST_ENTRY_DELETED || e == nullptr)
            continue;
        RH_MATERIAL *material = nullptr;
        // A failure is remembered and the loop goes on. With three entities of which the second
        // fails here, the first and third are still handled and the result is 0.
        if (!rh_get_material(e, material)) {
            all = 0;
            continue;
        }
        // A successful lookup that leaves the pointer null means the entity has no material. It
        // gets one of its own, not one shared across the list.
        if (material == nullptr) {
            // rh_set_material takes a list, so the entity is wrapped in one. Declared inside the
            // loop, it starts empty for each entity.
            ENTITY_LIST only;
            only.add(e);
            // The material must exist before it can be attached, and when creating it fails the
            // second call is not made. An entity that fails at either step never reaches the
            // setter below.
            if (!rh_create_material(material) || !rh_set_material(only, material)) {
                all = 0;
                continue;
            }
        }
        // The value goes on the material, not on the entity, so entities that share a material
        // change together, even those outside the list.
        if (!set(material))
            all = 0;
    }
    // RH_R makes this the outcome: 1 is success, also for an empty list, and 0 is API_FAILED.
    return all;
}

// The reader of the entity's material; 0 when it has none.
template <class GET>
int get_from_material(ENTITY *e, GET get) {
    // A failed lookup and an entity without a material give the same 0. The reader is not called
    // in either case, so the caller's output variables are not written by it. No material is
    // created here, unlike in the setters.
    RH_MATERIAL *material = nullptr;
    if (!rh_get_material(e, material) || material == nullptr)
        return 0;
    return get(material);
}

}  // namespace

outcome api_rh_set_material_color(ENTITY_LIST const &entities, double red, double green, double blue) {
    // The values are tested before the list and the loop, so with checking on a red of 1.2 raises
    // RH_UE_BAD_COLOR_VAL before any material is made or changed. The lambda may capture by
    // reference because it is used only during this call.
    CHG_R(check_unit_range(red, RH_UE_BAD_COLOR_VAL); check_unit_range(green, RH_UE_BAD_COLOR_VAL);
          check_unit_range(blue, RH_UE_BAD_COLOR_VAL); rh_check_list_entries(entities),
          set_on_each_material(entities, [&](RH_MATERIAL *m) { return rh_set_material_color(m, red, green, blue); }))
}
outcome api_rh_set_material_reflection(ENTITY_LIST const &entities, double ambient, double diffuse, double specular,
                                       double exponent) {
    // The first three values must lie in [0, 1]; the exponent has no range check and goes on as
    // given.
    CHG_R(check_unit_range(ambient, RH_UE_BAD_REFLECT_VAL); check_unit_range(diffuse, RH_UE_BAD_REFLECT_VAL);
          check_unit_range(specular, RH_UE_BAD_REFLECT_VAL); rh_check_list_entries(entities),
          set_on_each_material(entities, [&](RH_MATERIAL *m) {
              return rh_set_material_reflection(m, ambient, diffuse, specular, exponent);
          }))
}
outcome api_rh_set_material_transp(ENTITY_LIST const &entities, double transparency) {
    CHG_R(check_unit_range(transparency, RH_UE_BAD_TRANSP_VAL); rh_check_list_entries(entities),
          set_on_each_material(entities,
                               [&](RH_MATERIAL *m) { return rh_set_material_transparency(m, transparency); }))
}
outcome api_rh_set_material_texture(ENTITY_LIST const &entities, char const *name) {
    CHG_R(rh_check_list_entries(entities),
          set_on_each_material(entities, [&](RH_MATERIAL *m) { return rh_set_material_texture_name(m, name); }))
}

outcome api_rh_get_material_color(ENTITY *e, double &red, double &green, double &blue) {
    ENQ_R(, get_from_material(e, [&](RH_MATERIAL *m) { return rh_get_material_color(m, red, green, blue); }))
}
outcome api_rh_get_material_reflection(ENTITY *e, double &ambient, double &diffuse, double &specular,
                                       double &exponent) {
    ENQ_R(, get_from_material(e, [&](RH_MATERIAL *m) {
              return rh_get_material_reflection(m, ambient, diffuse, specular, exponent);
          }))
}
outcome api_rh_get_material_transp(ENTITY *e, double &transparency) {
    ENQ_R(, get_from_material(e, [&](RH_MATERIAL *m) { return rh_get_material_transparency(m, transparency); }))
}
outcome api_rh_get_material_texture(ENTITY *e, char const *&name) {
    ENQ_R(, get_from_material(e, [&](RH_MATERIAL *m) { return rh_get_material_texture_name(m, name); }))
}

namespace {
// Fetches the list afresh on each call and compares with strcmp, so upper and lower case differ.
int name_in(outcome (*list)(int &, char const **&), char const *name) {
    int count = 0;
    char const **names = nullptr;
    // The list is fetched before the name is tested for null, so a failing list raises its error
    // even for a null name.
    check_outcome(list(count, names));
    if (name == nullptr || names == nullptr)
        return 0;
    // A null entry in the array is stepped over, since strcmp needs two real strings.
    for (int i = 0; i < count; ++i)
        if (names[i] && strcmp(names[i], name) == 0)
            return 1;
    return 0;
}
}  // namespace

// These eight open no frame, so an error raised in name_in passes up to their caller. Each call
// also runs a whole enquiry, so to test many names it is cheaper to fetch the list once.
int is_Background_Type(char const *name) { return name_in(api_rh_get_background_types, name); }
int is_Foreground_Type(char const *name) { return name_in(api_rh_get_foreground_types, name); }
int is_Color_Type(char const *name) { return name_in(api_rh_get_color_comp_list, name); }
int is_Reflect_Type(char const *name) { return name_in(api_rh_get_reflect_comp_list, name); }
int is_Transp_Type(char const *name) { return name_in(api_rh_get_transp_comp_list, name); }
int is_Displace_Type(char const *name) { return name_in(api_rh_get_displace_comp_list, name); }
int is_Light_Type(char const *name) { return name_in(api_rh_get_light_types, name); }
int is_Texture_Space_Type(char const *name) { return name_in(api_rh_get_texture_space_types, name); }
