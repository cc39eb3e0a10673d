// Offsetting a whole body side by side with the peer kernel: the 4 x 3 x 2 block grown and
// shrunk by 0.5, and the block whose edge along z at x = 4, y = 3 carries a fillet of radius 1
// grown by 0.5 (the fillet becomes radius 1.5 about the same axis): by api_offset_body on the
// test body (built in a board rolled back after each offset), and by the peer's offset maker
// joining by intersection, so that the block's edges stay sharp. Both first answer the volume
// of the closed form (60, 6 and 3 (20 - 2.25 (1 - pi / 4))), which must agree within 1e-9
// relative; the table at the end gives the ratio (OBRI time / peer time) from the fastest
// repetition, in real and in CPU time.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <math.h>

#include <string>
#include <vector>

// OBRI
#include "facemover/facemover.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"

// The peer.
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

namespace {

using peer_rows::disagree;

double const fillet_volume = 3.0 * (20.0 - 2.25 * (1.0 - 3.1415926535898 / 4.0));

void check(char const *row, char const *who, double volume, double want) {
    if (!(fabs(volume - want) <= 1e-9 * want))
        disagree(row, std::string(who) + " volume " + std::to_string(volume));
}

// One offset in a board undone afterwards; the volume when asked, else -1.
double obri_offset(bool filleted, double d, bool measure) {
    double v = -1.0;
    open_bulletin_board(0);
    BODY *b = filleted ? obri_test::make_fillet_block_body(4, 3, 2, 1).body
                       : obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
    if (api_offset_body(b, d, position(0, 0, 0), position(0, 0, 0)).ok() && measure) {
        int count = 0;
        v = body_mass_pr(b, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 2, 1e-12, count).volume();
    }
    close_bulletin_board(0, 1);
    return v;
}

TopoDS_Shape peer_body(bool filleted) {
    TopoDS_Shape const box = BRepPrimAPI_MakeBox(4.0, 3.0, 2.0).Shape();
    if (!filleted)
        return box;
    BRepFilletAPI_MakeFillet maker(box);
    for (TopExp_Explorer ex(box, TopAbs_EDGE); ex.More(); ex.Next()) {
        bool corner = true;
        for (TopExp_Explorer vx(ex.Current(), TopAbs_VERTEX); vx.More(); vx.Next()) {
            gp_Pnt const p = BRep_Tool::Pnt(TopoDS::Vertex(vx.Current()));
            corner = corner && fabs(p.X() - 4) < 1e-9 && fabs(p.Y() - 3) < 1e-9;
        }
        if (corner)
            maker.Add(1.0, TopoDS::Edge(ex.Current()));
    }
    maker.Build();
    return maker.Shape();
}

double peer_offset(TopoDS_Shape const &body, double d, bool measure) {
    BRepOffsetAPI_MakeOffsetShape maker;
    maker.PerformByJoin(body, d, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Intersection);
    if (!measure || !maker.IsDone())
        return -1.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(maker.Shape(), props);
    return props.Mass();
}

struct row_data {
    char const *row;
    bool filleted;
    double d, volume;
};
row_data const grown{"block grown by 0.5", false, 0.5, 60.0};
row_data const shrunk{"block shrunk by 0.5", false, -0.5, 6.0};
row_data const fillet{"filleted block grown by 0.5", true, 0.5, fillet_volume};

void obri_rounds(benchmark::State &state, row_data const &r) {
    check(r.row, "OBRI", obri_offset(r.filleted, r.d, true), r.volume);
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_offset(r.filleted, r.d, false));
}

void peer_rounds(benchmark::State &state, row_data const &r) {
    TopoDS_Shape const body = peer_body(r.filleted);
    check(r.row, "peer", peer_offset(body, r.d, true), r.volume);
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_offset(body, r.d, false));
}

void BM_BlockGrown_obri(benchmark::State &state) { obri_rounds(state, grown); }
void BM_BlockGrown_peer(benchmark::State &state) { peer_rounds(state, grown); }
void BM_BlockShrunk_obri(benchmark::State &state) { obri_rounds(state, shrunk); }
void BM_BlockShrunk_peer(benchmark::State &state) { peer_rounds(state, shrunk); }
void BM_FilletGrown_obri(benchmark::State &state) { obri_rounds(state, fillet); }
void BM_FilletGrown_peer(benchmark::State &state) { peer_rounds(state, fillet); }

std::vector<peer_rows::ratio_row> const rows = {
    {grown.row, "BM_BlockGrown_obri", "BM_BlockGrown_peer"},
    {shrunk.row, "BM_BlockShrunk_obri", "BM_BlockShrunk_peer"},
    {fillet.row, "BM_FilletGrown_obri", "BM_FilletGrown_peer"},
};

}  // namespace

BENCHMARK(BM_BlockGrown_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockGrown_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockShrunk_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockShrunk_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilletGrown_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilletGrown_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    initialize_local_ops();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_rows(argc, argv, rows);
    terminate_local_ops();
    return answer;
}
