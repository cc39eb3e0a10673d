#pragma once
// RELAX: a small square system f(x) = 0 in up to six parameters, solved by damped Newton steps
// with a Crout-decomposed Jacobian. A deriving class says what the parameters and equations
// are; curve_surf_relax finds where a curve meets a surface near a position, sss_relax where
// three surfaces meet. Success is decided by the points coinciding, not by the residual.
//
// The range tests say whether a parameter lies within its curve's or surface's range, within
// resabs in space.

#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"

class BOUNDED_CURVE;
class BOUNDED_SURFACE;
class curve;
class surface;

class RELAX {
protected:
    int n_;
    double f_[6];
    double df_[6][6];

    // A starting parameter on cu for X: the reference curve's, when it lies in cu's range and
    // both curves give the same position there within |tol| + resabs; else cu's own.
    double find_par_val(position const &X, curve const *ref, curve const *cu, double tol);
    par_pos find_par_pos(position const &X, surface const *ref, surface const *sf, double tol);
    // Whether the reference's parameters fit the geometry at X.
    int check_off_pos(double t, curve const *ref, curve const *cu, double tol);
    int check_off_pos(par_pos const &uv, surface const *ref, surface const *sf, double tol);

public:
    explicit RELAX(int n = 6);
    RELAX(RELAX const &) = default;
    RELAX &operator=(RELAX const &) = default;

    // ---- virtual operations, in slot order
    virtual ~RELAX();
    virtual position av_pos() = 0;
    virtual void eval_f() = 0;
    virtual void eval_df() = 0;
    virtual void overwrite(double *x) = 0;
    virtual void initialize_params(double *x) = 0;
    virtual void eval_param_ranges(double *r) = 0;
    virtual int positions_equal() = 0;

    // At most ten damped Newton steps; answers positions_equal() at the end.
    int relax();
    // Evaluates df and solves df dx = -f in place; 0 for a pivot of at most resnor.
    int eval_step(double *dx);

    int n_eqns() const { return n_; }
    double f(int i) const { return f_[i]; }
    void set_f(double v, int i) { f_[i] = v; }
    double df(int i, int j) const { return df_[i][j]; }
    void set_df(double v, int i, int j) { df_[i][j] = v; }
};

// The point where a curve meets a surface: parameters (t, u, v).
class curve_surf_relax : public RELAX {
    BOUNDED_CURVE *bcu_;     // owned
    BOUNDED_SURFACE *bsf_;   // owned
    CVEC cv_;
    SVEC sv_;

public:
    curve_surf_relax(position const &X, curve const *ref_cu, curve const *cu, surface const *ref_sf,
                     surface const *sf, box const &bx, double tol);
    // The bounded geometry is this relaxation's own: a copy would delete it twice.
    curve_surf_relax(curve_surf_relax const &) = delete;
    curve_surf_relax &operator=(curve_surf_relax const &) = delete;
    ~curve_surf_relax() override;

    position av_pos() override;
    void eval_f() override;
    void eval_df() override;
    void overwrite(double *x) override;
    void initialize_params(double *x) override;
    void eval_param_ranges(double *r) override;
    int positions_equal() override;

    // RELAX::relax, and both points within their geometry's range.
    int relax();

    CVEC &cvec() { return cv_; }
    SVEC &svec() { return sv_; }
};

// The point where three surfaces meet: parameters (u0, v0, u1, v1, u2, v2).
class sss_relax : public RELAX {
    BOUNDED_SURFACE *bsf_[3];  // owned
    SVEC sv_[3];

public:
    sss_relax(position const &X, surface const *ref0, surface const *sf0, surface const *ref1, surface const *sf1,
              surface const *ref2, surface const *sf2, box const &bx, double tol);
    sss_relax(sss_relax const &) = delete;
    sss_relax &operator=(sss_relax const &) = delete;
    ~sss_relax() override;

    position av_pos() override;
    void eval_f() override;
    void eval_df() override;
    void overwrite(double *x) override;
    void initialize_params(double *x) override;
    void eval_param_ranges(double *r) override;
    int positions_equal() override;

    int relax();

    SVEC &svec(int i) { return sv_[i]; }
};

// Whether a parameter lies within the curve's range; a periodic, infinite or empty range holds
// every parameter, a range bounded at one end only is tested at that end.
int t_in_cu(double const &t, curve const &c);
int cvec_in_cu(CVEC &cv);
// Both parameters within the surface's ranges, by the same rules.
int uv_in_sf(par_pos const &uv, surface const &s);
int svec_in_sf(SVEC &sv);
