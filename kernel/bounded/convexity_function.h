#pragma once
// CONVEXITY_FUNCTION: along a curve lying on two surfaces, T · (N0 × N1), the sense in which
// the first surface's normal turns into the second's. Its zeros are where the edge between
// the surfaces changes from convex to concave; a zero stretch is where they meet smoothly.
// Each value (CONVEXITY_FVAL) carries the matching points on both surfaces.

#include "kernel/bounded/curve_function.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BOUNDED_SURFACE;
class CONVEXITY_FUNCTION;
class ROOT;
class curve;
class pcurve;
class surface;

class CONVEXITY_FVAL : public CURVE_FVAL {
    SVEC svec0_;
    SVEC svec1_;

public:
    // Unset points on each surface.
    CONVEXITY_FVAL(BOUNDED_SURFACE *bs0, BOUNDED_SURFACE *bs1, CONVEXITY_FUNCTION *fn);
    CONVEXITY_FVAL(CONVEXITY_FVAL const &other);
    CONVEXITY_FVAL &operator=(CONVEXITY_FVAL const &other);
    FVAL &operator=(FVAL const &other) override;
    ~CONVEXITY_FVAL() override;
    FVAL *copy() const override;

    SVEC &svec0() { return svec0_; }
    SVEC &svec1() { return svec1_; }
    CONVEXITY_FUNCTION *cpf() const;
    position const &P() { return cvec().P(); }
    unit_vector T() { return cvec().T(); }
    par_pos const &uv0() { return svec0_.uv(); }
    par_pos const &uv1() { return svec1_.uv(); }
    // normalise(N0 + N1) where the normals agree, normalise(N0 - N1) where they oppose.
    unit_vector N();
};

class CONVEXITY_FUNCTION : public CURVE_FUNCTION {
    CONVEXITY_FVAL cx_fval_;
    pcurve const *pc0_;   // not owned; null when absent
    pcurve const *pc1_;
    ROOT *cursor_;

public:
    // p0 and p1 may be NULL_REF: the points are then found by relaxation alone.
    CONVEXITY_FUNCTION(curve const &c, surface const &s0, pcurve const &p0, surface const &s1, pcurve const &p1);
    // The bounded curve and surfaces are this function's own: a copy would delete them twice.
    CONVEXITY_FUNCTION(CONVEXITY_FUNCTION const &) = delete;
    CONVEXITY_FUNCTION &operator=(CONVEXITY_FUNCTION const &) = delete;
    ~CONVEXITY_FUNCTION() override;

    CURVE_FVAL *curve_fval(CVEC &P) override;

    // Seeks the roots over the whole curve; 1 when exactly one was found and it starts a
    // stretch where the function stays zero.
    int solve();
    // The roots found, in order; null at the end.
    CONVEXITY_FVAL *first_point();
    CONVEXITY_FVAL *next_point();

    BOUNDED_SURFACE *bsf0() { return cx_fval_.svec0().bsf(); }
    BOUNDED_SURFACE *bsf1() { return cx_fval_.svec1().bsf(); }
    pcurve const *pc0() const { return pc0_; }
    pcurve const *pc1() const { return pc1_; }
    SVEC &svec0() { return cx_fval_.svec0(); }
    SVEC &svec1() { return cx_fval_.svec1(); }
    CONVEXITY_FVAL &cx_fval() { return cx_fval_; }
};
