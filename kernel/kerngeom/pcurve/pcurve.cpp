/*
 * Wraps a counted par_cur with a sense and an offset, so each query is passed to the definition
 * and its answer corrected: the parameter is negated when rev is set, and off is added to
 * positions. Reversing and offsetting touch just the wrapper, while reparam() and split() change
 * the definition in place and so first call make_single_ref() to stop other users from seeing the
 * change. split() carries the most delicate bookkeeping, of use counts, sense and period, and
 * bound() relies on it to cut out a trimmed range. Saving and restoring follow one of two layouts,
 * chosen by version number.
 */
#include "kernel/kerngeom/pcurve/pcurve.h"

#include <math.h>
#include <string.h>

#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/exp_par_cur.h"
#include "kernel/kerngeom/pcurve/imp_par_cur.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_check.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

option_header brief_pcurve_debug("brief_pc#urve_debug", 1);

namespace {

bool tracing() { return pcurve_module_header.level >= 30 && debug_file_ptr != nullptr; }

// The piece moved (one of first and second) translated so that first ends where second
// starts; only explicit definitions move.
void meet(par_cur &first, par_cur &second, par_cur *moved) {
    // The type test also guards the cast below, since translate() exists just on the explicit
    // kind.
    if (moved->type() != exp_par_cur::id())
        return;
    par_pos end(0.0, 0.0), start(0.0, 0.0);
    first.eval(first.param_range().end_pt(), end);
    second.eval(second.param_range().start_pt(), start);
    par_vec d = moved == &second ? end - start : start - end;
    static_cast<exp_par_cur *>(moved)->translate(d);
}

// v moved by whole periods to within half a period of g.
double near_period(double v, double g, double per) {
    // A zero or negative period would keep the loops below from ending; the negated test also
    // catches NaN. For v = 6.2, g = 0.1 and per = 6.28, the difference 6.1 exceeds 3.14, so v
    // becomes -0.08.
    if (!(per > 0.0))
        return v;
    while (v - g > per / 2.0)
        v -= per;
    while (v - g < -per / 2.0)
        v += per;
    return v;
}

}  // namespace

pcurve::pcurve() : fit(nullptr), rev(0), off(0.0, 0.0) {}

pcurve::pcurve(pcurve const &o) : fit(o.fit), rev(o.rev), off(o.off) {
    if (fit)
        fit->add_ref();
}

pcurve &pcurve::operator=(pcurve const &o) {
    // The new use is counted before the old one is released, so that self-assignment cannot drop
    // the last use of the definition.
    if (o.fit)
        o.fit->add_ref();
    if (fit)
        fit->remove_ref();
    fit = o.fit;
    rev = o.rev;
    off = o.off;
    return *this;
}

pcurve::~pcurve() {
    if (fit)
        fit->remove_ref();
}

pcurve::pcurve(bs2_curve c, double fitol, surface const &s) : fit(new exp_par_cur(c, fitol, s)), rev(0), off(0.0, 0.0) {
    fit->add_ref();
}

// Index 2 gives surface 2 forward, and -2 gives surface 2 reversed; 0 also lands on surface 2,
// forward.
pcurve::pcurve(intcurve const &c, int index)
    : fit(new imp_par_cur(c, index == 1 || index == -1)), rev(index < 0), off(0.0, 0.0) {
    fit->add_ref();
}

pcurve::pcurve(par_cur *def) : fit(def), rev(0), off(0.0, 0.0) {
    if (fit)
        fit->add_ref();
}

void pcurve::take(par_cur *d) {
    if (d)
        d->add_ref();
    if (fit)
        fit->remove_ref();
    fit = d;
}

interval pcurve::param_range() const {
    if (fit == nullptr)
        return interval();
    // Reversal mirrors the range as well: a definition over [2, 5] is seen as [-5, -2].
    interval r = fit->param_range();
    return rev ? -r : r;
}

double pcurve::param_period() const { return fit ? fit->param_period() : 0.0; }

char const *pcurve::type_name() const {
    static char buffer[40];
    char const *name = fit ? fit->type_name() : "";
    size_t n = strlen(name);
    // The 8 bytes are "-pcurve" with its terminating zero. A name of 32 characters or more gets no
    // suffix and is cut to 39, which leaves room for the zero.
    if (n + 8 >= sizeof buffer) {
        size_t k = n < 39 ? n : 39;
        memcpy(buffer, name, k);
        buffer[k] = 0;
    } else {
        memcpy(buffer, name, n);
        memcpy(buffer + n, "-pcurve", 8);
    }
    return buffer;
}

// The pcurve must hold a definition, since fit is used unchecked. P may be omitted, as
// eval_deriv() does, so the offset is added only to a real position.
void pcurve::eval(double t, par_pos &P, par_vec &D1, par_vec &D2) const {
    fit->eval(rev ? -t : t, P, D1, D2);
    if (!is_null_ref(P))
        P += off;
    if (rev && !is_null_ref(D1))
        D1 = -D1;
}

par_pos pcurve::eval_position(double t) const {
    par_pos P(0.0, 0.0);
    eval(t, P);
    return P;
}

