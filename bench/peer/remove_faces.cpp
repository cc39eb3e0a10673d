// Face removal side by side with the peer kernel: the 10 x 10 x 10 block whose edge along z at
// x = y = 10 carries a fillet of radius 2 (or a 2 x 2 chamfer), the fillet (chamfer) face then
// removed: by api_remove_faces on the test body (built and closed in a board rolled back after
// each removal), and by the peer's defeaturing on its box rounded (chamfered) by its own makers.
// In the spline row the filleted block's side y = 10 lies on a bilinear spline defined only over
// x in [0, 8] (on both sides the same poles and knots), which the removal must carry on to x = 10;
// in the curved row the prism under the parabola y = 10 + 0.02 (x - 5)^2 has its fillet with
// x = 10 removed, its top a bicubic spline defined only over x in [0, 8] (volume 10 x 305 / 3).
// Both first answer the counts of faces, edges and vertices (6, 12, 8) and the volume 1000,
// which must agree within 1e-9 relative (1e-6 in the spline row); the table at the end gives
// the ratio (OBRI time / peer time) from the fastest repetition, in real and in CPU time.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <stdio.h>

#include <cmath>
#include <string>
#include <vector>

// OBRI
#include "facedrop/facedrop.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

// The peer.
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <ShapeFix_Face.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

namespace {

using peer_rows::disagree;

struct answer {
    int faces = -1, edges = -1, vertices = -1;
    double volume = -1.0;
};

void check(char const *row, char const *who, answer const &a, double relative = 1e-9, double volume = 1000.0) {
    if (a.faces != 6 || a.edges != 12 || a.vertices != 8)
        disagree(row, std::string(who) + " counts " + std::to_string(a.faces) + "/" + std::to_string(a.edges) +
                          "/" + std::to_string(a.vertices));
    if (!(fabs(a.volume - volume) <= relative * volume))
        disagree(row, std::string(who) + " volume " + std::to_string(a.volume));
}

// One removal: the body and its closed gap, in a board undone afterwards; the answer when asked.
enum class body_kind { fillet, chamfer, spline_side, curved_top };

// The curved top's prism with its sharp edge: 10 times the area under the parabola.
double const curved_top_volume = 10 * obri_test::curved_top::area_after();

answer obri_remove(body_kind kind, bool measure) {
    answer a;
    open_bulletin_board(0);
    obri_test::lop_body b;
    switch (kind) {
    case body_kind::chamfer:
        b = obri_test::make_chamfer_block_body(10, 10, 10, 2);
        break;
    case body_kind::spline_side:
        b = obri_test::make_spline_side_fillet_block_body(10, 10, 10, 2);
        break;
    case body_kind::curved_top:
        b = obri_test::make_curved_top_fillet_body();
        break;
    default:
        b = obri_test::make_fillet_block_body(10, 10, 10, 2);
    }
    FACE *f = kind == body_kind::curved_top ? b.faces[4] : b.faces.back();
    if (api_remove_faces(1, &f, position(0, 0, 0), position(0, 0, 0)).ok() && measure) {
        obri_test::topology_walk w(b.body);
        a.faces = w.faces;
        a.edges = w.edges;
        a.vertices = w.vertices;
        int count = 0;
        a.volume = body_mass_pr(b.body, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 2, 1e-12, count).volume();
    }
    close_bulletin_board(0, 1);
    return a;
}

bool all_vertices(TopoDS_Shape const &s, bool (*test)(gp_Pnt const &)) {
    for (TopExp_Explorer vx(s, TopAbs_VERTEX); vx.More(); vx.Next())
        if (!test(BRep_Tool::Pnt(TopoDS::Vertex(vx.Current()))))
            return false;
    return true;
}

// The box's edge along z at x = y = 10, and afterwards the face that replaced it: the one face
// whose every vertex lies beyond 7.9 in both x and y.
TopoDS_Edge corner_edge(TopoDS_Shape const &box) {
    for (TopExp_Explorer ex(box, TopAbs_EDGE); ex.More(); ex.Next())
        if (all_vertices(ex.Current(),
                         [](gp_Pnt const &p) { return fabs(p.X() - 10) < 1e-9 && fabs(p.Y() - 10) < 1e-9; }))
            return TopoDS::Edge(ex.Current());
    return TopoDS_Edge();
}

TopoDS_Face corner_face(TopoDS_Shape const &s) {
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next())
        if (all_vertices(ex.Current(), [](gp_Pnt const &p) { return p.X() > 7.9 && p.Y() > 7.9; }))
            return TopoDS::Face(ex.Current());
    return TopoDS_Face();
}

