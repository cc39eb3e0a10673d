#pragma once
// crv_crv_v_bl_spl_sur: the variable-radius blend whose ball touches two curves, one lying on
// each face's surface. A slice's centre lies in the slicing plane at the left and right radii
// from the two curves: without a slicing curve each curve contact is the foot of the
// perpendicular from the centre (a ball iteration), with one the contacts lie in the slicing
// plane and the centre is where two circles about them meet. Adds no data to the base. Saved
// as "crvcrvblndsur".

#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

class crv_crv_v_bl_spl_sur : public var_blend_spl_sur {
    friend subtype_object *restore_crv_crv_v_bl_spl_sur();

    crv_crv_v_bl_spl_sur();

    int solve(double v, int nderiv, v_bl_contacts *guess) const;

public:
    // Passes everything to the base: left face and its support curve, right face and its,
    // convexity, defining curve (copied), v range, radii, cross-section and slicing curve.
    crv_crv_v_bl_spl_sur(FACE *left, curve *left_curve, FACE *right, curve *right_curve, int convex, curve *def,
                         interval v_range, var_radius *left_rad, var_radius *right_rad, var_cross_section *section,
                         curve *slicing);
    crv_crv_v_bl_spl_sur(crv_crv_v_bl_spl_sur const &other);

    static int id();
    int type() const override;
    char const *type_name() const override;
    subtrans_object *copy() const override;

    using var_blend_spl_sur::eval_springs;
    // The slice where the chosen side's support curve meets cu, through the registered
    // curve-curve intersection function; null without one.
    v_bl_contacts *eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int, int) const override;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const override;
    void slice_derivs(int nderiv, v_bl_contacts *slice) const override;
};

// The points of the plane through the circles' centres A and B (normal T) at a from A and b
// from B: 0, 1 or 2 of them in X1, X2 (M + m w first).
int two_circle_points(position const &A, double a, position const &B, double b, vector const &T, position *X1,
                      position *X2);

subtype_object *restore_crv_crv_v_bl_spl_sur();
// Called by initialize_kernel so that the registration is linked.
void crv_crv_v_bl_spl_sur_anchor();
