/*
 * Intersects a bounded curve with a bounded surface by finding the zeros of the distance between a
 * curve point and its foot. d3_cu_sf_int limits unbounded input, runs CSI::intersect and turns the
 * roots into a linked list of records. intersect treats singularities of the surface first where
 * there are any, then splits the curve's spans and the surface's patches until a pair is simple
 * enough to give close regions for the root finder. process_roots then finds out on which side the
 * curve enters and leaves each root, and brings feet outside the range back onto the boundary or
 * drops the root. The step count and the nesting flag are shared by all intersections, so they are
 * restored on the way out.
 */
#include "intersct/kernint/cusf/csi.h"

#include <math.h>

#include <algorithm>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/chord.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/span.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tensor.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The steps of the running subdivision search and whether a singularity treatment runs.
constinit int subdivision_steps = 0;
constinit int nested_flag = 0;

// Puts back what it found when the intersection ends, also when an error passes.
struct steps_keeper {
    int saved;
    steps_keeper() : saved(subdivision_steps) {}
    ~steps_keeper() { subdivision_steps = saved; }
};

// The earlier value is put back rather than 0, so that a treatment started inside another one
// still leaves the flag set for the outer one.
struct nesting_keeper {
    int saved;
    nesting_keeper() : saved(nested_flag) { nested_flag = 1; }
    ~nesting_keeper() { nested_flag = saved; }
};

// The destructor switches the abort off whatever it was before, so two of these must not overlap
// on one function.
struct bounds_abort {
    CS_FUNCTION *f;
    explicit bounds_abort(CS_FUNCTION *fn) : f(fn) { f->abort_when_out_of_bounds(); }
    ~bounds_abort() { f->dont_abort_when_out_of_bounds(); }
};

double param_of(FVAL const &v) { return static_cast<CURVE_FVAL const &>(v).cvec().t(); }

// Rounding can take the product of two unit vectors just past 1, where acos gives no number.
double clamp_unit(double x) { return x > 1 ? 1 : x < -1 ? -1 : x; }

// x brought into [lo, hi] by one length of the range when it lies less than that outside.
double wrap_into(double x, double lo, double hi) {
    // In [0, 10] a value of 10.5 becomes 0.5 and -0.2 becomes 9.8, but 25 stays, because one
    // length does not bring it inside.
    double const L = hi - lo;
    if (x > hi && x - L >= lo)
        return x - L;
    if (x < lo && x + L <= hi)
        return x + L;
    return x;
}

// uv taken across the seam of each direction in which the bounded surface spans the whole range
// of a surface whose two sides there meet (within resabs, at uv's other parameter), though it
// is not periodic: a skin of closed sections may not know it is closed.
par_pos across_seam(BOUNDED_SURFACE const &bs, par_pos uv) {
    surface const *s = bs.sf();
    if (s == nullptr)
        return uv;
    par_box const &r = bs.range();
    auto spans = [](interval const &whole, interval const &part) {
        return whole.finite() && part.finite() && whole.start_pt() == part.start_pt() &&
               whole.end_pt() == part.end_pt() && part.end_pt() > part.start_pt();
    };
    // The other parameter may lie outside as well, so it is clamped before the two sides are
    // compared; the surface is then evaluated only within its bounded range.
    auto within = [](double x, interval const &i) {
        return x < i.start_pt() ? i.start_pt() : x > i.end_pt() ? i.end_pt() : x;
    };
    interval const ur = r.u_range(), vr = r.v_range();
    bool const out_u = uv.u < bs.lo_u() || uv.u > bs.hi_u(), out_v = uv.v < bs.lo_v() || uv.v > bs.hi_v();
    if (out_u && !bs.periodic_u() && vr.finite() && spans(s->param_range_u(), ur)) {
        double const v = within(uv.v, vr);
        double const u = wrap_into(uv.u, bs.lo_u(), bs.hi_u());
        // The wrapped parameter is taken only if the two opposite sides really meet there. On an
        // open surface the distance between them exceeds resabs and uv stays where it was.
        if (u != uv.u &&
            (s->eval_position(par_pos(bs.lo_u(), v)) - s->eval_position(par_pos(bs.hi_u(), v))).len() < resabs)
            uv.u = u;
    }
    if (out_v && !bs.periodic_v() && ur.finite() && spans(s->param_range_v(), vr)) {
        double const u = within(uv.u, ur);
        double const v = wrap_into(uv.v, bs.lo_v(), bs.hi_v());
        if (v != uv.v &&
            (s->eval_position(par_pos(u, bs.lo_v())) - s->eval_position(par_pos(u, bs.hi_v()))).len() < resabs)
            uv.v = v;
    }
    return uv;
}

}  // namespace

