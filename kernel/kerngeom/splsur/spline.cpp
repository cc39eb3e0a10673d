/*
 * Implements the spline surface as a light handle on a counted, shareable definition (fit), with
 * its own reversal flag and subset range. Enquiries go to the definition in its own sense, and
 * answers that depend on the side are turned here when rev is set. Discontinuities of the subset
 * are worked out on demand and kept under the range they were made for (disc_range). Splitting
 * first secures a definition of its own, then shares the pieces out between this surface and the
 * returned one. Save and restore branch on the file version and must stay in step with each other.
 */
#include "kernel/kerngeom/splsur/spline.h"

#include <math.h>
#include <string.h>

#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/kerngeom/splsur/surface_perp.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/surface_poll.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_check.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Ties type number 10 and the id "spline" to restore_spline; they match what type() returns and
// save() writes.
restore_su_def spline_restore_def(10, "spline", restore_spline);

bool tracing() { return splsur_module_header.level >= 30 && debug_file_ptr != nullptr; }

// Level i holds i + 2 vectors, so derivs[0] has two first derivatives and derivs[1] three second
// ones. The position is printed only when from is 0, which lets a later call add further levels
// without repeating it.
void trace_levels(position const &P, vector **derivs, int from, int to) {
    if (from == 0) {
        obri_fprintf(debug_file_ptr, "\tposition: ");
        if (is_null_ref(P)) {
            obri_fprintf(debug_file_ptr, "NULL\n");
        } else {
            P.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    for (int i = from; i < to; ++i)
        for (int j = 0; j <= i + 1; ++j) {
            obri_fprintf(debug_file_ptr, "\tderiv[%d][%d]: ", i, j);
            if (derivs && derivs[i]) {
                derivs[i][j].debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            } else {
                obri_fprintf(debug_file_ptr, "NULL\n");
            }
        }
}

// The part of r below t (below: true) or above it, keeping r's other ends.
interval cut_at(interval const &r, double t, bool below) {
    // Intersecting with a half-infinite interval replaces one end and leaves the other, bounded or
    // not. For r = [0, 10] and t = 4 this gives [0, 4] below and [4, 10] above.
    interval half = below ? interval(finite_above_interval, NULL_REF, t) : interval(finite_below_interval, t, NULL_REF);
    return r & half;
}

// Derives one direction's discontinuities of a subset from the definition's record.
void derive_disc(discontinuity_info &out, discontinuity_info const &def, interval const &sub, int periodic,
                 double period, double def_start) {
    out.reset();
    // An unrestricted direction takes the definition's record whole, period included; a bounded
    // subset gets no period, since it does not run round.
    if (sub.infinite()) {
        out = def;
        out.set_periodic(def.period());
        return;
    }
    double offset = 0.0;
    int copies = 1;
    if (periodic && period > 0.0) {
        // A subset up to one period long can straddle the seam, so each value is tried in two
        // neighbouring periods.
        copies = 2;
        if (sub.bounded_below()) {
            // The two loops leave offset at the period holding the subset's start: def_start +
            // offset is at or below it by less than one period. With def_start 0, period 10 and
            // subset [17, 23], offset climbs to 20 and drops back to 10; a value at 1 then gives
            // 11, rejected, and 21, kept.
            while (sub.start_pt() > def_start + offset)
                offset += period;
            while (sub.start_pt() < def_start + offset)
                offset -= period;
        }
    }
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *vals = def.discontinuities(n, order);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < copies; ++k) {
                double x = vals[i] + offset + k * period;
                // Only values inside the subset by more than resnor count, so a discontinuity on a
                // boundary is not reported.
                if (sub.bounded_below() && !(x > sub.start_pt() + resnor))
                    continue;
                if (sub.bounded_above() && !(x < sub.end_pt() - resnor))
                    continue;
                out.add_discontinuity(x, order);
            }
    }
}

}  // namespace

// One undefined surface, built at first use and kept for the program's life, stands for the null
// reference.
template <>
spline &null_ref_object<spline>() {
    static spline sentinel;
    return sentinel;
}

