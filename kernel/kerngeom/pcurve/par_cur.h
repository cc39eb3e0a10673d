#pragma once
// par_cur: the shared definition behind a parameter-space curve (pcurve): a curve in the (u, v)
// space of a surface, shared by use count, saved once per file and transformed lazily. The
// kinds are exp_par_cur (its own 2D B-spline) and imp_par_cur (the parameter curve of an
// intersection curve's definition).

#include <stdio.h>

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/subtype/subtrans_object.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "outside/nurbkit/bs_handles.h"

class surface;

class par_cur : public subtrans_object {
protected:
    par_cur();
    ~par_cur() override;

public:
    virtual bs2_curve cur() const = 0;
    virtual double fitol() const = 0;
    virtual surface *surf() const = 0;
    // An explicit definition replaces its surface by a copy; others ignore it.
    virtual void set_surface(surface const &s);
    // The curve's box widened by twice the parameter-space image of the fit tolerance.
    virtual par_box bound() const;
    virtual interval param_range() const;
    virtual double param_period() const;
    virtual void shift(double d) = 0;
    virtual void reparam(double a, double b) = 0;
    // pieces[0] gets the part before t, pieces[1] the part after; this is one of them.
    virtual void split(double t, par_pos const &uv, par_cur **const pieces) = 0;
    // Joins the other's curve on at this one's end, taking it: 1. 0, both left as they were,
    // when it cannot (another kind, or ends that do not meet).
    virtual int append(par_cur &other) = 0;
    virtual void eval(double t, par_pos &P, par_vec &D1 = NULL_REF, par_vec &D2 = NULL_REF) const = 0;
};

// The debug module "pcurve" of the parameter-space curves and their definitions.
extern module_debug pcurve_module_header;