int csi_subdivision_steps() { return subdivision_steps; }
void set_csi_subdivision_steps(int n) { subdivision_steps = n; }
int csi_nested() { return nested_flag; }

// ---- CSI_ROOT

CSI_ROOT::CSI_ROOT(CS_FVAL *value, CS_FVAL *coi_end) : ROOT(value, coi_end), fuzzy_low_(null), fuzzy_high_(null) {}

CSI_ROOT::CSI_ROOT(CSI_ROOT const &other)
    : ROOT(other), fuzzy_low_(other.fuzzy_low_), fuzzy_high_(other.fuzzy_high_) {}

CSI_ROOT &CSI_ROOT::operator=(CSI_ROOT const &other) {
    if (this != &other) {
        ROOT::operator=(other);
        fuzzy_low_ = other.fuzzy_low_;
        fuzzy_high_ = other.fuzzy_high_;
    }
    return *this;
}

CSI_ROOT::~CSI_ROOT() {}

// Records that the function stayed zero on this side as far as t. A null t still sets ROOT_ZERO
// but leaves the root without a fuzzy limit there.
void CSI_ROOT::classify_entry(double t) {
    entry_ = ROOT_ZERO;
    fuzzy_low_ = t;
}

void CSI_ROOT::classify_leave(double t) {
    leave_ = ROOT_ZERO;
    fuzzy_high_ = t;
}

void CSI_ROOT::classify_entry(FVAL const &v) {
    ROOT::classify_entry(v);
    double const t = param_of(v);
    // The limit only moves towards the root: with 0.3 held, a sample at 0.4 may replace it and one
    // at 0.2 is ignored. The sample must also be nearly zero, below twice the epsilon, to count as
    // part of the fuzzy stretch.
    if (fuzzy_low_ != null && !(t > fuzzy_low_))
        return;
    FUNCTION *f = fval_->fn();
    double const e = f ? f->epsilon() : resabs;
    if (fabs(v.value()) < 2 * e)
        fuzzy_low_ = t;
}

void CSI_ROOT::classify_leave(FVAL const &v) {
    ROOT::classify_leave(v);
    double const t = param_of(v);
    // Towards the root from above means a smaller parameter.
    if (fuzzy_high_ != null && !(t < fuzzy_high_))
        return;
    FUNCTION *f = fval_->fn();
    double const e = f ? f->epsilon() : resabs;
    if (fabs(v.value()) < 2 * e)
        fuzzy_high_ = t;
}

CSI_PARTS::CSI_PARTS() {}
CSI_PARTS::~CSI_PARTS() {
    // The curve parts and the root may refer to the trimmed surface: it goes last.
    root.reset();
    curve_low.reset();
    curve_high.reset();
    surface.reset();
}

SING_CRAWL::SING_CRAWL() {}
SING_CRAWL::~SING_CRAWL() {}

// ---- CSI

CSI::CSI() : CS_FUNCTION(), regions_(nullptr), fuzzy_cos_(null), boundary_reach_(null) {}

// For unit vectors, the product of curve tangent and surface normal is the sine of the angle
// between the curve and the tangent plane, so the sine of the given angle is the limit to compare
// with. An angle of 0.1 gives 0.0998. Angle 0 gives 0, which no absolute value is below, and
// classify_roots then goes by the tangent flag.
CSI::CSI(BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs, double tol, double angle)
    : CS_FUNCTION(bc, bs, tol), regions_(nullptr), fuzzy_cos_(angle == 0 ? 0.0 : sin(angle)), boundary_reach_(null) {}

CSI::~CSI() {
    // The value of a root may be this class's: strip before the base goes.
    CSI::strip();
}

void CSI::strip() {
    FUNCTION::strip();
    delete_regions();
}

CSI *CSI::new_CSI(BOUNDED_CURVE *bc, BOUNDED_SURFACE *bs, double tol, double angle) {
    return new CSI(bc, bs, tol, angle);
}

ROOT *CSI::new_root(FVAL *value, FVAL *coi_end) {
    return new CSI_ROOT(static_cast<CS_FVAL *>(value), static_cast<CS_FVAL *>(coi_end));
}

SPAN *CSI::root_span() { return bcu()->root(); }

BISPAN *CSI::root_bispan() { return bsf()->root(); }