TopoDS_Shape peer_body(bool chamfer) {
    TopoDS_Shape const box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    if (chamfer) {
        BRepFilletAPI_MakeChamfer maker(box);
        maker.Add(2.0, corner_edge(box));
        maker.Build();
        return maker.Shape();
    }
    BRepFilletAPI_MakeFillet maker(box);
    maker.Add(2.0, corner_edge(box));
    maker.Build();
    return maker.Shape();
}

// The body with the face put on the surface, bounded by the face's own wire. The surface's
// normal must point out as the face's does.
TopoDS_Shape on_surface(TopoDS_Shape const &body, TopoDS_Face const &side, Handle(Geom_Surface) const &s) {
    BRepBuilderAPI_MakeFace maker(s, BRepTools::OuterWire(side), true);
    TopoDS_Face made = maker.Face();
    ShapeFix_Face fix(made);
    fix.Perform();
    made = fix.Face();
    made.Orientation(TopAbs_FORWARD);
    BRepTools_ReShape reshape;
    reshape.Replace(side.Oriented(TopAbs_FORWARD), side.Orientation() == TopAbs_FORWARD ? made : made.Reversed());
    return reshape.Apply(body);
}

// The filleted box with its face on y = 10 put on the degree 1 B-spline through (0, 10, 0),
// (8, 10, 0), (0, 10, 10), (8, 10, 10): u along z over [0, 10], v along x over [0, 8].
TopoDS_Shape peer_spline_side_body() {
    TopoDS_Shape const body = peer_body(false);
    TopoDS_Face side;
    for (TopExp_Explorer ex(body, TopAbs_FACE); ex.More(); ex.Next())
        if (all_vertices(ex.Current(), [](gp_Pnt const &p) { return fabs(p.Y() - 10) < 1e-9; }))
            side = TopoDS::Face(ex.Current());
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = gp_Pnt(0, 10, 0);
    poles(1, 2) = gp_Pnt(8, 10, 0);
    poles(2, 1) = gp_Pnt(0, 10, 10);
    poles(2, 2) = gp_Pnt(8, 10, 10);
    TColStd_Array1OfReal uk(1, 2), vk(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    uk(1) = 0;
    uk(2) = 10;
    vk(1) = 0;
    vk(2) = 8;
    mults(1) = mults(2) = 2;
    Handle(Geom_BSplineSurface) const spline = new Geom_BSplineSurface(poles, uk, vk, mults, mults, 1, 1);
    return on_surface(body, side, spline);
}

// The curved top's prism, z from 0 to 10, over the profile (0, 0), (10, 0), (10, yc), the
// fillet's arc about (8, yc) to the foot, the parabola back to (0, 10.5); the parabola's face
// then put on the bicubic B-spline of the same poles and knots as OBRI's top.
TopoDS_Shape peer_curved_top_body() {
    obri_test::curved_top const t;
    double const xf = t.foot, yf = obri_test::curved_top::height(xf), yc = t.centre;
    gp_Pnt const p0(0, 0, 0), p1(10, 0, 0), p2(10, yc, 0), p3(xf, yf, 0), p4(0, 10.5, 0);
    double const a3 = atan2(yf - yc, xf - 8);
    Handle(Geom_TrimmedCurve) const arc =
        new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(8, yc, 0), gp::DZ(), gp::DX()), 2.0), 0.0, a3);
    TColgp_Array1OfPnt cp(1, 3);
    cp(1) = p3;
    cp(2) = gp_Pnt(xf / 2, yf - obri_test::curved_top::slope(xf) * xf / 2, 0);
    cp(3) = p4;
    TColStd_Array1OfReal ck(1, 2);
    TColStd_Array1OfInteger cm(1, 2);
    ck(1) = 0;
    ck(2) = 1;
    cm(1) = cm(2) = 3;
    Handle(Geom_BSplineCurve) const parabola = new Geom_BSplineCurve(cp, ck, cm, 2);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(p0, p1).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(p1, p2).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(arc).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(parabola).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(p4, p0).Edge());
    TopoDS_Shape const body =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 0, 10)).Shape();
    // The face over the parabola: the one whose every vertex lies above y = 10.
    TopoDS_Face side;
    for (TopExp_Explorer ex(body, TopAbs_FACE); ex.More(); ex.Next())
        if (all_vertices(ex.Current(), [](gp_Pnt const &p) { return p.Y() > 10.0; }))
            side = TopoDS::Face(ex.Current());
    double const q0 = obri_test::curved_top::height(0), q1 = q0 + obri_test::curved_top::slope(0) * 4;
    double const q2 = obri_test::curved_top::height(8);
    double const c[4] = {q0, (q0 + 2 * q1) / 3, (2 * q1 + q2) / 3, q2};
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            poles(i + 1, j + 1) = gp_Pnt(8.0 * j / 3, c[j], 10.0 * i / 3);
    TColStd_Array1OfReal uk(1, 2), vk(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    uk(1) = 0;
    uk(2) = 10;
    vk(1) = 0;
    vk(2) = 8;
    mults(1) = mults(2) = 4;
    Handle(Geom_BSplineSurface) const top = new Geom_BSplineSurface(poles, uk, vk, mults, mults, 3, 3);
    return on_surface(body, side, top);
}

