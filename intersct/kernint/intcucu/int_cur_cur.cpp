/*
 * Intersects two curves, either by the function registered for their pair of types or by a general
 * solver. A registered function gets the arguments untouched, including a NULL_REF box. The
 * general way first narrows both curves to the parts that can meet inside the box, and returns
 * null as soon as nothing is left. The dispatch installs itself as the curve-curve callback during
 * static initialisation, and traces its input and result when the module's debug level asks for
 * it.
 */
#include "intersct/kernint/intcucu/int_cur_cur.h"

#include "intersct/kernint/cucu/cci.h"
#include "intersct/kernint/intcucu/intcucu_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/hooks.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {
// Null before any constructor runs, so intersectors in other units can register before this unit
// is initialised.
constinit polyadic_function_header *registry_head = nullptr;
constinit curve_curve_solver solver_hook = nullptr;

module_debug intcucu_module_header("intcucu");

// Solidcore's own curve-curve intersections reach the dispatch from load on.
struct install_callback {
    install_callback() { set_cur_cur_int_cb(int_cur_cur); }
} callback_at_load;

bool tracing() { return intcucu_module_header.level >= DEBUG_DETAILS; }

void trace_curve(curve const &c, FILE *fp) {
    if (is_null_ref(c))
        obri_fprintf(fp, "NULL curve");
    else
        c.debug("\t\t", fp);
}
}  // namespace

curve_curve_intersector::curve_curve_intersector(int type1, int type2, curve_curve_function f)
    : diadic_function_entry(type1, type2, registry_head), fn(f) {}

polyadic_function_header *&curve_curve_registry() { return registry_head; }

module_debug &intcucu_module() { return intcucu_module_header; }

void int_cur_cur_anchor() {}

curve_curve_solver set_int_cur_cur_solver(curve_curve_solver f) {
    // The earlier hook is returned so that a test can put it back afterwards.
    curve_curve_solver was = solver_hook;
    solver_hook = f;
    return was;
}

curve_curve_function find_ccint_function(curve const &c1, curve const &c2) {
    if (is_null_ref(c1) || is_null_ref(c2))
        return nullptr;
    auto *e = static_cast<curve_curve_intersector *>(find_diadic_function_entry(c1.type(), c2.type(), registry_head));
    return e ? e->fn : nullptr;
}

curve_curve_int *int_cur_cur(curve const &c1, curve const &c2, box const &region, double tol) {
    FILE *fp = debug_file_ptr;
    if (tracing()) {
        obri_fprintf(fp, "Curve curve intersection:\n\t");
        trace_curve(c1, fp);
        obri_fprintf(fp, "\n\t");
        trace_curve(c2, fp);
        obri_fprintf(fp, "\n\tbox:\n\t\t");
        region.debug("\t\t", fp);
        debug_newline(fp);
    }
    curve_curve_int *result = nullptr;
    if (curve_curve_function f = find_ccint_function(c1, c2)) {
        result = f(c1, c2, region, tol);
    } else {
        // From here the box shrinks in turns: the first curve cuts it, the second is ranged in
        // what remains and cuts it again. For a line along x from 0 to 10, a line along y at x = 4
        // and tol 0.1, the box ends near x = 4, and the first range falls from [0, 10] to about
        // [3.9, 4.1].
        box b = is_null_ref(region) ? box(unbounded_interval(), unbounded_interval(), unbounded_interval()) : region;
        interval r1 = c1.param_range(b);
        if (r1.empty()) {
            if (tracing())
                obri_fprintf(fp, "no box overlap with first curve\n");
            return nullptr;
        }
        // An unbounded piece has no useful bounding box, so it leaves the box as it is. The margin
        // of tol keeps curves that pass within tol of each other from being cut apart.
        if (r1.bounded())
            b &= enlarge_box(c1.bound(r1), tol);
        interval r2 = c2.param_range(b);
        if (r2.empty()) {
            if (tracing())
                obri_fprintf(fp, "no box overlap with second curve\n");
            return nullptr;
        }
        if (r2.bounded())
            b &= enlarge_box(c2.bound(r2), tol);
        if (b.empty()) {
            if (tracing())
                obri_fprintf(fp, "no box overlap with bounded curves\n");
            return nullptr;
        }
        // The first curve was ranged before the second had cut the box, so it is ranged again.
        r1 = c1.param_range(b);
        if (r1.empty()) {
            if (tracing())
                obri_fprintf(fp, "no box overlap with first curve\n");
            return nullptr;
        }
        // The test waits until here because the other curve's box may have bounded an infinite
        // line in the meantime. No records exist yet, so raising loses none.
        if (r1.unbounded() || r2.unbounded())
            sys_error(CURCUR_NOT_IMPL);
        if (tracing()) {
            obri_fprintf(fp, "calling d3_cu_cu_int with ranges:\n\tcurve 1 (");
            r1.debug(fp);
            obri_fprintf(fp, ")\n\tcurve 2 (");
            r2.debug(fp);
            obri_fprintf(fp, ")\n");
        }
        result = (solver_hook ? solver_hook : d3_cu_cu_int)(c1, r1, c2, r2, tol);
    }
    if (tracing()) {
        obri_fprintf(fp, "Intersections:");
        if (!result)
            obri_fprintf(fp, " none\n");
        else {
            debug_newline(fp);
            for (curve_curve_int *r = result; r; r = r->next) {
                obri_fprintf(fp, "\t");
                r->debug(fp);
                debug_newline(fp);
            }
        }
    }
    return result;
}
