/*
 * Holds the four registries of extenders and the entry points that use them. Constructing a
 * calculator object links it into the list for its family; an entry point looks up the object's
 * type code there and passes the whole call on to the extender found. Without one, it reports
 * status 1 at both ends and returns the range the object has, or a default-constructed range for
 * NULL_REF.
 */
#include "intersct/kernint/extend/extend_registry.h"

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kerngeom/surface/surface.h"

namespace {

// The header pointers live here, in crossings: an entry's unlinking at unload reaches nothing
// of another library.
constinit polyadic_function_header *surface_extenders = nullptr;
// constinit makes the heads null before any constructor runs, so static registrations in other
// units can link themselves in whatever order the units are initialised.
constinit polyadic_function_header *splsur_extenders = nullptr;
constinit polyadic_function_header *intcur_extenders = nullptr;
constinit polyadic_function_header *curve_extenders = nullptr;

}  // namespace

// The base constructor does the linking, and it needs the head by reference because a new entry
// may have to change it.
surface_extend_calculator::surface_extend_calculator(int type, surface_extender extender)
    : monadic_function_entry(type, surface_extenders), fn(extender) {}

splsur_extend_calculator::splsur_extend_calculator(int id, splsur_extender extender)
    : monadic_function_entry(id, splsur_extenders), fn(extender) {}

intcur_extend_calculator::intcur_extend_calculator(int id, intcur_extender extender)
    : monadic_function_entry(id, intcur_extenders), fn(extender) {}

curve_extend_calculator::curve_extend_calculator(int type, curve_extender extender)
    : monadic_function_entry(type, curve_extenders), fn(extender) {}

surface_extender find_surface_extend_function(surface const &sf) {
    if (is_null_ref(sf))
        return nullptr;
    monadic_function_entry *e = find_monadic_function_entry(sf.type(), surface_extenders);
    // The downcast holds because this head is handed to no other constructor than that of
    // surface_extend_calculator; the other three registries keep the same rule.
    return e ? static_cast<surface_extend_calculator *>(e)->extender() : nullptr;
}

splsur_extender find_splsur_extend_function(spl_sur const &def) {
    if (is_null_ref(def))
        return nullptr;
    monadic_function_entry *e = find_monadic_function_entry(def.type(), splsur_extenders);
    return e ? static_cast<splsur_extend_calculator *>(e)->extender() : nullptr;
}

intcur_extender find_intcur_extend_function(int_cur const &def) {
    if (is_null_ref(def))
        return nullptr;
    monadic_function_entry *e = find_monadic_function_entry(def.type(), intcur_extenders);
    return e ? static_cast<intcur_extend_calculator *>(e)->extender() : nullptr;
}

curve_extender find_curve_extend_function(curve const &cu) {
    if (is_null_ref(cu))
        return nullptr;
    monadic_function_entry *e = find_monadic_function_entry(cu.type(), curve_extenders);
    return e ? static_cast<curve_extend_calculator *>(e)->extender() : nullptr;
}

// ---- entry points

par_box extend_surface(surface &sf, par_box const &request, int flag, extension_info &u_ext,
                       extension_info &v_ext) {
    if (surface_extender fn = find_surface_extend_function(sf))
        return fn(sf, request, flag, u_ext, v_ext);
    // The statuses are written before the test for NULL_REF, so the caller's records are filled in
    // even when there is no surface. The lookup above already gives null for such a surface.
    set_extension_statuses(u_ext, 1, 1);
    set_extension_statuses(v_ext, 1, 1);
    if (is_null_ref(sf))
        return par_box();
    sf.unlimit();
    return sf.param_range();
}

par_box extend_spl_sur(spl_sur &def, par_box const &request, int flag, extension_info &u_ext,
                       extension_info &v_ext) {
    if (splsur_extender fn = find_splsur_extend_function(def))
        return fn(def, request, flag, u_ext, v_ext);
    set_extension_statuses(u_ext, 1, 1);
    set_extension_statuses(v_ext, 1, 1);
    if (is_null_ref(def))
        return par_box();
    // Unlike a surface or a curve, a definition is not freed of any limit here; its range comes
    // back as it stands.
    return def.param_range();
}

interval extend_int_cur(int_cur &def, interval const &request, int flag, extension_info &ext) {
    if (intcur_extender fn = find_intcur_extend_function(def))
        return fn(def, request, flag, ext);
    set_extension_statuses(ext, 1, 1);
    // A record used before may still hold discontinuities, which would otherwise pass for those of
    // this curve.
    if (!is_null_ref(ext))
        ext.discontinuities().reset();
    if (is_null_ref(def))
        return interval();
    return def.param_range();
}

interval extend_curve(curve &cu, interval const &request, int flag, extension_info &ext) {
    if (curve_extender fn = find_curve_extend_function(cu))
        return fn(cu, request, flag, ext);
    set_extension_statuses(ext, 1, 1);
    if (is_null_ref(cu))
        return interval();
    cu.unlimit();
    return cu.param_range();
}
