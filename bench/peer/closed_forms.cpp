// The closed-form intersections and ray tests side by side with Open CASCADE Technology, in one
// run on the same inputs. Each intersection row has three sides: OBRI through its public
// dispatch, the peer as its users call it (GeomAPI_IntCS for a line and a surface, GeomInt_IntSS
// for two surfaces) and the peer's bare closed form (IntAna_IntConicQuad, IntAna_IntLinTorus,
// IntAna_QuadQuadGeo), its object and quadric prepared outside the loop. Ray tests of a block,
// a cylinder, a sphere, a torus and a prism of 100 faces, 10,000 seeded rays each, against
// IntCurvesFace_ShapeIntersector. Every row first checks that the sides give the same points
// (within 1e-9, relative to the size of the point, or the fit tolerance where OBRI's answer is
// an approximated curve), then times them. The table gives, for each row, the peer's time
// divided by OBRI's (above 1: OBRI is faster), from the fastest of the repetitions.

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/peer/peer_points.h"
#include "bench/peer/peer_rows.h"
#include "intersct/crossings.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomInt_IntSS.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_IntLinTorus.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <IntAna_Quadric.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Precision.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

namespace {

// Besides ray angles, this gives the 45 degree half-angle of the cones as kTwoPi / 8 and the
// corner angles of both prisms, so the two sides share one value of the constant.
constexpr double kTwoPi = 6.2831853071796;
// Relative for points far from the origin. The fitted parabola is the exception and gets 1e-6 in
// BM_Surfaces_obri. The ray checks in shots use the same figure on hit distances.
constexpr double kSame = 1e-9;  // the largest relative gap between the sides' points

using peer_rows::disagree;
using peer_points::free_chain;
using peer_points::obri_shot;
using peer_points::peer_pnt;
using peer_points::rel_gap;

gp_Dir peer_dir(vector const &v) { return gp_Dir(v.x(), v.y(), v.z()); }
gp_Ax3 peer_axes(position const &p, vector const &z) { return gp_Ax3(peer_pnt(p), peer_dir(z)); }

void check_gap(char const *row, char const *what, double gap, double tol) {
    // Written as a negated <= so that a NaN gap is reported as well; gap > tol would be false for
    // NaN and let the row pass.
    if (!(gap <= tol))
        disagree(row, std::string(what) + ": relative gap " + std::to_string(gap));
}

// ---------------------------------------------------------------- lines and surfaces

enum class target { plane, cylinder, cone, sphere, torus };

// One row of the line table. dir need not be of unit length: line_pair normalises it for both
// sides, so the bounds of -10 and 10 are true distances from root.
struct line_case {
    char const *row;
    target kind;
    position root;
    vector dir;
};

// OBRI's lines carry bounds t in [-10, 10] (the clean-up is timed too) and cross each surface
// within them; the peer's are unbounded. The cone's line meets only the nappe that OBRI's cone
// has.
line_case const line_cases[] = {
    {"line, plane", target::plane, position(0.3, 0.2, -5), vector(0.1, 0.2, 1)},
    {"line, cylinder", target::cylinder, position(-5, 0.3, 0.1), vector(1, 0.05, 0.1)},
    {"line, cone", target::cone, position(-5, 0.2, 2), vector(1, 0.02, 0)},
    {"line, sphere", target::sphere, position(-5, 0.3, 0.2), vector(1, 0.01, 0.02)},
    {"line, torus (general)", target::torus, position(-6, 0.5, -1), vector(1, 0, 0.2)},
    {"line, torus (in a mid-plane parallel)", target::torus, position(-5, 0.5, 0.2), vector(1, 0, 0)},
    {"line, torus (axis parallel)", target::torus, position(3.4, 0.2, -5), vector(0, 0, 1)},
};

// One row's geometry, built once for both sides and then only read by the timed loops. Member
// order matters: members are initialised in the order declared, and a and b are evaluated from
// line, so line must stay ahead of them. c refers to the entry in line_cases, which outlives the
// pair.
struct line_pair {
    line_case const &c;
    straight line;
    position a, b;
    std::unique_ptr<surface> sf;
    gp_Lin pl;
    IntAna_Quadric quadric;
    gp_Torus ptorus;
    Handle(Geom_Line) gline;
    Handle(Geom_Surface) gsurf;
    explicit line_pair(line_case const &lc)
        : c(lc), line(lc.root, normalise(lc.dir)), a(line.eval_position(-10.0)), b(line.eval_position(10.0)),
          pl(peer_pnt(lc.root), peer_dir(normalise(lc.dir))) {
        gp_Ax3 const z(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
        unit_vector const zax(0, 0, 1);
        // The sine and the cosine of 45 degrees alike. The cone has radius 1 at z = 1 and a slope
        // of 1, so its radius equals z and its apex is the origin; the peer gets the same cone as
        // an angle of kTwoPi / 8 with reference radius 1.
        double const h = std::sqrt(0.5);
        switch (c.kind) {
        case target::plane:
            sf.reset(new plane(position(0, 0, 0), zax));
            quadric = IntAna_Quadric(gp_Pln(z));
            gsurf = new Geom_Plane(gp_Pln(z));
            break;
        // A cylinder here is a cone with half-angle sine 0 and cosine 1 over a circular base, the
        // base being an ellipse of ratio 1.
        case target::cylinder:
            sf.reset(new cone(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), 0.0, 1.0));
            quadric = IntAna_Quadric(gp_Cylinder(z, 1.0));
            gsurf = new Geom_CylindricalSurface(gp_Cylinder(z, 1.0));
            break;
        case target::cone:
            sf.reset(new cone(ellipse(position(0, 0, 1), zax, vector(1, 0, 0), 1.0), h, h));
            quadric = IntAna_Quadric(gp_Cone(gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), kTwoPi / 8, 1.0));
            gsurf = new Geom_ConicalSurface(gp_Cone(gp_Ax3(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), kTwoPi / 8, 1.0));
            break;
        case target::sphere:
            sf.reset(new sphere(position(0, 0, 0), 1.0));
            quadric = IntAna_Quadric(gp_Sphere(z, 1.0));
            gsurf = new Geom_SphericalSurface(gp_Sphere(z, 1.0));
            break;
        // A torus is a surface of degree four, which IntAna_Quadric can't hold, so quadric stays
        // as constructed and ptorus is set instead. Code that uses either one must first branch on
        // c.kind. For the axis parallel row, x = 3.4 and y = 0.2 lie about 3.406 from the axis, so
        // z is about 0.914 either way and t is about 4.086 and 5.914.
        case target::torus:
            sf.reset(new torus(position(0, 0, 0), zax, 3.0, 1.0));
            ptorus = gp_Torus(z, 3.0, 1.0);
            gsurf = new Geom_ToroidalSurface(ptorus);
            break;
        }
        gline = new Geom_Line(pl);
    }
    // Returns a linked list that the caller must release with free_chain. The bounds are built in
    // each call, so their cost counts in the timings; they take the end points by address from
    // this object.
    curve_surf_int *obri() const {
        curve_bounds bounds(&a, -10.0, &b, 10.0);
        return int_cur_sur(line, *sf, bounds);
    }
    // The peer's closed form for the checks, run from scratch. Its results are numbered from 1, as
    // in the rest of the peer's interface.
    std::vector<gp_Pnt> peer_bare() const {
        std::vector<gp_Pnt> out;
        if (c.kind == target::torus) {
            IntAna_IntLinTorus t(pl, ptorus);
            for (int i = 1; t.IsDone() && i <= t.NbPoints(); ++i)
                out.push_back(t.Value(i));
        } else {
            IntAna_IntConicQuad q(pl, quadric);
            // The order of the tests matters: NbPoints has a meaning only once the calculation is
            // done and the line is neither parallel to the quadric nor inside it, and && stops
            // before the call otherwise.
            for (int i = 1; q.IsDone() && !q.IsParallel() && !q.IsInQuadric() && i <= q.NbPoints(); ++i)
                out.push_back(q.Point(i));
        }
        return out;
    }
    // The peer's general call for the checks. Both it and peer_bare return plain point lists, so
    // compare can treat them alike.
    std::vector<gp_Pnt> peer_user() const {
        std::vector<gp_Pnt> out;
        GeomAPI_IntCS x(gline, gsurf);
        for (int i = 1; x.IsDone() && i <= x.NbPoints(); ++i)
            out.push_back(x.Point(i));
        return out;
    }
    // Matches without regard to order: the counts must be equal, then each OBRI point is paired
    // with the nearest peer point and the worst of these gaps is judged. Two empty lists agree,
    // with a gap of 0.
    void compare(char const *side, std::vector<gp_Pnt> const &theirs) const {
        std::vector<position> mine;
        curve_surf_int *r = obri();
        for (curve_surf_int *x = r; x; x = x->next)
            mine.push_back(x->point);
        // The points have been copied into mine by now, so the list can go before the comparison
        // and isn't held on the early return.
        free_chain(r);
        if (mine.size() != theirs.size()) {
            disagree(c.row, std::string(side) + ": " + std::to_string(mine.size()) + " and " +
                                std::to_string(theirs.size()) + " points");
            return;
        }
        double worst = 0.0;
        for (position const &p : mine) {
            // Larger than any gap that can count as agreement, so a point with no partner can't
            // pass.
            double best = 1e300;
            for (gp_Pnt const &q : theirs)
                best = std::min(best, rel_gap(p, q));
            worst = std::max(worst, best);
        }
        check_gap(c.row, side, worst, kSame);
    }
};

