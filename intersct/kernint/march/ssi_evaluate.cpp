// Evaluation of the surface-surface intersector: f = (Q - F) . N_F - o_other with Q the
// (offset) base point and F its foot on the other surface; its derivatives by the chain rule
// through the distance function of the other surface, taken once at the relaxed foot.
#include <math.h>

#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tensor.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// H(a, b) = (a M) . b of the symmetric form [[a, f, h], [f, b, g], [h, g, c]].
double form(CURVATURE_MATRIX const &M, vector const &a, vector const &b) {
    vector Mb(M.a() * b.x() + M.f() * b.y() + M.h() * b.z(), M.f() * b.x() + M.b() * b.y() + M.g() * b.z(),
              M.h() * b.x() + M.g() * b.y() + M.c() * b.z());
    return a % Mb;
}

// D(a, b, c) = a . ((D b) c).
double form3(THIRD_RANK_TENSOR const &D, vector const &a, vector const &b, vector const &c) {
    // D is contracted with b over its last index k and with c over its middle index j, so the
    // order of the two arguments matters unless D is symmetric in them.
    double A[3] = {a.x(), a.y(), a.z()}, B[3] = {b.x(), b.y(), b.z()}, C[3] = {c.x(), c.y(), c.z()};
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                s += D.element(i, j, k) * A[i] * C[j] * B[k];
    return s;
}

// The unit vector with every component null: no answer.
unit_vector unset_unit() {
    unit_vector u = null_unitvec;
    u.set_x(null);
    u.set_y(null);
    u.set_z(null);
    return u;
}

// The (offset) point's tangents: Q derivatives of the given order (1 or 2) from the point's own
// derivatives and, with an offset, its unit normal's. 0 when the normal's are missing.
struct offset_frame {
    vector Qu, Qv, Quu, Quv, Qvv;
    // Filled only for a nonzero offset; frame_of returns before reaching the normals when o is 0.
    unit_vector N;
    double det_P;  // |Pu x Pv|^2 of the surface itself, the scale of a collapse
};

int frame_of(SVEC &sv, double o, int order, offset_frame &f) {
    // Too few surface derivatives end the attempt here, before anything in f has been written.
    if (sv.prepare_data(order) < order)
        return 0;
    f.Qu = sv.Pu();
    f.Qv = sv.Pv();
    vector const c = f.Qu * f.Qv;
    // Taken from the surface's own tangents before the offset is added, so that collapsed compares
    // the offset area with the undisplaced one.
    f.det_P = c % c;
    if (order >= 2) {
        f.Quu = sv.Puu();
        f.Quv = sv.Puv();
        f.Qvv = sv.Pvv();
    }
    if (o == 0.0)
        return 1;
    vector Nd[9];
    // Since Q = P + o N, each derivative of Q needs the matching one of N. Nd packs them by order:
    // u, v in 0 and 1, then uu, uv, vv in 2 to 4, then the four third derivatives in 5 to 8.
    if (sv.normals(f.N, Nd, order, NULL_REF, -1) < order)
        return 0;
    f.Qu += o * Nd[0];
    f.Qv += o * Nd[1];
    if (order >= 2) {
        f.Quu += o * Nd[2];
        f.Quv += o * Nd[3];
        f.Qvv += o * Nd[4];
    }
    return 1;
}

// The offset tangents no longer span a plane: the offset reaches a radius of curvature.
bool collapsed(offset_frame const &f, double det) { return !(det > resnor * resnor * f.det_P) || !(det > 0.0); }

