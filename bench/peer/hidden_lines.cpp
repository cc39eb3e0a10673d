// Hidden-line removal side by side with the peer kernel: api_phl_compute against the peer's exact
// algorithm (Update, then Hide) and its polygonal one, on the same models seen from a corner in
// parallel projection: a 10 x 10 grid of unit blocks, and 20 cylinders with 20 spheres. Each
// side first answers the total visible and hidden length of its result as projected on the view
// plane; the visible lengths of OBRI and the exact peer should agree within 1e-6 relative. The
// table at the end gives the ratio (OBRI time / peer time) from the fastest repetition.

#include <benchmark/benchmark.h>

#include "bench/peer/peer_rows.h"

#include <math.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

// OBRI
#include "hidlines/hidlines.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_option.h"
#include "tests/support/block_body.h"
#include "tests/support/round_bodies.h"

// The peer.
#include <BRepAdaptor_Curve.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

namespace {

using peer_rows::disagree;

// The view: from the corner direction (1, 1, 1), parallel.
vector const towards_eye(1, 1, 1);

struct lengths {
    double visible = 0, hidden = 0;
};

// ---------------------------------------------------------------------------------------------
// The models, both sides.

struct model {
    std::vector<BODY *> bodies;
    TopoDS_Compound shape;
};

void make_blocks(model &m) {
    BRep_Builder bb;
    bb.MakeCompound(m.shape);
    open_bulletin_board(0);
    for (int i = 0; i < 100; ++i) {
        position const lo(2.0 * (i % 10), 2.0 * (i / 10), 0);
        m.bodies.push_back(obri_test::make_block_body(lo, lo + vector(1, 1, 1)).body);
        bb.Add(m.shape, BRepPrimAPI_MakeBox(gp_Pnt(lo.x(), lo.y(), lo.z()), 1, 1, 1).Shape());
    }
    close_bulletin_board(1, 0);
}

void make_round_bodies(model &m) {
    BRep_Builder bb;
    bb.MakeCompound(m.shape);
    open_bulletin_board(0);
    for (int i = 0; i < 20; ++i) {
        double const x = 3.0 * (i % 5), y = 3.0 * (i / 5);
        transf const c = translate_transf(vector(x, y, 0));
        m.bodies.push_back(obri_test::make_cylinder_body(0.5, 1.0, &c).body);
        bb.Add(m.shape, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), 0.5, 1.0).Shape());
        transf const s = translate_transf(vector(x + 1.5, y + 1.5, 0.5));
        m.bodies.push_back(obri_test::make_sphere_body(0.5, &s).body);
        bb.Add(m.shape, BRepPrimAPI_MakeSphere(gp_Pnt(x + 1.5, y + 1.5, 0.5), 0.5).Shape());
    }
    close_bulletin_board(1, 0);
}

// ---------------------------------------------------------------------------------------------
// OBRI.

// The length of the curve's projection along the view over [a, b]: composite five-point Gauss.
double projected_length(curve const &c, double a, double b) {
    static double const x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static double const w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                0.2369268850561891};
    unit_vector const e = normalise(towards_eye);
    int const pieces = c.type() == 1 ? 1 : 64;
    double const h = (b - a) / pieces;
    double sum = 0;
    for (int p = 0; p < pieces; ++p)
        for (int k = 0; k < 5; ++k) {
            double const t = a + h * (p + 0.5 + 0.5 * x[k]);
            vector const d = c.eval_deriv(t);
            sum += w[k] * 0.5 * h * (d - (d % e) * e).len();
        }
    return sum;
}

lengths obri_lengths(ENTITY_LIST const &results) {
    lengths l;
    for (int i = 0; i < results.count(); ++i) {
        PHL_EDGE const *r = static_cast<PHL_EDGE *>(results[i]);
        EDGE const *e = r->edge();
        curve const &c = e->geometry()->equation();
        for (PHL_SEGMENT const *s = r->segment(); s; s = s->next()) {
            double a = s->start_pt(), b = s->end_pt();
            if (e->sense() == 1) {
                double const t = a;
                a = -b;
                b = -t;
            }
            double const len = projected_length(c, a, b);
            if (s->visibility() == PHL_SEGMENT::PHL_SEG_VISIBLE)
                l.visible += len;
            else if (s->visibility() == PHL_SEGMENT::PHL_SEG_HIDDEN)
                l.hidden += len;
        }
    }
    return l;
}

lengths obri_hide(model const &m, bool measure) {
    ENTITY_LIST bodies, results;
    for (BODY *b : m.bodies)
        bodies.add(b);
    lengths l;
    open_bulletin_board(0);
    position const target(0, 0, 0);
    if (api_phl_compute(bodies, 0, target + 100 * towards_eye, target, 0, results).ok() && measure)
        l = obri_lengths(results);
    close_bulletin_board(0, 1);
    return l;
}

