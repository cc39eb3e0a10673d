#pragma once
// Silhouettes of tori: coaxial circles for a view along the axis, halves of the top, bottom and
// tube circles for a parallel view with both tangent planes edge-on, and otherwise marching
// ("new_sil" on) or subdivision seeded with the points the solver would not find itself.

#include "intersct/kernint/makesil/dc_sursil.h"

class box;
class surf_surf_int;
class torus;

// The silhouette curves of the torus. A plane (the argument set to null first when given) is
// returned only for a view along the axis whose two circles are coplanar.
surf_surf_int *make_torus_sil(torus const &tor, view_spec const &view, box const &region, surface *&plane);

class dc_torsil : public dc_sursil {
public:
    dc_torsil(surface const &tor, view_spec const &view);
    dc_torsil(dc_torsil const &) = default;
    dc_torsil &operator=(dc_torsil const &) = default;
    ~dc_torsil() = default;

    // The silhouette points on a parameter circle: where the lines of the cone (or cylinder)
    // tangent to the torus along it are silhouette lines.
    curve_surf_int *int_param(dc_param_line const &line, dc_region const &region) override;
};

void make_torus_sil_anchor();
