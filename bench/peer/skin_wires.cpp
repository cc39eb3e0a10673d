// Skinning side by side with the peer kernel: five closed sections of four arcs each (every arc
// in a plane of its own), skinned by zk_skin_wires without simplification (sections and sheet
// in a board rolled back after each round) and by the peer's section skinner, solid and ruled
// both off, on arcs through the same three points. Both first answer the sheet's area, which
// must agree within 2 % (the two skin rules differ between the sections); the table at the
// end gives the ratio (OBRI time / peer time) from the fastest repetition.
// Beside them: a loft between the coedges of two planar faces, each bounded by four arcs, by
// zk_loft_coedges without take-off (the peer's section skinner through the faces' boundary
// wires is the same sheet: the areas agree within 1e-3) and with the faces' planes as take-off
// surfaces (no peer equivalent); and the 5 x 5 net of bench/net_wires_grid.h (the peer has no
// surface through a net of curves: OBRI alone).

#include <benchmark/benchmark.h>

#include "bench/net_wires_grid.h"
#include "bench/peer/peer_rows.h"
#include "bench/skin_wires_sections.h"

#include <stdio.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/loop.h"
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

// The loft's faces: the circle of radius r about (x, 0, z) in the plane z, as four quarter arcs
// from (x + r, 0, z) anticlockwise.
position loft_point(double r, double x, double z, double quarter) {
    return position(x + r * cos(quarter * skin_sections::pi / 2), r * sin(quarter * skin_sections::pi / 2), z);
}
double const loft_r[2] = {2.0, 1.2}, loft_x[2] = {0.0, 0.3}, loft_z[2] = {0.0, 3.0};

// Face i's body and its four coedges in loop order.
BODY *loft_face(int i, COEDGE *coedges[4]) {
    double const r = loft_r[i], x = loft_x[i], z = loft_z[i];
    VERTEX *v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = new VERTEX(new APOINT(loft_point(r, x, z, k)));
    COEDGE *first = nullptr, *last = nullptr;
    for (int k = 0; k < 4; ++k) {
        auto *e = new EDGE(v[k], v[(k + 1) % 4],
                           new ELLIPSE(position(x, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
        e->set_param_range(interval(k * skin_sections::pi / 2, (k + 1) * skin_sections::pi / 2));
        v[k]->add_edge(e);
        last = new COEDGE(e, 0, last, k == 3 ? first : nullptr);
        if (k == 0)
            first = last;
        coedges[k] = last;
    }
    auto *f = new FACE(new LOOP(first, nullptr), nullptr, new PLANE(position(x, 0, z), unit_vector(0, 0, 1)), 0);
    return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
}

// One loft round (take-off factor on both faces; 0: none) in a board undone afterwards; the
// sheet's area when asked (-1 when the loft fails).
double obri_loft_round(bool measure, double factor) {
    double area = -1.0;
    open_bulletin_board(0);
    COEDGE *c[2][4];
    loft_face(0, c[0]);
    loft_face(1, c[1]);
    Loft_Connected_Coedge_List s[2] = {{4, c[0], 0, factor}, {4, c[1], 0, factor}};
    BODY *sheet = nullptr;
    int err = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        sheet = zk_loft_coedges(2, s, 0, 0, 0, 0, 0);
    EXCEPTION_CATCH(false)
        err = error_no;
        error_no = 0;
    EXCEPTION_END
    if (err == 0 && sheet) {
        double achieved = 0.0;
        area = measure ? ent_area_prop(sheet, 1e-6, achieved).area() : 0.0;
    }
    close_bulletin_board(0, 1);
    return area;
}

double peer_loft_round(bool measure) {
    BRepOffsetAPI_ThruSections skin(Standard_False, Standard_False);
    for (int i = 0; i < 2; ++i) {
        BRepBuilderAPI_MakeWire w;
        for (int k = 0; k < 4; ++k) {
            double const r = loft_r[i], x = loft_x[i], z = loft_z[i];
            GC_MakeArcOfCircle arc(pnt(loft_point(r, x, z, k)), pnt(loft_point(r, x, z, k + 0.5)),
                                   pnt(loft_point(r, x, z, k + 1)));
            w.Add(BRepBuilderAPI_MakeEdge(arc.Value()));
        }
        skin.AddWire(w.Wire());
    }
    skin.Build();
    if (!measure)
        return 0.0;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(skin.Shape(), props);
    return props.Mass();
}

double loft_area = 0.0;

void BM_LoftFaceCoedges_obri(benchmark::State &state) {
    loft_area = obri_loft_round(true, 0.0);
    if (!(loft_area > 0.0))
        disagree("loft of two faces' coedges", "OBRI failed");
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_loft_round(false, 0.0));
}

void BM_LoftFaceCoedges_peer(benchmark::State &state) {
    peer_rows::time_checked(state, "loft of two faces' coedges", "peer area", peer_loft_round, loft_area,
                            1e-3 * loft_area);
}

void BM_LoftFaceCoedgesTakeOff_obri(benchmark::State &state) {
    if (!(obri_loft_round(true, 1.0) > loft_area))
        disagree("loft with take-off", "OBRI failed or no larger than without take-off");
    for (auto _ : state)
        benchmark::DoNotOptimize(obri_loft_round(false, 1.0));
}

void BM_Net5x5_obri(benchmark::State &state) {
    // Over the 4 x 4 square of the nodes, rising and falling: a little more than 16.
    double const area = net_grid::net_round(true);
    if (!(area > 16.0 && area < 17.0))
        disagree("net of 5 x 5 splines", "OBRI area " + std::to_string(area));
    for (auto _ : state)
        benchmark::DoNotOptimize(net_grid::net_round(false));
}

std::vector<peer_rows::ratio_row> const rows = {
    {"skin, 5 sections of 4 arcs", "BM_SkinArcSections_obri", "BM_SkinArcSections_peer"},
    {"loft, two faces' coedges", "BM_LoftFaceCoedges_obri", "BM_LoftFaceCoedges_peer"},
};

std::vector<peer_rows::alone_row> const alone = {
    {"loft, two faces' coedges, take-off", "BM_LoftFaceCoedgesTakeOff_obri"},
    {"net, 5 x 5 splines", "BM_Net5x5_obri"},
};

}  // namespace

BENCHMARK(BM_SkinArcSections_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinArcSections_peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoftFaceCoedges_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoftFaceCoedges_peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoftFaceCoedgesTakeOff_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Net5x5_obri)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_skinning();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_reported(argc, argv, [&](peer_rows::ratio_reporter const &rep) {
        peer_rows::print_ratios(rep, rows);
        peer_rows::print_alone(rep, alone);
    });
    terminate_skinning();
    api_terminate_kernel();
    return answer;
}
