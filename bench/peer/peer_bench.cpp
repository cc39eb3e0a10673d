// OBRI side by side with Open CASCADE Technology on the same inputs in one run: evaluation of a
// circle, a torus, a cubic B-spline curve and a bicubic surface; nearest points on a torus, the
// curve and the surface; the closed-form plane and sphere intersections; straight lines against
// a plane, a cylinder, a cone, a sphere, a torus and a bicubic surface; save and restore of
// 1,000 blocks in text and binary form, and of 100 faces on B-spline, rolling-ball blend and
// vertex blend surfaces (the peer's faces are on B-spline surfaces of the same control nets);
// faceting a block; mass and area properties of a block, and of a cylinder, a frustum, a sphere
// and a torus at accuracies 1e-6 and 1e-10; ray tests of a block, a cylinder, a
// sphere and a torus (10,000 seeded rays each). Every row
// first checks that both answer alike, then times each side; the table at the end gives each
// pair's ratio (OBRI time / peer time) from the fastest of the repetitions.

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// OBRI
#include "bench/mass_timing.h"
#include "bench/peer/peer_points.h"
#include "bench/peer/peer_rows.h"
#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/api/api_option.h"
#include "outside/nurbkit/nurbkit.h"
#include "outside/tesskit/tesskit.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

// The peer. Debian's 7.6 packages lack a header that its topology builders include; without
// it the peer's save and restore rows are left out (OBRI's are still timed).
#if __has_include(<NCollection_AliasedArray.hxx>)
#define PEER_TOPOLOGY 1
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <gp_Trsf.hxx>
#else
// With 0, more than the save and restore rows goes: faceting, mass, area, ray and point-in-body
// rows also lose their peer side, since each of them needs a peer solid. The rows on bare curves,
// surfaces and intersections keep both sides. print_ratios then shows a dash for the peer in the
// rows that are left with OBRI's time alone.
#define PEER_TOPOLOGY 0
#endif
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Line.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_IntLinTorus.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <IntAna_Quadric.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace {

using peer_points::free_chain;
using peer_points::obri_shot;
using peer_points::peer_pnt;
using peer_points::rel_gap;

// The evaluation and foot benchmarks go through this many points in one iteration, so their
// printed time is for a thousand points, not one. The ratio is unaffected because both sides loop
// over the same vector.
constexpr int kCount = 1000;
// Rounded to 13 decimals, about 1.4e-14 above the true value, which stays well under the 1e-12
// default of check_close. Besides full turns it serves as a source of fractions: kTwoPi / 2 for
// the half-turn offsets of the torus and kTwoPi / 8 for the 45 degree cone.
constexpr double kTwoPi = 6.2831853071796;

// Rows whose answers differ are still timed; the table names them and the program exits 2.
void disagree(char const *row, std::string const &what) {
    // emplace inserts just the first difference under a given row key, and the message is printed
    // only when it did. A loop over a thousand samples that all differ thus writes one line, and
    // the text kept for the row is that of the first failing sample.
    if (peer_rows::differences().emplace(row, what).second)
        fprintf(stderr, "%s: the answers differ: %s\n", row, what.c_str());
}

// Written as a negated comparison so that a NaN gap counts as a difference: NaN <= tol is false,
// so its negation reports it, whereas gap > tol would let it through.
void check_close(char const *row, double gap, double tol = 1e-12) {
    if (!(gap <= tol))
        disagree(row, "relative gap " + std::to_string(gap));
}

// The fixed seed gives both kernels the same inputs, and gives them again on the next run of the
// same build. Callers that need several independent columns pass different seeds; with one seed
// for u and v the samples would fall on the diagonal u = v.
std::vector<double> uniform(int n, double lo, double hi, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<double> v((size_t)n);
    for (double &x : v)
        x = d(gen);
    return v;
}

// gp_Dir normalises its arguments and refuses a zero vector, so the unit_vector parameter keeps a
// caller from handing over an unscaled normal by mistake.
gp_Dir peer_dir(unit_vector const &u) { return gp_Dir(u.x(), u.y(), u.z()); }

// The knots of a clamped cubic of unit spans over [0, spans]: OBRI's in full, the peer's distinct
// with their multiplicities.
std::vector<double> clamped_cubic_knots(int spans) {
    // The end knots are repeated four times, degree plus one, which makes the curve start and end
    // on its outer control points. For spans = 3 this gives 0 0 0 0 1 2 3 3 3 3: ten knots for the
    // six control points that callers get from n = spans + 3. The count must stay at n + 4.
    std::vector<double> k(4, 0.0);
    for (int i = 1; i < spans; ++i)
        k.push_back(i);
    for (int i = 0; i < 4; ++i)
        k.push_back(spans);
    return k;
}

// Open CASCADE wants each knot value once, with a separate multiplicity, in arrays that count from
// 1. The multiplicities add up to 4 + 4 + (spans - 1) = spans + 7, the length of the full vector
// from clamped_cubic_knots; both descriptions must change together or the two kernels hold
// different curves.
struct peer_clamped_cubic_knots {
    TColStd_Array1OfReal knots;
    TColStd_Array1OfInteger mults;
    explicit peer_clamped_cubic_knots(int spans) : knots(1, spans + 1), mults(1, spans + 1) {
        for (int i = 0; i <= spans; ++i) {
            knots.SetValue(i + 1, i);
            // For spans = 3 the pairs come out as (0, 4), (1, 1), (2, 1), (3, 4).
            mults.SetValue(i + 1, (i == 0 || i == spans) ? 4 : 1);
        }
    }
};

// The nearest points of OBRI's side: foot(P, F) sets F.
template <class Foot> void time_feet(benchmark::State &state, std::vector<position> const &pts, Foot foot) {
    // One result object is reused for the whole run, and handing it to DoNotOptimize after each
    // call keeps the compiler from dropping the work. The callable is a template parameter, so a
    // lambda can be inlined and adds no indirect call to the time.
    position F;
    for (auto _ : state)
        for (position const &P : pts) {
            foot(P, F);
            benchmark::DoNotOptimize(F);
        }
}

// The peer's projector built afresh for each point.
template <class Projector, class Geom>
void time_peer_feet_per_point(benchmark::State &state, std::vector<position> const &pts, Geom const &g) {
    for (auto _ : state)
        for (position const &P : pts) {
            // The constructor both sets up the algorithm for the geometry and runs the projection,
            // so this time includes a set-up per point. NbPoints is asked first because
            // NearestPoint raises an exception when there is no solution.
            Projector proj(peer_pnt(P), g);
            if (proj.NbPoints() > 0) {
                gp_Pnt Q = proj.NearestPoint();
                benchmark::DoNotOptimize(Q);
            }
        }
}

// ---------------------------------------------------------------- circle

struct circle_case {
    // Both circles have centre (1, -1, 2), radius 3, normal +z and their zero parameter along +x.
    // A value of t therefore means the same angle on both sides, and derivatives can be compared
    // directly without any rescaling.
    ellipse obri;
    Handle(Geom_Circle) peer;
    std::vector<double> t;
    // Construction is also the check: at each sampled t the position and the first two derivatives
    // of both sides are compared, and the largest of the three gaps has to stay within 1e-12. The
    // vector t is then reused by both timing loops, so what is timed is what was compared.
    circle_case()
        : obri(position(1.0, -1.0, 2.0), unit_vector(0.0, 0.0, 1.0), vector(3.0, 0.0, 0.0), 1.0),
          peer(new Geom_Circle(gp_Ax2(gp_Pnt(1.0, -1.0, 2.0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 3.0)),
          t(uniform(kCount, -3.0, 3.0, 11)) {
        for (double u : t) {
            position P;
            vector d[2];
            // evaluate writes derivatives through an array of pointers, the first derivative to
            // slots[0] and the second to slots[1]; the final argument 2 says how many are wanted.
            // The array d must outlive the calls.
            vector *slots[2] = {&d[0], &d[1]};
            obri.evaluate(u, P, slots, 2);
            gp_Pnt Q;
            gp_Vec V1, V2;
            peer->D2(u, Q, V1, V2);
            check_close("circle", std::max({rel_gap(P, Q), rel_gap(d[0], V1), rel_gap(d[1], V2)}));
        }
    }
};

circle_case &circle() {
    // A function-local static is built on the first call, which comes from inside a benchmark,
    // after main has started the modeller. It also makes the comparison run once, although the
    // library calls a benchmark function several times while it looks for an iteration count. The
    // other case accessors rely on the same points.
    static circle_case c;
    return c;
}

void BM_Circle_D2_obri(benchmark::State &state) {
    // The case is fetched before the timed loop, so its construction and checks never enter the
    // measurement.
    circle_case &c = circle();
    position P;
    vector d[2];
    vector *slots[2] = {&d[0], &d[1]};
    for (auto _ : state)
        for (double u : c.t) {
            c.obri.evaluate(u, P, slots, 2);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d);
        }
}

void BM_Circle_D2_peer(benchmark::State &state) {
    circle_case &c = circle();
    gp_Pnt Q;
    gp_Vec V1, V2;
    for (auto _ : state)
        for (double u : c.t) {
            c.peer->D2(u, Q, V1, V2);
            benchmark::DoNotOptimize(Q);
            benchmark::DoNotOptimize(V1);
            benchmark::DoNotOptimize(V2);
        }
}

// ---------------------------------------------------------------- torus

// OBRI's u turns round the tube and v round the axis; the peer has them the other way round.
// The peer's frame is set from OBRI's own origin direction so that the parameters agree.
struct torus_case {
    torus obri;
    Handle(Geom_ToroidalSurface) peer;
    std::vector<double> u, v;
    double du = 0.0, dv = 0.0;  // peer (U, V) = (v + dv, u + du)
    // The order matters here: OBRI's torus is built first, the peer's frame is derived from it,
    // the parameter offsets are searched next, and only then can the thousand samples be compared.
    torus_case()
        : obri(position(0.5, 0.25, -1.0), unit_vector(0.0, 0.0, 1.0), 5.0, 1.5),
          u(uniform(kCount, -3.0, 3.0, 21)),
          v(uniform(kCount, -3.0, 3.0, 22)) {
        // The point of u = v = 0 lies on the outer equator in OBRI's origin direction.
        position P0;
        obri.eval(par_pos(0.0, 0.0), P0);
        // Subtracting the centre (0.5, 0.25) leaves a vector in the plane square to the axis. Its
        // length need not be 1, since gp_Dir normalises it, and it cannot vanish because a torus
        // of radii 5 and 1.5 stays at least 3.5 away from its axis.
        gp_Dir xdir(P0.x() - 0.5, P0.y() - 0.25, 0.0);
        peer = new Geom_ToroidalSurface(gp_Ax3(gp_Pnt(0.5, 0.25, -1.0), gp_Dir(0, 0, 1), xdir), 5.0, 1.5);
        // Find the offsets of the two parameter origins (0 or π here, for the conventions of
        // where a tube angle of 0 sits).
        double best = 1e300;
        // Four combinations of half-turn offsets are tried at one parameter pair, (0.7, 0.3).
        // Neither value is a symmetric angle, so the four candidate points are distinct and the
        // right pair stands out by a gap near zero. If none fitted, the closest would still be
        // taken and the sample loop below would report it.
        for (double a : {0.0, kTwoPi / 2})
            for (double b : {0.0, kTwoPi / 2}) {
                gp_Pnt Q = peer->Value(0.3 + b, 0.7 + a);
                position P;
                obri.eval(par_pos(0.7, 0.3), P);
                double g = rel_gap(P, Q);
                if (g < best) {
                    best = g;
                    du = a;
                    dv = b;
                }
            }
        for (int i = 0; i < kCount; ++i) {
            position P;
            vector d1[2];
            obri.eval(par_pos(u[(size_t)i], v[(size_t)i]), P, d1);
            gp_Pnt Q;
            gp_Vec DU, DV;
            // The arguments are swapped and shifted: OBRI's (0.7, 0.3) is asked of the peer as
            // (0.3 + dv, 0.7 + du). The derivatives are swapped in the same way, so the peer's DV
            // is compared with d1[0] and its DU with d1[1].
            peer->D1(v[(size_t)i] + dv, u[(size_t)i] + du, Q, DU, DV);
            check_close("torus", std::max({rel_gap(P, Q), rel_gap(d1[0], DV), rel_gap(d1[1], DU)}));
        }
    }
};

torus_case &torus_row() {
    static torus_case c;
    return c;
}

void BM_Torus_D1_obri(benchmark::State &state) {
    torus_case &c = torus_row();
    position P;
    vector d1[2];
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i) {
            // The first argument is the tube angle here, in contrast to the peer's loop below; u
            // and v are read in the same order as in the constructor's comparison.
            c.obri.eval(par_pos(c.u[(size_t)i], c.v[(size_t)i]), P, d1);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d1);
        }
}

void BM_Torus_D1_peer(benchmark::State &state) {
    torus_case &c = torus_row();
    gp_Pnt Q;
    gp_Vec DU, DV;
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i) {
            // The two additions that shift the parameters are inside the timed loop; they are
            // small beside the sines and cosines of the evaluation.
            c.peer->D1(c.v[(size_t)i] + c.dv, c.u[(size_t)i] + c.du, Q, DU, DV);
            benchmark::DoNotOptimize(Q);
            benchmark::DoNotOptimize(DU);
            benchmark::DoNotOptimize(DV);
        }
}

// Points 0.5 to 3 from the torus, all round it.
std::vector<position> torus_points() {
    // Tube angle, axis angle and distance are drawn from three separate seeds so that they are
    // independent of one another.
    std::vector<double> a = uniform(kCount, -3.1, 3.1, 31), b = uniform(kCount, -3.1, 3.1, 32),
                        h = uniform(kCount, 0.5, 3.0, 33);
    std::vector<position> out;
    torus_case &c = torus_row();
    for (int i = 0; i < kCount; ++i) {
        position P;
        vector d1[2];
        c.obri.eval(par_pos(a[(size_t)i], b[(size_t)i]), P, d1);
        // Between vectors * is the cross product and % the dot product, so this is the unit normal
        // from the two first derivatives. It exists at every parameter since a ring torus has no
        // point where those derivatives are parallel or zero.
        unit_vector N = normalise(d1[0] * d1[1]);
        // Outside the tube, so that the foot is unique.
        out.push_back(P + h[(size_t)i] * N * (((N % (P - position(0.5, 0.25, -1.0))) >= 0) ? 1.0 : -1.0));
    }
    return out;
}

std::vector<position> &torus_feet_points() {
    // The lambda runs once, at the first use of the points, and compares the feet of both sides
    // before any foot row is timed. Distances are compared rather than points.
    static std::vector<position> pts = [] {
        std::vector<position> p = torus_points();
        torus_case &c = torus_row();
        GeomAPI_ProjectPointOnSurf proj;
        // Init fixes the surface and the full parameter range once; each Perform then supplies
        // just a point. The range 0 to 2 pi in both directions covers the whole torus.
        proj.Init(c.peer, 0.0, kTwoPi, 0.0, kTwoPi);
        for (position const &P : p) {
            position foot;
            c.obri.point_perp(P, foot);
            proj.Perform(gp_Pnt(P.x(), P.y(), P.z()));
            if (proj.NbPoints() == 0)
                disagree("torus foot", "the peer found no point");
            double mine = (P - foot).len();
            // The test is one-sided: OBRI's foot may be nearer than the peer's but not farther by
            // more than 1e-9. A distance of 1.2 against 1.5 passes, 1.5 against 1.2 is reported.
            if (mine > proj.LowerDistance() + 1e-9)
                disagree("torus foot", std::to_string(mine) + " > " + std::to_string(proj.LowerDistance()));
        }
        return p;
    }();
    return pts;
}

void BM_TorusFoot_obri(benchmark::State &state) {
    torus_case &c = torus_row();
    // The capture is by reference to the static case, which outlives the benchmark. The lambda
    // only adapts point_perp to the foot(P, F) form that time_feet expects.
    time_feet(state, torus_feet_points(), [&c](position const &P, position &F) { c.obri.point_perp(P, F); });
}

