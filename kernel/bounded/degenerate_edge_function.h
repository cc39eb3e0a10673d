#pragma once
// DEGENERATE_EDGE_FUNCTION: a one-parameter function along the degenerate side of a bounded
// surface (a pole, an apex), where one position has a whole segment of parameters. Its
// parameter r runs along that side; each value carries the surface point at that place
// (SVEC_FVAL). A deriving class supplies the function itself; seek_roots finds its zeros over
// the whole side.

#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/numeric/function.h"

class DEGENERATE_BOUNDARY;
class DEGENERATE_EDGE_FUNCTION;

class SVEC_FVAL : public FVAL {
    SVEC svec_;

public:
    SVEC_FVAL(DEGENERATE_EDGE_FUNCTION *fn, SVEC const &sv);
    SVEC_FVAL(SVEC_FVAL const &other);
    SVEC_FVAL &operator=(SVEC_FVAL const &other);
    // The point is taken too when the other value carries one.
    FVAL &operator=(FVAL const &other) override;
    ~SVEC_FVAL() override;
    FVAL *copy() const override;

    SVEC &svec() { return svec_; }
    SVEC const &svec() const { return svec_; }
};

class DEGENERATE_EDGE_FUNCTION : public FUNCTION {
protected:
    DEGENERATE_BOUNDARY *bdry_;   // not owned; null when the point is on no degenerate side
    SVEC_FVAL value_;

public:
    DEGENERATE_EDGE_FUNCTION(SVEC &point, double tolerance);
    // The copy starts with an empty root list, as every FUNCTION copy does.
    DEGENERATE_EDGE_FUNCTION(DEGENERATE_EDGE_FUNCTION const &other);
    DEGENERATE_EDGE_FUNCTION &operator=(DEGENERATE_EDGE_FUNCTION const &other);
    ~DEGENERATE_EDGE_FUNCTION() override;

    // Null unless the bounded surface spans the period along the side.
    double period() override;

    DEGENERATE_BOUNDARY *bdry() const { return bdry_; }
    SVEC &svec() { return value_.svec(); }
    SVEC_FVAL &value() { return value_; }
    // The side's r interval; empty when there is no side.
    interval range() const;
    // (u, v) of the side at r.
    par_pos uv(double r) const;

    // Every zero over the range, searched in n equal pieces, then ordered and merged.
    void seek_roots(int n);
};
