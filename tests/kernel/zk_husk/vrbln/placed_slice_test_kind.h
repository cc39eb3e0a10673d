#pragma once
// The base of the surface-surface test kinds whose slices the tests place by hand: contacts,
// centre and radii given, nothing solved, no derivatives of their own.

#include <stdio.h>

#include "kernel/bounded/svec.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"

class placed_slice_blend : public var_blend_spl_sur {
protected:
    placed_slice_blend(FACE *left, FACE *right, curve *def, interval const &vr, var_radius *rad, int convex,
                       curve *slicing)
        : var_blend_spl_sur(left, nullptr, right, nullptr, convex, def, vr, rad, nullptr, nullptr, slicing) {}
    placed_slice_blend(placed_slice_blend const &o) = default;

    // The save slice at v with contacts L and R and centre O, solved at level 0; set_radii(S)
    // writes the radii once the slicing plane is in place.
    template <class SetRadii>
    void place_slice(double v, position const &L, position const &R, position const &O,
                     SetRadii const &set_radii) const {
        v_bl_contacts &S = *save_slice;
        S.v = v;
        get_slicing_plane(v, &S.plane_pt, &S.plane_norm);
        set_radii(S);
        S.off_pt = O;
        S.left_svec->overwrite(S.left_svec->sf().param(L));
        S.right_svec->overwrite(S.right_svec->sf().param(R));
        S.v_set = S.plane_set = S.left_set = S.right_set = 1;
        S.num_derivs = 0;
    }

public:
    v_bl_contacts *slice() const { return save_slice; }
    void debug(char const *, int, FILE *) const override {}
    v_bl_contacts *eval_springs(curve const &, int, int, v_bl_contacts *, int, int) const override { return nullptr; }
    int set_save_slice(double, int, v_bl_contacts *, int, int) const override { return 0; }
    void slice_derivs(int, v_bl_contacts *) const override {}
};
