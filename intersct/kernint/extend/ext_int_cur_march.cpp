#include "intersct/kernint/extend/ext_int_cur_march.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/extend/ext_int_cur_access.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

namespace ext_march {

namespace {

// One range of an extended box: ends that did not come back keep those of the box before,
// with status 0 there.
interval settled(interval const &got, interval const &before, extension_info &rec) {
    if (got.empty()) {
        set_extension_statuses(rec, 0, 0);
        return before;
    }
    double lo, hi;
    if (got.bounded_below()) {
        lo = got.start_pt();
    } else {
        lo = before.start_pt();
        if (!is_null_ref(rec))
            rec.set_start_status(0);
    }
    if (got.bounded_above()) {
        hi = got.end_pt();
    } else {
        hi = before.end_pt();
        if (!is_null_ref(rec))
            rec.set_end_status(0);
    }
    return interval(lo, hi);
}

interval widened(interval const &r) {
    double const m = min_half_width();
    if (r.finite() && !r.empty() && r.length() < m)
        return interval(r.start_pt() - m, r.start_pt() + m);
    return r;
}

// A piece's first and last points, evaluated without a side preference.
void piece_ends(int_cur const &Q, interval const &qr, position &Q0, position &Q1) {
    Q.evaluate(qr.start_pt(), Q0, nullptr, 0, evaluate_curve_unknown);
    Q.evaluate(qr.end_pt(), Q1, nullptr, 0, evaluate_curve_unknown);
}

}  // namespace

double min_half_width() {
    static double m = 0.0;
    if (m == 0.0)
        m = 5.0 * resabs;
    return m;
}

void end_point(int_cur const &ic, double t, int at_end, position &P, vector &T) {
    vector D(0.0, 0.0, 0.0);
    vector *d[1] = {&D};
    int const n = ic.evaluate(t, P, d, 1, at_end ? evaluate_curve_below : evaluate_curve_above);
    T = n >= 1 ? D : vector(0.0, 0.0, 0.0);
}

par_pos surface_params(surface const &S, bs2_curve pc, double t, position const &P) {
    if (pc)
        return bs2_curve_position(t, pc);
    position foot;
    par_pos uv(0.0, 0.0);
    S.point_perp(P, foot, NULL_REF, uv);
    return uv;
}

void predict(surface const &S, par_box &bx, par_pos const &uv, vector const &T, double d) {
    double const speed = T.len();
    // A vanishing tangent gives no direction to predict along.
    if (!(speed > resnor) || d == 0.0)
        return;
    par_vec const dir = S.param_unitvec(normalise(T), uv);
    par_pos const reach = uv + (2.0 * d * speed) * dir;
    if (!std::isfinite(reach.u) || !std::isfinite(reach.v))
        return;
    bx |= par_box(reach);
}

par_box grow_surface(surface &S, par_box const &bx, int flag, extension_info &u, extension_info &v) {
    par_box const got = extend_surface(S, bx, flag, u, v);
    interval const ur = widened(settled(got.u_range(), bx.u_range(), u));
    interval const vr = widened(settled(got.v_range(), bx.v_range(), v));
    return par_box(ur, vr);
}

void make_periodic(int_cur &ic) {
    bs3_curve c = int_cur_extension::cur(ic);
    if (c == nullptr)
        return;
    bs3_curve_set_periodic(c);
    if (bs2_curve p = int_cur_extension::pcur1(ic))
        bs2_curve_set_periodic(p);
    if (bs2_curve p = int_cur_extension::pcur2(ic))
        bs2_curve_set_periodic(p);
    int_cur_extension::disc(ic).set_periodic(ic.param_period());
}

int join_pieces(int_cur &ic, surf_surf_int *records, ends &e, bool silhouette) {
    for (surf_surf_int *r = records; r; r = r->next) {
        intcurve *qc = r->int_curve ? dynamic_cast<intcurve *>(r->int_curve) : nullptr;
        if (qc == nullptr || qc->definition() == nullptr || qc->reversed())
            return 0;
        std::unique_ptr<int_cur> Q(static_cast<int_cur *>(qc->definition()->copy()));
        interval const qr = Q->param_range();
        position Q0, Q1;
        piece_ends(*Q, qr, Q0, Q1);
        bool A = (e.P0 - Q1).len() < resabs && !e.lo_blocked;
        bool B = (e.P1 - Q0).len() < resabs && !e.hi_blocked;
        bool closes = A && B;
        if (closes && !silhouette) {
            // The piece closes the curve: join it where its parameter fits the better.
            if (fabs(e.e0 - qr.start_pt()) <= fabs(e.s0 - qr.end_pt()))
                A = false;
            else
                B = false;
        }
        if (A) {
            // The piece goes before: the old part keeps its parameters.
            Q->append(ic);
            if (!(Q->param_range().end_pt() > qr.end_pt() + resnor))
                return 0;  // the ends did not join
            ic = *Q;
            Q.reset();
            if (e.s0 != qr.end_pt())
                ic.shift(e.s0 - qr.end_pt());
            if (closes) {
                make_periodic(ic);
                return 1;
            }
            e.P0 = Q0;
            e.s0 = ic.param_range().start_pt();
        } else if (B) {
            double const start = e.s0;
            interval const before = ic.param_range();
            ic.append(*Q);
            interval const after = ic.param_range();
            if (!(after.end_pt() > before.end_pt() + resnor))
                return 0;
            if (after.start_pt() != start)
                ic.shift(start - after.start_pt());
            if (closes) {
                make_periodic(ic);
                return 1;
            }
            e.P1 = Q1;
            e.e0 = ic.param_range().end_pt();
        } else {
            return 0;
        }
    }
    return 0;
}

int final_status(bool bounded, bool closed, int flag, bool singular, bool short_of_request) {
    if (bounded || closed)
        return 1;
    if (flag)
        return singular && short_of_request ? 1 : 0;
    return short_of_request ? 1 : 0;
}

}  // namespace ext_march