void BM_TorusFoot_peer_per_point(benchmark::State &state) {
    time_peer_feet_per_point<GeomAPI_ProjectPointOnSurf>(state, torus_feet_points(), torus_row().peer);
}

void BM_TorusFoot_peer_built_once(benchmark::State &state) {
    torus_case &c = torus_row();
    std::vector<position> &pts = torus_feet_points();
    GeomAPI_ProjectPointOnSurf proj;
    // Set-up stays outside the timed loop here, so the difference from the per-point row shows
    // what building the projector costs. Both peer rows are set against the same OBRI row in the
    // table.
    proj.Init(c.peer, 0.0, kTwoPi, 0.0, kTwoPi);
    for (auto _ : state)
        for (position const &P : pts) {
            proj.Perform(gp_Pnt(P.x(), P.y(), P.z()));
            if (proj.NbPoints() > 0) {
                gp_Pnt Q = proj.NearestPoint();
                benchmark::DoNotOptimize(Q);
            }
        }
}

// ---------------------------------------------------------------- B-spline curve

// A clamped cubic of 100 spans through points on a wavy line, with the peer's copy of it.
struct curve_case {
    // The same curve is held three times: nk for the direct nurbkit calls, ic as an intcurve made
    // on a copy of nk, and the peer's handle. Two OBRI rows are timed because the intcurve adds
    // its own layer above the nurbkit evaluation.
    bs3_curve nk = nullptr;
    intcurve *ic = nullptr;
    Handle(Geom_BSplineCurve) peer;
    std::vector<double> t;
    std::vector<position> far;
    curve_case() {
        // A cubic with s spans and simple inner knots needs s + 3 control points, so 103 here, and
        // the knot vector has 107 entries.
        int const spans = 100, n = spans + 3;
        std::mt19937 gen(1);
        std::uniform_real_distribution<double> r(-1.0, 1.0);
        std::vector<position> P;
        // The control points advance by exactly 1 in x while y and z stay within 1 of the axis, so
        // the curve winds along x from 0 to 102 without turning back on itself.
        for (int i = 0; i < n; ++i)
            P.push_back(position(i, r(gen), r(gen)));
        std::vector<double> const k = clamped_cubic_knots(spans);
        nk = bs3_curve_from_ctrlpts(3, 0, 0, 0, n, P.data(), nullptr, 1e-6, (int)k.size(), k.data(), 1e-10);
        ic = new intcurve(bs3_curve_copy(nk), 0.0);
        TColgp_Array1OfPnt poles(1, n);
        // The peer's arrays count from 1, hence i + 1. The same shift appears wherever poles,
        // weights or knots are copied across.
        for (int i = 0; i < n; ++i)
            poles.SetValue(i + 1, gp_Pnt(P[(size_t)i].x(), P[(size_t)i].y(), P[(size_t)i].z()));
        peer_clamped_cubic_knots const pk(spans);
        peer = new Geom_BSplineCurve(poles, pk.knots, pk.mults, 3);
        t = uniform(kCount, 0.0, spans, 41);
        // Both OBRI evaluators are held against one answer of the peer, under separate row names,
        // so a report tells which layer differs. Position and two derivatives are compared, as
        // much as the timing loops ask for.
        for (double u : t) {
            position Pn, Pi;
            vector dn[2], di[2];
            vector *sn[2] = {&dn[0], &dn[1]}, *si[2] = {&di[0], &di[1]};
            bs3_curve_evaluate(u, nk, Pn, sn, 2);
            ic->evaluate(u, Pi, si, 2);
            gp_Pnt Q;
            gp_Vec V1, V2;
            peer->D2(u, Q, V1, V2);
            check_close("curve (nurbkit)", std::max({rel_gap(Pn, Q), rel_gap(dn[0], V1), rel_gap(dn[1], V2)}));
            check_close("curve (intcurve)", std::max({rel_gap(Pi, Q), rel_gap(di[0], V1), rel_gap(di[1], V2)}));
        }
        // Points 0.5 to 3 from the curve, off to one side of it.
        std::vector<double> s = uniform(kCount, 0.0, spans, 42), h = uniform(kCount, 0.5, 3.0, 43),
                            a = uniform(kCount, 0.0, kTwoPi, 44);
        for (int i = 0; i < kCount; ++i) {
            // The offset vector is a unit vector in the y-z plane times h, so the point lies h
            // from the sampled point C. The true nearest distance can be smaller, since the curve
            // bends towards some of the points; nothing below relies on it being h.
            position C = bs3_curve_position(s[(size_t)i], nk);
            far.push_back(C + h[(size_t)i] * vector(0.0, std::cos(a[(size_t)i]), std::sin(a[(size_t)i])));
        }
        for (position const &X : far) {
            position foot;
            // The three NULL_REF arguments leave the optional ones out, so no starting guess is
            // supplied and the search has to cover the whole curve. The timed lambda makes the
            // same call.
            bs3_curve_perp(X, nk, foot, NULL_REF, NULL_REF, NULL_REF);
            GeomAPI_ProjectPointOnCurve proj(gp_Pnt(X.x(), X.y(), X.z()), peer);
            // When the peer finds no perpendicular foot, 1e300 stands for it, so that the minimum
            // taken next falls to one of the two curve ends instead of reading a distance that
            // does not exist.
            double theirs = proj.NbPoints() ? proj.LowerDistance() : 1e300;
            // The peer answers only perpendicular feet: count its curve ends too.
            theirs = std::min({theirs, (X - bs3_curve_start(nk)).len(), (X - bs3_curve_end(nk)).len()});
            double mine = (X - foot).len();
            // One-sided again: a foot nearer than everything the peer offers is accepted. With
            // theirs at 0.8, a result of 0.7 passes and 0.9 is named as a difference.
            if (mine > theirs + 1e-9)
                disagree("curve foot", std::to_string(mine) + " > " + std::to_string(theirs));
        }
    }
};

curve_case &curve_row() {
    static curve_case c;
    return c;
}

void BM_Curve_D2_nurbkit(benchmark::State &state) {
    curve_case &c = curve_row();
    position P;
    vector d[2];
    vector *slots[2] = {&d[0], &d[1]};
    for (auto _ : state)
        for (double u : c.t) {
            // This goes straight to the nurbkit curve; the next benchmark evaluates the same t
            // through the intcurve. Both are paired with BM_Curve_D2_peer in the table, so the gap
            // between their ratios is the cost of the intcurve layer.
            bs3_curve_evaluate(u, c.nk, P, slots, 2);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d);
        }
}

void BM_Curve_D2_intcurve(benchmark::State &state) {
    curve_case &c = curve_row();
    position P;
    vector d[2];
    vector *slots[2] = {&d[0], &d[1]};
    for (auto _ : state)
        for (double u : c.t) {
            c.ic->evaluate(u, P, slots, 2);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d);
        }
}

void BM_Curve_D2_peer(benchmark::State &state) {
    curve_case &c = curve_row();
    gp_Pnt Q;
    gp_Vec V1, V2;
    for (auto _ : state)
        for (double u : c.t) {
            c.peer->D2(u, Q, V1, V2);
            benchmark::DoNotOptimize(Q);
            benchmark::DoNotOptimize(V1);
        }
}

void BM_CurveFoot_obri(benchmark::State &state) {
    // The point set c.far was already compared in the constructor, with the same call, before this
    // loop sees it.
    curve_case &c = curve_row();
    time_feet(state, c.far,
              [&c](position const &X, position &F) { bs3_curve_perp(X, c.nk, F, NULL_REF, NULL_REF, NULL_REF); });
}

void BM_CurveFoot_peer_per_point(benchmark::State &state) {
    curve_case &c = curve_row();
    time_peer_feet_per_point<GeomAPI_ProjectPointOnCurve>(state, c.far, c.peer);
}

// ---------------------------------------------------------------- B-spline surface

// A clamped bicubic of 20 x 20 spans, a bumpy sheet over a grid, with the peer's copy of it.
struct surface_case {
    // Like the curve, the surface is kept as nk for nurbkit, as a spline object on a copy of nk,
    // and as the peer's surface. The parameters agree directly between the kernels, with no swap
    // or offset such as the torus needs.
    bs3_surface nk = nullptr;
    spline *sp = nullptr;
    Handle(Geom_BSplineSurface) peer;
    std::vector<double> u, v;
    std::vector<position> far;
    surface_case() {
        // Each direction has 20 + 3 = 23 control points, 529 in all, and 27 knots.
        int const spans = 20, n = spans + 3;
        std::mt19937 gen(2);
        std::uniform_real_distribution<double> r(-0.3, 0.3);
        std::vector<position> P;
        // The u index is the outer loop, so control point (i, j) sits at i * n + j. The copy into
        // the peer's poles below reads the same layout; a transposed net would show up in the
        // comparison of DU and DV.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                P.push_back(position(i, j, r(gen)));
        std::vector<double> const k = clamped_cubic_knots(spans);
        nk = bs3_surface_from_ctrlpts(3, 0, 0, 0, n, 3, 0, 0, 0, n, P.data(), nullptr, 1e-6, (int)k.size(), k.data(),
                                      (int)k.size(), k.data(), 1e-10);
        sp = new spline(bs3_surface_copy(nk));
        TColgp_Array2OfPnt poles(1, n, 1, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                position const &X = P[(size_t)(i * n + j)];
                poles.SetValue(i + 1, j + 1, gp_Pnt(X.x(), X.y(), X.z()));
            }
        peer_clamped_cubic_knots const pk(spans);
        peer = new Geom_BSplineSurface(poles, pk.knots, pk.knots, pk.mults, pk.mults, 3, 3);
        u = uniform(kCount, 0.0, spans, 51);
        v = uniform(kCount, 0.0, spans, 52);
        for (int i = 0; i < kCount; ++i) {
            par_pos uv(u[(size_t)i], v[(size_t)i]);
            position Pn, Ps;
            vector dn[2], ds[2];
            // Both layers of OBRI return position and first derivatives for the same uv; the
            // peer's answer is computed once and serves for both comparisons.
            bs3_surface_eval(uv, nk, Pn, dn);
            sp->eval(uv, Ps, ds);
            gp_Pnt Q;
            gp_Vec DU, DV;
            peer->D1(uv.u, uv.v, Q, DU, DV);
            check_close("surface (nurbkit)", std::max({rel_gap(Pn, Q), rel_gap(dn[0], DU), rel_gap(dn[1], DV)}));
            check_close("surface (spline)", std::max({rel_gap(Ps, Q), rel_gap(ds[0], DU), rel_gap(ds[1], DV)}));
        }
        // Points 0.5 to 3 above or below the sheet.
        std::vector<double> a = uniform(kCount, 0.0, spans, 53), b = uniform(kCount, 0.0, spans, 54),
                            h = uniform(kCount, 0.5, 3.0, 55);
        for (int i = 0; i < kCount; ++i) {
            position S = bs3_surface_position(par_pos(a[(size_t)i], b[(size_t)i]), nk);
            // Odd samples go above the sheet and even ones below. The move is along z and not
            // along the surface normal, so h is the distance to the sampled point and an upper
            // limit on the distance to the sheet.
            far.push_back(S + vector(0.0, 0.0, (i % 2 ? 1.0 : -1.0) * h[(size_t)i]));
        }
        GeomAPI_ProjectPointOnSurf proj;
        proj.Init(peer, 0.0, spans, 0.0, spans);
        for (position const &X : far) {
            position foot;
            bs3_surface_perp(X, nk, foot, NULL_REF, NULL_REF, NULL_REF);
            proj.Perform(gp_Pnt(X.x(), X.y(), X.z()));
            double theirs = proj.NbPoints() ? proj.LowerDistance() : 1e300;
            double mine = (X - foot).len();
            if (mine > theirs + 1e-9)
                disagree("surface foot", std::to_string(mine) + " > " + std::to_string(theirs));
        }
    }
};

surface_case &surface_row() {
    static surface_case c;
    return c;
}

void BM_Surface_D1_nurbkit(benchmark::State &state) {
    surface_case &c = surface_row();
    position P;
    vector d[2];
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i) {
            bs3_surface_eval(par_pos(c.u[(size_t)i], c.v[(size_t)i]), c.nk, P, d);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d);
        }
}

void BM_Surface_D1_spline(benchmark::State &state) {
    surface_case &c = surface_row();
    position P;
    vector d[2];
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i) {
            // The same parameters as the nurbkit row, evaluated through the spline object. The
            // table divides both by the one peer row.
            c.sp->eval(par_pos(c.u[(size_t)i], c.v[(size_t)i]), P, d);
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(d);
        }
}

void BM_Surface_D1_peer(benchmark::State &state) {
    surface_case &c = surface_row();
    gp_Pnt Q;
    gp_Vec DU, DV;
    for (auto _ : state)
        for (int i = 0; i < kCount; ++i) {
            c.peer->D1(c.u[(size_t)i], c.v[(size_t)i], Q, DU, DV);
            benchmark::DoNotOptimize(Q);
            benchmark::DoNotOptimize(DU);
        }
}

void BM_SurfaceFoot_obri(benchmark::State &state) {
    surface_case &c = surface_row();
    time_feet(state, c.far,
              [&c](position const &X, position &F) { bs3_surface_perp(X, c.nk, F, NULL_REF, NULL_REF, NULL_REF); });
}

void BM_SurfaceFoot_peer_per_point(benchmark::State &state) {
    surface_case &c = surface_row();
    // The projector takes the whole surface afresh for each point, with no range given, so the
    // peer's search set-up is part of the time.
    time_peer_feet_per_point<GeomAPI_ProjectPointOnSurf>(state, c.far, c.peer);
}

// ---------------------------------------------------------------- plane and sphere pairs

// One pair of each kind, crossing and touching, intersected by OBRI's dispatch and by the
// peer's quadric intersector. The answers agree when both find the same kind of result with
// the same line, circle or point.
enum class pair_kind { plane_plane, plane_sphere, sphere_sphere };

struct quadric_case {
    // Which fields count depends on kind. Planes read a root and a normal, spheres a centre and a
    // radius; the normals given for spheres and the zero radii given for planes are just fillers.
    // In a mixed pair the plane is the first surface and the sphere the second.
    char const *row;
    pair_kind kind;
    position p1, p2;  // plane roots or sphere centres
    unit_vector n1, n2;
    double r1, r2;
};

// The index in this array is the benchmark argument, so order and length are tied to the
// DenseRange registrations and to the labels in print_ratios. The touching cases are exact: the
// plane z = 2 meets the radius 2 sphere at its top, and centres 3 apart equal the radii 2 + 1. The
// crossing spheres are about 1.58 apart, between 2 - 1 and 2 + 1.
quadric_case const quadric_cases[] = {
    {"planes crossing", pair_kind::plane_plane, position(0, 0, 0), position(1, 2, 3), unit_vector(0, 0, 1),
     unit_vector(1, 2, 2), 0, 0},
    {"planes coincident", pair_kind::plane_plane, position(0, 0, 0), position(4, -2, 0), unit_vector(0, 0, 1),
     unit_vector(0, 0, -1), 0, 0},
    {"plane cutting a sphere", pair_kind::plane_sphere, position(0, 0, 0.5), position(0, 0, 0),
     unit_vector(0.2, 0, 1), unit_vector(0, 0, 1), 0, 2.0},
    {"plane touching a sphere", pair_kind::plane_sphere, position(0, 0, 2), position(0, 0, 0), unit_vector(0, 0, 1),
     unit_vector(0, 0, 1), 0, 2.0},
    {"spheres crossing", pair_kind::sphere_sphere, position(0, 0, 0), position(1.5, 0.5, 0), unit_vector(0, 0, 1),
     unit_vector(0, 0, 1), 2.0, 1.0},
    {"spheres touching", pair_kind::sphere_sphere, position(0, 0, 0), position(3, 0, 0), unit_vector(0, 0, 1),
     unit_vector(0, 0, 1), 2.0, 1.0},
};


