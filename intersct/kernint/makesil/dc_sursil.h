#pragma once
// What the subdivision silhouettes share: the one-surface setup that makes silhouette points
// with their directions, the interpolator that refines its points onto the silhouette, and the
// silhouette direction at a point. The concrete setups add the search along parameter lines.

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/makesil/view_spec.h"
#include "outside/nurbkit/curve_interp.h"

class surface;

// The unit direction of the silhouette through P (on the surface, parameters uv): the direction
// conjugate to the view vector. Without a previous direction its sense follows the sign rule
// of the curvature along the view; with one it never turns back against it.
unit_vector Point_sil_dir(position const &P, surface const &sf, view_spec const &view, vector const *previous,
                          par_pos const &uv);

class dc_sursil : public dc_setup {
public:
    view_spec view;

    dc_sursil(surface const &sf, view_spec const &view);
    dc_sursil(dc_sursil const &) = default;
    dc_sursil &operator=(dc_sursil const &) = default;
    ~dc_sursil() = default;

    surface const &surf() const { return *sf[0].surf; }

    // Normal points get an entering and a leaving branch along the silhouette; terms, second
    // splits and points of no kind are not made; isolated and first-split points get one
    // branch without direction.
    dc_point *make_point(position const &pos, par_pos const &uv1, par_pos const &uv2, dc_point_type type) override;
    curve_interp *make_curve_interp(int count, position const *pos, vector const *dir, par_pos const *uv1,
                                    par_pos const *uv2) override;
};

class sil_curve_interp : public curve_interp {
    // The points' parameter pairs, copied: the fit reads them after the caller's array is gone.
    par_pos *uv_;
    int nuv_;
    void keep_uv(par_pos const *uv, int n);

public:
    view_spec view;

    // The surface is the caller's and must outlive the fit; uv (may be null) one pair per point.
    sil_curve_interp(surface const &sf, view_spec const &view, int n, position const *pts, vector const *dirs,
                     double fitol, par_pos const *uv);
    sil_curve_interp(sil_curve_interp const &other);
    sil_curve_interp &operator=(sil_curve_interp const &other);
    ~sil_curve_interp() override;

    surface const &surf() const { return *surf_data[0].surf; }

    // Newton steps across the curve until the normal is square to the view (at most 20); the
    // tangent is then recomputed.
    void true_point(double tol, point_data &pt) const override;
    int_cur *make_int_cur() override;
    int surf_eval(int i, par_pos const &uv, position &P, vector *Suv) const override;
};
