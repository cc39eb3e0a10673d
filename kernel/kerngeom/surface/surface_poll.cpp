/*
 * Defines the shared poll counter and the rare path that runs the check.
 */
#include "kernel/kerngeom/surface/surface_poll.h"

#include "kernel/kernutil/errorsys/errorsys.h"

constinit int surface_evaluator_poll_count = 0;

void surface_evaluator_check() {
    // Reset comes first because the check may raise and skip anything after it.
    surface_evaluator_poll_count = 0;
    OBRIExceptionCheck("surface_evaluator");
}
