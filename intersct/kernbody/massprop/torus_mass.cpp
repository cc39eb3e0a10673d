/*
 * Integrates the volume and moments between a toroidal face and a projection plane, without
 * numerical work across the surface. The registered entry leads to torus_face_mass, which builds
 * one torus_mass_setup, finds where the face's edges meet the seam meridian, and hands
 * seam_face_mass two callbacks. One integrates along a coedge, cut at the seam, with
 * pt_on_torus_mass giving the closed-form integral over longitude at each point; the other adds
 * full-turn bands for the seam stretches inside the face. Both read the same setup, so its
 * crossings must be set before either runs. The argument which selects the work: 2 volume, 1 adds
 * first moments, 0 adds second moments.
 */
#include "intersct/kernbody/massprop/torus_mass.h"

#include <math.h>

#include <algorithm>
#include <memory>

#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/trim_line.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kernbody/massprop/massprop_calculator.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/round_off.h"
#include "intersct/kernbody/massprop/seam_pieces.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constexpr double pi = 3.1415926535898;

bool tracing(int level) { return massprop_module_header.level >= (unsigned)level && debug_file_ptr; }

// The moment formulas write both cross terms of a squared sum as one doubled product, as in 2 * rb
// * S(B, E1).
symtensor S(vector const &x, vector const &y) { return sym_outer(x, y); }

mass_property registered_torus_mass(FACE *face, surface const &surf, plane const &proj, int which, double tv,
                                    double tm, double ti, int &count) {
    // The cast is unchecked: it relies on the entry below being registered for surface type 4.
    return torus_face_mass(face, static_cast<torus const &>(surf), proj, which, tv, tm, ti, count);
}

massprop_calculator const torus_mass_entry(4, registered_torus_mass);

}  // namespace

// Empty on purpose: a reference to it makes the linker keep this object file, and with it the
// static registration above.
void torus_mass_anchor() {}

// Builds the frame both integrals share. A surface point is Q + (a + beta cos u)(cos v E1 + sin v
// E2) - b sin u N, and the seam is the meridian v = 0. The crossings are left for torus_face_mass
// to fill in.
torus_mass_setup make_torus_mass_setup(torus const &tor, plane const &proj, int which) {
    torus_mass_setup s;
    s.Q = tor.centre;
    s.N = tor.normal;
    s.a = tor.major_radius;
    s.b = tor.minor_radius;
    s.beta = fabs(s.b);
    // u runs from -u0 to u0. A ring torus uses the full circle; otherwise the profile stops where
    // a + beta cos u reaches the axis. With a = 1, beta = 2, u0 is pi - pi/3 = 2 pi/3 and the
    // radius there is 1 - 1 = 0; with a = -1 it is pi/3, again radius 0.
    if (s.a > s.beta)
        s.u0 = pi;
    else {
        // Without the clamp, a below -beta would take acos outside its domain.
        double const q = std::clamp(s.a / s.beta, -1.0, 1.0);
        s.u0 = s.a > 0 ? pi - acos(q) : acos(-q);
    }
    s.O = proj.root_point;
    s.n = proj.normal;
    vector const across = s.N * s.n;
    // Choosing E2 perpendicular to the projection normal removes every E2 % n term from the
    // formulas. When the axis is parallel to that normal the cross product vanishes and any
    // direction across the axis serves, so the torus's own is taken.
    s.E2 = across.len() > resnor ? normalise(across) : tor.origin_dir();
    s.E1 = normalise(s.E2 * s.N);
    s.A0 = s.Q - s.O;
    s.t = s.A0 % s.n;
    s.nu = s.N % s.n;
    s.lambda = s.E1 % s.n;
    s.which = which;
    return s;
}

