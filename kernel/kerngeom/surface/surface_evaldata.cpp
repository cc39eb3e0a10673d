/*
 * Defines the virtual destructor through which a derived cache is destroyed via its base pointer.
 */
#include "kernel/kerngeom/surface/surface_evaldata.h"

surface_evaldata::~surface_evaldata() {}
