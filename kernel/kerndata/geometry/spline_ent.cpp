#include "kernel/kerndata/geometry/spline_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"

ENTITY_DEF_LISTS(SPLINE, SURFACE, "spline", "spline", "SURFACE")
SURFACE_ENTITY_DEF(SPLINE, spline)
SPLINE_SURFACE_ENTITY_BOX(SPLINE)
GEOMETRY_ENTITY_DEBUG(SPLINE, SURFACE, "Surface type")

namespace {

SURFACE *make_spline_entity(surface const &s) { return new SPLINE(static_cast<spline const &>(s)); }

// make_surface's switch reaches the spline entity through its hook, filled at load.
struct spline_maker_registration {
    spline_maker_registration() { set_spline_entity_maker(make_spline_entity); }
} const spline_maker_registered;

// Registered; nothing reads its level.
module_debug spline_module_header("spline");

}  // namespace

void SPLINE::set_def(spline const &g) { backed_up_set(this, def_, g); }

void SPLINE::save_common(ENTITY_LIST &list) const {
    write_id_level("spline", SPLINE_LEVEL);
    SURFACE::save_common(list);
    // Files before 103 carry the reversal here, the spline's own record having no room for it.
    if (save_version_number < 103)
        write_int(def_.reversed());
    def_.settle();
    def_.save_data();
}

void SPLINE::restore_common() {
    SURFACE::restore_common();
    int reversed = restore_version_number < 103 ? read_int() : 0;
    // Everything this entity does with its surface settles it first (equation, transforms,
    // box, save, debug): a restored blend's approximation is made when first needed.
    def_.restore_data_deferring_fit();
    if (reversed)
        def_.negate();
}
