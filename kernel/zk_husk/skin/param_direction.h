#pragma once
// The steps that the lofted, netted and swept definitions take alike in one parameter
// direction: the parameter line of a spline they define, their approximations brought back onto
// the parameter asked for after a split, and the whole split of the lofted and netted ones.
// Nothing here prints but through the caller's trace.

#include <memory>

#include "kernel/kerngeom/intcur/par_int_cur.h"
#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/vector/interval.h"
#include "outside/nurbkit/bs3_surface.h"
#include "outside/nurbkit/bs_handles.h"

class curve;
class spline;

// The line of owner at fixed along dir: an intcurve on a new parameter-line definition, owned by
// the caller.
curve *spline_param_line(spline const &owner, par_int_cur_dir dir, double fixed);

// The two pieces' approximations after a split of a periodic direction (in_u: u, else v): each
// present one shifted by d, the split's parameter less the spline's.
void shift_split_pieces(int in_u, double d, bs3_surface a, bs3_surface b);

// The two pieces' approximations after a split at x of a direction (in_u: u, else v) whose range
// was R: the lower one reparametrised onto [R's start, x] and the upper one onto [x, R's end],
// each where present and of length.
void reparam_split_pieces(int in_u, double x, interval const &R, bs3_surface lower, bs3_surface upper);

// The split of self at x in one direction (in_u: u, else v), for a definition whose pieces are of
// its own kind: the test point on the first v line (u) or the middle u line (v) and its spline
// parameter s, shown by trace(P, s); a new piece from make (owned until split takes it) split off
// at s by split(s, made, pieces); then the approximations brought back onto x.
template <class Def, class Trace, class Make, class Split>
void split_own_kind(Def *self, int in_u, double x, spl_sur *pieces[2], Trace const &trace, Make const &make,
                    Split const &split) {
    bs3_surface const sur = self->sur();
    if (sur == nullptr)
        return;
    par_pos const at = in_u ? par_pos(x, bs3_surface_range_v(sur).start_pt())
                            : par_pos(bs3_surface_range_u(sur).mid_pt(), x);
    position const P = self->eval_position(at);
    par_pos const found = bs3_surface_invert(P, sur, at);
    double const s = in_u ? found.u : found.v;
    trace(P, s);
    int const periodic = in_u ? bs3_surface_periodic_u(sur) : bs3_surface_periodic_v(sur);
    interval const R = in_u ? bs3_surface_range_u(sur) : bs3_surface_range_v(sur);
    std::unique_ptr<Def> made = make();
    if (!split(s, made.get(), pieces))
        return;
    Def *const m = made.release();
    if (periodic) {
        shift_split_pieces(in_u, x - s, self->sur(), m->sur());
        return;
    }
    Def *p0 = dynamic_cast<Def *>(pieces[0]);
    Def *p1 = dynamic_cast<Def *>(pieces[1]);
    reparam_split_pieces(in_u, x, R, p0 != nullptr ? p0->sur() : nullptr, p1 != nullptr ? p1->sur() : nullptr);
}
