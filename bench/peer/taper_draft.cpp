// Tapering side by side with the peer kernel: the four sides of the 4 x 3 x 2 block tapered by
// 0.1 about the plane z = 0 with the draft +z, by api_taper_faces on the test block (built and
// closed in a board rolled back after each taper) and by the peer's draft maker on its box. Both
// first answer the counts of faces, edges and vertices (6, 12, 8) and the volume of the
// prismatoid under the shrunk top, which must agree within 1e-9 relative; the table at the end
// gives the ratio (OBRI time / peer time) from the fastest repetition, in real and in CPU time.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <math.h>

#include <string>
#include <vector>

// OBRI
#include "facemover/api/local_ops_life.h"
#include "facemover/api/taper.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"
#include "tests/support/topology_compare.h"

// The peer.
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>

namespace {

using peer_rows::disagree;

double const angle = 0.1;

struct answer {
    int faces = -1, edges = -1, vertices = -1;
    double volume = -1.0;
};

// The sides lean in by 2 tan a at the top: h / 6 (A0 + 4 Am + A1).
double prismatoid() {
    double const t = 2.0 * tan(angle);
    return 2.0 / 6.0 * (12.0 + 4.0 * (4 - t) * (3 - t) + (4 - 2 * t) * (3 - 2 * t));
}

void check(char const *who, answer const &a) {
    char const *row = "taper four sides";
    if (a.faces != 6 || a.edges != 12 || a.vertices != 8)
        disagree(row, std::string(who) + " counts " + std::to_string(a.faces) + "/" + std::to_string(a.edges) + "/" +
                          std::to_string(a.vertices));
    double const v = prismatoid();
    if (!(fabs(a.volume - v) <= 1e-9 * v))
        disagree(row, std::string(who) + " volume " + std::to_string(a.volume));
}

answer obri_taper(bool measure) {
    answer a;
    open_bulletin_board(0);
    obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
    FACE *sides[4] = {b.faces[0], b.faces[1], b.faces[2], b.faces[3]};
    position const origin(0, 0, 0);
    if (api_taper_faces(4, sides, origin, unit_vector(0, 0, 1), angle, origin, origin).ok() && measure) {
        obri_test::topology_walk w(b.body);
        a.faces = w.faces;
        a.edges = w.edges;
        a.vertices = w.vertices;
        int count = 0;
        a.volume = body_mass_pr(b.body, plane(origin, unit_vector(0, 0, 1)), 2, 1e-12, count).volume();
    }
    close_bulletin_board(0, 1);
    return a;
}

answer peer_taper(TopoDS_Shape const &box, bool measure) {
    answer a;
    BRepOffsetAPI_DraftAngle draft(box);
    gp_Pln const neutral(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) {
        TopoDS_Face const f = TopoDS::Face(ex.Current());
        Handle(Geom_Plane) const pl = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(f));
        if (!pl.IsNull() && fabs(pl->Pln().Axis().Direction().Z()) < 0.5)
            draft.Add(f, gp_Dir(0, 0, 1), angle, neutral);
    }
    draft.Build();
    if (!measure || !draft.IsDone())
        return a;
    TopTools_IndexedMapOfShape faces, edges, vertices;
    TopExp::MapShapes(draft.Shape(), TopAbs_FACE, faces);
    TopExp::MapShapes(draft.Shape(), TopAbs_EDGE, edges);
    TopExp::MapShapes(draft.Shape(), TopAbs_VERTEX, vertices);
    a.faces = faces.Extent();
    a.edges = edges.Extent();
    a.vertices = vertices.Extent();
    GProp_GProps props;
    BRepGProp::VolumeProperties(draft.Shape(), props);
    a.volume = props.Mass();
    return a;
}

void BM_TaperSides_obri(benchmark::State &state) {
    check("OBRI", obri_taper(true));
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_taper(false));
}

void BM_TaperSides_peer(benchmark::State &state) {
    TopoDS_Shape const box = BRepPrimAPI_MakeBox(4.0, 3.0, 2.0).Shape();
    check("peer", peer_taper(box, true));
    for (auto _ : state)
        benchmark::DoNotOptimize(peer_taper(box, false));
}

std::vector<peer_rows::ratio_row> const rows = {
    {"taper four sides by 0.1 about z = 0", "BM_TaperSides_obri", "BM_TaperSides_peer"},
};

}  // namespace

BENCHMARK(BM_TaperSides_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaperSides_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    initialize_local_ops();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_rows(argc, argv, rows);
    terminate_local_ops();
    return answer;
}
