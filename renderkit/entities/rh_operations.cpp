/*
 * Carries out requests on render entities through a few local helpers with a common sequence:
 * clear the error state, check the handle, back up an entity that is to change, call the renderer,
 * then turn recorded errors into the answer. The public functions mainly choose the class and the
 * Shader_Type. Requests on model entities go through the ATTRIB_RENDER attached to the entity, and
 * the list versions repeat the single-entity call. The error state is shared, so a new request
 * wipes what the previous one reported.
 */
#include "renderkit/entities/rh_operations.h"

#include "renderkit/entities/attrib_render.h"
#include "renderkit/entities/rh_readers.h"
#include "renderkit/entities/rh_scene.h"
#include "renderkit/entities/shader_database.h"
#include "renderkit/intrface/rh_errors.h"

namespace {

void raise(int error) { rh_error_notify(error, 3, nullptr); }

// A null entity or one without renderer data is a bad handle.
bool usable(RH_ENTITY const *e) {
    if (e != nullptr && e->check_handle())
        return true;
    raise(RH_IE_BAD_HANDLE);
    return false;
}

// Also of the kind's class, since a handle read as another kind's would be read wrong.
bool usable(RH_ENTITY const *e, Shader_Type kind) {
    // A material passes for the colour, reflectance, transparency and displacement kinds, the
    // other classes for one kind each; a null entity fails here too.
    if (rh_handle_of_kind(e, kind))
        return true;
    raise(RH_IE_BAD_HANDLE);
    return false;
}

// The new entity keeps its data, or is lost again: no such shader.
template <class X>
int created(X *made, X *&out) {
    // Whether the shader exists shows only once the entity is built, so check_handle() is asked
    // afterwards. A failed entity goes through lose(), and out is cleared so that the caller is
    // not left with a pointer to it.
    out = made;
    if (made->check_handle())
        return rh_result();
    made->lose();
    out = nullptr;
    raise(RH_IE_CRT_FAIL);
    return 0;
}

// X comes from the type of out: rh_create_light passes an RH_LIGHT *&, so an RH_LIGHT is built.
// The reset has to precede the construction, or errors reported while building would be wiped.
template <class X>
int create_named(char const *shader, X *&out) {
    rh_reset_error_state();
    return created(new X(shader), out);
}

template <class X>
int copy_of(X *from, X *&out) {
    rh_reset_error_state();
    // On a bad source, out keeps whatever the caller had in it.
    if (!usable(from))
        return 0;
    out = new X(from);
    return rh_result();
}

template <class X>
int delete_of(X *e) {
    rh_reset_error_state();
    // Null is skipped without an error, and the handle is not checked, so an entity without
    // renderer data can still be deleted.
    if (e)
        e->lose();
    return rh_result();
}

int set_default(Shader_Type kind, char const *shader) {
    rh_reset_error_state();
    pi_set_default_component(kind, shader);
    return rh_result();
}

int set_arg(RH_ENTITY *e, Shader_Type kind, char const *arg, Render_Arg const &value) {
    rh_reset_error_state();
    if (!usable(e, kind))
        return 0;
    // backup() has to come before the change, so that a roll back finds the old state.
    e->backup();
    // The renderer gets the address of a local copy, so the caller's value stays untouched. Its
    // own answer is returned in place of rh_result(), because a wrong argument name or type shows
    // there.
    Render_Arg copy(value);
    return pi_set_husk_shader_argument(e->handle(), kind, arg, &copy);
}

int set_comp(RH_MATERIAL *m, Shader_Type kind, char const *shader) {
    rh_reset_error_state();
    if (!usable(m, kind))
        return 0;
    m->backup();
    pi_set_component(m->handle(), kind, shader);
    return rh_result();
}

ATTRIB_RENDER *render_attrib(ENTITY const *e) {
    return static_cast<ATTRIB_RENDER *>(find_attrib(e, ATTRIB_RH_TYPE, ATTRIB_RENDER_TYPE));
}

bool live(ENTITY const *e) { return e != nullptr && e != LIST_ENTRY_DELETED; }

}  // namespace

int rh_create_material(RH_MATERIAL *&material) {
    rh_reset_error_state();
    return created(new RH_MATERIAL(pi_create_state()), material);
}
int rh_create_light(char const *shader, RH_LIGHT *&light) { return create_named(shader, light); }
int rh_create_background(char const *shader, RH_BACKGROUND *&background) { return create_named(shader, background); }
int rh_create_foreground(char const *shader, RH_FOREGROUND *&foreground) { return create_named(shader, foreground); }
int rh_create_texture_space(char const *shader, RH_TEXTURE_SPACE *&space) { return create_named(shader, space); }

