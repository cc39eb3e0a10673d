// The degenerate side of the surface (an apex, a pole): the curve is intersected with the
// surface trimmed back around the singular point, and where it passes through that point the
// intersector crawls from it along the curve to learn whether the curve lies in the surface
// there or crosses it.

#include <math.h>

#include <memory>

#include "intersct/kernint/cusf/csi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The rate of arc length per parameter at the point. Where the curve stops (a degenerate end of
// a parameter curve) a parameter length made from it would be 0 or infinite, so the mean rate
// over the whole range stands in for it.
double speed_at(BOUNDED_CURVE *bc, CVEC &c) {
    // The derivative has to be prepared before Pt() is read.
    c.prepare_data(1);
    double const g = c.Pt().len();
    if (g >= resnor)
        return g;
    double const L = bc->range().length();
    double mean = 0.0;
    if (L > 0) {
        mean = bc->cu()->length(bc->start(), bc->end()) / L;
        // Written as a negation so that a NaN length also falls through to the chord.
        if (!(mean >= resnor)) {
            // A curve kind that gives no length: the chord of the range.
            CVEC a(bc, bc->start(), 0), b(bc, bc->end(), 0);
            mean = (b.P() - a.P()).len() / L;
        }
    }
    // A closed curve of no known length has a zero chord too, so 1.0 is the last resort. The
    // result is thus at least resnor, and callers divide by it without a check.
    return mean >= resnor ? mean : 1.0;
}

// The range of the curve beyond distance d from the point at t, on the high or the low side;
// none when shorter than e of arc length.
void make_curve_part(BOUNDED_CURVE *bc, double t, double d, double e, std::unique_ptr<interval> &slot, int high) {
    // d and e are arc lengths, turned into parameters with the speed at t alone, so the cut is a
    // linear estimate. With t = 2, speed 4 and d = 0.1 the high part starts at 2.025. If what
    // remains is shorter than e the slot keeps what it held.
    CVEC c(bc, t, 0);
    double const g = speed_at(bc, c);
    if (high) {
        double const a = t + d / g;
        if (bc->end() - a >= e / g)
            slot.reset(new interval(a, bc->end()));
    } else {
        double const b = t - d / g;
        if (b - bc->start() >= e / g)
            slot.reset(new interval(bc->start(), b));
    }
}

// Puts the crawl step back to its default on every way out of the scope, since the step is state
// of the intersector and would otherwise carry over into later crawls.
struct step_reset {
    FUNCTION *f;
    ~step_reset() { f->set_crawl_default_step_size(null); }
};

// The downcast is unchecked: v must be a CURVE_FVAL, as the values made from cs_fval are.
double param_of(FVAL const &v) { return static_cast<CURVE_FVAL const &>(v).cvec().t(); }

}  // namespace

// Rebuilds a root on this intersector's own curve and surface from its parameters alone. A
// sub-intersection's root was found on a curve piece and a trimmed surface that are destroyed with
// CSI_PARTS, so it can't be moved over as it is. Value types, side types and fuzzy ends are
// copied, not worked out again.
CSI_ROOT *CSI::remake_root(CSI_ROOT &r) {
    CVEC c(bcu(), r.cvec().t(), 0);
    SVEC s(bsf(), r.svec().uv(), 99, 99);
    std::unique_ptr<FVAL> v(cs_fval(c, s).copy());
    v->set_type(r.value()->type());
    std::unique_ptr<FVAL> e;
    if (CS_FVAL *end = r.coi_end()) {
        // c and s can be reused for the far end because the first value has already been copied.
        c.overwrite(end->cvec().t(), 0);
        s.overwrite(end->svec().uv(), 99, 99);
        e.reset(cs_fval(c, s).copy());
        e->set_type(end->type());
    }
    CSI_ROOT *n = static_cast<CSI_ROOT *>(new_root(v.get(), e.get()));
    // The root now owns both values, so the local pointers must let go of them.
    v.release();
    e.release();
    n->set_types(r.entry_type(), r.leave_type());
    n->set_fuzzy(r.fuzzy_low(), r.fuzzy_high());
    return n;
}

