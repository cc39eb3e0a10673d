/*
 * Converts points and derivatives between a surface's (u, v) and the (r, s) axes of one straight
 * side, and from them finds directions, distances and on-or-off answers. The constructor fixes the
 * unit direction (a_, b_) once; derivative conversions all pass through rotate_derivs, with (a_,
 * b_) towards (r, s) and (a_, -b_) back. Evaluated points arrive as an SVEC, and prepare_data is
 * called on it before second or higher derivatives are read. Where first derivatives give no
 * direction, the R methods take it from higher ones.
 */
#include "kernel/bounded/boundary.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The fallback direction of a boundary too short to have one of its own.
double const root_two = sqrt(2.0);

// Dividing by a vanishing length would trap; such a derivative carries no information.
vector divided(vector const &v, double d) {
    if (fabs(d) < 1e-200)
        return vector(0.0, 0.0, 0.0);
    return v / d;
}

// The vector along must have unit length. For V of length l, the derivative of V / l is the
// derivative of V less its part along V, divided by l; the R methods build on this.
vector less_component(vector const &v, vector const &along) {
    return v - (along % v) * along;
}

// out[j] (k - j times along the first new variable, j times along the second) from in[m]
// (k - m times u, m times v), with d/dx = p d/du + q d/dv and d/dy = -q d/du + p d/dv.
// The coefficients are those of (p X + q Y)^(k - j) (-q X + p Y)^j.
template <class T>
void rotate_derivs(int k, double p, double q, T const *in, T *out) {
    // Exact comparison is enough because the constructor stores exactly 0 and ±1 for axis-parallel
    // sides. An inverse call passes -b_, and a resulting -0.0 still equals 0.0 in the test of q
    // below.
    if (p == 0.0 && fabs(q) == 1.0) {
        // d/dx = q d/dv, d/dy = -q d/du: a swap with signs, exactly; the sign is q^k (-1)^j.
        bool const q_neg_k = q < 0.0 && (k & 1) != 0;
        for (int j = 0; j <= k; ++j) {
            bool const neg = q_neg_k != ((j & 1) != 0);
            // For k = 2 and q = -1 the outputs are in[2], -in[1], in[0].
            out[j] = neg ? -in[k - j] : in[k - j];
        }
        return;
    }
    if (q == 0.0 && fabs(p) == 1.0) {
        // d/dx = p d/du, d/dy = p d/dv: the identity up to the sign of p^k.
        bool const neg = p < 0.0 && (k & 1) != 0;
        for (int j = 0; j <= k; ++j)
            out[j] = neg ? -in[j] : in[j];
        return;
    }
    // Each pass multiplies out k linear factors, k - j of the first kind and j of the second. For
    // k = 2, j = 1 the product is -pq, p^2 - q^2, pq, so out[1] = -pq in[0] + (p^2 - q^2) in[1] +
    // pq in[2].
    for (int j = 0; j <= k; ++j) {
        // Coefficients by power of Y.
        double c[6] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        int deg = 0;
        for (int f = 0; f < k; ++f) {
            double const x = f < k - j ? p : -q;  // factor x X + y Y
            double const y = f < k - j ? q : p;
            // The product is collected apart from c, since each old coefficient feeds two new
            // ones. Six places hold the powers 0 to 5, so k must not exceed 5.
            double n[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
            for (int m = 0; m <= deg; ++m) {
                n[m] += c[m] * x;
                n[m + 1] += c[m] * y;
            }
            ++deg;
            for (int m = 0; m <= deg; ++m)
                c[m] = n[m];
        }
        T acc = c[0] * in[0];
        for (int m = 1; m <= k; ++m)
            acc = acc + c[m] * in[m];
        out[j] = acc;
    }
}

// The forms of a fixed order: the derivatives given one by one, turned by (p, q) and handed
// back one by one (only to those that are not NULL_REF when given_only is set). The inputs are
// copied first, so an output may be one of them.
template <class T, size_t N>
void rotate_each(double p, double q, T const (&in)[N], T *const (&out)[N], bool given_only = false) {
    T turned[N];
    rotate_derivs((int)N - 1, p, q, in, turned);
    for (size_t i = 0; i < N; ++i)
        if (!given_only || !is_null_ref(*out[i]))
            *out[i] = turned[i];
}

}  // namespace