// Turns the linked records into a vector for easier passes; a null head gives an empty vector. The
// pointers still belong to the chain, so the vector must not be used once free_chain has run on
// it.
std::vector<surf_surf_int *> records(surf_surf_int *r) {
    std::vector<surf_surf_int *> recs;
    for (surf_surf_int *x = r; x; x = x->next)
        recs.push_back(x);
    return recs;
}

// The radii of our circles against the peer's closed-form circles; with arcs_once, arcs of one
// circle count once.
void check_circles(char const *row, std::vector<surf_surf_int *> const &recs, IntAna_QuadQuadGeo const &q,
                   bool arcs_once) {
    // A peer result that is not done or not made of circles is reported and ends the check,
    // because Circle(i) below has meaning only for that type.
    if (!q.IsDone() || q.TypeInter() != IntAna_Circle) {
        disagree(row, "the peer gives no circles");
        return;
    }
    std::vector<double> mine, theirs;
    // Curve type 2 is the ellipse, which makes the static_cast valid; records without a curve,
    // such as isolated points, are passed over. The length of the major axis is the radius, as
    // these ellipses are expected to be circles.
    for (surf_surf_int *x : recs)
        if (x->int_curve && x->int_curve->type() == 2)
            mine.push_back(static_cast<ellipse const *>(x->int_curve)->major_axis.len());
    for (int i = 1; i <= q.NbSolutions(); ++i)
        theirs.push_back(q.Circle(i).Radius());
    // Sorting removes any dependence on the order in which each side lists its solutions, and it
    // is needed before std::unique, which merges neighbours only.
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    if (arcs_once) {
        // Merging goes by radius within 1e-9, so it also joins separate circles of equal size. A
        // plane through the axis of the 3/1 torus cuts two tube circles of radius 1, which come
        // down to one entry; the same merging on the peer's list keeps the counts comparable.
        auto const same = [](double a, double b) { return fabs(a - b) < 1e-9; };
        mine.erase(std::unique(mine.begin(), mine.end(), same), mine.end());
        theirs.erase(std::unique(theirs.begin(), theirs.end(), same), theirs.end());
    }
    // The counts have to match before the pairwise comparison, which would otherwise index past
    // the shorter list. Radii are compared relative to the peer's, within 1e-9; positions are not
    // part of this check.
    if (mine.size() != theirs.size())
        disagree(row, "different numbers of circles");
    else
        for (size_t i = 0; i < mine.size(); ++i)
            check_close(row, fabs(mine[i] - theirs[i]) / theirs[i], 1e-9);
}

// The peer splits its curves elsewhere: the middle point of every one of its curves must lie on ours.
void check_traced(char const *row, std::vector<surf_surf_int *> const &recs, GeomAPI_IntSS const &q) {
    // An empty answer on either side is a difference here, since the traced cases in the tables
    // are all chosen to intersect.
    if (!q.IsDone() || q.NbLines() == 0 || recs.empty()) {
        disagree(row, "one side gives no curves");
        return;
    }
    for (int i = 1; i <= q.NbLines(); ++i) {
        Handle(Geom_Curve) l = q.Line(i);
        // The middle is taken in parameter, not in arc length. It only has to be a point inside
        // the curve and away from its ends, where the two kernels may have cut the loop
        // differently.
        gp_Pnt const pp = l->Value(0.5 * (l->FirstParameter() + l->LastParameter()));
        double best = 1e300;
        for (surf_surf_int *x : recs) {
            if (!x->int_curve)
                continue;
            // A record with a terminator at either end covers just the stretch from start_param to
            // end_param of its curve. Without terminators the whole parameter range of the curve
            // is used.
            interval const range = x->start_term || x->end_term ? interval(x->start_param, x->end_param)
                                                               : x->int_curve->param_range();
            // 4001 evenly spaced parameters, both ends included, are evaluated and the nearest is
            // kept. The gap is thus to a sample and not to the curve itself, which is why the
            // tolerance below is 1e-3 and not close to rounding.
            for (int k = 0; k <= 4000; ++k)
                best = std::min(best, rel_gap(x->int_curve->eval_position(range.interpolate(k / 4000.0)), pp));
        }
        check_close(row, best, 1e-3);
    }
}

// A row the peer solves by its closed forms where it can (closed(), peer_closed()), else by its
// general surface intersector on (peer_a, peer_b): our circles' radii against its circles (arcs of
// one circle counted once when arcs_once), or one point of each of its curves on ours.
template <class Pair> void check_ssi(Pair const &pair, bool arcs_once) {
    // The Pair type has to offer obri, closed, peer_closed, peer_a, peer_b and a case c with a row
    // name; torus_cut, torus_pair and cone_torus_pair do. closed() must be true just where the
    // peer's analytic solver covers the pair, as it picks both the check here and the solver that
    // time_peer_ssi times.
    surf_surf_int *r = pair.obri();
    std::vector<surf_surf_int *> const recs = records(r);
    if (pair.closed())
        check_circles(pair.c.row, recs, pair.peer_closed(), arcs_once);
    else
        check_traced(pair.c.row, recs, GeomAPI_IntSS(pair.peer_a(), pair.peer_b(), 1e-7));
    // The chain is released last because recs holds pointers into it.
    free_chain(r);
}

// The peer's side of such a row.
template <class Pair> void time_peer_ssi(benchmark::State &state, Pair const &pair) {
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        // The solver is chosen inside the loop, by a flag that stays fixed for the pair, so it
        // costs one predictable branch per iteration. Solver objects are built afresh each time,
        // as their constructors do the intersecting.
        if (pair.closed()) {
            IntAna_QuadQuadGeo q = pair.peer_closed();
            // The circles are asked for inside the timed loop so that the peer, like OBRI,
            // delivers finished curves and not merely a classification. Circle may be called only
            // when the type is circle, hence the test.
            if (q.TypeInter() == IntAna_Circle)
                for (int i = 1; i <= q.NbSolutions(); ++i)
                    benchmark::DoNotOptimize(q.Circle(i));
        } else {
            GeomAPI_IntSS q(pair.peer_a(), pair.peer_b(), 1e-7);
            benchmark::DoNotOptimize(q.NbLines());
        }
    }
}

// OBRI's side of an intersection row: both sides checked once, then OBRI's intersection timed.
template <class Pair> void time_obri(benchmark::State &state, Pair const &pair) {
    // The check is outside the loop but runs again whenever the library re-enters the function to
    // settle the iteration count. The comparison belongs to OBRI's row; the peer's row only times.
    pair.check();
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        // auto covers both kinds of result list, surf_surf_int from the surface pairs and
        // curve_surf_int from line_pair.
        auto *r = pair.obri();
        benchmark::DoNotOptimize(r);
        // Freeing is part of the measured time. Without it every iteration would leave a chain
        // behind and memory would grow with the iteration count.
        free_chain(r);
    }
}

struct quadric_pair {
    // A reference into the static case table, which outlives each pair object. a and b are held
    // through the base class because their kinds vary; of the four peer members just those that
    // match the kind are filled, and the others keep their default values and are not read.
    quadric_case const &c;
    std::unique_ptr<surface> a, b;
    gp_Pln pa, pb;
    gp_Sphere sa, sb;
    explicit quadric_pair(quadric_case const &qc) : c(qc) {
        // The first surface is a sphere only for two spheres, and the second is a plane only for
        // two planes. Together the two tests cover the three kinds and put the plane first in the
        // mixed pair, the order that peer() passes on.
        if (c.kind == pair_kind::sphere_sphere) {
            a.reset(new sphere(c.p1, c.r1));
            sa = gp_Sphere(gp_Ax3(peer_pnt(c.p1), gp_Dir(0, 0, 1)), c.r1);
        } else {
            a.reset(new plane(c.p1, c.n1));
            pa = gp_Pln(peer_pnt(c.p1), peer_dir(c.n1));
        }
        if (c.kind == pair_kind::plane_plane) {
            b.reset(new plane(c.p2, c.n2));
            pb = gp_Pln(peer_pnt(c.p2), peer_dir(c.n2));
        } else {
            b.reset(new sphere(c.p2, c.r2));
            sb = gp_Sphere(gp_Ax3(peer_pnt(c.p2), gp_Dir(0, 0, 1)), c.r2);
        }
    }
    // The result is a linked list that the caller has to release with free_chain, as check and
    // time_obri do.
    surf_surf_int *obri() const { return int_surf_surf(*a, nullptr, NULL_REF, *b, nullptr, NULL_REF, NULL_REF); }
    IntAna_QuadQuadGeo peer() const {
        switch (c.kind) {
        // The plane pair takes an angular and then a linear tolerance. OBRI's own resnor and
        // resabs are passed, so both sides draw the line between parallel and crossing, or apart
        // and coincident, at the same values.
        case pair_kind::plane_plane: return IntAna_QuadQuadGeo(pa, pb, resnor, resabs);
        case pair_kind::plane_sphere: return IntAna_QuadQuadGeo(pa, sb);
        default: return IntAna_QuadQuadGeo(sa, sb, resabs);
        }
    }
    // Both sides once, compared.
    void check() const {
        surf_surf_int *r = obri();
        IntAna_QuadQuadGeo q = peer();
        // The cases are chosen to give one result each, so anything but one record against one
        // solution is a difference. The inner test lets coincident surfaces through even when the
        // peer's count is not one: OBRI then gives a record with neither curve nor terminator, and
        // the peer says Same.
        if (!r || r->next || !q.IsDone() || q.NbSolutions() != 1) {
            if (!(r && !r->int_curve && !r->start_term && q.IsDone() && q.TypeInter() == IntAna_Same))
                disagree(c.row, "different numbers of results");
        } else if (curve const *cu = r->int_curve) {
            if (cu->type() == 1 && q.TypeInter() == IntAna_Line) {
                auto const *l = static_cast<straight const *>(cu);
                gp_Lin const pl = q.Line(1);
                vector const d(pl.Direction().X(), pl.Direction().Y(), pl.Direction().Z());
                // Two lines agree when our root point lies on the peer's line and the directions
                // are parallel. The cross product of the unit directions has the sine of their
                // angle as its length, so lines that run opposite ways still agree; roots need not
                // coincide.
                check_close(c.row, std::max(pl.Distance(peer_pnt(l->root_point)), (l->direction * d).len()));
            } else if (cu->type() == 2 && q.TypeInter() == IntAna_Circle) {
                auto const *e = static_cast<ellipse const *>(cu);
                gp_Circ const pc = q.Circle(1);
                gp_Dir const pn = pc.Axis().Direction();
                vector const n(pn.X(), pn.Y(), pn.Z());
                // Centre, radius and plane are compared, and the largest gap counts. As with
                // lines, the cross product of the normals accepts a circle that is run through in
                // the opposite sense.
                check_close(c.row, std::max({rel_gap(e->centre, pc.Location()), fabs(e->major_axis.len() - pc.Radius()),
                                             (e->normal * n).len()}));
            } else {
                disagree(c.row, "different kinds of curve");
            }
        } else if (r->start_term && q.TypeInter() == IntAna_Point) {
            // A touching point comes back from OBRI as a record with a start terminator and no
            // curve; its position is held against the peer's single point.
            check_close(c.row, rel_gap(r->start_term->point, q.Point(1)));
        } else if (!(r->start_term == nullptr && q.TypeInter() == IntAna_Same)) {
            disagree(c.row, "different kinds of result");
        }
        free_chain(r);
    }
};

void BM_Quadrics_obri(benchmark::State &state) {
    // state.range(0) is the index registered by DenseRange and selects the case. The surfaces are
    // built before the timing starts, so only the intersection is measured.
    quadric_pair const pair(quadric_cases[state.range(0)]);
    time_obri(state, pair);
}

void BM_Quadrics_peer(benchmark::State &state) {
    quadric_pair const pair(quadric_cases[state.range(0)]);
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        IntAna_QuadQuadGeo q = pair.peer();
        // The solution is fetched by type because each accessor is valid for its own type only.
        // Coincident planes have nothing to fetch and land in the default branch.
        switch (q.TypeInter()) {
        case IntAna_Line: benchmark::DoNotOptimize(q.Line(1)); break;
        case IntAna_Circle: benchmark::DoNotOptimize(q.Circle(1)); break;
        case IntAna_Point: benchmark::DoNotOptimize(q.Point(1)); break;
        default: benchmark::DoNotOptimize(q); break;
        }
    }
}

// ---------------------------------------------------------------- plane and sphere cuts of a torus

struct torus_cut_case {
    // For sphere cuts p is the centre and n is not read; for plane cuts p is a point of the plane
    // and radius is not read. The flag closed must follow what the peer's analytic solver can do,
    // not whether the exact curve has a closed form.
    char const *row;
    bool sphere_cut;  // else a plane
    bool closed;      // the peer's closed forms solve it; else its general surface intersector
    position p;
    vector n;         // the plane's normal
    double radius;    // the sphere's
};

// The sine of the tilt at which a plane through the centre touches the tube of the 3/1 torus on
// two sides: tube radius over ring radius. The tube centre (3, 0, 0) is then 3 / 3 = 1 from the
// plane, exactly the tube radius. Such a plane cuts the torus in two circles of radius 3, yet
// closed is false there, so the peer's general intersector is used.
double const third = 1.0 / 3.0;
torus_cut_case const torus_cut_cases[] = {
    {"plane square to a torus axis", false, true, position(0, 0, 0.5), vector(0, 0, 1), 0},
    {"plane with a torus axis", false, true, position(0, 0, 0), vector(1, 0, 0), 0},
    {"bitangent plane of a torus", false, false, position(0, 0, 0), vector(-third, 0, sqrt(1 - third * third)), 0},
    {"oblique plane and torus", false, false, position(0, 0, 0.3), vector(0.1, 0, 1), 0},
    {"sphere on a torus axis", true, true, position(0, 0, 0.5), vector(0, 0, 1), 3.0},
    {"sphere off a torus axis", true, false, position(0.3, 0, 0.2), vector(0, 0, 1), 3.0},
};

// One fixed torus of radii 3 and 1 is held in both kernels' forms and cut by the surface of the
// case. The plane z = 0.5, for example, gives circles of radius 3 + sqrt(0.75) and 3 - sqrt(0.75),
// about 3.866 and 2.134. The Geom handles are made for every case, although only the general
// intersector reads them.
struct torus_cut {
    torus_cut_case const &c;
    torus tor{position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0};
    std::unique_ptr<surface> other;
    gp_Torus ptor{gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3.0, 1.0};
    gp_Pln ppl;
    gp_Sphere psp;
    Handle(Geom_Surface) gother, gtor;
    explicit torus_cut(torus_cut_case const &tc) : c(tc) {
        if (c.sphere_cut) {
            other.reset(new sphere(c.p, c.radius));
            psp = gp_Sphere(gp_Ax3(peer_pnt(c.p), gp_Dir(0, 0, 1)), c.radius);
            gother = new Geom_SphericalSurface(psp);
        } else {
            // The table may hold normals of any length, such as (0.1, 0, 1), so they are
            // normalised for both sides.
            other.reset(new plane(c.p, normalise(c.n)));
            ppl = gp_Pln(peer_pnt(c.p), peer_dir(normalise(c.n)));
            gother = new Geom_Plane(ppl);
        }
        gtor = new Geom_ToroidalSurface(ptor);
    }
    surf_surf_int *obri() const {
        return int_surf_surf(*other, nullptr, NULL_REF, tor, nullptr, NULL_REF, NULL_REF);
    }
    IntAna_QuadQuadGeo peer_closed() const {
        // Valid only where closed() is true; the other cases go through gother and gtor. The
        // cutting surface comes first and the torus second, as in obri().
        return c.sphere_cut ? IntAna_QuadQuadGeo(psp, ptor, resabs) : IntAna_QuadQuadGeo(ppl, ptor, resabs);
    }
    bool closed() const { return c.closed; }
    Handle(Geom_Surface) const &peer_a() const { return gother; }
    Handle(Geom_Surface) const &peer_b() const { return gtor; }
    // Arcs count once here, so a circle that comes back cut into several arcs still matches the
    // peer's single circle.
    void check() const { check_ssi(*this, true); }
};

