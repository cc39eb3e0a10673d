#pragma once
// var_blend_spl_sur: the variable-radius blend as the blend approximation and the spring
// curves see it: a blend whose sections come from slices (get_slice) held by the blend.

#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"

class var_blend_spl_sur : public blend_spl_sur {
protected:
    var_blend_spl_sur() = default;
    var_blend_spl_sur(var_blend_spl_sur const &other) = default;

public:
    using blend_spl_sur::blend_spl_sur;
    var_blend_spl_sur &operator=(var_blend_spl_sur const &) = delete;

    // The slice at v with derivatives up to n (at most 3), held by the blend; null when it
    // cannot be made.
    virtual v_bl_contacts *get_slice(double v, int n, v_bl_contacts *guess = nullptr, int side = 0,
                                     int approx_ok = 0) const = 0;
    // A copy of that slice owned by the caller; null when there is none.
    v_bl_contacts *eval_springs(double v, int n, v_bl_contacts *guess = nullptr, int side = 0,
                                int approx_ok = 0) const {
        v_bl_contacts const *s = get_slice(v, n, guess, side, approx_ok);
        return s == nullptr ? nullptr : new v_bl_contacts(*s);
    }
};