// The checks run before the loop over state, where the timing starts, so they cost nothing in the
// figures. The library may enter this function several times while it settles on an iteration
// count, and the checks then run again each time. Releasing the list is part of the timed work,
// because each caller has to do it.
void BM_Line_obri(benchmark::State &state) {
    line_pair const pair(line_cases[state.range(0)]);
    pair.compare("bare closed form", pair.peer_bare());
    pair.compare("general call", pair.peer_user());
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        curve_surf_int *r = pair.obri();
        benchmark::DoNotOptimize(r);
        free_chain(r);
    }
}

void BM_Line_bare(benchmark::State &state) {
    line_pair const pair(line_cases[state.range(0)]);
    state.SetLabel(pair.c.row);
    // The choice between torus and quadric is made once, outside the loops, so it isn't timed. The
    // solver object is also made once and reused through Perform.
    if (pair.c.kind == target::torus) {
        IntAna_IntLinTorus t;
        for (auto _ : state) {
            t.Perform(pair.pl, pair.ptorus);
            // Each point is read out, as a user would do, and handed to DoNotOptimize so that the
            // compiler can't drop the work.
            for (int i = 1; i <= t.NbPoints(); ++i)
                benchmark::DoNotOptimize(t.Value(i));
        }
    } else {
        IntAna_IntConicQuad q;
        for (auto _ : state) {
            q.Perform(pair.pl, pair.quadric);
            // The checks for a parallel or contained line made in peer_bare aren't needed here:
            // none of the plane, cylinder, cone and sphere rows has such a line.
            for (int i = 1; i <= q.NbPoints(); ++i)
                benchmark::DoNotOptimize(q.Point(i));
        }
    }
}

void BM_Line_user(benchmark::State &state) {
    line_pair const pair(line_cases[state.range(0)]);
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        // The constructor does the intersection, so a new object is needed in each iteration and
        // its set-up is part of the time.
        GeomAPI_IntCS x(pair.gline, pair.gsurf);
        for (int i = 1; i <= x.NbPoints(); ++i)
            benchmark::DoNotOptimize(x.Point(i));
    }
}

// ---------------------------------------------------------------- two surfaces

enum class pair_kind {
    plane_sphere, plane_cylinder, plane_cone, plane_torus, sphere_sphere, coaxial_cylinders,
    parallel_cylinders, coaxial_cone_sphere
};

