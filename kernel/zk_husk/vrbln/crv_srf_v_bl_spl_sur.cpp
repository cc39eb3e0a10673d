#include "kernel/zk_husk/vrbln/crv_srf_v_bl_spl_sur.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/spring_deriv_curve_kinds.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

namespace {

int crv_srf_type = 0;

restore_subtype_def const crvsrfblndsur_def("crvsrfblndsur", restore_crv_srf_v_bl_spl_sur);

// The sides of a slice: the curve contact, the surface contact under it, the other surface's.
struct sides {
    int curve_left;
    CVEC *K;
    SVEC *Sc, *Ss;
    explicit sides(v_bl_contacts *s)
        : curve_left(s->left_cvec != nullptr ? 1 : 0),
          K(curve_left ? s->left_cvec : s->right_cvec),
          Sc(curve_left ? s->left_svec : s->right_svec),
          Ss(curve_left ? s->right_svec : s->left_svec) {}
    bool whole() const { return K != nullptr && Sc != nullptr && Ss != nullptr; }
};

// A guess's surface contacts and curve parameter taken over.
void start_from(v_bl_contacts *s, v_bl_contacts *guess, sides const &k) {
    if (guess == s)
        return;
    if (s->left_svec != nullptr && guess->left_svec != nullptr)
        s->left_svec->overwrite(guess->left_svec->uv(), 99, 99);
    if (s->right_svec != nullptr && guess->right_svec != nullptr)
        s->right_svec->overwrite(guess->right_svec->uv(), 99, 99);
    CVEC const *g = k.curve_left ? guess->left_cvec : guess->right_cvec;
    if (g != nullptr)
        k.K->overwrite((double)g->t());
}

// The foot of P on cu with the parameter, point and first derivative there.
void foot_on(curve const &cu, position const &P, parameter const &guess, double *t, position *Pcu, vector *tcu) {
    position foot;
    parameter p;
    cu.point_perp(P, foot, guess, p);
    *t = (double)p;
    cu.eval(*t, *Pcu, *tcu);
}

}  // namespace

void crv_srf_v_bl_spl_sur_anchor() {}

int tube_candidates(position const &A, vector const &a, position const &B, vector const &b, position const &K,
                    vector const &k, double r, position *X1, position *X2) {
    vector const w = a * b;
    if (w.len() < resabs)
        return 0;
    position X0;
    if (!three_plane_point(A, a, B, b, A, w, &X0))
        return 0;
    double const kl = k.len();
    if (!(kl > 0.0))
        return 0;
    vector const kh = k / kl;
    vector const d = X0 - K;
    vector const wp = w - (w % kh) * kh, dp = d - (d % kh) * kh;
    double const al = wp % wp, be = 2.0 * (dp % wp), ga = dp % dp - r * r;
    if (fabs(al) < resmch) {
        if (fabs(be) < resmch)
            return 0;
        *X1 = X0 + (-ga / be) * w;
        return 1;
    }
    double const de = be * be - 4.0 * al * ga;
    if (de < -resmch)
        return 0;
    if (de >= resmch) {
        double const q = sqrt(de);
        *X1 = X0 + ((q - be) / (2.0 * al)) * w;
        *X2 = X0 + ((-be - q) / (2.0 * al)) * w;
        return 2;
    }
    *X1 = X0 + (-be / (2.0 * al)) * w;
    return 1;
}

position nearer_candidate(int n, position const &X1, position const &X2, position const &R) {
    if (n == 2 && (X2 - R).len() < (X1 - R).len())
        return X2;
    return X1;
}

// ---- construction and identity

crv_srf_v_bl_spl_sur::crv_srf_v_bl_spl_sur() = default;

crv_srf_v_bl_spl_sur::crv_srf_v_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve,
                                           int convex, curve *def, interval v_range, var_radius *left_rad,
                                           var_radius *right_rad, var_cross_section *section, curve *slicing)
    : var_blend_spl_sur(left, left_curve, right, right_curve, convex, def, v_range, left_rad, right_rad, section,
                        slicing) {}

crv_srf_v_bl_spl_sur::crv_srf_v_bl_spl_sur(crv_srf_v_bl_spl_sur const &other) = default;

int crv_srf_v_bl_spl_sur::id() {
    if (crv_srf_type == 0)
        crv_srf_type = assign_subtype_number();
    return crv_srf_type;
}

int crv_srf_v_bl_spl_sur::type() const { return id(); }

char const *crv_srf_v_bl_spl_sur::type_name() const { return "crvsrfblndsur"; }

subtrans_object *crv_srf_v_bl_spl_sur::copy() const { return new crv_srf_v_bl_spl_sur(*this); }

// ---- slices

void crv_srf_v_bl_spl_sur::plane_at(double v) const {
    v_bl_contacts *const s = save_slice;
    extended_curve ext(def_curve);
    vector *d[1] = {&s->plane_norm};
    ext.eval(v, 1, s->plane_pt, d);
}