// ---------------------------------------------------------------------------------------------
// The peer.

double length_of(TopoDS_Shape const &s) {
    double sum = 0;
    if (s.IsNull())
        return 0;
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
        sum += GCPnts_AbscissaPoint::Length(c);
    }
    return sum;
}

HLRAlgo_Projector projector() { return HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1))); }

lengths peer_exact(model const &m, bool measure) {
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    algo->Add(m.shape);
    algo->Projector(projector());
    algo->Update();
    algo->Hide();
    lengths l;
    if (measure) {
        HLRBRep_HLRToShape out(algo);
        l.visible = length_of(out.VCompound()) + length_of(out.OutLineVCompound());
        l.hidden = length_of(out.HCompound()) + length_of(out.OutLineHCompound());
    }
    return l;
}

lengths peer_poly(model const &m, bool measure) {
    BRepMesh_IncrementalMesh mesh(m.shape, 0.001);
    Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
    algo->Load(m.shape);
    algo->Projector(projector());
    algo->Update();
    lengths l;
    if (measure) {
        HLRBRep_PolyHLRToShape out;
        out.Update(algo);
        l.visible = length_of(out.VCompound()) + length_of(out.OutLineVCompound());
        l.hidden = length_of(out.HCompound()) + length_of(out.OutLineHCompound());
    }
    return l;
}

// ---------------------------------------------------------------------------------------------
// The rows.

model &blocks() {
    static model m;
    if (m.bodies.empty())
        make_blocks(m);
    return m;
}

model &rounds() {
    static model m;
    if (m.bodies.empty())
        make_round_bodies(m);
    return m;
}

struct answers {
    lengths obri, exact;
    bool have_obri = false, have_exact = false;
};

answers &answers_of(char const *row) {
    static std::map<std::string, answers> a;
    return a[row];
}

void compare(char const *row) {
    answers const &a = answers_of(row);
    if (!a.have_obri || !a.have_exact)
        return;
    double const rel = fabs(a.obri.visible - a.exact.visible) / fmax(a.exact.visible, 1e-300);
    if (!(rel <= 1e-6))
        disagree(row, "visible length OBRI " + std::to_string(a.obri.visible) + ", peer " +
                          std::to_string(a.exact.visible));
}

template <lengths (*F)(model const &, bool)>
void run(benchmark::State &state, char const *row, model &(*which)(), int side) {
    model const &m = which();
    lengths const l = F(m, true);
    state.counters["visible"] = l.visible;
    state.counters["hidden"] = l.hidden;
    answers &a = answers_of(row);
    if (side == 0) {
        a.obri = l;
        a.have_obri = true;
    } else if (side == 1) {
        a.exact = l;
        a.have_exact = true;
    }
    compare(row);
    for (auto _ : state)
        benchmark::DoNotOptimize(F(m, false));
}

void BM_Blocks_obri(benchmark::State &s) { run<obri_hide>(s, "10 x 10 blocks", blocks, 0); }
void BM_Blocks_peer_exact(benchmark::State &s) { run<peer_exact>(s, "10 x 10 blocks", blocks, 1); }
void BM_Blocks_peer_poly(benchmark::State &s) { run<peer_poly>(s, "10 x 10 blocks", blocks, 2); }
void BM_Round_obri(benchmark::State &s) { run<obri_hide>(s, "20 cylinders, 20 spheres", rounds, 0); }
void BM_Round_peer_exact(benchmark::State &s) { run<peer_exact>(s, "20 cylinders, 20 spheres", rounds, 1); }
void BM_Round_peer_poly(benchmark::State &s) { run<peer_poly>(s, "20 cylinders, 20 spheres", rounds, 2); }

std::vector<peer_rows::ratio_row> const rows = {
    {"10 x 10 blocks, exact", "BM_Blocks_obri", "BM_Blocks_peer_exact"},
    {"10 x 10 blocks, polygonal", "BM_Blocks_obri", "BM_Blocks_peer_poly"},
    {"20 cylinders, 20 spheres, exact", "BM_Round_obri", "BM_Round_peer_exact"},
    {"20 cylinders, 20 spheres, polygonal", "BM_Round_obri", "BM_Round_peer_poly"},
};

}  // namespace

BENCHMARK(BM_Blocks_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocks_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocks_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round_peer_poly)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_precise_hidden_line();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_rows(argc, argv, rows);
    terminate_precise_hidden_line();
    api_terminate_kernel();
    return answer;
}