// One row of the surface table. fitted chooses the tolerance in BM_Surfaces_obri: 1e-6 when set,
// kSame otherwise.
struct surf_case {
    char const *row;
    pair_kind kind;
    bool fitted;  // OBRI's answer is an approximated curve
};

surf_case const surf_cases[] = {
    {"plane, sphere", pair_kind::plane_sphere, false},
    {"plane, cylinder", pair_kind::plane_cylinder, false},
    {"plane, cone (parabola)", pair_kind::plane_cone, true},
    {"plane, torus (square to its axis)", pair_kind::plane_torus, false},
    {"sphere, sphere", pair_kind::sphere_sphere, false},
    {"coaxial cylinders", pair_kind::coaxial_cylinders, false},
    {"parallel cylinders", pair_kind::parallel_cylinders, false},
    {"coaxial cone, sphere", pair_kind::coaxial_cone_sphere, false},
};

// The geometry of both sides: what OBRI intersects, what the peer's general call takes, and its
// closed form's arguments; the region is the box the answers are compared in.
struct surf_pair {
    surf_case const &c;
    // a and b are OBRI's surfaces; ga and gb are the same two for the general call. The gp members
    // below are filled only as far as the row's kind uses them, so bare must pick its arguments by
    // kind.
    std::unique_ptr<surface> a, b;
    Handle(Geom_Surface) ga, gb;
    gp_Pln ppl;
    gp_Sphere psa, psb;
    gp_Cylinder pca, pcb;
    gp_Cone pcone;
    gp_Torus ptor;
    box region{position(-10, -10, -10), position(10, 10, 10)};
    explicit surf_pair(surf_case const &sc) : c(sc) {
        unit_vector const zax(0, 0, 1);
        double const h = std::sqrt(0.5);
        switch (c.kind) {
        // The plane passes 0.5 / sqrt(1.04), about 0.490, from the centre of the sphere of radius
        // 2, so the answer is a circle of radius about 1.939.
        case pair_kind::plane_sphere:
            set_plane(position(0, 0, 0.5), vector(0.2, 0, 1));
            set_sphere_b(position(0, 0, 0), 2.0);
            break;
        // The tilted plane cuts an ellipse with half-axes 1 and sqrt(1.05), about 1.025.
        case pair_kind::plane_cylinder:
            set_plane(position(0, 0, 0.5), vector(0.2, 0.1, 1));
            b.reset(new cone(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), 0.0, 1.0));
            pcb = gp_Cylinder(peer_axes(position(0, 0, 0), zax), 1.0);
            gb = new Geom_CylindricalSurface(pcb);
            break;
        // The plane is z = x - 0.5. Its normal (1, 0, -1) is square to the generator direction (1,
        // 0, 1), which makes the section a parabola, and an unbounded one.
        case pair_kind::plane_cone:
            // Parallel to a generator of the cone r = 1 + z.
            set_plane(position(0.5, 0, 0), vector(1, 0, -1));
            b.reset(new cone(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), h, h));
            pcone = gp_Cone(peer_axes(position(0, 0, 0), zax), kTwoPi / 8, 1.0);
            gb = new Geom_ConicalSurface(pcone);
            break;
        // At z = 0.5 the tube is cut sqrt(0.75), about 0.866, either side of its centre circle,
        // which gives two circles of radius about 2.134 and 3.866.
        case pair_kind::plane_torus:
            set_plane(position(0, 0, 0.5), vector(0, 0, 1));
            b.reset(new torus(position(0, 0, 0), zax, 3.0, 1.0));
            ptor = gp_Torus(peer_axes(position(0, 0, 0), zax), 3.0, 1.0);
            gb = new Geom_ToroidalSurface(ptor);
            break;
        // The centres are sqrt(2.5), about 1.581, apart. That lies between the difference of the
        // radii, 1, and their sum, 3, so the spheres cross in one circle.
        case pair_kind::sphere_sphere:
            a.reset(new sphere(position(0, 0, 0), 2.0));
            psa = gp_Sphere(peer_axes(position(0, 0, 0), zax), 2.0);
            ga = new Geom_SphericalSurface(psa);
            set_sphere_b(position(1.5, 0.5, 0), 1.0);
            break;
        case pair_kind::coaxial_cylinders:
        case pair_kind::parallel_cylinders: {
            a.reset(new cone(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), 0.0, 1.0));
            pca = gp_Cylinder(peer_axes(position(0, 0, 0), zax), 1.0);
            ga = new Geom_CylindricalSurface(pca);
            // Both cylinders have radius 1. With o at (0, 0, 2) the axes are the same line and the
            // surfaces coincide, although the base circles differ. With o at (1.2, 0.4, 2) the
            // axes are about 1.265 apart, less than 2, so the answer is two straight lines.
            position const o = c.kind == pair_kind::coaxial_cylinders ? position(0, 0, 2) : position(1.2, 0.4, 2);
            b.reset(new cone(ellipse(o, zax, vector(1, 0, 0), 1.0), 0.0, 1.0));
            pcb = gp_Cylinder(peer_axes(o, zax), 1.0);
            gb = new Geom_CylindricalSurface(pcb);
            break;
        }
        // Putting r = 1 + z into the sphere gives 2z^2 - 4z + 1 = 0, so the circles lie at z of
        // about 0.293 and 1.707. The sphere reaches down only to z = 0, and the other nappe starts
        // below z = -1.
        case pair_kind::coaxial_cone_sphere:
            // The sphere meets the cone r = 1 + z in two circles and keeps off its other nappe.
            a.reset(new cone(ellipse(position(0, 0, 0), zax, vector(1, 0, 0), 1.0), h, h));
            pcone = gp_Cone(peer_axes(position(0, 0, 0), zax), kTwoPi / 8, 1.0);
            ga = new Geom_ConicalSurface(pcone);
            set_sphere_b(position(0, 0, 3), 3.0);
            break;
        }
    }
    // Fills all three forms of the first surface from one point and one normal, so they can't
    // drift apart. n may have any length but zero.
    void set_plane(position const &p, vector const &n) {
        a.reset(new plane(p, normalise(n)));
        ppl = gp_Pln(peer_pnt(p), peer_dir(normalise(n)));
        ga = new Geom_Plane(ppl);
    }
    // Fills all three forms of the second surface. A sphere that comes first, as in the row of two
    // spheres, is set by hand in the constructor.
    void set_sphere_b(position const &p, double r) {
        b.reset(new sphere(p, r));
        psb = gp_Sphere(peer_axes(p, vector(0, 0, 1)), r);
        gb = new Geom_SphericalSurface(psb);
    }
    surf_surf_int *obri() const {
        // Only the parabola's row passes the region; the others pass NULL_REF. The lines of the
        // parallel cylinders are unbounded too, which is why compare has to handle ranges that
        // aren't finite.
        box const &in = c.kind == pair_kind::plane_cone ? region : NULL_REF;
        return int_surf_surf(*a, nullptr, NULL_REF, *b, nullptr, NULL_REF, in);
    }
    // Runs the closed form that fits the row and leaves the answer in q, which callers reuse. The
    // switch is inside the timed loop of BM_Surfaces_bare, so its small cost counts for the peer.
    void bare(IntAna_QuadQuadGeo &q) const {
        double const tol = Precision::Confusion(), tolang = Precision::Angular();
        switch (c.kind) {
        case pair_kind::plane_sphere: q.Perform(ppl, psb); break;
        case pair_kind::plane_cylinder: q.Perform(ppl, pcb, tolang, tol); break;
        case pair_kind::plane_cone: q.Perform(ppl, pcone, tolang, tol); break;
        case pair_kind::plane_torus: q.Perform(ppl, ptor, tol); break;
        case pair_kind::sphere_sphere: q.Perform(psa, psb, tol); break;
        case pair_kind::coaxial_cylinders:
        case pair_kind::parallel_cylinders: q.Perform(pca, pcb, tol); break;
        // The sphere goes first because the overload takes a sphere and then a cone, although the
        // cone is surface a of this row. The intersection is the same either way round.
        case pair_kind::coaxial_cone_sphere: q.Perform(psb, pcone, tol); break;
        }
    }
};

