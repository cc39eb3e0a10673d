#include "kernel/zk_husk/vrbln/sfcv_free_bl_spl_sur.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/spring_deriv_curve_kinds.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

int sfcv_free_type = 0;

restore_subtype_def const sfcvfreeblndsur_def("sfcvfreeblndsur", restore_sfcv_free_bl_spl_sur);

// The sides of a slice: the curve contact, the surface contact under it, the free contact.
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

void foot_on(curve const &cu, position const &P, parameter const &guess, double *t, position *Pcu, vector *tcu) {
    position foot;
    parameter p;
    cu.point_perp(P, foot, guess, p);
    *t = (double)p;
    cu.eval(*t, *Pcu, *tcu);
}

}  // namespace

void sfcv_free_bl_spl_sur_anchor() {}

int circle_point_step(position const &c, double r, position const &A, vector const &a, position const &P3,
                      vector const &n3, position const &Pc, vector const &Nc, position *X) {
    vector const D = A - c;
    double const len = D.len();
    position Y = Pc;
    vector n = Nc;
    if (len > resabs) {
        Y = c + (r / len) * D;
        n = D;
    }
    return three_plane_point(Y, n, A, a, P3, n3, X);
}

// ---- construction and identity

sfcv_free_bl_spl_sur::sfcv_free_bl_spl_sur() = default;

sfcv_free_bl_spl_sur::sfcv_free_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve,
                                           int convex, curve *def, interval v_range, var_radius *left_rad,
                                           var_radius *right_rad, var_cross_section *section, curve *slicing)
    : var_blend_spl_sur(left, left_curve, right, right_curve, convex, def, v_range, left_rad, right_rad, section,
                        slicing) {}

sfcv_free_bl_spl_sur::sfcv_free_bl_spl_sur(sfcv_free_bl_spl_sur const &other) = default;

int sfcv_free_bl_spl_sur::id() {
    if (sfcv_free_type == 0)
        sfcv_free_type = assign_subtype_number();
    return sfcv_free_type;
}

int sfcv_free_bl_spl_sur::type() const { return id(); }

char const *sfcv_free_bl_spl_sur::type_name() const { return "sfcvfreeblndsur"; }

subtrans_object *sfcv_free_bl_spl_sur::copy() const { return new sfcv_free_bl_spl_sur(*this); }

// ---- slices

void sfcv_free_bl_spl_sur::plane_at(double v) const {
    v_bl_contacts *const s = save_slice;
    extended_curve ext(def_curve);
    vector *d[1] = {&s->plane_norm};
    ext.eval(v, 1, s->plane_pt, d);
}

int sfcv_free_bl_spl_sur::radii(double *rc, double *rs) const {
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
        *rc = -*rc;
    return 1;
}

int sfcv_free_bl_spl_sur::set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const {
    if (save_slice == nullptr)
        return 0;
    if (nderiv > spring_deriv_calculator::max_derivs())
        nderiv = spring_deriv_calculator::max_derivs();
    if (var_blend_cache_answers(this, save_slice, v, nderiv))
        return 1;
    int const got = solve(v, nderiv, guess);
    if (got < 0 && guess != nullptr)
        return set_save_slice(v, nderiv, nullptr, 0, 0);
    return got > 0 ? 1 : 0;
}

// 1 solved; 0 a failed start; -1 a failed iteration.
int sfcv_free_bl_spl_sur::solve(double v, int nderiv, v_bl_contacts *guess) const {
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
    position const Q = s->plane_pt;
    vector const T = s->plane_norm;
    if (guess == nullptr) {
        // The free side starts on its spring's parameter curve, else on the approximation's
        // u = 1 edge (whichever side it is), else at the foot of the plane point.
        blend_support const *sup = k.curve_left ? right_sup() : left_sup();
        bs3_surface const approx = sur();
        if (sup != nullptr && sup->bs2_cur() != nullptr) {
            k.Ss->overwrite(bs2_curve_position(v, sup->bs2_cur()), 99, 99);
        } else if (approx != nullptr && (bs3_surface_range_v(approx) >> v)) {
            if (!relax_svec_to_point(k.Ss, bs3_surface_position(par_pos(1.0, v), approx)))
                return 0;
        } else if (!relax_svec_to_point(k.Ss, Q)) {
            return 0;
        }
        (k.curve_left ? s->right_set : s->left_set) = 1;
    } else {
        start_from(s, guess, k);
    }
    double rc = 0.0, rs = 0.0;
    if (!implicit_radius())
        radii(&rc, &rs);
    // The curve contact starts from the plane point's parameter, guess or not.
    curve const *cu = k.K->cu();
    if (cu == nullptr)
        return 0;
    k.K->overwrite((double)cu->param(Q));
    if (!k.K->relax_to_plane(Q, normalise(T)) || !relax_svec_to_point(k.Sc, k.K->P()))
        return 0;
    (k.curve_left ? s->left_set : s->right_set) = 1;
    double const tol = resabs * 0.01;
    int ok = 0;
    position c;
    for (int iter = 0; iter < 40; ++iter) {
        if (implicit_radius() && !radii(&rc, &rs))
            return 0;
        vector const Nc = k.Sc->N();
        c = k.Sc->P() + rc * Nc;
        position const Ps = k.Ss->P();
        if (s->in_plane(Ps, tol) && fabs((c - Ps).len() - rs) <= tol) {
            ok = 1;
            break;
        }
        position X;
        if (!circle_point_step(c, rs, Ps, k.Ss->N(), Q, T, k.Sc->P(), Nc, &X) || !relax_svec_to_point(k.Ss, X))
            break;
    }
    if (!ok)
        return -1;
    s->off_pt = c;
    if (!check_new_slice(s, k.Sc, k.K->P(), k.Ss->P(), c))
        return -1;
    s->num_derivs = 0;
    slice_derivs(nderiv, s);
    return 1;
}

