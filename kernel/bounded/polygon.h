#pragma once
// VBL_POLYGON: a closed polygon in the (u, v) plane whose vertices are svec_list nodes, taken
// in list order (the vertex after the last is the first). CONVEX_POLYGON can be cut by a line,
// chooses its own best cut and tests points for lying outside. Polygons built here run
// anticlockwise. The two pieces of a cut share the points where they meet: delete them
// together.

#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"

class BOUNDED_SURFACE;
class svec_list;

template <>
svec_list *&null_ref_object<svec_list *>();

class VBL_POLYGON {
protected:
    svec_list *vertices_;  // owned

public:
    explicit VBL_POLYGON(svec_list *vertices) : vertices_(vertices) {}
    VBL_POLYGON(VBL_POLYGON const &) = delete;
    VBL_POLYGON &operator=(VBL_POLYGON const &) = delete;
    // Kills the vertex list.
    virtual ~VBL_POLYGON();

    svec_list *vertex_list() const { return vertices_; }
    int n() const;
    svec_list *next_vertex(svec_list *v) const;
    svec_list *prev_vertex(svec_list *v) const;
    // The edge from v to the next vertex.
    void edge(svec_list *v, par_pos &a, par_pos &b) const;
    double length(svec_list *v) const;
    par_pos mid_pt(svec_list *v) const;
    // The starts of the longest, second and third longest edges (ties keep the earlier edge);
    // an output left NULL_REF is not filled.
    void longest_edges(svec_list *&e1 = NULL_REF, svec_list *&e2 = NULL_REF, svec_list *&e3 = NULL_REF) const;
    interval u_range() const;
    interval v_range() const;
    // Rotates the list so that v comes first.
    void align(svec_list *v);
};

class CONVEX_POLYGON : public VBL_POLYGON {
public:
    // Takes over the list.
    explicit CONVEX_POLYGON(svec_list *vertices) : VBL_POLYGON(vertices) {}
    // Four owned vertices at the corners of the box, anticlockwise from (lo u, lo v).
    CONVEX_POLYGON(par_box const &b, BOUNDED_SURFACE &bs);
    ~CONVEX_POLYGON() override;

    // Cuts along the line through point with the direction: this polygon keeps the part on
    // the left, the part on the right is returned; null (and this unchanged) when the line
    // does not cut the polygon.
    CONVEX_POLYGON *split(par_pos const &point, par_vec const &direction);
    // Keeps u below (above is returned).
    CONVEX_POLYGON *split_u(double u);
    // Keeps v above (below is returned).
    CONVEX_POLYGON *split_v(double v);
    // The cut the vertex-blend spans use.
    void best_split(par_pos &point, par_vec &direction) const;
    // A (u, v) for an axis-parallel cut; a coordinate null when no cut that way is useful.
    par_pos uv_split_pt() const;
    // Strictly outside some edge (points on an edge are inside).
    bool exterior(par_pos const &uv) const;
};