// Returns 0 when there is no degenerate side or no trimmed surface to work on, and 1 when the
// roots of the treated pieces, or of a curve lying wholly in the surface, are on this root list.
int CSI::remove_singularities() {
    DEGENERATE_BOUNDARY *db = bsf()->degenerate_boundary(0);
    if (!db)
        return 0;
    CSI_PARTS parts;
    if (!analyse_singularity(*db, parts))
        return 0;
    if (parts.root) {
        CSI_ROOT &r = *parts.root;
        // The type is set before remake_root, which copies it from the old value instead of
        // testing flatness again.
        if (flat(*r.value())) {
            r.value()->set_type(FVAL_TANGENT);
            if (r.coi_end())
                r.coi_end()->set_type(FVAL_TANGENT);
        }
        merge_root_lists(remake_root(r));
    }
    // The whole curve lies in the surface, so the single root already merged is the full answer.
    if (parts.done)
        return 1;
    if (!parts.surface)
        return 0;
    // new_CSI takes an angle, so the stored value is turned back into one. The clamp keeps
    // rounding such as 1.0000001 from making asin return NaN.
    double const angle = fuzzy_cos_ == 0 ? 0.0 : asin(fuzzy_cos_ > 1 ? 1 : fuzzy_cos_ < -1 ? -1 : fuzzy_cos_);
    for (BOUNDED_CURVE *part : {parts.curve_low.get(), parts.curve_high.get()}) {
        if (!part)
            continue;
        std::unique_ptr<CSI> sub(new_CSI(part, parts.surface.get(), epsilon(), angle));
        sub->intersect();
        // The roots belong to sub, which dies at the end of this pass, so remade copies are
        // merged.
        for (CSI_ROOT *r = sub->first_csi_root(); r; r = r->next_root())
            merge_root_lists(remake_root(*r));
    }
    return 1;
}

// Fills parts with the trimmed surface, the curve pieces still to be intersected and a root at the
// singular point if the curve passes through it.
int CSI::analyse_singularity(DEGENERATE_BOUNDARY &bdry, CSI_PARTS &parts) {
    BOUNDED_CURVE *bc = bcu();
    double const e = epsilon();
    double d = 0, t = 0;
    bc->distance(bdry.P(), d, t, resabs);
    // The curve misses the singular point by more than the tolerance, so the surface can be
    // trimmed by that very distance and the curve kept in one piece, with no root here.
    if (d > e) {
        parts.surface.reset(bsf()->trim_back_from_singularity(d, bdry));
        parts.curve_low.reset(new BOUNDED_CURVE(bc->cu(), bc->range()));
        return 1;
    }
    SVEC s(bsf(), bdry.mid_point(), 99, 99);
    CVEC c(bc, t, 0);
    SING_CRAWL rec;
    // rec only borrows c and s. The crawl moves s, so the type and regularity tests further down
    // see s as the crawl left it.
    rec.cvec = &c;
    rec.svec = &s;
    crawl_from_singularity(rec);
    parts.root = std::move(rec.root);
    if (rec.whole) {
        parts.done = 1;
        return 1;
    }
    // A lower limit on the trim radius. With a tolerance of 1e-6 it is 1e-5, and 0.01 if one of
    // the two tests below holds.
    double size = 10 * e;
    if (s.type() == SVEC_SINGULAR_SECOND)
        size *= 1000;
    if (s.regular())
        size *= 1000;
    if (fabs(rec.radius) < size)
        rec.radius = size;
    parts.surface.reset(bsf()->trim_back_from_singularity(rec.radius, bdry));
    if (rec.low_range)
        parts.curve_low.reset(new BOUNDED_CURVE(bc->cu(), *rec.low_range));
    if (rec.high_range)
        parts.curve_high.reset(new BOUNDED_CURVE(bc->cu(), *rec.high_range));
    return 1;
}

