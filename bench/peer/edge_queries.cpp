// Edge queries side by side with the peer kernel: the nearest point of 1000 points to a
// three-quarter arc edge and to a cubic intcurve edge (the peer: the distance of a vertex to
// the edge), and faceting the cubic at a chord tolerance of 1e-3 (the peer: its tangential
// deflection sampler at the same deflection). Every row first checks that both answer alike
// (distances within 1e-9; both polylines within the tolerance), then times each side; the
// table at the end gives each pair's ratio (OBRI time / peer time) from the fastest repetition,
// in real and in CPU time.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

// OBRI
#include "intersct/crossings.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/zk_husk/api/api_option.h"
#include "outside/nurbkit/bs3_curve.h"

// The peer.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>

namespace {

using peer_rows::disagree;

constexpr int kCount = 1000;
constexpr double kPi = 3.14159265358979323846;
// Serves twice: as the chord tolerance handed to both facetters and as the limit their measured
// gaps are checked against.
constexpr double kTol = 1e-3;

// The caller's seed fixes the sequence, so both kernels are asked about the same inputs. Each call
// below takes its own seed, 1 to 8, so that the coordinates of a point do not follow one another.
std::vector<double> uniform(int n, double lo, double hi, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> r(lo, hi);
    std::vector<double> v((size_t)n);
    for (double &x : v)
        x = r(gen);
    return v;
}

// The three-quarter arc of radius 2 about the origin from angle 0 to 3pi/2, and points about it.
struct arc_case {
    EDGE *edge = nullptr;
    TopoDS_Edge peer;
    std::vector<position> points;
    arc_case() {
        // The end vertex has to be the arc's point at 3pi/2: 2 (cos 3pi/2, sin 3pi/2) = (0, -2).
        edge = new EDGE(new VERTEX(new APOINT(position(2, 0, 0))), new VERTEX(new APOINT(position(0, -2, 0))),
                        new ELLIPSE(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0), 0);
        // The x direction (1, 0, 0) puts the peer's parameter 0 at (2, 0, 0), so its range up to
        // 1.5 pi covers the same three quarters as the edge above.
        gp_Circ const circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 2.0);
        peer = BRepBuilderAPI_MakeEdge(circ, 0.0, 1.5 * kPi).Edge();
        // The angles cover the full turn, so about a quarter of the points fall beside the open
        // quadrant, where the nearest point is an end of the arc. Radii from 0.2 up keep them off
        // the axis, from which the whole arc is equally far.
        std::vector<double> a = uniform(kCount, 0, 2 * kPi, 1), r = uniform(kCount, 0.2, 4, 2),
                            z = uniform(kCount, -1, 1, 3);
        for (int i = 0; i < kCount; ++i)
            points.push_back(position(r[(size_t)i] * cos(a[(size_t)i]), r[(size_t)i] * sin(a[(size_t)i]), z[(size_t)i]));
    }
};