int crv_srf_v_bl_spl_sur::radii(double *rc, double *rs) const {
    v_bl_contacts *const s = save_slice;
    sides const k(s);
    if (implicit_radius()) {
        double d = 2.0 * (1.0 - vector(k.Ss->N()) % vector(k.Sc->N()));
        if (d < resnor)
            return 0;
        d = sqrt(d);
        var_radius const *l = left_rad(), *r = right_rad() != nullptr ? right_rad() : left_rad();
        s->left_rad = static_cast<var_rad_fixed_width const *>(l)->width() / d;
        s->right_rad = static_cast<var_rad_fixed_width const *>(r)->width() / d;
    } else {
        s->left_rad = s->right_rad = 0.0;
        left_radius(s->v, &s->left_rad);
        right_radius(s->v, &s->right_rad);
    }
    *rc = k.curve_left ? s->left_rad : s->right_rad;
    *rs = k.curve_left ? s->right_rad : s->left_rad;
    if (convex())
        *rs = -*rs;
    return 1;
}

int crv_srf_v_bl_spl_sur::set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    if (save_slice == nullptr)
        return 0;
    if (nderiv > spring_deriv_calculator::max_derivs())
        nderiv = spring_deriv_calculator::max_derivs();
    if (var_blend_cache_answers(this, save_slice, v, nderiv))
        return 1;
    int const got = solve(v, nderiv, guess);
    // An iteration that failed from a guess is tried once more without it.
    if (got < 0 && guess != nullptr)
        return set_save_slice(v, nderiv, nullptr, 0, 0);
    return got > 0 ? 1 : 0;
}

// 1 solved; 0 a failed start; -1 a failed iteration.
int crv_srf_v_bl_spl_sur::solve(double v, int nderiv, v_bl_contacts *guess) const {
    v_bl_contacts *const s = save_slice;
    s->v = v;
    s->v_set = 1;
    s->num_derivs = -1;
    plane_at(v);
    s->plane_set = 1;
    sides const k(s);
    // A stationary spine has no slicing plane here.
    if (!k.whole() || !(s->plane_norm.len() >= resnor))
        return 0;
    if (guess != nullptr) {
        start_from(s, guess, k);
    } else {
        if (!var_blend_start_contact(this, s->left_svec, 1, v, s->plane_pt))
            return 0;
        s->left_set = 1;
        curve const *cu = k.K->cu();
        if (cu == nullptr)
            return 0;
        position foot;
        parameter t;
        cu->point_perp(s->plane_pt, foot, NULL_REF, t);
        k.K->overwrite((double)t);
        if (!var_blend_start_contact(this, s->right_svec, 0, v, k.K->P()))
            return 0;
        s->right_set = 1;
    }
    double rc = 0.0, rs = 0.0;
    if (!implicit_radius())
        radii(&rc, &rs);
    if (!k.Sc->relax(k.K->P()))
        return 0;
    double const tol = resabs * 0.01;
    double const sc = convex() ? -1.0 : 1.0;
    int ok = 0;
    for (int iter = 0; iter < 40; ++iter) {
        if (implicit_radius() && !radii(&rc, &rs))
            return 0;
        position const P = k.K->P();
        vector const Kt = k.K->Pt();
        position const cK = P + (sc * rc) * vector(k.Sc->N());
        vector const Ns = k.Ss->N();
        position const c = k.Ss->P() + rs * Ns;
        s->off_pt = c;
        vector const d = c - P;
        if (s->in_plane(c, tol) && fabs(d % Kt) < tol && fabs(d.len() - rc) <= tol) {
            ok = 1;
            break;
        }
        position X1, X2;
        int const n = tube_candidates(c, Ns, s->plane_pt, s->plane_norm, P, Kt, rc, &X1, &X2);
        if (n == 0)
            break;
        position const X = nearer_candidate(n, X1, X2, cK);
        if (!relax_svec_to_point(k.Ss, X) || !k.K->relax(X) || !relax_svec_to_point(k.Sc, k.K->P()))
            break;
    }
    if (!ok)
        return -1;
    if (!check_new_slice(s, k.Ss, k.K->P(), k.Ss->P(), s->off_pt))
        return -1;
    s->num_derivs = 0;
    slice_derivs(nderiv, s);
    return 1;
}

void crv_srf_v_bl_spl_sur::slice_derivs(int nderiv, v_bl_contacts *slice) const {
    if (slice == nullptr || slice->num_derivs < 0 || nderiv < 1)
        return;
    spring_deriv_calculator_crv_srf calc;
    if (implicit_radius())
        calc.slice_derivs_FW(this, nderiv, slice);
    else
        calc.slice_derivs(this, nderiv, slice);
}

// ---- the slice whose contact lies on a curve