// What a side answers: curves (to be sampled), isolated points, or coincidence.
struct answer {
    std::vector<Handle(Geom_Curve)> curves;
    std::vector<gp_Pnt> points;
    bool same = false;
};

answer bare_answer(IntAna_QuadQuadGeo const &q) {
    answer out;
    // An unfinished calculation gives an empty answer with same left false, which compare reports
    // as a different kind of answer when OBRI finds something.
    if (!q.IsDone())
        return out;
    for (int i = 1; i <= q.NbSolutions(); ++i) {
        switch (q.TypeInter()) {
        case IntAna_Point: out.points.push_back(q.Point(i)); break;
        case IntAna_Line: out.curves.push_back(new Geom_Line(q.Line(i))); break;
        case IntAna_Circle: out.curves.push_back(new Geom_Circle(q.Circle(i))); break;
        case IntAna_Ellipse: out.curves.push_back(new Geom_Ellipse(q.Ellipse(i))); break;
        case IntAna_Parabola: out.curves.push_back(new Geom_Parabola(q.Parabola(i))); break;
        case IntAna_Hyperbola: out.curves.push_back(new Geom_Hyperbola(q.Hyperbola(i))); break;
        default: break;
        }
    }
    // Coincidence is a type of answer and not one of the numbered solutions, so it is read apart
    // from the loop.
    out.same = q.TypeInter() == IntAna_Same;
    return out;
}

answer user_answer(GeomInt_IntSS const &q) {
    answer out;
    if (!q.IsDone())
        return out;
    for (int i = 1; i <= q.NbLines(); ++i)
        out.curves.push_back(q.Line(i));
    for (int i = 1; i <= q.NbPoints(); ++i)
        out.points.push_back(q.Point(i));
    // The general call answers coincident surfaces with nothing.
    out.same = q.NbLines() == 0 && q.NbPoints() == 0;
    return out;
}

// Points along a peer curve, within [-20, 20] of its parameter where it is unbounded, kept to
// the region.
std::vector<gp_Pnt> samples(Handle(Geom_Curve) const &cu, box const &region) {
    // Circles and ellipses keep their full turn of 0 to 2 pi. Lines and parabolas have end
    // parameters so large that 200 even steps would nearly all miss the region, hence the cut to
    // 20 either way.
    double lo = std::max(cu->FirstParameter(), -20.0), hi = std::min(cu->LastParameter(), 20.0);
    std::vector<gp_Pnt> out;
    // Both ends are included, which makes 201 points; on a circle they are about 0.031 radians
    // apart.
    for (int k = 0; k <= 200; ++k) {
        gp_Pnt const p = cu->Value(lo + (hi - lo) * k / 200.0);
        if (region >> position(p.X(), p.Y(), p.Z()))
            out.push_back(p);
    }
    return out;
}

