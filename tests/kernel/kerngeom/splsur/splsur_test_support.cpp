/*
 * Defines the live-definition counter and registers the wave kind's restore function under
 * "testwavesur".
 */
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace splsur_test {

int wave_defs_alive = 0;

namespace {
restore_subtype_def wave_restore("testwavesur", test_wave_sur::restore);
}  // namespace

}  // namespace splsur_test
