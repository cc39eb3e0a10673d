#include "kernel/kerndata/geometry/straight_ent.h"

#include <typeinfo>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(STRAIGHT, CURVE, "straight", "straight", "CURVE")
CURVE_ENTITY_DEF(STRAIGHT, straight)
GEOMETRY_ENTITY_RECORD(STRAIGHT, CURVE, "straight")
GEOMETRY_ENTITY_DEBUG(STRAIGHT, CURVE, "Curve type")

// A plain class: its scan (the pattern's) adds nothing of its own. A member added to the class fails
// here, to be checked again.
static_assert(sizeof(STRAIGHT) == 128, "straight: check its plain declaration again");

namespace {
int straight_fields(ENTITY const *, ENTITY *[plain_most_scanned]) { return 0; }
plain_class_declaration const straight_plain(typeid(STRAIGHT), straight_fields, nullptr, nullptr);
}  // namespace

STRAIGHT::STRAIGHT(position const &root, unit_vector const &direction) : def_(root, direction, 1.0) {}

void STRAIGHT::set_root_point(position const &p) { backed_up_set(this, def_.root_point, p); }

void STRAIGHT::set_direction(vector const &v) {
    backup();
    def_.direction = unit_vector(v.x(), v.y(), v.z());
    def_.param_scale = v.len();
}
