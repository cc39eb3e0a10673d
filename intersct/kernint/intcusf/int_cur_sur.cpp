#include "intersct/kernint/intcusf/int_cur_sur.h"

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/registry/diadic_answers.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
constinit polyadic_function_header *registry_head = nullptr;

module_debug intcusf_module_header("intcusf");

bool tracing() { return intcusf_module_header.level >= DEBUG_DETAILS; }

}  // namespace

curve_surf_intersector::curve_surf_intersector(int curve_type, int surface_type, curve_surf_function f)
    : diadic_function_entry(curve_type, surface_type, registry_head), fn(f) {}

polyadic_function_header *&curve_surf_registry() { return registry_head; }

module_debug &intcusf_module() { return intcusf_module_header; }

void int_cur_sur_anchor() {}

curve_surf_function find_csint_function(curve const &cu, surface const &sf) {
    if (is_null_ref(cu) || is_null_ref(sf))
        return nullptr;
    auto *e = static_cast<curve_surf_intersector *>(find_diadic_function_entry_quick(cu.type(), sf.type(), registry_head));
    return e ? e->fn : nullptr;
}

curve_surf_int *int_cur_sur(curve const &cu, surface const &sf, curve_bounds &bounds, box const &region) {
    OBRIExceptionCheck("int_cur_sur");
    FILE *fp = debug_file_ptr;
    bool const null_cu = is_null_ref(cu), null_sf = is_null_ref(sf);
    if (tracing()) {
        obri_fprintf(fp, "Curve surface intersection:\n\t");
        if (null_cu)
            obri_fprintf(fp, "NULL curve");
        else
            cu.debug("\t\t", fp);
        obri_fprintf(fp, "\n\t");
        if (null_sf)
            obri_fprintf(fp, "NULL surface");
        else
            sf.debug("\t\t", fp);
        obri_fprintf(fp, "\n\tbox:\n\t\t");
        region.debug("\t\t", fp);
        obri_fprintf(fp, "\n\tbounds:\n\t\t");
        bounds.debug(fp);
        debug_newline(fp);
    }
    curve_surf_int *list = nullptr;
    if (curve_surf_function f = find_csint_function(cu, sf))
        list = f(cu, sf, bounds, region);
    list = cleanup_list(list, cu, sf, bounds, region);
    if (tracing()) {
        obri_fprintf(fp, "Intersections:");
        if (!list)
            obri_fprintf(fp, " none\n");
        else {
            debug_newline(fp);
            for (curve_surf_int *r = list; r; r = r->next) {
                obri_fprintf(fp, "\t");
                r->debug(fp);
                debug_newline(fp);
            }
        }
    }
    return list;
}

namespace {
// Whether the clean-up traces what it does (it is then always run).
bool cleanup_traced() { return tracing() || intcusf_module_header.level >= 35; }

// The registered intersector's list in all of space, not cleaned: the caller's.
curve_surf_int *uncleaned_list(curve const &cu, surface const &sf, curve_bounds &bounds) {
    OBRIExceptionCheck("int_cur_sur");
    curve_surf_function f = find_csint_function(cu, sf);
    return f ? f(cu, sf, bounds, NULL_REF) : nullptr;
}
}  // namespace

curve_surf_int *int_cur_sur_points(curve const &cu, surface const &sf, curve_bounds &bounds) {
    // With no bound and no box the clean-up sets only each record's fuzz, but for a record of
    // the curve wholly on the surface; and it traces.
    if (cleanup_traced())
        return int_cur_sur(cu, sf, bounds, NULL_REF);
    curve_surf_list_owner held(uncleaned_list(cu, sf, bounds));
    curve_surf_int const *list = held.list;
    auto coin = [](int rel) { return rel == cur_surf_coincident || rel == cur_surf_dummy_coin; };
    if (list && (bounds.start_kind != bound_none || bounds.end_kind != bound_none || coin(list->low_rel) ||
                 coin(list->high_rel)))
        return cleanup_list(held.release(), cu, sf, bounds, NULL_REF);
    return held.release();
}

curve_surf_int *int_cur_sur_between(curve const &cu, surface const &sf, curve_bounds &bounds) {
    if (cleanup_traced())
        return int_cur_sur(cu, sf, bounds, NULL_REF);
    curve_surf_list_owner held(uncleaned_list(cu, sf, bounds));
    // Without a bound on the surface, a coincident stretch or a periodic curve, the clean-up
    // only widens each record's range about its parameter and drops the records whose range
    // lies beyond a bound; in a list in parameter order, each range about its parameter, those
    // are records beyond the bounds, which the caller drops too. Anything else is cleaned as
    // int_cur_sur cleans it.
    bool clean = bounds.start_kind == bound_on || bounds.end_kind == bound_on || (held.list && cu.periodic());
    auto coin = [](int rel) { return rel == cur_surf_coincident || rel == cur_surf_dummy_coin; };
    for (curve_surf_int const *r = held.list; r && !clean; r = r->next)
        clean = coin(r->low_rel) || coin(r->high_rel) || !(r->low_param <= r->param && r->param <= r->high_param) ||
                (r->next && !(r->param <= r->next->param));
    if (clean)
        return cleanup_list(held.release(), cu, sf, bounds, NULL_REF);
    return held.release();
}
