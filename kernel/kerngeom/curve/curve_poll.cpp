/*
 * Holds the poll counter, which is zeroed before the interrupt check because that may raise.
 */
#include "kernel/kerngeom/curve/curve_poll.h"

#include "kernel/kernutil/errorsys/errorsys.h"

constinit int curve_evaluator_count = 0;

void curve_evaluator_check() {
    curve_evaluator_count = 0;
    OBRIExceptionCheck("curve_evaluator");
}
