/*
 * Evaluates a curve that lies on a surface, held as a pcurve with a B-spline approximation, and
 * splits, compares, saves and restores such curves. A flag tells which of two surface and pcurve
 * slots the curve is read from. Evaluation goes through evaluate_iter, which takes the B-spline
 * where that is exact or there is nothing to project to, the contacts of a rolling-ball blend
 * along that blend's edges, and the surface otherwise. Position, direction and curvature queries
 * build on it, while finding the parameter of a point relaxes on a temporary curve that borrows
 * this one's data.
 */
#include "kernel/kerngeom/intcur/blend_int_cur.h"

#include <math.h>

#include <memory>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/on_surface_int_cur.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

restore_subtype_def blend_int_cur_def("bldcur", restore_blend_int_cur);

// Stands for an absent surface where int_cur takes a reference. It may only be tested with
// is_null_ref, not used.
surface const &no_surface() { return null_ref_object<surface>(); }
// A true result implies an open debug file, so callers print to debug_file_ptr without testing it
// again.
bool tracing(unsigned level) { return curve_module_header.level >= level && debug_file_ptr != nullptr; }

// The rolling-ball blend behind a surface, or null.
blend_spl_sur const *rolling_ball_of(surface const *s) {
    // Each static_cast here rests on the type test before it, so the tests must keep their order.
    // The second compares for the exact id, so a blend of another type yields null even if it is a
    // blend_spl_sur.
    if (s == nullptr || s->type() != 10)
        return nullptr;
    spl_sur const *d = static_cast<spline const *>(s)->get_spl_sur();
    if (d == nullptr || d->type() != rb_blend_spl_sur::id())
        return nullptr;
    return static_cast<blend_spl_sur const *>(d);
}

}  // namespace

// A temporary curve that borrows the B-spline curve, the surfaces and the pcurves of a
// blend_int_cur without owning them: the borrowed fields are cleared before the view is freed,
// on every path, so that an error raised while it is in use (an interrupt in a relaxation)
// leaves the lender as it was.
class blend_int_cur_view {
    blend_int_cur *def_;
    intcurve *curve_;

public:
    explicit blend_int_cur_view(blend_int_cur const &from) : def_(new blend_int_cur), curve_(nullptr) {
        // The pointers are shared, not duplicated. A further pointer field borrowed here must also
        // be cleared in the destructor, or the lender's object would be freed with the view.
        def_->cur_data = from.cur_data;
        def_->fitol_data = from.fitol_data;
        def_->surf1_data = from.surf1_data;
        def_->surf2_data = from.surf2_data;
        def_->pcur1_data = from.pcur1_data;
        def_->pcur2_data = from.pcur2_data;
        def_->disc_info = from.disc_info;
        def_->safe_range = from.safe_range;
        def_->on_surf1_data = from.on_surf1_data;
        curve_ = new intcurve(def_);
    }
    // A copied view would delete the same curve_ a second time.
    blend_int_cur_view(blend_int_cur_view const &) = delete;
    blend_int_cur_view &operator=(blend_int_cur_view const &) = delete;
    ~blend_int_cur_view() {
        def_->cur_data = nullptr;
        def_->surf1_data = nullptr;
        def_->surf2_data = nullptr;
        def_->pcur1_data = nullptr;
        def_->pcur2_data = nullptr;
        if (curve_ != nullptr)
            delete curve_;  // drops the only use of def_
        else
            delete def_;
    }
    intcurve const &curve() const { return *curve_; }
};

// ---- the cache

blend_int_cur_evaldata::blend_int_cur_evaldata(surface const *s) : surf_data(s ? s->make_evaldata() : nullptr) {}
blend_int_cur_evaldata::~blend_int_cur_evaldata() { delete surf_data; }

// ---- construction

blend_int_cur::blend_int_cur() : on_surf1_data(1) {}