par_vec pcurve::eval_deriv(double t) const {
    par_vec D(0.0, 0.0);
    eval(t, NULL_REF, D);
    return D;
}

par_pos pcurve::eval_position(position const &X, double t) const {
    par_pos g = eval_position(t);
    surface const *s = surf();
    if (s == nullptr)
        return g;
    par_pos uv = s->param(X, g);
    if (s->periodic_u())
        uv.u = near_period(uv.u, g.u, s->param_period_u());
    if (s->periodic_v())
        uv.v = near_period(uv.v, g.v, s->param_period_v());
    return uv;
}

void pcurve::make_single_ref() {
    if (fit == nullptr)
        return;
    // A definition with other users is replaced by a private copy, which take() counts before it
    // releases the shared one.
    if (fit->mult_ref())
        take(static_cast<par_cur *>(fit->copy()));
    else
        fit->clear_trans();
}

pcurve &pcurve::negate() {
    rev = !rev;
    return *this;
}

pcurve pcurve::operator-() const {
    pcurve p(*this);
    p.negate();
    return p;
}

pcurve &pcurve::operator+=(par_vec const &d) {
    off += d;
    return *this;
}
pcurve &pcurve::operator-=(par_vec const &d) {
    off -= d;
    return *this;
}
pcurve pcurve::operator+(par_vec const &d) const {
    pcurve p(*this);
    p += d;
    return p;
}
pcurve pcurve::operator-(par_vec const &d) const {
    pcurve p(*this);
    p -= d;
    return p;
}
pcurve operator+(par_vec const &d, pcurve const &p) { return p + d; }

void pcurve::reparam(double a, double b) {
    if (fit == nullptr)
        return;
    make_single_ref();
    // The definition runs over the mirrored range: asking for [0, 1] on a reversed pcurve sets
    // [-1, 0] below, which param_range() turns back into [0, 1].
    if (rev)
        fit->reparam(-b, -a);
    else
        fit->reparam(a, b);
}

pcurve &pcurve::operator*=(transf const &t) {
    if (is_null_ref(t) || t.identity() || fit == nullptr)
        return *this;
    // The offset is in parameter space, so a transform of the model leaves it as it is.
    par_cur *moved = static_cast<par_cur *>(fit->make_trans(t));
    if (moved != fit)
        take(moved);
    return *this;
}

pcurve operator*(pcurve const &p, transf const &t) {
    pcurve r(p);
    r *= t;
    return r;
}

void pcurve::set_surface(surface const &s) {
    if (fit)
        fit->set_surface(s);
}

// For a periodic definition with t inside its range, nothing is handed back: the two parts are
// rejoined so that the period starts at t, and the returned pcurve is empty. An empty result is
// therefore normal and must be checked for by callers.
pcurve *pcurve::split(double t, par_pos const &uv) {
    pcurve *ret = new pcurve;
    ret->rev = rev;
    ret->off = off;
    if (fit == nullptr)
        return ret;
    make_single_ref();
    double s = rev ? -t : t;
    double P = fit->param_period();
    par_vec g(0.0, 0.0);
    // The gap between the two ends in (u, v) has to be measured now, while the definition is still
    // whole.
    if (P != 0.0) {
        interval r = param_range();
        g = eval_position(r.end_pt()) - eval_position(r.start_pt());
    }
    par_pos local(0.0, 0.0);
    // The definition knows nothing of the offset, so the caller's point is brought back into its
    // space first.
    if (!is_null_ref(uv))
        local = uv - off;
    par_cur *old = fit;
    par_cur *pieces[2] = {nullptr, nullptr};
    old->split(s, is_null_ref(uv) ? null_ref_object<par_pos>() : local, pieces);
    par_cur *before = pieces[0], *after = pieces[1];
    if (before && after) {
        // Each part carries one use; the divided definition's is released.
        before->add_ref();
        after->add_ref();
        // The divided definition can itself be one of the pieces, so it is released only after
        // both have been counted; the other order could delete it.
        old->remove_ref();
        fit = nullptr;
        if (P != 0.0) {
            // The piece moved by a period is also moved in (u, v) to meet the other: a periodic
            // definition's ends may lie a surface period apart.
            if (rev) {
                after->shift(-P);
                meet(*after, *before, after);
                off += g;
            } else {
                // With period 10 and a cut at 3, the pieces cover [0, 3] and [3, 10]. The front
                // piece moves to [10, 13] and is appended, giving [3, 13].
                before->shift(P);
                meet(*after, *before, before);
            }
            after->append(*before);
            before->remove_ref();
            fit = after;
        } else if (!rev) {
            ret->fit = before;
            fit = after;
        } else {
            // A reversed pcurve meets the pieces in the opposite order. For a definition over [0,
            // 10] and t = -4, the cut is at s = 4: this keeps [0, 4], seen as [-4, 0], and the
            // caller gets [4, 10], seen as [-10, -4].
            fit = before;
            ret->fit = after;
        }
    } else if (!rev && before) {
        // The cut falls at or beyond the far end. A periodic curve moves on by one period and, in
        // (u, v), by its end gap; any other is handed over whole, its counted use passing to ret
        // without a new add_ref().
        if (P != 0.0) {
            fit->shift(P);
            off += g;
        } else {
            ret->fit = fit;
            fit = nullptr;
        }
    } else if (rev && after) {
        if (P != 0.0) {
            fit->shift(-P);
            off += g;
        } else {
            ret->fit = fit;
            fit = nullptr;
        }
    }
    return ret;
}

