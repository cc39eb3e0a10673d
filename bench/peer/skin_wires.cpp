// Skinning side by side with the peer kernel: five closed sections of four arcs each (every arc
// in a plane of its own), skinned by zk_skin_wires without simplification (sections and sheet
// in a board rolled back after each round) and by the peer's section skinner, solid and ruled
// both off, on arcs through the same three points. Both first answer the sheet's area, which
// must agree within 2 % (the two skin rules differ between the sections); the table at the
// end gives the ratio (OBRI time / peer time) from the fastest repetition.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"
#include "bench/skin_wires_sections.h"

#include <stdio.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/kernapi/api/modeller.h"
#include "kernel/zk_husk/api/api_option.h"

// The peer.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>

namespace {

using peer_rows::disagree;

gp_Pnt pnt(position const &p) { return gp_Pnt(p.x(), p.y(), p.z()); }

TopoDS_Wire peer_section(int i) {
    BRepBuilderAPI_MakeWire w;
    for (int k = 0; k < skin_sections::arcs; ++k) {
        GC_MakeArcOfCircle arc(pnt(skin_sections::corner(i, k)), pnt(skin_sections::halfway(i, k)),
                               pnt(skin_sections::corner(i, (k + 1) % skin_sections::arcs)));
        w.Add(BRepBuilderAPI_MakeEdge(arc.Value()));
    }
    return w.Wire();
}

double peer_round(bool measure) {
    BRepOffsetAPI_ThruSections skin(Standard_False, Standard_False);
    for (int i = 0; i < skin_sections::sections; ++i)
        skin.AddWire(peer_section(i));
    skin.Build();
    if (!measure)
        return 0.0;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(skin.Shape(), props);
    return props.Mass();
}

double obri_area = 0.0, peer_area = 0.0;

void BM_SkinArcSections_obri(benchmark::State &state) {
    obri_area = skin_sections::obri_round(true);
    if (!(obri_area > 0.0))
        disagree("skin of arc sections", "OBRI failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(skin_sections::obri_round(false));
}

void BM_SkinArcSections_peer(benchmark::State &state) {
    peer_area = peer_round(true);
    if (!(fabs(obri_area - peer_area) < 0.02 * peer_area))
        disagree("skin of arc sections", "areas " + std::to_string(obri_area) + " and " + std::to_string(peer_area));
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_round(false));
}

std::vector<peer_rows::ratio_row> const rows = {
    {"skin, 5 sections of 4 arcs", "BM_SkinArcSections_obri", "BM_SkinArcSections_peer"},
};

}  // namespace

BENCHMARK(BM_SkinArcSections_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinArcSections_peer)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_skinning();
    api_set_int_option("logging", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    peer_rows::ratio_reporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    peer_rows::print_ratios(rep, rows);
    int const answer = peer_rows::report_differences();
    benchmark::Shutdown();
    terminate_skinning();
    api_terminate_kernel();
    return answer;
}