// Makes the curve from a line of constant parameter of a spline surface, taking the 3D curve and
// the pcurve from the same B-spline surface so that they share one parameter. If that surface is
// missing or dir is neither u nor v, both stay null. The surface's own fit tolerance is taken
// over.
blend_int_cur::blend_int_cur(spline const &sur, blend_int_cur_dir dir, double param, int on1)
    : on_surf1_data(on1 ? 1 : 0) {
    bs3_surface bs = sur.sur();
    bs3_curve c = nullptr;
    bs2_curve p = nullptr;
    if (bs != nullptr && dir == blend_int_cur_u_dir) {
        c = bs3_curve_u_param_line(bs, param);
        p = bs2_curve_u_param_line(bs, param);
    } else if (bs != nullptr && dir == blend_int_cur_v_dir) {
        c = bs3_curve_v_param_line(bs, param);
        p = bs2_curve_v_param_line(bs, param);
    }
    cur_data = c;
    if (on_surf1_data)
        pcur1_data = p;
    else
        pcur2_data = p;
    fitol_data = sur.fitol();
    // The curve gets its own copy of the surface, placed in the slot that the flag selects, the
    // same one as the pcurve.
    surface *copy = sur.copy_surf();
    if (on_surf1_data)
        surf1_data = copy;
    else
        surf2_data = copy;
    if (cur_data != nullptr && bs3_curve_periodic(cur_data))
        disc_info.set_periodic(bs3_curve_period(cur_data));
}

// Fills one slot only; the other gets a null surface reference and a null pcurve.
blend_int_cur::blend_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int on1)
    : int_cur(cur, fitol, on1 ? s : no_surface(), on1 ? no_surface() : s, on1 ? p : nullptr, on1 ? nullptr : p),
      on_surf1_data(on1 ? 1 : 0) {}

blend_int_cur::blend_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, bs2_curve p1,
                             bs2_curve p2, int on1)
    : int_cur(cur, fitol, s1, s2, p1, p2), on_surf1_data(on1 ? 1 : 0) {}

blend_int_cur::blend_int_cur(blend_int_cur const &other) : int_cur(other), on_surf1_data(other.on_surf1_data) {}

blend_int_cur::~blend_int_cur() {}

int blend_int_cur::id() {
    // Assigned on the first call and then fixed for the run, so the number is not a constant that
    // could be stored or compared between runs.
    static int const number = assign_subtype_number();
    return number;
}
int blend_int_cur::type() const { return id(); }
// The same name under which the restore function is registered above; the two must be changed
// together.
char const *blend_int_cur::type_name() const { return "bldcur"; }
subtrans_object *blend_int_cur::copy() const { return new blend_int_cur(*this); }

int blend_int_cur::operator==(subtype_object const &other) const {
    // The base comparison runs first, and two curves with equal data still differ if they are read
    // from different surfaces.
    if (!int_cur::operator==(other))
        return 0;
    blend_int_cur const *b = dynamic_cast<blend_int_cur const *>(&other);
    return b != nullptr && b->on_surf1_data == on_surf1_data;
}

void blend_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    char const *l = leader ? leader : "";
    obri_fprintf(fp, "blend-parameter-space curve\n%s", l);
    debug_data(leader, brief, fp);
    obri_fprintf(fp, "\n%sprojecting to surface %c", l, on_surf1_data ? '1' : '2');
}

void blend_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    std::unique_ptr<blend_int_cur> made(new blend_int_cur);
    // The flag belongs to this class, so it is set on the new piece here. The piece is handed over
    // only when split_int_cur reports success; otherwise the unique_ptr frees it.
    made->on_surf1_data = on_surf1_data;
    if (split_int_cur(t, pos, made.get(), pieces))
        made.release();
}

// ---- evaluation

curve_evaldata *blend_int_cur::make_evaldata() const { return new blend_int_cur_evaldata(on_surface()); }

int blend_int_cur::accurate_derivs(interval const &) const {
    return accurate_derivs_on_surface(fitol_data, cur_data, on_surface());
}

int blend_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_iter(t, nullptr, P, derivs, nd, side);
}

