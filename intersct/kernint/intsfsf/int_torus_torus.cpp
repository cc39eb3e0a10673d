/*
 * Takes a torus pair from the dispatch to a closed form, the marching intersector or the
 * subdivision solver. A pair that tor_tor_special_cases claims goes straight on to the box split;
 * any other runs one numerical solver inside an exception block, and its records go through the
 * same split. The subdivision route collects apex records and solver records in separate lists,
 * then joins them by comparing term pointers. While later calls may still raise, these solver
 * lists sit in a surf_surf_list_owner and leave it through release().
 */
#include "intersct/kernint/intsfsf/int_torus_torus.h"

#include <memory>

#include "intersct/kernint/intsfsf/dc_sursur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/intsfsf/split_points.h"
#include "intersct/kernint/intsfsf/torus_pair.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

option_header inttoto("d3_inttoto", 1);
option_header special_cases("d3_special_cases", 1);

surf_surf_int *both_tori(surface const &a, surface const &b, box const &region) {
    return int_torus_torus(static_cast<torus const &>(a), static_cast<torus const &>(b), region);
}
// The unchecked casts in both_tori rest on this key, since the dispatch picks the function by the
// two surface types. With both types equal, one entry serves either order of the arguments.
surf_surf_intersector const torus_with_torus(4, 4, both_tori);

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void trace_list(char const *title, char const *none, surf_surf_int const *list) {
    FILE *fp = debug_file_ptr;
    if (!list) {
        obri_fprintf(fp, "%s", none);
        return;
    }
    obri_fprintf(fp, "%s", title);
    for (surf_surf_int const *r = list; r; r = r->next)
        r->debug(fp);
}

// The subdivision setup and its region tree: the setup is not deleted through its base.
struct setup_owner {
    dc_sursur *setup = nullptr;
    ~setup_owner() { delete setup; }
};

// The bounded surfaces are declared before the SSI, so on an exception the SSI, which refers to
// them, is destroyed first.
surf_surf_int *marching(torus const &first, torus const &second, box const &region) {
    std::unique_ptr<BOUNDED_SURFACE> b0(BSF_make_bounded_surface(&first, first.param_range(region)));
    std::unique_ptr<BOUNDED_SURFACE> b1(BSF_make_bounded_surface(&second, second.param_range(region)));
    std::unique_ptr<SSI> ssi(new SSI(b0.get(), b1.get(), region, resfit, resabs, 5, 0, 0, 0.0, 0.0));
    if (special_cases.on()) {
        // Completeness and safe area are set before the seeding because placing a point may change
        // them: a point out of bounds sets completeness 3, a terminator that is not flat sets 5
        // and turns the safe area off. Set afterwards, they would wipe that out.
        ssi->set_completeness(tor_tor_marching_completeness(first, second, region));
        ssi->set_safe_area(1);
        tor_tor_special_points(first, second, nullptr, ssi.get());
    }
    surf_surf_list_owner out{ssi->intersect()};
    ssi->remove_results();
    // The intersector first: it refers to the bounded surfaces.
    ssi.reset();
    return out.release();
}

surf_surf_int *subdivision(torus const &first, torus const &second, box const &region) {
    setup_owner own;
    own.setup = new dc_sursur(first, second, 0);
    dc_region *root = new dc_region(own.setup);
    // The special points must be in the root region before solve() starts from it. Holding their
    // records in an owner frees them if solve() raises.
    surf_surf_list_owner apex{tor_tor_special_points(first, second, root, nullptr)};
    surf_surf_list_owner other{own.setup->solve(region)};
    if (at_level(40)) {
        trace_list("Apex intersections:\n", "No apex intersections\n", apex.list);
        trace_list("Other intersections:\n", "No other intersections\n", other.list);
    }
    return merge_apex_records(other.release(), apex.release());
}

}  // namespace

option_header &d3_inttoto_option() { return inttoto; }
option_header &d3_special_cases_option() { return special_cases; }

void int_torus_torus_anchor() {}

int tor_tor_marching_completeness(torus const &first, torus const &second, box const &region) {
    if (first.subsetted() || second.subsetted())
        return 3;
    box const &none = NULL_REF;
    box const common = first.bound(none) & second.bound(none);
    return region >> common ? 2 : 3;
}

// Matches terms by address, not by position, so both lists must share their term objects;
// apex_subdivision sees to this by giving its tangent record the term of the point it put in the
// region. Both lists are taken over. The kept solver records come first, in their old order, then
// the apex records left.
surf_surf_int *merge_apex_records(surf_surf_int *other, surf_surf_int *apex) {
    surf_surf_list_owner keep{nullptr}, apexes{apex}, rest{other};
    surf_surf_int **tail = &keep.list;
    while (surf_surf_int *P = rest.list) {
        rest.list = P->next;
        P->next = nullptr;
        bool dropped = false;
        // With no start term, the end term fills both slots and the i == 1 test skips the second.
        // The same test covers a record whose two ends share one term.
        surf_surf_term *terms[2] = {P->start_term ? P->start_term : P->end_term, P->end_term};
        for (int i = 0; i < 2 && !dropped; ++i) {
            surf_surf_term *t = terms[i];
            if (!t || (i == 1 && t == terms[0]))
                continue;
            for (surf_surf_int **q = &apexes.list; *q; q = &(*q)->next) {
                if ((*q)->start_term != t)
                    continue;
                if (P->int_curve) {
                    surf_surf_int *Q = *q;
                    *q = Q->next;
                    delete Q;
                } else {
                    delete P;
                    dropped = true;
                }
                // At most one apex record goes per term. Stepping on after the unlinking would
                // dereference *q, which is null if the last record was removed.
                break;
            }
        }
        if (dropped)
            continue;
        *tail = P;
        tail = &P->next;
    }
    *tail = apexes.release();
    return keep.release();
}

surf_surf_int *int_torus_torus(torus const &first, torus const &second, box const &region) {
    surf_surf_int *list = nullptr;
    if (tor_tor_special_cases(first, second, region, list))
        return construct_split_points(list, region);
    bool const march = inttoto.on() && !first.vortex() && !second.vortex();
    // Assigned inside the exception block and read in the handler and after it; volatile keeps a
    // jump out of the block from leaving a stale copy.
    surf_surf_int *volatile result = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        result = march ? marching(first, second, region) : subdivision(first, second, region);
    EXCEPTION_CATCH(true)
        if (error_no != 0 || obri_interrupted()) {
            // Only an error or an interrupt discards the list, so a handler entered without either
            // leaves the result intact.
            delete_surf_surf_list(result);
            result = nullptr;
        }
    EXCEPTION_END
    return construct_split_points(result, region);
}
