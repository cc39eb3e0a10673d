/*
 * Holds the parts shared by curves that lie on one of their two surfaces: tracing, the record
 * layouts for older readers, and the count of accurate derivatives. Saving depends on
 * save_version_number and restoring on restore_version_number, so the two must agree on where the
 * flag exists, from 105 on. The trace functions write to debug_file_ptr unchecked; callers test it
 * first.
 */
#include "kernel/kerngeom/intcur/on_surface_int_cur.h"

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"

void on_surface_trace_pos(char const *before, position const &p, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    p.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

void on_surface_trace_vec(char const *before, vector const &v, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}

void save_on_surface_before_flag(on_surface_record const &r, on_surface_old_form const &form) {
    surface const *first = r.surf1, *second = r.surf2;
    bs2_curve p1 = r.pcur1, p2 = r.pcur2;
    // For 103 and 104 only curves on the second surface get here, so the pair is swapped: surf2
    // and pcur2 are written first. Such a record reads back with the flag 1 and the surfaces
    // exchanged.
    if (save_version_number >= 103) {
        sys_warning(form.swapped_warning);
        first = r.surf2;
        second = r.surf1;
        p1 = r.pcur2;
        p2 = r.pcur1;
    } else {
        if (form.warn_oldest)
            sys_warning(form.oldest_warning);
        // The unused slot is written as null, so the curve's own pair keeps its position.
        if (r.on_surf1) {
            second = nullptr;
            p2 = nullptr;
        } else {
            first = nullptr;
            p1 = nullptr;
        }
    }
    bs3_curve_save(r.cur);
    write_real(r.fitol);
    write_newline(1);
    save_surface(first);
    write_newline(1);
    save_surface(second);
    write_newline(1);
    bs2_curve_save(p1);
    write_newline(1);
    bs2_curve_save(p2);
    if (form.closing_newline)
        write_newline(1);
}

int restore_on_surf1() { return restore_version_number < 105 ? 1 : read_logical("surf2", "surf1") ? 1 : 0; }

int accurate_derivs_on_surface(double fitol, bs3_curve cur, surface const *S) {
    if (fitol == 0.0)
        return bs3_curve_accurate_derivs(cur);
    // Four is as far as evaluate_on_surface goes: a surface answering 7 gives 4, and a negative
    // answer or no surface gives 0.
    int a = S ? S->accurate_derivs() : 0;
    return a > 4 ? 4 : a < 0 ? 0 : a;
}

void trace_on_surface_evaluate(char const *kind, double t, int nd, double fitol) {
    obri_fprintf(debug_file_ptr, "\n\t\t\t%s:evaluate() at param ", kind);
    debug_real(t, debug_file_ptr);
    obri_fprintf(debug_file_ptr, "  nd = %d\n", nd);
    obri_fprintf(debug_file_ptr, "\t\t\tfitol = ");
    debug_real(fitol, debug_file_ptr);
    debug_newline(debug_file_ptr);
}