// Gives the integrand along a coedge at P: the mass element integrated in longitude from the seam
// to P, times the rate of u along the curve. The result is exact at the point, so the allowances
// go unused. The context must be a torus_mass_piece.
mass_property pt_on_torus_mass(position const &P, vector const &Pd, par_pos const &, surface const &surf,
                               interval_state where, double, double, double, void const *context) {
    mass_property m;
    if (surf.type() != 4)
        return m;
    auto const &piece = *static_cast<torus_mass_piece const *>(context);
    torus_mass_setup const &s = *piece.setup;
    double const a = s.a, b = s.b, beta = s.beta;
    vector const rel = P - s.Q;
    double const zeta = rel % s.N;
    vector const r = rel - zeta * s.N;
    double const rho = r.len();
    // On the axis the radial direction is undefined and r / rho would divide by zero. Nothing is
    // lost by returning zero, since the integrand carries the factor rb, which vanishes there.
    if (rho < resabs) {
        if (tracing(DEBUG_ALL))
            obri_fprintf(debug_file_ptr, "\tat apex\n");
        return m;
    }
    double const su = -zeta / b, cu = (rho - a) / beta;
    vector const er = r / rho;
    // atan2 breaks at pi, opposite the seam, but the integral is measured from the seam and grows
    // with v itself: v = 0 and v = 2 pi are one point yet differ by a whole turn of mass. The
    // longitude is therefore settled below, from the piece and the direction of travel, before
    // use.
    double v = atan2(er % s.E2, er % s.E1);
    vector const Pu = -beta * su * er - b * cu * s.N;
    if (!mass_longitude_from_seam(v, rho, piece.on_seam, Pd, Pu, s.E2, beta, where, false))
        return m;
    double const sv = sin(v), cv = cos(v);
    double const rb = a + beta * cu;
    double const ha = s.t - b * s.nu * su;
    double const p3 = rb * s.lambda;
    // Height above the projection plane is ha + p3 cos v, and the normal's component along n,
    // scaled by beta, is -beta nu su + b lambda cu cos v. Their product is V0 + V1 cos v + V2 cos²
    // v, which dvol integrates from 0 to v.
    double const V0 = -beta * s.nu * su * ha;
    double const V1 = b * s.lambda * cu * ha - beta * s.nu * su * p3;
    double const V2 = b * s.lambda * cu * p3;
    double const dvol = (V0 + V2 / 2) * v + V1 * sv + (V2 / 2) * sv * cv;
    // Pu has length beta, so (Pu % Pd) / b² is du/dt, and rb completes the area element. The minus
    // sign comes from turning the face integral into one around its loops.
    double const phi = -(Pu % Pd) * rb / (b * b);
    m.set_volume(phi * dvol);
    if (s.which <= 1) {
        vector const B = s.A0 - b * su * s.N;
        if (s.which <= 1) {
            // Each column from the plane to the surface has its centroid at half height, hence the
            // halves of ha and p3. The centroid is RR + cos v SS + sin v TT.
            vector const RR = B - (ha / 2) * s.n;
            vector const SS = rb * s.E1 - (p3 / 2) * s.n;
            vector const TT = rb * s.E2;
            double const s3 = sv * sv * sv, c3 = cv * cv * cv;
            double const kS = (V1 / 2) * v + (V0 + V2) * sv + (V1 / 2) * sv * cv - (V2 / 3) * s3;
            double const kT = -V0 * cv + (V1 / 2) * sv * sv - (V2 / 3) * c3;
            m.set_first_moment(phi * (dvol * RR + kS * SS + kT * TT));
        }
        if (s.which == 0) {
            vector const &n = s.n, &E1 = s.E1, &E2 = s.E2;
            double const s2 = sv * sv, s3 = s2 * sv, c2 = cv * cv, c3 = c2 * cv, c4 = c3 * cv, sc = sv * cv;
            // The T tensors are the coefficients of 1, cos, sin, cos², sin cos and sin² in the
            // column's second moment, and the k factors below are the mass element integrated
            // against the same functions. The thirds of outer(n) are 1/4 from the centroid at half
            // height plus 1/12 from the column's own spread.
            symtensor const T0 = outer(B) - ha * S(B, n) + (ha * ha / 3) * outer(n);
            symtensor const Tc = 2 * rb * S(B, E1) - ha * rb * S(E1, n) - p3 * S(B, n) + (2 * ha * p3 / 3) * outer(n);
            symtensor const Ts = 2 * rb * S(B, E2) - ha * rb * S(E2, n);
            symtensor const Tcc = rb * rb * outer(E1) - p3 * rb * S(E1, n) + (p3 * p3 / 3) * outer(n);
            symtensor const Tsc = 2 * rb * rb * S(E1, E2) - p3 * rb * S(E2, n);
            symtensor const Tss = rb * rb * outer(E2);
            double const kc = V0 * sv + V1 * (v + sc) / 2 + V2 * (sv - s3 / 3);
            double const ks = V0 * (1 - cv) + V1 * s2 / 2 + V2 * (1 - c3) / 3;
            double const kcc = V0 * (v + sc) / 2 + V1 * (sv - s3 / 3) + V2 * (3 * v + (c2 - s2 + 4) * sc) / 8;
            double const ksc = V0 * s2 / 2 + V1 * (1 - c3) / 3 + V2 * (1 - c4) / 4;
            double const kss = V0 * (v - sc) / 2 + V1 * s3 / 3 + V2 * (v - (c2 - s2) * sc) / 8;
            m.set_second_moment(phi * (dvol * T0 + kc * Tc + ks * Ts + kcc * Tcc + ksc * Tsc + kss * Tss));
        }
    }
    if (tracing(DEBUG_ALL)) {
        obri_fprintf(debug_file_ptr, "\ttorus point ");
        P.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, ": v %g, volume %g\n", v, m.volume());
    }
    return m;
}

