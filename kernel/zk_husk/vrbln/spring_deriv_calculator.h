#pragma once
// Slice derivative calculators: the first to third v-derivatives of a solved slice of a
// variable-radius blend, found by differentiating the conditions that define the slice along
// the spine and solving the level-1 system again with new right-hand sides. A calculator is a
// short-lived value on the caller's stack; it keeps pointers into the slice for one call only,
// allocates nothing, raises nothing and prints nothing: a singular slice shows only in the
// slice's level.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class v_bl_contacts;
class var_blend_spl_sur;

// The determinant threshold of the level systems, from the sine of the angle between the
// slice's two contact normals: 1e-5 above 0.02, 1e-3 above 1e-4, else 0.1.
double contact_angle_tolerance(v_bl_contacts *slice);

class spring_deriv_calculator {
public:
    spring_deriv_calculator();
    spring_deriv_calculator(spring_deriv_calculator const &) = default;
    spring_deriv_calculator &operator=(spring_deriv_calculator const &) = default;

    static int max_derivs() { return 3; }

    // Levels 1 to nderiv (at most 3) of a solved slice of sur; the level reached is the
    // slice's num_derivs afterwards.
    virtual void slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) = 0;
    // The same for a blend whose radius is implicit (fixed width).
    virtual void slice_derivs_FW(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) = 0;

protected:
    // No virtual destructor: nothing deletes a calculator through the base.
    ~spring_deriv_calculator() = default;

    // Entry steps 1, 2, 4, 5 and 6: the asked level (0: return at once), the plane and its
    // derivatives, the radii written into the slice as the blend returns them.
    int begin(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice);

    vector plane_norm_dv, plane_norm_dvv, plane_norm_dvvv;
    vector first_dir, second_dir;
    position off_pt;
    vector sys_cols[4];
    vector sys_rhs;
    double det;
    int ball_contacts;
    int done_level;  // the highest level that succeeded in this call
    vector first_contact_dv, second_contact_dv;
    double radii[8];  // rL, rR, rL', rR', rL'', rR'', rL''', rR'''
    double param_v[4];
    vector first_normal, second_normal;  // P_u x P_w at the contacts
    double first_normal_len, second_normal_len;
    vector first_dir_dv, second_dir_dv, off_pt_dv;
    vector first_contact_dvv, second_contact_dvv;
    double param_vv[6];
    vector sys_cols_dv[6];
    vector first_dir_dvv, second_dir_dvv, off_pt_dvv;
    vector first_contact_dvvv, second_contact_dvvv;
    vector first_dir_dvvv, second_dir_dvvv, off_pt_dvvv;
    double param_vvv[6];
    vector sys_cols_dvv[6];
};

// Between two curve contacts: the ball formulation (no slicing-plane curve: each contact is the
// foot of the perpendicular from the centre to its curve) or the planar one (the contacts lie
// in the slicing plane).
class spring_deriv_calculator_crv_crv final : public spring_deriv_calculator {
public:
    spring_deriv_calculator_crv_crv() = default;
    spring_deriv_calculator_crv_crv(spring_deriv_calculator_crv_crv const &) = default;
    spring_deriv_calculator_crv_crv &operator=(spring_deriv_calculator_crv_crv const &) = default;

    void slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) override;
    // A fixed-width curve-curve blend gets no analytic derivatives: the slice keeps its level.
    void slice_derivs_FW(var_blend_spl_sur const *, int, v_bl_contacts *) override {}

private:
    virtual void slice_1st_derivs(v_bl_contacts *slice);
    virtual void slice_2nd_derivs(v_bl_contacts *slice);
    virtual void slice_3rd_derivs(v_bl_contacts *slice);

    // Solves the level system with right-hand sides b (plane, left, right rows) and, in the
    // ball formulation, e (left and right foot rows) for the centre rate and the two
    // parameter rates.
    void solve(double const b[3], double const e[2], vector *c, double *s, double *t) const;
    void write(v_bl_contacts *slice, int level, vector const &L, vector const &R, vector const &c);

    double curv_terms[6];  // aL, aR, aL', aR', aL'', aR''
    // Ball: aL aR times the three cross products of the rows (9), the foot rows' weights of
    // the plane, left and right right-hand sides (3 + 3) and aR det3, aL det3.
    double cofactors[17];
    double g[6];  // planar: gL, gR and their first and second derivatives
};

// Between two surface contacts: the ball formulation (no slicing-plane curve: the centre lies on
// each unit surface normal at the signed radius, and in the slicing plane) or the planar one
// (the centre lies on each in-plane normal, the left contact in the slicing plane). The working
// radii are negated for a convex blend, and per side where the evaluator's normal points
// against P_u x P_w. The ball formulation has three levels; the planar one its first only, so
// that a planar slice asked for more stays at level 1.
class spring_deriv_calculator_srf_srf final : public spring_deriv_calculator {
public:
    spring_deriv_calculator_srf_srf() = default;
    spring_deriv_calculator_srf_srf(spring_deriv_calculator_srf_srf const &) = default;
    spring_deriv_calculator_srf_srf &operator=(spring_deriv_calculator_srf_srf const &) = default;

    void slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) override;
    // Fixed width is not differentiated here yet: the slice keeps its level.
    void slice_derivs_FW(var_blend_spl_sur const *, int, v_bl_contacts *) override {}

private:
    virtual void slice_1st_derivs(v_bl_contacts *slice);
    // Ball formulation only.
    virtual void slice_2nd_derivs(v_bl_contacts *slice);
    virtual void slice_3rd_derivs(v_bl_contacts *slice);

    // The level-1 matrix with the right-hand side (B, b): the rates, or 0 where the guards refuse.
    int rates(vector const &B, double b, double x[4]) const;

    double sys_scalars[3];  // a1, a2, b: the plane row
    vector first_dir_u, first_dir_v, second_dir_u, second_dir_v;  // partials of the unit normals
    vector first_normal_u, first_normal_v, second_normal_u, second_normal_v;
};