// Applies the chain rule to the distance along the curve: the slope is the normal times the
// curve's derivative, and the second derivative adds the curvature term. A line of speed 2 that
// meets a plane at 30 degrees has slope 1 in size. distance tells how many derivatives it could
// supply; those it could not stay null. The result is the shared working value, which the next
// call overwrites.
CS_FVAL &CSI::cs_fval(CVEC &c, SVEC &s) {
    c.prepare_data(2);
    double d = null;
    CURVATURE_MATRIX H;
    int const n = s.distance(c.P(), d, H);
    double f = n < 0 ? null : d, f1 = null, f2 = null;
    if (n > 0)
        f1 = H.N() % c.Pt();
    if (n > 1)
        f2 = H.triple(c.Pt()) + H.N() % c.Ptt();
    cs_val_.overwrite_cs(c, s, f, f1, f2, FVAL_OTHER);
    return cs_val_;
}

double CSI::third_derivative(double t) {
    // The working value must still be the one at t, as its curve point and foot are reused here;
    // for another t the answer is null.
    if (t != cs_val_.t())
        return null;
    CVEC &c = cs_val_.cvec();
    c.prepare_data(3);
    double d = null;
    CURVATURE_MATRIX H;
    THIRD_RANK_TENSOR K;
    if (cs_val_.svec().distance(c.P(), d, H, K) < 3)
        return null;
    vector const c1 = c.Pt(), c2 = c.Ptt(), c3 = c.Pttt();
    // The chain rule has three equal mixed terms in the first and second curve derivatives. They
    // appear as two plus one, with the factors in either order, which agree because a curvature
    // matrix is symmetric.
    return H.N() % c3 + 2 * ((c2 % H) % c1) + (c1 % H) % c2 + c1 % ((K % c1) % c1);
}

bool CSI::flat(FVAL &v) const {
    CS_FVAL &cv = static_cast<CS_FVAL &>(v);
    if (cv.svec().uv_unset() || cv.cvec().unset())
        return false;
    return VEC_orthogonal(cv.svec().N(), cv.cvec().T(), resnor);
}

// The steps depend on each other. Singularities are treated first, and the general search runs
// only when that treatment returns 0 or was not needed. Roots are classified after the regions
// have been searched, and once more after the split at the boundaries. That last part is left to
// the outermost intersection, so a nested one returns before its roots are split.
int CSI::intersect() {
    steps_keeper keep_steps;
    int r = 0;
    if (!bsf()->regular()) {
        {
            nesting_keeper nest;
            r = remove_singularities();
        }
        bounds_abort off(this);
        post_process();
    }
    if (r == 0 && produce_close_regions()) {
        process_close_regions();
        process_roots();
    }
    if (!nested_flag) {
        split_at_boundaries();
        process_roots();
    }
    return 1;
}

int CSI::produce_close_regions() {
    // Each search counts from zero. The keeper in intersect gives an enclosing search its own
    // count back afterwards.
    subdivision_steps = 0;
    SPAN *s = root_span();
    BISPAN *b = root_bispan();
    // The result is not looked at: if the search stops early, the regions gathered so far are
    // still processed.
    if (s && b)
        process_span_bispan(*s, *b);
    return 1;
}

namespace {

// Each tangent of the span against each normal of the patch stays clear of a right angle.
bool cones_pass(SPAN &span, BISPAN &bispan) {
    // Rough angles are tested first, to drop hopeless pairs early. Two narrow cones, both upper
    // angles under 0.6, then pass whatever the angle a between their axes: 0.3 and 0.4 pass even
    // with a = 1.2, so a tangency may remain in such a pair. Wider cones pass only if both angles
    // and a together stay below a right angle, which rules a tangency out.
    double const sr = span.cone_rough_angle(), br = bispan.cone_rough_angle();
    if (sr + br >= HALF_PI)
        return false;
    double const a = acos(clamp_unit(fabs(span.cone_axis() % bispan.cone_axis())));
    if ((sr > 0.6 || br > 0.6) && sr + br + a > HALF_PI)
        return false;
    double const su = span.cone_angle_upper(), bu = bispan.cone_angle_upper();
    if (su < 0.6 && bu < 0.6)
        return true;
    return su + bu + a < HALF_PI;
}

}  // namespace