// The sides agree when every point of each side's curves lies on the other's, and their isolated
// points and coincidences are the same.
void compare(surf_pair const &pair, char const *side, answer const &theirs, double tol) {
    char const *row = pair.c.row;
    surf_surf_int *r = pair.obri();
    // These pointers belong to the list r, so r must live until the last of them has been
    // evaluated; that is why it is released at the very end.
    std::vector<curve const *> mine;
    std::vector<interval> ranges;
    std::vector<position> points;
    bool same = false;
    for (surf_surf_int *x = r; x; x = x->next) {
        // An entry with a curve is a branch, one with only a start terminator is an isolated
        // point, and one with neither stands for coincident surfaces. A branch with a terminator
        // covers start_param to end_param; without one it takes the curve's whole range.
        if (x->int_curve) {
            mine.push_back(x->int_curve);
            ranges.push_back(x->start_term || x->end_term ? interval(x->start_param, x->end_param)
                                                          : x->int_curve->param_range());
        } else if (x->start_term) {
            points.push_back(x->start_term->point);
        } else {
            same = true;
        }
    }
    // Isolated points must match in number, but for curves it is enough that both sides have some
    // or both have none, since one side may split into pieces what the other gives whole. The two
    // sampling passes below then compare the shapes.
    if (same != theirs.same || points.size() != theirs.points.size() || mine.empty() != theirs.curves.empty())
        disagree(row, std::string(side) + ": different kinds of answer");
    double worst = 0.0;
    for (position const &p : points) {
        double best = 1e300;
        for (gp_Pnt const &q : theirs.points)
            best = std::min(best, rel_gap(p, q));
        worst = std::max(worst, best);
    }
    // First direction: each sample of the peer's curves is dropped onto OBRI's curves and the
    // nearest foot counts. This pass works on the curves themselves, not on the ranges; those are
    // used in the second pass.
    for (Handle(Geom_Curve) const &cu : theirs.curves)
        for (gp_Pnt const &q : samples(cu, pair.region)) {
            double best = 1e300;
            position const P(q.X(), q.Y(), q.Z());
            for (curve const *m : mine) {
                position foot;
                unit_vector tan;
                vector curv;
                m->point_perp(P, foot, tan, curv);
                best = std::min(best, rel_gap(foot, q));
            }
            worst = std::max(worst, best);
        }
    // Second direction: samples of OBRI's curves against the peer's. Both passes are needed,
    // because a curve that only one side found would go unnoticed if the samples came from the
    // other side alone.
    for (size_t i = 0; i < mine.size(); ++i) {
        interval range = ranges[i];
        // The straight lines of the parallel cylinders come here; interpolating over an endless
        // range gives no usable points.
        if (!range.finite())
            range = interval(-20.0, 20.0);
        for (int k = 0; k <= 200; ++k) {
            position const p = mine[i]->eval_position(range.interpolate(k / 200.0));
            // The peer's samples are held to the same region, so neither side is judged on points
            // outside it.
            if (!(pair.region >> p))
                continue;
            double best = 1e300;
            for (Handle(Geom_Curve) const &cu : theirs.curves) {
                // Wider than the 20 used for sampling: the two sides may count the parameter of a
                // line from different points, and the trimmed curve must still contain the foot of
                // each tested point.
                double lo = std::max(cu->FirstParameter(), -50.0), hi = std::min(cu->LastParameter(), 50.0);
                GeomAPI_ProjectPointOnCurve proj(peer_pnt(p), new Geom_TrimmedCurve(cu, lo, hi));
                // The projection looks for perpendicular feet and may find none on a trimmed
                // curve. NearestPoint has no answer then, so such a curve is passed over and best
                // keeps its value.
                if (proj.NbPoints() > 0)
                    best = std::min(best, rel_gap(p, proj.NearestPoint()));
            }
            worst = std::max(worst, best);
        }
    }
    check_gap(row, side, worst, tol);
    free_chain(r);
}

void BM_Surfaces_obri(benchmark::State &state) {
    surf_pair const pair(surf_cases[state.range(0)]);
    // An approximated curve can't be expected to meet 1e-9, so the fitted row is held to 1e-6.
    double const tol = pair.c.fitted ? 1e-6 : kSame;
    IntAna_QuadQuadGeo q;
    // The checks call the same bare function as the timed loop in BM_Surfaces_bare, so what is
    // timed is what was compared.
    pair.bare(q);
    compare(pair, "bare closed form", bare_answer(q), tol);
    compare(pair, "general call", user_answer(GeomInt_IntSS(pair.ga, pair.gb, 1e-7)), tol);
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        surf_surf_int *r = pair.obri();
        benchmark::DoNotOptimize(r);
        free_chain(r);
    }
}

void BM_Surfaces_bare(benchmark::State &state) {
    surf_pair const pair(surf_cases[state.range(0)]);
    state.SetLabel(pair.c.row);
    IntAna_QuadQuadGeo q;
    for (auto _ : state) {
        pair.bare(q);
        benchmark::DoNotOptimize(q.NbSolutions());
        // The solutions are read out one by one, since making the line or conic from the solver's
        // stored figures is part of getting the answer.
        for (int i = 1; i <= q.NbSolutions(); ++i) {
            switch (q.TypeInter()) {
            case IntAna_Point: benchmark::DoNotOptimize(q.Point(i)); break;
            case IntAna_Line: benchmark::DoNotOptimize(q.Line(i)); break;
            case IntAna_Circle: benchmark::DoNotOptimize(q.Circle(i)); break;
            case IntAna_Ellipse: benchmark::DoNotOptimize(q.Ellipse(i)); break;
            case IntAna_Parabola: benchmark::DoNotOptimize(q.Parabola(i)); break;
            case IntAna_Hyperbola: benchmark::DoNotOptimize(q.Hyperbola(i)); break;
            default: break;
            }
        }
    }
}

void BM_Surfaces_user(benchmark::State &state) {
    surf_pair const pair(surf_cases[state.range(0)]);
    state.SetLabel(pair.c.row);
    for (auto _ : state) {
        // The constructor does all the work, with the same 1e-7 tolerance as in the check of
        // BM_Surfaces_obri; reading the number of lines only keeps the result alive.
        GeomInt_IntSS q(pair.ga, pair.gb, 1e-7);
        benchmark::DoNotOptimize(q.NbLines());
    }
}

// ---------------------------------------------------------------- ray tests

