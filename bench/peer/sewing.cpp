// The peer's side of the stitching row: two unit squares, each a planar face of its own edges,
// sewn into one shell (BRepBuilderAPI_Sewing), to set beside boolkit_bench's
// BM_stitch_two_squares.

#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

namespace {

TopoDS_Face square_face(double x0) {
    BRepBuilderAPI_MakePolygon poly(gp_Pnt(x0, 0, 0), gp_Pnt(x0 + 1, 0, 0), gp_Pnt(x0 + 1, 1, 0), gp_Pnt(x0, 1, 0),
                                    Standard_True);
    return BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face();
}

void BM_peer_sew_two_squares(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        TopoDS_Face const a = square_face(0), b = square_face(1);
        state.ResumeTiming();
        BRepBuilderAPI_Sewing sew(1e-6);
        sew.Add(a);
        sew.Add(b);
        sew.Perform();
        TopoDS_Shape const s = sew.SewedShape();
        benchmark::DoNotOptimize(s.IsNull());
    }
}
BENCHMARK(BM_peer_sew_two_squares);

}  // namespace

BENCHMARK_MAIN();