// Works through the pairs by recursion. The return value steers the whole search, not just this
// pair: 0 unwinds every level, while 1 means that this pair is done and the search goes on. The
// step count covers all levels together, so it limits the total work and not only the depth.
int CSI::process_span_bispan(SPAN &span, BISPAN &bispan) {
    if (++subdivision_steps > CSI_MAX_SUBDIVISION_STEPS)
        return 0;
    double const e = epsilon();
    if (!BOX_clash(span.bx(), bispan.bx(), e))
        return 1;
    int const disc = span.discontinuities();
    // A span with a discontinuity is split before anything else, so the patch's boundary angle is
    // considered only for a smooth span. Either condition keeps the pair from being treated as
    // simple.
    bool split_bispan = !disc && bispan.max_boundary_angle() > 1.2;
    bool simple = !split_bispan && !disc && cones_pass(span, bispan);
    if (simple) {
        CHORD chord(*span.start_cvec(), *span.end_cvec());
        double tol = e;
        surface const &s = sf();
        // A fitted spline may lie off the true surface by its fit tolerance, so that is added or a
        // real contact could be missed. With an epsilon of 1e-6 and a fit of 1e-3 the clash test
        // uses 0.001001.
        if (SUR_is_spline(s) && !SUR_is_exact_spline(s) && !SUR_is_vertex_blend(s))
            tol += static_cast<spline const &>(s).fitol();
        if (bispan.clash(chord, tol)) {
            // The clash can leave several pieces of the chord, linked through next(), and each one
            // that is not null becomes a candidate region of its own.
            for (CHORD *piece = &chord; piece; piece = piece->next()) {
                if (piece->null_chord())
                    continue;
                CSI_region const res = add_close_region(*piece, &bispan);
                // CSI_REGION_WHOLE ends the entire search. CSI_REGION_SPLIT only sends this pair
                // on to a split of the patch, after the remaining pieces have had their turn.
                if (res == CSI_REGION_WHOLE)
                    return 0;
                if (res == CSI_REGION_SPLIT) {
                    split_bispan = true;
                    simple = false;
                }
            }
        }
    }
    if (simple)
        return 1;

    bool split_span;
    // A cone wider than a right angle is split first, the span before the patch. Next comes
    // whichever is already subdivided, the span again first. Otherwise the one with the wider cone
    // is split, and a tie goes to the patch: 0.5 against 0.5 splits the patch.
    if (!split_bispan && !disc) {
        if (span.cone_rough_angle() > HALF_PI)
            split_span = true;
        else if (bispan.cone_rough_angle() > HALF_PI)
            split_span = false;
        else if (span.subdivided())
            split_span = true;
        else if (bispan.subdivided())
            split_span = false;
        else
            split_span = !(bispan.cone_rough_angle() >= span.cone_rough_angle());
    } else {
        split_span = !split_bispan;
    }
    if (split_span) {
        // A span that cannot be divided further ends this pair without a region, and the search
        // goes on with the others. The same holds for a patch below.
        if (!span.subdivide())
            return 1;
        SPAN *s0 = span.sub_span0(), *s1 = span.sub_span1();
        if (!s0 || !s1)
            return 1;
        if (!process_span_bispan(*s0, bispan))
            return 0;
        return process_span_bispan(*s1, bispan);
    }
    if (!bispan.subdivide())
        return 1;
    BISPAN *b0 = bispan.sub_bispan0(), *b1 = bispan.sub_bispan1();
    if (!b0 || !b1)
        return 1;
    if (!process_span_bispan(span, *b0))
        return 0;
    return process_span_bispan(span, *b1);
}

