/*
 * Creates the option when the program loads, with default 0, and hands it out by reference.
 */
#include "intersct/kernint/march/march_options.h"

#include "intersct/kernint/march/march_anchor.h"
#include "kernel/kernutil/option/option.h"

namespace {
option_header abort_on_illegal_surface("abort_on_illegal_surface", 0);
}  // namespace

option_header &abort_on_illegal_surface_option() { return abort_on_illegal_surface; }
void march_options_anchor() {}
