#pragma once
// Checks shared by the torus section tests: a record's curve lies on both surfaces over its
// range and runs along (first normal) × (second normal) wherever they cross.

#include <math.h>

#include <gtest/gtest.h>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"

namespace torus_check {

struct list_owner {
    surf_surf_int *l;
    ~list_owner() { delete_surf_surf_list(l); }
};

inline int count(surf_surf_int const *l) {
    int n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

inline double off(surface const &s, position const &p) {
    position foot;
    s.point_perp(p, foot);
    return (p - foot).len();
}

// The record's curve range: between its terms when it has them, else the curve's range.
inline interval record_range(surf_surf_int const *r) {
    if (r->start_term || r->end_term)
        return interval(r->start_param, r->end_param);
    return r->int_curve->param_range();
}

// Every record with a curve lies on both surfaces within tol and follows the sense of the
// pair (s1 the first surface of the records) where the normals are not parallel.
inline void expect_sections(surf_surf_int const *list, surface const &s1, surface const &s2, double tol,
                            char const *what, bool check_sense = true) {
    int i = 0;
    for (surf_surf_int const *r = list; r; r = r->next, ++i) {
        if (!r->int_curve)
            continue;
        interval const range = record_range(r);
        for (int k = 1; k < 16; ++k) {
            double const t = range.start_pt() + (range.end_pt() - range.start_pt()) * k / 16.0;
            position const p = r->int_curve->eval_position(t);
            EXPECT_LT(off(s1, p), tol) << what << " record " << i << " t " << t;
            EXPECT_LT(off(s2, p), tol) << what << " record " << i << " t " << t;
            if (!check_sense || r->int_kind != int_normal)
                continue;
            vector const sense = s1.point_normal(p) * s2.point_normal(p);
            if (sense.len() > 1e-3) {
                EXPECT_GT(r->int_curve->eval_direction(t) % sense, 0.0) << what << " record " << i << " t " << t
                    << " range " << range.start_pt() << ":" << range.end_pt() << " at " << p.x() << "," << p.y() << "," << p.z();
            }
        }
    }
}

}  // namespace torus_check