// Finds for each root on which side of the surface the curve lies before and after it, by crawling
// away from the root until the function leaves zero. For nearly tangent roots the same crawl gives
// the fuzzy limits, the stretch in which the root could lie just as well.
void CSI::classify_roots() {
    BOUNDED_CURVE *bc = bcu();
    BOUNDED_SURFACE *bs = bsf();
    interval const R = bc->range();
    bool const periodic = bc->periodic() != 0;
    double const L = R.length();
    for (CSI_ROOT *root = first_csi_root(); root; root = root->next_root()) {
        CS_FVAL *value = root->value();
        CS_FVAL *end = root->coi_end();
        bool candidate = false;
        // A root is a candidate for fuzzy limits when the curve meets the surface at less than the
        // given angle. With no angle given the tangent flag decides, and a bound value counts in
        // either case.
        if (!value->cvec().unset() && !value->svec().uv_unset() &&
            fabs(value->cvec().T() % value->svec().N()) < fuzzy_cos_)
            candidate = true;
        if ((fuzzy_cos_ == 0 && value->is_tangent()) || value->is_bound())
            candidate = true;
        double const t0 = param_of(*value);
        // A coincidence over the whole length of the curve leaves nothing before or after it to
        // crawl into, so both sides are zero and have no limit.
        if (end && param_of(*end) - t0 >= L - resnor) {
            root->classify_entry(null);
            root->classify_leave(null);
            continue;
        }
        if (root->entry_type() == ROOT_UNKNOWN ||
            (root->entry_type() != ROOT_ZERO && candidate && root->fuzzy_low() == null)) {
            // A closed curve has no start to stop at, so the crawl may go back one full turn: with
            // a length of 6.283 a root at 1 is followed down to -5.283.
            double const target = periodic ? t0 - L : R.start_pt();
            // For a coincidence the far end serves as the second history point, so that the foot
            // guesses carry on out of the region in the right direction. The final 1 asks for this
            // open kind of interval.
            prepare_interval(*value, end ? static_cast<FVAL &>(*end) : static_cast<FVAL &>(NULL_REF), 1);
            FVAL *out = nullptr;
            FUN_CRAWL_CODE const code = crawl(*value, target, out);
            // Reaching the target means that the function stayed zero all the way. The target then
            // becomes the fuzzy limit, unless the foot there is out of bounds. If the crawl left
            // zero, the point where it did so classifies the side.
            if (code == FUN_CRAWL_REACHED) {
                CS_FVAL &o = static_cast<CS_FVAL &>(*out);
                root->classify_entry(bs->out_of_bounds(o.svec(), resabs) ? null : target);
            } else if (code == FUN_CRAWL_LEFT) {
                root->classify_entry(*out);
            } else if (code == FUN_CRAWL_ABORTED) {
                // The abort must be cleared, or it would still stand when the other side or the
                // next root is crawled. This side keeps the type it had.
                reset_abort();
            }
        }
        if (root->leave_type() == ROOT_UNKNOWN ||
            (root->leave_type() != ROOT_ZERO && candidate && root->fuzzy_high() == null)) {
            CS_FVAL &from = end ? *end : *value;
            double const t1 = param_of(from);
            double const target = periodic ? t0 + L : R.end_pt();
            prepare_interval(from, end ? static_cast<FVAL &>(*value) : static_cast<FVAL &>(NULL_REF), 1);
            FVAL *out = nullptr;
            // A root already at the end of the curve has no room to crawl, so it counts as having
            // reached the target, with its own value as the point reached.
            FUN_CRAWL_CODE const code = t1 < target ? crawl(from, target, out) : FUN_CRAWL_REACHED;
            if (!out)
                out = &from;
            if (code == FUN_CRAWL_REACHED) {
                CS_FVAL &o = static_cast<CS_FVAL &>(*out);
                root->classify_leave(bs->out_of_bounds(o.svec(), resabs) ? null : target);
            } else if (code == FUN_CRAWL_LEFT) {
                root->classify_leave(*out);
            } else if (code == FUN_CRAWL_ABORTED) {
                reset_abort();
            }
        }
        // A coincidence has no fuzzy limits. Setting a null limit keeps the type ROOT_ZERO and
        // clears the parameter stored by the crawl.
        if (end) {
            if (root->entry_type() == ROOT_ZERO)
                root->classify_entry(null);
            if (root->leave_type() == ROOT_ZERO)
                root->classify_leave(null);
        }
        if (!candidate)
            root->no_fuzz();
    }
}

void CSI::process_roots() {
    if (calls_to_find_roots() > 1) {
        bounds_abort off(this);
        post_process();
    }
    classify_roots();
    BOUNDED_SURFACE *bs = bsf();
    BOUNDED_CURVE *bc = bcu();
    par_box const range = bs->range();
    double const e = epsilon();
    double const reach = boundary_reach_ != null ? boundary_reach_ : e;
    CSI_ROOT *next = nullptr;
    for (CSI_ROOT *root = first_csi_root(); root; root = next) {
        // The successor is fetched first, because remove_root may take the current root out of the
        // list before the loop moves on.
        next = root->next_root();
        if (root->coi_end() || root->svec().uv_unset())
            continue;
        par_pos const uv = root->svec().uv();
        // In a periodic direction a parameter outside the range is the same point some turns away,
        // so only the other directions count as out.
        bool const out_u = !bs->periodic_u() && (uv.u < bs->lo_u() || uv.u > bs->hi_u());
        bool const out_v = !bs->periodic_v() && (uv.v < bs->lo_v() || uv.v > bs->hi_v());
        if (!out_u && !out_v)
            continue;
        bool saved = false;
        SVEC foot(root->svec());
        // Past the seam of a surface closed that way (not periodic), the foot found from a patch
        // on the other side is the same point a turn back: clamped to the seam it lies far off.
        par_pos const wrapped = across_seam(*bs, uv);
        if (wrapped.u != uv.u || wrapped.v != uv.v)
            foot.overwrite(wrapped, 99, 99);
        // Pulls the root onto the boundary by turns: the foot is clamped to the range, the curve
        // point is relaxed towards it, and the foot is relaxed towards the curve point and clamped
        // again. A gap above reach starts another round. A failed relaxation, or ten rounds
        // without closing the gap, leaves the root unsaved, and it is removed below.
        for (int attempt = 0; attempt < 10; ++attempt) {
            foot.overwrite(par_box_nearpoint(range, foot.uv()), 99, 99);
            foot.prepare_data(2);
            CVEC c(bc, root->cvec().t(), 0);
            c.prepare_data(2);
            if (!c.relax(foot.P()))
                break;
            if (!foot.relax(c.P()))
                break;
            foot.overwrite(par_box_nearpoint(range, foot.uv()), 99, 99);
            if ((c.P() - foot.P()).len() > reach)
                continue;
            double const speed = c.Pt().len();
            // Turns the length resabs into a parameter step: if resabs is 1e-6, a speed of 50
            // gives 2e-8. The moved root must stay within its fuzzy limits, widened by this step.
            // Limits of 0.4 and 0.6 accept a new parameter of 0.55, while a root at 0.5 without
            // limits may hardly move at all.
            double const delta = speed > 0 ? resabs / speed : 0.0;
            double const lo = root->fuzzy_low() != null ? root->fuzzy_low() : (double)root->cvec().t();
            double const hi = root->fuzzy_high() != null ? root->fuzzy_high() : (double)root->cvec().t();
            double const t = c.t();
            if (t >= lo - delta && t <= hi + delta) {
                // cs_fval marks the working value FVAL_OTHER, so the root's type is saved here and
                // put back after the copy.
                FVAL_TYPE const kind = root->value()->type();
                CS_FVAL &v = cs_fval(c, foot);
                if (!is_null_ref(v)) {
                    *root->value() = v;
                    root->value()->set_type(kind);
                    saved = true;
                }
            }
            break;
        }
        if (!saved)
            remove_root(root);
    }
}