// A right prism on a regular polygon of n sides about the z axis, corner radius r, from z = 0 to
// h: n side faces and two ends, each loop anticlockwise seen from outside. The corners sit half a
// step off the x axis, so that the x axis meets two side faces square on.
BODY *make_prism_body(int n, double r, double h) {
    // Entry k of lo and pl is the bottom corner k, and entry k of hi and ph is the corner straight
    // above it. n must be at least 3.
    std::vector<VERTEX *> lo((size_t)n), hi((size_t)n);
    std::vector<position> pl((size_t)n), ph((size_t)n);
    for (int k = 0; k < n; ++k) {
        double const t = kTwoPi * (k + 0.5) / n;
        pl[(size_t)k] = position(r * std::cos(t), r * std::sin(t), 0.0);
        ph[(size_t)k] = position(r * std::cos(t), r * std::sin(t), h);
        lo[(size_t)k] = new VERTEX(new APOINT(pl[(size_t)k]));
        hi[(size_t)k] = new VERTEX(new APOINT(ph[(size_t)k]));
    }
    // The line starts at pa and points to pb with unit length, so its direction agrees with the
    // edge from a to b. The two positions must differ, or there is no direction to normalise.
    auto edge = [](VERTEX *a, VERTEX *b, position const &pa, position const &pb) {
        return new EDGE(a, b, new STRAIGHT(pa, normalise(pb - pa)), 0);
    };
    // bottom[i] and top[i] run from corner i to corner i + 1, the last one wrapping to corner 0,
    // and up[i] rises at corner i. Each edge is shared by two faces, which use it in opposite
    // senses: 0 along the edge, 1 against it.
    std::vector<EDGE *> bottom((size_t)n), top((size_t)n), up((size_t)n);
    for (int k = 0; k < n; ++k) {
        size_t const i = (size_t)k, j = (size_t)((k + 1) % n);
        bottom[i] = edge(lo[i], lo[j], pl[i], pl[j]);
        top[i] = edge(hi[i], hi[j], ph[i], ph[j]);
        up[i] = edge(lo[i], hi[i], pl[i], ph[i]);
    }
    // A loop from edges and their senses in order.
    auto loop = [](std::vector<std::pair<EDGE *, int>> const &ring) {
        COEDGE *first = nullptr, *last = nullptr;
        for (size_t k = 0; k < ring.size(); ++k) {
            // Each coedge is given the one before it, and the last is also given the first, which
            // closes the ring. The ring needs at least two edges, because first is still null
            // while the first coedge is being made.
            last = new COEDGE(ring[k].first, ring[k].second, last, k + 1 == ring.size() ? first : nullptr);
            if (k == 0)
                first = last;
        }
        return new LOOP(first, nullptr);
    };
    FACE *faces = nullptr;
    {
        std::vector<std::pair<EDGE *, int>> ring;
        // The end at z = 0 is seen from below, so its edges are taken in falling order and against
        // their direction; the top uses rising order and sense 0.
        for (int k = n - 1; k >= 0; --k)
            ring.push_back({bottom[(size_t)k], 1});
        faces = new FACE(loop(ring), faces, new PLANE(position(0, 0, 0), unit_vector(0, 0, -1)), 0);
    }
    {
        std::vector<std::pair<EDGE *, int>> ring;
        for (int k = 0; k < n; ++k)
            ring.push_back({top[(size_t)k], 0});
        faces = new FACE(loop(ring), faces, new PLANE(position(0, 0, h), unit_vector(0, 0, 1)), 0);
    }
    // Each new face takes the list so far as its successor, so counting down leaves side 0 at the
    // head, followed by the other sides in order, the top and the bottom.
    for (int k = n - 1; k >= 0; --k) {
        size_t const i = (size_t)k, j = (size_t)((k + 1) % n);
        // Side k lies between the corners at k + 0.5 and k + 1.5 steps, so its outward normal is
        // at k + 1 steps. With n = 98, side 97 faces along +x and side 48 along -x, which the
        // closed-form ray relies on; an odd n would put an edge on one side.
        double const t = kTwoPi * (k + 1) / n;
        // Seen from outside: along the bottom, up at the next corner, back along the top and down
        // at this corner.
        std::vector<std::pair<EDGE *, int>> ring = {{bottom[i], 0}, {up[j], 0}, {top[i], 1}, {up[i], 1}};
        faces = new FACE(loop(ring), faces, new PLANE(pl[i], unit_vector(std::cos(t), std::sin(t), 0)), 0);
    }
    return new BODY(new LUMP(new SHELL(faces, nullptr, nullptr), nullptr));
}

// The same corners as make_prism_body, half a step off the x axis, swept from z = 0 to h. The two
// must stay in step, or the ray checks in shots fail.
TopoDS_Shape peer_prism(int n, double r, double h) {
    BRepBuilderAPI_MakePolygon poly;
    for (int k = 0; k < n; ++k) {
        double const t = kTwoPi * (k + 0.5) / n;
        poly.Add(gp_Pnt(r * std::cos(t), r * std::sin(t), 0.0));
    }
    poly.Close();
    BRepBuilderAPI_MakeFace face(poly.Wire(), true);
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, h)).Shape();
}

// One body in both systems with its rays. roots[i] and dirs[i] belong together, and both ray
// benchmarks walk them in the same order. The peer's intersector is loaded once and then reused,
// so loading isn't timed.
struct shot_case {
    BODY *obri = nullptr;
    TopoDS_Shape peer;
    std::unique_ptr<IntCurvesFace_ShapeIntersector> peer_x;
    std::vector<position> roots;
    std::vector<unit_vector> dirs;
};

// The peer's hits in order, those within 1e-6 of another (one crossing reported by each face of
// an edge) counted once.
std::vector<double> peer_shot(IntCurvesFace_ShapeIntersector &x, position const &root, unit_vector const &dir) {
    // The direction has unit length, so WParameter is the distance from root and compares directly
    // with OBRI's hits.
    x.Perform(gp_Lin(peer_pnt(root), gp_Dir(dir.x(), dir.y(), dir.z())), -1e-3, 1e100);
    std::vector<double> t;
    for (int i = 1; i <= x.NbPnt(); ++i)
        t.push_back(x.WParameter(i));
    // Sorting has to come first, because unique merges only neighbours. Hits at 4, 6 and
    // 6.0000000001 come out as 4 and 6.
    std::sort(t.begin(), t.end());
    t.erase(std::unique(t.begin(), t.end(), [](double a, double b) { return std::fabs(a - b) < 1e-6; }), t.end());
    return t;
}

// The order is shared with cases and truths in shots and with the benchmark argument. The prism's
// 100 faces are 98 sides and two ends.
char const *const shot_rows[] = {"ray test, block", "ray test, cylinder", "ray test, sphere", "ray test, torus",
                                 "ray test, prism of 100 faces"};

