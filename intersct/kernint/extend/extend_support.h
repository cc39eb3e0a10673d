#pragma once
// Small helpers shared by the extenders of this folder.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"

// The requested range in one direction as a finite interval: an unbounded side takes the
// present range's bound; an empty or missing request gives the present range.
interval finite_request(interval const &want, interval const &have);

// The u or v range of a requested box that may be NULL_REF (then unbounded).
interval request_u(par_box const &request);
interval request_v(par_box const &request);

// True when the request reaches below (above) the range by more than tol.
bool reaches_below(interval const &want, interval const &have, double tol);
bool reaches_above(interval const &want, interval const &have, double tol);