// ---------------------------------------------------------------- BOUNDARY

BOUNDARY::BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end, int sf_on_left)
    : index_(index), bsf_(bs), uv0_(start), uv1_(end), sf_on_left_(sf_on_left), trimmed_(0),
      dir_(end.u - start.u, end.v - start.v) {
    length_ = dir_.len();
    // Components within resnor of zero are snapped, so that u_boundary and v_boundary can compare
    // a_ and b_ with exactly 0, while dir_ and length_ keep the raw values. From (1, 2) to (1, 5)
    // this gives a_ = 0, b_ = 1; from (5, 2) to (1, 2) it gives a_ = -1, b_ = 0.
    double const du = dir_.u, dv = dir_.v;
    // A side no longer than resnor in u falls in the first case, so the null direction of a
    // zero-length side never arises.
    if (fabs(du) <= resnor) {
        a_ = 0.0;
        b_ = dv > 0.0 ? 1.0 : -1.0;
    } else if (fabs(dv) <= resnor) {
        a_ = du > 0.0 ? 1.0 : -1.0;
        b_ = 0.0;
    } else if (length_ == 0.0) {
        a_ = b_ = null;
    } else {
        a_ = du / length_;
        b_ = dv / length_;
    }
}

BOUNDARY::~BOUNDARY() {}

surface const &BOUNDARY::sf() const {
    if (bsf_ == nullptr || bsf_->sf() == nullptr)
        return NULL_REF;
    return *bsf_->sf();
}

par_pos BOUNDARY::interp(double t) const {
    return par_pos((1.0 - t) * uv0_.u + t * uv1_.u, (1.0 - t) * uv0_.v + t * uv1_.v);
}

par_pos BOUNDARY::mid_point() const { return par_pos(0.5 * (uv0_.u + uv1_.u), 0.5 * (uv0_.v + uv1_.v)); }

interval BOUNDARY::r_range() const { return interval(0.0, length_); }

par_dir BOUNDARY::r_axis() const { return par_dir(dir_.u, dir_.v); }

par_dir BOUNDARY::s_axis() const { return par_dir(-dir_.v, dir_.u); }

// The offset from the start is projected on (a_, b_) and (-b_, a_). For a side from (1, 2) up to
// (1, 5), the point (3, 4) has du = dv = 2 and gets r = 2, s = -2, so it lies to the right.
par_pos BOUNDARY::uv_to_rs(par_pos const &uv) const {
    double const du = uv.u - uv0_.u, dv = uv.v - uv0_.v;
    return par_pos(a_ * du + b_ * dv, -b_ * du + a_ * dv);
}

par_pos BOUNDARY::rs_to_uv(par_pos const &rs) const {
    return par_pos(uv0_.u + (a_ * rs.u - b_ * rs.v), uv0_.v + (b_ * rs.u + a_ * rs.v));
}

par_vec BOUNDARY::uv_to_rs(par_vec const &d) const { return par_vec(a_ * d.u + b_ * d.v, -b_ * d.u + a_ * d.v); }

par_vec BOUNDARY::rs_to_uv(par_vec const &d) const { return par_vec(a_ * d.u - b_ * d.v, b_ * d.u + a_ * d.v); }

// Here in and out must be separate arrays, since nothing is copied first: on a v boundary with k =
// 1, out[0] is written from in[1] before out[1] reads in[0].
void BOUNDARY::duv_to_drs(int k, vector const *in, vector *out) const { rotate_derivs(k, a_, b_, in, out); }

void BOUNDARY::drs_to_duv(int k, vector const *in, vector *out) const { rotate_derivs(k, a_, -b_, in, out); }