void BM_TorusCut_obri(benchmark::State &state) {
    torus_cut const cut(torus_cut_cases[state.range(0)]);
    time_obri(state, cut);
}

void BM_TorusCut_peer(benchmark::State &state) {
    // The temporary lives until the call returns, so the reference that time_peer_ssi keeps stays
    // valid through the whole loop.
    time_peer_ssi(state, torus_cut(torus_cut_cases[state.range(0)]));
}

// ---------------------------------------------------------------- torus pairs

struct torus_pair_case {
    char const *row;
    bool closed;  // the peer's analytic torus pair solves it
    position c;
    vector n;
    double R, r;
};

// Against the torus (0, z, 10, 2): coaxial tubes crossing and touching (closed forms on both
// sides), and a general pair that both trace.
torus_pair_case const torus_pair_cases[] = {
    {"coaxial tori, tubes crossing", true, position(0, 0, 1), vector(0, 0, 1), 12.0, 2.0},
    {"coaxial tori, tubes touching", true, position(0, 0, 0), vector(0, 0, 1), 14.0, 2.0},
    {"general torus pair", false, position(8, 1, 0.5), vector(0.2, 1, 0.3), 3.0, 1.5},
};

struct torus_pair {
    // The torus a is fixed at radii 10 and 2, and b comes from the case. In a plane through the
    // axis, the crossing case has tube centres (10, 0) and (12, 1), about 2.24 apart and less than
    // 2 + 2, so two circles result. The touching case has centres 14 - 10 = 4 apart, exactly the
    // sum of the tube radii, so one circle of radius 12 results.
    torus_pair_case const &c;
    torus a{position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0};
    torus b;
    gp_Torus pa{gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10.0, 2.0};
    gp_Torus pb;
    Handle(Geom_Surface) ga, gb;
    explicit torus_pair(torus_pair_case const &tc)
        : c(tc), b(tc.c, normalise(tc.n), tc.R, tc.r), pb(gp_Ax3(peer_pnt(tc.c), peer_dir(normalise(tc.n))), tc.R, tc.r) {
        ga = new Geom_ToroidalSurface(pa);
        gb = new Geom_ToroidalSurface(pb);
    }
    surf_surf_int *obri() const { return int_surf_surf(a, nullptr, NULL_REF, b, nullptr, NULL_REF, NULL_REF); }
    bool closed() const { return c.closed; }
    IntAna_QuadQuadGeo peer_closed() const { return IntAna_QuadQuadGeo(pa, pb, resabs); }
    Handle(Geom_Surface) const &peer_a() const { return ga; }
    Handle(Geom_Surface) const &peer_b() const { return gb; }
    // Equal radii are kept apart here, so both sides have to give the same number of circles, not
    // just the same set of sizes.
    void check() const { check_ssi(*this, false); }
};

void BM_TorusPair_obri(benchmark::State &state) {
    torus_pair const pair(torus_pair_cases[state.range(0)]);
    time_obri(state, pair);
}

void BM_TorusPair_peer(benchmark::State &state) {
    time_peer_ssi(state, torus_pair(torus_pair_cases[state.range(0)]));
}

// ---------------------------------------------------------------- cone and torus

struct cone_torus_case {
    char const *row;
    int kind;  // 0 coaxial cylinder, 1 coaxial cone (closed forms), 2 off-axis cylinder (traced)
};

cone_torus_case const cone_torus_cases[] = {
    {"coaxial cylinder and torus", 0},
    {"coaxial cone and torus", 1},
    {"off-axis cylinder and torus", 2},
};

struct cone_torus_pair {
    // The torus has radii 10 and 2, and k is the cylinder or cone of the case. Of pcyl and pcone
    // only the one that belongs to the kind is filled.
    cone_torus_case const &c;
    torus t{position(0, 0, 0), unit_vector(0, 0, 1), 10.0, 2.0};
    cone k;
    gp_Torus pt{gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10.0, 2.0};
    gp_Cylinder pcyl;
    gp_Cone pcone;
    Handle(Geom_Surface) gt, gk;
    explicit cone_torus_pair(cone_torus_case const &cc) : c(cc) {
        if (c.kind == 1) {
            // The last two arguments are the sine and cosine of the half angle, and 0.04 + 0.96 =
            // 1 keeps them consistent. The peer takes the angle itself, so asin(0.2) describes the
            // same cone, with radius 10.5 in the plane z = 0 on both sides.
            k = cone(position(0, 0, 0), unit_vector(0, 0, 1), vector(10.5, 0, 0), 1.0, 0.2, sqrt(0.96));
            pcone = gp_Cone(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), asin(0.2), 10.5);
            gk = new Geom_ConicalSurface(pcone);
        } else {
            position const b = c.kind == 0 ? position(0, 0, -5) : position(1, 0.5, -5);
            // A cylinder is a cone with sine 0 and cosine 1. With radius 11 on the axis it cuts
            // the tube 1 beyond its centre circle, at z of plus and minus sqrt(3), in two circles
            // of radius 11. Moving the base by (1, 0.5) breaks the symmetry and gives the traced
            // case.
            k = cone(b, unit_vector(0, 0, 1), vector(11, 0, 0), 1.0, 0.0, 1.0);
            pcyl = gp_Cylinder(gp_Ax3(peer_pnt(b), gp_Dir(0, 0, 1)), 11.0);
            gk = new Geom_CylindricalSurface(pcyl);
        }
        gt = new Geom_ToroidalSurface(pt);
    }
    surf_surf_int *obri() const { return int_surf_surf(k, nullptr, NULL_REF, t, nullptr, NULL_REF, NULL_REF); }
    IntAna_QuadQuadGeo peer_closed() const {
        // Kind 2 must not reach this, as it would be handed the unfilled pcone; closed() keeps it
        // away.
        return c.kind == 0 ? IntAna_QuadQuadGeo(pcyl, pt, resabs) : IntAna_QuadQuadGeo(pcone, pt, resabs);
    }
    bool closed() const { return c.kind != 2; }
    Handle(Geom_Surface) const &peer_a() const { return gk; }
    Handle(Geom_Surface) const &peer_b() const { return gt; }
    void check() const { check_ssi(*this, false); }
};

void BM_ConeTorus_obri(benchmark::State &state) {
    cone_torus_pair const pair(cone_torus_cases[state.range(0)]);
    time_obri(state, pair);
}

void BM_ConeTorus_peer(benchmark::State &state) {
    time_peer_ssi(state, cone_torus_pair(cone_torus_cases[state.range(0)]));
}

// ---------------------------------------------------------------- lines against surfaces

enum class line_target { plane, cylinder, cone, sphere, torus, spline };

struct line_case {
    // dir may have any length, as line_pair normalises it. The position in the table is again the
    // benchmark argument, 0 to 7.
    char const *row;
    line_target kind;
    position root;
    vector dir;
};

// OBRI's lines carry bounds t in [-10, 10] (the clean-up is timed too) and cross every surface
// within them; the peer's lines are unbounded. The cone's line stays on the upper nappe, the
// only one OBRI's cone has.
line_case const line_cases[] = {
    {"line and plane", line_target::plane, position(0.3, 0.2, -5), vector(0.1, 0.2, 1)},
    {"line and cylinder", line_target::cylinder, position(-5, 0.3, 0.1), vector(1, 0.05, 0.1)},
    {"line and cone", line_target::cone, position(-5, 0.2, 2), vector(1, 0.02, 0)},
    {"line and sphere", line_target::sphere, position(-5, 0.3, 0.2), vector(1, 0.01, 0.02)},
    {"line and torus, parallel to its mid-plane", line_target::torus, position(-5, 0.5, 0.2), vector(1, 0, 0)},
    {"line and torus, parallel to its axis", line_target::torus, position(3.4, 0.2, -5), vector(0, 0, 1)},
    {"line and torus, general", line_target::torus, position(-6, 0.5, -1), vector(1, 0, 0.2)},
    {"line and bicubic spline", line_target::spline, position(1.3, 2.7, 5), vector(0.05, 0.1, -1)},
};

struct line_pair {
    // a and b are the line's points at t = -10 and t = 10; they are stored because curve_bounds
    // takes their addresses. The members for the peer are filled by kind: quadric for the first
    // four, torus_peer for the torus, and gline with bspline for the spline.
    line_case const &c;
    straight line;
    position a, b;
    std::unique_ptr<surface> sf;
    gp_Lin pl;
    IntAna_Quadric quadric;
    gp_Torus torus_peer;
    Handle(Geom_Line) gline;
    Handle(Geom_BSplineSurface) bspline;
    explicit line_pair(line_case const &lc)
        : c(lc), line(lc.root, normalise(lc.dir)), a(line.eval_position(-10.0)), b(line.eval_position(10.0)),
          pl(peer_pnt(lc.root), peer_dir(normalise(lc.dir))) {
        gp_Ax3 const z(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        unit_vector const zax(0, 0, 1);
        // Each branch describes the same surface twice. The dimensions appear as separate literals
        // for OBRI and the peer, so a change to one has to be repeated in the other, or check()
        // will report the row.
        switch (c.kind) {
        case line_target::plane:
            sf.reset(new plane(position(0, 0, 0), zax));
            quadric = IntAna_Quadric(gp_Pln(z));
            break;
        case line_target::cylinder:
            sf.reset(new cone(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), 0.0, 1.0));
            quadric = IntAna_Quadric(gp_Cylinder(z, 1.0));
            break;
        case line_target::cone: {
            // Sine and cosine are both sqrt(0.5), a half angle of 45 degrees, which the peer takes
            // as kTwoPi / 8. With radius 1 at z = 1 the radius equals z, so the apex is the origin
            // and the line at z = 2 crosses at x near -2 and 2.
            double const h = std::sqrt(0.5);
            sf.reset(new cone(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), h, h));
            quadric = IntAna_Quadric(gp_Cone(gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), kTwoPi / 8, 1.0));
            break;
        }
        case line_target::sphere:
            sf.reset(new sphere(position(0, 0, 0), 1.0));
            quadric = IntAna_Quadric(gp_Sphere(z, 1.0));
            break;
        case line_target::torus:
            sf.reset(new torus(position(0, 0, 0), zax, 3.0, 1.0));
            torus_peer = gp_Torus(z, 3.0, 1.0);
            break;
        case line_target::spline: {
            // A sheet of its own, smaller than that of surface_case. Eleven control points a side
            // are spread by i * 8 / 10 from 0 to 8, so the line that starts above (1.3, 2.7) at z
            // = 5 and runs down meets it well inside the border.
            int const spans = 8, n = spans + 3;
            std::mt19937 gen(2);
            std::uniform_real_distribution<double> r(-0.3, 0.3);
            std::vector<position> P;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    P.push_back(position(i * spans / (n - 1.0), j * spans / (n - 1.0), r(gen)));
            std::vector<double> const k = clamped_cubic_knots(spans);
            sf.reset(new spline(bs3_surface_from_ctrlpts(3, 0, 0, 0, n, 3, 0, 0, 0, n, P.data(), nullptr, 1e-6,
                                                         (int)k.size(), k.data(), (int)k.size(), k.data(), 1e-10)));
            TColgp_Array2OfPnt poles(1, n, 1, n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    poles.SetValue(i + 1, j + 1, peer_pnt(P[(size_t)(i * n + j)]));
            peer_clamped_cubic_knots const pk(spans);
            bspline = new Geom_BSplineSurface(poles, pk.knots, pk.knots, pk.mults, pk.mults, 3, 3);
            gline = new Geom_Line(pl);
            break;
        }
        }
    }
    curve_surf_int *obri() const {
        // The points and parameters have to describe the same ends, which holds because a and b
        // were evaluated at -10 and 10. The direction is a unit vector, so t is a length; the line
        // from z = -5 towards the plane, for instance, arrives at t of about 5.12.
        curve_bounds bounds(&a, -10.0, &b, 10.0);
        return int_cur_sur(line, *sf, bounds);
    }
    std::vector<gp_Pnt> peer() const {
        std::vector<gp_Pnt> out;
        if (c.kind == line_target::torus) {
            IntAna_IntLinTorus t(pl, torus_peer);
            // Solutions count from 1, and IsDone is tested first in the condition so that the
            // number of points is not asked of a failed solver.
            for (int i = 1; t.IsDone() && i <= t.NbPoints(); ++i)
                out.push_back(t.Value(i));
        } else if (c.kind == line_target::spline) {
            GeomAPI_IntCS x(gline, bspline);
            for (int i = 1; x.IsDone() && i <= x.NbPoints(); ++i)
                out.push_back(x.Point(i));
        } else {
            IntAna_IntConicQuad q(pl, quadric);
            // The order of the tests matters: a line parallel to the quadric or lying in it has no
            // finite list of points, so both states are ruled out before NbPoints is evaluated.
            for (int i = 1; q.IsDone() && !q.IsParallel() && !q.IsInQuadric() && i <= q.NbPoints(); ++i)
                out.push_back(q.Point(i));
        }
        return out;
    }
    // Both sides once: the same points, each side's nearest to the other's.
    void check() const {
        std::vector<position> mine;
        // The next pointer is read before the record is deleted, so the list is copied and
        // released in one pass.
        for (curve_surf_int *r = obri(), *n; r; r = n) {
            mine.push_back(r->point);
            n = r->next;
            delete r;
        }
        std::vector<gp_Pnt> const theirs = peer();
        // With unequal counts a nearest-point comparison could still pass, for example when two of
        // our points fall on one of the peer's, so the counts are settled first.
        if (mine.size() != theirs.size()) {
            disagree(c.row, "different numbers of points: " + std::to_string(mine.size()) + " and " +
                                std::to_string(theirs.size()));
            return;
        }
        double worst = 0.0;
        for (position const &p : mine) {
            double best = 1e300;
            for (gp_Pnt const &q : theirs)
                best = std::min(best, rel_gap(p, q));
            // For each of our points the nearest of the peer's is found, and the largest of those
            // gaps decides. No order along the line is assumed on either side.
            worst = std::max(worst, best);
        }
        check_close(c.row, worst, 1e-7);
    }
};

void BM_LineSurface_obri(benchmark::State &state) {
    line_pair const pair(line_cases[state.range(0)]);
    time_obri(state, pair);
}

void BM_LineSurface_peer(benchmark::State &state) {
    line_pair const pair(line_cases[state.range(0)]);
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        // The solver for the kind is built inside the loop, since construction does the work.
        // NbPoints is read without the guards of peer() because no line in the table is parallel
        // to its quadric or lies in it.
        if (pair.c.kind == line_target::torus) {
            IntAna_IntLinTorus t(pair.pl, pair.torus_peer);
            benchmark::DoNotOptimize(t.NbPoints());
        } else if (pair.c.kind == line_target::spline) {
            GeomAPI_IntCS x(pair.gline, pair.bspline);
            benchmark::DoNotOptimize(x.NbPoints());
        } else {
            IntAna_IntConicQuad q(pair.pl, pair.quadric);
            benchmark::DoNotOptimize(q.NbPoints());
        }
    }
}

// ---------------------------------------------------------------- save and restore

constexpr int kBlocks = 1000;

// An unset or empty TMPDIR falls back to /tmp. The process number keeps two runs at the same time
// from overwriting each other's files, and name has to differ between benchmarks; process 1234
// with save.txt gives /tmp/obri_peer_1234_save.txt.
std::string temp_path(char const *name) {
    char const *dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/obri_peer_" + std::to_string(getpid()) + "_" + name;
}

struct blocks_case {
    // OBRI's side is a list of a thousand separate bodies, while the peer's is one compound that
    // holds a thousand solids, because its writers take a single shape.
    ENTITY_LIST obri;
#if PEER_TOPOLOGY
    TopoDS_Compound peer;
#endif
    blocks_case() {
        // The macro pair declares result, which is why it can be read after API_END. The blocks
        // are 4 wide and placed every 5 units along x, so number 0 spans 0 to 4 and number 1 spans
        // 5 to 9, and no two touch.
        API_BEGIN
            for (int i = 0; i < kBlocks; ++i)
                obri.add(obri_test::make_block_body(position(5.0 * i, 0, 0), position(5.0 * i + 4, 3, 2)).body);
        API_END
        if (!result.ok())
            disagree("blocks", "OBRI could not build the blocks");
#if PEER_TOPOLOGY
        BRep_Builder b;
        // The compound has to be made before shapes can be added to it.
        b.MakeCompound(peer);
        for (int i = 0; i < kBlocks; ++i)
            b.Add(peer, BRepPrimAPI_MakeBox(gp_Pnt(5.0 * i, 0, 0), 4, 3, 2).Shape());
#endif
    }
};

