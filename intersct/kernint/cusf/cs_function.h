#pragma once
// CS_FUNCTION: a one-parameter function along a bounded curve whose value at a curve point is
// made from that point and its foot on a bounded surface (the nearest surface point). This
// layer finds the feet quickly (a starting guess interpolated from recent feet), keeps the
// surface parameters continuous across the seams of periodic surfaces, decides when two zero
// values bound a stretch where curve and surface coincide, and merges roots with
// period-consistent feet. A deriving class turns a curve point and its foot into a value
// (cs_fval).

#include "kernel/bounded/curve_function.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/param.h"

class BOUNDED_CURVE;
class BOUNDED_SURFACE;
class CS_FUNCTION;
class ROOT;
class surface;

// A curve parameter with the surface parameters of its foot; t null: empty.
class TUV {
public:
    double t;
    par_pos uv;
    TUV();
};

class CS_FVAL : public CURVE_FVAL {
    friend class CS_FUNCTION;
    SVEC svec_;

public:
    explicit CS_FVAL(CS_FUNCTION *fn);
    CS_FVAL(CS_FUNCTION *fn, BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs);
    CS_FVAL(CS_FVAL const &other);
    CS_FVAL &operator=(CS_FVAL const &other);
    FVAL &operator=(FVAL const &other) override;
    ~CS_FVAL() override;
    FVAL *copy() const override;
    // Moved on by one period of the curve, with the same foot and value; null when the curve
    // is not periodic.
    FVAL *periodic_copy() const override;
    // Moves the foot by whole periods next to the other value's foot.
    void make_compatible(FVAL &other) override;

    SVEC &svec() { return svec_; }
    par_pos const &uv() { return svec_.uv(); }
    CS_FUNCTION *csfn() const;
    // Copies s into the foot (unless it is the foot), then the curve part.
    void overwrite_cs(CVEC &c, SVEC &s, double f, double f1, double f2, FVAL_TYPE kind);
};

template <>
CS_FVAL &null_ref_object<CS_FVAL>();

class CS_FUNCTION : public CURVE_FUNCTION {
protected:
    CS_FVAL cs_val_;
    TUV tuv_start_;
    TUV tuv_end_;
    TUV tuv_last_;
    double param_tol_;
    int abort_out_of_bounds_;

private:
    void initialise();
    void make_svec_from_tuv(double t, TUV const &a, TUV const &b);

public:
    CS_FUNCTION();
    // Owns neither the curve nor the surface; tol becomes the function's epsilon.
    CS_FUNCTION(BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs, double tol);
    CS_FUNCTION(CS_FUNCTION const &other);
    CS_FUNCTION &operator=(CS_FUNCTION const &other);
    ~CS_FUNCTION() override;

    ROOT *merge_roots(ROOT *first, ROOT *second) override;
    void prepare_interval(FVAL &a, FVAL &b, int open) override;
    bool coincident_region(FVAL &a, FVAL &b) override;
    CURVE_FVAL *curve_fval(CVEC &c) override;
    // Fills the working value from the curve point and its foot; NULL_REF on failure.
    virtual CS_FVAL &cs_fval(CVEC &c, SVEC &s) = 0;

    void abort_when_out_of_bounds() { abort_out_of_bounds_ = 1; }
    void dont_abort_when_out_of_bounds() { abort_out_of_bounds_ = 0; }
    int aborts_out_of_bounds() const { return abort_out_of_bounds_; }

    CS_FVAL &cval() { return cs_val_; }
    BOUNDED_SURFACE *bsf() const { return const_cast<CS_FVAL &>(cs_val_).svec().bsf(); }
    surface const &sf() const { return const_cast<CS_FVAL &>(cs_val_).svec().sf(); }
    SVEC &svec() { return cs_val_.svec(); }
    double param_tol() const { return param_tol_; }
    TUV const &tuv_start() const { return tuv_start_; }
    TUV const &tuv_end() const { return tuv_end_; }
    TUV const &tuv_last() const { return tuv_last_; }
};
