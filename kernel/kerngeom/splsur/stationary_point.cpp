/*
 * Locates the spine parameters at which the foot of the perpendicular on a support curve stops and
 * turns back. The search builds one function for each usable support curve and gives it a start
 * value and an end; curve_fval then supplies f and its first two derivatives at a requested
 * parameter. The answer lives in a single value inside the function, which a later evaluation
 * overwrites, so a caller that wants to keep it must copy it. A root that is found goes into the
 * blend's legal range.
 */
#include "kernel/kerngeom/splsur/stationary_point.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

// ---- the value

STATIONARY_POINT_FVAL::STATIONARY_POINT_FVAL(CURVE_FUNCTION *fn, BOUNDED_CURVE *def, BOUNDED_CURVE *edge)
    : CURVE_FVAL(fn, def), edge_cvec_(edge, null, 0) {}

STATIONARY_POINT_FVAL &STATIONARY_POINT_FVAL::operator=(STATIONARY_POINT_FVAL const &other) {
    CURVE_FVAL::operator=(other);
    edge_cvec_ = other.edge_cvec_;
    return *this;
}

FVAL &STATIONARY_POINT_FVAL::operator=(FVAL const &other) {
    CURVE_FVAL::operator=(other);
    // A value of another kind has no edge point to give, so this one keeps its own.
    if (STATIONARY_POINT_FVAL const *s = dynamic_cast<STATIONARY_POINT_FVAL const *>(&other))
        edge_cvec_ = s->edge_cvec_;
    return *this;
}

STATIONARY_POINT_FVAL::~STATIONARY_POINT_FVAL() {}

FVAL *STATIONARY_POINT_FVAL::copy() const { return new STATIONARY_POINT_FVAL(*this); }

STATIONARY_POINT_FUNCTION *STATIONARY_POINT_FVAL::spf() const {
    // Null when the value belongs to a function of another kind.
    return dynamic_cast<STATIONARY_POINT_FUNCTION *>(cfn());
}

// ---- the function

namespace {
stationary_point_curves make_curves(curve const &spine, curve const &edge) {
    stationary_point_curves c;
    c.def_hold_.reset(new BOUNDED_CURVE(&spine, spine.param_range()));
    c.edge_hold_.reset(new BOUNDED_CURVE(&edge, edge.param_range()));
    return c;
}
}  // namespace

// The curve holders are the first base, so both are filled before CURVE_FUNCTION and sp_fval_ take
// raw pointers from them.
STATIONARY_POINT_FUNCTION::STATIONARY_POINT_FUNCTION(curve const &spine, curve const &edge, blend_spl_sur const *blend)
    : stationary_point_curves(make_curves(spine, edge)), CURVE_FUNCTION(def_hold_.get(), resnor),
      sp_fval_(this, def_hold_.get(), edge_hold_.get()), blend_(blend), cached_(false) {}

STATIONARY_POINT_FUNCTION::STATIONARY_POINT_FUNCTION(STATIONARY_POINT_FUNCTION const &other)
    : stationary_point_curves(other), CURVE_FUNCTION(other), sp_fval_(other.sp_fval_), blend_(other.blend_),
      cached_(other.cached_) {
    // The copied value still points at the other function and would dangle once that one is
    // destroyed. Its curve pointers may stay, because the copy shares the bounded curves.
    sp_fval_.set_function(this);
}

STATIONARY_POINT_FUNCTION &STATIONARY_POINT_FUNCTION::operator=(STATIONARY_POINT_FUNCTION const &other) {
    if (this == &other)
        return *this;
    stationary_point_curves::operator=(other);
    CURVE_FUNCTION::operator=(other);
    sp_fval_ = other.sp_fval_;
    sp_fval_.set_function(this);
    blend_ = other.blend_;
    cached_ = other.cached_;
    return *this;
}

STATIONARY_POINT_FUNCTION::~STATIONARY_POINT_FUNCTION() {}

