/*
 * Evaluates the triple product of a curve's tangent and two surface normals, with up to two
 * derivatives, and finds where it vanishes along the curve. For a curve point, normal_along gives
 * each surface's normal and its rate of change, and curve_fval joins them with the tangent by the
 * product rule. The result sits in one reused value, so anything kept must be copied. solve has to
 * run before first_point and next_point, which share a cursor over its roots.
 */
#include "kernel/bounded/convexity_function.h"

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/root.h"

// ---- CONVEXITY_FVAL

CONVEXITY_FVAL::CONVEXITY_FVAL(BOUNDED_SURFACE *bs0, BOUNDED_SURFACE *bs1, CONVEXITY_FUNCTION *fn)
    : CURVE_FVAL(fn, fn ? fn->bcu() : nullptr), svec0_(bs0, null, null, 99, 99), svec1_(bs1, null, null, 99, 99) {}

CONVEXITY_FVAL::CONVEXITY_FVAL(CONVEXITY_FVAL const &other)
    : CURVE_FVAL(other), svec0_(other.svec0_), svec1_(other.svec1_) {}

CONVEXITY_FVAL &CONVEXITY_FVAL::operator=(CONVEXITY_FVAL const &other) {
    CURVE_FVAL::operator=(other);
    svec0_ = other.svec0_;
    svec1_ = other.svec1_;
    return *this;
}

FVAL &CONVEXITY_FVAL::operator=(FVAL const &other) {
    CURVE_FVAL::operator=(other);
    // A value of another kind has no surface points, so the ones held here are left as they were.
    if (CONVEXITY_FVAL const *c = dynamic_cast<CONVEXITY_FVAL const *>(&other)) {
        svec0_ = c->svec0_;
        svec1_ = c->svec1_;
    }
    return *this;
}

CONVEXITY_FVAL::~CONVEXITY_FVAL() {}

FVAL *CONVEXITY_FVAL::copy() const { return new CONVEXITY_FVAL(*this); }

CONVEXITY_FUNCTION *CONVEXITY_FVAL::cpf() const { return static_cast<CONVEXITY_FUNCTION *>(fn_); }

unit_vector CONVEXITY_FVAL::N() {
    vector const N0 = svec0_.N(), N1 = svec1_.N();
    return N0 % N1 > 0.0 ? normalise(N0 + N1) : normalise(N0 - N1);
}

// ---- CONVEXITY_FUNCTION

namespace {

BOUNDED_CURVE *whole_curve(curve const &c) { return new BOUNDED_CURVE(&c, c.param_range()); }

BOUNDED_SURFACE *over_curve(surface const &s, curve const &c) {
    // The curve's box limits the surface to the parameter range needed around the curve.
    box const b = c.bound(c.param_range());
    return BSF_make_bounded_surface(&s, s.param_range(b));
}

// The normal of one surface at the curve point and its first two derivatives along the curve;
// answers how many of those derivatives were formed (0 to 2), -1 when there is no normal.
int normal_along(SVEC &S, pcurve const *pc, CVEC &P, vector Nt[3]) {
    Nt[0] = Nt[1] = Nt[2] = null_vector;
    // A pcurve supplies the surface parameters directly; relaxation then works towards P itself.
    if (pc)
        S.overwrite(pc->eval_position(P.t()), 99, 99);
    S.relax(P.P(), 0);
    if (!S.regular())
        S.parametrise_singular(P, P.side() != -1);
    unit_vector N;
    vector Nd[5];
    int m = S.normals(N, Nd, 2, NULL_REF, -1);
    if (m < 0)
        return -1;
    Nt[0] = N;
    if (m == 0)
        return 0;
    vector const &Pt = P.Pt();
    par_vec d, d_u, d_v;
    if (S.directions(Pt, d, d_u, d_v)) {
        // Chain rule: the normal changes by its u and v derivatives, weighted by how fast the
        // surface parameters move along the curve.
        Nt[1] = d.u * Nd[0] + d.v * Nd[1];
        if (m >= 2) {
            par_vec const dd = d.u * d_u + d.v * d_v;
            Nt[2] = dd.u * Nd[0] + dd.v * Nd[1] + (d.u * d.u) * Nd[2] + (2.0 * d.u * d.v) * Nd[3] +
                    (d.v * d.v) * Nd[4];
        }
        return m > 2 ? 2 : m;
    }
    // This fallback gives the parameter direction without its derivatives, so at most a first
    // derivative can be formed.
    d = S.direction(Pt);
    if (d.u == null)
        return 0;
    Nt[1] = d.u * Nd[0] + d.v * Nd[1];
    return 1;
}

}  // namespace

