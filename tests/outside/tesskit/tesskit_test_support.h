#pragma once
// Tests of the faceter: the trapped modeller fixture with the faceter started, a bracket that
// runs work in an outermost board, planar sheet bodies described piece by piece, and what a
// mesh shows: its triangles' areas and orientations, its boundary and its winding count.

#include <math.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/tesskit/tesskit.h"
#include "tests/support/boards.h"
#include "tests/support/trapped_modeller_test.h"

namespace tesskit_test {

constexpr double pi = 3.14159265358979323846;

class TesskitTest : public TrappedModellerTest {
protected:
    void SetUp() override {
        TrappedModellerTest::SetUp();
        ASSERT_TRUE(initialize_faceter());
    }
    void TearDown() override {
        EXPECT_TRUE(terminate_faceter());
        TrappedModellerTest::TearDown();
    }
};

using obri_test::in_board;

// One piece of a loop in the plane z = 0: from its start to the next piece's start, straight
// or along a circular arc about a centre (anticlockwise about +z unless clockwise).
struct piece {
    double x, y;
    bool arc = false;
    double cx = 0, cy = 0;
    bool clockwise = false;
    // Minor over major radius: below 1 an elliptic arc whose major axis points at the start.
    double ratio = 1.0;
    // The arc held as a spline curve (anticlockwise only).
    bool spline = false;
};

inline piece line_from(double x, double y) { return piece{x, y}; }
inline piece arc_from(double x, double y, double cx, double cy, bool clockwise = false, double ratio = 1.0) {
    return piece{x, y, true, cx, cy, clockwise, ratio};
}

struct sheet {
    BODY *body = nullptr;
    FACE *face = nullptr;
    std::vector<EDGE *> edges;
};

// A one-face sheet body on the plane z = 0 (normal +z): the face lies to the left of each loop,
// so outer loops run anticlockwise and holes clockwise. A loop of one arc piece is a full
// circle on one vertex. Build inside a board.
// The anticlockwise circular arc from p to q about the centre as an exact spline curve.
inline piece spline_arc_from(double x, double y, double cx, double cy) {
    piece p{x, y, true, cx, cy};
    p.spline = true;
    return p;
}

inline sheet make_sheet(std::vector<std::vector<piece>> const &loops) {
    sheet s;
    LOOP *loop_list = nullptr, *last_loop = nullptr;
    for (std::vector<piece> const &ps : loops) {
        size_t const n = ps.size();
        std::vector<VERTEX *> vs;
        for (piece const &p : ps)
            vs.push_back(new VERTEX(new APOINT(position(p.x, p.y, 0))));
        COEDGE *first = nullptr, *last = nullptr;
        for (size_t k = 0; k < n; ++k) {
            piece const &p = ps[k], &q = ps[(k + 1) % n];
            CURVE *c = nullptr;
            if (p.arc && p.spline) {
                double a0 = atan2(p.y - p.cy, p.x - p.cx), a1 = atan2(q.y - p.cy, q.x - p.cx);
                if (a1 <= a0)
                    a1 += 2 * pi;
                double r = hypot(p.x - p.cx, p.y - p.cy);
                c = new INTCURVE(intcurve(
                    bs3_curve_make_ellipse(position(p.cx, p.cy, 0), z_axis, vector(r, 0, 0), 1.0, a0, a1), 0.0));
            } else if (p.arc) {
                c = new ELLIPSE(position(p.cx, p.cy, 0), p.clockwise ? -z_axis : z_axis,
                                vector(p.x - p.cx, p.y - p.cy, 0), p.ratio);
            } else {
                c = new STRAIGHT(position(p.x, p.y, 0), normalise(vector(q.x - p.x, q.y - p.y, 0)));
            }
            EDGE *e = new EDGE(vs[k], vs[(k + 1) % n], c, 0);
            s.edges.push_back(e);
            last = new COEDGE(e, 0, last, k + 1 == n ? first : nullptr);
            if (first == nullptr)
                first = last;
        }
        LOOP *l = new LOOP(first, nullptr);
        if (last_loop)
            last_loop->set_next(l);
        else
            loop_list = l;
        last_loop = l;
    }
    s.face = new FACE(loop_list, nullptr, new PLANE(position(0, 0, 0), z_axis), 0);
    s.body = new BODY(new LUMP(new SHELL(s.face, nullptr, nullptr), nullptr));
    return s;
}

inline std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *s = l->shell(); s; s = s->next())
            for (FACE *f = s->first_face(); f; f = f->next())
                out.push_back(f);
    return out;
}