blocks_case &blocks() {
    static blocks_case c;
    return c;
}

// 100 one-face sheets of one body: a third on bicubic B-spline sheets, a third on rolling-ball
// blends between two planes (with their approximations) and a third on vertex blends of three
// quarter circles. The peer's compound holds a face on a B-spline surface of each one's control
// net.
constexpr int kFaces = 100;

struct faces_case {
    ENTITY_LIST obri;
#if PEER_TOPOLOGY
    TopoDS_Compound peer;
#endif
    faces_case() {
        // Copies of the approximating surfaces, collected while OBRI's faces are made, so that the
        // peer's faces can be built on the same nets afterwards.
        std::vector<bs3_surface> nets;
        API_BEGIN
            FACE *first = nullptr;
            // Each new face takes the previous one as its successor, so counting down from 99
            // leaves the list in order 0 to 99. The remainder of i picks the kind: 34 B-spline
            // sheets, 33 rolling-ball blends and 33 vertex blends.
            for (int i = kFaces - 1; i >= 0; --i) {
                double const x = 10.0 * i;
                spline *made = nullptr;
                if (i % 3 == 0) {
                    int const spans = 9, n = spans + 3;
                    // The index is the seed, so the sheets differ from one another and still come
                    // out the same in the next run.
                    std::mt19937 gen((unsigned)i);
                    std::uniform_real_distribution<double> r(-0.3, 0.3);
                    std::vector<position> P;
                    for (int a = 0; a < n; ++a)
                        for (int b = 0; b < n; ++b)
                            P.push_back(position(x + a, b, r(gen)));
                    std::vector<double> const k = clamped_cubic_knots(spans);
                    bs3_surface sheet = bs3_surface_from_ctrlpts(3, 0, 0, 0, n, 3, 0, 0, 0, n, P.data(), nullptr, 1e-6,
                                                                 (int)k.size(), k.data(), (int)k.size(), k.data(),
                                                                 1e-10);
                    made = new spline(sheet);
                } else if (i % 3 == 1) {
                    plane const left(position(x, 0, 0), unit_vector(1, 0, 0));
                    plane const right(position(x, 0, 0), unit_vector(0, 1, 0));
                    // The spine is parallel to z at x + 2 and y = 2, so a ball of radius 2 centred
                    // on it touches both planes. Its limits of -1 to 11 go one unit beyond the
                    // blend's range of 0 to 10 at each end.
                    straight spine(position(x + 2, 2, 0), unit_vector(0, 0, 1));
                    spine.limit(interval(-1, 11));
                    rb_blend_spl_sur *ball = new rb_blend_spl_sur(left, right, nullptr, nullptr, spine,
                                                                  interval(0, 10), 2.0, 2.0, CLOSURE_OPEN,
                                                                  CLOSURE_OPEN);
                    // The approximation is made explicitly because made->sur() is read further
                    // down, both for the test against null and for the net handed to the peer.
                    ball->make_approximating_surface(1e-4);
                    made = new spline(ball);
                } else {
                    // Three quarter circles of radius 1 about O form a closed loop: the first runs
                    // from +z to +x, the second from +x to +y and the third from +y to +z. Each
                    // ends where the next begins, so the blend has no gap in its border.
                    VBL_SURF *def = new VBL_SURF(3);
                    position const O(x, 0, 0);
                    def->set_geometry(0, ellipse(O, unit_vector(0, 1, 0), vector(0, 0, 1), 1.0), 0.0,
                                      1.5707963267949, 1.0, 0, 1, 1);
                    def->set_geometry(1, ellipse(O, unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0.0,
                                      1.5707963267949, position(x, 0, -0.5), 1.0, 0, 1, 1);
                    def->set_geometry(2, ellipse(O, unit_vector(1, 0, 0), vector(0, 1, 0), 1.0), 0.0,
                                      1.5707963267949, 1.0, 0, 1, 1);
                    def->make_sur(0.05);
                    made = new spline(def);
                }
                // A missing approximation is reported and skipped, since bs3_surface_copy would
                // have nothing to copy; the peer's compound then has one face fewer.
                if (made->sur() == nullptr)
                    disagree("faces", "a surface has no approximation");
                else
                    nets.push_back(bs3_surface_copy(made->sur()));
                first = new FACE(nullptr, first, new SPLINE(*made), 0);
                delete made;
            }
            // All the faces hang in one shell of one lump of one body, which is why the restore of
            // this model is expected to give a count of 1.
            obri.add(new BODY(new LUMP(new SHELL(first, nullptr, nullptr), nullptr)));
        API_END
        if (!result.ok())
            disagree("faces", "OBRI could not build the faces");
#if PEER_TOPOLOGY
        BRep_Builder b;
        b.MakeCompound(peer);
        for (bs3_surface s : nets)
            b.Add(peer, BRepBuilderAPI_MakeFace(peer_surface(s), 1e-7).Face());
#endif
        // The nets are copies that belong to this constructor, so they are released in either
        // build, after the peer's faces, if any, were made from them.
        for (bs3_surface s : nets)
            bs3_surface_delete(s);
    }

#if PEER_TOPOLOGY
    // The peer's B-spline surface of the net: distinct knots with their multiplicities.
    static Handle(Geom_BSplineSurface) peer_surface(bs3_surface s) {
        int du, ru, fu, pu, nu, dv, rv, fv, pv, nv, nku, nkv;
        position *P = nullptr;
        double *W = nullptr, *ku = nullptr, *kv = nullptr;
        // The call allocates the four arrays and hands them over; the delete[] lines at the end of
        // the function release them. The pointers start as null, so the weights can be tested
        // afterwards.
        bs3_surface_to_array(s, du, ru, fu, pu, nu, dv, rv, fv, pv, nv, P, W, nku, ku, nkv, kv);
        TColgp_Array2OfPnt poles(1, nu, 1, nv);
        TColStd_Array2OfReal weights(1, nu, 1, nv);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                // The u index is the outer one, as in the nets built above, so control point (i,
                // j) is at i * nv + j.
                position const &X = P[(size_t)(i * nv + j)];
                poles.SetValue(i + 1, j + 1, gp_Pnt(X.x(), X.y(), X.z()));
                // A null W means that there are no weights; 1.0 fills the array then, although the
                // plain constructor chosen below does not read it.
                weights.SetValue(i + 1, j + 1, W ? W[(size_t)(i * nv + j)] : 1.0);
            }
        auto distinct = [](double const *k, int n, std::vector<double> &at, std::vector<int> &mult) {
            for (int i = 0; i < n; ++i) {
                // Knots are compared exactly, which suits repeated knots that are stored as
                // identical values. The input 0 0 0 0 1 2 2 2 2 gives the values 0, 1, 2 with
                // multiplicities 4, 1, 4.
                if (!at.empty() && k[i] == at.back())
                    ++mult.back();
                else {
                    at.push_back(k[i]);
                    mult.push_back(1);
                }
            }
        };
        std::vector<double> au, av;
        std::vector<int> mu, mv;
        distinct(ku, nku, au, mu);
        distinct(kv, nkv, av, mv);
        TColStd_Array1OfReal knots_u(1, (int)au.size()), knots_v(1, (int)av.size());
        TColStd_Array1OfInteger mults_u(1, (int)mu.size()), mults_v(1, (int)mv.size());
        for (size_t i = 0; i < au.size(); ++i) {
            knots_u.SetValue((int)i + 1, au[i]);
            mults_u.SetValue((int)i + 1, mu[i]);
        }
        for (size_t i = 0; i < av.size(); ++i) {
            knots_v.SetValue((int)i + 1, av[i]);
            mults_v.SetValue((int)i + 1, mv[i]);
        }
        // The constructor with weights is used as soon as either direction is rational; otherwise
        // the plain one keeps the peer from carrying weights that are all 1.
        Handle(Geom_BSplineSurface) made =
            ru || rv ? new Geom_BSplineSurface(poles, weights, knots_u, knots_v, mults_u, mults_v, du, dv)
                     : new Geom_BSplineSurface(poles, knots_u, knots_v, mults_u, mults_v, du, dv);
        delete[] P;
        delete[] W;
        delete[] ku;
        delete[] kv;
        return made;
    }
#endif
};

faces_case &faces() {
    static faces_case c;
    return c;
}

// The default model is looked up at the call, so a first call without the argument builds the
// blocks right there. Callers that time the save therefore call blocks() beforehand.
void obri_save(int text, std::string const &path, ENTITY_LIST const &model = blocks().obri) {
    FILE *fp = fopen(path.c_str(), "wb");
    // A file that cannot be opened is recorded as a difference and the call returns, so a
    // benchmark loop runs on to its end and the program still reports the failure.
    if (fp == nullptr) {
        disagree("save", "cannot write " + path);
        return;
    }
    // The outcome is kept and tested after fclose, so the file is closed on failure too. Opening
    // and closing belong to the timed work, and the peer's writers, which take a path, also open
    // and close within the call.
    outcome r = api_save_entity_list(fp, text, model);
    fclose(fp);
    if (!r.ok())
        disagree("save", "OBRI could not save");
}

// Restores the file and deletes what it made, the deletion outside the timing when a
// benchmark's state is given.
int obri_restore(int text, std::string const &path, benchmark::State *untimed_deletion = nullptr) {
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) {
        disagree("restore", "cannot read " + path);
        return 0;
    }
    ENTITY_LIST got;
    outcome r = api_restore_entity_list(fp, text, got);
    fclose(fp);
    if (!r.ok())
        disagree("restore", "OBRI could not restore");
    if (untimed_deletion)
        untimed_deletion->PauseTiming();
    // The count is taken before the entities are deleted and is returned, which lets
    // time_obri_restore compare it with the number that was saved. A file that cannot be opened
    // gives 0.
    int n = got.count();
    for (int i = 0; i < n; ++i)
        api_del_entity(got[i]);
    if (untimed_deletion)
        untimed_deletion->ResumeTiming();
    return n;
}

// Arguments: 1 text, 0 binary.
void BM_Save_obri(benchmark::State &state) {
    int text = (int)state.range(0);
    std::string path = temp_path(text ? "save.txt" : "save.bin");
    // Builds the model before the loop; otherwise the first timed iteration would include making a
    // thousand blocks through the default argument of obri_save.
    blocks();
    for (auto _ : state)
        obri_save(text, path);
    unlink(path.c_str());
}

// Saves the model, checks one restore's count of bodies, then times the restore.
void time_obri_restore(benchmark::State &state, char const *row, char const *name, ENTITY_LIST const &model,
                       int bodies) {
    int text = (int)state.range(0);
    std::string path = temp_path(name);
    // The file is written once, untimed, and read by each iteration; the restore just below, also
    // untimed, checks the count. The file is removed after the loop.
    obri_save(text, path, model);
    if (obri_restore(text, path) != bodies)
        disagree(row, "OBRI restored another count of bodies");
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_restore(text, path));
    unlink(path.c_str());
}

void BM_Restore_obri(benchmark::State &state) {
    // The file names differ by format, and the count expected is the number of blocks, as each one
    // is a body of its own in the list.
    time_obri_restore(state, "restore", state.range(0) ? "restore.txt" : "restore.bin", blocks().obri, kBlocks);
}

// The restore alone: what it made is freed outside the timing, on both sides.
void BM_RestoreOnly_obri(benchmark::State &state) {
    int text = (int)state.range(0);
    std::string path = temp_path(text ? "restore_only.txt" : "restore_only.bin");
    obri_save(text, path);
    // Passing the state makes obri_restore pause the clock around its deletions. The pausing
    // itself has a cost, so this row is read against BM_RestoreOnly_peer, which pauses once per
    // iteration as well.
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_restore(text, path, &state));
    unlink(path.c_str());
}

// The face model: arguments as above.
void BM_SaveFaces_obri(benchmark::State &state) {
    int text = (int)state.range(0);
    std::string path = temp_path(text ? "faces_save.txt" : "faces_save.bin");
    faces_case &c = faces();
    for (auto _ : state)
        obri_save(text, path, c.obri);
    unlink(path.c_str());
}

void BM_RestoreFaces_obri(benchmark::State &state) {
    time_obri_restore(state, "restore faces", state.range(0) ? "faces_restore.txt" : "faces_restore.bin",
                      faces().obri, 1);
}

#if PEER_TOPOLOGY
template <class Shape>
bool peer_write(int text, Shape const &s, std::string const &path) {
    // The peer has separate modules for its two formats: BRepTools writes the text form and
    // BinTools the binary one. Both return false on failure, and the callers turn that into a
    // reported difference.
    return text ? BRepTools::Write(s, path.c_str()) : BinTools::Write(s, path.c_str());
}

void time_peer_save(benchmark::State &state, char const *row, char const *name, TopoDS_Compound const &model) {
    int text = (int)state.range(0);
    std::string path = temp_path(name);
    for (auto _ : state)
        if (!peer_write(text, model, path))
            disagree(row, "the peer could not save");
    unlink(path.c_str());
}

void time_peer_restore(benchmark::State &state, char const *row, char const *name, TopoDS_Compound const &model) {
    int text = (int)state.range(0);
    std::string path = temp_path(name);
    if (!peer_write(text, model, path))
        disagree(row, "the peer could not save");
    BRep_Builder b;
    for (auto _ : state) {
        // The shape is declared inside the loop, so dropping it is part of the iteration, in line
        // with OBRI's row, which deletes what it restored within the timing.
        TopoDS_Shape s;
        bool ok = text ? BRepTools::Read(s, path.c_str(), b) : BinTools::Read(s, path.c_str());
        if (!ok)
            disagree(row, "the peer could not restore");
        benchmark::DoNotOptimize(s);
    }
    unlink(path.c_str());
}

void BM_SaveFaces_peer(benchmark::State &state) {
    time_peer_save(state, "save faces", state.range(0) ? "peer_faces_save.brep" : "peer_faces_save.bin", faces().peer);
}

void BM_RestoreFaces_peer(benchmark::State &state) {
    time_peer_restore(state, "restore faces", state.range(0) ? "peer_faces_restore.brep" : "peer_faces_restore.bin",
                      faces().peer);
}

void BM_RestoreOnly_peer(benchmark::State &state) {
    int text = (int)state.range(0);
    std::string path = temp_path(text ? "peer_restore_only.brep" : "peer_restore_only.bin");
    if (!peer_write(text, blocks().peer, path))
        disagree("restore", "the peer could not save");
    BRep_Builder b;
    TopoDS_Shape s;
    for (auto _ : state) {
        state.PauseTiming();
        // The shape lives outside the loop, and the one restored by the previous iteration is
        // released here while the clock is stopped. Without this step Read would replace it and
        // its release would be timed.
        s.Nullify();
        state.ResumeTiming();
        bool ok = text ? BRepTools::Read(s, path.c_str(), b) : BinTools::Read(s, path.c_str());
        if (!ok)
            disagree("restore", "the peer could not restore");
        benchmark::DoNotOptimize(s);
    }
    unlink(path.c_str());
}

void BM_Save_peer(benchmark::State &state) {
    time_peer_save(state, "save", state.range(0) ? "peer_save.brep" : "peer_save.bin", blocks().peer);
}

void BM_Restore_peer(benchmark::State &state) {
    time_peer_restore(state, "restore", state.range(0) ? "peer_restore.brep" : "peer_restore.bin", blocks().peer);
}
#endif

// ---------------------------------------------------------------- faceting