void BOUNDARY::duv_to_drs(vector const &Pu, vector const &Pv, vector &Pr, vector &Ps) const {
    rotate_each(a_, b_, {Pu, Pv}, {&Pr, &Ps});
}

void BOUNDARY::duv_to_drs(double fu, double fv, double &fr, double &fs) const {
    rotate_each(a_, b_, {fu, fv}, {&fr, &fs});
}

void BOUNDARY::drs_to_duv(vector const &Pr, vector const &Ps, vector &Pu, vector &Pv) const {
    rotate_each(a_, -b_, {Pr, Ps}, {&Pu, &Pv});
}

void BOUNDARY::dduv_to_ddrs(vector const &Puu, vector const &Puv, vector const &Pvv, vector &Prr, vector &Prs,
                            vector &Pss) const {
    rotate_each(a_, b_, {Puu, Puv, Pvv}, {&Prr, &Prs, &Pss});
}

void BOUNDARY::dduv_to_ddrs(double fuu, double fuv, double fvv, double &frr, double &frs, double &fss) const {
    rotate_each(a_, b_, {fuu, fuv, fvv}, {&frr, &frs, &fss});
}

void BOUNDARY::ddrs_to_dduv(vector const &Prr, vector const &Prs, vector const &Pss, vector &Puu, vector &Puv,
                            vector &Pvv) const {
    rotate_each(a_, -b_, {Prr, Prs, Pss}, {&Puu, &Puv, &Pvv});
}

void BOUNDARY::ddduv_to_dddrs(double fuuu, double fuuv, double fuvv, double fvvv, double &frrr, double &frrs,
                              double &frss, double &fsss) const {
    rotate_each(a_, b_, {fuuu, fuuv, fuvv, fvvv}, {&frrr, &frrs, &frss, &fsss});
}

void BOUNDARY::ddduv_to_dddrs(vector const &Puuu, vector const &Puuv, vector const &Puvv, vector const &Pvvv,
                              vector &Prrr, vector &Prrs, vector &Prss, vector &Psss) const {
    rotate_each(a_, b_, {Puuu, Puuv, Puvv, Pvvv}, {&Prrr, &Prrs, &Prss, &Psss});
}

void BOUNDARY::dddrs_to_ddduv(vector const &Prrr, vector const &Prrs, vector const &Prss, vector const &Psss,
                              vector &Puuu, vector &Puuv, vector &Puvv, vector &Pvvv) const {
    rotate_each(a_, -b_, {Prrr, Prrs, Prss, Psss}, {&Puuu, &Puuv, &Puvv, &Pvvv});
}

void BOUNDARY::dddduv_to_ddddrs(vector const &Puuuu, vector const &Puuuv, vector const &Puuvv,
                                vector const &Puvvv, vector const &Pvvvv, vector &Prrrr, vector &Prrrs,
                                vector &Prrss, vector &Prsss, vector &Pssss) const {
    rotate_each(a_, b_, {Puuuu, Puuuv, Puuvv, Puvvv, Pvvvv}, {&Prrrr, &Prrrs, &Prrss, &Prsss, &Pssss});
}

void BOUNDARY::ddddduv_to_dddddrs(vector const &Puuuuu, vector const &Puuuuv, vector const &Puuuvv,
                                  vector const &Puuvvv, vector const &Puvvvv, vector const &Pvvvvv,
                                  vector &Prrrrr, vector &Prrrrs, vector &Prrrss, vector &Prrsss,
                                  vector &Prssss, vector &Psssss) const {
    rotate_each(a_, b_, {Puuuuu, Puuuuv, Puuuvv, Puuvvv, Puvvvv, Pvvvvv},
                {&Prrrrr, &Prrrrs, &Prrrss, &Prrsss, &Prssss, &Psssss});
}

