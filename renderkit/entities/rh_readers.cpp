/*
 * Answers which shaders a kind offers and which arguments an entity's shader holds, and checks
 * whether an entity, name, argument or value fits a kind. The list and argument readers clear the
 * error state first and return a result. The rh_check_ functions return nothing and clear nothing;
 * they only report errors, on top of whatever state the caller has set up. Where an entity is
 * matched to a kind, class_test supplies the class to expect.
 */
#include "renderkit/entities/rh_readers.h"

#include <string.h>

#include "renderkit/entities/rh_scene.h"
#include "renderkit/intrface/rh_errors.h"

namespace {

int list_of(Shader_Type kind, int &count, char const **&names) {
    rh_reset_error_state();
    pi_get_shader_list(kind, count, names);
    return rh_result();
}

void raise(int error) { rh_error_notify(error, 3, nullptr); }

// A bad handle returns before the outputs are touched. Otherwise the renderer's own answer is
// returned, not rh_result().
int read(RH_ENTITY *e, Shader_Type kind, char const *&name, int &count, char const **&arg_names, Render_Arg *&args) {
    rh_reset_error_state();
    if (!rh_handle_of_kind(e, kind)) {
        raise(RH_IE_BAD_HANDLE);
        return 0;
    }
    return pi_get_husk_shader_arguments(e->handle(), kind, name, count, arg_names, args);
}

// The entity class of a kind's entities.
int (*class_test(Shader_Type kind))(ENTITY const *) {
    // A material carries four shaders at once, so four kinds lead to its class. A kind not listed
    // gives null, which callers must test before calling the result.
    switch (kind) {
    case BACKGROUND_SHADER:
        return is_RH_BACKGROUND;
    case FOREGROUND_SHADER:
        return is_RH_FOREGROUND;
    case TEXTURE_SPACE_SHADER:
        return is_RH_TEXTURE_SPACE;
    case LIGHT_SHADER:
        return is_RH_LIGHT;
    case ENVIRONMENT_MAP_SHADER:
        return is_RH_ENVIRONMENT_MAP;
    case REFLECTANCE_SHADER:
    case DISPLACEMENT_SHADER:
    case COLOR_SHADER:
    case TRANSPARENCY_SHADER:
        return is_RH_MATERIAL;
    default:
        return nullptr;
    }
}

}  // namespace

int rh_handle_of_kind(RH_ENTITY const *e, Shader_Type kind) {
    if (e == nullptr || !e->check_handle())
        return 0;
    // No error is raised here, so callers decide whether to report one. A kind with no entity
    // class answers 0.
    auto is_kind = class_test(kind);
    return is_kind && is_kind(e);
}

int rh_get_color_comp_list(int &count, char const **&names) { return list_of(COLOR_SHADER, count, names); }
int rh_get_reflect_comp_list(int &count, char const **&names) { return list_of(REFLECTANCE_SHADER, count, names); }
int rh_get_transp_comp_list(int &count, char const **&names) { return list_of(TRANSPARENCY_SHADER, count, names); }
int rh_get_displace_comp_list(int &count, char const **&names) { return list_of(DISPLACEMENT_SHADER, count, names); }
int rh_get_light_types(int &count, char const **&names) { return list_of(LIGHT_SHADER, count, names); }
int rh_get_background_types(int &count, char const **&names) { return list_of(BACKGROUND_SHADER, count, names); }
int rh_get_foreground_types(int &count, char const **&names) { return list_of(FOREGROUND_SHADER, count, names); }
int rh_get_texture_space_types(int &count, char const **&names) { return list_of(TEXTURE_SPACE_SHADER, count, names); }

// Each reader only fixes a class and a kind for read(), so that passing a background to the light
// reader fails to compile.
#define RH_READER(FN, CLASS, KIND)                                                                \
    int FN(CLASS *e, char const *&name, int &count, char const **&arg_names, Render_Arg *&args) {  \
        return read(e, KIND, name, count, arg_names, args);                                       \
    }
RH_READER(rh_get_color_comp, RH_MATERIAL, COLOR_SHADER)
RH_READER(rh_get_reflect_comp, RH_MATERIAL, REFLECTANCE_SHADER)
RH_READER(rh_get_transp_comp, RH_MATERIAL, TRANSPARENCY_SHADER)
RH_READER(rh_get_displace_comp, RH_MATERIAL, DISPLACEMENT_SHADER)
RH_READER(rh_get_light_args, RH_LIGHT, LIGHT_SHADER)
RH_READER(rh_get_background_args, RH_BACKGROUND, BACKGROUND_SHADER)
RH_READER(rh_get_foreground_args, RH_FOREGROUND, FOREGROUND_SHADER)
RH_READER(rh_get_texture_space_args, RH_TEXTURE_SPACE, TEXTURE_SPACE_SHADER)
#undef RH_READER

void rh_check_shader(ENTITY *e, Shader_Type kind) {
    if (e == nullptr) {
        raise(RH_IE_BAD_HANDLE);
        return;
    }
    // Only the class is compared, not the handle. A kind with no entity class passes without an
    // error.
    if (auto is_kind = class_test(kind); is_kind && !is_kind(e))
        raise(RH_IE_ENTITY_MISMATCH);
}

void rh_check_shader_type(Shader_Type kind, char const *name) {
    // Environment maps and kinds without a table are not looked up, so any name passes for them.
    if (kind == ENVIRONMENT_MAP_SHADER || pdb_table_of(kind) == nullptr)
        return;
    int count = 0;
    char const **names = nullptr;
    pi_get_shader_list(kind, count, names);
    // The comparison is exact, case included, and a null name matches nothing, so it ends as
    // unknown.
    for (int i = 0; i < count; ++i)
        if (name && names[i] && strcmp(names[i], name) == 0)
            return;
    raise(RH_IE_UNKN_SHADER);
}

void rh_check_shader_arg(RH_ENTITY *e, Shader_Type kind, char const *arg_name, Render_Arg *out) {
    rh_check_shader(e, kind);
    if (kind == ENVIRONMENT_MAP_SHADER)
        return;
    char const *name = nullptr, **arg_names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    // check_handle() stands before the argument call because that call already uses handle().
    if (!e->check_handle() || !pi_get_husk_shader_arguments(e->handle(), kind, name, count, arg_names, args) ||
        pdb_table_of(kind) == nullptr) {
        raise(RH_IE_UNKN_SHADER);
        return;
    }
    // A null out asks only about the entity and its shader; the argument name is then ignored.
    if (out == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (arg_name && arg_names[i] && strcmp(arg_names[i], arg_name) == 0) {
            *out = args[i];
            return;
        }
    raise(RH_IE_UNKN_ARG);
}

void rh_check_shader_value(RH_ENTITY *e, Shader_Type kind, char const *arg_name, Render_Arg const &value) {
    Render_Arg scratch;
    rh_check_shader_arg(e, kind, arg_name, &scratch);
    // Types alone are compared; what the value holds is not looked at.
    if (scratch.type() != value.type())
        raise(RH_IE_ARG_MISMATCH);
}

// Going through void below keeps the address unchanged, so the check relies on the ENTITY base
// lying at the very start of a render entity. The renderer handle is not tested.
void rh_check_material(RH_MATERIAL *material) {
    if (material == nullptr) {
        raise(RH_IE_BAD_HANDLE);
        return;
    }
    // What the caller passed may be another render entity: ask its class through the base.
    if (static_cast<ENTITY const *>(static_cast<void const *>(material))->identity() != RH_MATERIAL_TYPE)
        raise(RH_IE_ENTITY_MISMATCH);
}