// The sides agree on the closed-form ray and on the first 500 seeded rays whose hits all pass
// through the inside of faces (at an edge, a vertex or a grazing contact the two report
// differently by design: OBRI one hit on the edge, the peer one on each face).
shot_case &shots(int which) {
    static shot_case cases[5];
    // The first call builds and checks all five shapes, whichever one is asked for; later calls
    // only look up. Both ray benchmarks call this before their timed loop.
    static bool made = false;
    if (made)
        return cases[which];
    made = true;
    // The distance from the axis to a side face of the prism, cos(pi / 98) or about 0.99949, so
    // the ray from x = -5 should hit at about 4.00051 and 5.99949.
    double const apothem = 1.0 * std::cos(kTwoPi / 2 / 98);
    API_BEGIN
        cases[0].obri = obri_test::make_block_body(position(-1, -1, -1), position(1, 1, 1)).body;
        cases[1].obri = obri_test::make_cylinder_body(1, 2).body;
        cases[2].obri = obri_test::make_sphere_body(1).body;
        cases[3].obri = obri_test::make_torus_body(2, 0.5).body;
        cases[4].obri = make_prism_body(98, 1.0, 2.0);
    API_END
    if (!result.ok())
        disagree("ray tests", "OBRI could not build the bodies");
    cases[0].peer = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 2, 2, 2).Shape();
    cases[1].peer = BRepPrimAPI_MakeCylinder(1, 2).Shape();
    cases[2].peer = BRepPrimAPI_MakeSphere(1).Shape();
    cases[3].peer = BRepPrimAPI_MakeTorus(2, 0.5).Shape();
    cases[4].peer = peer_prism(98, 1.0, 2.0);
    // Hits worked out by hand for a ray along +x. The torus with radii 2 and 0.5 crosses the x
    // axis at -2.5, -1.5, 1.5 and 2.5, hence 2.5, 3.5, 6.5 and 7.5 from x = -5. The cylinder and
    // the prism stand on z = 0 with height 2, so their rays run at z = 1, halfway up, and not
    // along the bottom face.
    struct truth {
        position root;
        std::vector<double> want;
    } const truths[5] = {{position(-5, 0, 0), {4, 6}},
                         {position(-5, 0, 1), {4, 6}},
                         {position(-5, 0, 0), {4, 6}},
                         {position(-5, 0, 0), {2.5, 3.5, 6.5, 7.5}},
                         {position(-5, 0, 1), {5 - apothem, 5 + apothem}}};
    // The fixed seed makes runs of one build repeatable. One generator serves the five shapes in
    // turn, so drawing more or fewer numbers for one shape changes the rays of those after it.
    std::mt19937 gen(20261230);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 5; ++k) {
        shot_case &c = cases[k];
        c.peer_x = std::make_unique<IntCurvesFace_ShapeIntersector>();
        c.peer_x->Load(c.peer, 1e-3);
        std::vector<double> const mine = obri_shot(c.obri, truths[k].root, x_axis);
        std::vector<double> const theirs = peer_shot(*c.peer_x, truths[k].root, x_axis);
        for (auto const *got : {&mine, &theirs}) {
            // The counts are compared first; ok then stops the loop from reading past the end of
            // want.
            bool ok = got->size() == truths[k].want.size();
            for (size_t i = 0; ok && i < got->size(); ++i)
                ok = std::fabs((*got)[i] - truths[k].want[i]) < kSame;
            if (!ok)
                disagree(shot_rows[k], got == &mine ? "OBRI misses the closed-form hits"
                                                    : "the peer misses the closed-form hits");
        }
        box const b = get_body_box(c.obri);
        for (int i = 0; i < 10000; ++i) {
            // The ray is aimed at a random point of the body's box, so many rays strike the body,
            // while some pass through the box and miss.
            position const p(b.low().x() + u(gen) * (b.high().x() - b.low().x()),
                             b.low().y() + u(gen) * (b.high().y() - b.low().y()),
                             b.low().z() + u(gen) * (b.high().z() - b.low().z()));
            // Drawing z evenly from -1 to 1 and the angle evenly around the axis spreads
            // directions evenly over the sphere. s is the length left for x and y: z = 0.6 gives s
            // = 0.8.
            double const z = 2.0 * u(gen) - 1.0, phi = kTwoPi * u(gen), s = std::sqrt(1.0 - z * z);
            unit_vector const d(s * std::cos(phi), s * std::sin(phi), z);
            // Backing off by 10 puts the start outside the body with all of it ahead. The widest
            // shape, the torus, spans 5 by 5 by 1, a diagonal of about 7.1.
            c.roots.push_back(p - 10.0 * d);
            c.dirs.push_back(d);
        }
        int differ = 0, compared = 0;
        for (size_t i = 0; i < 500; ++i) {
            bool clear = false;
            // clear tells whether this ray's hits can be compared; the others are skipped before
            // the peer is asked.
            std::vector<double> const a = obri_shot(c.obri, c.roots[i], c.dirs[i], &clear);
            if (!clear)
                continue;
            std::vector<double> const p = peer_shot(*c.peer_x, c.roots[i], c.dirs[i]);
            bool ok = a.size() == p.size();
            // The allowance is absolute up to a distance of 1 and relative beyond it: a hit at 10
            // may differ by 1e-8.
            for (size_t j = 0; ok && j < a.size(); ++j)
                ok = std::fabs(a[j] - p[j]) < kSame * std::max(1.0, std::fabs(p[j]));
            differ += !ok;
            ++compared;
        }
        // At least 400 of the 500 rays must really have been compared, so the row can't pass just
        // because nearly all were skipped.
        if (differ > 0 || compared < 400)
            disagree(shot_rows[k], std::to_string(differ) + " of " + std::to_string(compared) + " seeded rays differ");
    }
    return cases[which];
}

