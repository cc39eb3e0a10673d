#pragma once
// BOUNDED_VBL_SURFACE: the bounded surface of an n-sided vertex blend. Its domain is the
// convex polygon of the blend's corners, with side a running from corner a - 1 to corner a and
// the surface on its left. It keeps the chain of the blend's singular sides (built on first
// use) and, once trimmed, the records of the cuts; the span tree runs over copies of the domain
// polygon.

#include "kernel/bounded/bounded_surface.h"
#include "outside/nurbkit/bs_handles.h"

class CONVEX_POLYGON;
class VBL_SING_LIST;
class VBL_SURF;
class surface;

// The surface interpolated along the straight (u, v) line from start to end through k points,
// with end tangents; null when two consecutive points coincide or the fit fails.
bs3_curve line_approximation(surface const &s, par_pos const &start, par_pos const &end, int k);

// The surface is a spline over a vertex-blend definition (or its offset).
int SUR_is_vertex_blend(surface const &s);
// The definition of a vertex-blend surface; null for any other surface.
VBL_SURF const *SUR_vertex_blend(surface const &s);

class BOUNDED_VBL_SURFACE : public BOUNDED_PARA_SURFACE {
    int sing_computed_;
    VBL_SING_LIST *sing_;        // owned
    CONVEX_POLYGON *cut_away_;   // owned: the piece a trim cut off, which shares points with polygon_
    CONVEX_POLYGON *polygon_;    // owned; built on first use

    // The trim, retried with twice the distance; the fractions of the last try (null at first).
    BOUNDED_SURFACE *trim_with(double d, DEGENERATE_BOUNDARY &bdry, double last_f1, double last_f2);
    // The side of the polygon edge starting at vertex v (-1 when it lies on no side's chord).
    int side_of_edge(class svec_list *v);

public:
    BOUNDED_VBL_SURFACE(surface const *s, int n);
    ~BOUNDED_VBL_SURFACE() override;

    VBL_SURF const *vbl() const;
    CONVEX_POLYGON *polygon();
    // The piece of domain a trim cut away; null when not trimmed.
    CONVEX_POLYGON *cut_away() const { return cut_away_; }
    // The singularity chain, in increasing side order.
    VBL_SING_LIST *sing_list();
    // Takes over a chain (marked computed).
    void set_sing_list(VBL_SING_LIST *chain);

    BOUNDARY *make_boundary(int a) override;
    BISPAN *make_root() override;
    BOUNDED_SURFACE *trim_back_from_singularity(double d, DEGENERATE_BOUNDARY &bdry) override;
    void offset_boundary_curve(int a, double x, curve *&cu, interval &range, par_pos &start, par_pos &end) override;
    void distance_from_boundary(par_vec &d1, par_vec &d2, SVEC &sv) override;
    bool exterior(SVEC &sv) override;
    void closest_parametric_boundaries(par_pos const &uv, int &i1, int &i2) override;
    int non_C2_point(par_pos const &uv) const override;
};