// ---- construction and ownership

spline::spline() : fit(nullptr), rev(0), disc_range() {}

// Takes a use of the definition, which the destructor gives up. A null def is allowed and makes an
// undefined surface.
spline::spline(spl_sur *def) : fit(def), rev(0), disc_range() {
    if (fit)
        fit->add_ref();
}

spline::spline(bs3_surface bs) : fit(new exact_spl_sur(bs)), rev(0), disc_range() { fit->add_ref(); }

// The definition is shared, not copied. The base must be copied before copy_cache_from, which
// compares against this object's subset_range.
spline::spline(spline const &other) : surface(other), fit(other.fit), rev(other.rev), disc_range() {
    if (fit)
        fit->add_ref();
    copy_cache_from(other);
}

spline &spline::operator=(spline const &other) {
    if (&other == this)
        return *this;
    surface::operator=(other);
    take(other.fit);
    rev = other.rev;
    copy_cache_from(other);
    return *this;
}

spline::~spline() {
    if (fit)
        fit->remove_ref();
}

// The new use is taken before the old one is dropped, so taking the definition already held cannot
// delete it in between.
void spline::take(spl_sur *d) {
    if (d)
        d->add_ref();
    if (fit)
        fit->remove_ref();
    fit = d;
}

// Copies each direction's discontinuities only where the other's record was made for the subset
// range now held here; otherwise that direction is left empty under a default range. The caller
// must have set subset_range already.
void spline::copy_cache_from(spline const &other) {
    interval u = interval(), v = interval();
    u_disc.reset();
    v_disc.reset();
    if (other.disc_range.u_range() == subset_range.u_range()) {
        u_disc = other.u_disc;
        u_disc.set_periodic(other.u_disc.period());
        u = subset_range.u_range();
    }
    if (other.disc_range.v_range() == subset_range.v_range()) {
        v_disc = other.v_disc;
        v_disc.set_periodic(other.v_disc.period());
        v = subset_range.v_range();
    }
    disc_range = par_box(u, v);
}

surface *spline::make_copy() const { return new spline(*this); }

bs3_surface spline::sur() const { return fit ? fit->sur() : nullptr; }
double spline::fitol() const { return fit ? fit->fitol() : 0.0; }

void spline::set_sur(bs3_surface s) {
    if (fit)
        fit->set_sur(s);
}

// Readies the definition for a change that other surfaces must not see: a shared one is swapped
// for a copy, and one used here alone is kept, with clear_trans called on it.
void spline::make_single_ref() {
    if (fit == nullptr)
        return;
    if (fit->mult())
        take(static_cast<spl_sur *>(fit->copy()));
    else
        fit->clear_trans();
}

int spline::undef() const { return fit == nullptr; }
int spline::parametric() const { return 1; }
int spline::type() const { return 10; }

// The result lives in one static buffer that the next call overwrites, for whichever spline it is
// made, so use or copy it first. Names are cut to 29 characters.
char const *spline::type_name() const {
    static char buffer[30];
    char const *name = fit ? fit->type_name() : "";
    size_t n = strlen(name);
    size_t k = n < 29 ? n : 29;
    memcpy(buffer, name, k);
    buffer[k] = 0;
    // The suffix needs eight bytes with its terminator, so names of up to 21 characters get it and
    // longer ones stand alone.
    if (n + 8 < sizeof buffer)
        memcpy(buffer + n, "-spline", 8);
    return buffer;
}

// ---- reversal, transformation, equality

surface &spline::negate() {
    // Only this handle's flag changes; other surfaces on the same definition keep their sense.
    rev = !rev;
    return *this;
}

spline spline::operator-() const { return negated_copy(*this); }

surface &spline::operator*=(transf const &t) {
    if (is_null_ref(t) || t.identity() || fit == nullptr)
        return *this;
    spl_sur *moved = static_cast<spl_sur *>(fit->make_trans(t));
    if (moved != fit)
        take(moved);
    // A reflection turns the cross product of the parameter directions to the other side of the
    // mirrored normal. Flipping the flag makes the surface's normal follow the image.
    if (t.reflect())
        rev = !rev;
    return *this;
}

