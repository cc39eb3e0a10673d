#pragma once
// What the cone-cone cases share: apices, the nappe test, silhouette lines and their bounds.

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"

namespace cone_cone {

inline bool at_level(unsigned level) { return intsfsf_module().level >= level; }

inline position apex(cone const &K) {
    return K.base.centre - (K.base.major_axis.len() * K.cosine_angle / K.sine_angle) * K.base.normal;
}

// The apex of Q lies in the nappe of P.
inline bool nappe(cone const &P, cone const &Q) {
    if (P.cylinder())
        return true;
    if (Q.cylinder())
        return ((P.expanding() != 0) == (Q.expanding() != 0)) == ((P.base.normal % Q.base.normal) < 0.0);
    return (((apex(Q) - apex(P)) % P.base.normal) > 0.0) == (P.expanding() != 0);
}

inline straight const &line_of(surf_surf_int const *r) { return *static_cast<straight const *>(r->int_curve); }

// The line's bounds from its terms.
inline curve_bounds line_bounds(surf_surf_int const *r) {
    return curve_bounds(r->start_term ? &r->start_term->point : nullptr, r->start_param,
                        r->end_term ? &r->end_term->point : nullptr, r->end_param);
}

inline bool in_box(position const &P, box const &region) { return is_null_ref(region) || (P << region); }

inline int32_t hollow_code(cone const &K, bool inverse = false) {
    return (K.hollow() != 0) != inverse ? surf_inside : surf_outside;
}

// The isolated point's codes, index 0 then index 1.
inline void point_codes(surf_surf_int *r, int32_t c0, int32_t c1) {
    r->left_containment[0] = r->right_containment[0] = c0;
    r->left_containment[1] = r->right_containment[1] = c1;
}

void trace_pos(char const *title, position const &P);
void trace_vec(char const *title, vector const &v);

}  // namespace cone_cone
