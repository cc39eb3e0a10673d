/*
 * Makes, copies, changes and destroys materials, which are shared by use count. The registry's set
 * holds every living material, and release_material is the common way out for the caller's use and
 * for the polygons' uses. A separate flag records whether the caller's own use is still there,
 * since the count alone cannot tell whose uses remain.
 */
#include "outside/renderware/rw_material.h"

#include "outside/renderware/rw_objects.h"

namespace rw_inner {

// Whoever calls this must own a use and drop its pointer afterwards. A material shown by two
// polygons and held by its caller has 3 uses: destroy leaves 2, and the release by the second
// polygon deletes it.
void release_material(_rwmaterial *material) {
    if (--material->uses > 0)
        return;
    objects().materials.erase(material);
    delete material;
}

// Deletes whatever the use counts say, so the clumps must be gone already. A polygon still alive
// would later release a freed material.
void close_materials() {
    registry &r = objects();
    for (_rwmaterial *material : r.materials)
        delete material;
    r.materials.clear();
}

}  // namespace rw_inner

extern "C" {

_rwmaterial *RwCreateMaterial(void) {
    if (!rw_inner::library_open())
        return nullptr;
    _rwmaterial *material = new _rwmaterial;
    rw_inner::objects().materials.insert(material);
    return material;
}

_rwmaterial *RwDuplicateMaterial(_rwmaterial const *material) {
    if (material == nullptr || !rw_inner::library_open())
        return nullptr;
    _rwmaterial *copy = new _rwmaterial(*material);
    // The copy also took over the source's count and flag. A source with 3 uses would leave the
    // copy with 2 that nobody gives back, so it starts again with its caller's use alone.
    copy->uses = 1;
    copy->caller_holds = true;
    rw_inner::objects().materials.insert(copy);
    return copy;
}

int RwDestroyMaterial(_rwmaterial *material) {
    // A material gone already is not touched.
    if (material == nullptr || rw_inner::objects().materials.count(material) == 0)
        return 0;
    // Still in the set without the caller's use means that only polygons hold it.
    if (!material->caller_holds) {
        rw_inner::diagnostic("material destroyed twice");
        return 0;
    }
    // Clear the flag first, because the release may delete the material.
    material->caller_holds = false;
    rw_inner::release_material(material);
    return 1;
}

// Polygons point at the material rather than copying it, so a change here reaches each polygon
// that shares it. Duplicate first to change just one.
_rwmaterial *RwSetMaterialColor(_rwmaterial *material, RwReal red, RwReal green, RwReal blue) {
    if (material == nullptr)
        return nullptr;
    material->colour[0] = red;
    material->colour[1] = green;
    material->colour[2] = blue;
    return material;
}

RwRGB *RwGetMaterialColor(_rwmaterial const *material, RwRGB *colour) {
    if (material == nullptr || colour == nullptr)
        return nullptr;
    colour->red = material->colour[0];
    colour->green = material->colour[1];
    colour->blue = material->colour[2];
    return colour;
}

_rwmaterial *RwSetMaterialSurface(_rwmaterial *material, RwReal ambient, RwReal diffuse, RwReal specular) {
    if (material == nullptr)
        return nullptr;
    material->ambient = ambient;
    material->diffuse = diffuse;
    material->specular = specular;
    return material;
}

_rwmaterial *RwSetMaterialOpacity(_rwmaterial *material, RwReal opacity) {
    if (material == nullptr)
        return nullptr;
    material->opacity = opacity;
    return material;
}

_rwmaterial *RwSetMaterialLightSampling(_rwmaterial *material, int sampling) {
    // An unknown sampling is refused before anything is written, so the present one stays.
    if (material == nullptr || (sampling != rwFACET && sampling != rwVERTEX))
        return nullptr;
    material->light_sampling = sampling;
    return material;
}

_rwmaterial *RwSetMaterialTexture(_rwmaterial *material, _RwTexture *texture) {
    if (material == nullptr)
        return nullptr;
    // Only the pointer is stored, so a duplicated material shares the texture with its source.
    material->texture = texture;
    return material;
}

_rwmaterial *RwSetMaterialMode(_rwmaterial *material, unsigned long mode) {
    if (material == nullptr)
        return nullptr;
    // Stored without a check, whatever the value.
    material->mode = mode;
    return material;
}

}
