/*
 * Supports solving a blend slice that touches a curve on one side and a surface on the other, with
 * results written straight into the caller's slice. For a solve at a given v, the slice is first
 * placed on the spine's normal plane, then the radii are worked out from its contacts. For a
 * search along a given curve, a start is found first, after which steps along the curve and moves
 * of the spine plane refine it. Failures come back as 0, and the slice stays marked unsolved
 * through num_derivs until a caller raises it.
 */
#include "kernel/zk_husk/vrbln/var_blend_curve_side.h"

#include <math.h>

#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/cvec.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

void var_blend_curve_sides_from(v_bl_contacts *s, v_bl_contacts *guess, curve_side_contacts const &k) {
    if (guess == s)
        return;
    if (s->left_svec != nullptr && guess->left_svec != nullptr)
        s->left_svec->overwrite(guess->left_svec->uv(), 99, 99);
    if (s->right_svec != nullptr && guess->right_svec != nullptr)
        s->right_svec->overwrite(guess->right_svec->uv(), 99, 99);
    // The side is chosen by k, which describes s, so a guess with its curve on the other side
    // gives null here and K keeps its parameter.
    CVEC const *g = k.curve_left ? guess->left_cvec : guess->right_cvec;
    if (g != nullptr)
        k.K->overwrite((double)g->t());
}

void var_blend_foot_on(curve const &cu, position const &P, parameter const &guess, double *t, position *Pcu,
                       vector *tcu) {
    position foot;
    parameter p;
    cu.point_perp(P, foot, guess, p);
    *t = (double)p;
    // The curve is evaluated again at the returned parameter, so point, tangent and parameter
    // agree; the foot itself is dropped.
    cu.eval(*t, *Pcu, *tcu);
}

void var_blend_spine_plane(curve *def, v_bl_contacts *s, double v) {
    extended_curve ext(def);
    // The spine's first derivative is written directly into the plane normal, so its length is the
    // spine's speed and not 1.
    vector *d[1] = {&s->plane_norm};
    ext.eval(v, 1, s->plane_pt, d);
}

void var_blend_begin_spine_slice(curve *def, v_bl_contacts *s, double v) {
    s->v = v;
    s->v_set = 1;
    s->num_derivs = -1;
    var_blend_spine_plane(def, s, v);
    s->plane_set = 1;
}

int var_blend_begin_curve_side_slice(curve *def, v_bl_contacts *s, double v) {
    var_blend_begin_spine_slice(def, s, v);
    // The normal is unnormalised, so a length below resnor means the spine gives no usable plane
    // direction.
    return curve_side_contacts(s).whole() && s->plane_norm.len() >= resnor ? 1 : 0;
}

int var_blend_curve_side_radii(var_blend_spl_sur const *sur, v_bl_contacts *s, int negate_curve_side, double *rc,
                               double *rs) {
    curve_side_contacts const k(s);
    if (sur->implicit_radius()) {
        // For unit normals this is the squared length of their difference. Perpendicular normals
        // give 2, so a width of 2 yields a radius of 2 / 1.414 = 1.414; nearly equal normals would
        // divide by almost zero.
        double d = 2.0 * (1.0 - vector(k.Ss->N()) % vector(k.Sc->N()));
        if (d < resnor)
            return 0;
        d = sqrt(d);
        // Without a right radius law the left one serves both sides.
        var_radius const *l = sur->left_rad(), *r = sur->right_rad() != nullptr ? sur->right_rad() : sur->left_rad();
        s->left_rad = static_cast<var_rad_fixed_width const *>(l)->width() / d;
        s->right_rad = static_cast<var_rad_fixed_width const *>(r)->width() / d;
    } else {
        s->left_rad = s->right_rad = 0.0;
        sur->left_radius(s->v, &s->left_rad);
        sur->right_radius(s->v, &s->right_rad);
    }
    *rc = k.curve_left ? s->left_rad : s->right_rad;
    *rs = k.curve_left ? s->right_rad : s->left_rad;
    if (sur->convex()) {
        double *const negated = negate_curve_side ? rc : rs;
        *negated = -*negated;
    }
    return 1;
}

int var_blend_curve_search_start(var_blend_spl_sur const *sur, v_bl_contacts *s, curve_side_contacts const &k,
                                 extended_curve &ext, curve const &cu, int left, v_bl_contacts *guess, double *tcu,
                                 position *Pcu, vector *Tcu) {
    if (guess == nullptr) {
        interval const V = sur->param_range_v();
        double const len = V.length();
        double best = 1e33, best_v = V.start_pt(), best_t = 0.0;
        int found = 0;
        for (int i = 0; i < 4; ++i) {
            // Samples sit at 0.02, 0.34, 0.66 and 0.98 of the range, which keeps them off both
            // ends: for v from 0 to 10 they are 0.2, 3.4, 6.6 and 9.8.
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
        // A distance that is not a number fails the comparison above, so found can remain 0.
        if (!found)
            return 0;
        *tcu = best_t;
        cu.eval(*tcu, *Pcu, *Tcu);
        if (!sur->set_save_slice(best_v, 0, nullptr, 0, 0))
            return 0;
    } else {
        // When the guess is s itself, its contacts and plane are already in place.
        if (guess != s) {
            var_blend_curve_sides_from(s, guess, k);
            s->v = guess->v;
            s->plane_pt = guess->plane_pt;
            s->plane_norm = guess->plane_norm;
        }
        var_blend_foot_on(cu, left ? guess->left_pt() : guess->right_pt(), NULL_REF, tcu, Pcu, Tcu);
    }
    s->v_set = 1;
    // The search will move s away from any slice solved above, so it must not count as solved.
    s->num_derivs = -1;
    s->left_set = s->right_set = 1;
    s->plane_set = 1;
    return 1;
}

int var_blend_spine_to(extended_curve &ext, curve *def, v_bl_contacts *s, position const &X) {
    position foot;
    double nv = s->v;
    ext.point_perp(X, foot, s->v, nv);
    // The check comes before any write, so a failed foot leaves v and the plane matching.
    if (!value_is_finite(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, &nv))
        return 0;
    s->v = nv;
    var_blend_spine_plane(def, s, nv);
    return 1;
}

bool var_blend_curve_contact_in_range(CVEC const *K) {
    BOUNDED_CURVE const *bc = K->bcu();
    return !(bc != nullptr && bc->range().finite() && !(bc->range() >> (double)K->t()));
}

int var_blend_follow_curve(curve const &cu, position const &on, SVEC &M, int *off_curve, double *tcu,
                           position *Pcu, vector *Tcu) {
    var_blend_foot_on(cu, on, *tcu, tcu, Pcu, Tcu);
    // The contact beyond an end of the curve twice running: no slice on it.
    if (fabs((on - *Pcu) % *Tcu) > resabs) {
        // At a true foot the offset is perpendicular to the tangent. For a curve ending at (10,0)
        // with tangent (1,0), a point at (12,3) leaves a product of 2. One such step is allowed;
        // the caller keeps the counter between calls.
        if (++*off_curve >= 2)
            return 0;
    } else {
        *off_curve = 0;
    }
    BOUNDED_SURFACE const *bs = M.bsf();
    // The relaxation must run first, since the box test reads the parameters it leaves in M.
    return M.relax(*Pcu) && !(bs != nullptr && !(bs->range() >> M.uv()));
}