// A clamped cubic of 12 spans on a wavy line, with the peer's copy of it.
struct cubic_case {
    bs3_curve nk = nullptr;
    EDGE *edge = nullptr;
    intcurve const *ic = nullptr;
    Handle(Geom_BSplineCurve) curve;
    TopoDS_Edge peer;
    std::vector<position> points;
    cubic_case() {
        int const spans = 12, n = spans + 3;
        std::vector<double> y = uniform(n, -1, 1, 4), z = uniform(n, -1, 1, 5);
        std::vector<position> P;
        for (int i = 0; i < n; ++i)
            P.push_back(position(i, y[(size_t)i], z[(size_t)i]));
        // The knots are four 0s, then 1 to 11, then four 12s: 19 values, which is 15 control
        // points + degree 3 + 1. The fourfold ends make the curve start and finish on the first
        // and last control points, where the edge's vertices are put.
        std::vector<double> k(4, 0.0);
        for (int i = 1; i < spans; ++i)
            k.push_back(i);
        for (int i = 0; i < 4; ++i)
            k.push_back(spans);
        nk = bs3_curve_from_ctrlpts(3, 0, 0, 0, n, P.data(), nullptr, 1e-6, (int)k.size(), k.data(), 1e-10);
        INTCURVE *ce = new INTCURVE(intcurve(bs3_curve_copy(nk), 0.0));
        // Points at the curve that ce holds, not at a copy, so it is valid only as long as ce is.
        ic = &static_cast<intcurve const &>(ce->equation());
        edge = new EDGE(new VERTEX(new APOINT(P.front())), new VERTEX(new APOINT(P.back())), ce, 0);
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 0; i < n; ++i)
            poles.SetValue(i + 1, gp_Pnt(P[(size_t)i].x(), P[(size_t)i].y(), P[(size_t)i].z()));
        // The peer takes each distinct knot once with its multiplicity, in arrays counted from 1:
        // 13 values whose multiplicities 4 + 11 + 4 again make 19.
        TColStd_Array1OfReal knots(1, spans + 1);
        TColStd_Array1OfInteger mults(1, spans + 1);
        for (int i = 0; i <= spans; ++i) {
            knots.SetValue(i + 1, i);
            mults.SetValue(i + 1, (i == 0 || i == spans) ? 4 : 1);
        }
        curve = new Geom_BSplineCurve(poles, knots, mults, 3);
        peer = BRepBuilderAPI_MakeEdge(curve).Edge();
        // The points surround the x axis, about which the curve waves by at most 1 in y and in z;
        // some lie before its start at x = 0.
        std::vector<double> s = uniform(kCount, -1, spans + 1, 6), h = uniform(kCount, 0.2, 3, 7),
                            a = uniform(kCount, 0, 2 * kPi, 8);
        for (int i = 0; i < kCount; ++i)
            points.push_back(position(s[(size_t)i], h[(size_t)i] * cos(a[(size_t)i]), h[(size_t)i] * sin(a[(size_t)i])));
    }
};

// A local static is built on the first call, which comes from a running benchmark and so after
// main has started the modeller. At namespace scope the entities would be made before that.
arc_case &arc_row() {
    static arc_case c;
    return c;
}

cubic_case &cubic_row() {
    static cubic_case c;
    return c;
}

// Vertex and distance object are made anew per call and so belong to the peer's timed work. A
// failed query answers 1e300, which check_distances then reports as a disagreement.
double peer_distance(position const &p, TopoDS_Edge const &e) {
    TopoDS_Vertex const v = BRepBuilderAPI_MakeVertex(gp_Pnt(p.x(), p.y(), p.z())).Vertex();
    BRepExtrema_DistShapeShape d(v, e);
    return d.IsDone() && d.NbSolution() > 0 ? d.Value() : 1e300;
}

// Compares distances rather than feet, since two different points of an edge can be equally near.
void check_distances(char const *row, EDGE *edge, TopoDS_Edge const &peer, std::vector<position> const &pts) {
    double worst = 0.0;
    for (position const &p : pts) {
        position foot;
        find_cls_pt_on_edge(p, edge, foot, NULL_REF);
        worst = std::max(worst, std::fabs((foot - p).len() - peer_distance(p, peer)));
    }
    if (worst > 1e-9)
        disagree(row, "distances differ by " + std::to_string(worst));
}

void time_nearest_obri(benchmark::State &state, EDGE *edge, std::vector<position> const &pts) {
    for (auto _ : state)
        for (position const &p : pts) {
            position foot;
            find_cls_pt_on_edge(p, edge, foot, NULL_REF);
            benchmark::DoNotOptimize(foot);
        }
}

void time_nearest_peer(benchmark::State &state, TopoDS_Edge const &peer, std::vector<position> const &pts) {
    for (auto _ : state)
        for (position const &p : pts)
            benchmark::DoNotOptimize(peer_distance(p, peer));
}

void BM_ArcNearest_obri(benchmark::State &state) {
    arc_case &c = arc_row();
    // The library may call this function several times; the static's initialiser runs the check on
    // the first call only, before the timed loop starts.
    static bool checked = (check_distances("arc nearest", c.edge, c.peer, c.points), true);
    (void)checked;
    time_nearest_obri(state, c.edge, c.points);
}

void BM_ArcNearest_peer(benchmark::State &state) {
    time_nearest_peer(state, arc_row().peer, arc_row().points);
}

void BM_CubicNearest_obri(benchmark::State &state) {
    cubic_case &c = cubic_row();
    static bool checked = (check_distances("cubic nearest", c.edge, c.peer, c.points), true);
    (void)checked;
    time_nearest_obri(state, c.edge, c.points);
}

void BM_CubicNearest_peer(benchmark::State &state) {
    time_nearest_peer(state, cubic_row().peer, cubic_row().points);
}

