#pragma once
// The steps shared by the variable-radius blend kinds whose slice touches a curve on one side
// and a surface on the other: the sides of a slice, a guess taken over, the foot on a curve,
// the spine's normal plane, the radii by side, the retry without a guess, and the start and the
// steps of the search for the slice whose contact lies on a given curve. Nothing here raises or
// prints.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/zk_husk/vrbln/extended_curve.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "kernel/zk_husk/vrbln/var_blend_contact.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

class CVEC;
class SVEC;
class curve;

// The sides of a slice: the curve contact, the surface contact under it, the other side's
// surface contact.
struct curve_side_contacts {
    int curve_left;
    CVEC *K;
    SVEC *Sc, *Ss;
    explicit curve_side_contacts(v_bl_contacts *s)
        : curve_left(s->left_cvec != nullptr ? 1 : 0),
          K(curve_left ? s->left_cvec : s->right_cvec),
          Sc(curve_left ? s->left_svec : s->right_svec),
          Ss(curve_left ? s->right_svec : s->left_svec) {}
    bool whole() const { return K != nullptr && Sc != nullptr && Ss != nullptr; }
};

// A guess's surface contacts and curve parameter taken over (nothing when guess is s).
void var_blend_curve_sides_from(v_bl_contacts *s, v_bl_contacts *guess, curve_side_contacts const &k);

// The foot of P on cu with the parameter, point and first derivative there.
void var_blend_foot_on(curve const &cu, position const &P, parameter const &guess, double *t, position *Pcu,
                       vector *tcu);

// The normal plane of the defining curve (continued beyond its ends) at v into s.
void var_blend_spine_plane(curve *def, v_bl_contacts *s, double v);

// A fresh solve at v on the spine's normal plane: v, v_set, num_derivs -1, the plane and
// plane_set.
void var_blend_begin_spine_slice(curve *def, v_bl_contacts *s, double v);

// The start of a curve-side solve at v (var_blend_begin_spine_slice); 0 when a side is missing
// or the spine is stationary there (no slicing plane).
int var_blend_begin_curve_side_slice(curve *def, v_bl_contacts *s, double v);

// The radii at s's v into s (unsigned) and by side (curve side, surface side); for a convex
// blend the curve side's negated when negate_curve_side, else the surface side's. 0 at a
// fixed-width degeneracy.
int var_blend_curve_side_radii(var_blend_spl_sur const *sur, v_bl_contacts *s, int negate_curve_side, double *rc,
                               double *rs);

// The save slice at v: the cache's answer, else solve's (1 solved; 0 a failed start; -1 a
// failed iteration), an iteration that failed from a guess tried once more without it.
template <class Solve>
int var_blend_curve_side_slice(var_blend_spl_sur const *sur, v_bl_contacts *save, double v, int nderiv,
                               v_bl_contacts *guess, Solve const &solve) {
    int const cached = var_blend_cached_slice(sur, save, v, &nderiv);
    if (cached >= 0)
        return cached;
    int const got = solve(v, nderiv, guess);
    if (got < 0 && guess != nullptr)
        return sur->set_save_slice(v, nderiv, nullptr, 0, 0);
    return got > 0 ? 1 : 0;
}

// The slice whose contact lies on a curve, found by search (1 found; 0 a failed start; -1 a
// failed search, tried once more without the guess): a copy of the save slice with its
// derivatives, owned by the caller, or null.
template <class Search>
v_bl_contacts *var_blend_curve_side_springs(var_blend_spl_sur const *sur, v_bl_contacts *save, int nderiv,
                                            v_bl_contacts *guess, Search const &search) {
    if (save == nullptr)
        return nullptr;
    int const got = search(guess);
    if (got > 0) {
        save->num_derivs = 0;
        sur->slice_derivs(nderiv, save);
        return new v_bl_contacts(save);
    }
    if (got < 0 && guess != nullptr)
        return var_blend_curve_side_springs(sur, save, nderiv, nullptr, search);
    return nullptr;
}

// The spine parameter of the foot of X on ext (from s's v) into s with its plane on def; 0 when
// that parameter is not finite (s unchanged).
int var_blend_spine_to(extended_curve &ext, curve *def, v_bl_contacts *s, position const &X);

// Whether the curve contact's parameter lies in its bounded curve's range (always where the
// range is not finite or there is no bounded curve).
bool var_blend_curve_contact_in_range(CVEC const *K);

// One step of a contact M followed along cu: the foot of on (from tcu) into tcu, Pcu, Tcu and M
// relaxed onto it. 0 when on has been beyond an end of the curve twice running (off_curve
// counts the steps in a row) or M could not follow inside its surface's box.
int var_blend_follow_curve(curve const &cu, position const &on, SVEC &M, int *off_curve, double *tcu,
                           position *Pcu, vector *Tcu);

// The start of the search for the slice whose contact on the side asked for lies on cu:
// without a guess the nearest of four spine samples solved; with one, its contacts and plane
// taken over. The curve's parameter, point and tangent there into tcu, Pcu, Tcu; s marked set
// but unsolved. 0 when no start was found.
int var_blend_curve_search_start(var_blend_spl_sur const *sur, v_bl_contacts *s, curve_side_contacts const &k,
                                 extended_curve &ext, curve const &cu, int left, v_bl_contacts *guess, double *tcu,
                                 position *Pcu, vector *Tcu);

// The state of that search on the save slice s: its sides, the spine continued beyond its
// ends, the curve's parameter, point and tangent, and the contact on the side asked for.
struct curve_side_search {
    v_bl_contacts *s;
    curve_side_contacts k;
    extended_curve ext;
    double tcu = 0.0;
    position Pcu;
    vector Tcu;
    SVEC *asked;
    curve_side_search(v_bl_contacts *slice, curve *def, int left)
        : s(slice), k(slice), ext(def), asked(left ? slice->left_svec : slice->right_svec) {}
    // var_blend_curve_search_start; 0 also when a side is missing.
    int start(var_blend_spl_sur const *sur, curve const &cu, int left, v_bl_contacts *guess) {
        return k.whole() && var_blend_curve_search_start(sur, s, k, ext, cu, left, guess, &tcu, &Pcu, &Tcu) ? 1 : 0;
    }
};