// The first output of an order decides for the whole order: without Prr no second derivatives are
// delivered, even if Prs or Pss is given. Pr and Ps are written in every case and must be real.
int BOUNDARY::natural_derivs(SVEC &sv, vector &Pr, vector &Ps, vector &Prr, vector &Prs, vector &Pss,
                             vector &Prrr, vector &Prrs, vector &Prss, vector &Psss, vector &Prrrr,
                             vector &Prrrs, vector &Prrss, vector &Prsss, vector &Pssss) {
    int want = 1;
    if (!is_null_ref(Prrrr))
        want = 4;
    else if (!is_null_ref(Prrr))
        want = 3;
    else if (!is_null_ref(Prr))
        want = 2;
    // The order reached may be lower than the one wanted, so n is tested again before each higher
    // order is read.
    int const n = sv.prepare_data(want);
    duv_to_drs(sv.Pu(), sv.Pv(), Pr, Ps);
    int done = 1;
    if (!is_null_ref(Prr) && n >= 2) {
        rotate_each(a_, b_, {sv.Puu(), sv.Puv(), sv.Pvv()}, {&Prr, &Prs, &Pss}, true);
        done = 2;
    }
    if (!is_null_ref(Prrr) && n >= 3) {
        rotate_each(a_, b_, {sv.Puuu(), sv.Puuv(), sv.Puvv(), sv.Pvvv()}, {&Prrr, &Prrs, &Prss, &Psss}, true);
        done = 3;
    }
    if (!is_null_ref(Prrrr) && n >= 4) {
        rotate_each(a_, b_, {sv.Puuuu(), sv.Puuuv(), sv.Puuvv(), sv.Puvvv(), sv.Pvvvv()},
                    {&Prrrr, &Prrrs, &Prrss, &Prsss, &Pssss}, true);
        done = 4;
    }
    return done;
}

unit_vector BOUNDARY::R(SVEC &sv, vector &Rr, vector &Rs) {
    bool const derivs = !is_null_ref(Rr) || !is_null_ref(Rs);
    if (sv.regular()) {
        vector Pr, Ps;
        duv_to_drs(sv.Pu(), sv.Pv(), Pr, Ps);
        unit_vector const R = normalise(Pr);
        if (derivs) {
            // The derivative of Pr / |Pr| is Prr without its part along R, divided by |Pr|. With
            // Pr = (2, 0, 0) and Prr = (3, 4, 0), Rr is (0, 2, 0). Rs follows in the same way from
            // Prs.
            double const l = Pr.len();
            sv.prepare_data(2);
            vector Prr, Prs, Pss;
            dduv_to_ddrs(sv.Puu(), sv.Puv(), sv.Pvv(), Prr, Prs, Pss);
            if (!is_null_ref(Rr))
                Rr = divided(less_component(Prr, R), l);
            if (!is_null_ref(Rs))
                Rs = divided(less_component(Prs, R), l);
        }
        return R;
    }
    double const sign = sf_on_left_ ? 1.0 : -1.0;
    // At a point that is not regular the direction comes from the second r derivative instead of
    // the first, so each thing asked for needs one order more than above.
    sv.prepare_data(derivs ? 3 : 2);
    vector Prr, Prs, Pss;
    dduv_to_ddrs(sv.Puu(), sv.Puv(), sv.Pvv(), Prr, Prs, Pss);
    unit_vector R = normalise(Prr);
    if (!sf_on_left_)
        R = -R;
    if (derivs) {
        double const k = R % Prr;
        vector Prrr, Prrs, Prss, Psss;
        ddduv_to_dddrs(sv.Puuu(), sv.Puuv(), sv.Puvv(), sv.Pvvv(), Prrr, Prrs, Prss, Psss);
        if (!is_null_ref(Rr))
            Rr = sign * divided(less_component(Prrr, R), k);
        if (!is_null_ref(Rs))
            Rs = sign * divided(less_component(Prrs, R), 2.0 * k);
    }
    return R;
}