// Returns the number of derivatives found, which can be less than nd. The position and each
// derivative slot may be left out by passing a null.
int blend_int_cur::evaluate_iter(double t, curve_evaldata *given, position &pos, vector **derivs, int nd,
                                 evaluate_curve_side side) const {
    curve_evaluator_poll();
    bool const tr = tracing(30);
    if (tr)
        trace_on_surface_evaluate("blend_int_cur", t, nd, fitol_data);
    if (nd < 0)
        nd = 0;
    int const sign = side == evaluate_curve_above ? 1 : side == evaluate_curve_below ? -1 : 0;
    surface const *S = on_surface();
    bs2_curve pc = on_pcurve();
    // With a zero fit tolerance the B-spline is the curve itself. Without a surface or pcurve it
    // is all there is to evaluate, whatever the tolerance.
    if (fitol_data == 0.0 || S == nullptr || pc == nullptr) {
        if (tr)
            obri_fprintf(debug_file_ptr, "\t\t\texact curve, used bs3\n");
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    }
    // The array cd below holds four derivatives, so the count must be cut before the contact
    // branch. The B-spline branch above passes nd on uncut.
    if (nd > 4)
        nd = 4;
    // A missing cache, or one of another class, gives null here and the evaluation goes on without
    // one.
    blend_int_cur_evaldata *cache = dynamic_cast<blend_int_cur_evaldata *>(given);
    surface_evaldata *sdata = cache ? cache->surf_data : nullptr;
    if (given)
        given->residue = 0.0;
    par_pos uv;
    par_vec w1(0.0, 0.0);
    {
        par_vec *slot[1] = {&w1};
        bs2_curve_evaluate(t, pc, uv, slot, 1, 0);
    }

    // A boundary of a rolling-ball blend comes from the blend's contacts.
    blend_spl_sur const *rb = rolling_ball_of(S);
    // Only the edges u = 0 and u = 1 of the blend are contacts. There v is the parameter along the
    // blend, and u below 0.5 selects the left support.
    if (rb != nullptr && (fabs(uv.u) < resnor || fabs(uv.u - 1.0) < resnor)) {
        double const v = uv.v;
        int s = side;
        // At an end of an open curve with no side given, the side that faces into the curve is
        // chosen: above at the start, below at the end.
        if (s == evaluate_curve_unknown && cur_data != nullptr && !bs3_curve_periodic(cur_data)) {
            interval const r = bs3_curve_range(cur_data);
            if (fabs(t - r.start_pt()) < resnor)
                s = evaluate_curve_above;
            else if (fabs(t - r.end_pt()) < resnor)
                s = evaluate_curve_below;
        }
        int const h = s == evaluate_curve_above ? 1 : s == evaluate_curve_below ? -1 : 0;
        bool const left = uv.u < 0.5;
        blend_support *sup = left ? rb->left_sup() : rb->right_sup();
        bool const curve_support =
            (rb->left_sup() != nullptr && rb->left_sup()->support_cur() != nullptr) ||
            (rb->right_sup() != nullptr && rb->right_sup()->support_cur() != nullptr);
        int count;
        vector cd[4];
        position cp;
        if (curve_support && sup != nullptr && rb->defining_curve() != nullptr) {
            CVEC &cv = rb->def_cvec();
            // The blend's shared CVEC is moved only if it stands at another v or on the opposite
            // side, so repeated calls at one place can reuse what it holds.
            if ((double)cv.t() != v || (cv.side() == 1 && s == evaluate_curve_below) ||
                (cv.side() == -1 && s == evaluate_curve_above))
                cv.overwrite(v, h);
            count = sup->evaluate(cv, left ? rb->left_off() : rb->right_off(), cp, cd, nd);
        } else {
            // The section belongs to the blend and is overwritten by compute_section, so the
            // contact and its derivatives are copied out of it straight away.
            blend_section &sec = rb->section_data();
            rb->compute_section(v, -1, nd, 0, sec, h);
            count = sec.support_count < nd ? sec.support_count : nd;
            pt_derivs const &c = left ? sec.left : sec.right;
            cp = pd_point(c);
            for (int k = 1; k <= count && k <= 4; ++k)
                cd[k - 1] = c.deriv(k);
        }
        // A negative count leaves the position untouched, and the loop below then writes no
        // derivatives either.
        if (count >= 0 && !is_null_ref(pos))
            pos = cp;
        double const vp = w1.v;
        bool const unit_speed = 1.0 - resnor < vp && vp < 1.0 + resnor;
        double f = 1.0;
        for (int k = 1; k <= count && k <= 4; ++k) {
            // The contact derivatives are in v, and the k-th is carried to t by vp^k, which holds
            // where v runs linearly in t. With vp = 2 the factors are 2, 4, 8. The power is built
            // up even for a slot that is not wanted, so later ones stay right.
            f *= vp;
            if (derivs != nullptr && derivs[k - 1] != nullptr)
                *derivs[k - 1] = unit_speed ? cd[k - 1] : f * cd[k - 1];
        }
        return count;
    }

    // Chooses the side of the surface to evaluate from. In u it faces the middle of the range, in
    // v it follows the side of the curve. With u over [0, 1], a point at u = 1 taken from above
    // gives below in u and above in v.
    auto quadrant = [side, S](par_pos const &at, par_vec const *) {
        evaluate_surface_quadrant q = evaluate_surface_unknown;
        double const umid = S->param_range_u().mid_pt();
        if (side == evaluate_curve_above)
            q = at.u > umid ? evaluate_surface_below_above : evaluate_surface_above_above;
        else if (side == evaluate_curve_below)
            q = at.u > umid ? evaluate_surface_below_below : evaluate_surface_above_below;
        return q;
    };
    return evaluate_on_surface(t, pc, nd, sign, *S, sdata, quadrant, pos, derivs, tr, "blend_intcur pos  (");
}