int rh_create_cube_environment(unsigned char **images, int channels, int *widths, int *heights, cube_image_fn fn,
                               RH_ENVIRONMENT_MAP *&map) {
    rh_reset_error_state();
    // The probe only tests whether the renderer accepts the images; if not, the call ends before a
    // descriptor exists and map is left as it was.
    void *probe = pi_create_cube_environment(images, channels, widths, heights, fn);
    if (probe == nullptr)
        return 0;
    // The map asks its descriptor for an environment of its own: this first one would be lost.
    pi_delete_environment(probe);
    // The function decides who owns the images. With one, the blocks stay the caller's; without
    // one, the descriptor takes them and later frees them, so the caller must not. The cast gives
    // both arms one pointer type, which the conditional needs.
    RH_ENV_DESC *descriptor = fn ? static_cast<RH_ENV_DESC *>(new RH_APP_ENV_DESC(images, channels, widths, heights, fn))
                                 : new RH_PIX_ENV_DESC(images, channels, widths, heights);
    return created(new RH_ENVIRONMENT_MAP(descriptor, 1), map);
}

int rh_copy_material(RH_MATERIAL *from, RH_MATERIAL *&copy) { return copy_of(from, copy); }
int rh_copy_light(RH_LIGHT *from, RH_LIGHT *&copy) { return copy_of(from, copy); }
int rh_copy_background(RH_BACKGROUND *from, RH_BACKGROUND *&copy) { return copy_of(from, copy); }
int rh_copy_foreground(RH_FOREGROUND *from, RH_FOREGROUND *&copy) { return copy_of(from, copy); }
int rh_copy_texture_space(RH_TEXTURE_SPACE *from, RH_TEXTURE_SPACE *&copy) { return copy_of(from, copy); }

int rh_delete_material(RH_MATERIAL *material) { return delete_of(material); }
int rh_delete_light(RH_LIGHT *light) { return delete_of(light); }
int rh_delete_background(RH_BACKGROUND *background) { return delete_of(background); }
int rh_delete_foreground(RH_FOREGROUND *foreground) { return delete_of(foreground); }
int rh_delete_texture_space(RH_TEXTURE_SPACE *space) { return delete_of(space); }

int rh_delete_environment_map(RH_ENVIRONMENT_MAP *map) {
    rh_reset_error_state();
    if (!usable(map))
        return 0;
    // The shared pointer to the current map is cleared before the map goes, or it would dangle.
    // Unlike in the other deletions, a null map is an error here.
    if (current_env_map == map)
        current_env_map = nullptr;
    map->lose();
    return rh_result();
}

int rh_def_color_comp(char const *shader) { return set_default(COLOR_SHADER, shader); }
int rh_def_reflect_comp(char const *shader) { return set_default(REFLECTANCE_SHADER, shader); }
int rh_def_transp_comp(char const *shader) { return set_default(TRANSPARENCY_SHADER, shader); }
int rh_def_displace_comp(char const *shader) { return set_default(DISPLACEMENT_SHADER, shader); }

int rh_set_color_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value) {
    return set_arg(m, COLOR_SHADER, arg, value);
}
int rh_set_reflect_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value) {
    return set_arg(m, REFLECTANCE_SHADER, arg, value);
}
int rh_set_transp_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value) {
    return set_arg(m, TRANSPARENCY_SHADER, arg, value);
}
int rh_set_displace_arg(RH_MATERIAL *m, char const *arg, Render_Arg const &value) {
    return set_arg(m, DISPLACEMENT_SHADER, arg, value);
}
int rh_set_light_arg(RH_LIGHT *light, char const *arg, Render_Arg const &value) {
    return set_arg(light, LIGHT_SHADER, arg, value);
}
int rh_set_background_arg(RH_BACKGROUND *background, char const *arg, Render_Arg const &value) {
    return set_arg(background, BACKGROUND_SHADER, arg, value);
}
int rh_set_foreground_arg(RH_FOREGROUND *foreground, char const *arg, Render_Arg const &value) {
    return set_arg(foreground, FOREGROUND_SHADER, arg, value);
}
int rh_set_texture_space_arg(RH_TEXTURE_SPACE *space, char const *arg, Render_Arg const &value) {
    return set_arg(space, TEXTURE_SPACE_SHADER, arg, value);
}

int rh_set_color_comp(RH_MATERIAL *m, char const *shader) { return set_comp(m, COLOR_SHADER, shader); }
int rh_set_reflect_comp(RH_MATERIAL *m, char const *shader) { return set_comp(m, REFLECTANCE_SHADER, shader); }
int rh_set_transp_comp(RH_MATERIAL *m, char const *shader) { return set_comp(m, TRANSPARENCY_SHADER, shader); }
int rh_set_displace_comp(RH_MATERIAL *m, char const *shader) { return set_comp(m, DISPLACEMENT_SHADER, shader); }

