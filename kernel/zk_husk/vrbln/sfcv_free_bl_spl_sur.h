#pragma once
// sfcv_free_bl_spl_sur: the variable-radius blend tangent to one face along a curve lying on it
// and ending freely on the other face's surface. The centre lies on the curve face's normal at
// the curve point at the curve side's radius; the cross-section ends where it meets the other
// surface at that side's radius from the centre, without tangency. Either side may carry the
// curve: the side whose slice has a curve contact. Its slicing planes are always the normal
// planes of the defining curve (continued beyond its ends). Adds no data to the base. Saved as
// "sfcvfreeblndsur".

#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

class sfcv_free_bl_spl_sur : public var_blend_spl_sur {
    friend subtype_object *restore_sfcv_free_bl_spl_sur();

    sfcv_free_bl_spl_sur();

    int solve(double v, int nderiv, v_bl_contacts *guess) const;
    int search(curve const &cu, int left, v_bl_contacts *guess) const;
    // The radii at the save slice's v, stored in it by side; r_c negated for a convex blend.
    // 0 at a fixed-width degeneracy.
    int radii(double *rc, double *rs) const;

public:
    // Passes everything to the base; one of the two support curves is given, the other null.
    sfcv_free_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve, int convex, curve *def,
                         interval v_range, var_radius *left_rad, var_radius *right_rad, var_cross_section *section,
                         curve *slicing);
    sfcv_free_bl_spl_sur(sfcv_free_bl_spl_sur const &other);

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

// The linearised step of a free contact: from the surface point A (unit normal a) towards the
// sphere of radius r about c, kept in the plane (P3, n3). Where A is at the centre the sphere's
// point and normal are the curve side's contact Pc and normal Nc. 1 with the new point in X.
int circle_point_step(position const &c, double r, position const &A, vector const &a, position const &P3,
                      vector const &n3, position const &Pc, vector const &Nc, position *X);

subtype_object *restore_sfcv_free_bl_spl_sur();
// Called by initialize_kernel so that the registration is linked.
void sfcv_free_bl_spl_sur_anchor();
