/*
 * Holds the process-wide scene selections and the functions that set, read and roll them. A set
 * call on lights, background or foreground also switches the entity on and tells the renderers
 * through an rh_update_ call, while the roll calls change the selection alone. Functions that
 * answer with rh_result() first clear the shared error state, so the answer reflects what was
 * reported since the last reset. The light list object is owned here, whereas the selected
 * entities are only pointed at and never deleted.
 */
#include "renderkit/entities/rh_scene.h"

#include "renderkit/entities/rh_entity.h"
#include "renderkit/intrface/rbase_callback.h"
#include "renderkit/intrface/rh_errors.h"

ENTITY_LIST *current_lights = nullptr;
RH_BACKGROUND *current_background = nullptr;
RH_FOREGROUND *current_foreground = nullptr;
RH_ENVIRONMENT_MAP *current_env_map = nullptr;

namespace {

// A removed list entry can remain as the LIST_ENTRY_DELETED marker, which is not a readable
// entity, so it is tested for before anything dereferences the pointer.
bool live(ENTITY const *e) { return e != nullptr && e != LIST_ENTRY_DELETED; }

}  // namespace

void rh_reset_error_state() {
    rh_errno = RH_CE_NONE;
    rh_errsev = 0;
    rh_errstr = nullptr;
}

int rh_result() { return rh_errsev != 3; }

int rh_save_light_list(ENTITY_LIST const &lights) {
    rh_reset_error_state();
    // The new list is complete before the old one is deleted, so the caller may pass
    // *current_lights itself.
    auto *fresh = new ENTITY_LIST;
    for (int i = 0; i < lights.count(); ++i)
        if (live(lights[i]))
            fresh->add(lights[i]);
    delete current_lights;
    current_lights = fresh;
    return rh_result();
}

int rh_set_light_list(ENTITY_LIST const &lights) {
    rh_reset_error_state();
    // Only lights: anything else in the list is left as it is, and out of the light list.
    ENTITY_LIST only_lights;
    for (int i = 0; i < lights.count(); ++i)
        if (ENTITY *e = lights[i]; live(e) && is_RH_LIGHT(e)) {
            // backup() comes before the change so that the light's old state is recorded for roll
            // back.
            e->backup();
            rh_set_light_state(static_cast<RH_LIGHT *>(e), 1);
            only_lights.add(e);
        }
    rh_save_light_list(only_lights);
    rh_update_active_light_list();
    return rh_result();
}

// Appends to the caller's list without emptying it first.
int rh_get_light_list(ENTITY_LIST &lights) {
    rh_reset_error_state();
    if (current_lights)
        for (int i = 0; i < current_lights->count(); ++i)
            if (live((*current_lights)[i]))
                lights.add((*current_lights)[i]);
    return rh_result();
}

// Does no backup() and leaves the error state alone; a caller that wants the change recorded calls
// backup() first, as rh_set_light_list does.
int rh_set_light_state(RH_LIGHT *light, int state) {
    if (light)
        light->active(state);
    return 1;
}

int rh_get_light_state(RH_LIGHT *light) { return light ? light->active_state() : 0; }

int rh_roll_add_light(RH_LIGHT *light) {
    rh_reset_error_state();
    if (current_lights == nullptr)
        current_lights = new ENTITY_LIST;
    current_lights->add(light);
    return rh_result();
}

int rh_roll_remove_light(RH_LIGHT *light) {
    rh_reset_error_state();
    if (current_lights)
        current_lights->remove(light);
    return rh_result();
}

int rh_set_background(RH_BACKGROUND *background) {
    rh_reset_error_state();
    // Null is accepted and clears the selection.
    current_background = background;
    if (background) {
        background->backup();
        background->active(1);
    }
    rh_update_current_background();
    return rh_result();
}

int rh_roll_background(RH_BACKGROUND *background) {
    rh_reset_error_state();
    current_background = background;
    rh_update_current_background();
    return rh_result();
}

int rh_get_background(RH_BACKGROUND *&background) {
    rh_reset_error_state();
    background = current_background;
    return rh_result();
}

int rh_set_foreground(RH_FOREGROUND *foreground) {
    rh_reset_error_state();
    current_foreground = foreground;
    if (foreground) {
        foreground->backup();
        foreground->active(1);
    }
    rh_update_current_foreground();
    return rh_result();
}

int rh_roll_foreground(RH_FOREGROUND *foreground) {
    rh_reset_error_state();
    current_foreground = foreground;
    rh_update_current_foreground();
    return rh_result();
}

int rh_get_foreground(RH_FOREGROUND *&foreground) {
    rh_reset_error_state();
    foreground = current_foreground;
    return rh_result();
}

int rh_set_environment_map(RH_ENVIRONMENT_MAP *map) {
    rh_reset_error_state();
    current_env_map = map;
    return rh_result();
}

int rh_get_environment_map(RH_ENVIRONMENT_MAP *&map) {
    rh_reset_error_state();
    map = current_env_map;
    return rh_result();
}
