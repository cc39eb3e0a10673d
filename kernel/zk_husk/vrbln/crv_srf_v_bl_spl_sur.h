#pragma once
// crv_srf_v_bl_spl_sur: the variable-radius blend whose ball touches a curve lying on one face's
// surface and the other face's surface. Either side may carry the curve: the side whose slice
// has a curve contact. Its slicing planes are always the normal planes of the defining curve
// (continued beyond its ends); a slicing curve is not used. Adds no data to the base. Saved as
// "crvsrfblndsur".

#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

class crv_srf_v_bl_spl_sur : public var_blend_spl_sur {
    friend subtype_object *restore_crv_srf_v_bl_spl_sur();

    crv_srf_v_bl_spl_sur();

    int solve(double v, int nderiv, v_bl_contacts *guess) const;
    int search(curve const &cu, int left, v_bl_contacts *guess) const;
    // The radii at the save slice's v by side (the surface side's negated for a convex blend);
    // 0 at a fixed-width degeneracy.
    int radii(double *rc, double *rs) const;

public:
    // Passes everything to the base; one of the two support curves is given, the other null.
    crv_srf_v_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve, int convex, curve *def,
                         interval v_range, var_radius *left_rad, var_radius *right_rad, var_cross_section *section,
                         curve *slicing);
    crv_srf_v_bl_spl_sur(crv_srf_v_bl_spl_sur const &other);

    static int id();
    int type() const override;
    char const *type_name() const override;
    subtrans_object *copy() const override;

    using var_blend_spl_sur::eval_springs;
    // The slice whose contact on the side asked for lies on cu: a new slice owned by the caller,
    // or null.
    v_bl_contacts *eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int, int) const override;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const override;
    void slice_derivs(int nderiv, v_bl_contacts *slice) const override;
};

// The linearised centre candidates: the points of the line where the planes (A, a) and (B, b)
// meet whose distance from the line through K along k is r. 0, 1 or 2 of them in X1, X2
// (the first root first).
int tube_candidates(position const &A, vector const &a, position const &B, vector const &b, position const &K,
                    vector const &k, double r, position *X1, position *X2);
// The candidate taken: the second only when strictly nearer R.
position nearer_candidate(int n, position const &X1, position const &X2, position const &R);

subtype_object *restore_crv_srf_v_bl_spl_sur();
// Called by initialize_kernel so that the registration is linked.
void crv_srf_v_bl_spl_sur_anchor();
