/*
 * Gives the virtual destructor of the cache base its out-of-line definition.
 */
#include "kernel/kerngeom/curve/curve_evaldata.h"

curve_evaldata::~curve_evaldata() {}
