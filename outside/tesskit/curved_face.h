#pragma once
// The mesh of a face on a curved surface (cone, sphere, torus, spline): rows of points along parameter
// lines, from boundary to boundary, joined strip by strip. A boundary row is a loop's own
// faceted points (shared with the neighbouring face); the rows between are spaced so that the
// chord stays within the tolerance and the normal turns by at most the angle between
// neighbouring points. A face that wraps round a periodic direction is cut at one parameter
// line, whose points appear twice (two parameter values, one position); a pole or an apex is
// one point whose triangles each get a copy of it carrying their own parameters, with the
// zero vector as normal at an apex.
//
// Rows serve these layouts: no loops (a whole sphere or torus); two loops round the periodic
// direction along parameter lines, or one with a pole, an apex (a loop of one point) or the
// torus's other side beyond it; one loop whose points all lie on the sides of its parameter box.
// Any other trimming (loops off the parameter lines, holes, loops through a pole or an apex) is
// triangulated in the parameter plane: the loops, with a cut along the seam and the pole or apex
// line where the face wraps round, bound a region; grid points inside it and the loops' points
// are triangulated with the loops' sides kept, and triangles that stray from the surface are
// split. A loop through a pole or an apex follows the pole's parameter line between its two
// sides. Loops round one direction pair into bands, the outermost closed by a pole, an apex or
// (round a periodic direction) each other; loops that cannot close (one circle round a
// cylinder, an odd count round a torus) raise TESS_FACE_NOT_CLOSED. On a torus the loops may run
// round both periods at once (p times round one, q round the other): the rows then run along
// that line, in parameters sheared to it.

#include <vector>

#include "kernel/kernutil/vector/position.h"

class INDEXED_MESH;
class surface;
struct face_source;

struct curved_loop {
    // In loop order, each point once; a single point for a loop of one vertex.
    std::vector<position> points;
    bool point = false;
};

// Null for a layout not handled; raises TESS_FACE_NOT_CLOSED for loops that bound no region.
INDEXED_MESH *mesh_curved_face(surface const &s, bool reversed, std::vector<curved_loop> const &loops, double chord,
                               double angle, face_source const &source);