ROOT *CSI::merge_roots(ROOT *first, ROOT *second) {
    CSI_ROOT *r1 = static_cast<CSI_ROOT *>(first);
    CSI_ROOT *r2 = static_cast<CSI_ROOT *>(second);
    double const low1 = r1->fuzzy_low() != null ? r1->fuzzy_low() : (double)r1->cvec().t();
    double const high1 = r1->fuzzy_high() != null ? r1->fuzzy_high()
                         : r1->coi_end()           ? (double)r1->coi_end()->cvec().t()
                                                   : (double)r1->cvec().t();
    double lo = r1->fuzzy_low(), hi = r1->fuzzy_high();
    if (r2->fuzzy_low() != null && r2->fuzzy_low() < low1)
        lo = r2->fuzzy_low();
    if (r2->fuzzy_high() != null && r2->fuzzy_high() > high1)
        hi = r2->fuzzy_high();
    // Both roots get the same limits, so the result does not depend on which of them the base
    // class keeps.
    r1->set_fuzzy(lo, hi);
    r2->set_fuzzy(lo, hi);
    return CS_FUNCTION::merge_roots(first, second);
}

// Expects the first root to come first along the curve. They stay apart when the second lies
// beyond the first one's high limit, or when its own low limit begins after the first one's end.
// With a high limit of 0.6, a second root at 0.7 is not merged. Roots without limits are not held
// apart here.
bool CSI::unmergeable(ROOT *first, ROOT *second) {
    CSI_ROOT *r1 = static_cast<CSI_ROOT *>(first);
    CSI_ROOT *r2 = static_cast<CSI_ROOT *>(second);
    double const t2 = r2->cvec().t();
    if (r1->fuzzy_high() != null && t2 > r1->fuzzy_high())
        return true;
    if (r2->fuzzy_low() == null)
        return false;
    double const end1 = r1->coi_end() ? (double)r1->coi_end()->cvec().t() : (double)r1->cvec().t();
    return r2->fuzzy_low() > end1;
}

// ---- the exported entry

namespace {

// Any type other than the two signed ones, such as a side that stayed zero or could not be
// classified, gives an unknown relation.
curve_surf_rel relation(ROOT_TYPE kind, bool tangent) {
    if (kind == ROOT_POSITIVE)
        return tangent ? cur_surf_out_tangent : cur_surf_outside;
    if (kind == ROOT_NOT_POSITIVE)
        return tangent ? cur_surf_in_tangent : cur_surf_inside;
    return cur_surf_unknown;
}

}  // namespace