par_box pcurve::bound(interval const &range) const {
    bool tr = tracing();
    if (fit == nullptr)
        return par_box();
    interval r = param_range();
    double P = param_period();
    if (tr) {
        obri_fprintf(debug_file_ptr, "pcurve::bound()\n\tcurve range ");
        r.debug(debug_file_ptr);
        if (P != 0.0)
            obri_fprintf(debug_file_ptr, " (periodic)");
        obri_fprintf(debug_file_ptr, "\n");
    }
    bool trim = false;
    interval want = r;
    if (!is_null_ref(range)) {
        if (tr) {
            obri_fprintf(debug_file_ptr, "\ttrim range ");
            range.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        want = interval(range.bounded_below() ? range.start_pt() : r.start_pt(),
                        range.bounded_above() ? range.end_pt() : r.end_pt());
        if (P != 0.0) {
            par_vec g = eval_position(r.end_pt()) - eval_position(r.start_pt());
            // A curve whose ends lie apart in (u, v) covers different ground in each period, so a
            // moved start or end needs a trim. One that closes in (u, v) has the same box from any
            // start, so only a shorter range does: over [0, 10], asking for [3, 13] trims the
            // first kind and not the second.
            if (g.len() >= resnor)
                trim = fabs(want.start_pt() - r.start_pt()) > resnor || fabs(want.end_pt() - r.end_pt()) > resnor;
            else
                trim = r.length() - resnor > want.length();
        } else {
            trim = !(range >> r);
        }
    }
    par_box result;
    if (!trim) {
        result = fit->bound() + off;
    } else {
        // The copy shares the definition until split() makes its own, so this pcurve is unchanged.
        // For a curve over [0, 10] and a wanted [3, 7], the first cut discards [0, 3] and the
        // second returns [3, 7]. For [12, 15] the first cut takes everything, and mid comes back
        // empty.
        pcurve work(*this);
        delete work.split(want.start_pt());
        pcurve *mid = work.split(want.end_pt());
        if (mid->fit == nullptr) {
            if (tr)
                obri_fprintf(debug_file_ptr, "\tno range overlap: empty box\n");
            delete mid;
            return par_box();
        }
        result = mid->fit->bound() + mid->off;
        delete mid;
    }
    if (tr) {
        obri_fprintf(debug_file_ptr, "Resulting bound:\n\t");
        result.debug("", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return result;
}

// ---- save, restore, debug

void save_pcurve(pcurve const *p) {
    if (p == nullptr)
        write_id("null_pcurve");
    else
        p->save();
}

void pcurve::save() const {
    write_id("pcurve");
    save_data();
}

void pcurve::save_data() const {
    write_logical(rev, 200, "forward", "reversed");
    if (save_version_number >= 105) {
        save_subtype(fit);
        write_real(off.u);
        write_real(off.v);
        return;
    }
    // The old layout holds an explicit curve and no offset.
    bs2_curve_save(cur());
    write_real(fitol());
    write_newline(1);
    save_surface(surf());
    write_newline(1);
}

void pcurve::restore_data() {
    rev = read_logical("forward", "reversed");
    // The old definition is released and the pointer cleared before reading, so an error midway
    // cannot lead to a second release.
    if (fit)
        fit->remove_ref();
    fit = nullptr;
    if (restore_version_number >= 105) {
        fit = restored_subtype_as<par_cur>(dispatch_restore_subtype(nullptr, nullptr, 0));
        if (fit)
            fit->add_ref();
        off.u = read_real();
        off.v = read_real();
    } else {
        fit = static_cast<par_cur *>(restore_exp_par_cur());
        if (fit)
            fit->add_ref();
        off = par_vec(0.0, 0.0);
    }
}

pcurve *restore_pcurve() {
    char id[257];
    read_id(id, 257);
    if (strcmp(id, "null_pcurve") == 0)
        return nullptr;
    // A damaged record must not pass for "no pcurve".
    if (strcmp(id, "pcurve") != 0)
        sys_error(UNIMPLEMENTED_CURVE);
    // Volatile because the pointer is set inside the trap and read in its catch part: a plain
    // local could have lost its value after a longjmp.
    pcurve *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new pcurve;
        made->restore_data();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

void pcurve::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "parameter-space curve");
    if (rev)
        obri_fprintf(fp, " reversed from");
    if (fit) {
        obri_fprintf(fp, ":\n%s", leader);
        fit->debug(leader, brief_pcurve_debug.on(), fp);
    } else {
        obri_fprintf(fp, " NULL curve");
    }
    obri_fprintf(fp, "\n%soffset by (", leader);
    off.debug(fp);
    obri_fprintf(fp, ")");
}

template <>
pcurve &null_ref_object<pcurve>() {
    static pcurve sentinel;
    return sentinel;
}
