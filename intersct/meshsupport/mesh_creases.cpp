/*
 * Decides on which side of each other two surfaces lie along a crease, from the local geometry at
 * the middle of the piece. The triangles meeting there are ordered along the curve direction and
 * turned into side_dir values, from which side_rule and one_side fill the containments and
 * contacts by reference. Where sides part at an angle their directions decide; where they are
 * tangent the cross curvatures do, with signs changed where needed to refer to one normal.
 */
#include "intersct/meshsupport/mesh_creases.h"

#include <math.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"

namespace {

// Expects unit vectors. Rounding can give a product such as 1.0000000002, for which acos has no
// value, so it is brought back to 1 or -1.
double angle(vector const &a, vector const &b) {
    double d = a % b;
    if (fabs(d) > 1)
        d /= fabs(d);
    return acos(d);
}

// One side of the crease: a direction into it, its normal and cross curvature.
struct side_dir {
    vector X;
    vector N;
    double k;
};

void side_rule(side_dir const &x, side_dir const &U, side_dir V, bool flat_test, int &c, int &s) {
    double const a = angle(x.X, U.X), b = angle(x.X, V.X);
    double kX = x.k;
    if (a >= resnor && b >= resnor) {
        if (flat_test && (U.X * V.X).len() < resnor) {
            if (V.N % U.N < 0)
                V.k = -V.k;
            // V is passed by value, so changing the sign of its curvature leaves the caller's copy
            // alone.
            c = U.k > V.k ? 2 : 1;
        } else if (a >= b) {
            c = x.X % V.N > 0 ? 2 : 1;
        } else {
            c = x.X % U.N > 0 ? 2 : 1;
        }
        s = 0;
    } else if (a >= resnor) {
        // Here x runs along V, so curvature decides. With V.k = 0.3 and kX = 0.1 and agreeing
        // normals, c and s are both 1; with opposed normals V.k becomes -0.3 and both are 2.
        if (x.N % V.N < 0)
            V.k = -V.k;
        c = V.k > kX ? 1 : 2;
        s = x.N % V.N > 0 ? 1 : 2;
    } else if (b >= resnor) {
        if (x.N % U.N < 0)
            kX = -kX;
        c = U.k > kX ? 1 : 2;
        s = x.N % U.N > 0 ? 1 : 2;
    } else {
        if (V.N % U.N < 0)
            V.k = -V.k;
        if (x.N % U.N < 0)
            kX = -kX;
        bool const between = U.k > kX && V.k < kX;
        if (U.k > V.k)
            c = between ? 1 : 2;
        else
            c = between ? 2 : 1;
        // The contact comes from whichever side is closer to x in curvature, and tells whether
        // their normals agree (1) or oppose (2).
        s = fabs(V.k - kX) > fabs(U.k - kX) ? (x.N % U.N > 0 ? 1 : 2) : (x.N % V.N > 0 ? 1 : 2);
    }
}

struct elem_at {
    ELEM2D *e;
    par_pos uv;
};

// Orders a crease pair by the side direction of the first along T.
void order_pair(ELEM2D *first, par_pos const &uv, ELEM2D *second, position const &P, vector const &T,
                elem_at &L, elem_at &R) {
    // Each triangle needs its own parameters for P, and they travel with it through the swap.
    L = {first, uv};
    R = {second, second->param(P)};
    if ((first->eval_side_deriv(uv) % T) < 0)
        std::swap(L, R);
}

side_dir into(elem_at const &y, position const &P, unit_vector const &T, bool backwards = false) {
    unit_vector const N = y.e->eval_normal(y.uv);
    // The cross product lies in the triangle's plane, square to the crease: N along z and T along
    // x give y, and backwards gives -y.
    vector const d = normalise(N * (backwards ? -T : T));
    return {d, N, y.e->point_cross(P, T)};
}

}  // namespace

void classify_edge_containments(surf_surf_int *r, surface const &other_sf, int first_side, ELEM2D *edge_elem,
                                ELEM2D *other_elem) {
    if (r == nullptr || r->int_curve == nullptr || edge_elem == nullptr)
        return;
    int const own = first_side == 1 ? 0 : 1, oth = 1 - own;
    double const t = 0.5 * (r->start_param + r->end_param);
    position const P = r->int_curve->eval_position(t);
    unit_vector const T = r->int_curve->eval_direction(t);
    par_pos const uv = edge_elem->param(P);
    ELEM2D *nb = edge_elem->eval_neighbor(uv);
    // On the border of the mesh the triangle stands in for its missing neighbour, so both sides
    // come from one plane.
    if (nb == nullptr)
        nb = edge_elem;
    elem_at L, R;
    order_pair(edge_elem, uv, nb, P, T, L, R);
    side_dir const dL = into(L, P, T), dR = into(R, P, T);
    if (other_elem) {
        par_pos const ouv = other_elem->param(P);
        ELEM2D *onb = other_elem->eval_neighbor(ouv);
        if (onb) {
            elem_at L2, R2;
            order_pair(other_elem, ouv, onb, P, T, L2, R2);
            side_dir const dL2 = into(L2, P, T), dR2 = into(R2, P, T);
            side_rule(dL2, dL, dR, true, r->left_containment[oth], r->left_contact[oth]);
            side_rule(dR2, dL, dR, true, r->right_containment[oth], r->right_contact[oth]);
            side_rule(dL, dL2, dR2, true, r->left_containment[own], r->left_contact[own]);
            side_rule(dR, dL2, dR2, true, r->right_containment[own], r->right_contact[own]);
            return;
        }
    }
    vector W;
    double kO;
    if (other_elem) {
        W = other_elem->point_normal(P);
        kO = other_elem->point_cross(P, T);
    } else {
        W = other_sf.point_normal(P);
        kO = other_sf.point_cross(P, T);
    }
    side_dir const sR = into(R, P, T, true);
    auto one_side = [&](side_dir const &d, int &c, int &s) {
        double const g = d.X % W;
        // A clear angle to the normal W settles it: 2 on the side W points to, otherwise 1, with
        // no contact. Below resnor the surfaces are tangent and curvatures are compared.
        if (fabs(g) >= resnor) {
            c = g > 0 ? 2 : 1;
            s = 0;
            return;
        }
        double k = d.k;
        if (d.N % W < 0)
            k = -k;
        c = k > kO ? 2 : 1;
        s = W % d.N > 0 ? 1 : 2;
    };
    one_side(dL, r->left_containment[own], r->left_contact[own]);
    one_side(sR, r->right_containment[own], r->right_contact[own]);
    vector const X = normalise(W * T);
    // The flat test must stay off: on a flat crease dL and sR are opposite, their cross product
    // vanishes, and curvature would override direction.
    side_rule({X, W, kO}, dL, sR, false, r->left_containment[oth], r->left_contact[oth]);
    side_rule({-X, W, kO}, dL, sR, false, r->right_containment[oth], r->right_contact[oth]);
}