// The least-squares parameter direction of d on the (offset) tangent plane; unset where the
// tangents do not span a plane.
par_vec direction_on(SVEC &sv, double o, vector const &d) {
    if (o == 0.0)
        return sv.direction(d);
    offset_frame f;
    if (!frame_of(sv, o, 1, f))
        return par_vec(null, null);
    // Normal equations of d = u Qu + v Qv. With Qu = (2,0,0), Qv = (0,1,0) and d = (4,3,0): E = 4,
    // F = 0, G = 1, a = 8, b = 3, det = 4, which gives u = 8/4 = 2 and v = 12/4 = 3.
    double E = f.Qu % f.Qu, F = f.Qu % f.Qv, G = f.Qv % f.Qv;
    double a = d % f.Qu, b = d % f.Qv;
    double det = E * G - F * F;
    // det equals |Qu x Qv|^2, the same kind of quantity as det_P, so the test does not depend on
    // the parametrisation's scale. The division below relies on it.
    if (collapsed(f, det))
        return par_vec(null, null);
    return par_vec((G * a - F * b) / det, (E * b - F * a) / det);
}

}  // namespace

// Returns 1 only when f, its gradient and its second derivatives are all set. A 0 can mean a value
// cleared by fail, or one with f and the gradient but null second derivatives.
int SSI::evaluate_surf_fval(SURF_FVAL &value) {
    SSI_FVAL &v = static_cast<SSI_FVAL &>(value);
    SVEC &b = v.base();
    SVEC &o = v.other();
    double const ob = base_offset(), oo = other_offset();
    par_pos const here = v.uv();
    auto fail = [&]() {
        v.set_values(null, null, null, null, null, null, here);
        return 0;
    };
    if (b.unset() || o.unset())
        return fail();
    // Second derivatives of an offset point contain those of the normal, which take third
    // derivatives of the surface. Hence 3 is asked for with an offset, though only 2 are insisted
    // on here.
    if (b.prepare_data(ob != 0.0 ? 3 : 2) < 2)
        return fail();
    position Q = b.P();
    vector Nd[9];
    int norder = 2;
    if (ob != 0.0) {
        unit_vector N;
        norder = b.normals(N, Nd, 2, NULL_REF, -1);
        if (norder < 1)
            return fail();
        Q = Q + ob * N;
    }
    v.set_offset_point(Q);

    double d = 0.0;
    CURVATURE_MATRIX M;
    int dorder = o.distance(Q, d, M);
    if (dorder < 0)
        return fail();
    // The other surface's offset shifts f by a constant, so a distance of 5 with an offset of 2
    // leaves 3, and no derivative below changes.
    d -= oo;
    vector const NF = M.N();
    vector Qu = b.Pu(), Qv = b.Pv();
    if (ob != 0.0) {
        Qu += ob * Nd[0];
        Qv += ob * Nd[1];
    }
    // A left-handed base flips f and all its derivatives together, which leaves the zero set where
    // it is. evaluate_third applies the same sign and has to stay in step.
    double const sg = base_sf().left_handed_uv() ? -1.0 : 1.0;
    if (dorder > 1 && (ob == 0.0 || norder >= 2)) {
        vector Quu = b.Puu(), Quv = b.Puv(), Qvv = b.Pvv();
        if (ob != 0.0) {
            Quu += ob * Nd[2];
            Quv += ob * Nd[3];
            Qvv += ob * Nd[4];
        }
        // Chain rule with NF as gradient and M as second derivative of the distance: the form term
        // carries the bending of the other surface, the NF term that of the base.
        v.set_values(sg * d, sg * (NF % Qu), sg * (NF % Qv), sg * (form(M, Qu, Qu) + NF % Quu),
                     sg * (form(M, Qu, Qv) + NF % Quv), sg * (form(M, Qv, Qv) + NF % Qvv), here);
        return 1;
    }
    if (dorder >= 2)
        return fail();
    // Only the normal of the other surface: first derivatives.
    v.set_values(sg * d, sg * (NF % Qu), sg * (NF % Qv), null, null, null, here);
    // Unlike after fail, f and its gradient are valid here although 0 is returned.
    return 0;
}