// An antiderivative in u of the mass element taken over the full turn of longitude, with a factor
// pi left to the caller. Its constants of integration are arbitrary (at u = 0 the volume is 2 a
// beta t nu, not zero), so only the difference of two calls has a meaning.
mass_property torus_band_mass(double u, torus_mass_setup const &st) {
    double const a = st.a, b = st.b, beta = st.beta, t = st.t, nu = st.nu, lam = st.lambda;
    double const s = sin(u), c = cos(u);
    double const s2 = s * s, s3 = s2 * s, s4 = s3 * s, s5 = s4 * s, c2 = c * c, c3 = c2 * c, c4 = c3 * c;
    double const b2 = b * b, b3 = b2 * b, lam2 = lam * lam, nu2 = nu * nu;
    mass_property m;
    // For a whole ring torus with a = 3, b = 1, the sine terms vanish at both ends and the cosine
    // terms cancel, so V(pi) - V(-pi) = 3 * 2 pi = 6 pi. Times pi this is 6 pi², the volume 2 pi²
    // a b². A negative b turns the sign.
    double const V = a * b * beta * u + b * (a * a + b2) * lam2 * s + t * nu * (2 * a * beta * c - b2 * s2) +
                     a * b * beta * (lam2 - nu2) * s * c + (b3 / 3) * (2 * nu2 - lam2) * s3;
    m.set_volume(V);
    vector const &n = st.n, &N = st.N, &E1 = st.E1, &E2 = st.E2;
    vector const &A0 = st.A0;
    if (st.which <= 1) {
        vector const CC = A0 - (t / 2) * n, DD = N - (nu / 2) * n, LL = E1 - (lam / 2) * n;
        vector const m1 = (a * b * lam) * (lam * CC + t * LL) * (a * s + (beta / 2) * (u + s * c)) +
                          (-beta * nu) * (2 * t * CC + a * a * lam * LL) * (a * (1 - c) + (beta / 2) * s2) +
                          (2 * b * beta * nu) * (nu * CC + t * DD) * ((a / 2) * (u - s * c) + (beta / 3) * s3) +
                          (-a * b2 * lam) * (lam * DD + 3 * nu * LL) * ((a / 2) * s2 + (beta / 3) * (1 - c3)) +
                          (b * beta * lam) * (lam * CC + t * LL) * ((a / 2) * (u + s * c) + (beta / 3) * s * (3 - s2)) +
                          (-2 * b2 * beta * nu2) * DD * ((a / 3) * (c3 - 3 * c - 2) + (beta / 4) * s4) +
                          (-b2 * beta * lam) * (lam * DD + 2 * nu * LL) * ((a / 3) * (1 - c3) + (beta / 4) * (1 - c4));
        m.set_first_moment(m1);
    }
    if (st.which == 0) {
        // J0, J1, J2 collect the part of the column tensor free of longitude by powers of sin u;
        // K1 and K2 the part in cos v; G and outer(E2) the squared parts. M1 and M3 weight those
        // two as the turn does: cos² and sin² equally, but cos⁴ against cos² sin² as 3 to 1.
        symtensor const D3 = (1.0 / 3) * outer(n);
        symtensor const J0 = outer(A0) - t * S(A0, n) + (t * t) * D3;
        symtensor const J1 = -2 * b * S(A0, N) + b * nu * S(A0, n) + b * t * S(N, n) - (2 * b * t * nu) * D3;
        symtensor const J2 = b2 * outer(N) - b2 * nu * S(N, n) + (b2 * nu2) * D3;
        symtensor const K1 = 2 * S(A0, E1) - lam * S(A0, n) - t * S(E1, n) + (2 * t * lam) * D3;
        symtensor const K2 = -2 * S(N, E1) + lam * S(N, n) + nu * S(E1, n) - (2 * nu * lam) * D3;
        symtensor const G = outer(E1) - lam * S(E1, n) + lam2 * D3;
        symtensor const M1 = G + outer(E2);
        symtensor const M3 = 3 * G + outer(E2);
        double const z1 = -beta * t * nu, z2 = b * beta * nu2, w1 = b * t * lam / 2, w2 = -a * beta * nu * lam / 2,
                     w3 = -b2 * nu * lam, y1 = a * b * lam2, y2 = b * beta * lam2;
        double const aa = a * a, bb = beta * beta;
        // The two digits of each name are the powers of cos u and sin u it multiplies: s21 goes
        // with cos² u sin u. Each factor in the sum below is the antiderivative of (a + beta cos
        // u) times those powers.
        symtensor const S10 = (y1 / 2) * J0 + a * w1 * K1 + (aa * y1 / 8) * M3;
        symtensor const S01 = z1 * J0 + a * w2 * K1 + (aa * z1 / 2) * M1;
        symtensor const s20 = (y2 / 2) * J0 + beta * w1 * K1 + ((aa * y2 + 2 * a * beta * y1) / 8) * M3;
        symtensor const s11 = (y1 / 2) * J1 + a * b * w1 * K2 + (beta * w2 + a * w3) * K1 + (a * beta * z1) * M1;
        symtensor const s02 = z2 * J0 + z1 * J1 + a * b * w2 * K2 + (aa * z2 / 2) * M1;
        symtensor const s30 = ((bb * y1 + 2 * a * beta * y2) / 8) * M3;
        symtensor const s21 = (y2 / 2) * J1 + b * beta * w1 * K2 + beta * w3 * K1 + (bb * z1 / 2) * M1;
        symtensor const s12 = (y1 / 2) * J2 + (b * beta * w2 + a * b * w3) * K2 + (a * beta * z2) * M1;
        symtensor const s03 = z2 * J1 + z1 * J2;
        symtensor const s40 = (bb * y2 / 8) * M3;
        symtensor const s22 = (y2 / 2) * J2 + b * beta * w3 * K2 + (bb * z2 / 2) * M1;
        symtensor const s04 = z2 * J2;
        double const sc = s * c;
        symtensor const sum =
            (a * s + (beta / 2) * (u + sc)) * S10 + (-a * c + (beta / 2) * s2) * S01 +
            ((a / 2) * (u + sc) + (beta / 3) * s * (3 - s2)) * s20 + ((a / 2) * s2 - (beta / 3) * c3) * s11 +
            ((a / 2) * (u - sc) + (beta / 3) * s3) * s02 +
            ((a / 3) * s * (3 - s2) + (beta / 8) * (3 * u + (c2 - s2 + 4) * sc)) * s30 +
            (-(a / 3) * c3 - (beta / 4) * c4) * s21 + ((a / 3) * s3 + (beta / 8) * (u - (c2 - s2) * sc)) * s12 +
            ((a / 3) * c * (c2 - 3) + (beta / 4) * s4) * s03 +
            ((a / 8) * (3 * u + (c2 - s2 + 4) * sc) + beta * s * (1 - (2.0 / 3) * s2 + s4 / 5)) * s40 +
            ((a / 8) * (u - (c2 - s2) * sc) + beta * s3 * (1.0 / 3 - s2 / 5)) * s22 +
            ((a / 8) * (3 * u + (c2 - s2 - 4) * sc) + (beta / 5) * s5) * s04;
        // The coefficients above were built from half the turn's integral, V0 + V2 / 2 where the
        // volume uses 2 V0 + V2, so the sum is doubled to match the other moments.
        m.set_second_moment(2 * sum);
    }
    return m;
}