// Ps points to the left, so it is reversed when the surface lies there. The result is neither of
// unit length nor necessarily square to the boundary.
vector BOUNDARY::outwards(SVEC &sv) {
    vector Pr, Ps;
    duv_to_drs(sv.Pu(), sv.Pv(), Pr, Ps);
    return sf_on_left_ ? -Ps : Ps;
}

// rate2 is filled only when d1 and rate1 are given too. For the side from (1, 2) up to (1, 5) the
// direction is (0, 1), so the point (3, 4) gives 2 * 1 - 2 * 0 = 2, which is -s.
double BOUNDARY::distance(par_pos const &uv, par_vec const &d1, par_vec const &d2, double &rate1,
                          double &rate2) const {
    double eu, ev;
    // A side no longer than resnor has no dependable direction of its own, so the index supplies
    // one: v for sides 0 and 2, u for sides 1 and 3, the diagonal for other indices.
    if (length_ > resnor) {
        eu = dir_.u / length_;
        ev = dir_.v / length_;
    } else if (index_ == 0 || index_ == 2) {
        eu = 0.0;
        ev = 1.0;
    } else if (index_ == 1 || index_ == 3) {
        eu = 1.0;
        ev = 0.0;
    } else {
        eu = ev = 1.0 / root_two;
    }
    double const du = uv.u - uv0_.u, dv = uv.v - uv0_.v;
    double const d = du * ev - dv * eu;
    if (!is_null_ref(d1) && !is_null_ref(rate1)) {
        rate1 = d1.u * ev - d1.v * eu;
        if (!is_null_ref(d2) && !is_null_ref(rate2))
            rate2 = d2.u * ev - d2.v * eu;
    }
    return d;
}

// A first-order estimate of the distance in space comes first, and only points that pass it cost a
// surface evaluation at the foot point. That evaluation needs the surface to be present.
BDY_SVEC_code BOUNDARY::svec_on_boundary(SVEC &sv, double tol) {
    par_pos const uv = sv.uv();
    double d = distance(uv);
    vector Pr, Ps;
    duv_to_drs(sv.Pu(), sv.Pv(), Pr, Ps);
    // After this step d is positive on the surface's side, whichever side that is, and Ps points
    // away from the surface.
    if (sf_on_left_) {
        d = -d;
        Ps = -Ps;
    }
    double const pr2 = Pr % Pr;
    bool const along = pr2 >= resabs * resabs;
    // w is the part of Ps square to the boundary, so |d| |w| approximates the distance in space: d
    // = 0.001 with |w| = 5 gives 0.005. When Pr is shorter than resabs the projection would divide
    // by almost nothing, so Ps is used whole.
    vector const w = along ? Ps - ((Ps % Pr) / pr2) * Pr : Ps;
    if (tol * tol > d * d * (w % w)) {
        par_pos const rs = uv_to_rs(uv);
        par_pos const foot = rs_to_uv(par_pos(rs.u, 0.0));
        position const Q = sf().eval_position(foot);
        vector x = sv.P() - Q;
        // The foot point is found in parameter space and need not be the nearest one in space, so
        // the offset along the boundary is left out of the test.
        if (along)
            x = x - ((x % Pr) / pr2) * Pr;
        if (x % x < tol * tol)
            return BDY_SVEC_ON;
    }
    return d < 0.0 ? BDY_SVEC_OUTSIDE : BDY_SVEC_INSIDE;
}

// ---------------------------------------------------------------- GEOMETRIC_BOUNDARY

GEOMETRIC_BOUNDARY::GEOMETRIC_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end,
                                       int sf_on_left, curve *c, interval const &range)
    : BOUNDARY(index, bs, start, end, sf_on_left), cu_(c), bcu_(nullptr) {
    if (cu_ != nullptr)
        bcu_ = new BOUNDED_CURVE(cu_, range);
}

GEOMETRIC_BOUNDARY::~GEOMETRIC_BOUNDARY() {
    // bcu_ points at the curve without owning it, so it goes first and the curve is freed
    // separately.
    delete bcu_;
    delete cu_;
}