v_bl_contacts *crv_srf_v_bl_spl_sur::eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int,
                                                  int) const {
    if (save_slice == nullptr)
        return nullptr;
    int const got = search(cu, left, guess);
    if (got > 0) {
        save_slice->num_derivs = 0;
        slice_derivs(nderiv, save_slice);
        return new v_bl_contacts(save_slice);
    }
    if (got < 0 && guess != nullptr)
        return eval_springs(cu, left, nderiv, nullptr, 0, 0);
    return nullptr;
}

// 1 found; 0 a failed start; -1 a failed search.
int crv_srf_v_bl_spl_sur::search(curve const &cu, int left, v_bl_contacts *guess) const {
    v_bl_contacts *const s = save_slice;
    sides const k(s);
    if (!k.whole())
        return 0;
    extended_curve ext(def_curve);
    double tcu = 0.0;
    position Pcu;
    vector Tcu;
    if (guess == nullptr) {
        interval const V = param_range_v();
        double const len = V.length();
        double best = 1e33, best_v = V.start_pt(), best_t = 0.0;
        int found = 0;
        for (int i = 0; i < 4; ++i) {
            double const t = V.start_pt() + (0.02 + 0.32 * i) * len;
            position P, foot;
            ext.eval(t, 0, P, nullptr);
            unit_vector tan;
            parameter p;
            cu.point_perp(P, foot, tan, NULL_REF, p);
            double const d = (foot - P).len();
            if (d < best) {
                best = d;
                best_v = t;
                best_t = (double)p;
                found = 1;
            }
        }
        if (!found)
            return 0;
        tcu = best_t;
        cu.eval(tcu, Pcu, Tcu);
        if (!set_save_slice(best_v, 0, nullptr, 0, 0))
            return 0;
    } else {
        if (guess != s) {
            start_from(s, guess, k);
            s->v = guess->v;
            s->plane_pt = guess->plane_pt;
            s->plane_norm = guess->plane_norm;
        }
        foot_on(cu, left ? guess->left_pt() : guess->right_pt(), NULL_REF, &tcu, &Pcu, &Tcu);
    }
    s->v_set = 1;
    s->num_derivs = -1;
    s->left_set = s->right_set = 1;
    s->plane_set = 1;
    SVEC *const asked = left ? s->left_svec : s->right_svec;
    SVEC *const on_side = left == k.curve_left ? k.Sc : k.Ss;
    // A copy of the asked side's contact followed onto the curve; freed on every path.
    SVEC M(*asked);
    if (!relax_svec_to_point(&M, Pcu))
        return 0;
    double const tol = resabs * 0.005;
    if (!k.Sc->relax(k.K->P()))
        return 0;
    double const sc = convex() ? -1.0 : 1.0;
    position const R = k.Sc->P() + sc * vector(k.Sc->N());
    int off_curve = 0, ok = 0;
    for (int iter = 0; iter < 40; ++iter) {
        double rc = 0.0, rs = 0.0;
        if (!radii(&rc, &rs))
            return 0;
        position const P = k.K->P();
        vector const Kt = k.K->Pt();
        vector const Ns = k.Ss->N();
        position const c = k.Ss->P() + rs * Ns;
        s->off_pt = c;
        vector const d = c - P;
        if (fabs(d % Kt) < tol && fabs(d.len() - rc) <= tol && (M.P() - on_side->P()).len() <= tol) {
            ok = 1;
            break;
        }
        position X1, X2;
        int const n = tube_candidates(c, Ns, M.P(), vector(M.N()) * Tcu, P, Kt, rc, &X1, &X2);
        if (n == 0)
            break;
        position const X = nearer_candidate(n, X1, X2, R);
        position foot;
        double nv = s->v;
        ext.point_perp(X, foot, s->v, nv);
        if (!value_is_finite(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &nv))
            break;
        s->v = nv;
        plane_at(nv);
        if (!relax_svec_to_point(k.Ss, X))
            break;
        BOUNDED_CURVE const *bc = k.K->bcu();
        if (!k.K->relax(X) || (bc != nullptr && bc->range().finite() && !(bc->range() >> (double)k.K->t())))
            break;
        if (!relax_svec_to_point(k.Sc, k.K->P()))
            break;
        position const on = left ? s->left_pt() : s->right_pt();
        foot_on(cu, on, tcu, &tcu, &Pcu, &Tcu);
        // The contact beyond an end of the curve twice running: no slice on it.
        if (fabs((on - Pcu) % Tcu) > resabs) {
            if (++off_curve >= 2)
                break;
        } else {
            off_curve = 0;
        }
        BOUNDED_SURFACE const *bs = M.bsf();
        if (!M.relax(Pcu) || (bs != nullptr && !(bs->range() >> M.uv())))
            break;
    }
    if (!ok)
        return -1;
    if (!check_new_slice(s, k.Ss, k.K->P(), k.Ss->P(), s->off_pt))
        return -1;
    return 1;
}

// ---- restore

subtype_object *restore_crv_srf_v_bl_spl_sur() {
    return restore_subtype_kind([] { return new crv_srf_v_bl_spl_sur; });
}