mass_property torus_coedge_mass(COEDGE *coedge, torus const &tor, torus_mass_setup const &s, double tv, double tm,
                                double ti, int &count) {
    interval const range = coedge_param_range(coedge);
    std::unique_ptr<curve> cu(coedge_mass_curve(coedge));
    seam_pieces const pieces = split_at_seam(coedge, range, s.crossings, resnor, true);
    return seam_pieces_mass<torus_mass_piece>(coedge, *cu, range, pieces, tor, pt_on_torus_mass, s, tv, tm, ti,
                                              count, tracing(DEBUG_DETAILS));
}

// Adds the full-turn band over every seam stretch inside the face, which the coedge integrals
// cannot see because they measure longitude from the seam. A stretch from u1 to u2 contributes
// band(u2) - band(u1).
mass_property torus_seam_mass(FACE *face, torus const &, torus_mass_setup const &s) {
    mass_property sum;
    if (s.which >= 3)
        return sum;
    round_off floor;
    double const u0 = s.u0, beta = s.beta;
    // An empty list must not count as lying wholly on the boundary, or the point test further down
    // would be skipped for a seam no edge touches.
    bool has_in_out = false, all_on = s.crossings != nullptr;
    for (face_face_int const *f = s.crossings; f; f = f->next) {
        if (f->before_cont == cont_in || f->before_cont == cont_out || f->after_cont == cont_in ||
            f->after_cont == cont_out)
            has_in_out = true;
        if (f->before_cont != cont_on || f->after_cont != cont_on)
            all_on = false;
    }
    auto band = [&](double u) { return pi * torus_band_mass(u, s); };
    if (has_in_out) {
        face_face_int const *first = s.crossings, *pred = nullptr, *last = nullptr;
        // The seam's ends at -u0 and u0 need not be crossings, so a stretch already inside before
        // the first crossing starts at -u0. Angles are scaled by beta to compare arc lengths with
        // resabs; a crossing at the end itself starts its stretch in the loop.
        if (first->before_cont == cont_in && (first->param + u0) * beta > resabs)
            floor.subtract(sum, band(-u0));
        // Crossings at -1 (in, then out) and 2 (out, then in) give -band(-u0) + band(-1) - band(2)
        // + band(u0), the first and last terms coming from outside the loop.
        for (face_face_int const *x = first; x; pred = x, x = x->next) {
            last = x;
            face_face_int const *succ = x->next;
            bool const at_minus = fabs(x->param + u0) * beta < resabs, at_plus = fabs(x->param - u0) * beta < resabs;
            // A stretch counts as inside when the crossing at either of its ends says so, since
            // one of them may report only contact.
            bool const sub = !at_plus && (x->after_cont == cont_in || (succ && succ->before_cont == cont_in));
            bool const add = !at_minus && (x->before_cont == cont_in || (pred && pred->after_cont == cont_in));
            // Inside on both sides, the two terms would cancel; on neither, there is nothing to
            // add.
            if (sub == add)
                continue;
            if (add)
                floor.add(sum, band(x->param));
            else
                floor.subtract(sum, band(x->param));
        }
        if (last->after_cont == cont_in && (u0 - last->param) * beta > resabs)
            floor.add(sum, band(u0));
    }
    bool whole = face->loop() == nullptr;
    if (!whole && !all_on && !has_in_out) {
        // With no change between inside and outside along the seam, one point decides for all of
        // it: the outermost, at u = 0. A seam wholly on the boundary is not tested.
        position const P = s.Q + (s.a + s.beta) * s.E1;
        whole = point_in_face(P, face) == point_face_inside;
    }
    if (whole) {
        floor.add(sum, band(u0));
        floor.subtract(sum, band(-u0));
    }
    floor.apply(sum);
    return sum;
}