void sfcv_free_bl_spl_sur::slice_derivs(int nderiv, v_bl_contacts *slice) const {
    if (slice == nullptr || slice->num_derivs < 0 || nderiv < 1)
        return;
    spring_deriv_calculator_sfcv_free calc;
    if (implicit_radius())
        calc.slice_derivs_FW(this, nderiv, slice);
    else
        calc.slice_derivs(this, nderiv, slice);
}

// ---- the slice whose contact lies on a curve

v_bl_contacts *sfcv_free_bl_spl_sur::eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int,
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
int sfcv_free_bl_spl_sur::search(curve const &cu, int left, v_bl_contacts *guess) const {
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
            s->v = guess->v;
            s->plane_pt = guess->plane_pt;
            s->plane_norm = guess->plane_norm;
            start_from(s, guess, k);
        }
        foot_on(cu, left ? guess->left_pt() : guess->right_pt(), NULL_REF, &tcu, &Pcu, &Tcu);
    }
    s->v_set = 1;
    s->num_derivs = -1;
    s->left_set = s->right_set = 1;
    s->plane_set = 1;
    SVEC *const asked = left ? s->left_svec : s->right_svec;
    // A copy of the asked side's contact followed along the curve; freed on every path.
    SVEC M(*asked);
    M.overwrite(M.sf().param(Pcu), 99, 99);
    double const tol = resabs * 0.005;
    int off_curve = 0, ok = 0;
    for (int iter = 0; iter < 40; ++iter) {
        double rc = 0.0, rs = 0.0;
        if (!radii(&rc, &rs))
            return 0;
        vector const Nc = k.Sc->N();
        position const c = k.Sc->P() + rc * Nc;
        s->off_pt = c;
        position const PM = M.P();
        if (s->in_plane(k.K->P(), tol) && s->in_plane(PM, tol) && fabs((c - PM).len() - rs) <= tol) {
            ok = 1;
            break;
        }
        vector const NM = M.N();
        position X;
        if (!circle_point_step(c, rs, PM, NM, PM, NM * Tcu, k.Sc->P(), Nc, &X))
            break;
        position foot;
        double nv = s->v;
        ext.point_perp(X, foot, s->v, nv);
        if (!value_is_finite(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &nv))
            break;
        s->v = nv;
        plane_at(nv);
        vector const T = s->plane_norm;
        if (!(T.len() >= resnor))
            break;
        BOUNDED_CURVE const *bc = k.K->bcu();
        if (!k.K->relax_to_plane(s->plane_pt, normalise(T)) ||
            (bc != nullptr && bc->range().finite() && !(bc->range() >> (double)k.K->t())))
            break;
        if (!relax_svec_to_point(k.Sc, k.K->P()))
            break;
        foot_on(cu, X, tcu, &tcu, &Pcu, &Tcu);
        // The new contact beyond an end of the curve twice running: no slice on it.
        if (fabs((X - Pcu) % Tcu) > resabs) {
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
    // The contact found on the curve is the slice's own on the asked side.
    if (asked == k.Ss)
        k.Ss->overwrite(M.uv(), 99, 99);
    if (!check_new_slice(s, k.Sc, k.K->P(), k.Ss->P(), s->off_pt))
        return -1;
    return 1;
}

// ---- restore

subtype_object *restore_sfcv_free_bl_spl_sur() {
    return restore_subtype_kind([] { return new sfcv_free_bl_spl_sur; });
}
