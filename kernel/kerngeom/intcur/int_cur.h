#pragma once
// int_cur: the base of every procedural curve definition that an intcurve holds. It keeps a
// B-spline approximation of the true curve with the tolerance of its fit (0 when the
// approximation is the curve), up to two surfaces with the curve's images in their parameter
// spaces, the definition's discontinuities and a safe range, and answers every question but
// exact evaluation from them: the approximation carries the parametrisation, and points are
// refined onto the true curve by Newton iteration.
//
// A definition is shared by use count between its holders (intcurve, pcurve), which never
// delete it; it is saved once per file and then referred to, and a shared definition hands
// out transformed copies instead of changing itself (make_trans).
//
// A subclass supplies type, type_name, copy, debug, split (through split_int_cur) and its
// exact evaluation: eval or evaluate (each of the base's two calls the other), optionally
// evaluate_iter with a cache from make_evaldata.

#include <stdio.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/discontinuity_info.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtrans_object.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

class surface;
class law;
class pcurve;
class intcurve;

class int_cur : public subtrans_object {
    friend class intcurve;
    friend class int_cur_extension;  // the extenders change a definition in place

protected:
    bs3_curve cur_data;      // owned; null only while under construction
    double fitol_data;       // 0: the approximation is the exact curve
    surface *surf1_data;     // owned copies, either may be null
    surface *surf2_data;
    bs2_curve pcur1_data;    // owned images in the parameter spaces of surf1 and surf2
    bs2_curve pcur2_data;
    discontinuity_info disc_info;  // in this definition's parameter; period set when periodic
    interval safe_range;           // infinite unless set

    int_cur();
    // Takes the approximation and both parameter curves, copies the surfaces (NULL_REF: none)
    // and the discontinuities; an omitted safe range is infinite.
    int_cur(bs3_curve cur, double fitol, surface const &surf1, surface const &surf2, bs2_curve pcur1,
            bs2_curve pcur2, interval const &safe = NULL_REF, discontinuity_info const &disc = NULL_REF);
    // Deep copy.
    int_cur(int_cur const &other);

    // The approximation and fit tolerance; set_cur deletes the old approximation.
    bs3_curve cur() const { return cur_data; }
    double fitol() const { return fitol_data; }
    void set_cur(bs3_curve c);
    // For a periodic definition, t moved by whole periods into the range.
    parameter limit_param(parameter const &t) const;
    // t moved by whole periods into the range of a periodic parameter curve, or limited to the
    // range of any other (unchanged without a curve).
    parameter limit_param(parameter const &t, bs2_curve pc) const;

    // The work of a subclass's split at t: made is a new empty definition of the subclass;
    // pieces[0] gets the part before t and pieces[1] the part after, this definition being one
    // of them. 1 when both exist; 0 when t lies at an end (the caller then deletes made).
    int split_int_cur(double t, position const &pos, int_cur *made, int_cur **pieces);

    // The base layout of debug output, with a leader and a brief flag.
    void debug_data(char const *leader, int brief, FILE *fp) const;
    // Reads what save_data writes.
    void restore_data();
    // Saves this definition as an exact B-spline curve ("exactcur"), for definitions that
    // older readers or other libraries cannot evaluate.
    void save_as_approx() const;

private:
    void operator++() { add_ref(); }
    void operator--() { remove_ref(); }

public:
    ~int_cur() override;

    // Takes over the approximation, fit tolerance, surfaces, parameter curves, safe range and
    // discontinuities of other, which is left empty (for a definition replacing another).
    void take_data_of(int_cur &other);

    // True while more than one use is counted.
    int mult() const { return mult_ref(); }
    interval const &safe_range_of() const { return safe_range; }
    discontinuity_info const &disc_info_of() const { return disc_info; }

    // ---- virtual operations, in slot order after those of subtrans_object

    // Same type_name, equal fit tolerances, identical approximations and equal surfaces;
    // parameter curves, safe ranges and discontinuities are not compared.
    int operator==(subtype_object const &other) const override;
    void save_data() const override;
    void operator*=(transf const &t) override;

    // The safe range becomes infinite.
    virtual void set_safe_range();
    virtual surface *surf1(int = 0) const { return surf1_data; }
    virtual surface *surf2(int = 0) const { return surf2_data; }
    virtual bs2_curve pcur1(int = 0) const { return pcur1_data; }
    virtual bs2_curve pcur2(int = 0) const { return pcur2_data; }
    // Deep copies of the other's data.
    virtual int_cur &operator=(int_cur const &other);
    virtual law *law_form() const;
    virtual int pcur_present(int index) const;
    // A new parameter-space curve on surface 1 or 2, or null.
    virtual pcurve *pcur(int index) const;
    virtual box bound(interval const &range = NULL_REF) const;
    virtual curve_tancone tangent_cone(interval const &range = NULL_REF, int approx = 0) const;
    virtual void shift(double d);
    virtual void reparam(double a, double b);
    // A new, unshared definition over the range, or null when the whole definition serves.
    virtual int_cur *subset(interval const &range) const;
    virtual void split(double t, position const &pos, int_cur **const pieces) = 0;
    virtual void append(int_cur &other);
    virtual unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const;
    virtual vector point_curvature(position const &P, parameter const &guess = NULL_REF) const;
    virtual void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv,
                            parameter const &guess = NULL_REF, parameter &param = NULL_REF) const;
    virtual double param(position const &P, parameter const &guess = NULL_REF) const;
    virtual void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const;
    virtual position eval_position(double t, int approx_ok = 0) const;
    virtual vector eval_deriv(double t, int approx_ok = 0) const;
    virtual unit_vector eval_direction(double t, int approx_ok = 0) const;
    virtual vector eval_curvature(double t, int approx_ok = 0) const;
    virtual int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                         evaluate_curve_side side = evaluate_curve_unknown) const;
    virtual int evaluate_iter(double t, curve_evaldata *data, position &P, vector **derivs = nullptr, int nd = 0,
                              evaluate_curve_side side = evaluate_curve_unknown) const;
    virtual curve_evaldata *make_evaldata() const;
    virtual int accurate_derivs(interval const &range = NULL_REF) const;
    virtual int periodic() const;
    virtual int closed() const;
    virtual double param_period() const;
    virtual interval param_range(box const &region = NULL_REF) const;
    virtual double length(double t0, double t1) const;
    virtual double length_param(double base, double len) const;
    virtual curve_extremum *find_extrema(unit_vector const &dir) const;
    virtual int test_point_tol(position const &P, double tol, parameter const &guess = NULL_REF,
                               parameter &param = NULL_REF) const;
    virtual curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF) const;

    // ---- non-virtual forms
    void point_perp(position const &P, position &foot, parameter const &guess = NULL_REF,
                    parameter &param = NULL_REF) const {
        point_perp(P, foot, NULL_REF, NULL_REF, guess, param);
    }
};

// The curvature vector given where the first derivative vanishes: (1e10, 1e10, 1e10).
extern vector const int_cur_infinite_curvature;

// The option "use_perp#data" (logical, on): point_perp keeps an evaluation cache.
extern option_header use_perp_data;
// The debug module "intcur" of the procedural curves and their holders.
extern module_debug intcur_module_header;