// The four outputs are written only on success; each return of 0 leaves them untouched.
int SSI::evaluate_third(FVAL_2V &value, double &fuuu, double &fuuv, double &fuvv, double &fvvv) {
    SSI_FVAL &v = static_cast<SSI_FVAL &>(value);
    SVEC &b = v.base();
    SVEC &o = v.other();
    double const ob = base_offset();
    if (b.unset() || o.unset())
        return 0;
    if (b.prepare_data(3) < 3)
        return 0;
    vector Qu = b.Pu(), Qv = b.Pv(), Quu = b.Puu(), Quv = b.Puv(), Qvv = b.Pvv();
    vector Quuu = b.Puuu(), Quuv = b.Puuv(), Quvv = b.Puvv(), Qvvv = b.Pvvv();
    if (ob != 0.0) {
        unit_vector N;
        vector Nd[9];
        if (b.normals(N, Nd, 3, NULL_REF, -1) < 3)
            return 0;
        Qu += ob * Nd[0];
        Qv += ob * Nd[1];
        Quu += ob * Nd[2];
        Quv += ob * Nd[3];
        Qvv += ob * Nd[4];
        Quuu += ob * Nd[5];
        Quuv += ob * Nd[6];
        Quvv += ob * Nd[7];
        Qvvv += ob * Nd[8];
    }
    double d = 0.0;
    CURVATURE_MATRIX M;
    THIRD_RANK_TENSOR D;
    if (o.distance(v.P(), d, M, D) < 3)
        return 0;
    vector const NF = M.N();
    // Differentiating the second-order chain rule once more gives three mixed terms. As the form
    // is symmetric, 2 H(Quu, Qu) + H(Qu, Quu) is simply 3 H(Quu, Qu); the mixed derivatives split
    // in the same manner.
    double const a = NF % Quuu + 2 * form(M, Quu, Qu) + form(M, Qu, Quu) + form3(D, Qu, Qu, Qu);
    double const bb = NF % Quuv + form(M, Quu, Qv) + form(M, Quv, Qu) + form(M, Qu, Quv) + form3(D, Qu, Qv, Qu);
    double const c = NF % Quvv + form(M, Qvv, Qu) + form(M, Quv, Qv) + form(M, Qv, Quv) + form3(D, Qv, Qu, Qv);
    double const e = NF % Qvvv + 2 * form(M, Qvv, Qv) + form(M, Qv, Qvv) + form3(D, Qv, Qv, Qv);
    double const su = uscale(), sv = vscale();
    double const sg = base_sf().left_handed_uv() ? -1.0 : 1.0;
    // One scale factor per differentiation turns surface derivatives into those of the scaled
    // parameters. With su = 2 and sv = 3, fuuv is multiplied by 2 * 2 * 3 = 12.
    fuuu = sg * a * su * su * su;
    fuuv = sg * bb * su * su * sv;
    fuvv = sg * c * su * sv * sv;
    fvvv = sg * e * sv * sv * sv;
    return 1;
}

// ---- placing a value

int SSI_FVAL::place_other() {
    SVEC &b = base();
    double const ob = ssi()->base_offset();
    if (b.prepare_data(2) < 0)
        return 0;
    position Q = b.P();
    if (ob != 0.0) {
        unit_vector const &N = b.N();
        if (N.x() == null)
            return 0;
        Q = Q + ob * N;
    }
    // Stored before the relaxation, so P() already answers with the new point even if the other
    // surface finds no foot.
    offset_point_ = Q;
    return other_.estimate_and_relax(Q, 0);
}

void SSI_FVAL::sides_from_other_direction(vector const &d) {
    // The direction is projected at the current foot, so the other surface must have been placed
    // first. Without a usable projection its sides stay as they were.
    par_vec od = other_direction(d);
    if (od.u == null || od.v == null || other_.unset())
        return;
    par_pos uv = other_.uv();
    other_.overwrite(uv, SFN_side_sign(od.u), SFN_side_sign(od.v));
}

