#include "kernel/kerndata/geometry/plane_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(PLANE, SURFACE, "plane", "plane", "SURFACE")
SURFACE_ENTITY_DEF(PLANE, plane)
GEOMETRY_ENTITY_RECORD(PLANE, SURFACE, "plane")

void PLANE::set_root_point(position const &v) { backed_up_set(this, def_.root_point, v); }

void PLANE::set_normal(unit_vector const &v) { backed_up_set(this, def_.normal, v); }

PLANE::PLANE(position const &root, unit_vector const &normal) : def_(root, normal) {}

void PLANE::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Surface type", "plane", fp);
    debug_field("Root point", def_.root_point, fp);
    debug_field("Normal", def_.normal, fp);
}
