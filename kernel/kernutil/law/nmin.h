#pragma once
// Minima of scalar laws of several inputs by compass search: steps along each axis plus one
// step down the estimated gradient, the steps halved when nothing improves.

#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/nvector.h"

class law;

// The value given to a point where the domain law is not positive: the largest finite double.
extern double const law_outside_value;

// Minimises f (two inputs) from start where domain is positive. The walk stops with *status
// -1 once it lies further than max_distance from start (else *status is 0); stop (may be null)
// ends it once its value is at most ROOT_TOL_Y, otherwise the step falling to ROOT_TOL_X does.
// Stores the value reached and twice the last step; answers the point reached.
complex_number Nmin2D(law *f, law *domain, complex_number start, double step, double max_distance,
                      double *value, double *final_step, int *status, law *stop);

// The same for n inputs with one step per input and no distance limit; it also stops once the
// value is below stop_value. final_steps (may be null) receives twice the last steps.
nvector NminND(law *f, law *domain, nvector &start, nvector &steps, double *value,
               nvector *final_steps, double stop_value);
