/*
 * Makes, changes and destroys lights, each held in the registry's set for as long as it lives.
 * Creation enters the light in the set, and destruction depends on finding it there. The setters
 * store values as given and answer the light, or null when they refuse.
 */
#include "outside/renderware/rw_light.h"

#include "outside/renderware/rw_objects.h"

namespace {

void set3(RwReal *v, RwReal x, RwReal y, RwReal z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

}  // namespace

namespace rw_inner {

// Deletes the lights without taking them out of scenes, so RwClose closes the scenes first.
// Clearing the set afterwards drops the pointers that are now dead.
void close_lights() {
    registry &r = objects();
    for (_rwlight *light : r.lights)
        delete light;
    r.lights.clear();
}

}  // namespace rw_inner

extern "C" {

_rwlight *RwCreateLight(int kind, RwReal x, RwReal y, RwReal z, RwReal brightness) {
    if (!rw_inner::library_open() || (kind != rwDIRECTIONAL && kind != rwPOINT && kind != rwCONE))
        return nullptr;
    _rwlight *light = new _rwlight;
    light->kind = kind;
    light->brightness = brightness;
    // The same three numbers go to one field or the other by kind: (0, -1, 0) makes a directional
    // light shine down, but puts a point light one unit below the origin. The field not chosen
    // keeps its starting value.
    set3(kind == rwDIRECTIONAL ? light->direction : light->position, x, y, z);
    rw_inner::objects().lights.insert(light);
    return light;
}

int RwDestroyLight(_rwlight *light) {
    // A light not alive (destroyed already) is not touched.
    if (light == nullptr || rw_inner::objects().lights.erase(light) == 0)
        return 0;
    // Done before the delete, so that no scene is left holding a freed light.
    rw_inner::leave_scene(light);
    delete light;
    return 1;
}

// The channels are not clamped here, so values above 1 are kept.
_rwlight *RwSetLightColor(_rwlight *light, RwReal red, RwReal green, RwReal blue) {
    if (light == nullptr)
        return nullptr;
    set3(light->colour, red, green, blue);
    return light;
}

_rwlight *RwSetLightDirection(_rwlight *light, RwReal x, RwReal y, RwReal z) {
    if (light == nullptr)
        return nullptr;
    // Kept at the length given, not normalised, and accepted for every kind of light.
    set3(light->direction, x, y, z);
    return light;
}

RwVec3 *RwGetLightDirection(_rwlight const *light, RwVec3 *direction) {
    if (light == nullptr || direction == nullptr)
        return nullptr;
    direction->x = light->direction[0];
    direction->y = light->direction[1];
    direction->z = light->direction[2];
    return direction;
}

_rwlight *RwSetLightPosition(_rwlight *light, RwReal x, RwReal y, RwReal z) {
    if (light == nullptr)
        return nullptr;
    set3(light->position, x, y, z);
    return light;
}

_rwlight *RwSetLightRadius(_rwlight *light, RwReal radius) {
    if (light == nullptr)
        return nullptr;
    // No range check: a negative radius is stored like any other.
    light->radius = radius;
    return light;
}

_rwlight *RwSetLightConeAngle(_rwlight *light, RwReal degrees) {
    if (light == nullptr)
        return nullptr;
    light->cone_angle = degrees;
    return light;
}

_rwlight *RwSetLightState(_rwlight *light, int state) {
    // Unlike the other setters, this one also checks its value, so a light's state can only be set
    // to rwOFF or rwON here.
    if (light == nullptr || (state != rwOFF && state != rwON))
        return nullptr;
    light->state = state;
    return light;
}

_rwlight *RwSetLightData(_rwlight *light, void *data) {
    if (light == nullptr)
        return nullptr;
    // Only the pointer is kept; what it points to stays the caller's to free.
    light->data = data;
    return light;
}

void *RwGetLightData(_rwlight const *light) { return light == nullptr ? nullptr : light->data; }

}
