// Hidden-line removal side by side with the peer kernel: api_phl_compute against the peer's exact
// algorithm (Update, then Hide) and its polygonal one (on a mesh made before the clock), on the
// same models: n x n grids of unit blocks of pitch 2 (apart) and 1 (each touching its neighbours
// face to face), n = 5, 10, 20, 40, seen from the corner direction (1, 1, 1) in parallel
// projection, the 20 x 20 and 40 x 40 grids in perspective from the eye (60, 50, 40) towards the
// grid's centre, and 20 cylinders with 20 spheres from (1, 1, 1).
// Each side first answers the total visible and hidden length of its result as projected on the
// view plane (in perspective, on the plane through the target, as the peer's focus puts it);
// the visible lengths of OBRI and the exact peer should agree within 1e-6 relative. The tables
// at the end give the lengths side by side, the ratio (OBRI time / peer time) from the fastest
// repetition, and per fourfold step in blocks each side's growth in time and its exponent.

#include <benchmark/benchmark.h>

#include "bench/block_grid.h"
#include "bench/peer/peer_rows.h"

#include <math.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

// OBRI
#include "hidlines/hidlines.h"
#include "hidlines/phl_compute/phl_memory.h"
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

// The views: parallel from the corner direction (1, 1, 1), or perspective from an eye.
struct view {
    // With perspective false, eye and target are not read and the direction is (1, 1, 1) /
    // sqrt(3).
    bool perspective = false;
    position eye, target;
    // Towards the eye, unit.
    unit_vector to_eye() const { return normalise(perspective ? eye - target : vector(1, 1, 1)); }
};

// Both stay 0 when nothing was measured, so zeros alone do not tell an empty result from a skipped
// one; answers keeps a flag for that.
struct lengths {
    double visible = 0, hidden = 0;
};

// ---------------------------------------------------------------------------------------------
// The models, both sides.

struct model {
    // The same scene twice, once per kernel, with the one view both use. The bodies are not
    // deleted here and serve all runs of a row.
    std::vector<BODY *> bodies;
    TopoDS_Compound shape;
    view seen;
};

// An n x n grid of unit blocks at the pitch (1: each touching its neighbours face to face).
void make_blocks(model &m, int n, double pitch) {
    BRep_Builder bb;
    bb.MakeCompound(m.shape);
    // The board is closed below with (1, 0), which keeps the new bodies; obri_hide closes its own
    // with (0, 1), which rolls the changes back.
    open_bulletin_board(0);
    for (auto const &[lo, hi] : obri_bench::block_grid(n, pitch)) {
        m.bodies.push_back(obri_test::make_block_body(lo, hi).body);
        bb.Add(m.shape, BRepPrimAPI_MakeBox(gp_Pnt(lo.x(), lo.y(), lo.z()), gp_Pnt(hi.x(), hi.y(), hi.z())).Shape());
    }
    close_bulletin_board(1, 0);
}

void make_round_bodies(model &m) {
    BRep_Builder bb;
    bb.MakeCompound(m.shape);
    open_bulletin_board(0);
    for (int i = 0; i < 20; ++i) {
        // Five columns and four rows of pitch 3: i = 7 stands at x = 6, y = 3. Each sphere is
        // shifted by (1.5, 1.5), so its centre is 2.12 from the nearest cylinder axes, more than
        // the two radii of 0.5 together, and nothing touches.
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

// The speed of the projection of a point moving at d through p: along the view, or in
// perspective onto the plane through the target (the image (p - eye) F / depth).
double image_speed(view const &v, position const &p, vector const &d) {
    unit_vector const e = v.to_eye();
    // Parallel projection drops the part of d along the view: a vertical d = (0, 0, 1) has
    // 1/sqrt(3) along e, which leaves a speed of sqrt(2/3) = 0.816.
    if (!v.perspective)
        return (d - (d % e) * e).len();
    double const focus = (v.eye - v.target).len();
    vector const w = p - v.eye, across = w - (w % e) * e, across_d = d - (d % e) * e;
    // e points to the eye, so depth is positive for points in front of it, and it must not be 0.
    // In the 40 x 40 grid of pitch 2 the corner nearest the eye's plane, (79, 79, 1), has a depth
    // of about 18.5. The next line is the quotient rule applied to focus * across / depth.
    double const depth = -(w % e), depth_d = -(d % e);
    return (focus * (across_d / depth - across * (depth_d / (depth * depth)))).len();
}

// The length of the curve's projection over [a, b]: composite five-point Gauss.
double projected_length(view const &v, curve const &c, double a, double b) {
    static double const x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                0.9061798459386640};
    static double const w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                0.2369268850561891};
    // One piece is exact where the speed is constant, as along a straight line in parallel
    // projection. In perspective even a line's image changes speed, so the range is cut into 64
    // pieces, 320 samples in all.
    int const pieces = c.type() == 1 && !v.perspective ? 1 : 64;
    double const h = (b - a) / pieces;
    double sum = 0;
    for (int p = 0; p < pieces; ++p)
        for (int k = 0; k < 5; ++k) {
            // Maps the node from [-1, 1] into piece p: with a = 0, h = 1 and p = 0 the first node
            // lands at 0.047. The weights add up to 2, hence the factor 0.5 * h in the sum.
            double const t = a + h * (p + 0.5 + 0.5 * x[k]);
            sum += w[k] * 0.5 * h * image_speed(v, c.eval_position(t), c.eval_deriv(t));
        }
    return sum;
}