namespace {

// An unbounded surface (a plane, a cylinder) limited to the part the curve can reach: its
// parameters within the curve's box, widened so that the patch is never thin across a flat or
// straight curve. The whole range stays when that leaves nothing bounded.
par_box reach_of_curve(surface const &sf, curve const &cu, interval const &range, double tol, par_box const &whole) {
    if (!range.finite())
        return whole;
    box const cb = cu.bound(range);
    if (!cb.x_range().finite() || !cb.y_range().finite() || !cb.z_range().finite())
        return whole;
    // One tenth of the box's diagonal plus ten tolerances: a diagonal of 20 gives a margin of
    // about 2. For a straight curve along an axis the box has no thickness, and this margin
    // provides it.
    double const m = 0.1 * (cb.high() - cb.low()).len() + 10.0 * tol;
    vector const w(m, m, m);
    par_box const reach = sf.param_range(box(cb.low() - w, cb.high() + w));
    if (!reach.u_range().finite() || !reach.v_range().finite() || reach.u_range().empty() || reach.v_range().empty())
        return whole;
    return reach & whole;
}

// An unbounded curve (a straight) limited to the part that can meet the surface: its
// parameters within the box of a bounded surface, widened; against an unbounded plane about
// where it crosses it, against a cylinder where it is within the radius of the axis. The whole
// range stays where nothing bounds it (a straight along a plane or a cylinder's axis, a cone).
interval reach_of_surface(curve const &cu, interval const &range, surface const &sf, par_box const &sbox,
                          double tol) {
    // A finite range is kept untouched; only an unbounded one is worth cutting down.
    if (range.finite())
        return range;
    auto widened = [&range](double lo, double hi, double m) {
        interval const r = interval(lo - m, hi + m) & range;
        // When the widened stretch misses the range, or cutting it still leaves it unbounded, the
        // full range is used, so that no part of the curve is lost by mistake.
        return r.finite() && !r.empty() ? r : range;
    };
    if (sbox.u_range().finite() && sbox.v_range().finite()) {
        box const sb = sf.bound(sbox);
        if (!sb.x_range().finite() || !sb.y_range().finite() || !sb.z_range().finite())
            return range;
        double const m = 0.1 * (sb.high() - sb.low()).len() + 10.0 * tol;
        vector const w(m, m, m);
        interval const r = cu.param_range(box(sb.low() - w, sb.high() + w)) & range;
        return r.finite() && !r.empty() ? r : range;
    }
    if (!CUR_is_straight(cu))
        return range;
    // A straight is P0 + t D with a constant D, so one position and one derivative at parameter 0
    // describe all of it.
    position const P0 = cu.eval_position(0.0);
    vector const D = cu.eval_deriv(0.0);
    double const speed = D.len();
    if (!(speed > resnor))
        return range;
    // A margin of one length unit plus ten tolerances, divided by the speed to make it a
    // parameter: a speed of 2 gives about 0.5.
    double const m = (1.0 + 10.0 * tol) / speed;
    if (SUR_is_plane(sf)) {
        plane const &pl = static_cast<plane const &>(sf);
        double const dn = D % pl.normal;
        // A straight almost parallel to the plane would divide by nearly zero in the next step,
        // and may lie in the plane over its whole length.
        if (fabs(dn) <= resnor * speed)
            return range;
        // The parameter at which the straight crosses the plane. From height 0 with a climb of 2
        // per unit to a plane at height 6, t0 is 3, and the range becomes about 2.5 to 3.5.
        double const t0 = ((pl.root_point - P0) % pl.normal) / dn;
        return widened(t0, t0, m);
    }
    if (SUR_is_cone(sf) && static_cast<cone const &>(sf).cylinder()) {
        ellipse const &e = static_cast<cone const &>(sf).base;
        unit_vector const &A = e.normal;
        // Across the axis the straight moves at |D x A|, from its nearest approach at tc.
        vector const Dp = D - (D % A) * A;
        double const across = Dp.len();
        if (!(across > resnor * speed))
            return range;
        vector const Q = P0 - e.centre;
        vector const Qp = Q - (Q % A) * A;
        // The parameter at which the part of the straight across the axis is shortest, found by
        // setting the derivative of its squared length to zero.
        double const tc = -(Qp % Dp) / (across * across);
        double const ratio = fabs(e.radius_ratio);
        double const R = e.major_axis.len() * (ratio > 1.0 ? ratio : 1.0) + tol;
        // The half-width in which the straight can be within the larger radius of the axis. With R
        // = 3, a cross speed of 2 and tc = 4, w is 1.5 and the stretch runs from 2.5 to 5.5 before
        // the margin.
        double const w = R / across;
        return widened(tc - w, tc + w, m);
    }
    return range;
}

}  // namespace