// The fillet: the one face whose every vertex lies beyond 7.5 in x and 8 in y.
TopoDS_Face fillet_face(TopoDS_Shape const &s) {
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next())
        if (all_vertices(ex.Current(), [](gp_Pnt const &p) { return p.X() > 7.5 && p.Y() > 8.0; }))
            return TopoDS::Face(ex.Current());
    return TopoDS_Face();
}

answer peer_remove(TopoDS_Shape const &body, bool measure, bool curved = false) {
    answer a;
    BRepAlgoAPI_Defeaturing df;
    df.SetShape(body);
    df.AddFaceToRemove(curved ? fillet_face(body) : corner_face(body));
    df.SetRunParallel(false);
    df.Build();
    if (!measure || !df.IsDone())
        return a;
    TopTools_IndexedMapOfShape faces, edges, vertices;
    TopExp::MapShapes(df.Shape(), TopAbs_FACE, faces);
    TopExp::MapShapes(df.Shape(), TopAbs_EDGE, edges);
    TopExp::MapShapes(df.Shape(), TopAbs_VERTEX, vertices);
    a.faces = faces.Extent();
    a.edges = edges.Extent();
    a.vertices = vertices.Extent();
    GProp_GProps props;
    BRepGProp::VolumeProperties(df.Shape(), props);
    a.volume = props.Mass();
    return a;
}

void BM_RemoveFillet_obri(benchmark::State &state) {
    check("remove fillet", "OBRI", obri_remove(body_kind::fillet, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_remove(body_kind::fillet, false));
}

void BM_RemoveFillet_peer(benchmark::State &state) {
    TopoDS_Shape const body = peer_body(false);
    check("remove fillet", "peer", peer_remove(body, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_remove(body, false));
}

void BM_RemoveChamfer_obri(benchmark::State &state) {
    check("remove chamfer", "OBRI", obri_remove(body_kind::chamfer, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_remove(body_kind::chamfer, false));
}

void BM_RemoveChamfer_peer(benchmark::State &state) {
    TopoDS_Shape const body = peer_body(true);
    check("remove chamfer", "peer", peer_remove(body, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_remove(body, false));
}

void BM_RemoveFilletSplineSide_obri(benchmark::State &state) {
    check("remove fillet, spline side", "OBRI", obri_remove(body_kind::spline_side, true), 1e-6);
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_remove(body_kind::spline_side, false));
}

void BM_RemoveFilletSplineSide_peer(benchmark::State &state) {
    TopoDS_Shape const body = peer_spline_side_body();
    check("remove fillet, spline side", "peer", peer_remove(body, true), 1e-6);
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_remove(body, false));
}

void BM_RemoveFilletCurvedTop_obri(benchmark::State &state) {
    check("remove fillet, curved top", "OBRI", obri_remove(body_kind::curved_top, true), 1e-6, curved_top_volume);
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_remove(body_kind::curved_top, false));
}

void BM_RemoveFilletCurvedTop_peer(benchmark::State &state) {
    TopoDS_Shape const body = peer_curved_top_body();
    check("remove fillet, curved top", "peer", peer_remove(body, true, true), 1e-6, curved_top_volume);
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_remove(body, false, true));
}

std::vector<peer_rows::ratio_row> const rows = {
    {"remove a fillet face, radius 2", "BM_RemoveFillet_obri", "BM_RemoveFillet_peer"},
    {"remove a chamfer face, 2 x 2", "BM_RemoveChamfer_obri", "BM_RemoveChamfer_peer"},
    {"remove a fillet beside a spline side", "BM_RemoveFilletSplineSide_obri", "BM_RemoveFilletSplineSide_peer"},
    {"remove a fillet under a curved spline top", "BM_RemoveFilletCurvedTop_obri", "BM_RemoveFilletCurvedTop_peer"},
};

}  // namespace

BENCHMARK(BM_RemoveFillet_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFillet_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveChamfer_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveChamfer_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFilletSplineSide_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFilletSplineSide_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFilletCurvedTop_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFilletCurvedTop_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    initialize_face_removal();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_rows(argc, argv, rows);
    terminate_face_removal();
    return answer;
}