int SSI_FVAL::overwrite_svec(par_pos const &uv, vector const &dir) {
    SVEC &b = base();
    // The base has to sit at uv before base_direction can project dir there, hence two overwrites:
    // first with 99 for both sides, then with the signs of the projected direction.
    b.overwrite(uv, 99, 99);
    if (!is_null_ref(dir)) {
        par_vec d = base_direction(dir);
        if (d.u != null && d.v != null)
            b.overwrite(uv, SFN_side_sign(d.u), SFN_side_sign(d.v));
    }
    base_hold hold(*this);
    if (!place_other()) {
        set_values(null, null, null, null, null, null, sfn()->map_surf_to_norm(uv));
        return 0;
    }
    if (!is_null_ref(dir))
        sides_from_other_direction(dir);
    return FVAL_2V::overwrite(sfn()->map_surf_to_norm(uv), NULL_REF);
}

int SSI_FVAL::overwrite_svec_side(par_pos const &uv, int uside, int vside) {
    SVEC &b = base();
    b.overwrite(uv, uside, vside);
    base_hold hold(*this);
    if (!place_other()) {
        set_values(null, null, null, null, null, null, sfn()->map_surf_to_norm(uv));
        return 0;
    }
    // The sides are turned into a space direction for the other surface: uside 1 with vside -1
    // gives Pu - Pv. Two zeros name no direction, so the step is skipped.
    if (uside != 0 || vside != 0)
        sides_from_other_direction((double)uside * b.Pu() + (double)vside * b.Pv());
    return FVAL_2V::overwrite(sfn()->map_surf_to_norm(uv), NULL_REF);
}

int SSI_FVAL::overwrite_svecs(par_pos const &base_uv, par_pos const &other_uv, vector const &dir) {
    SVEC &b = base();
    b.overwrite(base_uv, 99, 99);
    other_.overwrite(other_uv, 99, 99);
    // Both parameter pairs are given and nothing is relaxed, so the stored point belongs to the
    // old position; nulling it makes P() compute it again from the new base.
    offset_point_ = position(null, null, null);
    if (!is_null_ref(dir)) {
        par_vec d = base_direction(dir);
        if (d.u != null && d.v != null)
            b.overwrite(base_uv, SFN_side_sign(d.u), SFN_side_sign(d.v));
        sides_from_other_direction(dir);
    }
    base_hold hold(*this);
    return FVAL_2V::overwrite(sfn()->map_surf_to_norm(base_uv), NULL_REF);
}

SURF_FVAL &SSI::mid_fval(SURF_FVAL &a, SURF_FVAL &b) {
    SSI_FVAL &sa = static_cast<SSI_FVAL &>(a), &sb = static_cast<SSI_FVAL &>(b);
    // Plain midpoints, before the working value (perhaps one of the two) moves.
    par_pos const mb = par_pos_midpoint(sa.base().uv(), sb.base().uv());
    par_pos const mo = par_pos_midpoint(sa.other().uv(), sb.other().uv());
    SSI_FVAL &m = ssi_fval();
    // On failure the value comes back unset (f null): callers copy it and relax it again.
    m.overwrite_svecs(mb, mo);
    return m;
}

// ---- geometry of the intersection curve at a value

position const &SSI_FVAL::P() {
    if (offset_point_.x() == null) {
        SVEC &b = base();
        double const ob = ssi()->base_offset();
        position Q = b.P();
        if (ob != 0.0)
            Q = Q + ob * b.N();
        offset_point_ = Q;
    }
    return offset_point_;
}

unit_vector SSI_FVAL::T(par_vec const &dir) {
    double const ob = ssi()->base_offset();
    if (ob == 0.0)
        return SURF_FVAL::T(dir);
    offset_frame f;
    if (!frame_of(base(), ob, 1, f))
        return unset_unit();
    vector t = dir.u * f.Qu + dir.v * f.Qv;
    double const scale = (dir.u * base().Pu() + dir.v * base().Pv()).len();
    // The offset tangent is measured against the undisplaced one. A cylinder of radius 2 offset by
    // 2 onto its axis has a zero tangent around it, and normalising that would give no direction.
    if (!(t.len() > resnor * scale) || !(t.len() > 0.0))
        return unset_unit();
    return normalise(t);
}

