#pragma once
// intcurve: the curve kind (type 11, saved name "intcurve") whose shape is a shared procedural
// definition (int_cur). The holder adds only what may differ between holders: its sense (a
// reversed curve runs the definition backwards, t being the definition's -t), the subset range
// of the curve base, and a cache of the definition's discontinuities inside the subset range, in
// this curve's own parameter.
//
// Held by value in entities moved as raw bytes: plain data and one counted use of the
// definition.

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kerngeom/intcur/int_cur.h"

class surface;
class curve_interp;

class intcurve : public curve {
    friend class int_cur_extension;  // an extended definition makes the cache stale
    int_cur *fit;    // shared; one use counted here; null when undefined
    int rev;         // 1: runs against the definition
    mutable discontinuity_info disc_cache;  // in this curve's parameter
    mutable interval cache_range;           // the subset range the cache was built for; empty: stale

    // The definition parameter of t, and back.
    double map(double t) const { return rev ? -t : t; }
    interval map(interval const &r) const { return rev ? -r : r; }
    evaluate_curve_side map(evaluate_curve_side s) const;
    void take(int_cur *d);   // holds d (one use added), releasing the old definition
    void stale() const { cache_range = interval(); }
    void copy_cache_from(intcurve const &other);
    // The range that bound and tangent_cone work over.
    interval work_range(interval const &range) const;

public:
    intcurve();
    intcurve(intcurve const &other);
    explicit intcurve(int_cur *def);
    // A definition made from an approximation (taken) and its fit tolerance, up to two surfaces
    // with their parameter-space curves (taken) and a safe range: an intersection of two
    // surfaces, a curve on one surface, or with a zero tolerance or no surface an exact curve.
    intcurve(bs3_curve cur, double fitol, surface const &s1 = NULL_REF, surface const &s2 = NULL_REF,
             bs2_curve p1 = nullptr, bs2_curve p2 = nullptr, interval const &safe = NULL_REF);
    // The definition the fitter makes when fitted within the region (NULL_REF: none);
    // undefined when the fit fails.
    intcurve(curve_interp &fitter, box const &region);
    ~intcurve() override;
    intcurve &operator=(intcurve const &other);

    using curve::bound;
    using curve::point_perp;

    curve *make_copy() const override;
    bool operator==(curve const &other) const override;
    curve &operator*=(transf const &t) override;
    int pcur_present(int index) const override;
    pcurve *pcur(int index) const override;
    curve &negate() override;
    int undef() const override;
    curve *split(double t, position const &pos = NULL_REF) override;
    box bound(box const &region, transf const &t = NULL_REF) const override;
    box bound(interval const &range, transf const &t = NULL_REF) const override;
    box bound(position const &p0, position const &p1, transf const &t = NULL_REF) const override;
    curve_tancone tangent_cone(interval const &range, int approx = 0, transf const &t = NULL_REF) const override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
              int approx_ok = 0) const override;
    position eval_position(double t, int repeat = 0, int approx_ok = 0) const override;
    vector eval_deriv(double t, int repeat = 0, int approx_ok = 0) const override;
    unit_vector eval_direction(double t, int repeat = 0, int approx_ok = 0) const override;
    vector eval_curvature(double t, int repeat = 0, int approx_ok = 0) const override;
    double approx_error() const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                      evaluate_curve_side side = evaluate_curve_unknown) const override;
    curve_evaldata *make_evaldata() const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;
    int periodic() const override;
    int closed() const override;
    double param_period() const override;
    interval param_range(box const &region = NULL_REF) const override;
    double length(double t0, double t1) const override;
    double length_param(double base, double len) const override;
    curve_extremum *find_extrema(unit_vector const &dir) const override;
    int test_point_tol(position const &P, double tol, parameter const &guess = NULL_REF,
                       parameter &param = NULL_REF) const override;
    curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF) const override;
    double const *discontinuities(int &n, int order) const override;
    int discontinuous_at(double t) const override;
    law *law_form() const override;
    int type() const override;
    // One static buffer, overwritten by the next call: callers copy it.
    char const *type_name() const override;
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    // ---- value operations
    intcurve operator-() const;
    int reversed() const { return rev; }
    int_cur const &get_int_cur() const { return *fit; }
    int_cur *definition() const { return fit; }

    // ---- the definition's data (null or 0 without a definition)
    bs3_curve cur() const;
    double fitol() const;
    interval safe_range() const;
    surface *surf1(int i = 0) const;
    surface *surf2(int i = 0) const;
    bs2_curve pcur1(int i = 0) const;
    bs2_curve pcur2(int i = 0) const;
    void set_cur(bs3_curve c);

    // ---- shape changes
    void make_single_ref();
    void reparam(double a, double b);
    void set_periodic();
    // A new curve over the range, owned by the caller.
    intcurve *subset(interval const &range) const;
    // The other curve may be NULL_REF; a negative order is found.
    int join(intcurve &other = NULL_REF, int order = -1);
    // Rebuilds the discontinuity cache unless it is valid for the subset range.
    void update_disc_info() const;

    void save_data() const;
    void restore_data();
};

intcurve operator*(intcurve const &c, transf const &t);

// The sentinel passed as NULL_REF for an omitted intcurve.
template <>
intcurve &null_ref_object<intcurve>();

// The registered restore function of "intcurve" (type 11).
curve *restore_intcurve();

// The option "brief_c#urve_debug" (logical, on).
extern option_header brief_curve_debug;
