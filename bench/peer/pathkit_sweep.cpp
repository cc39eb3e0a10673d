// The rigid sweep side by side with the peer kernel: the line (0, 0, 0)-(0, 0, 1) swept along
// the quarter circle of radius 2 about (-2, 0, 0) in z = 0 from the origin, by
// api_rsw_wire_path (two wire bodies made and the sheet built, in a board rolled back after
// each round) and by the peer's pipe maker of the same profile edge along the same arc. Both
// first answer the sheet's area (pi, within 1e-6); the table at the end gives the ratio
// (OBRI time / peer time) from the fastest repetition, in real and in CPU time.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <stdio.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// OBRI
#include "intersct/crossings.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/zk_husk/api/api_option.h"
#include "kernel/kernutil/list/entity_list.h"
#include "outside/pathkit/pathkit.h"

// The peer.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <GeomFill_Trihedron.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

namespace {

constexpr double pi = 3.14159265358979323846;

BODY *wire_body(curve const &c, double t0, double t1, int reversed) {
    VERTEX *a = new VERTEX(new APOINT(c.eval_position(t0)));
    VERTEX *b = new VERTEX(new APOINT(c.eval_position(t1)));
    EDGE *e = new EDGE(a, b, make_curve(c), 0);
    e->set_param_range(interval(t0, t1));
    COEDGE *k = new COEDGE(e, reversed, nullptr, nullptr);
    k->set_next(k);
    k->set_previous(k);
    WIRE *w = new WIRE(k, nullptr);
    k->set_wire(w);
    return new BODY(w);
}

// One round: the two bodies and the sheet, in a board undone afterwards; the area when asked.
double obri_round(bool measure) {
    straight const shape(position(0, 0, 1), unit_vector(0, 0, -1), 1.0);
    ellipse const path(position(-2, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    double area = -1.0;
    open_bulletin_board(0);
    BODY *s = wire_body(shape, 0, 1, 1), *p = wire_body(path, 0, pi / 2, 0);
    if (api_rsw_wire_path(s, p->wire()->coedge()).ok() && measure) {
        double achieved = 0.0;
        area = face_area_prop(s->lump()->shell()->face_list(), 1e-8, achieved).area();
    }
    close_bulletin_board(0, 1);
    return area;
}

double peer_round(bool measure) {
    gp_Circ const circ(gp_Ax2(gp_Pnt(-2, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 2.0);
    TopoDS_Wire const spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circ, 0.0, pi / 2));
    TopoDS_Edge const profile = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 1));
    BRepOffsetAPI_MakePipe pipe(spine, profile);
    pipe.Build();
    if (!measure)
        return 0.0;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(pipe.Shape(), props);
    return props.Mass();
}

// The same line swept turning with the path (api_sw_chain_wire; the peer's pipe in its
// corrected-Frenet mode): the line stays upright, so the area is again pi.
double obri_turned_round(bool measure) {
    straight const shape(position(0, 0, 1), unit_vector(0, 0, -1), 1.0);
    ellipse const path(position(-2, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
    double area = -1.0;
    open_bulletin_board(0);
    BODY *s = wire_body(shape, 0, 1, 1), *p = wire_body(path, 0, pi / 2, 0);
    ENTITY_LIST list;
    list.add(s->wire()->coedge());
    if (api_sw_chain_wire(list, p, 0.0, 0).ok() && measure) {
        double achieved = 0.0;
        area = face_area_prop(s->lump()->shell()->face_list(), 1e-8, achieved).area();
    }
    close_bulletin_board(0, 1);
    return area;
}

double peer_turned_round(bool measure) {
    gp_Circ const circ(gp_Ax2(gp_Pnt(-2, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 2.0);
    TopoDS_Wire const spine = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circ, 0.0, pi / 2));
    TopoDS_Edge const profile = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 1));
    BRepOffsetAPI_MakePipe pipe(spine, profile, GeomFill_IsCorrectedFrenet);
    pipe.Build();
    if (!measure)
        return 0.0;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(pipe.Shape(), props);
    return props.Mass();
}

void BM_TurnedLineAlongArc_obri(benchmark::State &state) {
    peer_rows::time_checked(state, "turned line along arc", "OBRI area", obri_turned_round, pi, 1e-6);
}

void BM_TurnedLineAlongArc_peer(benchmark::State &state) {
    peer_rows::time_checked(state, "turned line along arc", "peer area", peer_turned_round, pi, 1e-6);
}

void BM_LineAlongArc_obri(benchmark::State &state) {
    peer_rows::time_checked(state, "line along arc", "OBRI area", obri_round, pi, 1e-6);
}

void BM_LineAlongArc_peer(benchmark::State &state) {
    peer_rows::time_checked(state, "line along arc", "peer area", peer_round, pi, 1e-6);
}

std::vector<peer_rows::ratio_row> const rows = {
    {"rigid sweep, line along quarter arc", "BM_LineAlongArc_obri", "BM_LineAlongArc_peer"},
    {"turned sweep, line along quarter arc", "BM_TurnedLineAlongArc_obri", "BM_TurnedLineAlongArc_peer"},
};

}  // namespace

BENCHMARK(BM_LineAlongArc_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineAlongArc_peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedLineAlongArc_obri)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnedLineAlongArc_peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_intersectors();
    initialize_sweeping();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_rows(argc, argv, rows);
    terminate_sweeping();
    terminate_intersectors();
    api_terminate_kernel();
    return answer;
}