spline operator*(spline const &s, transf const &t) { return transformed_copy(s, t); }

bool spline::operator==(surface const &other) const {
    // The type test must come first, since the cast below is unchecked.
    if (other.type() != 10)
        return false;
    spline const &o = static_cast<spline const &>(other);
    if (rev != o.rev)
        return false;
    // A shared definition settles the matter without the full comparison.
    if (fit == o.fit)
        return true;
    return fit != nullptr && o.fit != nullptr && (static_cast<subtype_object const &>(*fit) ==
                                                    static_cast<subtype_object const &>(*o.fit)) != 0;
}

// ---- enquiries forwarded to the definition

unit_vector spline::point_normal(position const &p, par_pos const &guess) const {
    return turned(fit->point_normal(p, guess));
}

unit_vector spline::point_outdir(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    return turned(fit->point_outdir(p, guess));
}

unit_vector spline::eval_normal(par_pos const &uv) const {
    surface_evaluator_poll();
    return turned(fit->eval_normal(uv));
}

unit_vector spline::eval_outdir(par_pos const &uv) const {
    surface_evaluator_poll();
    return turned(fit->eval_outdir(uv));
}

void spline::point_prin_curv(position const &p, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                             par_pos const &guess) const {
    surface_evaluator_poll();
    fit->point_prin_curv(p, dir1, cur1, dir2, cur2, guess);
    // Curvature signs are relative to the normal, so a reversed surface negates both: 0.5 and -0.2
    // become -0.5 and 0.2. dir1 stays and dir2 turns, which keeps their handedness about the
    // turned normal.
    if (rev) {
        cur1 = -cur1;
        cur2 = -cur2;
        dir2 = -dir2;
    }
}

void spline::eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                            double &cur2) const {
    surface_evaluator_poll();
    fit->eval_prin_curv(uv, dir1, cur1, dir2, cur2);
    if (rev) {
        cur1 = -cur1;
        cur2 = -cur2;
        dir2 = -dir2;
    }
}

double spline::point_cross(position const &p, unit_vector const &dir, par_pos const &guess) const {
    surface_evaluator_poll();
    double k = fit->point_cross(p, dir, guess);
    return rev ? -k : k;
}

double spline::eval_cross(par_pos const &uv, unit_vector const &dir) const {
    surface_evaluator_poll();
    double k = fit->eval_cross(uv, dir);
    return rev ? -k : k;
}

// Parameters, positions and derivatives do not depend on the side, so this and the next three
// enquiries pass the definition's answer on without looking at rev.
par_pos spline::param(position const &p, par_pos const &guess) const {
    surface_evaluator_poll();
    return fit->param(p, guess);
}

par_vec spline::param_unitvec(unit_vector const &dir, par_pos const &uv) const {
    surface_evaluator_poll();
    return fit->param_unitvec(dir, uv);
}

void spline::eval(par_pos const &uv, position &pos, vector *first, vector *second) const {
    surface_evaluator_poll();
    fit->eval(uv, pos, first, second);
}

position spline::eval_position(par_pos const &uv) const {
    surface_evaluator_poll();
    return fit->eval_position(uv);
}

