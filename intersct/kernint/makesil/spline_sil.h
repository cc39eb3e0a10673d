#pragma once
// Silhouettes of spline surfaces: by marching when the option "new_sil" is on (its default),
// otherwise by subdivision on exact polynomial forms of the silhouette function per bispan,
// the chains interpolated into curves on the given spline.

#include "intersct/kernint/makesil/dc_sursil.h"
#include "kernel/numeric/bipolynomial.h"

class option_header;
class spline;
class surf_surf_int;
class box;

// "new_sil" (integer used as a logical, 1): spline and general torus silhouettes by marching
// when on, by subdivision when off. Found by name at each call; a missing option is off.
option_header &new_sil_option();
bool new_sil_on();

// The silhouette curves of the spline; never a plane (the argument is set to null when given).
// Open intcurves without terms get terms at their range ends.
surf_surf_int *make_spline_sil(spline const &spl, view_spec const &view, box const &region, surface *&plane);

class dc_splsil : public dc_sursil {
public:
    spline *work;          // owned: the given spline's B-spline, negated when the spline is reversed
    bipolynomial *polys;   // owned: the silhouette polynomial of bispan (i, j) at nv i + j, zero until made
    int nbispans;
    int nu, nv;
    spline const *given;   // the caller's, for the curves made

    dc_splsil(spline const &spl, view_spec const &view);
    dc_splsil(dc_splsil const &) = delete;
    dc_splsil &operator=(dc_splsil const &) = delete;
    ~dc_splsil();

    // The whole parameter line of the working surface, so that its spans are the surface's.
    void make_param(dc_param_line &line) override;
    curve_surf_int *int_param(dc_param_line const &line, dc_region const &region) override;
    // Splits a region spanning many bispans: a quarter of the u spans, an eighth of the v spans.
    dc_neighbour *find_turning_points(dc_region *region) override;
    curve_interp *make_curve_interp(int count, position const *pos, vector const *dir, par_pos const *uv1,
                                    par_pos const *uv2) override;

    // The silhouette polynomial of bispan (i, j) in its own parameters, made once per solve.
    bipolynomial const &bispan_poly(int i, int j);
};

class splsil_curve_interp : public sil_curve_interp {
public:
    spline const *given;

    splsil_curve_interp(spline const &given, surface const &work, view_spec const &view, int n,
                        position const *pts, vector const *dirs, double fitol, par_pos const *uv);
    splsil_curve_interp(splsil_curve_interp const &) = default;
    splsil_curve_interp &operator=(splsil_curve_interp const &) = default;
    ~splsil_curve_interp() override;

    // On the given spline, its fit tolerance added.
    int_cur *make_int_cur() override;
};

void make_spline_sil_anchor();
