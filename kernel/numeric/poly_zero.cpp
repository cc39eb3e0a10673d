/*
 * Turns the kinds on either side of a zero into names for printed output, and defines the debug
 * module for polynomial zeros.
 */
#include "kernel/numeric/poly_zero.h"

#include "kernel/kernutil/callback/obri_io.h"

module_debug poly_module_header("poly");

namespace {
// Must stay in the order of poly_zero_kind: the lookup adds 2, so -2 finds entry 0 and 3 finds
// entry 5.
char const *const kind_names[] = {"negative", "neg_tan", "coincident", "pos_tan", "positive", "unknown"};
}  // namespace

char const *poly_zero_kind_name(int kind) {
    int const i = kind + 2;
    return (i >= 0 && i < 6) ? kind_names[i] : "unknown";
}

void poly_zero::print(FILE *fp) const {
    obri_fprintf(fp, "%g (%s:%s)", param, poly_zero_kind_name(before), poly_zero_kind_name(after));
}