// Each side facets one block afresh per iteration, at the same chord tolerance.
struct facet_case {
    obri_test::block_body obri;
    // A thousandth of the block's diagonal: 0.001 times the square root of 29, about 0.0054. The
    // value goes to the peer's mesher; FacetEntity is called without a tolerance argument.
    double tol = 0.001 * std::sqrt(16.0 + 9.0 + 4.0);
    facet_case() {
        API_BEGIN
            obri = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
            FacetEntity(obri.body, 0);
        API_END
        double area = 0.0;
        // The mesh is checked by its area. Each polygon is split into a fan from its vertex 0, so
        // a four-sided one adds two triangles, and half the cross product gives each area. The sum
        // has to be 2 (12 + 8 + 6) = 52; a face without a mesh adds nothing and so makes the check
        // fail.
        for (FACE *f : obri.faces) {
            INDEXED_MESH *m = GetMesh(f);
            for (int i = 0; m && i < m->get_num_polygon(); ++i) {
                indexed_polygon *p = m->get_polygon(i);
                position a = p->get_vertex(0)->get_position();
                for (int j = 1; j + 1 < p->num_vertex(); ++j)
                    area += 0.5 * ((p->get_vertex(j)->get_position() - a) * (p->get_vertex(j + 1)->get_position() - a)).len();
            }
        }
        if (!result.ok())
            disagree("facet", "OBRI could not facet the block");
        check_close("facet", std::fabs(area - 52.0) / 52.0);
    }
};

facet_case &facets() {
    static facet_case c;
    return c;
}

void BM_Facet_obri(benchmark::State &state) {
    facet_case &c = facets();
    for (auto _ : state) {
        API_BEGIN
            FacetEntity(c.obri.body, 0);
        API_END
        benchmark::DoNotOptimize(result);
    }
}

#if PEER_TOPOLOGY
void BM_Facet_peer(benchmark::State &state) {
    facet_case &c = facets();
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 4, 3, 2).Shape();
    BRepMesh_IncrementalMesh(box, c.tol);
    // Counts the faces that carry a triangulation after a trial run; a box has six. This happens
    // before the loop, so the timed runs are known to have work to do on every face.
    int meshed = 0;
    for (TopExp_Explorer x(box, TopAbs_FACE); x.More(); x.Next()) {
        TopLoc_Location where;
        meshed += !BRep_Tool::Triangulation(TopoDS::Face(x.Current()), where).IsNull();
    }
    if (meshed != 6)
        disagree("facet", "the peer meshed " + std::to_string(meshed) + " faces of 6");
    for (auto _ : state) {
        // Clean throws the stored triangulation away. Left in place, it would already satisfy the
        // tolerance and the mesher could return without meshing again.
        BRepTools::Clean(box);
        BRepMesh_IncrementalMesh mesher(box, c.tol);
        benchmark::DoNotOptimize(mesher);
    }
}
#endif

// A whole sphere of radius 10 at chord 0.01, built afresh each time on both sides; the
// triangle counts are counters.
void BM_FacetSphere_obri(benchmark::State &state) {
    // The override is a global setting, so it is put back to 0 after the loop; otherwise later
    // faceting rows would run at the sphere's tolerance. The sphere itself is made inside the
    // loop, as in the peer's row.
    set_facet_tolerance_override(0.01, 0);
    long long triangles = 0;
    for (auto _ : state) {
        API_NOP_BEGIN
            obri_test::round_body b = obri_test::make_sphere_body(10);
            FacetEntity(b.body, 0);
            INDEXED_MESH *m = GetMesh(b.side);
            triangles = m ? m->get_num_polygon() : 0;
        API_NOP_END
    }
    set_facet_tolerance_override(0, 0);
    state.counters["triangles"] = (double)triangles;
}

#if PEER_TOPOLOGY
void BM_FacetSphere_peer(benchmark::State &state) {
    long long triangles = 0;
    for (auto _ : state) {
        TopoDS_Shape ball = BRepPrimAPI_MakeSphere(10.0).Shape();
        // The third argument makes 0.01 an absolute chord error, and 0.5 is the angular limit in
        // radians. On a radius of 10 a chord error of 0.01 already means steps of about 0.09
        // radians, so the chord and not the angle decides the fineness.
        BRepMesh_IncrementalMesh mesher(ball, 0.01, false, 0.5);
        // Reset in each iteration, so the counter shows the triangles of one sphere and not the
        // sum over the run.
        triangles = 0;
        for (TopExp_Explorer x(ball, TopAbs_FACE); x.More(); x.Next()) {
            TopLoc_Location where;
            Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(x.Current()), where);
            if (!t.IsNull())
                triangles += t->NbTriangles();
        }
    }
    if (triangles == 0)
        disagree("facet sphere", "the peer meshed no triangle");
    state.counters["triangles"] = (double)triangles;
}
#endif

// ---------------------------------------------------------------- mass and area properties

// The block [0,4]×[0,3]×[0,2] on both sides, as built and turned by 0.6 about (1, 2, 3): volume,
// centroid and central inertia, and surface area, at relative accuracy 1e-6 (OBRI's planar
// faces come out in closed form). Each case first checks both sides against the closed form.
struct props_case {
    // The body, the transform used for it and the peer's shape describe the same solid; turn keeps
    // its default when the block is not turned.
    BODY *obri = nullptr;
    transf turn;
#if PEER_TOPOLOGY
    TopoDS_Shape peer;
#endif
    explicit props_case(bool turned) {
        if (turned)
            turn = rotate_transf(0.6, vector(1, 2, 3));
        API_BEGIN
            obri = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
            // The turned body gets a transform on top of unchanged geometry, so OBRI's row
            // includes the handling of that transform. The peer's shape is instead copied with its
            // geometry turned.
            if (turned)
                obri->set_transform(new TRANSFORM(turn));
        API_END
        if (!result.ok())
            disagree("mass", "OBRI could not build the block");
        // The centre of the block is moved by the same transform, which gives the expected
        // centroid in both cases.
        position const centre = position(2, 1.5, 1) * turn;
        // Central inertia in the block's axes: V (b² + c²) / 12 and so on.
        double const inertia[3] = {26, 40, 50};
        // Declared outside the inner block so that the values survive API_NOP_END and can be
        // compared after it.
        mass_property m;
        double area = 0;
        {
            API_NOP_BEGIN
                int count = 0;
                m = body_mass_pr(obri, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 0, 1e-6, count);
                double achieved = 0;
                area = body_area_prop(obri, 1e-6, achieved).area();
            API_NOP_END
            if (!result.ok())
                disagree("mass", "OBRI failed");
        }
        check_close("mass", std::fabs(m.volume() - 24) / 24);
        check_close("mass", (m.centroid() - centre).len());
        check_close("area", std::fabs(area - 52) / 52);
        // The second moments are wanted about the centroid, so the origin is moved there before
        // they are read; about the original origin they would contain the block's offset as well.
        m.set_origin(m.centroid());
        // Second moments V a² / 12 of the unturned block are 32, 18 and 8, with a trace of 58. The
        // inertia about an axis is the trace minus the moment along it: 58 - 32 = 26, 58 - 18 = 40
        // and 58 - 8 = 50, the expected values. For the turned block the same numbers hold along
        // the turned axes.
        symtensor const S = m.second_moment();
        double const trace = S.diagonal().x() + S.diagonal().y() + S.diagonal().z();
        for (int i = 0; i < 3; ++i) {
            // The inertia about the turned axis i: trace − aᵀ S a.
            vector const a = vector(i == 0, i == 1, i == 2) * turn;
            ::tensor const full(S);
            check_close("mass", std::fabs(trace - a % (full % a) - inertia[i]) / inertia[i], 1e-11);
        }
#if PEER_TOPOLOGY
        peer = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 4, 3, 2).Shape();
        if (turned) {
            gp_Trsf t;
            // Angle and axis repeat those of rotate_transf; gp_Dir normalises (1, 2, 3). The final
            // true in the next line asks for a copy of the geometry.
            t.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 2, 3)), 0.6);
            peer = BRepBuilderAPI_Transform(peer, t, true).Shape();
        }
        GProp_GProps g, s;
        BRepGProp::VolumeProperties(peer, g, 1e-6);
        BRepGProp::SurfaceProperties(peer, s, 1e-6);
        gp_Pnt const c = g.CentreOfMass();
        check_close("mass, peer", std::fabs(g.Mass() - 24) / 24);
        check_close("mass, peer", (position(c.X(), c.Y(), c.Z()) - centre).len(), 1e-10);
        check_close("area, peer", std::fabs(s.Mass() - 52) / 52);
        GProp_GProps gauss;
        // The form without an accuracy is checked too, because BM_MassGauss_peer times it as a row
        // of its own.
        BRepGProp::VolumeProperties(peer, gauss);
        check_close("mass, peer's Gauss rules", std::fabs(gauss.Mass() - 24) / 24);
        for (int i = 0; i < 3; ++i) {
            vector const a = vector(i == 0, i == 1, i == 2) * turn;
            double const I = g.MomentOfInertia(gp_Ax1(c, gp_Dir(a.x(), a.y(), a.z())));
            check_close("mass, peer", std::fabs(I - inertia[i]) / inertia[i], 1e-10);
        }
#endif
    }
};

props_case &props(bool turned) {
    // Both blocks are built and checked at the first call, whichever is asked for, so a run
    // filtered to one of them still compares both.
    static props_case plain(false), rotated(true);
    return turned ? rotated : plain;
}

// Argument: 0 as built, 1 turned.
void BM_Mass_obri(benchmark::State &state) {
    props_case &c = props(state.range(0) != 0);
    mass_timing::time_mass(state, c.obri, 1e-6);
}

void BM_Area_obri(benchmark::State &state) {
    props_case &c = props(state.range(0) != 0);
    mass_timing::time_area(state, c.obri, 1e-6);
}

#if PEER_TOPOLOGY
void BM_Mass_peer(benchmark::State &state) {
    props_case &c = props(state.range(0) != 0);
    for (auto _ : state) {
        GProp_GProps g;
        // The accuracy argument selects the peer's adaptive integration, the counterpart of asking
        // OBRI for 1e-6. A fresh GProp_GProps per iteration is needed, as the results are written
        // into it.
        BRepGProp::VolumeProperties(c.peer, g, 1e-6);
        benchmark::DoNotOptimize(g.Mass());
    }
}

// The peer's fixed Gauss rules, without an accuracy asked for (exact for planar faces too).
void BM_MassGauss_peer(benchmark::State &state) {
    props_case &c = props(state.range(0) != 0);
    for (auto _ : state) {
        GProp_GProps g;
        BRepGProp::VolumeProperties(c.peer, g);
        benchmark::DoNotOptimize(g.Mass());
    }
}

void BM_AreaGauss_peer(benchmark::State &state) {
    props_case &c = props(state.range(0) != 0);
    for (auto _ : state) {
        GProp_GProps g;
        BRepGProp::SurfaceProperties(c.peer, g);
        benchmark::DoNotOptimize(g.Mass());
    }
}

void BM_Area_peer(benchmark::State &state) {
    props_case &c = props(state.range(0) != 0);
    for (auto _ : state) {
        GProp_GProps g;
        BRepGProp::SurfaceProperties(c.peer, g, 1e-6);
        benchmark::DoNotOptimize(g.Mass());
    }
}
#endif

// ---------------------------------------------------------------- mass and area of round solids

// A cylinder of radius 1 and height 2, a frustum of radii 2 and 1 and height 3, a sphere of
// radius 2 and a ring torus 3/1: OBRI's from the test bodies, the peer's from its primitive
// builders, both at relative accuracy 1e-6 and 1e-10 (the peer's forms with a tolerance). Each
// case first checks volume and area on both sides and prints both true errors.
struct round_props_case {
    BODY *obri = nullptr;
#if PEER_TOPOLOGY
    TopoDS_Shape peer;
#endif
    // kind selects the solid and its closed-form volume and area together, for OBRI here and for
    // the peer in a second switch that has to keep the same numbering.
    explicit round_props_case(int kind) {
        double const pi = 3.14159265358979323846;
        double volume = 0, area = 0;
        char const *name = "";
        API_BEGIN
            switch (kind) {
            case 0:
                obri = obri_test::make_cylinder_body(1, 2).body;
                // Volume pi r² h = 2 pi. The area is the side 2 pi r h = 4 pi plus two discs of pi
                // each.
                volume = 2 * pi, area = 6 * pi, name = "cylinder";
                break;
            case 1:
                obri = obri_test::make_cone_body(2, 1, 3).body;
                // Volume pi h (4 + 2 + 1) / 3 = 7 pi. The area is the two discs, 4 pi + pi, plus
                // the side pi (2 + 1) times the slant height sqrt(3² + 1²).
                volume = 7 * pi, area = 5 * pi + 3 * pi * std::sqrt(10.0), name = "frustum";
                break;
            case 2:
                obri = obri_test::make_sphere_body(2).body;
                volume = 32 * pi / 3, area = 16 * pi, name = "sphere";
                break;
            default:
                obri = obri_test::make_torus_body(3, 1).body;
                // For ring radius 3 and tube radius 1 the volume is 2 pi² R r² = 6 pi² and the
                // area 4 pi² R r = 12 pi².
                volume = 6 * pi * pi, area = 12 * pi * pi, name = "torus";
                break;
            }
        API_END
        if (!result.ok())
            disagree("round mass", "OBRI could not build the body");
#if PEER_TOPOLOGY
        switch (kind) {
        case 0:
            peer = BRepPrimAPI_MakeCylinder(1, 2).Shape();
            break;
        case 1:
            peer = BRepPrimAPI_MakeCone(2, 1, 3).Shape();
            break;
        case 2:
            peer = BRepPrimAPI_MakeSphere(2).Shape();
            break;
        default:
            peer = BRepPrimAPI_MakeTorus(3, 1).Shape();
            break;
        }
#endif
        // Both accuracies that the benchmarks use are checked up front, so a row's request has
        // been compared with the closed form before it is timed.
        for (double accuracy : {1e-6, 1e-10}) {
            mass_property m;
            double A = 0;
            {
                API_NOP_BEGIN
                    int count = 0;
                    m = body_mass_pr(obri, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 0, accuracy, count);
                    double achieved = 0;
                    A = body_area_prop(obri, accuracy, achieved).area();
                API_NOP_END
                if (!result.ok())
                    disagree("round mass", "OBRI failed");
            }
            double const ev = std::fabs(m.volume() - volume) / volume, ea = std::fabs(A - area) / area;
            // OBRI has to meet the accuracy it was asked for, as a true relative error. The peer's
            // results below are allowed a hundred times as much.
            check_close("round mass", ev, accuracy);
            check_close("round area", ea, accuracy);
            // -1 marks a peer error that was not computed; it is what the printed line shows when
            // the peer's solids are not built.
            double pv = -1, pa = -1;
#if PEER_TOPOLOGY
            GProp_GProps g, sp;
            BRepGProp::VolumeProperties(peer, g, accuracy);
            BRepGProp::SurfaceProperties(peer, sp, accuracy);
            pv = std::fabs(g.Mass() - volume) / volume;
            pa = std::fabs(sp.Mass() - area) / area;
            check_close("round mass, peer", pv, 100 * accuracy);
            check_close("round area, peer", pa, 100 * accuracy);
#endif
            printf("%s at %g: true volume error %.2e (peer %.2e), area %.2e (peer %.2e)\n", name, accuracy, ev, pv,
                   ea, pa);
        }
    }
};

round_props_case &round_props(int kind) {
    // The four cases are constructed together on the first call, so the first round row of a run
    // prints the errors of all the solids, even under a filter that selects one.
    static round_props_case cases[4] = {round_props_case(0), round_props_case(1), round_props_case(2),
                                        round_props_case(3)};
    return cases[kind];
}

// Translates the second benchmark argument. The rows in print_ratios depend on this coding: the
// name ending in /2/1 is the sphere at 1e-10.
double round_accuracy(int64_t arg) { return arg == 0 ? 1e-6 : 1e-10; }

// Arguments: the solid (0 cylinder, 1 frustum, 2 sphere, 3 torus), the accuracy (0: 1e-6, 1: 1e-10).
void BM_RoundMass_obri(benchmark::State &state) {
    round_props_case &c = round_props((int)state.range(0));
    mass_timing::time_mass(state, c.obri, round_accuracy(state.range(1)));
}

