#pragma once
// The convexity of an edge between two faces at a point of the edge: from the faces' normals,
// and where the faces meet tangentially from their curvatures across the edge.

#include <stdint.h>

class EDGE;

enum bl_ed_convexity : int32_t {
    bl_ed_undefined = 0,
    bl_ed_convex = 1,
    bl_ed_concave = 2,
    bl_ed_convex_smooth = 3,
    bl_ed_concave_smooth = 4,
    bl_ed_smooth = 5,
    bl_ed_convex_cusp = 6,
    bl_ed_concave_cusp = 7,
    bl_ed_cusp = 8
};

// The printed name of a value ("undefined", "convex", ...), "?" out of range.
char const *bl_ed_convexity_name(int c);

// At edge parameter t, in the edge's sense; undefined for an edge without two faces.
bl_ed_convexity bl_edge_param_convex(EDGE *edge, double t);
// At the middle of the edge's parameter range.
bl_ed_convexity bl_edge_mid_convex(EDGE *edge);
// 1 for convex, convex_smooth and convex_cusp at the middle, else 0.
int bl_edge_mid_cvx(EDGE *edge);
