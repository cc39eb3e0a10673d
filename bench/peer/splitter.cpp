// The peer's side of the imprint row: a 10-unit box split by the plane x = 5
// (BRepAlgoAPI_Splitter), to set beside boolkit_bench's BM_imprint_line_on_block_top. The
// peer splits the whole solid, so the row compares orders of magnitude, not like for like.

#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

namespace {

void BM_peer_split_box_by_plane(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        TopoDS_Shape const box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
        TopoDS_Shape const cut = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(5, 0, 0), gp_Dir(1, 0, 0)), -1, 11, -1, 11).Shape();
        state.ResumeTiming();
        BRepAlgoAPI_Splitter split;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(box);
        tools.Append(cut);
        split.SetArguments(arguments);
        split.SetTools(tools);
        split.Build();
        benchmark::DoNotOptimize(split.Shape().IsNull());
    }
}
BENCHMARK(BM_peer_split_box_by_plane);

}  // namespace

BENCHMARK_MAIN();
