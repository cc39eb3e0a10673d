// The planar wire offset side by side with the peer kernel: the closed rounded polygon of 50
// lines and 50 arcs (bench/rounded_polygon.h) offset outward and inward by 0.1 with round
// corners, by api_offset_planar_wire (each call in a board rolled back afterwards) and by the
// peer's offset maker on the same wire. Both first answer the length of the offset (the lines'
// lengths and the arcs at radius 0.5 +- 0.1, within 1e-6); the table at the end gives the ratio
// (OBRI time / peer time) from the fastest repetition, in real and in CPU time.

#include <benchmark/benchmark.h>

#include <math.h>

#include <string>
#include <vector>

#include "bench/peer/peer_rows.h"
#include "bench/rounded_polygon.h"
#include "bench/rounded_polygon_wire.h"

// OBRI
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/zk_husk/api/api_option.h"
#include "offset/spacer.h"

// The peer.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <GProp_GProps.hxx>
#include <GeomAbs_JoinType.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>

namespace {

using peer_rows::disagree;
using rounded_polygon::piece;

TopoDS_Wire peer_wire() {
    BRepBuilderAPI_MakeWire mw;
    for (piece const &p : rounded_polygon::pieces()) {
        if (p.arc) {
            gp_Circ const c(gp_Ax2(gp_Pnt(p.cx, p.cy, 0), gp_Dir(0, 0, 1)), rounded_polygon::radius);
            mw.Add(BRepBuilderAPI_MakeEdge(c, p.a0, p.a1).Edge());
        } else {
            mw.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(p.x0, p.y0, 0), gp_Pnt(p.x1, p.y1, 0)).Edge());
        }
    }
    return mw.Wire();
}

double peer_length(TopoDS_Shape const &s) {
    GProp_GProps props;
    BRepGProp::LinearProperties(s, props);
    return props.Mass();
}

void obri_row(benchmark::State &state, double d, char const *row) {
    open_bulletin_board(0);
    BODY *wire = rounded_polygon::wire_body();
    close_bulletin_board(1, 0);
    {
        open_bulletin_board(0);
        BODY *out = nullptr;
        outcome const o = api_offset_planar_wire(wire, d, unit_vector(0, 0, 1), out);
        double const got = o.ok() ? rounded_polygon::body_length(out) : -1;
        if (!(fabs(got - rounded_polygon::offset_length(d)) < 1e-6))
            disagree(row, "OBRI length " + std::to_string(got));
        close_bulletin_board(0, 1);
    }
    for (auto _ : state) {
        open_bulletin_board(0);
        BODY *out = nullptr;
        benchmark::DoNotOptimize(api_offset_planar_wire(wire, d, unit_vector(0, 0, 1), out));
        close_bulletin_board(0, 1);
    }
    open_bulletin_board(0);
    delete_body(wire);
    close_bulletin_board(1, 0);
}

// The peer's sign of an outward offset is found from the length it answers.
void peer_row(benchmark::State &state, double d, char const *row) {
    TopoDS_Wire const w = peer_wire();
    double const want = rounded_polygon::offset_length(d);
    double sign = 1;
    {
        BRepOffsetAPI_MakeOffset off(w, GeomAbs_Arc);
        off.Perform(d);
        double const got = off.IsDone() ? peer_length(off.Shape()) : -1;
        if (!(fabs(got - want) < 1e-6)) {
            BRepOffsetAPI_MakeOffset other(w, GeomAbs_Arc);
            other.Perform(-d);
            double const again = other.IsDone() ? peer_length(other.Shape()) : -1;
            if (fabs(again - want) < 1e-6)
                sign = -1;
            else
                disagree(row, "peer length " + std::to_string(got) + " or " + std::to_string(again));
        }
    }
    for (auto _ : state) {
        BRepOffsetAPI_MakeOffset off(w, GeomAbs_Arc);
        off.Perform(sign * d);
        benchmark::DoNotOptimize(off.Shape());
    }
}

void BM_WireOffsetOutward_obri(benchmark::State &state) { obri_row(state, 0.1, "outward by 0.1"); }
void BM_WireOffsetOutward_peer(benchmark::State &state) { peer_row(state, 0.1, "outward by 0.1"); }
void BM_WireOffsetInward_obri(benchmark::State &state) { obri_row(state, -0.1, "inward by 0.1"); }
void BM_WireOffsetInward_peer(benchmark::State &state) { peer_row(state, -0.1, "inward by 0.1"); }

std::vector<peer_rows::ratio_row> const rows = {
    {"wire offset, 100 pieces, outward 0.1", "BM_WireOffsetOutward_obri", "BM_WireOffsetOutward_peer"},
    {"wire offset, 100 pieces, inward 0.1", "BM_WireOffsetInward_obri", "BM_WireOffsetInward_peer"},
};

}  // namespace

BENCHMARK(BM_WireOffsetOutward_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WireOffsetOutward_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WireOffsetInward_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WireOffsetInward_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_offsetting();
    api_set_int_option("logging", 0);
    error_begin();
    int const answer = peer_rows::run_rows(argc, argv, rows);
    error_end();
    terminate_offsetting();
    api_terminate_kernel();
    return answer;
}
