// A constant-radius round of one block edge side by side with the peer kernel: the 10 x 10 x 10
// block's edge along z at x = y = 10 rounded with radius 1, by api_fix_blends (the block built
// and rounded in a board rolled back after each round) and by the peer's fillet maker on its box
// of the same size. Both first answer the rounded solid's volume, 1000 - (1 - pi/4) * 10 (within
// 1e-6); the table at the end gives the ratio (OBRI time / peer time) from the fastest
// repetition, in real and in CPU time.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <stdio.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// OBRI
#include "intersct/crossings.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/api/api_option.h"
#include "outside/roundkit/roundkit.h"
#include "tests/support/block_body.h"

// The peer.
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

namespace {

constexpr double pi = 3.14159265358979323846;
double const truth = 1000.0 - (1.0 - pi / 4) * 10.0;

// One round: the block and its rounded edge, in a board undone afterwards; the volume when
// asked.
double obri_round(bool measure) {
    double v = -1.0;
    open_bulletin_board(0);
    obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(10, 10, 10));
    new ATTRIB_CONST_ROUND(b.edges[11], 1.0);
    ENTITY_LIST list;
    list.add(b.edges[11]);
    if (api_fix_blends(list).ok() && measure) {
        int count = 0;
        v = body_mass_pr(b.body, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 2, 1e-9, count).volume();
    }
    close_bulletin_board(0, 1);
    return v;
}

// The box's edge along z whose both ends have x = y = 10.
TopoDS_Edge corner_edge(TopoDS_Shape const &box) {
    for (TopExp_Explorer ex(box, TopAbs_EDGE); ex.More(); ex.Next()) {
        TopoDS_Edge const e = TopoDS::Edge(ex.Current());
        bool all = true;
        for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next()) {
            gp_Pnt const p = BRep_Tool::Pnt(TopoDS::Vertex(vx.Current()));
            all = all && fabs(p.X() - 10) < 1e-9 && fabs(p.Y() - 10) < 1e-9;
        }
        if (all)
            return e;
    }
    return TopoDS_Edge();
}

double peer_round(bool measure) {
    TopoDS_Shape const box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    fillet.Add(1.0, corner_edge(box));
    fillet.Build();
    if (!measure || !fillet.IsDone())
        return -1.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(fillet.Shape(), props);
    return props.Mass();
}

void BM_RoundBlockEdge_obri(benchmark::State &state) {
    peer_rows::time_checked(state, "round block edge", "OBRI volume", obri_round, truth, 1e-6);
}

void BM_RoundBlockEdge_peer(benchmark::State &state) {
    peer_rows::time_checked(state, "round block edge", "peer volume", peer_round, truth, 1e-6);
}

std::vector<peer_rows::ratio_row> const rows = {
    {"round one block edge, radius 1", "BM_RoundBlockEdge_obri", "BM_RoundBlockEdge_peer"},
};

}  // namespace

BENCHMARK(BM_RoundBlockEdge_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundBlockEdge_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
    initialize_blending();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_rows(argc, argv, rows);
    terminate_blending();
    terminate_intersectors();
    api_terminate_kernel();
    return answer;
}
