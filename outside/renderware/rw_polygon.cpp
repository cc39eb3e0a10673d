/*
 * Reads and changes single polygons after they were added to a clump. The setters answer the
 * polygon itself on success and null when they refuse, in which case nothing was changed. Sampling
 * and surface calls write to the polygon's own copy of the modelling state, so neither the current
 * state nor other polygons change.
 */
#include "outside/renderware/rw_polygon.h"

#include "outside/renderware/rw_objects.h"

extern "C" {

short RwGetPolygonTag(_rwpolygon *polygon) { return polygon == nullptr ? 0 : polygon->tag; }

_rwpolygon *RwSetPolygonData(_rwpolygon *polygon, void *data) {
    if (polygon == nullptr)
        return nullptr;
    // Only the pointer is kept; replacing it does not free the old data.
    polygon->data = data;
    return polygon;
}

void *RwGetPolygonData(_rwpolygon *polygon) { return polygon == nullptr ? nullptr : polygon->data; }

_rwpolygon *RwSetPolygonMaterial(_rwpolygon *polygon, _rwmaterial *material) {
    if (polygon == nullptr)
        return nullptr;
    // The new use first, so that setting the material a polygon already shows keeps it alive.
    if (material != nullptr)
        ++material->uses;
    // A polygon holding the sole use of a material and given it again goes from 1 to 2 and back to
    // 1; released first, the count would reach 0 and the material would go.
    if (polygon->material != nullptr)
        rw_inner::release_material(polygon->material);
    polygon->material = material;
    return polygon;
}

_rwmaterial *RwGetPolygonMaterial(_rwpolygon *polygon) { return polygon == nullptr ? nullptr : polygon->material; }

_rwpolygon *RwSetPolygonSurface(_rwpolygon *polygon, RwReal ambient, RwReal diffuse, RwReal specular) {
    if (polygon == nullptr)
        return nullptr;
    polygon->state.ambient = ambient;
    polygon->state.diffuse = diffuse;
    polygon->state.specular = specular;
    return polygon;
}

_rwpolygon *RwSetPolygonGeometrySampling(_rwpolygon *polygon, int sampling) {
    if (polygon == nullptr || (sampling != rwPOINTCLOUD && sampling != rwWIREFRAME && sampling != rwSOLID))
        return nullptr;
    polygon->state.geometry_sampling = sampling;
    return polygon;
}

_rwpolygon *RwSetPolygonLightSampling(_rwpolygon *polygon, int sampling) {
    if (polygon == nullptr || (sampling != rwFACET && sampling != rwVERTEX))
        return nullptr;
    polygon->state.light_sampling = sampling;
    return polygon;
}

}