void BM_Raytest_obri(benchmark::State &state) {
    shot_case &c = shots((int)state.range(0));
    state.SetLabel(shot_rows[state.range(0)]);
    size_t i = 0;
    double hits = 0, rays = 0;
    for (auto _ : state) {
        // The ray object is built inside the loop and counts in OBRI's time, as the gp_Lin does in
        // the peer's.
        ray r(c.roots[i], c.dirs[i], 1e-3, 0);
        API_NOP_BEGIN
            hit *h = raytest_body(r, c.obri);
            hits += enquire_hit_list(h);
            // The hits are counted before the list is deleted, and the deletion is timed, since
            // each ray makes a new list.
            delete_hit_list(h);
        API_NOP_END
        rays += 1;
        // Goes back to the first ray after the last, so the number of iterations needn't match the
        // 10,000 rays.
        i = i + 1 == c.roots.size() ? 0 : i + 1;
    }
    // Mean hits per ray, as a plausibility figure beside the time; the max avoids dividing by zero
    // when no ray was shot.
    state.counters["hits"] = hits / std::max(rays, 1.0);
}

void BM_Raytest_peer(benchmark::State &state) {
    shot_case &c = shots((int)state.range(0));
    state.SetLabel(shot_rows[state.range(0)]);
    size_t i = 0;
    double hits = 0, rays = 0;
    for (auto _ : state) {
        position const &p = c.roots[i];
        unit_vector const &d = c.dirs[i];
        c.peer_x->Perform(gp_Lin(peer_pnt(p), gp_Dir(d.x(), d.y(), d.z())), -1e-3, 1e100);
        // The raw count, without the merging done in peer_shot, so a crossing reported by two
        // faces counts twice here. The mean can therefore differ a little from OBRI's.
        hits += c.peer_x->NbPnt();
        rays += 1;
        i = i + 1 == c.roots.size() ? 0 : i + 1;
    }
    state.counters["hits"] = hits / std::max(rays, 1.0);
}

// ---------------------------------------------------------------- the table

// Times are CPU times (on a loaded machine the real time also counts the waits for a processor).
void print_table(peer_rows::ratio_reporter const &rep) {
    // The fastest CPU time under a benchmark's name, or -1 when it has no entry, for instance
    // because a filter left it out.
    auto const best = [&](std::string const &name) {
        auto it = rep.best_cpu.find(name);
        return it == rep.best_cpu.end() ? -1.0 : it->second;
    };
    // Peer over OBRI: 50 ns against 20 ns gives 2.5. A missing time on either side gives 0 instead
    // of a false ratio.
    auto const speed = [](double peer, double mine) { return peer > 0 && mine > 0 ? peer / mine : 0.0; };
    printf("\nThe peer's time / OBRI's (fastest repetition, CPU ns)\n");
    printf("%-40s %10s %10s %10s %8s %8s\n", "row", "OBRI", "bare", "general", "bare", "general");
    auto line = [&](char const *row, std::string const &mine, std::string const &bare, std::string const &user) {
        double const m = best(mine), b = bare.empty() ? -1.0 : best(bare), u = best(user);
        // Without OBRI's time there is nothing to compare with, so the row is left out. A missing
        // bare time prints as dashes, which is the normal case for ray tests, as they have no bare
        // form.
        if (m < 0)
            return;
        if (b < 0)
            printf("%-40s %10.1f %10s %10.1f %8s %8.2f\n", row, m, "-", u, "-", speed(u, m));
        else
            printf("%-40s %10.1f %10.1f %10.1f %8.2f %8.2f\n", row, m, b, u, speed(b, m), speed(u, m));
    };
    for (size_t i = 0; i < sizeof line_cases / sizeof line_cases[0]; ++i) {
        // Google Benchmark names a run after its function, a slash and its argument, such as
        // BM_Line_obri/3. Renaming a benchmark function means changing the string here as well, or
        // its row disappears from the table.
        std::string const k = "/" + std::to_string(i);
        line(line_cases[i].row, "BM_Line_obri" + k, "BM_Line_bare" + k, "BM_Line_user" + k);
    }
    for (size_t i = 0; i < sizeof surf_cases / sizeof surf_cases[0]; ++i) {
        std::string const k = "/" + std::to_string(i);
        line(surf_cases[i].row, "BM_Surfaces_obri" + k, "BM_Surfaces_bare" + k, "BM_Surfaces_user" + k);
    }
    for (size_t i = 0; i < 5; ++i) {
        std::string const k = "/" + std::to_string(i);
        line(shot_rows[i], "BM_Raytest_obri" + k, "", "BM_Raytest_peer" + k);
    }
}

}  // namespace

// Both ends of DenseRange are included and the argument indexes the tables without a check, so the
// upper limits must be one less than the number of rows: 7 line cases, 8 surface cases and 5
// shapes. A new row needs its limit raised on each of its benchmarks.
BENCHMARK(BM_Line_obri)->DenseRange(0, 6);
BENCHMARK(BM_Line_bare)->DenseRange(0, 6);
BENCHMARK(BM_Line_user)->DenseRange(0, 6);
BENCHMARK(BM_Surfaces_obri)->DenseRange(0, 7);
BENCHMARK(BM_Surfaces_bare)->DenseRange(0, 7);
BENCHMARK(BM_Surfaces_user)->DenseRange(0, 7);
BENCHMARK(BM_Raytest_obri)->DenseRange(0, 4);
BENCHMARK(BM_Raytest_peer)->DenseRange(0, 4);

int main(int argc, char **argv) {
    // The modeller must be running before the kernel and the intersectors are set up, and all of
    // it before the benchmarks build any geometry. Shutting down goes in the opposite order.
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
    api_set_int_option("logging", 0);
    // The result is kept and not returned at once, so that the intersectors and the kernel are
    // shut down first. The table is printed from the callback, which receives the reporter with
    // the collected times.
    int const answer = peer_rows::run_reported(argc, argv, [&](peer_rows::ratio_reporter const &rep) {
        print_table(rep);
    });
    terminate_intersectors();
    api_terminate_kernel();
    return answer;
}
