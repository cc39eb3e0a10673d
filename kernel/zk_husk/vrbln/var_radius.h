#pragma once
// var_radius: a radius function along a variable-radius blend, the value at each spine
// parameter t. Four forms ("two_ends", "functional", "elliptical", "fixed_width") register
// their restore functions by saved name with var_radius_restore_def, and restore_radius reads
// a record back through that registry.

#include <stdio.h>

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs_handles.h"

class var_radius {
protected:
    int calibrated_ = 0;
    double start_param_ = 1.0;  // 1 above 0: a range not yet set, read as [0, 1]
    double end_param_ = 0.0;

    // The common record after the form's name.
    void restore_base();
    // A split at t within resnor of the start t0 or the end t1 leaves this whole on one side: 1
    // with out set so, else 0.
    int split_at_end(double t, double t0, double t1, var_radius *out[2]);

public:
    var_radius() = default;
    var_radius(var_radius const &) = default;
    virtual ~var_radius();
    var_radius &operator=(var_radius const &o);

    interval param_range() const { return interval(start_param_, end_param_); }
    int calibrated() const { return calibrated_; }
    double start_param() const { return start_param_; }
    double end_param() const { return end_param_; }
    void set_start_param(double v) { start_param_ = v; }
    void set_end_param(double v) { end_param_ = v; }
    void save_data() const;

    virtual int form() const = 0;
    virtual char const *type_name() const = 0;
    // A new radius function of the same form, owned by the caller.
    virtual var_radius *copy() const = 0;
    // Any output may be null.
    virtual void eval(double t, double *r, double *r1 = nullptr, double *r2 = nullptr, double *r3 = nullptr) const;
    virtual double start_radius() const;
    virtual double end_radius() const;
    virtual double start_deriv1() const;
    virtual double end_deriv1() const;
    virtual int operator==(var_radius const &o) const;
    virtual int operator!=(var_radius const &o) const;
    virtual void operator*=(transf const &t);
    virtual void shift(double d);
    virtual void reparam(double a, double b);
    virtual void trim_to_range(interval const &i);
    virtual void calibrate_radius(double a, double b);
    // out[0] the part below t, out[1] the part above (new, the caller's) or null.
    virtual void split(double t, var_radius *out[2]);
    virtual void append(var_radius &o);
    virtual void negate();
    // A B-spline of (radius, 0) the caller owns, or null.
    virtual bs2_curve make_bs2() const;
    virtual int implicit_var_radius() const;
    int explicit_var_radius() const { return !implicit_var_radius(); }
    virtual int is_zero(double tol) const;
    virtual int is_constant(double *value) const = 0;
    // The form's saved name (by write_id from version 200), the common record, its data.
    virtual void save() const;
    virtual void restore_data();
    virtual void debug(char const *leader, FILE *fp) const;

protected:
    virtual void save_form() const {}
    virtual void restore_form() {}
};

// Form numbers the registry handed out: 0, 1, 2, 3.
extern int VAR_RAD_TWO_ENDS;
extern int VAR_RAD_FUNCTIONAL;
extern int VAR_RAD_ELLIPTICAL;
extern int VAR_RAD_FIXED_WIDTH;

// Linear from a start radius to an end radius.
class var_rad_two_ends : public var_radius {
    double start_rad_ = -1.0;
    double end_rad_ = -1.0;
    double slope() const;

protected:
    void save_form() const override;
    void restore_form() override;

public:
    var_rad_two_ends() = default;
    var_rad_two_ends(double start, double end) : start_rad_(start), end_rad_(end) {}
    double start_rad() const { return start_rad_; }
    double end_rad() const { return end_rad_; }
    void set_start_rad(double v) { start_rad_ = v; }
    void set_end_rad(double v) { end_rad_ = v; }

