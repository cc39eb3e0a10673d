#include "kernel/kerndata/geometry/stripc_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"

ENTITY_DEF_LISTS(STRIPC, SURFACE, "stripc", "stripc", "SURFACE")
SURFACE_ENTITY_DEF(STRIPC, stripc)
SPLINE_SURFACE_ENTITY_BOX(STRIPC)
GEOMETRY_ENTITY_DEBUG(STRIPC, SURFACE, "Surface type")

module_debug stripc_module_header("stripc");

void STRIPC_anchor() {}

namespace {

SURFACE *make_stripc_entity(surface const &s) { return new STRIPC(static_cast<stripc const &>(s)); }

// make_surface's switch reaches this class through its hook for type 20; the registration is
// there for callers that look makers up by type.
struct stripc_maker_at_load {
    stripc_maker_at_load() { set_stripc_entity_maker(make_stripc_entity); }
} stripc_maker_installed;

SURFACE_constructor stripc_constructor(20, make_stripc_entity);

}  // namespace

void STRIPC::set_def(stripc const &g) { backed_up_set(this, def_, g); }

void STRIPC::save_common(ENTITY_LIST &list) const {
    // A strip that cannot be written fails before any of its record is.
    if (!def_.savable())
        sys_error(STRIPC_NO_PCURVE);
    write_id_level("stripc", STRIPC_LEVEL);
    SURFACE::save_common(list);
    def_.save_data();
}

void STRIPC::restore_common() {
    SURFACE::restore_common();
    def_.restore_data();
}
