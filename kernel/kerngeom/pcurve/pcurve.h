#pragma once
// pcurve: a curve in the (u, v) parameter space of a surface, as a value: a shared definition
// (par_cur) with its own sense and a constant shift in parameter space, so that several coedges
// can use one definition reversed or moved by whole periods.
//
// Held by value in the PCURVE entity, which is moved as raw bytes: plain data and one counted
// use of the definition.

#include <stdio.h>

#include "kernel/kerngeom/pcurve/par_cur.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs_handles.h"

class curve;
class intcurve;
class surface;

class pcurve {
    par_cur *fit;  // shared; one use counted here; null when empty
    int rev;
    par_vec off;

    void take(par_cur *d);

public:
    pcurve();
    pcurve(pcurve const &other);
    pcurve &operator=(pcurve const &other);
    ~pcurve();
    // A new explicit definition: takes the curve, copies the surface.
    pcurve(bs2_curve c, double fitol, surface const &s);
    // A new implicit definition over a copy of the intcurve: index 1 or -1 takes its parameter
    // curve on surface 1, others on surface 2; a negative index reverses.
    pcurve(intcurve const &c, int index);
    explicit pcurve(par_cur *def);
    // Fits a new explicit definition to a curve lying on the surface.
    pcurve(curve const &c, surface const &s, double fitol);

    par_cur *ref() const { return fit; }
    bs2_curve cur() const { return fit ? fit->cur() : nullptr; }
    double fitol() const { return fit ? fit->fitol() : 0.0; }
    surface *surf() const { return fit ? fit->surf() : nullptr; }
    par_vec const &offset() const { return off; }
    int reversed() const { return rev; }
    interval param_range() const;
    double param_period() const;
    // One static buffer, overwritten by the next call: callers copy it.
    char const *type_name() const;

    void eval(double t, par_pos &P, par_vec &D1 = NULL_REF, par_vec &D2 = NULL_REF) const;
    par_pos eval_position(double t) const;
    par_vec eval_deriv(double t) const;
    // The surface parameters of P near the pcurve at t, within half a period of its own.
    par_pos eval_position(position const &P, double t) const;

    void make_single_ref();
    pcurve &negate();
    pcurve operator-() const;
    pcurve &operator+=(par_vec const &d);
    pcurve &operator-=(par_vec const &d);
    pcurve operator+(par_vec const &d) const;
    pcurve operator-(par_vec const &d) const;
    void reparam(double a, double b);
    pcurve &operator*=(transf const &t);
    void set_surface(surface const &s);
    // Returns the part before t (owned by the caller); this keeps the part after.
    pcurve *split(double t, par_pos const &uv = NULL_REF);
    par_box bound(interval const &range = NULL_REF) const;
    par_box bound(double a, double b) const { return bound(interval(a, b)); }

    void save() const;
    void save_data() const;
    void restore_data();
    void debug(char const *leader, FILE *fp = debug_file_ptr) const;
};

pcurve operator+(par_vec const &d, pcurve const &p);
pcurve operator*(pcurve const &p, transf const &t);

// "null_pcurve" for a null pointer, else the pcurve.
void save_pcurve(pcurve const *p);
// Null for "null_pcurve"; UNIMPLEMENTED_CURVE for any other id but "pcurve".
pcurve *restore_pcurve();

// The option "brief_pc#urve_debug" (logical, on).
extern option_header brief_pcurve_debug;

// The sentinel of an omitted pcurve argument.
template <>
pcurve &null_ref_object<pcurve>();
