#pragma once
// curve_interp: the base of the curve fitters. A subclass supplies exact points (true_point)
// and builds its curve definition from the fit (make_int_cur); fit() drives both.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

class surface;  // the core library's; the fit only carries it
class int_cur;  // made by the subclass

// One point of a fit: its parameter first, then the point, its unit direction and the
// magnitude of the derivative, and one (u, v) per surface.
class point_data {
public:
    double param;
    position point;
    unit_vector direction;
    double magnitude;
    int nsurf;
    par_pos *uv;  // nsurf entries, owned

    explicit point_data(int nsurf = 0);
    point_data(point_data const &other);
    point_data &operator=(point_data const &other);
    ~point_data();
};

// The fitted space curve and the tolerance achieved.
class interp_obj_data {
    bs3_curve bs_;
    double fitol_;

public:
    interp_obj_data();
    interp_obj_data(interp_obj_data const &other);
    interp_obj_data &operator=(interp_obj_data const &other);
    ~interp_obj_data();
    // Hands the curve over (the data keeps none afterwards).
    bs3_curve bs();
    double fitol() const { return fitol_; }
    void set(bs3_curve c, double fitol);
};

// One surface of a fit: the surface (not owned), the caller's (u, v) guesses per point (not
// owned, may be null) and the fitted parameter curve.
class interp_surf_data {
    bs2_curve bs_;

public:
    surface const *surf;
    par_pos const *guesses;

    interp_surf_data();
    interp_surf_data(interp_surf_data const &other);
    interp_surf_data &operator=(interp_surf_data const &other);
    ~interp_surf_data();
    // Hands the parameter curve over.
    bs2_curve bs();
    void set(bs2_curve c);
};

class curve_interp {
public:
    // n points (n < 0: a periodic curve through |n| points), their directions (may be null),
    // the fit tolerance (0: resabs) and the number of surfaces (0 to 2).
    curve_interp(int n, position const *points, vector const *directions, double fitol, int nsurf);
    curve_interp(curve_interp const &other);
    curve_interp &operator=(curve_interp const &other);
    virtual ~curve_interp();

    // Moves pt onto the true curve (pt.param, the point and the (u, v) are guesses on entry):
    // writes the point, the unit direction, the magnitude and the (u, v).
    virtual void true_point(double tol, point_data &pt) const = 0;
    // Makes the definition from the fit (obj_bs, obj_fitol, par_bs).
    virtual int_cur *make_int_cur() = 0;
    // The point of surface i at uv and its first derivatives Suv[0..1]: 1 when the subclass
    // can evaluate the surface. Where it can, the fit also checks the parameter curve's image
    // against the true points. Base: 0.
    virtual int surf_eval(int i, par_pos const &uv, position &P, vector *Suv) const;

    // Fits: true_point at every point, refined until the curve lies within the tolerance, then
    // make_int_cur. The box (may be NULL_REF) is not needed by this fitter.
    int_cur *fit(box const &region);

    // The results: the fitted curve (handed over), the tolerance achieved, the parameter curve
    // on surface i (handed over).
    bs3_curve obj_bs(int i);
    double obj_fitol(int i) const;
    bs2_curve par_bs(int i);
    // The k-th interval over which the fit is valid; an empty interval when exhausted.
    interval valid_range(int k) const;
    // Parameters of the points (copied); without them the fit uses chord lengths.
    void set_params(double const *params);
    void set_surface(int i, surface const *sf, par_pos const *guesses);

    int npts() const { return npts_; }
    bool periodic() const { return periodic_; }
    double fitol() const { return fitol_; }
    position const *points() const { return points_; }
    vector const *directions() const { return dirs_; }

    interp_obj_data obj_data;
    interp_surf_data surf_data[2];

private:
    int npts_;
    bool periodic_;
    double fitol_;
    int nsurf_;
    position *points_;   // owned copies
    vector *dirs_;       // owned copies, or null
    double *params_;     // owned copies, or null
    interval range_;     // of the fitted curve (empty before the fit)
    void copy_from(curve_interp const &other);
    void release();
};