void BM_RoundArea_obri(benchmark::State &state) {
    round_props_case &c = round_props((int)state.range(0));
    mass_timing::time_area(state, c.obri, round_accuracy(state.range(1)));
}

#if PEER_TOPOLOGY
void BM_RoundMass_peer(benchmark::State &state) {
    round_props_case &c = round_props((int)state.range(0));
    double const accuracy = round_accuracy(state.range(1));
    for (auto _ : state) {
        GProp_GProps g;
        BRepGProp::VolumeProperties(c.peer, g, accuracy);
        benchmark::DoNotOptimize(g.Mass());
    }
}

void BM_RoundArea_peer(benchmark::State &state) {
    round_props_case &c = round_props((int)state.range(0));
    double const accuracy = round_accuracy(state.range(1));
    for (auto _ : state) {
        GProp_GProps g;
        BRepGProp::SurfaceProperties(c.peer, g, accuracy);
        benchmark::DoNotOptimize(g.Mass());
    }
}
#endif

// ---------------------------------------------------------------- ray tests of bodies

// The same solids on both sides: the block [-1,1]³, the cylinder of radius 1 over z in [0,2],
// the sphere of radius 1 and the ring torus 2 / 0.5 about the origin; 10,000 rays aimed at
// points spread over each box from 10 units away. Radius (tolerance) 1e-3, every hit kept.
struct shot_case {
    // One solid with its rays. roots and dirs run in parallel, so entry i of each belongs to one
    // ray. The peer's intersector is kept with the solid because loading a shape into it is set-up
    // that should not be timed.
    BODY *obri = nullptr;
    std::vector<position> roots;
    std::vector<unit_vector> dirs;
#if PEER_TOPOLOGY
    TopoDS_Shape peer;
    std::unique_ptr<IntCurvesFace_ShapeIntersector> peer_x;
#endif
};

#if PEER_TOPOLOGY
std::vector<double> peer_shot(IntCurvesFace_ShapeIntersector &x, position const &root, unit_vector const &dir) {
    // The range starts at -1e-3 and not at 0, which matches the ray radius: a surface within that
    // distance behind the root still counts. The upper end is in effect unlimited.
    x.Perform(gp_Lin(gp_Pnt(root.x(), root.y(), root.z()), gp_Dir(dir.x(), dir.y(), dir.z())), -1e-3, 1e100);
    // The hits are put in order along the line, because check_shot compares them entry by entry.
    x.SortResult();
    std::vector<double> t;
    for (int i = 1; i <= x.NbPnt(); ++i)
        t.push_back(x.WParameter(i));
    return t;
}
#endif

void check_shot(char const *row, std::vector<double> const &got, std::vector<double> const &want) {
    // Both lists must be in increasing order. The gap is absolute, as distances along a unit
    // direction, within 1e-9.
    if (got.size() != want.size()) {
        disagree(row, "the closed-form hits are not found");
        return;
    }
    for (size_t i = 0; i < got.size(); ++i)
        check_close(row, std::fabs(got[i] - want[i]), 1e-9);
}

shot_case &shots(int which) {
    // The four solids are set up together on the first call and the flag skips that work
    // afterwards. A plain static array is used because the cases share one API block and one
    // random generator.
    static shot_case cases[4];
    static bool made = false;
    if (made)
        return cases[which];
    made = true;
    API_BEGIN
        cases[0].obri = obri_test::make_block_body(position(-1, -1, -1), position(1, 1, 1)).body;
        cases[1].obri = obri_test::make_cylinder_body(1, 2).body;
        cases[2].obri = obri_test::make_sphere_body(1).body;
        cases[3].obri = obri_test::make_torus_body(2, 0.5).body;
    API_END
    if (!result.ok())
        disagree("ray tests", "OBRI could not build the bodies");
    // Known hits of a ray along +x from x = -5. The faces of the block are at -1 and 1, hence 4
    // and 6. The torus 2 / 0.5 is crossed at -2.5, -1.5, 1.5 and 2.5, hence 2.5, 3.5, 6.5 and 7.5.
    // The cylinder's ray is at z = 1 because at z = 0 it would run within the bottom face.
    struct truth {
        position root;
        std::vector<double> want;
    } const truths[4] = {{position(-5, 0, 0), {4, 6}},
                         {position(-5, 0, 1), {4, 6}},
                         {position(-5, 0, 0), {4, 6}},
                         {position(-5, 0, 0), {2.5, 3.5, 6.5, 7.5}}};
#if PEER_TOPOLOGY
    cases[0].peer = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 2, 2, 2).Shape();
    cases[1].peer = BRepPrimAPI_MakeCylinder(1, 2).Shape();
    cases[2].peer = BRepPrimAPI_MakeSphere(1).Shape();
    cases[3].peer = BRepPrimAPI_MakeTorus(2, 0.5).Shape();
#endif
    // One generator runs on through the four solids, so the rays of a solid depend on those drawn
    // before it; changing the number of rays or the order of the solids changes the later sets.
    std::mt19937 gen(20261230);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 4; ++k) {
        shot_case &c = cases[k];
        check_shot("ray tests", obri_shot(c.obri, truths[k].root, x_axis), truths[k].want);
#if PEER_TOPOLOGY
        c.peer_x = std::make_unique<IntCurvesFace_ShapeIntersector>();
        c.peer_x->Load(c.peer, 1e-3);
        check_shot("ray tests, peer", peer_shot(*c.peer_x, truths[k].root, x_axis), truths[k].want);
#endif
        // The targets are spread over OBRI's own box of the body, so some rays pass the body by
        // without a hit, most noticeably around the torus.
        box const b = get_body_box(c.obri);
        for (int i = 0; i < 10000; ++i) {
            position const p(b.low().x() + u(gen) * (b.high().x() - b.low().x()),
                             b.low().y() + u(gen) * (b.high().y() - b.low().y()),
                             b.low().z() + u(gen) * (b.high().z() - b.low().z()));
            // A z uniform in [-1, 1) with a uniform angle gives directions spread evenly over the
            // sphere, without crowding at the poles. The square root is real since z² does not
            // exceed 1.
            double const z = 2.0 * u(gen) - 1.0, phi = kTwoPi * u(gen), s = std::sqrt(1.0 - z * z);
            unit_vector const d(s * std::cos(phi), s * std::sin(phi), z);
            // Stepping back 10 along the unit direction puts the target at parameter 10. The
            // largest box, 5 by 5 by 1 for the torus, has a diagonal of about 7.1, so the root
            // lies outside the body.
            c.roots.push_back(p - 10.0 * d);
            c.dirs.push_back(d);
        }
    }
    return cases[which];
}

// Argument: 0 block, 1 cylinder, 2 sphere, 3 torus. Time per ray; "hits" per ray.
void BM_Raytest_obri(benchmark::State &state) {
    shot_case &c = shots((int)state.range(0));
    size_t i = 0;
    double hits = 0, rays = 0;
    for (auto _ : state) {
        // The ray object is built inside the loop, as the peer's line is. 1e-3 is its radius and
        // the final 0 sets no limit on the number of hits.
        ray r(c.roots[i], c.dirs[i], 1e-3, 0);
        API_NOP_BEGIN
            hit *h = raytest_body(r, c.obri);
            // The hits are counted and then deleted within the iteration, so the memory in use
            // does not grow with the number of rays.
            hits += enquire_hit_list(h);
            delete_hit_list(h);
        API_NOP_END
        rays += 1;
        // Goes round the 10,000 rays and starts again, since the library and not this loop decides
        // the number of iterations. An average over few iterations covers only the first rays of
        // the set.
        i = i + 1 == c.roots.size() ? 0 : i + 1;
    }
    // Hits per ray, to be compared between the two sides; the maximum with 1 avoids a division by
    // zero when no iteration ran.
    state.counters["hits"] = hits / std::max(rays, 1.0);
}

#if PEER_TOPOLOGY
void BM_Raytest_peer(benchmark::State &state) {
    shot_case &c = shots((int)state.range(0));
    size_t i = 0;
    double hits = 0, rays = 0;
    for (auto _ : state) {
        position const &p = c.roots[i];
        unit_vector const &d = c.dirs[i];
        // The loaded intersector is reused, so the time is for one query. The hits are not sorted
        // here, since only their number is used.
        c.peer_x->Perform(gp_Lin(gp_Pnt(p.x(), p.y(), p.z()), gp_Dir(d.x(), d.y(), d.z())), -1e-3, 1e100);
        hits += c.peer_x->NbPnt();
        rays += 1;
        i = i + 1 == c.roots.size() ? 0 : i + 1;
    }
    state.counters["hits"] = hits / std::max(rays, 1.0);
}
#endif

// ---------------------------------------------------------------- point in body