CURVE_FVAL *STATIONARY_POINT_FUNCTION::curve_fval(CVEC &C) {
    double const t = C.t();
    // The side is part of the key, because derivatives at one t can differ across a break.
    if (cached_ && (double)sp_fval_.cvec().t() == t && sp_fval_.cvec().side() == C.side())
        return &sp_fval_;
    // The spine point and three derivatives.
    position P;
    vector P1, P2, P3;
    if (blend_ != nullptr) {
        blend_section rec;
        blend_->compute_section(t, 3, -1, 0, rec, 0);
        if (rec.spine_count < 3)
            return nullptr;
        P = pd_point(rec.spine);
        P1 = pd_derivs(rec.spine)[0];
        P2 = pd_derivs(rec.spine)[1];
        P3 = pd_derivs(rec.spine)[2];
    } else {
        if (C.prepare_data(3) < 3)
            return nullptr;
        P = C.P();
        P1 = C.Pt();
        P2 = C.Ptt();
        P3 = C.Pttt();
    }
    // The foot on the edge, relaxed onto P.
    CVEC &E = sp_fval_.edge_cvec();
    curve const *edge = edge_hold_->cu();
    position foot;
    unit_vector tan;
    vector curv;
    parameter s;
    edge->point_perp(P, foot, tan, curv, NULL_REF, s);
    E.overwrite((double)s, 0);
    E.relax(P);
    if (E.prepare_data(3) < 3)
        return nullptr;
    position const Q = E.P();
    vector const Q1 = E.Pt(), Q2 = E.Ptt(), Q3 = E.Pttt();
    vector const QP = Q - P;
    double const f = P1 % Q1;
    // Differentiating QP.Q' = 0 along the spine gives s' = f / D. D vanishes when P is at the
    // edge's centre of curvature: for a circle of radius 2 by angle, with P 1 from the centre
    // towards the foot, D = 4 - 2 = 2; at the centre, D = 4 - 4 = 0.
    double const D = Q1 % Q1 + QP % Q2;
    double df, ddf;
    if (fabs(D) > resnor) {
        double const s1 = f / D;
        // s1 and s2 are the first and second derivatives of s by t; s2 comes from differentiating
        // s1 * D = f.
        df = s1 * (Q2 % P1) + Q1 % P2;
        double const s2 = (Q1 % P2 - s1 * (s1 * (QP % Q3) + 3.0 * s1 * (Q1 % Q2) - 2.0 * (P1 % Q2))) / D;
        ddf = Q1 % P3 + 2.0 * s1 * (Q2 % P2) + s1 * s1 * (Q3 % P1) + s2 * (Q2 % P1);
    } else {
        // Dividing by so small a D would give no usable foot speed, so the terms that carry s1 are
        // left out.
        df = Q1 % P2;
        ddf = null;
    }
    CVEC const at(C);
    sp_fval_.overwrite_cvec(at, f, df, ddf, FVAL_OTHER);
    cached_ = true;
    return &sp_fval_;
}

// ---- the search

int blend_spl_sur::find_stationary_pt(double v, int upward, int search, double &limit) {
    if (left_support == right_support || def_curve == nullptr)
        return 0;
    int found = 0;
    for (blend_support *sup : {left_support, right_support}) {
        if (sup == nullptr || sup->support_cur() == nullptr)
            continue;
        STATIONARY_POINT_FUNCTION fn(*def_curve, *sup->support_cur(), nullptr);
        FVAL &start = fn.fval(v, 'U');
        if (is_null_ref(start))
            continue;
        // The function reuses its one value while seeking, so the start is a copy; hold frees it
        // however this pass ends.
        CURVE_FVAL *a = static_cast<CURVE_FVAL *>(start.copy());
        std::unique_ptr<FVAL> hold(a);
        double end;
        bool const periodic = def_curve->periodic();
        double const P = periodic ? def_curve->param_period() : 0.0;
        interval const cr = def_curve->param_range();
        // A period is counted from the legal range's other end if it has one: with period 6, v = 2
        // and a legal range starting at 1, an upward search ends at 7, not 8.
        if (!is_null_ref(limit)) {
            end = limit;
        } else if (upward) {
            if (legal_range.bounded_above())
                end = legal_range.end_pt();
            else if (periodic)
                end = legal_range.bounded_below() ? legal_range.start_pt() + P : v + P;
            else if (cr.bounded_above())
                end = cr.end_pt();
            else
                continue;
        } else {
            if (legal_range.bounded_below())
                end = legal_range.start_pt();
            else if (periodic)
                end = legal_range.bounded_above() ? legal_range.end_pt() - P : v - P;
            else if (cr.bounded_below())
                end = cr.start_pt();
            else
                continue;
        }
        if (upward ? !(end > v) : !(end < v))
            continue;
        fn.seek(*a, end, search);
        ROOT *r = fn.first_root();
        if (r == nullptr)
            continue;
        CURVE_FVAL const *rv = dynamic_cast<CURVE_FVAL const *>(r->fval());
        double const t = rv != nullptr ? (double)rv->cvec().t() : (fn.backwards() ? -r->t() : r->t());
        // With no limit given, the second support takes its end from legal_range after this
        // update, so the order of the supports can matter.
        update_legal_range(t, upward ? 1 : 0);
        found = 1;
    }
    return found;
}
