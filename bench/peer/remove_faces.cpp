// Face removal side by side with the peer kernel: the 10 x 10 x 10 block whose edge along z at
// x = y = 10 carries a fillet of radius 2 (or a 2 x 2 chamfer), the fillet (chamfer) face then
// removed: by api_remove_faces on the test body (built and closed in a board rolled back after
// each removal), and by the peer's defeaturing on its box rounded (chamfered) by its own makers.
// In the spline row the filleted block's side y = 10 lies on a bilinear spline defined only over
// x in [0, 8] (on both sides the same poles and knots), which the removal must carry on to x = 10.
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
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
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

void check(char const *row, char const *who, answer const &a, double relative = 1e-9) {
    if (a.faces != 6 || a.edges != 12 || a.vertices != 8)
        disagree(row, std::string(who) + " counts " + std::to_string(a.faces) + "/" + std::to_string(a.edges) +
                          "/" + std::to_string(a.vertices));
    if (!(fabs(a.volume - 1000.0) <= relative * 1000.0))
        disagree(row, std::string(who) + " volume " + std::to_string(a.volume));
}

// One removal: the body and its closed gap, in a board undone afterwards; the answer when asked.
enum class body_kind { fillet, chamfer, spline_side };

answer obri_remove(body_kind kind, bool measure) {
    answer a;
    open_bulletin_board(0);
    obri_test::lop_body b = kind == body_kind::chamfer       ? obri_test::make_chamfer_block_body(10, 10, 10, 2)
                            : kind == body_kind::spline_side ? obri_test::make_spline_side_fillet_block_body(10, 10, 10, 2)
                                                             : obri_test::make_fillet_block_body(10, 10, 10, 2);
    FACE *f = b.faces.back();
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
    BRepBuilderAPI_MakeFace maker(spline, BRepTools::OuterWire(side), true);
    TopoDS_Face made = maker.Face();
    ShapeFix_Face fix(made);
    fix.Perform();
    made = fix.Face();
    // The spline's normal, z x x, points out along +y as the plane face's does.
    made.Orientation(TopAbs_FORWARD);
    BRepTools_ReShape reshape;
    reshape.Replace(side.Oriented(TopAbs_FORWARD), side.Orientation() == TopAbs_FORWARD ? made : made.Reversed());
    return reshape.Apply(body);
}

answer peer_remove(TopoDS_Shape const &body, bool measure) {
    answer a;
    BRepAlgoAPI_Defeaturing df;
    df.SetShape(body);
    df.AddFaceToRemove(corner_face(body));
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

std::vector<peer_rows::ratio_row> const rows = {
    {"remove a fillet face, radius 2", "BM_RemoveFillet_obri", "BM_RemoveFillet_peer"},
    {"remove a chamfer face, 2 x 2", "BM_RemoveChamfer_obri", "BM_RemoveChamfer_peer"},
    {"remove a fillet beside a spline side", "BM_RemoveFilletSplineSide_obri", "BM_RemoveFilletSplineSide_peer"},
};

}  // namespace

BENCHMARK(BM_RemoveFillet_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFillet_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveChamfer_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveChamfer_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFilletSplineSide_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFilletSplineSide_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    initialize_face_removal();
    api_set_int_option("logging", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    peer_rows::ratio_reporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    peer_rows::print_ratios(rep, rows);
    int const answer = peer_rows::report_differences();
    benchmark::Shutdown();
    terminate_face_removal();
    return answer;
}