mass_property torus_face_mass(FACE *face, torus const &tor, plane const &proj, int which, double tv, double tm,
                              double ti, int &count) {
    torus_mass_setup s = make_torus_mass_setup(tor, proj, which);
    seam_crossings run;
    if (face->loop()) {
        // The ellipse's parameter must equal u, as the crossings' parameters go straight into
        // torus_band_mass. Sine runs along normal x major axis, which is -N for normal E2; the
        // surface needs -b sin u N, so a hollow torus, with b negative, takes the opposite normal.
        unit_vector const seam_normal = tor.hollow() ? -s.E2 : s.E2;
        ellipse const seam(s.Q + s.a * s.E1, seam_normal, s.beta * s.E1, 1.0);
        surf_surf_int seam_rec(seam.make_copy(), nullptr, nullptr, nullptr);
        plane const cut(s.Q, -s.E2);
        run.find(face, tor, &seam_rec, cut);
    }
    // The setup only points at the list held by run, so run has to stay in scope until
    // seam_face_mass returns. A face without loops leaves no crossings, and torus_seam_mass then
    // takes the whole surface.
    s.crossings = run.list;
    return seam_face_mass(
        face, s.crossings, which, count, s.O, "torus", tracing(DEBUG_DETAILS),
        [&](COEDGE *c) { return torus_coedge_mass(c, tor, s, tv, tm, ti, count); },
        [&] { return torus_seam_mass(face, tor, s); });
}