lengths obri_lengths(view const &v, ENTITY_LIST const &results) {
    lengths l;
    for (int i = 0; i < results.count(); ++i) {
        // The cast is unchecked: the list must hold nothing but PHL_EDGEs.
        PHL_EDGE const *r = static_cast<PHL_EDGE *>(results[i]);
        EDGE const *e = r->edge();
        curve const &c = e->geometry()->equation();
        for (PHL_SEGMENT const *s = r->segment(); s; s = s->next()) {
            double a = s->start_pt(), b = s->end_pt();
            // The segment's parameters run along the edge, the curve's the other way when the
            // sense is 1. Negating also swaps the ends, so [1, 3] becomes [-3, -1] and the length
            // stays positive.
            if (e->sense() == 1) {
                double const t = a;
                a = -b;
                b = -t;
            }
            double const len = projected_length(v, c, a, b);
            // A segment with any other visibility counts in neither sum.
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
    view const &v = m.seen;
    open_bulletin_board(0);
    position const target = v.perspective ? v.target : position(0, 0, 0);
    // Eye minus target lies along (1, 1, 1), the direction to_eye gives, so the lengths are
    // measured in the view they were computed for.
    position const eye = v.perspective ? v.eye : target + 100 * vector(1, 1, 1);
    // The lengths are taken while the board is still open, because closing it with (0, 1) undoes
    // what the call made; that also lets each repetition start from the same model. A failed call
    // leaves both lengths 0.
    if (api_phl_compute(bodies, 0, eye, target, v.perspective, results).ok() && measure)
        l = obri_lengths(v, results);
    close_bulletin_board(0, 1);
    return l;
}

// ---------------------------------------------------------------------------------------------
// The peer.

double length_of(TopoDS_Shape const &s) {
    double sum = 0;
    // The extractors give a null shape when there is no edge of the asked kind; it counts as
    // length 0.
    if (s.IsNull())
        return 0;
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
        sum += GCPnts_AbscissaPoint::Length(c);
    }
    return sum;
}

// In perspective the eye is at the focus from the frame's origin, along its direction.
HLRAlgo_Projector projector(view const &v) {
    if (!v.perspective)
        return HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 1)));
    // The frame's origin is the target and the focus its distance from the eye, so the image plane
    // passes through the target, where the scale is 1. image_speed agrees: there depth equals
    // focus.
    vector const d = v.eye - v.target;
    return HLRAlgo_Projector(gp_Ax2(gp_Pnt(v.target.x(), v.target.y(), v.target.z()), gp_Dir(d.x(), d.y(), d.z())),
                             d.len());
}