// The foot's parameter s is clamped to the chord: for a = (0, 0, 0), b = (2, 0, 0) and q = (3, 1,
// 0), s = 6 / 4 becomes 1 and the distance is that to b, 1.414. A chord of no length gives the
// distance to a.
double from_chord(position const &q, position const &a, position const &b) {
    vector const ab = b - a;
    double const l2 = ab.len_sq();
    double s = l2 > 0.0 ? ((q - a) % ab) / l2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    return (q - (a + s * ab)).len();
}

// The widest gap between the curve and the polyline, 10 points per chord.
double widest_gap(curve const &c, std::vector<double> const &t, std::vector<position> const &p) {
    // t[i] must be the parameter of p[i]. k leaves out 0 and 10, where the curve point is a vertex
    // of the polyline itself.
    double worst = 0.0;
    for (size_t i = 1; i < t.size(); ++i)
        for (int k = 1; k < 10; ++k)
            worst = std::max(worst, from_chord(c.eval_position(t[i - 1] + (t[i] - t[i - 1]) * k / 10), p[i - 1], p[i]));
    return worst;
}

// Both the size of the output arrays and the limit passed to zk_facet_curve; the two must stay
// equal or the arrays could be overrun.
constexpr int kMaxFacets = 100000;

void BM_CubicFacet_obri(benchmark::State &state) {
    cubic_case &c = cubic_row();
    std::vector<position> pts(kMaxFacets);
    std::vector<double> ts(kMaxFacets);
    int count = 0;
    interval const r = c.ic->param_range();
    for (auto _ : state) {
        zk_facet_curve(*c.ic, r.start_pt(), r.end_pt(), kTol, kMaxFacets, count, pts.data(), ts.data());
        benchmark::DoNotOptimize(count);
    }
    // widest_gap walks the whole of ts, so the unused tail has to be cut off first.
    pts.resize((size_t)count);
    ts.resize((size_t)count);
    double const gap = widest_gap(*c.ic, ts, pts);
    if (gap > kTol)
        disagree("cubic facets (OBRI)", "a chord " + std::to_string(gap) + " from the curve");
    state.counters["points"] = count;
    state.counters["widest gap"] = gap;
}

void BM_CubicFacet_peer(benchmark::State &state) {
    cubic_case &c = cubic_row();
    GeomAdaptor_Curve const a(c.curve);
    int count = 0;
    for (auto _ : state) {
        // Only the chord deflection limits: the angular one is left wide.
        GCPnts_TangentialDeflection d(a, kPi / 2, kTol);
        count = d.NbPoints();
        benchmark::DoNotOptimize(count);
    }
    // The loop's sampler is gone after each iteration, so the polyline to measure is made once
    // more, off the clock.
    GCPnts_TangentialDeflection d(a, kPi / 2, kTol);
    std::vector<double> ts;
    std::vector<position> pts;
    for (int i = 1; i <= d.NbPoints(); ++i) {
        ts.push_back(d.Parameter(i));
        gp_Pnt const q = d.Value(i);
        pts.push_back(position(q.X(), q.Y(), q.Z()));
    }
    // Measured on the OBRI curve, as in the other row; the peer's parameters fit it because both
    // curves have the same knots.
    double const gap = widest_gap(*c.ic, ts, pts);
    if (gap > kTol)
        disagree("cubic facets (peer)", "a chord " + std::to_string(gap) + " from the curve");
    state.counters["points"] = count;
    state.counters["widest gap"] = gap;
}

// The names repeat those of the functions registered below; rename them together.
std::vector<peer_rows::ratio_row> const rows = {
    {"nearest point, three-quarter arc", "BM_ArcNearest_obri", "BM_ArcNearest_peer"},
    {"nearest point, cubic intcurve", "BM_CubicNearest_obri", "BM_CubicNearest_peer"},
    {"facet the cubic at 1e-3", "BM_CubicFacet_obri", "BM_CubicFacet_peer"},
};

}  // namespace

// One iteration asks for all 1000 points, so 500 us here means 0.5 us per query.
BENCHMARK(BM_ArcNearest_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArcNearest_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CubicNearest_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CubicNearest_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CubicFacet_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CubicFacet_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_rows(argc, argv, rows);
    terminate_intersectors();
    api_terminate_kernel();
    return answer;
}