    int form() const override { return VAR_RAD_TWO_ENDS; }
    char const *type_name() const override { return "two_ends"; }
    var_radius *copy() const override { return new var_rad_two_ends(*this); }
    void eval(double t, double *r, double *r1 = nullptr, double *r2 = nullptr, double *r3 = nullptr) const override;
    double start_radius() const override { return start_rad_; }
    double end_radius() const override { return end_rad_; }
    double start_deriv1() const override { return slope(); }
    double end_deriv1() const override { return slope(); }
    int operator==(var_radius const &o) const override;
    void operator*=(transf const &t) override;
    void trim_to_range(interval const &i) override;
    void split(double t, var_radius *out[2]) override;
    void append(var_radius &o) override;
    void negate() override;
    bs2_curve make_bs2() const override;
    int is_zero(double tol) const override;
    int is_constant(double *value) const override;
    void debug(char const *leader, FILE *fp) const override;
};

// The first coordinate of a parameter-space B-spline curve (owned, may be null).
class var_rad_functional : public var_radius {
    bs2_curve curve_ = nullptr;

protected:
    void save_form() const override;
    void restore_form() override;

public:
    var_rad_functional() = default;
    // Takes the curve; a curve calibrates the radius to its own range.
    explicit var_rad_functional(bs2_curve curve);
    var_rad_functional(var_rad_functional const &o);
    var_rad_functional &operator=(var_rad_functional const &o);
    ~var_rad_functional() override;
    bs2_curve rad_function() const { return curve_; }

    int form() const override { return VAR_RAD_FUNCTIONAL; }
    char const *type_name() const override { return "functional"; }
    var_radius *copy() const override { return new var_rad_functional(*this); }
    void eval(double t, double *r, double *r1 = nullptr, double *r2 = nullptr, double *r3 = nullptr) const override;
    double start_radius() const override;
    double end_radius() const override;
    double start_deriv1() const override;
    double end_deriv1() const override;
    int operator==(var_radius const &o) const override;
    void operator*=(transf const &t) override;
    void shift(double d) override;
    void reparam(double a, double b) override;
    void split(double t, var_radius *out[2]) override;
    void append(var_radius &o) override;
    void negate() override;
    bs2_curve make_bs2() const override;
    int is_zero(double tol) const override;
    int is_constant(double *value) const override;
    void debug(char const *leader, FILE *fp) const override;
};

// The two touching distances and the conic weight of a rotated ellipse set into the corner of
// two perpendicular walls; axes and angle vary linearly along the range.
class var_rad_rot_ellipse : public var_radius {
    double start_maj_ = -1.0, end_maj_ = -1.0;
    double start_min_ = -1.0, end_min_ = -1.0;
    double start_rot_ = -1.0, end_rot_ = -1.0;
    int ref_is_left_ = 1;
    // R_Q, R_P and W with their derivatives, at cache_t_ up to cache_order_.
    mutable int cache_order_ = -1;
    mutable double cache_t_ = 0.0;
    mutable double cache_[3][4] = {};
    void empty_cache() { cache_order_ = -1; }
    double fraction(double t, double *de) const;

protected:
    void save_form() const override;
    void restore_form() override;

public:
    var_rad_rot_ellipse() = default;
    var_rad_rot_ellipse(double start_maj, double end_maj, double start_min, double end_min, double start_rot,
                        double end_rot, int ref_is_left)
        : start_maj_(start_maj), end_maj_(end_maj), start_min_(start_min), end_min_(end_min), start_rot_(start_rot),
          end_rot_(end_rot), ref_is_left_(ref_is_left) {}
    double start_maj() const { return start_maj_; }
    double end_maj() const { return end_maj_; }
    double start_min() const { return start_min_; }
    double end_min() const { return end_min_; }
    double start_rot() const { return start_rot_; }
    double end_rot() const { return end_rot_; }
    int ref_is_left() const { return ref_is_left_; }
    void set_start_maj(double v) { start_maj_ = v, empty_cache(); }
    void set_end_maj(double v) { end_maj_ = v, empty_cache(); }
    void set_start_min(double v) { start_min_ = v, empty_cache(); }
    void set_end_min(double v) { end_min_ = v, empty_cache(); }
    void set_start_rot(double v) { start_rot_ = v, empty_cache(); }
    void set_end_rot(double v) { end_rot_ = v, empty_cache(); }
    void set_ref_face(int v) { ref_is_left_ = v, empty_cache(); }
    // The highest order the cache holds (-1 empty).
    int cached_order() const { return cache_order_; }

