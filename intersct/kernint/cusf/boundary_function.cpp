#include "intersct/kernint/cusf/boundary_function.h"

#include "intersct/kernint/cusf/csi.h"
#include "kernel/bounded/boundary.h"

BOUNDARY_FUNCTION::BOUNDARY_FUNCTION(BOUNDARY *b, BOUNDED_CURVE *bc, double tol)
    : CS_FUNCTION(bc, b ? b->bsf() : nullptr, tol), bdry_(b) {}

BOUNDARY_FUNCTION::BOUNDARY_FUNCTION(BOUNDARY_FUNCTION const &other) : CS_FUNCTION(other), bdry_(other.bdry_) {}

BOUNDARY_FUNCTION &BOUNDARY_FUNCTION::operator=(BOUNDARY_FUNCTION const &other) {
    CS_FUNCTION::operator=(other);
    bdry_ = other.bdry_;
    return *this;
}

BOUNDARY_FUNCTION::~BOUNDARY_FUNCTION() {}

bool BOUNDARY_FUNCTION::coincident_region(FVAL &, FVAL &) { return false; }

CS_FVAL &BOUNDARY_FUNCTION::cs_fval(CVEC &, SVEC &) {
    abort(FUN_ABORT_RETRY);
    return NULL_REF;
}

void CSI::split_at_boundaries() {}
int CSI::split_coincidence_at_boundary(CSI_ROOT *, BOUNDARY_FUNCTION &) { return 0; }