// Finds the foot of the perpendicular by the definition's own method or, with new_perp_surface on,
// by surface_perp. In the second case null reference arguments mark results not wanted. Both
// branches must leave normal and curvatures in the definition's sense, because rev is applied once
// at the end.
void spline::point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                        par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    if (!new_perp_surface.on()) {
        fit->point_perp(p, foot, normal, curv, guess, param_out);
    } else {
        bool want_n = !is_null_ref(normal), want_c = !is_null_ref(curv);
        vector first[2], second[3];
        par_pos uv;
        position f;
        // The normal needs first derivatives and the curvatures need both levels, so only what the
        // wanted results call for is requested.
        surface_perp(*this, p, guess, resabs * 0.001, uv, f, want_n || want_c ? first : nullptr,
                     want_c ? second : nullptr, 1);
        unit_vector n = normalise(first[0] * first[1]);
        surf_princurv c;
        if (want_c)
            surf_deriv_to_curv(first, second, c.dir1, c.cur1, c.dir2, c.cur2);
        // Results built from the derivatives follow du cross dv, which is opposite to the
        // definition's normal when its parameters are left-handed. They are turned here to agree
        // with it.
        if (fit->left_handed_uv())
            spl_turn_over(n, c);
        if (!is_null_ref(foot))
            foot = f;
        if (want_n)
            normal = n;
        if (want_c)
            curv = c;
        if (!is_null_ref(param_out))
            param_out = uv;
    }
    // Passes over null references by itself. On a left-handed, reversed definition this undoes the
    // turn made above.
    if (rev)
        spl_turn_over(normal, curv);
}

int spline::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant q) const {
    return evaluate_iter(uv, nullptr, pos, derivs, nd, q);
}

// Evaluates through the definition and fills levels it did not supply by finite differences.
// Returns the number of derivative levels available, which may still be below nd.
int spline::evaluate_iter(par_pos const &uv, surface_evaldata *data, position &pos, vector **derivs, int nd,
                          evaluate_surface_quadrant q) const {
    surface_evaluator_poll();
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "spline::evaluate() at uv = ");
        uv.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n\tevaluating %d derivatives\n", nd);
        obri_fprintf(debug_file_ptr, "\tquadrant = %s\n", evaluate_surface_quadrant_name(q));
    }
    int n = fit->evaluate_iter(uv, data, pos, derivs, nd, q);
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "\tevaluated %d derivatives\n", n);
        trace_levels(pos, derivs, 0, n);
    }
    // A negative count goes back as its size, and differencing is skipped even when that is less
    // than nd: -1 with nd = 2 returns 1.
    if (n < 0)
        return -n;
    if (n < nd) {
        // Differencing starts from the n levels already in place. With nd = 3 and n = 2, only the
        // third level is sought.
        int got = finite_difference_derivatives(uv, pos, derivs, nd, n, 0.0001, 0.0001, q);
        if (tracing()) {
            obri_fprintf(debug_file_ptr, "\tdifferenced %d derivatives\n", got - n);
            trace_levels(pos, derivs, n, got);
        }
        return got;
    }
    return n;
}

surface_evaldata *spline::make_evaldata() const { return fit ? fit->make_evaldata() : nullptr; }
int spline::accurate_derivs(par_box const &r) const { return fit->accurate_derivs(r); }

int spline::planar(position &root, unit_vector &normal) const { return fit ? fit->planar(root, normal) : 0; }
int spline::singular_u(double u) const { return fit ? fit->singular_u(u) : 0; }
int spline::singular_v(double v) const { return fit ? fit->singular_v(v) : 0; }

int spline::left_handed_uv() const {
    if (fit == nullptr)
        return 0;
    // Reversal turns the normal but leaves the parameters, so it swaps the handedness; a
    // left-handed definition seen reversed is right-handed. The comparisons with 0 reduce both
    // flags to plain truth values first.
    return (fit->left_handed_uv() != 0) != (rev != 0);
}

curve *spline::u_param_line(double v) const { return fit ? fit->u_param_line(v, *this) : nullptr; }
curve *spline::v_param_line(double u) const { return fit ? fit->v_param_line(u, *this) : nullptr; }

int spline::test_point_tol(position const &p, double tol, par_pos const &guess, par_pos &param_out) const {
    surface_evaluator_poll();
    if (fit == nullptr)
        return 0;
    // Tolerances finer than resabs are raised to it.
    return fit->test_point_tol(p, tol < resabs ? resabs : tol, guess, param_out);
}

surf_normcone spline::normal_cone(par_box const &r, int approx_ok, transf const &t) const {
    surface_evaluator_poll();
    surf_normcone c = fit->normal_cone(r, approx_ok);
    // The reversal comes before the transformation, and only the axis is altered by either.
    if (rev)
        c.axis = -c.axis;
    if (!is_null_ref(t))
        c.axis = c.axis * t;
    return c;
}

