#include "kernel/kerndata/geometry/plane_ent.h"

#include <typeinfo>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(PLANE, SURFACE, "plane", "plane", "SURFACE")
SURFACE_ENTITY_DEF(PLANE, plane)
GEOMETRY_ENTITY_RECORD(PLANE, SURFACE, "plane")

// A plain class: its scan (the pattern's) adds nothing of its own. A member added to the class fails
// here, to be checked again.
static_assert(sizeof(PLANE) == 176, "plane: check its plain declaration again");

namespace {
int plane_fields(ENTITY const *, ENTITY *[plain_most_scanned]) { return 0; }
plain_class_declaration const plane_plain(typeid(PLANE), plane_fields, nullptr, nullptr);
}  // namespace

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
