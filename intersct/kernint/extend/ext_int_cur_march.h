#pragma once
// What the two marching extenders (intersections and silhouettes) share: the state across
// their passes, the start, seeding and end of a pass, the ends of the definition, the growth of
// a surface's box, and the walk that joins the traced pieces to the definition. Internal to the
// extension units.

#include "kernel/kerngeom/intcur/extension_info.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/nurbkit/bs_handles.h"

class int_cur;
class surface;
class surf_surf_int;
class SURF_FUNC;
class SURF_FVAL;
class FVAL_2V;
class HELP_POINT;

namespace ext_march {

// Passes of a marching extension when the flag asks for no single pass.
constexpr int pass_limit = 20;

// What one pass asks of the ends of the definition's range N for the request R: the
// parameter distances to march (ds ≤ 0 below, de ≥ 0 above, at least eps when not 0), which
// ends move, and which are blocked (a singular end, or a safe range short of N).
struct request {
    double ds = 0.0, de = 0.0;
    bool ext_lo = false, ext_hi = false;
    bool lo_blocked = false, hi_blocked = false;
};
request plan(int_cur &ic, interval const &N, interval const &R, double eps, bool singular_lo,
             bool singular_hi);

// The point and first derivative of the definition at t, from the side given.
void end_point(int_cur const &ic, double t, int at_end, position &P, vector &T);
// The parameters on S of the curve point P at t: the foot of the perpendicular from P, found
// from the parameter curve's value when there is one.
par_pos surface_params(surface const &S, bs2_curve pc, double t, position const &P);
// The box grown to hold the parameters reached by going 2 d |T| along the tangent from uv.
void predict(surface const &S, par_box &bx, par_pos const &uv, vector const &T, double d);
// S extended over bx (the flag passed on) into the two records; an end of the answer that is
// unbounded or of an empty range keeps the end of bx with status 0; a range shorter than
// 2 m is widened about its start to [start - m, start + m].
par_box grow_surface(surface &S, par_box const &bx, int flag, extension_info &u, extension_info &v);
// The smallest half-width of a box range (5 resabs, fixed at the first call).
double min_half_width();

// Whether the function's zero curve at the value runs with the curve's tangent T: 1 with it,
// -1 against it, 0 when either direction is not known.
int runs_with(SURF_FUNC &f, SURF_FVAL &v, vector const &T);

// One seeded end: its help point (an entry point, marched forwards, or an exit point, marched
// backwards) and whether to march from it and how far.
struct seed {
    HELP_POINT *point = nullptr;
    bool entry = false;
    bool march = false;
    double distance = 0.0;
};

// Marches on from the seeds, from the entry points first (an entry point is taken off its list
// and held in held_lo, held_hi; the value it reached joins the entry points, so that a march
// from an exit point stops there); an exit point is marched from, then removed. A march that
// reached an exit point has closed the curve: nothing more is marched. reached (may be null:
// not added back) receives the value a march from an entry point reached.
void march_seeds(SURF_FUNC &f, seed &lo, seed &hi, FVAL_2V *reached, HELP_POINT *&held_lo, HELP_POINT *&held_hi);

// The state of one definition's ends during a pass.
struct ends {
    double s0, e0;      // the range's ends now (they move as pieces join)
    position P0, P1;    // the curve's points there
    bool lo_blocked;    // the low end may not be extended
    bool hi_blocked;
};

// A marching extension's state across its passes. Each march adds its surfaces, its function
// and the bounded surfaces the function refers to, and frees the held points with them.
struct march_state {
    int_cur &ic;
    interval R;  // the request
    int flag;
    double eps = 0.0;  // 0.001 of the length at entry: the least real step
    double tol = 0.0;
    interval N;  // the definition's range now
    bool done_early = false;
    int early_lo = 0, early_hi = 0;
    bool singular_lo = false, singular_hi = false;
    HELP_POINT *held_lo = nullptr;  // entry points taken off the function's list to march from
    HELP_POINT *held_hi = nullptr;

    march_state(int_cur &c, interval const &r, int f) : ic(c), R(r), flag(f) {}
    march_state(march_state const &) = delete;
    march_state &operator=(march_state const &) = delete;
    void free_held();
};

// One pass at the definition's ends.
struct pass_ends {
    interval safe;    // the safe range as at the pass's start
    double s0, e0;    // the range's ends at the pass's start
    request q;        // the plan; its ends' moves and blocks change as the ends are seeded
    ends e;
    vector T0, T1;    // the first derivatives at the ends
};

// The pass's start: the plan, the ends' points and derivatives. False when neither end is to
// move: the state is then done early, with the statuses of that.
bool begin_pass(march_state &m, pass_ends &p);
// The function told where the curve starts and ends: a piece from the old end continues the
// parameters there; one to the old start joins it.
void set_end_data(SURF_FUNC &f, pass_ends const &p);
// One end seeded with the value set there (regular: its surfaces are regular at it). A singular
// end is a terminator: it is blocked and nothing is traced from it. Else an exit point when the
// function runs with the curve there (marched backwards, beyond the start; forwards, beyond the
// end: an entry point), else the other kind; reversed: the function's surfaces are swapped,
// which decides where its direction is not known.
void seed_end(SURF_FUNC &f, SURF_FVAL &v, bool regular, bool at_end, bool reversed, march_state &m,
              pass_ends &p, seed &s);
// Marches from the seeds (reached as for march_seeds), makes the function's curves and joins
// them to the definition (silhouette as for join_pieces).
void march_and_join(SURF_FUNC &f, march_state &m, pass_ends &p, seed &lo, seed &hi, FVAL_2V *reached,
                    bool silhouette);
// The pass's end, after the join: the state's range brought up to date; true when another pass
// should follow (stuck: the surfaces could grow no more).
bool end_pass(march_state &m, pass_ends const &p, bool stuck);

// The passes, one when the flag is set, else until one asks for no more.
template <class March>
void run_passes(March &m) {
    int const passes = m.flag ? 1 : pass_limit;
    for (int i = 0; i < passes; ++i)
        if (!m.pass())
            break;
}

// The statuses after the passes: those of an early end, else each end's final status.
void report_statuses(march_state const &m, extension_info &ext);

// Joins the records' pieces to the definition in order (see the units): 1 when the curve
// closed and became periodic. silhouette: a piece that ends at the start and starts at the
// end is joined at the start (a silhouette has no choice to make).
int join_pieces(int_cur &ic, surf_surf_int *records, ends &e, bool silhouette);
// The approximation and parameter curves marked periodic, the discontinuities with them.
void make_periodic(int_cur &ic);

// The status of one end after the passes: 1 for a closed curve, 0 where the request was
// reached, else 1 when the end is bounded by the safe range or singular, or (without the flag)
// when it fell short.
int final_status(bool bounded, bool closed, int flag, bool singular, bool short_of_request);

}  // namespace ext_march
