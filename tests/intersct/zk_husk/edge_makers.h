#pragma once
// Wire edges for the edge query tests: straights, circular arcs and a cubic intcurve, made
// inside a board of their own (the tests' history keeps them until the fixture stops).

#include <math.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/support/boards.h"

namespace edge_makers {

double const pi = 3.14159265358979323846;

using obri_test::in_board;

inline VERTEX *vertex_at(position const &p) { return new VERTEX(new APOINT(p)); }

inline EDGE *line_edge(position const &a, position const &b) {
    return new EDGE(vertex_at(a), vertex_at(b), new STRAIGHT(a, normalise(b - a)), 0);
}

inline position on_circle(position const &c, double r, double a) {
    return c + vector(r * cos(a), r * sin(a), 0);
}

// The arc about c in the plane z = c.z from angle a0 to a1, anticlockwise about +z; reversed,
// the same arc on an edge that runs against its curve.
inline EDGE *arc_edge(position const &c, double r, double a0, double a1, bool reversed = false) {
    position const p0 = on_circle(c, r, a0), p1 = on_circle(c, r, a1);
    ELLIPSE *e = new ELLIPSE(c, z_axis, vector(r, 0, 0), 1.0);
    return reversed ? new EDGE(vertex_at(p1), vertex_at(p0), e, 1) : new EDGE(vertex_at(p0), vertex_at(p1), e, 0);
}

// The full circle on one vertex at angle 0.
inline EDGE *circle_edge(position const &c, double r) {
    VERTEX *v = vertex_at(on_circle(c, r, 0));
    return new EDGE(v, v, new ELLIPSE(c, z_axis, vector(r, 0, 0), 1.0), 0);
}

// The cubic x = 3t, y = 3t(1 - t)(1 - 2t), z = 0 over t in [0, 1].
inline bs3_curve cubic_bs3() {
    position const pts[] = {position(0, 0, 0), position(1, 1, 0), position(2, -1, 0), position(3, 0, 0)};
    double const knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10);
}
inline position cubic_at(double t) { return position(3 * t, 3 * t * (1 - t) * (1 - 2 * t), 0); }

inline EDGE *cubic_edge() {
    return new EDGE(vertex_at(cubic_at(0)), vertex_at(cubic_at(1)), new INTCURVE(intcurve(cubic_bs3(), 0.0)), 0);
}

}  // namespace edge_makers
