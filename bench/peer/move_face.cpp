// A face moved along its normal side by side with the peer kernel: the 4 x 3 x 2 block's top
// face moved by 1 along +z, by api_move_faces on the test body (built in a board rolled back
// after each move) and by the peer's offset maker on its box with an offset of 1 on the top
// face and 0 on every other. The maker takes the zero global offset with the intersection join
// and no intersection pass; with the arc join and the pass on it threw "not done". Both first
// answer the volume 36, which must agree within 1e-9 relative; the table at the end gives the
// ratio (OBRI time / peer time) from the fastest repetition, in real and in CPU time.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <stdio.h>

#include <cmath>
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

// The peer.
#include <BRepGProp.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Standard_Failure.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

namespace {

double obri_move(bool measure) {
    double v = -1.0;
    open_bulletin_board(0);
    obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
    FACE *top = b.faces[5];
    if (api_move_faces(1, &top, translate_transf(vector(0, 0, 1)), position(0, 0, 0), position(0, 0, 0)).ok() &&
        measure) {
        int count = 0;
        v = body_mass_pr(b.body, plane(position(0, 0, 0), unit_vector(0, 0, 1)), 2, 1e-12, count).volume();
    }
    close_bulletin_board(0, 1);
    return v;
}

// The box's face whose every vertex lies at z = 2.
TopoDS_Face top_face(TopoDS_Shape const &box) {
    for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) {
        bool all = true;
        for (TopExp_Explorer vx(ex.Current(), TopAbs_VERTEX); vx.More(); vx.Next())
            all = all && std::fabs(BRep_Tool::Pnt(TopoDS::Vertex(vx.Current())).Z() - 2) < 1e-9;
        if (all)
            return TopoDS::Face(ex.Current());
    }
    return TopoDS_Face();
}

double peer_move(TopoDS_Shape const &box, TopoDS_Face const &top, bool measure) {
    BRepOffset_MakeOffset mo;
    try {
        mo.Initialize(box, 0.0, 1e-7, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Intersection);
        mo.SetOffsetOnFace(top, 1.0);
        mo.MakeOffsetShape();
    } catch (Standard_Failure const &f) {
        if (measure)
            fprintf(stderr, "peer: %s\n", f.GetMessageString());
        return -1.0;
    }
    if (!mo.IsDone()) {
        if (measure)
            fprintf(stderr, "peer: not done, error %d\n", static_cast<int>(mo.Error()));
        return -1.0;
    }
    if (!measure)
        return 0.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(mo.Shape(), props);
    return props.Mass();
}

void check(char const *who, double v) {
    if (!(std::fabs(v - 36.0) <= 36e-9))
        peer_rows::disagree("move a face", std::string(who) + " volume " + std::to_string(v));
}

void BM_MoveTopFace_obri(benchmark::State &state) {
    check("OBRI", obri_move(true));
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_move(false));
}

void BM_MoveTopFace_peer(benchmark::State &state) {
    TopoDS_Shape const box = BRepPrimAPI_MakeBox(4.0, 3.0, 2.0).Shape();
    TopoDS_Face const top = top_face(box);
    check("peer", peer_move(box, top, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_move(box, top, false));
}

}  // namespace

BENCHMARK(BM_MoveTopFace_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveTopFace_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    initialize_local_ops();
    api_set_int_option("logging", 0);
    int const answer =
        peer_rows::run_rows(argc, argv, {{"move a block's top face by 1", "BM_MoveTopFace_obri", "BM_MoveTopFace_peer"}});
    terminate_local_ops();
    return answer;
}