// Tests each side of the singular point for a curve that runs along the singular direction, crawls
// along the sides that pass, and sorts the outcome into five cases. Each case leaves a root, a
// trim radius and the curve ranges still to be searched in rec.
int CSI::crawl_from_singularity(SING_CRAWL &rec) {
    CVEC &c = *rec.cvec;
    SVEC &s = *rec.svec;
    BOUNDED_CURVE *bc = bcu();
    BOUNDED_SURFACE *bs = bsf();
    double const e = epsilon();
    double const P = period();
    bool const periodic = P != null;
    double const t0 = c.t();
    // On a periodic curve the window is centred on the singular point, half a period each way, so
    // neither end falls near it just because the seam does.
    double const lo = periodic ? t0 - P / 2 : bc->start();
    double const hi = periodic ? t0 + P / 2 : bc->end();
    double const g0 = speed_at(bc, c);
    // The parameter length that covers one tolerance of arc at the singular point.
    double const delta = e / g0;
    CVEC clo(bc, lo, 0), chi(bc, hi, 0);
    std::unique_ptr<FVAL> fa, fb;

    bool const near_lo = t0 < lo + e / speed_at(bc, clo);
    bool const near_hi = t0 > hi - e / speed_at(bc, chi);
    int done_lo = 0, done_hi = 0;
    SVEC_TYPE const type = s.type();
    unit_vector const T = c.T();
    // Taken before side_passes runs, since parametrise_singular may change what s reports.
    vector const sdir = s.singular_direction();
    unit_vector const dir = normalise(sdir);

    // Whether the curve runs into the singular point along the singular direction on one side.
    auto side_passes = [&](int forward) -> bool {
        // A cheap first test: going forward the tangent must oppose the singular direction by at
        // least 0.5 in cosine, going backward it must agree by as much.
        if (type == SVEC_SINGULAR_SECOND) {
            double const k = T % dir;
            if (forward ? k > -0.5 : k < 0.5)
                return false;
        }
        if (!s.parametrise_singular(c, forward))
            return false;
        // The tangent is projected into the tangent plane, so only its direction within the
        // surface is compared.
        unit_vector const &N = s.N();
        vector const w = T - (N % T) * N;
        vector const sd = s.singular_direction();
        double const sigma = w % sd;
        if (forward ? sigma >= 0 : sigma <= 0)
            return false;
        // Squared cosine against a limit of 1 - 1e-9, which lets through an angle of about 3e-5
        // radians at most. Comparing squares avoids two square roots.
        return !(sigma * sigma < 0.999999999 * w.len_sq() * sd.len_sq());
    };
    // A side with less than a tolerance of curve left is not crawled, and its done flag and code
    // stay 0. The value is copied at once because testing the other side parametrises s afresh.
    if (!near_lo && side_passes(0)) {
        done_lo = 1;
        fa.reset(cs_fval(c, s).copy());
        fa->set_type(FVAL_BOUND);
    }
    if (!near_hi && side_passes(1)) {
        done_hi = 1;
        fb.reset(cs_fval(c, s).copy());
        fb->set_type(FVAL_BOUND);
    }
    if ((c.P() - s.P()).len() > resnor)
        s.relax(c.P());
    // Brings s back onto the boundary if it has strayed: rs.u is clamped to the boundary's range,
    // and rs.v is set to 0 when it lies on the side away from the surface. With the surface on the
    // left, v = -0.01 becomes 0 and v = 0.02 stays.
    if (BOUNDARY *b = s.boundary()) {
        par_pos rs = b->uv_to_rs(s.uv());
        bool changed = false;
        interval const rr = b->r_range();
        if (rs.u < rr.start_pt()) {
            rs.u = rr.start_pt();
            changed = true;
        } else if (rs.u > rr.end_pt()) {
            rs.u = rr.end_pt();
            changed = true;
        }
        if ((b->sf_on_left() != 0) == (rs.v < 0)) {
            if (rs.v != 0)
                changed = true;
            rs.v = 0;
        }
        if (changed)
            s.overwrite(b->rs_to_uv(rs), 99, 99);
    }

    step_reset reset_step{this};
    rec.whole = 0;
    // Must precede the crawls, which use this step. With e = 1e-6 and speed 2, delta is 5e-7 and
    // the steps are 5e-6 and 5e-4.
    if (type == SVEC_SINGULAR_FIRST)
        set_crawl_default_step_size(10 * delta);
    else if (type == SVEC_SINGULAR_SECOND)
        set_crawl_default_step_size(1000 * delta);

    std::unique_ptr<FVAL> out_lo, out_hi;
    int code_lo = 0, code_hi = 0;
    double v_lo = 0, v_hi = 0, t_lo = t0, t_hi = t0;
    // Codes: 0 not crawled, 1 no progress, 2 reached the target, 3 left the surface on the way.
    // For code 1 the result is a copy of the starting value, so tt is the start parameter.
    auto crawl_side = [&](FVAL &from, double target, int &code, std::unique_ptr<FVAL> &out, double &v, double &tt) {
        prepare_interval(from, NULL_REF, 1);
        FVAL *got = nullptr;
        FUN_CRAWL_CODE const cc = crawl(from, target, got);
        if (cc == FUN_CRAWL_REACHED)
            code = 2;
        else if (cc == FUN_CRAWL_LEFT)
            code = 3;
        else {
            // The abort state is cleared so that a failed crawl on one side doesn't stop the work
            // that follows.
            if (cc == FUN_CRAWL_ABORTED)
                reset_abort();
            code = 1;
            got = &from;
        }
        if (!got)
            got = &from;
        out.reset(got->copy());
        v = out->value();
        tt = param_of(*out);
    };
    if (done_hi) {
        // With only one side crawled, the other end of the stretch is the singular point itself.
        if (!done_lo)
            out_lo.reset(fb->copy());
        crawl_side(*fb, hi, code_hi, out_hi, v_hi, t_hi);
    }
    if (done_lo) {
        if (!done_hi)
            out_hi.reset(fa->copy());
        crawl_side(*fa, lo, code_lo, out_lo, v_lo, t_lo);
    }
    // The value at the singular point itself, for the sides that were not crawled.
    std::unique_ptr<FVAL> here(cs_fval(c, s).copy());
    if (!fa)
        fa.reset(here->copy());
    if (!fb)
        fb.reset(here->copy());
    if (!out_lo)
        out_lo.reset(fa->copy());
    if (!out_hi)
        out_hi.reset(fa->copy());

    // The flags may overlap and are tried in the order none, whole, low_coi, high_coi. An end
    // close to the singular point counts as reached for whole and as failed for none. Anything
    // left, such as codes 1 and 3, is taken as a crossing.
    bool const whole = (near_hi && code_lo == 2) || (near_lo && code_hi == 2) || (code_lo == 2 && code_hi == 2);
    bool const none = ((code_lo == 1 || near_lo) && (code_hi == 1 || near_hi)) || (!done_lo && !done_hi);
    bool const low_coi = code_lo == 2 && (!done_hi || code_hi == 1 || code_hi == 3);
    bool const high_coi = code_hi == 2 && (!done_lo || code_lo == 1 || code_lo == 3);
    bool const both_left = (near_lo && code_hi == 3) || (near_hi && code_lo == 3) || (code_lo == 3 && code_hi == 3);

    // Hands both values to the root and leaves the two pointers empty, so whatever is needed from
    // them must be read beforehand. An empty end gives a root with no coincident stretch.
    auto make_root = [&](std::unique_ptr<FVAL> &v, std::unique_ptr<FVAL> &end) {
        rec.root.reset(static_cast<CSI_ROOT *>(new_root(v.get(), end.get())));
        v.release();
        end.release();
    };
    if (none) {
        std::unique_ptr<FVAL> v(here->copy()), none_end;
        v->set_type(FVAL_BOUND);
        make_root(v, none_end);
        out_lo.reset();
        out_hi.reset();
        double radius = 10 * e;
        vector const cr = dir * T;
        // Twice the tolerance times the cotangent of the angle between curve and singular
        // direction: the flatter the angle, the longer the two stay close. At 0.1 radians this is
        // about 20e; at 45 degrees it is 2e, which the limit below raises to 10e. The length test
        // avoids dividing by zero.
        if (cr.len() >= resnor && !near_lo)
            radius = 2 * e * fabs(dir % T) / cr.len();
        if (radius < 10 * e)
            radius = 10 * e;
        rec.radius = radius;
        if (!periodic) {
            if (!near_lo)
                make_curve_part(bc, t0, radius, e, rec.low_range, 0);
            if (!near_hi)
                make_curve_part(bc, t0, radius, e, rec.high_range, 1);
        } else {
            // On a periodic curve what remains is one piece running round from just after the
            // point to just before it a period later, so only low_range is used.
            double const dr = radius / g0;
            if (P - 2 * dr > delta)
                rec.low_range.reset(new interval(t0 + dr, t0 + P - dr));
        }
    } else if (whole) {
        make_root(out_lo, out_hi);
        if (!periodic) {
            rec.root->classify_entry(null);
            rec.root->classify_leave(null);
        }
        rec.whole = 1;
    } else if (low_coi) {
        // Read before make_root takes out_lo away.
        double const tfa = param_of(*fa), tol0 = param_of(*out_lo);
        std::unique_ptr<FVAL> end(fa->copy());
        make_root(out_lo, end);
        if (!periodic)
            rec.root->classify_leave(tfa);
        double const radius = 10 * e;
        rec.radius = radius;
        if (!periodic) {
            make_curve_part(bc, tol0, radius, e, rec.low_range, 0);
            make_curve_part(bc, t0, radius, e, rec.high_range, 1);
            // The crawl has already covered the curve up to t_hi, so the search of the high side
            // starts no earlier than that.
            if (code_hi == 3 && rec.high_range && rec.high_range->start_pt() < t_hi)
                rec.high_range.reset(new interval(t_hi, rec.high_range->end_pt()));
        } else {
            // L is the part of the period outside the coincident stretch; t0 + L is the stretch's
            // low end, one period on.
            double const L = P - (tfa - tol0);
            double const dr = radius / g0;
            if (L - 2 * dr > delta)
                rec.low_range.reset(new interval(t0 + dr, t0 + L - dr));
        }
    } else if (high_coi) {
        double const tfb = param_of(*fb);
        std::unique_ptr<FVAL> start(fb->copy());
        make_root(start, out_hi);
        if (!periodic)
            rec.root->classify_leave(t_hi);
        double const radius = 10 * e;
        rec.radius = radius;
        if (!periodic) {
            make_curve_part(bc, t0, radius, e, rec.low_range, 0);
            make_curve_part(bc, t_hi, radius, e, rec.high_range, 1);
            if (code_lo == 3 && rec.low_range && rec.low_range->end_pt() > t_lo)
                rec.low_range.reset(new interval(rec.low_range->start_pt(), t_lo));
        } else {
            // The mirror image of the low case: t0 - L is the stretch's high end moved back one
            // period.
            double const L = P - (t_hi - tfb);
            double const dr = radius / g0;
            if (L - 2 * dr > delta)
                rec.low_range.reset(new interval(t0 - L + dr, t0 - dr));
        }
    } else {
        // The curve crosses the surface at the singular point.
        std::unique_ptr<FVAL> v(here->copy()), no_end;
        v->set_type(FVAL_BOUND);
        make_root(v, no_end);
        CSI_ROOT &root = *rec.root;
        CS_FVAL &olo = static_cast<CS_FVAL &>(*out_lo);
        CS_FVAL &ohi = static_cast<CS_FVAL &>(*out_hi);
        // A side is classified by the distance where the crawl left only if that point is still
        // within the surface's bounds. Otherwise it is made fuzzy, ending at the singular point
        // itself.
        if (code_lo == 3 && !bs->out_of_bounds(olo.svec(), resabs))
            root.classify_entry(olo);
        else if (!periodic)
            root.classify_entry(t0);
        if (code_hi == 3 && !bs->out_of_bounds(ohi.svec(), resabs))
            root.classify_leave(ohi);
        else if (!periodic)
            root.classify_leave(t0);
        bool stepped_lo = false, stepped_hi = false;
        if (code_hi == 3) {
            // The interval is prepared again because the crawls above set it up for their own
            // starting values.
            prepare_interval(*out_hi, NULL_REF, 1);
            if (FVAL *st = step_from_fval(*fb, *out_hi, 1000 * e, 10 * e)) {
                v_hi = st->value();
                t_hi = param_of(*st);
                stepped_hi = true;
            }
        }
        if (code_lo == 3) {
            prepare_interval(*out_lo, NULL_REF, 1);
            if (FVAL *st = step_from_fval(*fa, *out_lo, 1000 * e, 10 * e)) {
                v_lo = st->value();
                t_lo = param_of(*st);
                stepped_lo = true;
            }
        }
        // The distances are signed, so their sizes are compared, with 10e as the least.
        v_lo = fabs(v_lo) > 10 * e ? fabs(v_lo) : 10 * e;
        v_hi = fabs(v_hi) > 10 * e ? fabs(v_hi) : 10 * e;
        // The smaller of the two distances is used when both sides left, so the trim doesn't reach
        // past the nearer one. With 3e-5 and 8e-5 the radius is 3e-5.
        double const radius = near_lo ? v_hi : near_hi ? v_lo : both_left ? (v_lo < v_hi ? v_lo : v_hi) : 10 * e;
        rec.radius = radius;
        // olo and ohi refer to these values and must not be used from here on.
        out_lo.reset();
        out_hi.reset();
        if (!periodic) {
            if (!near_lo) {
                if (!stepped_lo)
                    make_curve_part(bc, t0, radius, e, rec.low_range, 0);
                else if (t_lo - lo > delta)
                    rec.low_range.reset(new interval(lo, t_lo));
            }
            if (!near_hi) {
                if (!stepped_hi)
                    make_curve_part(bc, t0, radius, e, rec.high_range, 1);
                else if (hi - t_hi > delta)
                    rec.high_range.reset(new interval(t_hi, hi));
            }
        } else {
            double const dr = radius / g0;
            double const a = stepped_hi ? t_hi : t0 + dr;
            // The low end is moved up one period so that a single range runs from after the
            // crossing round to before it.
            double const b = stepped_lo ? t_lo + P : t0 + P - dr;
            if (b - a > delta)
                rec.low_range.reset(new interval(a, b));
        }
    }
    return 1;
}