// With a curve range of [2, 6], t = 3 becomes 0.25 and gives the point a quarter of the way along.
// A missing curve or a range of no length would leave nothing to divide by, so the start is
// returned.
par_pos GEOMETRIC_BOUNDARY::uv(double t) const {
    if (bcu_ == nullptr)
        return uv0_;
    double const t0 = bcu_->start(), t1 = bcu_->end();
    if (t1 == t0)
        return uv0_;
    return interp((t - t0) / (t1 - t0));
}

par_vec GEOMETRIC_BOUNDARY::duv(double) const {
    if (bcu_ == nullptr || bcu_->end() == bcu_->start())
        return par_vec(0.0, 0.0);
    double const dt = bcu_->end() - bcu_->start();
    return par_vec(dir_.u / dt, dir_.v / dt);
}

namespace {

int side_of(double x) {
    if (x > resnor)
        return 1;
    if (x < -resnor)
        return -1;
    return 0;
}

}  // namespace

// Adds the move along the side, taken by sense, to the move into the surface and keeps the sign of
// the u part. With dir_ = (0, 3) and the surface on the left the sum is -3, giving -1, while vside
// gives the sign of sense.
int GEOMETRIC_BOUNDARY::uside(int sense) const {
    return side_of(sense * dir_.u + (sf_on_left_ ? -dir_.v : dir_.v));
}

int GEOMETRIC_BOUNDARY::vside(int sense) const {
    return side_of(sense * dir_.v + (sf_on_left_ ? dir_.u : -dir_.u));
}

double const *GEOMETRIC_BOUNDARY::discontinuities(int &n, int order) const {
    n = 0;
    surface const &s = sf();
    if (is_null_ref(s) || (!u_boundary() && !v_boundary()))
        return nullptr;
    int count = 0;
    double const *values = u_boundary() ? s.discontinuities_u(count, order) : s.discontinuities_v(count, order);
    double const lo = u_boundary() ? uv0_.u : uv0_.v;
    double const hi = u_boundary() ? uv1_.u : uv1_.v;
    if (values == nullptr)
        return nullptr;
    double const *first = nullptr;
    // The scan relies on ascending values, skipping up to the start and stopping at the end. With
    // ends 0 and 1 and values 0, 0.25, 0.5, 1, first points at 0.25 and n becomes 2.
    for (int i = 0; i < count; ++i) {
        if (values[i] <= lo)
            continue;
        if (values[i] >= hi)
            break;
        if (first == nullptr)
            first = values + i;
        ++n;
    }
    return first;
}

int GEOMETRIC_BOUNDARY::discontinuous_at(double t) const {
    surface const &s = sf();
    if (is_null_ref(s))
        return 0;
    if (u_boundary())
        return s.discontinuous_at_u(t);
    if (v_boundary())
        return s.discontinuous_at_v(t);
    return 0;
}

// ---------------------------------------------------------------- INTERNAL_BOUNDARY

INTERNAL_BOUNDARY::INTERNAL_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end,
                                     curve *c, interval const &range, int order)
    : GEOMETRIC_BOUNDARY(index, bs, start, end, 0, c, range), order_(order) {}

INTERNAL_BOUNDARY::~INTERNAL_BOUNDARY() {}

// On a u boundary v is constant, so the discontinuity is crossed in v and only the v side changes
// sign; on a v boundary it is the u side. A side of 0 stays 0.
void INTERNAL_BOUNDARY::swap_svec(SVEC &sv) const {
    par_pos const uv = sv.uv();
    int const us = sv.uside(), vs = sv.vside();
    if (u_boundary())
        sv.overwrite(uv, us, -vs);
    else if (v_boundary())
        sv.overwrite(uv, -us, vs);
}

// ---------------------------------------------------------------- DEGENERATE_BOUNDARY