void blend_int_cur::eval(double t, position &pos, vector &D1, vector &D2, int approx_ok) const {
    curve_evaluator_poll();
    if (fitol_data == 0.0 || approx_ok) {
        bs3_curve_eval(t, cur_data, pos, D1, D2);
        return;
    }
    // Any output may be a null reference, so the results go to locals first and are copied only
    // where wanted. Asking for D2 alone still evaluates two derivatives, with the first slot null.
    bool const want1 = !is_null_ref(D1), want2 = !is_null_ref(D2);
    vector d1, d2;
    vector *slots[2] = {want1 ? &d1 : nullptr, want2 ? &d2 : nullptr};
    position P;
    evaluate(t, P, slots, want2 ? 2 : want1 ? 1 : 0, evaluate_curve_unknown);
    if (!is_null_ref(pos))
        pos = P;
    if (want1)
        D1 = d1;
    if (want2)
        D2 = d2;
}

unit_vector blend_int_cur::eval_direction(double t, int approx_ok) const {
    interval const r = param_range();
    surface const *S = on_surface();
    // Within resmch of an end where the surface is singular, the parameter is moved exactly onto
    // the end.
    if (S != nullptr && fabs(t - r.start_pt()) < resmch && S->singular_v(r.start_pt()))
        t = r.start_pt();
    else if (S != nullptr && fabs(t - r.end_pt()) < resmch && S->singular_v(r.end_pt()))
        t = r.end_pt();
    vector const d1 = eval_deriv(t, approx_ok);
    if (d1.len() > 0.0)
        return normalise(d1);
    // Where the first derivative vanishes the second gives the direction. Near such a point the
    // first derivative is about h D2 for a step h into the curve, so D2 points forward at the
    // start, where h > 0, and backward at the end, hence the sign change. If D2 vanishes too, a
    // zero vector comes back that callers must expect.
    vector d2;
    eval(t, NULL_REF, NULL_REF, d2, approx_ok);
    if (!(d2.len() > 0.0))
        return unit_vector(0.0, 0.0, 0.0);
    unit_vector T = normalise(d2);
    if (fabs(t - r.end_pt()) < fabs(t - r.start_pt()))
        T = -T;
    return T;
}