CONVEXITY_FUNCTION::CONVEXITY_FUNCTION(curve const &c, surface const &s0, pcurve const &p0, surface const &s1,
                                       pcurve const &p1)
    : CURVE_FUNCTION(whole_curve(c), resnor),
      cx_fval_(over_curve(s0, c), over_curve(s1, c), this),
      pc0_(is_null_ref(p0) ? nullptr : &p0),
      pc1_(is_null_ref(p1) ? nullptr : &p1),
      cursor_(nullptr) {}

CONVEXITY_FUNCTION::~CONVEXITY_FUNCTION() {
    // The roots go first, while the curve and surfaces their values refer to still exist.
    strip();
    delete bcu();
    delete bsf0();
    delete bsf1();
}

CURVE_FVAL *CONVEXITY_FUNCTION::curve_fval(CVEC &P) {
    // Asking again at the parameter already held costs no new evaluation.
    if (cx_fval_.cvec().t() == P.t() && !cx_fval_.cvec().unset())
        return &cx_fval_;
    vector T[3] = {null_vector, null_vector, null_vector};
    int k = P.tangents(T, 2);
    vector N1[3], N0[3];
    int m1 = normal_along(cx_fval_.svec1(), pc1_, P, N1);
    int m0 = normal_along(cx_fval_.svec0(), pc0_, P, N0);
    // The derivatives reach only as far as the least supplied of the tangent and the two normals.
    // A missing normal leaves zero vectors and m at -1, so f is 0 with null derivatives.
    int m = k < m1 ? k : m1;
    if (m0 < m)
        m = m0;
    // Here * is the cross product and % the dot product. With T = (1,0,0), N0 = (0,0,1) and N1 =
    // (0,1,0), D is (-1,0,0) and f is -1; swapping the surfaces gives +1.
    vector const D = N0[0] * N1[0];
    double const f = T[0] % D;
    double df = null, ddf = null;
    if (m > 0) {
        vector const D1 = N0[1] * N1[0] + N0[0] * N1[1];
        df = T[1] % D + T[0] % D1;
        if (m > 1) {
            // Differentiating a product twice yields the mixed term twice, hence the factor 2 here
            // and in ddf.
            vector const D2 = N0[2] * N1[0] + 2.0 * (N0[1] * N1[1]) + N0[0] * N1[2];
            ddf = T[2] % D + 2.0 * (T[1] % D1) + T[0] % D2;
        }
    }
    cx_fval_.overwrite_cvec(P, f, df, ddf, FVAL_OTHER);
    return &cx_fval_;
}

int CONVEXITY_FUNCTION::solve() {
    strip();
    cursor_ = nullptr;
    BOUNDED_CURVE *bc = bcu();
    CVEC work(bc, bc->start(), 1);
    // Both end values must exist at once, so each is copied out of cx_fval_. Side 1 at the start
    // and -1 at the end face into the curve.
    CURVE_FVAL *a = static_cast<CURVE_FVAL *>(curve_fval(work)->copy());
    work.overwrite(bc->end(), -1);
    CURVE_FVAL *b = static_cast<CURVE_FVAL *>(curve_fval(work)->copy());
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        seek(*a, *b, 5);
    EXCEPTION_CATCH(true)
        delete a;
        delete b;
    EXCEPTION_END
    ROOT *r = first_root();
    return r && !r->next() && r->coi_region() ? 1 : 0;
}

CONVEXITY_FVAL *CONVEXITY_FUNCTION::first_point() {
    cursor_ = first_root();
    return cursor_ ? static_cast<CONVEXITY_FVAL *>(cursor_->fval()) : nullptr;
}

// Stays null once the end is passed, and is null when first_point has not been called since solve.
CONVEXITY_FVAL *CONVEXITY_FUNCTION::next_point() {
    if (cursor_)
        cursor_ = cursor_->next();
    return cursor_ ? static_cast<CONVEXITY_FVAL *>(cursor_->fval()) : nullptr;
}
