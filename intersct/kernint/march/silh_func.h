#pragma once
// The silhouette functions: surface functions whose zero set on a bounded surface is where
// the surface turns away from the viewer, for a view along a direction (with an optional
// taper: the normal makes a given sine with the direction) and for a view from an eye point.

#include "intersct/kernint/march/surf_func.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

// "silhouette_curves" (logical, on): traced silhouettes become silhouette intersection
// curves; off, the plain curves of the surface function.
option_header &silhouette_curves_option();

class PARALLEL_SILH : public SURF_FUNC {
    unit_vector view_dir_;
    double sin_taper_;

public:
    PARALLEL_SILH(BOUNDED_SURFACE *bsf, unit_vector const &view_dir, double sin_taper, box const &region,
                  double fitol, int completeness, int safe_area);
    PARALLEL_SILH();
    // Copies would share the function's results and terms.
    PARALLEL_SILH(PARALLEL_SILH const &other) = delete;
    PARALLEL_SILH &operator=(PARALLEL_SILH const &other) = delete;
    ~PARALLEL_SILH() override;

    unit_vector const &view_dir() const { return view_dir_; }
    double sin_taper_angle() const { return sin_taper_; }

    int evaluate_surf_fval(SURF_FVAL &value) override;
    int order_elevation() override;
    int no_root_in_bispan(BISPAN &b) override;
    intcurve *make_nt_intcurve(bs3_curve bs3, double fitol, bs2_curve &pc0, bs2_curve &pc1, interval range) override;
};

class PERSPECTIVE_SILH : public SURF_FUNC {
    position eye_;

public:
    PERSPECTIVE_SILH(BOUNDED_SURFACE *bsf, position const &eye, box const &region, double fitol, int completeness,
                     int safe_area);
    PERSPECTIVE_SILH();
    PERSPECTIVE_SILH(PERSPECTIVE_SILH const &other) = delete;
    PERSPECTIVE_SILH &operator=(PERSPECTIVE_SILH const &other) = delete;
    ~PERSPECTIVE_SILH() override;

    position const &eyepoint() const { return eye_; }

    int evaluate_surf_fval(SURF_FVAL &value) override;
    int order_elevation() override;
    int no_root_in_bispan(BISPAN &b) override;
    intcurve *make_nt_intcurve(bs3_curve bs3, double fitol, bs2_curve &pc0, bs2_curve &pc1, interval range) override;
};
