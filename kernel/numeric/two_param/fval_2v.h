#pragma once
// FVAL_2V: one evaluation of a two-parameter function (FUNC_2V) at a point (u, v) of the
// normalised parameter space: the value, its first and second partial derivatives, a point
// type and the local conic model, built when first asked for. Values that have not been
// computed hold null. Derived functions derive their own value classes and replace the
// virtual operations.

#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/numeric/two_param/conic.h"

class FUNC_2V;

enum FVAL_2V_TYPE {
    FVAL_2V_ROOT = 0,          // a point of the zero set
    FVAL_2V_TANGENT = 1,       // turning or extreme point
    FVAL_2V_AXIS = 2,          // the zero set meets a conic axis here
    FVAL_2V_SECOND_ORDER = 3,  // the second derivatives vanish
    FVAL_2V_GENERAL = 4        // nothing known
};

// The normalised parameter space [0, 1] × [0, 1]: the default box of two-parameter
// functions and their regions.
extern par_box const unit_par_box;

class FVAL_2V {
    CONIC conic_;
    double axis_cos_;
    double axis_sin_;
    FUNC_2V *fn_;
    par_pos uv_;
    double f_;
    double fu_;
    double fv_;
    double fuu_;
    double fuv_;
    double fvv_;
    FVAL_2V_TYPE type_;

    void make_conic();
    // Between the conic frame and parameter space; a vector whose u is null passes unchanged.
    par_vec conic_to_pspace(par_vec const &x) const;
    par_vec pspace_to_conic(par_vec const &x) const;
    // The owning function's tolerance (resabs without a function).
    double eps() const;
    // The unit parameter-space direction of the conic's main axis.
    par_dir main_axis();

public:
    FVAL_2V();
    FVAL_2V(FUNC_2V *fn, FVAL_2V_TYPE type);
    FVAL_2V(FVAL_2V const &other);

    virtual void reset();
    // Resets, stores uv and has the owning function evaluate; 0 on failure. The base
    // ignores dir.
    virtual int overwrite(par_pos const &uv, par_vec const &dir);
    virtual FVAL_2V &operator=(FVAL_2V const &other);
    virtual FVAL_2V *copy() const;
    virtual FVAL_2V *periodic_copy(par_pos const &uv) const;
    virtual ~FVAL_2V();
    virtual double curvature() const;
    virtual bool degenerate();
    virtual void move_to_base_range();
    virtual void adjust_period(FVAL_2V &other);
    virtual int mergeable(FVAL_2V &other, double d);

    FUNC_2V *fn() const { return fn_; }
    void set_fn(FUNC_2V *fn) { fn_ = fn; }
    par_pos const &uv() const { return uv_; }
    void set_uv(par_pos const &uv) { uv_ = uv; }
    double value() const { return f_; }
    double fu() const { return fu_; }
    double fv() const { return fv_; }
    double fuu() const { return fuu_; }
    double fuv() const { return fuv_; }
    double fvv() const { return fvv_; }
    FVAL_2V_TYPE type() const { return type_; }
    void set_type(FVAL_2V_TYPE t) { type_ = t; }
    double axis_cosine() const { return axis_cos_; }
    double axis_sine() const { return axis_sin_; }

    // Stores the six numbers and uv, then resets (type 4, conic unset).
    void set_values(double f, double fu, double fv, double fuu, double fuv, double fvv, par_pos const &uv);
    void set_to_null();
    CONIC const &conic();
    double deriv(int i, int j) const;

    // -epsilon <= f < epsilon.
    bool zero() const;
    bool flat() const;
    bool incomplete() const;
    bool is_root() const { return type_ == FVAL_2V_ROOT; }
    bool is_tangent() const { return type_ == FVAL_2V_TANGENT; }
    bool conic_closed();
    bool conic_parallel();
    bool conic_positive();
    bool close(par_pos const &p) const;
    // No zero curve passes through this value.
    bool isolated();

    par_dir tangent() const;
    par_dir forward_tangent();
    par_dir backward_tangent();
    par_vec step_to_centre();
    par_vec step_to_nearpoint();
    par_vec step_to_farpoint();
    double minimum_flat_extent();
    par_vec minimum_flat_extent_step();
    double maximum_flat_extent();
    par_dir conic_axisdir(par_dir const &d);
    double conic_axisdist(par_dir const &d);
    par_vec step_to_axispoint(par_dir const &d);

    par_pos base_uv() const;
};

// The failed result of the point finders (FUNC_2V returns it by reference).
template <>
FVAL_2V &null_ref_object<FVAL_2V>();
