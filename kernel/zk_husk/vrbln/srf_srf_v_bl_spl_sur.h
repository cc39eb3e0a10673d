#pragma once
// srf_srf_v_bl_spl_sur: the variable-radius blend rolling a ball between two support surfaces
// (the surfaces of a left and a right face) along a defining curve. It adds no data to the
// base: it solves slices (contacts stepped onto both supports until the two offset centres meet
// in the slicing plane), finds the slice whose contact lies on a given curve, and fills slice
// derivatives through the surface-surface calculator. Saved as "srfsrfblndsur"; up to save
// version 107 as "varblndsur", whose older record it also reads.

#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

class srf_srf_v_bl_spl_sur : public var_blend_spl_sur {
    friend subtype_object *restore_srf_srf_v_bl_spl_sur();
    friend subtype_object *restore_old_var_rad_spl();

    srf_srf_v_bl_spl_sur();

    // The slice solve without the cache; the guess as set_save_slice takes it.
    int solve(double v, int nderiv, v_bl_contacts *guess) const;
    int search_springs(curve const &cu, int left, v_bl_contacts *guess) const;

public:
    // Supports on the faces' surfaces (taken with the faces' senses), no support curves; takes
    // the radius functions, the cross-section and the slicing curve, copies the defining curve.
    srf_srf_v_bl_spl_sur(FACE *left, FACE *right, int convex, curve *def, interval v_range, var_radius *left_rad,
                         var_radius *right_rad, var_cross_section *section, curve *slicing);
    srf_srf_v_bl_spl_sur(srf_srf_v_bl_spl_sur const &other);
    // For the tests and the benchmarks: supports made elsewhere (taken over).
    srf_srf_v_bl_spl_sur(blend_support *left, blend_support *right, int convex, curve const &def,
                         interval const &v_range, var_radius *left_rad, var_radius *right_rad,
                         var_cross_section const *section, curve *slicing);

    static int id();
    int type() const override;
    // "varblndsur" while a save at 107 or below is written, else "srfsrfblndsur".
    char const *type_name() const override;
    subtrans_object *copy() const override;

    using var_blend_spl_sur::eval_springs;
    v_bl_contacts *eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int, int) const override;
    int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const override;
    void slice_derivs(int nderiv, v_bl_contacts *slice) const override;

    // Reads the record that save version 107 wrote.
    void restore_old_var_spl();
};

// Printing of the kind's warnings: 0 at load (silent); nothing in the system changes it.
extern int srf_srf_v_bl_verbosity;

subtype_object *restore_srf_srf_v_bl_spl_sur();
subtype_object *restore_old_var_rad_spl();
// Called by initialize_kernel so that the registrations are linked.
void srf_srf_v_bl_spl_sur_anchor();