// The same solids on both sides: the block [0,2]×[0,3]×[0,4], the cylinder of radius 1 over z
// in [0,2], the sphere of radius 2 and the ring torus 3 / 1 about the origin; 10,000 seeded
// points spread over each box grown by 0.5. Before timing, both sides classify every point
// that lies farther than 10·1e-6 from the boundary as its closed form does. The peer's
// classifier is built once per solid and asked with tolerance 1e-6.
double contain_segment(double px, double pz, double ax, double az, double bx, double bz) {
    // Distance in the half plane of radius and height from a point to the segment a-b. f is the
    // position of the nearest point, clamped to the segment: for (2, 1) and the segment (1, 0)-(1,
    // 2) it is 2 / 4 = 0.5, the nearest point is (1, 1) and the distance 1. The ends must differ,
    // as the squared length is the divisor.
    double const dx = bx - ax, dz = bz - az;
    double const f = std::clamp(((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    return std::hypot(px - (ax + f * dx), pz - (az + f * dz));
}

// Signed distances, negative inside.
double contain_distance(int which, position const &p) {
    // The numbering follows the solids in contains(), with the sizes repeated here as literals, so
    // a change to one of those solids has to be made in both places.
    switch (which) {
    case 0: {
        double const hi[3] = {2, 3, 4};
        double out = 0, in = 1e300;
        for (int a = 0; a < 3; ++a) {
            // m is how far the point lies beyond the nearer of the two faces across axis a,
            // negative between them. Outside, the positive parts add up as squares: (3, 4, 2)
            // gives 1, 1 and -2, so a distance of sqrt(2). Inside, the least depth counts: (1, 1,
            // 1) gives -1.
            double const m = std::max(-p.coordinate(a), p.coordinate(a) - hi[a]);
            if (m > 0)
                out += m * m;
            in = std::min(in, -m);
        }
        return out > 0 ? std::sqrt(out) : -in;
    }
    case 1: {
        // Turning symmetry reduces the cylinder to its profile: bottom, side and top as three
        // segments. The axis is left out because it is not part of the boundary. The sign comes
        // from a separate test of radius and height.
        double const rho = std::hypot(p.x(), p.y()), z = p.z();
        double d = std::min(contain_segment(rho, z, 0, 0, 1, 0), contain_segment(rho, z, 1, 0, 1, 2));
        d = std::min(d, contain_segment(rho, z, 1, 2, 0, 2));
        return z > 0 && z < 2 && rho < 1 ? -d : d;
    }
    case 2:
        return std::hypot(p.x(), p.y(), p.z()) - 2.0;
    default:
        // The inner hypot minus 3 and z give the offset from the tube's centre circle; its length
        // minus the tube radius is the signed distance. The point (3, 0, 0.5) gives 0.5 - 1 =
        // -0.5.
        return std::hypot(std::hypot(p.x(), p.y()) - 3.0, p.z()) - 1.0;
    }
}

struct contain_case {
    // One solid with the points to classify. The classifier is held by pointer because it is made
    // only after the shape is known, and keeping it leaves its set-up out of the timing.
    BODY *obri = nullptr;
    std::vector<position> points;
#if PEER_TOPOLOGY
    TopoDS_Shape peer;
    std::unique_ptr<BRepClass3d_SolidClassifier> classifier;
#endif
};

#if PEER_TOPOLOGY
int peer_contains(BRepClass3d_SolidClassifier &c, position const &p) {
    c.Perform(gp_Pnt(p.x(), p.y(), p.z()), 1e-6);
    TopAbs_State const s = c.State();
    // Maps the peer's states to OBRI's codes so that both answers can be compared with the same
    // expected value. A state other than in, on or out becomes unknown, which counts as wrong.
    return s == TopAbs_IN ? point_body_inside : s == TopAbs_ON ? point_body_boundary
                                              : s == TopAbs_OUT ? point_body_outside : point_body_unknown;
}
#endif

contain_case &contains(int which) {
    static contain_case cases[4];
    // The flag plays the same part as in shots(): the first call builds the four solids and
    // classifies their points, and later calls only return the case.
    static bool made = false;
    if (made)
        return cases[which];
    made = true;
    API_BEGIN
        cases[0].obri = obri_test::make_block_body(position(0, 0, 0), position(2, 3, 4)).body;
        cases[1].obri = obri_test::make_cylinder_body(1, 2).body;
        cases[2].obri = obri_test::make_sphere_body(2).body;
        cases[3].obri = obri_test::make_torus_body(3, 1).body;
    API_END
    if (!result.ok())
        disagree("point in body", "OBRI could not build the bodies");
#if PEER_TOPOLOGY
    cases[0].peer = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 3, 4).Shape();
    cases[1].peer = BRepPrimAPI_MakeCylinder(1, 2).Shape();
    cases[2].peer = BRepPrimAPI_MakeSphere(2).Shape();
    cases[3].peer = BRepPrimAPI_MakeTorus(3, 1).Shape();
#endif
    std::mt19937 gen(20261230);
    for (int k = 0; k < 4; ++k) {
        contain_case &c = cases[k];
#if PEER_TOPOLOGY
        c.classifier = std::make_unique<BRepClass3d_SolidClassifier>(c.peer);
#endif
        // The box is grown so that each solid gets points outside as well, even the block, which
        // fills its own box completely.
        box const b = enlarge_box(get_body_box(c.obri), 0.5);
        std::uniform_real_distribution<double> ux(b.low().x(), b.high().x()), uy(b.low().y(), b.high().y()),
            uz(b.low().z(), b.high().z());
        int wrong = 0, peer_wrong = 0;
        for (int i = 0; i < 10000; ++i) {
            position const p(ux(gen), uy(gen), uz(gen));
            // The point is stored before the test of its distance, so points near the boundary are
            // timed even though their classification is not compared.
            c.points.push_back(p);
            double const d = contain_distance(k, p);
            // Close to the boundary either answer, or the boundary code, would be legitimate, so
            // no expectation is formed there.
            if (std::fabs(d) < 1e-5)
                continue;
            int const want = d < 0 ? point_body_inside : point_body_outside;
            // Starts as unknown, so a call that fails inside the block leaves a value that equals
            // neither expected code and the point is counted as wrong.
            int got = point_body_unknown;
            API_NOP_BEGIN
                got = point_in_body(p, c.obri);
            API_NOP_END
            wrong += got != want;
#if PEER_TOPOLOGY
            peer_wrong += peer_contains(*c.classifier, p) != want;
#endif
        }
        // The four solids report under one row key and disagree keeps the first report, so with
        // several solids failing the message gives the count for the first of them. The order is
        // block, cylinder, sphere, torus.
        if (wrong)
            disagree("point in body", std::to_string(wrong) + " points against the closed form");
        if (peer_wrong)
            disagree("point in body, peer", std::to_string(peer_wrong) + " points against the closed form");
    }
    return cases[which];
}

// Argument: 0 block, 1 cylinder, 2 sphere, 3 torus. Time per point.
void BM_PointInBody_obri(benchmark::State &state) {
    contain_case &c = contains((int)state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        API_NOP_BEGIN
            benchmark::DoNotOptimize(point_in_body(c.points[i], c.obri));
        API_NOP_END
        i = i + 1 == c.points.size() ? 0 : i + 1;
    }
}

#if PEER_TOPOLOGY
void BM_PointInBody_peer(benchmark::State &state) {
    contain_case &c = contains((int)state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        // The state mapping in peer_contains is timed along with the query; it is a few
        // comparisons.
        benchmark::DoNotOptimize(peer_contains(*c.classifier, c.points[i]));
        i = i + 1 == c.points.size() ? 0 : i + 1;
    }
}
#endif

// ---------------------------------------------------------------- the ratio table

// Keeps the fastest time of each benchmark over its repetitions, in real and in CPU time (on
// a loaded machine the real time also counts the waits for a processor).
// The table of this program: wider labels, and the rows without a peer side listed too.
void print_ratios(peer_rows::ratio_reporter const &rep) {
    using row = peer_rows::ratio_row;
    // The names are the keys under which the reporter stores the times: function name plus
    // arguments, as in BM_Quadrics_obri/2. They must match the registrations below letter for
    // letter, since a row whose OBRI name is not found is dropped from the table silently.
    row const rows[] = {
        {"circle position + 2 derivatives", "BM_Circle_D2_obri", "BM_Circle_D2_peer"},
        {"torus position + first derivatives", "BM_Torus_D1_obri", "BM_Torus_D1_peer"},
        {"cubic curve + 2 derivatives (nurbkit)", "BM_Curve_D2_nurbkit", "BM_Curve_D2_peer"},
        {"cubic curve + 2 derivatives (intcurve)", "BM_Curve_D2_intcurve", "BM_Curve_D2_peer"},
        {"bicubic surface + first derivatives (nurbkit)", "BM_Surface_D1_nurbkit", "BM_Surface_D1_peer"},
        {"bicubic surface + first derivatives (spline)", "BM_Surface_D1_spline", "BM_Surface_D1_peer"},
        {"torus foot, peer built per point", "BM_TorusFoot_obri", "BM_TorusFoot_peer_per_point"},
        {"torus foot, peer built once", "BM_TorusFoot_obri", "BM_TorusFoot_peer_built_once"},
        {"curve foot without a guess", "BM_CurveFoot_obri", "BM_CurveFoot_peer_per_point"},
        {"surface foot without a guess", "BM_SurfaceFoot_obri", "BM_SurfaceFoot_peer_per_point"},
        {"planes crossing", "BM_Quadrics_obri/0", "BM_Quadrics_peer/0"},
        {"planes coincident", "BM_Quadrics_obri/1", "BM_Quadrics_peer/1"},
        {"plane cutting a sphere", "BM_Quadrics_obri/2", "BM_Quadrics_peer/2"},
        {"plane touching a sphere", "BM_Quadrics_obri/3", "BM_Quadrics_peer/3"},
        {"spheres crossing", "BM_Quadrics_obri/4", "BM_Quadrics_peer/4"},
        {"spheres touching", "BM_Quadrics_obri/5", "BM_Quadrics_peer/5"},
        {"plane square to a torus axis", "BM_TorusCut_obri/0", "BM_TorusCut_peer/0"},
        {"plane with a torus axis", "BM_TorusCut_obri/1", "BM_TorusCut_peer/1"},
        {"bitangent plane of a torus (peer general)", "BM_TorusCut_obri/2", "BM_TorusCut_peer/2"},
        {"oblique plane and torus (traced)", "BM_TorusCut_obri/3", "BM_TorusCut_peer/3"},
        {"sphere on a torus axis", "BM_TorusCut_obri/4", "BM_TorusCut_peer/4"},
        {"sphere off a torus axis (traced)", "BM_TorusCut_obri/5", "BM_TorusCut_peer/5"},
        {"coaxial tori, tubes crossing", "BM_TorusPair_obri/0", "BM_TorusPair_peer/0"},
        {"coaxial tori, tubes touching", "BM_TorusPair_obri/1", "BM_TorusPair_peer/1"},
        {"general torus pair (traced)", "BM_TorusPair_obri/2", "BM_TorusPair_peer/2"},
        {"coaxial cylinder and torus", "BM_ConeTorus_obri/0", "BM_ConeTorus_peer/0"},
        {"coaxial cone and torus", "BM_ConeTorus_obri/1", "BM_ConeTorus_peer/1"},
        {"off-axis cylinder and torus (traced)", "BM_ConeTorus_obri/2", "BM_ConeTorus_peer/2"},
        {"line and plane", "BM_LineSurface_obri/0", "BM_LineSurface_peer/0"},
        {"line and cylinder", "BM_LineSurface_obri/1", "BM_LineSurface_peer/1"},
        {"line and cone", "BM_LineSurface_obri/2", "BM_LineSurface_peer/2"},
        {"line and sphere", "BM_LineSurface_obri/3", "BM_LineSurface_peer/3"},
        {"line and torus, mid-plane", "BM_LineSurface_obri/4", "BM_LineSurface_peer/4"},
        {"line and torus, axis-parallel", "BM_LineSurface_obri/5", "BM_LineSurface_peer/5"},
        {"line and torus, general", "BM_LineSurface_obri/6", "BM_LineSurface_peer/6"},
        {"line and bicubic spline", "BM_LineSurface_obri/7", "BM_LineSurface_peer/7"},
        {"save, text", "BM_Save_obri/1", "BM_Save_peer/1"},
        {"save, binary", "BM_Save_obri/0", "BM_Save_peer/0"},
        {"restore, text", "BM_Restore_obri/1", "BM_Restore_peer/1"},
        {"restore, binary", "BM_Restore_obri/0", "BM_Restore_peer/0"},
        {"facet a block", "BM_Facet_obri", "BM_Facet_peer"},
        {"facet a sphere of radius 10 at chord 0.01", "BM_FacetSphere_obri", "BM_FacetSphere_peer"},
        {"restore alone (freeing untimed), text", "BM_RestoreOnly_obri/1", "BM_RestoreOnly_peer/1"},
        {"restore alone (freeing untimed), binary", "BM_RestoreOnly_obri/0", "BM_RestoreOnly_peer/0"},
        {"faces save, text", "BM_SaveFaces_obri/1", "BM_SaveFaces_peer/1"},
        {"faces save, binary", "BM_SaveFaces_obri/0", "BM_SaveFaces_peer/0"},
        {"faces restore, text", "BM_RestoreFaces_obri/1", "BM_RestoreFaces_peer/1"},
        {"faces restore, binary", "BM_RestoreFaces_obri/0", "BM_RestoreFaces_peer/0"},
        {"block mass properties", "BM_Mass_obri/0", "BM_Mass_peer/0"},
        {"block mass properties, turned", "BM_Mass_obri/1", "BM_Mass_peer/1"},
        {"block area properties", "BM_Area_obri/0", "BM_Area_peer/0"},
        {"block area properties, turned", "BM_Area_obri/1", "BM_Area_peer/1"},
        {"block mass properties, peer's Gauss rules", "BM_Mass_obri/0", "BM_MassGauss_peer/0"},
        {"block mass, turned, peer's Gauss rules", "BM_Mass_obri/1", "BM_MassGauss_peer/1"},
        {"block area properties, peer's Gauss rules", "BM_Area_obri/0", "BM_AreaGauss_peer/0"},
        {"block area, turned, peer's Gauss rules", "BM_Area_obri/1", "BM_AreaGauss_peer/1"},
        {"cylinder mass, 1e-6", "BM_RoundMass_obri/0/0", "BM_RoundMass_peer/0/0"},
        {"cylinder mass, 1e-10", "BM_RoundMass_obri/0/1", "BM_RoundMass_peer/0/1"},
        {"frustum mass, 1e-6", "BM_RoundMass_obri/1/0", "BM_RoundMass_peer/1/0"},
        {"frustum mass, 1e-10", "BM_RoundMass_obri/1/1", "BM_RoundMass_peer/1/1"},
        {"sphere mass, 1e-6", "BM_RoundMass_obri/2/0", "BM_RoundMass_peer/2/0"},
        {"sphere mass, 1e-10", "BM_RoundMass_obri/2/1", "BM_RoundMass_peer/2/1"},
        {"torus mass, 1e-6", "BM_RoundMass_obri/3/0", "BM_RoundMass_peer/3/0"},
        {"torus mass, 1e-10", "BM_RoundMass_obri/3/1", "BM_RoundMass_peer/3/1"},
        {"cylinder area, 1e-6", "BM_RoundArea_obri/0/0", "BM_RoundArea_peer/0/0"},
        {"cylinder area, 1e-10", "BM_RoundArea_obri/0/1", "BM_RoundArea_peer/0/1"},
        {"frustum area, 1e-6", "BM_RoundArea_obri/1/0", "BM_RoundArea_peer/1/0"},
        {"frustum area, 1e-10", "BM_RoundArea_obri/1/1", "BM_RoundArea_peer/1/1"},
        {"sphere area, 1e-6", "BM_RoundArea_obri/2/0", "BM_RoundArea_peer/2/0"},
        {"sphere area, 1e-10", "BM_RoundArea_obri/2/1", "BM_RoundArea_peer/2/1"},
        {"torus area, 1e-6", "BM_RoundArea_obri/3/0", "BM_RoundArea_peer/3/0"},
        {"torus area, 1e-10", "BM_RoundArea_obri/3/1", "BM_RoundArea_peer/3/1"},
        {"ray test, block", "BM_Raytest_obri/0", "BM_Raytest_peer/0"},
        {"ray test, cylinder", "BM_Raytest_obri/1", "BM_Raytest_peer/1"},
        {"ray test, sphere", "BM_Raytest_obri/2", "BM_Raytest_peer/2"},
        {"ray test, torus", "BM_Raytest_obri/3", "BM_Raytest_peer/3"},
        {"point in body, block", "BM_PointInBody_obri/0", "BM_PointInBody_peer/0"},
        {"point in body, cylinder", "BM_PointInBody_obri/1", "BM_PointInBody_peer/1"},
        {"point in body, sphere", "BM_PointInBody_obri/2", "BM_PointInBody_peer/2"},
        {"point in body, torus", "BM_PointInBody_obri/3", "BM_PointInBody_peer/3"},
    };
    printf("\n%-48s %12s %12s %8s %10s\n", "row (fastest repetition)", "OBRI", "peer", "ratio", "CPU ratio");
    for (row const &r : rows) {
        auto a = rep.best.find(r.mine), b = rep.best.find(r.theirs);
        // A benchmark filter on the command line leaves most names without a time; such rows are
        // left out so that the table shows what ran.
        if (a == rep.best.end())
            continue;
        // The OBRI side ran and the peer's did not, either because of the filter or because the
        // peer's solids are not built. The time is still shown, with dashes for the peer and the
        // ratio.
        if (b == rep.best.end()) {
            printf("%-48s %12.4g %12s %8s\n", r.label, a->second, "-", "-");
            continue;
        }
        // The ratio is OBRI's time over the peer's, so 0.5 means that OBRI takes half as long and
        // 2 that it takes twice as long. The last column does the same with CPU time.
        printf("%-48s %12.4g %12.4g %8.3f %10.3f\n", r.label, a->second, b->second, a->second / b->second,
               rep.best_cpu.at(r.mine) / rep.best_cpu.at(r.theirs));
    }
    // OBRI's binary restore against its text restore of the same model.
    struct own {
        char const *label, *binary, *text;
    };
    // These lines reuse the columns of the table: the binary time stands under OBRI and the text
    // time under peer. A ratio below 1 means that the binary form restores faster.
    own const owns[] = {
        {"binary / text restore, blocks", "BM_Restore_obri/0", "BM_Restore_obri/1"},
        {"binary / text restore, faces", "BM_RestoreFaces_obri/0", "BM_RestoreFaces_obri/1"},
    };
    for (own const &r : owns) {
        auto a = rep.best.find(r.binary), b = rep.best.find(r.text);
        // Both formats must have run; there is no line with a dash here.
        if (a != rep.best.end() && b != rep.best.end())
            printf("%-48s %12.4g %12.4g %8.3f %10.3f\n", r.label, a->second, b->second, a->second / b->second,
                   rep.best_cpu.at(r.binary) / rep.best_cpu.at(r.text));
    }
}

}  // namespace

// The default unit is nanoseconds, and one iteration evaluates kCount points, so the figure
// divided by a thousand is the time per point.
BENCHMARK(BM_Circle_D2_obri);
BENCHMARK(BM_Circle_D2_peer);
BENCHMARK(BM_Torus_D1_obri);
BENCHMARK(BM_Torus_D1_peer);
BENCHMARK(BM_Curve_D2_nurbkit);
BENCHMARK(BM_Curve_D2_intcurve);
BENCHMARK(BM_Curve_D2_peer);
BENCHMARK(BM_Surface_D1_nurbkit);
BENCHMARK(BM_Surface_D1_spline);
BENCHMARK(BM_Surface_D1_peer);
BENCHMARK(BM_TorusFoot_obri);
BENCHMARK(BM_TorusFoot_peer_per_point);
BENCHMARK(BM_TorusFoot_peer_built_once);
BENCHMARK(BM_CurveFoot_obri);
BENCHMARK(BM_CurveFoot_peer_per_point);
BENCHMARK(BM_SurfaceFoot_obri);
BENCHMARK(BM_SurfaceFoot_peer_per_point);
// DenseRange includes both ends, so 0 to 5 covers the six quadric cases and makes the name
// suffixes /0 to /5. A new case needs a wider range in both registrations and a row in
// print_ratios; a range beyond the array would index past its end. The same holds for the other
// table-driven rows.
BENCHMARK(BM_Quadrics_obri)->DenseRange(0, 5);
BENCHMARK(BM_Quadrics_peer)->DenseRange(0, 5);
BENCHMARK(BM_TorusCut_obri)->DenseRange(0, 5);
BENCHMARK(BM_TorusCut_peer)->DenseRange(0, 5);
BENCHMARK(BM_TorusPair_obri)->DenseRange(0, 2);
BENCHMARK(BM_TorusPair_peer)->DenseRange(0, 2);
BENCHMARK(BM_ConeTorus_obri)->DenseRange(0, 2);
BENCHMARK(BM_ConeTorus_peer)->DenseRange(0, 2);
BENCHMARK(BM_LineSurface_obri)->DenseRange(0, 7);
BENCHMARK(BM_LineSurface_peer)->DenseRange(0, 7);
// Argument 1 is the text form and 0 the binary one, so text runs first. The suffixes /1 and /0 in
// the table follow from this.
BENCHMARK(BM_Save_obri)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore_obri)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Facet_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacetSphere_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreOnly_obri)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFaces_obri)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreFaces_obri)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mass_obri)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_obri)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// The product of four solids and two accuracies registers eight benchmarks, named with both
// arguments, for example BM_RoundMass_obri/3/0 for the torus at 1e-6.
BENCHMARK(BM_RoundMass_obri)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundArea_obri)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raytest_obri)->DenseRange(0, 3);
BENCHMARK(BM_PointInBody_obri)->DenseRange(0, 3);
#if PEER_TOPOLOGY
// These functions exist only when the peer's topology is compiled in, so their registration sits
// under the same condition; otherwise the file would not compile.
BENCHMARK(BM_Raytest_peer)->DenseRange(0, 3);
BENCHMARK(BM_PointInBody_peer)->DenseRange(0, 3);
BENCHMARK(BM_Mass_peer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Area_peer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundMass_peer)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundArea_peer)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MassGauss_peer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaGauss_peer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Facet_peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacetSphere_peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_peer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore_peer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreOnly_peer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFaces_peer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreFaces_peer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char **argv) {
    // The modeller comes first, then the kernel, then the intersectors, and the last two are ended
    // in reverse order. The cases build OBRI bodies and curves when a benchmark first asks for
    // them, so all of this has to be in place before run_reported.
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
    // A benchmark loop would otherwise keep every restored block in history.
    api_set_int_option("logging", 0);
    // The table is printed through a callback that receives the reporter with the fastest times
    // gathered over the run. The returned code is kept while the kernel is shut down and becomes
    // the exit status.
    int const answer = peer_rows::run_reported(argc, argv, [&](peer_rows::ratio_reporter const &rep) {
        print_ratios(rep);
    });
    terminate_intersectors();
    api_terminate_kernel();
    return answer;
}
