#pragma once
// The slice derivative calculators of the blends that touch a curve on one side: curve-surface
// (the centre offset from a surface contact along its normal, the curve contact the foot of the
// perpendicular from the centre) and surface-curve free (the centre offset from the curve along
// the normal of the surface the curve lies on, the free contact a point of the other surface in
// the slicing plane at the free radius from the centre). Either side may carry the curve.

#include "kernel/zk_husk/vrbln/spring_deriv_calculator.h"

class SVEC;
class CVEC;

class spring_deriv_calculator_crv_srf final : public spring_deriv_calculator {
public:
    spring_deriv_calculator_crv_srf() = default;
    spring_deriv_calculator_crv_srf(spring_deriv_calculator_crv_srf const &) = default;
    spring_deriv_calculator_crv_srf &operator=(spring_deriv_calculator_crv_srf const &) = default;

    void slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) override;
    // A fixed-width curve-surface blend gets no analytic derivatives: the slice keeps its level.
    void slice_derivs_FW(var_blend_spl_sur const *, int, v_bl_contacts *) override {}

private:
    virtual void slice_1st_derivs(v_bl_contacts *slice);
    virtual void slice_2nd_derivs(v_bl_contacts *slice);
    virtual void slice_3rd_derivs(v_bl_contacts *slice);

    // Level k (1..3): the rates of order k from the residuals of the conditions; 0 where the
    // level-1 system is singular.
    int level(v_bl_contacts *slice, int k);

    int curve_on_left = 0;
    double surf_rad[4] = {0, 0, 0, 0};   // r_s and its derivatives, signed
    double curve_rad[4] = {0, 0, 0, 0};  // r_c and its derivatives
    double minor_2x2 = 0.0;
    SVEC *surf = nullptr;  // the slice's, for one call
    CVEC *curv = nullptr;
    vector first_normal_u, first_normal_v, first_dir_u, first_dir_v;
};

class spring_deriv_calculator_sfcv_free final : public spring_deriv_calculator {
public:
    spring_deriv_calculator_sfcv_free() = default;
    spring_deriv_calculator_sfcv_free(spring_deriv_calculator_sfcv_free const &) = default;
    spring_deriv_calculator_sfcv_free &operator=(spring_deriv_calculator_sfcv_free const &) = default;

    void slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) override;
    // A fixed-width surface-curve free blend gets no analytic derivatives.
    void slice_derivs_FW(var_blend_spl_sur const *, int, v_bl_contacts *) override {}

private:
    virtual void slice_1st_derivs(v_bl_contacts *slice);
    virtual void slice_2nd_derivs(v_bl_contacts *slice);
    virtual void slice_3rd_derivs(v_bl_contacts *slice);

    int level(v_bl_contacts *slice, int k);

    int curve_on_left = 0;
    double plane_dot = 0.0;
    double curve_rate[3] = {0, 0, 0};    // t', t'', t'''
    double free_rad[4] = {0, 0, 0, 0};   // r_f and its derivatives, as given
    double curve_rad[4] = {0, 0, 0, 0};  // r_c and its derivatives, signed
    SVEC *cside = nullptr;  // the surface the curve lies on, the slice's, for one call
    CVEC *curv = nullptr;
    SVEC *fside = nullptr;  // the free surface
};