box spline::bound(par_box const &r, transf const &t) const {
    box b = fit->bound(r);
    // An empty box is passed through untransformed.
    if (!is_null_ref(t) && !b.x_range().empty())
        b = b * t;
    return b;
}

box spline::bound(box const &region, transf const &t) const {
    box b = fit->bound(NULL_REF);
    if (!is_null_ref(t) && !b.x_range().empty())
        b = b * t;
    // The region is applied after t, so it must be given in the transformed space.
    if (!is_null_ref(region))
        b &= region;
    return b;
}

// ---- ranges and periodicity

interval spline::param_range_u(box const &b) const {
    if (fit == nullptr)
        return interval();
    // A subset range is returned as it stands, without using b to narrow it.
    if (subsetted_u())
        return subset_range.u_range();
    return fit->param_range_u(b);
}

interval spline::param_range_v(box const &b) const {
    if (fit == nullptr)
        return interval();
    if (subsetted_v())
        return subset_range.v_range();
    return fit->param_range_v(b);
}

par_box spline::param_range(box const &b) const { return par_box(param_range_u(b), param_range_v(b)); }

// A direction with a subset range is never periodic, even when the subset spans a full period; its
// reported period is then 0, which split_dir relies on.
int spline::periodic_u() const { return fit && !subsetted_u() ? fit->periodic_u() : 0; }
int spline::periodic_v() const { return fit && !subsetted_v() ? fit->periodic_v() : 0; }
double spline::param_period_u() const { return periodic_u() ? fit->param_period_u() : 0.0; }
double spline::param_period_v() const { return periodic_v() ? fit->param_period_v() : 0.0; }

int spline::closed_u() const {
    if (fit == nullptr || !fit->closed_u())
        return 0;
    if (!subsetted_u())
        return 1;
    // A subset of a closed direction is still closed if it goes all the way round. For a full
    // range of length 10, [3, 13] is closed and [3, 8] is not, with resnor of slack.
    return !(fit->param_range_u().length() > subset_range.u_range().length() + resnor);
}

int spline::closed_v() const {
    if (fit == nullptr || !fit->closed_v())
        return 0;
    if (!subsetted_v())
        return 1;
    return !(fit->param_range_v().length() > subset_range.v_range().length() + resnor);
}

// ---- discontinuities of the subset

void spline::update_u_disc_info() const {
    interval const sub = subset_range.u_range();
    if (disc_range.u_range() == sub)
        return;
    u_disc.reset();
    if (fit == nullptr) {
        disc_range = par_box(interval(), disc_range.v_range());
        return;
    }
    disc_range = par_box(sub, disc_range.v_range());
    derive_disc(u_disc, fit->u_disc_info, sub, fit->periodic_u(), fit->param_period_u(),
                fit->param_range_u().start_pt());
}

void spline::update_v_disc_info() const {
    interval const sub = subset_range.v_range();
    if (disc_range.v_range() == sub)
        return;
    v_disc.reset();
    if (fit == nullptr) {
        disc_range = par_box(disc_range.u_range(), interval());
        return;
    }
    disc_range = par_box(disc_range.u_range(), sub);
    derive_disc(v_disc, fit->v_disc_info, sub, fit->periodic_v(), fit->param_period_v(),
                fit->param_range_v().start_pt());
}

double const *spline::discontinuities_u(int &n, int order) const {
    update_u_disc_info();
    return u_disc.discontinuities(n, order);
}

double const *spline::discontinuities_v(int &n, int order) const {
    update_v_disc_info();
    return v_disc.discontinuities(n, order);
}

int spline::discontinuous_at_u(double u) const {
    update_u_disc_info();
    return u_disc.discontinuous_at(u);
}

int spline::discontinuous_at_v(double v) const {
    update_v_disc_info();
    return v_disc.discontinuous_at(v);
}

// ---- subsets and splits