vector blend_int_cur::eval_curvature(double t, int approx_ok) const {
    vector d1, d2;
    eval(t, NULL_REF, d1, d2, approx_ok);
    // The usual formula (D1 x D2) x D1 / |D1|^4. For a circle of radius 2 run by angle, both
    // derivatives have length 2 and the result has length 8 / 16 = 0.5.
    double const l2 = d1 % d1;
    if (!(l2 < resnor * resnor))
        return ((d1 * d2) * d1) / (l2 * l2);
    interval const r = param_range();
    // N is true when t is nearer the start; the derivatives are then taken from above, otherwise
    // from below, so they come from inside the curve at either end.
    bool const N = fabs(t - r.end_pt()) > fabs(t - r.start_pt());
    vector e2, e3;
    vector *slots[3] = {nullptr, &e2, &e3};
    int const n = evaluate(t, NULL_REF, slots, 3, N ? evaluate_curve_above : evaluate_curve_below);
    double const len2 = e2.len();
    // The contact branch of evaluate_iter may return fewer than three derivatives. That case, and
    // a second derivative too short to divide by, give a zero vector.
    if (n < 3 || len2 < resnor)
        return vector(0.0, 0.0, 0.0);
    vector K = ((e2 % e3) * e2 - (e2 % e2) * e3) / (2.0 * len2 * len2 * len2);
    if (!N)
        K = -K;
    return K;
}

double blend_int_cur::param(position const &pos, parameter const &guess) const {
    curve_evaluator_poll();
    // An end of an open curve that coincides with the point and has no first derivative is
    // returned directly, since the relaxation has no tangent to work with there.
    if (!closed()) {
        interval const r = param_range();
        for (int end = 0; end < 2; ++end) {
            double const t = end == 0 ? r.start_pt() : r.end_pt();
            position P;
            vector d1;
            eval(t, P, d1);
            if ((pos - P).len() < resabs && d1.len() < resnor)
                return t;
        }
    }
    parameter t(0.0);
    point_perp(pos, NULL_REF, NULL_REF, NULL_REF, guess, t);
    return t;
}

unit_vector blend_int_cur::point_direction(position const &P, parameter const &guess) const {
    return eval_direction(param(P, guess));
}

void blend_int_cur::point_perp(position const &pos, position &foot, unit_vector &tangent, vector &curv,
                               parameter const &guess, parameter &param_out) const {
    // BOUNDED_CURVE needs a whole intcurve, while this object is only its definition. The view is
    // declared before bc and cv so that it outlives both, as they are destroyed in reverse order.
    blend_int_cur_view const view(*this);
    interval const r = param_range();
    BOUNDED_CURVE bc(&view.curve(), r);
    CVEC cv(&bc, null, 0);
    if (!is_null_ref(guess))
        cv.overwrite(guess, 0);
    cv.estimate_and_relax(pos);
    // On an open curve a foot beyond the range is pulled back to the nearer end, so the line from
    // pos to the foot need not be perpendicular there. The outputs below are read from cv after
    // this step and agree with the final parameter.
    if (!periodic()) {
        if (cv.t() <= r.start_pt())
            cv.overwrite(r.start_pt(), 0);
        else if (cv.t() >= r.end_pt())
            cv.overwrite(r.end_pt(), 1);
    }
    if (!is_null_ref(curv)) {
        // Tt is the change of the unit tangent per parameter, and dividing by the speed makes it
        // per arc length. On a circle of radius 2 run at speed 4, |Tt| is 2 and the curvature 0.5.
        // Zero speed gives a zero vector.
        double const sp = cv.Pt().len();
        curv = sp > 0.0 ? cv.Tt() / sp : vector(0.0, 0.0, 0.0);
    }
    if (!is_null_ref(tangent))
        tangent = cv.T();
    if (!is_null_ref(foot))
        foot = cv.P();
    if (!is_null_ref(param_out))
        param_out = cv.t();
}

// ---- saved form

void blend_int_cur::save_data() const {
    // Readers before the flag take the curve to lie on its first surface.
    save_on_surface_int_cur({cur_data, fitol_data, surf1_data, surf2_data, pcur1_data, pcur2_data, on_surf1_data},
                            {OLD_PAR2_CUR, OLD_PAR_CUR, true, false}, [this] { int_cur::save_data(); });
}

void blend_int_cur::restore_data() {
    // The base data must be read first, as the flag follows it in the record.
    int_cur::restore_data();
    on_surf1_data = restore_on_surf1();
}

subtype_object *restore_blend_int_cur() {
    // Until release the unique_ptr owns the curve, so the null return below frees what was read.
    std::unique_ptr<blend_int_cur> made(new blend_int_cur);
    made->restore_data();
    // A record without its approximation has nothing to evaluate.
    if (made->cur_data == nullptr)
        return nullptr;
    return made.release();
}
