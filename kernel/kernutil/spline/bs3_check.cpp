/*
 * Runs nurbkit's checks on a B-spline and chains the codes found onto the caller's status list;
 * the intcurve and spline arguments are not consulted.
 */
#include "kernel/kernutil/spline/bs3_check.h"

#include "outside/nurbkit/bs3_curve_check.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// nurbkit reports each code once, from 2 to 10.
int const MAX_CODES = 11;

check_status_list *add_codes(check_status_list *list, int const *codes, int n) {
    // Keeps the loop inside the callers' arrays whatever count is returned; zero or less leaves
    // list as it was.
    if (n > MAX_CODES)
        n = MAX_CODES;
    for (int i = 0; i < n; ++i)
        list = check_status_list::add_error(list, static_cast<check_status>(codes[i]));
    return list;
}

}  // namespace

check_status_list *bs3_curve_check(bs3_curve cur, intcurve const &, check_status_list *list) {
    int codes[MAX_CODES];
    int const n = bs3_curve_check_codes(cur, codes, MAX_CODES);
    return add_codes(list, codes, n);
}

check_status_list *bs3_surface_check(bs3_surface sur, spline const &, check_status_list *list) {
    int codes[MAX_CODES];
    int const n = bs3_surface_check_codes(sur, codes, MAX_CODES);
    return add_codes(list, codes, n);
}
