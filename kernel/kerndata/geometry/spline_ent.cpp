#include "kernel/kerndata/geometry/spline_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"

ENTITY_DEF_LISTS(SPLINE, SURFACE, "spline", "spline", "SURFACE")

namespace {

SURFACE *make_spline_entity(surface const &s) { return new SPLINE(static_cast<spline const &>(s)); }

// make_surface's switch reaches the spline entity through its hook, filled at load.
struct spline_maker_registration {
    spline_maker_registration() { set_spline_entity_maker(make_spline_entity); }
} const spline_maker_registered;

// Registered; nothing reads its level.
module_debug spline_module_header("spline");

}  // namespace

SPLINE::SPLINE() {}
SPLINE::SPLINE(spline const &g) : def_(g) {}
SPLINE::SPLINE(SPLINE const &other) : SURFACE(other), def_(other.def_) {}

SPLINE &SPLINE::operator=(SPLINE const &other) {
    SURFACE::operator=(other);
    def_ = other.def_;
    return *this;
}

SPLINE::~SPLINE() { check_destroy(); }

void SPLINE::lose() { SURFACE::lose(); }

void SPLINE::set_def(spline const &g) {
    backup();
    def_ = g;
}

surface const &SPLINE::equation() const { return def_; }

surface &SPLINE::equation_for_update() {
    backup();
    return def_;
}

surface *SPLINE::trans_surface(transf const &t, int negate) const {
    spline *made = new spline(def_);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

void SPLINE::operator*=(transf const &t) {
    backup();
    def_ *= t;
}

box SPLINE::make_box(LOOP *) const {
    if (def_.undef())
        return box();
    par_box const &whole = NULL_REF;
    transf const &none = NULL_REF;
    return def_.bound(whole, none);
}

void SPLINE::save_common(ENTITY_LIST &list) const {
    write_id_level("spline", SPLINE_LEVEL);
    SURFACE::save_common(list);
    // Files before 103 carry the reversal here, the spline's own record having no room for it.
    if (save_version_number < 103)
        write_int(def_.reversed());
    def_.save_data();
}

void SPLINE::restore_common() {
    SURFACE::restore_common();
    int reversed = restore_version_number < 103 ? read_int() : 0;
    def_.restore_data();
    if (reversed)
        def_.negate();
}

void SPLINE::fix_common(ENTITY **array) { SURFACE::fix_common(array); }

void SPLINE::copy_common(ENTITY_LIST &list, SPLINE const *from) {
    SURFACE::copy_common(list, from);
    def_ = from->def_;
}

void SPLINE::copy_scan(ENTITY_LIST &list) const { SURFACE::copy_scan(list); }

void SPLINE::debug_ent(FILE *fp) const {
    SURFACE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("Surface type", fp);
    def_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}
