/*
 * Holds the texts of this directory's error messages and registers them under the directory's
 * name.
 */
#include "kernel/kerngeom/splsur/splsur_errmod.h"

namespace {
// An entry's position is the index that its macro passes to message_code: SHEAR_TUBE is entry 5,
// counting from 0. The pair of nulls must stay last.
message_list const splsur_messages[] = {
    {"NO_QUADRATIC_ROOTS", "no roots to quadratic equation for principal curvature"},
    {"OLD_PIPE_SPLSUR", "pre-R1.3 Obri unaware of special splines - pipe saved as exact spline"},
    {"OLD_ROT_SPLSUR", "pre-R1.3 Obri unaware of special splines - rotational surface saved as exact spline"},
    {"OLD_SUM_SPLSUR", "pre-R1.3 Obri unaware of special splines - sum surface saved as exact spline"},
    {"OLD_TUBE_SPLSUR", "pre-R1.3 Obri unaware of special splines - tube saved as exact spline"},
    {"SHEAR_TUBE", "attempt to shear a tube surface"},
    {"SWEEP_UNBOUNDED", "cannot sweep an unbounded curve"},
    {"NO_SPLINE_APPROX", "unable to calculate spline approximation"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_splsur_errmod("kernel/kerngeom/splsur", splsur_messages);