DEGENERATE_BOUNDARY::DEGENERATE_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start,
                                         par_pos const &end, int sf_on_left)
    : BOUNDARY(index, bs, start, end, sf_on_left), P_(0.0, 0.0, 0.0), svec_type_(SVEC_UNKNOWN) {
    // One evaluation at the start serves the whole side. Without a surface P_ stays at the origin.
    surface const &s = sf();
    if (!is_null_ref(s))
        s.evaluate(start, P_, nullptr, 0, evaluate_surface_unknown);
}

DEGENERATE_BOUNDARY::~DEGENERATE_BOUNDARY() {}

SVEC_TYPE DEGENERATE_BOUNDARY::get_svec_type() {
    SVEC sv(bsf_, mid_point(), 99, 99);
    return sv.type();
}

SVEC_TYPE DEGENERATE_BOUNDARY::svec_type() {
    if (svec_type_ == SVEC_UNKNOWN)
        svec_type_ = get_svec_type();
    return svec_type_;
}

// Where Pr vanishes along the whole side, R is the limit of its direction as s goes to 0 from the
// surface. Pr then behaves as s Prs for the first singular kind and as s^2/2 Prss for the second.
unit_vector DEGENERATE_BOUNDARY::R(SVEC &sv, vector &Rr, vector &Rs) {
    SVEC_TYPE const kind = svec_type();
    if (kind != SVEC_SINGULAR_FIRST && kind != SVEC_SINGULAR_SECOND)
        return BOUNDARY::R(sv, Rr, Rs);
    bool const derivs = !is_null_ref(Rr) || !is_null_ref(Rs);
    int const need = (kind == SVEC_SINGULAR_FIRST ? 2 : 3) + (derivs ? 1 : 0);
    sv.prepare_data(need);
    vector Prr, Prs, Pss;
    dduv_to_ddrs(sv.Puu(), sv.Puv(), sv.Pvv(), Prr, Prs, Pss);
    vector Prrr, Prrs, Prss, Psss;
    if (need >= 3)
        ddduv_to_dddrs(sv.Puuu(), sv.Puuv(), sv.Puvv(), sv.Pvvv(), Prrr, Prrs, Prss, Psss);
    if (kind == SVEC_SINGULAR_FIRST) {
        double const sign = sf_on_left_ ? 1.0 : -1.0;
        // On the right of the side s is negative, so s Prs points against Prs there and the
        // direction has to be reversed.
        unit_vector R = normalise(Prs);
        if (!sf_on_left_)
            R = -R;
        if (derivs) {
            double const k = R % Prs;
            if (!is_null_ref(Rr))
                Rr = sign * divided(less_component(Prrs, R), k);
            // Pr / s expands to Prs + s/2 Prss, so the direction changes with half of Prss per
            // unit of s, hence the 2.
            if (!is_null_ref(Rs))
                Rs = sign * divided(less_component(Prss, R), 2.0 * k);
        }
        return R;
    }
    // Prss keeps its sign whichever side the surface lies on.
    unit_vector const R = normalise(Prss);
    if (derivs) {
        double const k = R % Prss;
        vector v4[5];
        dddduv_to_ddddrs(sv.Puuuu(), sv.Puuuv(), sv.Puuvv(), sv.Puvvv(), sv.Pvvvv(), v4[0], v4[1], v4[2], v4[3],
                         v4[4]);
        if (!is_null_ref(Rr))
            Rr = divided(less_component(v4[2], R), k);
        // Pr divided by s^2/2 expands to Prss + s/3 Prsss, hence the 3. v4 runs from Prrrr to
        // Pssss, so v4[3] is Prsss.
        if (!is_null_ref(Rs))
            Rs = divided(less_component(v4[3], R), 3.0 * k);
    }
    return R;
}

// ---------------------------------------------------------------- PERIODIC_BOUNDARY

PERIODIC_BOUNDARY::PERIODIC_BOUNDARY(int index, BOUNDED_SURFACE *bs, par_pos const &start, par_pos const &end,
                                     int sf_on_left)
    : BOUNDARY(index, bs, start, end, sf_on_left) {}

PERIODIC_BOUNDARY::~PERIODIC_BOUNDARY() {}