lengths peer_exact(model const &m, bool measure) {
    // A new algorithm object per call, so no result carries over between repetitions. The
    // projector has to be set before Update, and Hide works on what Update prepared.
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    algo->Add(m.shape);
    algo->Projector(projector(m.seen));
    algo->Update();
    algo->Hide();
    lengths l;
    if (measure) {
        HLRBRep_HLRToShape out(algo);
        // The first compound holds the sharp edges, the second the outlines, which carry the
        // silhouettes of the cylinders and spheres. Smooth edges have compounds of their own and
        // are not added.
        l.visible = length_of(out.VCompound()) + length_of(out.OutLineVCompound());
        l.hidden = length_of(out.HCompound()) + length_of(out.OutLineHCompound());
    }
    return l;
}

lengths peer_poly(model const &m, bool measure) {
    // The triangulation is stored in the shape itself, although m is const. The untimed first call
    // in run makes it, and the calls in the loop find it there.
    BRepMesh_IncrementalMesh mesh(m.shape, 0.001);
    Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
    algo->Load(m.shape);
    algo->Projector(projector(m.seen));
    // For the polygonal algorithm Update does the hiding too; there is no separate Hide step.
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

template <int N, bool Perspective, int Pitch>
model &blocks() {
    // One model per combination of template arguments, so the three benchmarks of a row share it
    // and it is built once, by whichever runs first.
    static model m;
    if (m.bodies.empty()) {
        make_blocks(m, N, Pitch);
        if (Perspective) {
            // The grid reaches from 0 to Pitch * (N - 1) + 1: for N = 20 and pitch 2 that is 39,
            // middle 19.5; at pitch 1 it is 20, middle 10.
            double const middle = 0.5 * (Pitch * (N - 1) + 1);
            m.seen.perspective = true;
            m.seen.eye = position(60, 50, 40);
            m.seen.target = position(middle, middle, 0.5);
        }
    }
    return m;
}

model &rounds() {
    static model m;
    if (m.bodies.empty())
        make_round_bodies(m);
    return m;
}

// Index 0 is OBRI, 1 the exact peer, 2 the polygonal one, the same numbers that are passed to run
// as side.
struct answers {
    lengths side[3];
    bool have[3] = {false, false, false};
};

// Keyed by the row's label; an unknown label gets an empty entry. References stay valid as rows
// are added, since std::map does not move its elements.
answers &answers_of(char const *row) {
    static std::map<std::string, answers> a;
    return a[row];
}

// Called after each side has answered, so it takes effect once both OBRI and the exact peer are
// in, in either order. The polygonal lengths are printed but not compared.
void compare(char const *row) {
    answers const &a = answers_of(row);
    if (!a.have[0] || !a.have[1])
        return;
    // The floor of 1e-300 keeps two zero lengths from giving 0 / 0. Against 1000, a difference of
    // 0.0005 is 5e-7 and passes, while 0.002 is 2e-6 and is reported. The negated test below also
    // catches a NaN.
    double const rel = fabs(a.side[0].visible - a.side[1].visible) / fmax(a.side[1].visible, 1e-300);
    if (!(rel <= 1e-6))
        disagree(row, "visible length OBRI " + std::to_string(a.side[0].visible) + ", peer " +
                          std::to_string(a.side[1].visible));
}

template <lengths (*F)(model const &, bool)>
void run(benchmark::State &state, char const *row, model &(*which)(), int side) {
    model const &m = which();
    // The measuring call stays outside the clock; the loop passes false, so that adding up lengths
    // does not count as hiding time.
    lengths const l = F(m, true);
    state.counters["visible"] = l.visible;
    state.counters["hidden"] = l.hidden;
    answers &a = answers_of(row);
    a.side[side] = l;
    a.have[side] = true;
    compare(row);
    for (auto _ : state)
        benchmark::DoNotOptimize(F(m, false));
    if (side == 0)
        state.counters["peak_bytes"] = peak_memory();
}

// GRID_ROW(Grid5, ...) defines BM_Grid5_obri, BM_Grid5_peer_exact and BM_Grid5_peer_poly. NAME and
// LABEL must be spelled as in the scenes table, which finds times by the one and lengths by the
// other.
#define GRID_ROW(NAME, N, P, PITCH, LABEL)                                                                  \
    void BM_##NAME##_obri(benchmark::State &s) { run<obri_hide>(s, LABEL, blocks<N, P, PITCH>, 0); }        \
    void BM_##NAME##_peer_exact(benchmark::State &s) { run<peer_exact>(s, LABEL, blocks<N, P, PITCH>, 1); } \
    void BM_##NAME##_peer_poly(benchmark::State &s) { run<peer_poly>(s, LABEL, blocks<N, P, PITCH>, 2); }
GRID_ROW(Grid5, 5, false, 2, "5 x 5 blocks")
GRID_ROW(Grid10, 10, false, 2, "10 x 10 blocks")
GRID_ROW(Grid20, 20, false, 2, "20 x 20 blocks")
GRID_ROW(Grid40, 40, false, 2, "40 x 40 blocks")
GRID_ROW(Persp20, 20, true, 2, "20 x 20 blocks, perspective")
GRID_ROW(Persp40, 40, true, 2, "40 x 40 blocks, perspective")
GRID_ROW(TouchGrid5, 5, false, 1, "5 x 5 touching")
GRID_ROW(TouchGrid10, 10, false, 1, "10 x 10 touching")
GRID_ROW(TouchGrid20, 20, false, 1, "20 x 20 touching")
GRID_ROW(TouchGrid40, 40, false, 1, "40 x 40 touching")
GRID_ROW(TouchPersp20, 20, true, 1, "20 x 20 touching, perspective")
GRID_ROW(TouchPersp40, 40, true, 1, "40 x 40 touching, perspective")
#undef GRID_ROW
void BM_Round_obri(benchmark::State &s) { run<obri_hide>(s, "20 cylinders, 20 spheres", rounds, 0); }
void BM_Round_peer_exact(benchmark::State &s) { run<peer_exact>(s, "20 cylinders, 20 spheres", rounds, 1); }
void BM_Round_peer_poly(benchmark::State &s) { run<peer_poly>(s, "20 cylinders, 20 spheres", rounds, 2); }

// The rows, each with its three benchmarks.
struct scene_row {
    char const *label, *name;
    int blocks;  // 0: not a grid
};

// Order matters: print_scenes works out growth from the row printed just before, so the sizes of a
// series must follow each other in steps of four, as 25, 100, 400, 1600.
std::vector<scene_row> const scenes = {
    {"5 x 5 blocks", "Grid5", 25},
    {"10 x 10 blocks", "Grid10", 100},
    {"20 x 20 blocks", "Grid20", 400},
    {"40 x 40 blocks", "Grid40", 1600},
    {"20 x 20 blocks, perspective", "Persp20", 400},
    {"40 x 40 blocks, perspective", "Persp40", 1600},
    {"5 x 5 touching", "TouchGrid5", 25},
    {"10 x 10 touching", "TouchGrid10", 100},
    {"20 x 20 touching", "TouchGrid20", 400},
    {"40 x 40 touching", "TouchGrid40", 1600},
    {"20 x 20 touching, perspective", "TouchPersp20", 400},
    {"40 x 40 touching, perspective", "TouchPersp40", 1600},
    {"20 cylinders, 20 spheres", "Round", 0},
};

std::vector<peer_rows::ratio_row> ratio_rows() {
    // Static, so the c_str() pointers handed out outlive the call. The rows are made only after
    // the list is full, because growing the vector could move the strings.
    static std::vector<std::string> names;
    std::vector<peer_rows::ratio_row> r;
    if (names.empty())
        for (scene_row const &s : scenes) {
            names.push_back(std::string(s.label) + ", exact");
            names.push_back(std::string(s.label) + ", polygonal");
            names.push_back(std::string("BM_") + s.name + "_obri");
            names.push_back(std::string("BM_") + s.name + "_peer_exact");
            names.push_back(std::string("BM_") + s.name + "_peer_poly");
        }
    for (size_t i = 0; i < scenes.size(); ++i) {
        // Five strings per scene: two labels, then the OBRI, exact and polygonal benchmark names.
        // Scene 2 owns names[10] to names[14].
        std::string const *n = &names[5 * i];
        r.push_back({n[0].c_str(), n[2].c_str(), n[3].c_str()});
        r.push_back({n[1].c_str(), n[2].c_str(), n[4].c_str()});
    }
    return r;
}

// The lengths side by side, then the times in ms (real, then CPU), and per fourfold step in
// blocks each side's growth (time ratio) and exponent (log of it over log 4).
void print_scenes(peer_rows::ratio_reporter const &rep) {
    printf("\n%-30s %13s %13s %13s %13s %13s %13s\n", "lengths (visible, hidden)", "OBRI vis", "exact vis",
           "poly vis", "OBRI hid", "exact hid", "poly hid");
    for (scene_row const &s : scenes) {
        answers const &a = answers_of(s.label);
        // A row that a filter left out altogether is skipped; a single side that did not run
        // prints as 0.
        if (!a.have[0] && !a.have[1] && !a.have[2])
            continue;
        printf("%-30s", s.label);
        for (int k = 0; k < 3; ++k)
            printf(" %13.6f", a.side[k].visible);
        for (int k = 0; k < 3; ++k)
            printf(" %13.6f", a.side[k].hidden);
        printf("\n");
    }
    static char const *const sides[3] = {"_obri", "_peer_exact", "_peer_poly"};
    for (bool cpu : {false, true}) {
        std::map<std::string, double> const &best = cpu ? rep.best_cpu : rep.best;
        auto ms = [&](scene_row const &s, char const *side) {
            auto it = best.find(std::string("BM_") + s.name + side);
            // -1 marks a benchmark without a time; the ratios then print as 0 and the growth stays
            // blank.
            return it == best.end() ? -1.0 : it->second;
        };
        printf("\n%-30s %10s %10s %10s %8s %8s %16s %16s %16s\n", cpu ? "CPU time (ms, fastest)" : "time (ms, fastest)",
               "OBRI", "exact", "poly", "/exact", "/poly", "OBRI growth", "exact growth", "poly growth");
        scene_row const *prev = nullptr;
        for (scene_row const &s : scenes) {
            double t[3];
            for (int k = 0; k < 3; ++k)
                t[k] = ms(s, sides[k]);
            if (t[0] < 0 && t[1] < 0 && t[2] < 0)
                continue;
            printf("%-30s %10.2f %10.2f %10.2f", s.label, t[0], t[1], t[2]);
            printf(" %8.3f %8.3f", t[0] > 0 && t[1] > 0 ? t[0] / t[1] : 0.0,
                   t[0] > 0 && t[2] > 0 ? t[0] / t[2] : 0.0);
            // Growth needs four times the blocks of the previous printed row: 25 to 100 counts,
            // while the change from the 1600 of one series to the 400 or 25 of the next does not.
            bool const step = prev && prev->blocks > 0 && s.blocks == 4 * prev->blocks;
            for (int k = 0; k < 3; ++k) {
                double const before = step ? ms(*prev, sides[k]) : -1;
                // From 2 ms to 8 ms is 4.00x with exponent 1, linear in blocks; from 2 ms to 32 ms
                // is 16.00x with exponent 2, quadratic.
                if (before > 0 && t[k] > 0)
                    printf("  %6.2fx (%5.2f)", t[k] / before, log(t[k] / before) / log(4.0));
                else
                    printf("  %16s", "");
            }
            printf("\n");
            prev = &s;
        }
    }
}

}  // namespace

// Registered one by one: a new grid needs its GRID_ROW, its line in scenes and three registrations
// here. The unit matches the "ms" in the heading of the table of times.
BENCHMARK(BM_Grid5_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid5_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid5_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid10_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid10_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid10_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid20_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid20_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid20_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid40_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid40_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid40_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persp20_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persp20_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persp20_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persp40_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persp40_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persp40_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid5_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid5_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid5_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid10_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid10_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid10_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid20_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid20_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid20_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid40_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid40_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchGrid40_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchPersp20_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchPersp20_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchPersp20_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchPersp40_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchPersp40_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TouchPersp40_peer_poly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round_obri)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round_peer_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round_peer_poly)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // The modeller and the hidden-line component must be up before the first benchmark builds its
    // model, and they are shut down in the opposite order after the tables are printed.
    api_start_modeller(0);
    api_initialize_kernel();
    initialize_precise_hidden_line();
    api_set_int_option("logging", 0);
    int const answer = peer_rows::run_reported(argc, argv, [&](peer_rows::ratio_reporter const &rep) {
        peer_rows::print_ratios(rep, ratio_rows());
        print_scenes(rep);
    });
    terminate_precise_hidden_line();
    api_terminate_kernel();
    return answer;
}
