/*
 * Holds the parts of the generator list steps that need no template: the range of a list, the test
 * for touching records and the trace output. The printing functions change nothing in the lists;
 * some check the module's trace level themselves, while the others print whenever they are called.
 */
#include "intersct/kernint/intsfsf/generator_lists.h"

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"

namespace {

// Rounded up in its last digit, so a closed range is about 1.4e-14 longer than 2 * M_PI.
double const two_pi = 6.2831853071796;

void trace_vec(char const *title, vector const &v, FILE *fp) {
    obri_fprintf(fp, "%s", title);
    v.debug(fp);
    debug_newline(fp);
}

}  // namespace

void generator_lists_anchor() {}

void debug_generator_nodes(cone_surf_int const *list) {
    if (intsfsf_module().level >= 30)
        debug_generator_points(list, debug_file_ptr);
}

// One side is enough: a record that crosses on its low side but is tangent on its high side counts
// as touching.
int csi_touches(curve_surf_int const *r) {
    auto crossing = [](int rel) { return rel == cur_surf_inside || rel == cur_surf_outside; };
    return !crossing(r->low_rel) || !crossing(r->high_rel);
}

interval generator_list_range(bool closed, int up, double lo, double hi) {
    // The end that is not the start is overwritten. With up set, lo = 1 gives 1 to about 7.283;
    // running down from hi = 5 gives about -1.283 to 5.
    if (closed) {
        if (up)
            hi = lo + two_pi;
        else
            lo = hi - two_pi;
    }
    return interval(lo, hi);
}

void debug_lists_and_ranges(cone_surf_int const *list1, cone_surf_int const *list2, interval const &r1,
                            interval const &r2, FILE *fp) {
    debug_int_lists(list1, list2, fp);
    if (list1) {
        obri_fprintf(fp, "\tlist1 parameter range ");
        r1.debug(fp);
        debug_newline(fp);
    }
    if (list2) {
        obri_fprintf(fp, "\tlist2 parameter range ");
        r2.debug(fp);
        debug_newline(fp);
    }
}

void debug_span_test(double from, double to, FILE *fp) {
    obri_fprintf(fp, "Test span from ");
    debug_real(from, fp);
    obri_fprintf(fp, " to ");
    debug_real(to, fp);
    debug_newline(fp);
}

void debug_span_directions(char const *why, vector const &start, vector const &end, vector const *chord, FILE *fp) {
    obri_fprintf(fp, "%s", why);
    trace_vec("\t\tstart dir ", start, fp);
    trace_vec("\t\tend dir ", end, fp);
    if (chord)
        trace_vec("\t\tchord dir ", *chord, fp);
}

void debug_split_at(double t, FILE *fp) {
    obri_fprintf(fp, "\t\tsplit at ");
    debug_real(t, fp);
    debug_newline(fp);
}

void debug_expanded_lists(cone_surf_int const *list1, cone_surf_int const *list2, FILE *fp) {
    if (intsfsf_module().level >= 30) {
        obri_fprintf(fp, "\tlists after expansion\n");
        debug_int_lists(list1, list2, fp);
    }
}