inline std::vector<EDGE *> edges_of(FACE *f) {
    std::vector<EDGE *> out;
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        do {
            out.push_back(c->edge());
            c = c->next();
        } while (c && c != l->start());
    }
    return out;
}

inline position corner(INDEXED_MESH const *m, int polygon, int j) {
    return m->get_polygon(polygon)->get_vertex(j)->get_position();
}

// Twice the signed area of a triangle about the normal.
inline double signed_area2(position const &a, position const &b, position const &c, vector const &n) {
    return ((b - a) * (c - a)) % n;
}

// The area of a mesh's polygons about the normal, each fanned from its first corner.
inline double mesh_area(INDEXED_MESH const *m, vector const &n) {
    double sum = 0.0;
    for (int i = 0; i < m->get_num_polygon(); ++i) {
        indexed_polygon const *p = m->get_polygon(i);
        for (int j = 1; j + 1 < p->num_vertex(); ++j)
            sum += 0.5 * signed_area2(corner(m, i, 0), corner(m, i, j), corner(m, i, j + 1), n);
    }
    return sum;
}

// The polygon sides that only one polygon has (by vertex index): the mesh's boundary.
inline std::vector<std::pair<int, int>> boundary_sides(INDEXED_MESH const *m) {
    std::map<std::pair<int, int>, int> count;
    std::vector<std::pair<int, int>> sides;
    for (int i = 0; i < m->get_num_polygon(); ++i) {
        indexed_polygon const *p = m->get_polygon(i);
        for (int j = 0, n = p->num_vertex(); j < n; ++j) {
            int a = m->get_vertex_index(p->get_vertex(j)), b = m->get_vertex_index(p->get_vertex((j + 1) % n));
            sides.push_back({a, b});
            ++count[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::vector<std::pair<int, int>> out;
    for (auto const &s : sides)
        if (count[{std::min(s.first, s.second), std::max(s.first, s.second)}] == 1)
            out.push_back(s);
    return out;
}

// How many of the mesh's polygons cover the point (x, y) of the plane z = const, counted with
// their orientation about +z (fanned from the first corner).
inline int winding(INDEXED_MESH const *m, double x, double y) {
    int w = 0;
    auto side = [](position const &a, position const &b, double px, double py) {
        return (b.x() - a.x()) * (py - a.y()) - (b.y() - a.y()) * (px - a.x());
    };
    for (int i = 0; i < m->get_num_polygon(); ++i) {
        indexed_polygon const *p = m->get_polygon(i);
        for (int j = 1; j + 1 < p->num_vertex(); ++j) {
            position a = corner(m, i, 0), b = corner(m, i, j), c = corner(m, i, j + 1);
            double s1 = side(a, b, x, y), s2 = side(b, c, x, y), s3 = side(c, a, x, y);
            if (s1 > 0 && s2 > 0 && s3 > 0)
                ++w;
            else if (s1 < 0 && s2 < 0 && s3 < 0)
                --w;
        }
    }
    return w;
}

// The distance from a point to an edge: to the curve's own foot of the perpendicular when it
// falls inside the edge, else to the nearer end.
inline double distance_to_edge(EDGE *e, position const &p) {
    curve const &c = e->geometry()->equation();
    position foot;
    parameter t;
    c.point_perp(p, foot, NULL_REF, t);
    interval r = static_cast<EDGE const *>(e)->param_range();
    double lo = e->sense() ? -r.end_pt() : r.start_pt(), hi = e->sense() ? -r.start_pt() : r.end_pt();
    double tt = (double)t;
    double period = c.periodic() ? c.param_period() : 0.0;
    if (period > 0.0) {
        while (tt < lo)
            tt += period;
        while (tt > lo + period)
            tt -= period;
    }
    if (tt >= lo - 1e-12 && tt <= hi + 1e-12)
        return (p - foot).len();
    return std::min((p - e->start_pos()).len(), (p - e->end_pos()).len());
}

}  // namespace tesskit_test