vector SSI_FVAL::K(par_vec const &dir) {
    SSI *s = ssi();
    unit_vector const Nb = base().N(), No = other_.N();
    if (Nb.x() == null || No.x() == null)
        return SURF_FVAL::K(dir);
    vector const W = Nb * No;
    double const c2 = W % W;
    // c2 is the squared sine of the angle between the normals. Near zero the surfaces are almost
    // tangent and the divisions by c2 below would blow up.
    if (c2 < resnor * resnor)
        return SURF_FVAL::K(dir);
    vector const Wn = W / sqrt(c2);
    auto curvature = [&](SVEC &sv, double o) {
        if (o == 0.0)
            return sv.kn(Wn);
        double d;
        CURVATURE_MATRIX M;
        if (sv.distance(P(), d, M) < 2)
            return null;
        // With an offset, the curvature is that of the parallel surface through P(), read from the
        // distance function instead of from the undisplaced surface.
        return -M.triple(Wn);
    };
    double const kb = curvature(base(), s->base_offset()), ko = curvature(other_, s->other_offset());
    if (kb == null || ko == null || fabs(kb) >= d3_large_value || fabs(ko) >= d3_large_value)
        return SURF_FVAL::K(dir);
    double c = Nb % No;
    // Near parallel normals the cosine is taken from the sine to agree with c2: c2 = 0.01 gives c
    // = 0.99499.
    if (c > 0.99)
        c = sqrt(1.0 - c2);
    else if (c < -0.99)
        c = -sqrt(1.0 - c2);
    // Solves K . Nb = kb and K . No = ko within the plane of the two normals. For perpendicular
    // normals, with kb = 0.5 and ko = 0.2, K is 0.5 Nb + 0.2 No.
    vector K = ((kb - ko * c) * Nb + (ko - kb * c) * No) / c2;
    // K has no part along W in exact arithmetic; this removes the rounding that a small c2
    // magnifies.
    K = K - ((K % W) / c2) * W;
    return K;
}

int SSI_FVAL::tangents(unit_vector &t, vector &dt_du, vector &dt_dv, par_vec const &) {
    if (flat())
        return -1;
    SSI *s = ssi();
    double const ob = s->base_offset();
    offset_frame f;
    if (!frame_of(base(), ob, 2, f))
        return -1;
    offset_point_ = base().P();
    if (ob != 0.0)
        offset_point_ = offset_point_ + ob * f.N;
    double const gu = sfu(), gv = sfv(), guu = sfuu(), guv = sfuv(), gvv = sfvv();
    if (gu == null || gv == null || guu == null || guv == null || gvv == null)
        return -1;
    // The parameter step (-gv, gu) keeps f constant to first order, as gu * (-gv) + gv * gu = 0;
    // tv is its image on the offset base.
    vector const tv = gu * f.Qv - gv * f.Qu;
    double const L = tv.len();
    if (!(L * L > base().bsf()->typical_Pu_x_Pv() * 1e-8) || !(L > 0.0))
        return -1;
    vector const T = tv / L;
    vector Tu = gu * f.Quv + guu * f.Qv - gv * f.Quu - guv * f.Qu;
    // The derivative of a normalised vector: drop the part along T, then divide by the length.
    // With L = 2, a raw derivative of 3 along T and 4 across it becomes 2 across.
    Tu = (Tu - (T % Tu) * T) / L;
    vector Tv = gu * f.Qvv + guv * f.Qv - gv * f.Quv - gvv * f.Qu;
    Tv = (Tv - (T % Tv) * T) / L;
    t = unit_vector(T.x(), T.y(), T.z());
    dt_du = Tu;
    dt_dv = Tv;
    return 1;
}

par_vec SSI_FVAL::base_direction(vector const &d) { return direction_on(base(), ssi()->base_offset(), d); }

par_vec SSI_FVAL::other_direction(vector const &d) {
    if (other_.unset())
        return par_vec(null, null);
    return direction_on(other_, ssi()->other_offset(), d);
}