spline *spline::subset(par_box const &range) const {
    if (fit == nullptr)
        return new spline(*this);
    // The subset is cut into the definition, and the new surface starts out forward, so the sense
    // has to be copied over.
    spline *s = new spline(fit->subset(range));
    s->rev = rev;
    return s;
}

// Splits at t in u (dir 0) or v: the part below t is returned and the part above stays here.
// Either surface may end up undefined. In a periodic direction nothing is divided; the surface is
// reopened to run once round from t, and the returned one has no definition.
spline *spline::split_dir(double t, int dir) {
    spline *result = new spline();
    result->rev = rev;
    // Drops the cached record for this direction only, as its extent is about to change.
    disc_range = dir == 0 ? par_box(interval(), disc_range.v_range()) : par_box(disc_range.u_range(), interval());
    if (fit == nullptr)
        return result;
    // The end tests apply only without a period. For a range [0, 10], t = 0 returns an undefined
    // surface and leaves this one whole, while t = 10 hands everything to the result.
    if (!(dir == 0 ? periodic_u() : periodic_v())) {
        interval r = dir == 0 ? param_range_u() : param_range_v();
        if (t <= r.start_pt() + resnor)
            return result;
        if (t >= r.end_pt() - resnor) {
            // Everything lies below t: the result takes it all.
            result->fit = fit;
            result->subset_range = subset_range;
            // The use moves with the pointer, so there is no add_ref, and clearing fit stops the
            // destructor from giving the same use up again.
            fit = nullptr;
            return result;
        }
    }
    make_single_ref();
    // Period, start and the seam's discontinuity order are read now because the split changes the
    // definition they come from.
    double p = dir == 0 ? param_period_u() : param_period_v();
    double s = dir == 0 ? fit->param_range_u().start_pt() : fit->param_range_v().start_pt();
    int order = dir == 0 ? fit->u_disc_info.discontinuous_at(s) : fit->v_disc_info.discontinuous_at(s);
    spl_sur *pieces[2] = {nullptr, nullptr};
    if (dir == 0)
        fit->split_u(t, pieces);
    else
        fit->split_v(t, pieces);
    if (pieces[0] == nullptr) {
        // The whole definition lies above t and stays here.
    } else if (pieces[1] == nullptr) {
        result->fit = fit;  // with this surface's use
        fit = nullptr;
    } else {
        spl_sur *old = fit;
        // Uses of both pieces are taken before the old definition is released, since a piece may
        // be that definition itself.
        pieces[0]->add_ref();
        pieces[1]->add_ref();
        old->remove_ref();
        if (p != 0.0) {
            if (dir == 0) {
                // Rejoins the pieces across the old seam. With range [0, 10] and t = 4, the piece
                // [0, 4] moves to [10, 14] and is appended to [4, 10], giving [4, 14].
                pieces[0]->shift_u(p);
                pieces[1]->append_u(*pieces[0]);
                // The old seam is now an interior point, at 10 in that example, so a discontinuity
                // recorded at the start s must be entered there.
                if (order > 0)
                    pieces[1]->u_disc_info.add_discontinuity(s + p, order);
            } else {
                pieces[0]->shift_v(p);
                pieces[1]->append_v(*pieces[0]);
                if (order > 0)
                    pieces[1]->v_disc_info.add_discontinuity(s + p, order);
            }
            // Once appended, the lower piece is no longer needed here; the result gets no
            // definition.
            pieces[0]->remove_ref();
        } else {
            // The use added above passes to the result.
            result->fit = pieces[0];
        }
        fit = pieces[1];
    }
    if (subsetted()) {
        if (dir == 0) {
            // The result's half is taken first, because the next statement overwrites the range it
            // is cut from. A subset [2, 8] split at 5 leaves [2, 5] in the result and [5, 8] here.
            result->subset_range = par_box(cut_at(subset_range.u_range(), t, true), subset_range.v_range());
            subset_range = par_box(cut_at(subset_range.u_range(), t, false), subset_range.v_range());
        } else {
            result->subset_range = par_box(subset_range.u_range(), cut_at(subset_range.v_range(), t, true));
            subset_range = par_box(subset_range.u_range(), cut_at(subset_range.v_range(), t, false));
        }
    }
    if (tracing()) {
        obri_fprintf(debug_file_ptr, dir == 0 ? "splsur::split_u() at t = " : "splsur::split_v() at t = ");
        debug_real(t, debug_file_ptr);
        result->debug("\nReturning ", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return result;
}

spline *spline::split_u(double t) { return split_dir(t, 0); }
spline *spline::split_v(double t) { return split_dir(t, 1); }

// ---- persistence and debug

void spline::save() const {
    if (save_version_number >= 103) {
        write_id("spline");
    } else {
        // The form before 103 has no place for the sense, and restore_data sets it forward, so a
        // reversed surface draws a warning.
        if (rev)
            sys_warning(OLD_SAVE_REV);
        write_int(10);
    }
    save_data();
}

void spline::save_data() const {
    if (save_version_number >= 103) {
        write_logical(rev, 200, "forward", "reversed");
        save_subtype(fit);
    } else if (fit) {
        // The old form writes the definition's data with no kind name; restore_data reads it back
        // as "exactsur".
        fit->save_data();
    } else {
        // An undefined surface reads back as an exact one without an approximation.
        bs3_surface_save(nullptr);
        write_newline(0);
    }
    surface::save_data();
}

void spline::restore_data_deferring_fit() {
    // The definition is the next subtype read, one deeper than here.
    spl_sur_fit_defer_scope const defer(restore_subtype_depth() + 1);
    // Runs while the scope object is alive; the permission to defer ends when it is destroyed on
    // return.
    restore_data();
}

void spline::restore_data() {
    // Only the definition of the spline restore_data_deferring_fit reads may keep a rebuild
    // left to first use: any other, also one met again by reference, settles here, and
    // definitions nested in this one's may not defer.
    bool const deferring = spl_sur::fit_defer_depth() == restore_subtype_depth() + 1;
    // Reading at depth 0 under a scope of 1 defers, as 1 equals 0 + 1. A spline met at depth 1
    // would need 2, so it settles at once, and the -1 set here keeps its own nested definitions
    // from deferring.
    spl_sur_fit_defer_scope const nested(deferring ? restore_subtype_depth() + 1 : -1);
    // The old definition is released first because fit is assigned directly below, without take.
    take(nullptr);
    if (restore_version_number >= 104) {
        rev = read_logical("forward", "reversed");
        fit = restored_subtype_as<spl_sur>(dispatch_restore_subtype("sur", nullptr, 0));
    } else if (restore_version_number >= 103) {
        // No subtype marks yet: the id is read here, so that no mark is looked for in a binary
        // file, where looking would take the id.
        rev = read_logical("forward", "reversed");
        char id[256];
        id[0] = 0;
        read_id(id, sizeof id);
        fit = restored_subtype_as<spl_sur>(dispatch_restore_subtype("sur", id, 0));
    } else {
        rev = 0;
        fit = restored_subtype_as<spl_sur>(dispatch_restore_subtype("sur", "exactsur", 0));
    }
    if (fit) {
        // Takes this surface's use of the definition, new or met again by reference, before settle
        // works on it.
        fit->add_ref();
        if (!deferring)
            fit->settle();
    }
    surface::restore_data();
    // The cached records describe the previous definition, so they are emptied together with the
    // range that marks them current.
    u_disc.reset();
    v_disc.reset();
    disc_range = par_box();
}

surface *restore_spline() { return restore_surface_kind<spline>(); }

// Does nothing without a file, and a null leader counts as an empty one.
void spline::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *lead = leader ? leader : "";
    obri_fprintf(fp, "splined surface");
    if (rev)
        obri_fprintf(fp, " reversed from");
    if (fit) {
        obri_fprintf(fp, ":\n%s", lead);
        fit->debug(lead, brief_surface_debug.on(), fp);
    } else {
        obri_fprintf(fp, " NULL");
    }
    debug_range(lead, fp);
}