// Returns the records in the order of the roots: one for a single root, two for a coincidence. A
// range or box that is a null reference, empty or reversed is replaced by the natural range of the
// curve or surface, and a tolerance below resabs is raised to it.
curve_surf_int *d3_cu_sf_int(curve const &cu, interval const &range, surface const &sf, par_box const &box,
                             double tol, double angle) {
    if (tol < resabs)
        tol = resabs;
    interval const crange =
        !is_null_ref(range) && !range.empty() && range.end_pt() >= range.start_pt() ? range : cu.param_range();
    bool box_ok = !is_null_ref(box) && !box.u_range().empty() && !box.v_range().empty() &&
                  box.u_range().end_pt() >= box.u_range().start_pt() &&
                  box.v_range().end_pt() >= box.v_range().start_pt();
    par_box sbox = box_ok ? box : sf.param_range();

    // Volatile because it is changed in the try part and read again in the catch part and after
    // it.
    curve_surf_int *volatile head = nullptr;
    EXCEPTION_BEGIN
        std::unique_ptr<BOUNDED_CURVE> bc;
        std::unique_ptr<BOUNDED_SURFACE> bs;
        std::unique_ptr<CSI> csi;
    EXCEPTION_TRY
        bc.reset(new BOUNDED_CURVE(&cu, reach_of_surface(cu, crange, sf, sbox, tol)));
        // The curve is bounded first, because the reach on the surface is measured from its range.
        // A box given by the caller is used as it stands, even when it is unbounded.
        if (!box_ok && !(sbox.u_range().finite() && sbox.v_range().finite()))
            sbox = reach_of_curve(sf, cu, bc->range(), tol, sbox);
        bs.reset(BSF_make_bounded_surface(&sf, sbox));
        csi.reset(new CSI(bc.get(), bs.get(), tol, angle));
        // A root past a fitted spline's boundary is taken onto it where the curve passes the
        // boundary within the fit tolerance its span search allows, also when the roots are
        // sought nearer: a thick ray that passes so near the edge of a spline face meets the
        // edge, as it does the edge of a face on an unbounded surface.
        if (SUR_is_spline(sf) && !SUR_is_exact_spline(sf) && !SUR_is_vertex_blend(sf))
            csi->set_boundary_reach(std::max(tol, static_cast<spline const &>(sf).fitol()));
        csi->intersect();
        curve_surf_int *last = nullptr;
        // Each record is linked in as soon as it is made, before anything else can fail, so the
        // clean-up at the end finds it through head.
        auto append = [&](curve_surf_int *rec) {
            if (last)
                last->next = rec;
            else
                head = rec;
            last = rec;
        };
        for (CSI_ROOT *root = csi->first_csi_root(); root; root = root->next_root()) {
            CS_FVAL *v = root->value();
            CS_FVAL *end = root->coi_end();
            bool const tan_v = v->is_tangent() || csi->flat(*v);
            curve_surf_rel const before = relation(root->entry_type(), tan_v);
            if (!end) {
                curve_surf_rel const after = relation(root->leave_type(), tan_v);
                curve_surf_int *rec = new curve_surf_int(nullptr, v->cvec().P(), v->cvec().t(), before, after);
                append(rec);
                rec->uv = v->svec().uv();
                if (root->fuzzy()) {
                    rec->fuzzy = 1;
                    rec->low_param = root->fuzzy_low();
                    rec->high_param = root->fuzzy_high();
                } else {
                    rec->fuzzy = 0;
                    // Without fuzz both limits equal the root's parameter, so a reader of the
                    // record can use them without testing the flag.
                    rec->low_param = rec->high_param = rec->param;
                }
                continue;
            }
            bool const tan_e = end->is_tangent() || csi->flat(*end);
            curve_surf_rel const after = relation(root->leave_type(), tan_e);
            // A coincidence becomes two records that face each other. A stretch from 0.2 to 0.7
            // gives one at 0.2 that turns coincident after it, and one at 0.7 that was coincident
            // before it.
            curve_surf_int *r1 = new curve_surf_int(nullptr, v->cvec().P(), v->cvec().t(), before, cur_surf_coincident);
            append(r1);
            r1->uv = v->svec().uv();
            curve_surf_int *r2 =
                new curve_surf_int(nullptr, end->cvec().P(), end->cvec().t(), cur_surf_coincident, after);
            append(r2);
            r2->uv = end->svec().uv();
            for (curve_surf_int *r : {r1, r2}) {
                r->fuzzy = 0;
                r->low_param = r->high_param = r->param;
            }
        }
    // This part also runs when nothing went wrong, which is why error_no is tested before the
    // records are deleted. The function goes before the curve and surface, which it refers to but
    // does not own.
    EXCEPTION_CATCH(true)
        csi.reset();
        bs.reset();
        bc.reset();
        // On an error, or an interrupt that is about to be raised, the caller gets nothing.
        if (error_no != 0 || obri_interrupted()) {
            while (head) {
                // The link is read before the record that holds it is deleted. head ends as null,
                // so the return below gives an empty list.
                curve_surf_int *n = head->next;
                delete head;
                head = n;
            }
        }
    EXCEPTION_END
    return head;
}

curve_surf_int *d3_cu_sf_int(intcurve const &cu, spline const &sf, double tol, double angle) {
    return d3_cu_sf_int(cu, cu.param_range(), sf, sf.param_range(), tol, angle);
}