int rh_set_transp_status(RH_MATERIAL *m, int status) {
    rh_reset_error_state();
    if (!usable(m, TRANSPARENCY_SHADER))
        return 0;
    m->backup();
    pi_set_transparency_status(m->handle(), status);
    return rh_result();
}

// Reading changes nothing, so there is no backup(); on a bad handle status keeps its old value.
int rh_get_transp_status(RH_MATERIAL *m, int &status) {
    rh_reset_error_state();
    if (!usable(m, TRANSPARENCY_SHADER))
        return 0;
    pi_get_transparency_status(m->handle(), status);
    return rh_result();
}

int rh_set_displace_status(RH_MATERIAL *m, int status) {
    rh_reset_error_state();
    if (!usable(m, DISPLACEMENT_SHADER))
        return 0;
    m->backup();
    pi_set_displacement_status(m->handle(), status);
    return rh_result();
}

int rh_get_displace_status(RH_MATERIAL *m, int &status) {
    rh_reset_error_state();
    if (!usable(m, DISPLACEMENT_SHADER))
        return 0;
    pi_get_displacement_status(m->handle(), status);
    return rh_result();
}

int rh_set_entity_material(ENTITY *e, RH_MATERIAL *material) {
    rh_reset_error_state();
    if (e == nullptr)
        return 1;
    // An existing attribute has only its material replaced. A new one starts with 0 sides and no
    // texture space; its pointer need not be kept, as it is attached to the entity and
    // render_attrib finds it there.
    if (ATTRIB_RENDER *a = render_attrib(e))
        a->set_material(material);
    else
        new ATTRIB_RENDER(e, material, 0, nullptr);
    return rh_result();
}

int rh_set_entity_texture_space(ENTITY *e, RH_TEXTURE_SPACE *space) {
    rh_reset_error_state();
    if (e == nullptr)
        return 1;
    if (ATTRIB_RENDER *a = render_attrib(e))
        a->set_texture_space(space);
    else
        new ATTRIB_RENDER(e, nullptr, 0, space);
    return rh_result();
}

int rh_set_sides(ENTITY *e, int sides) {
    rh_reset_error_state();
    if (e == nullptr)
        return 1;
    if (ATTRIB_RENDER *a = render_attrib(e))
        a->set_sides(sides);
    else
        new ATTRIB_RENDER(e, nullptr, sides, nullptr);
    return rh_result();
}

int rh_set_material(ENTITY_LIST const &entities, RH_MATERIAL *material) {
    int result = 1;
    // The call stands left of &&, since with result first one failure would stop the rest from
    // being set. For answers 1, 0, 1 the result goes 1, 0, 0 and all three entities are visited.
    // Each call resets the error state, so an earlier failure survives only in result. An empty
    // list answers 1.
    for (int i = 0; i < entities.count(); ++i)
        if (live(entities[i]))
            result = rh_set_entity_material(entities[i], material) && result;
    return result;
}

int rh_set_texture_space(ENTITY_LIST const &entities, RH_TEXTURE_SPACE *space) {
    int result = 1;
    for (int i = 0; i < entities.count(); ++i)
        if (live(entities[i]))
            result = rh_set_entity_texture_space(entities[i], space) && result;
    return result;
}

int rh_set_sidedness(ENTITY_LIST const &entities, int sides) {
    // Settled once here, because rh_set_sides passes its value on as given: 2 stays 2, while 3 or
    // -1 is stored as 0.
    int const stored = sides == 1 || sides == 2 ? sides : 0;
    int result = 1;
    for (int i = 0; i < entities.count(); ++i)
        if (live(entities[i]))
            result = rh_set_sides(entities[i], stored) && result;
    return result;
}

int rh_get_material(ENTITY *e, RH_MATERIAL *&material) {
    rh_reset_error_state();
    ATTRIB_RENDER *a = e ? render_attrib(e) : nullptr;
    material = a ? a->material() : nullptr;
    // Having no material is a normal answer, null with 1; a material without renderer data gives 0
    // but is still handed back.
    return material ? material->check_handle() : 1;
}

int rh_get_texture_space(ENTITY *e, RH_TEXTURE_SPACE *&space) {
    rh_reset_error_state();
    ATTRIB_RENDER *a = e ? render_attrib(e) : nullptr;
    space = a ? a->texture_space() : nullptr;
    return space ? space->check_handle() : 1;
}

int rh_get_sidedness(ENTITY *e, int &sides) {
    rh_reset_error_state();
    ATTRIB_RENDER *a = e ? render_attrib(e) : nullptr;
    // Without an attribute the answer is 0, the same value a new attribute gets when only a
    // material is set.
    sides = a ? a->sides() : 0;
    return rh_result();
}
