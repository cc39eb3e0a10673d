/*
 * Defines the live-object counters and registers both test curves' restore functions during static
 * initialisation.
 */
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

namespace intcur_test {

int defs_alive = 0;
int caches_alive = 0;

namespace {
restore_subtype_def helix_def("testhelixcur", test_helix_cur::restore);
restore_subtype_def bs_def("testbscur", test_bs_cur::restore);
}  // namespace

}  // namespace intcur_test