    // The four arrays for orders 0 to n (n at most 3); any may be null.
    void eval_all(double t, int n, double *left, double *right, double *left_thumb, double *right_thumb) const;
    int form() const override { return VAR_RAD_ELLIPTICAL; }
    char const *type_name() const override { return "elliptical"; }
    var_radius *copy() const override { return new var_rad_rot_ellipse(*this); }
    void eval(double t, double *r, double *r1 = nullptr, double *r2 = nullptr, double *r3 = nullptr) const override;
    virtual void eval(double t, int left, double *r, double *r1, double *r2, double *r3) const;
    double start_radius() const override { return start_maj_; }
    double end_radius() const override { return end_maj_; }
    double start_deriv1() const override;
    double end_deriv1() const override { return start_deriv1(); }
    int operator==(var_radius const &o) const override;
    void operator*=(transf const &t) override;
    void shift(double d) override;
    void reparam(double a, double b) override;
    void trim_to_range(interval const &i) override;
    void calibrate_radius(double a, double b) override;
    void split(double t, var_radius *out[2]) override;
    void append(var_radius &o) override;
    void negate() override;
    int is_zero(double tol) const override;
    int is_constant(double *value) const override;
    void debug(char const *leader, FILE *fp) const override;
};

// An implicit radius keeping the blend's width; the radius comes from the slice.
class var_rad_fixed_width : public var_radius {
    double width_ = -1.0;

protected:
    void save_form() const override;
    void restore_form() override;

public:
    var_rad_fixed_width() = default;
    explicit var_rad_fixed_width(double w) : width_(w) {}
    double width() const { return width_; }
    void set_width(double w) { width_ = w; }

    int form() const override { return VAR_RAD_FIXED_WIDTH; }
    char const *type_name() const override { return "fixed_width"; }
    var_radius *copy() const override { return new var_rad_fixed_width(*this); }
    double start_radius() const override { return width_; }
    double end_radius() const override { return width_; }
    double start_deriv1() const override { return 0.0; }
    double end_deriv1() const override { return 0.0; }
    int operator==(var_radius const &o) const override;
    void operator*=(transf const &t) override;
    int implicit_var_radius() const override { return 1; }
    int is_zero(double tol) const override;
    int is_constant(double *) const override { return 0; }
    void debug(char const *leader, FILE *fp) const override;
};

// 1 when no control point's first coordinate exceeds tol in absolute value.
int bs2_radius_is_zero(bs2_curve curve, double tol);
// A functional radius over both ranges (the caller's), or null; r1 and r2 are unchanged.
var_radius *var_radius_connect(var_radius const *r1, var_radius const *r2);

typedef var_radius *(*var_radius_restore_fn)();

// A registration of one form's restore function under its saved name. form receives the
// registration's number (0, 1, ... in registration order).
class var_radius_restore_def {
    char const *name_;
    var_radius_restore_fn fn_;
    var_radius_restore_def *next_;

public:
    var_radius_restore_def(char const *name, var_radius_restore_fn fn, int &form);
    ~var_radius_restore_def();
    var_radius_restore_def(var_radius_restore_def const &) = delete;
    var_radius_restore_def &operator=(var_radius_restore_def const &) = delete;

    // The registered function of exactly that name (case counts), else null.
    static var_radius_restore_fn find(char const *name);
};

// Reads the saved name (from version 200; before, the old ints 0 two ends, 1 functional,
// 2 fixed width, 3 elliptical) and the rest of the record; the caller owns the result. A name
// or int of no form raises UNRECOGNIZED_RADIUS_FORM.
var_radius *restore_radius();
