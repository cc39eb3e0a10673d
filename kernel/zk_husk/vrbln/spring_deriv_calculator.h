#pragma once
// Slice derivative calculators: the first to third v-derivatives of a solved slice of a
// variable-radius blend, found by differentiating the conditions that define the slice along
// the spine and solving the level-1 system again with new right-hand sides. A calculator is a
// short-lived value on the caller's stack; it keeps pointers into the slice for one call only,
// allocates nothing, raises nothing and prints nothing: a singular slice shows only in the
// slice's level.

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class SVEC;
class v_bl_contacts;
class var_blend_spl_sur;

// The determinant threshold of the level systems, from the sine of the angle between the
// slice's two contact normals: 1e-5 above 0.02, 1e-3 above 1e-4, else 0.1.
double contact_angle_tolerance(v_bl_contacts *slice);

// The slice's fields of order k (1 to 3): the contacts, their directions and the centre, the
// left side's first; the slice's level becomes k.
void write_slice_order(v_bl_contacts *slice, int k, vector const &L, vector const &R, vector const &nL,
                       vector const &nR, vector const &c);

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

    // What every calculator does first: the asked level, capped at what it computes (0: return
    // at once), the plane and its derivatives, the radii written into the slice as the blend
    // returns them.
    int begin(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice);
    // The plane and its derivatives to nderiv + 1 (nderiv at most 3) into the slice and here.
    void take_plane(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice);
    // The slice's radii and their derivatives to level n into radii, the rest 0.
    void take_radii(v_bl_contacts const *slice, int n);
    // Whether level k may run: the level below it done in this call and held by the slice.
    bool level_ready(int k, v_bl_contacts const *slice) const;
    // Where the parameter rates of order k (1 to 3) are kept, four in a row.
    double *order_rates(int k) { return k == 1 ? param_v : k == 2 ? param_vv + 2 : param_vvv + 2; }
    // The calculator's own record of the order-k rates (k 1 to 3): the first and second
    // contacts, their directions and the centre.
    void keep_order(int k, vector const &first_contact, vector const &second_contact, vector const &first,
                    vector const &second, vector const &centre);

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
    // Level's rates s and t of the curve parameters, the contacts' and the centre's derivatives
    // kept and written into the slice.
    void write(v_bl_contacts *slice, int level, double s, double t, vector const &L, vector const &R,
               vector const &c);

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
// against P_u x P_w. Each level differentiates the conditions once more along the track of the
// contacts: every quantity's k-th derivative is formed with the newest rates at zero, which
// leaves the right-hand side, and completed once the level-1 matrix has given those rates.
// The fixed-width entry differentiates in the ball formulation with the radius rates eliminated
// through rho sqrt(1 - s nL.nR) held constant.
class spring_deriv_calculator_srf_srf final : public spring_deriv_calculator {
public:
    spring_deriv_calculator_srf_srf() = default;
    spring_deriv_calculator_srf_srf(spring_deriv_calculator_srf_srf const &) = default;
    spring_deriv_calculator_srf_srf &operator=(spring_deriv_calculator_srf_srf const &) = default;

    void slice_derivs(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) override;
    // The radius is the slice's own (set by the fixed-width slice solve); the levels write its
    // derivatives into the slice.
    void slice_derivs_FW(var_blend_spl_sur const *sur, int nderiv, v_bl_contacts *slice) override;

private:
    virtual void slice_1st_derivs(v_bl_contacts *slice);
    virtual void slice_2nd_derivs(v_bl_contacts *slice);
    // The third level in three stages, each calling the next: the tangents' and normal vectors'
    // derivatives; the unit or in-plane normals', the centre's and the plane row's; the solve.
    virtual void slice_3rd_derivs(v_bl_contacts *slice);
    virtual void slice_3rd_derivs_2(v_bl_contacts *slice);
    virtual void slice_3rd_derivs_3(v_bl_contacts *slice);
    virtual void slice_1st_derivs_FW(v_bl_contacts *slice);
    virtual void slice_2nd_derivs_FW(v_bl_contacts *slice);
    // The fixed-width third level in two stages: the first is the one above.
    virtual void slice_3rd_derivs_FW(v_bl_contacts *slice);
    virtual void slice_3rd_derivs_2_FW(v_bl_contacts *slice);

    // One contact along its track: the k-th derivatives in v of the point, of N = P_u x P_w, of
    // its length and unit vector, and (planar) of the in-plane normal M = (T x N) x T, its
    // length and unit vector, and of the centre reached from it.
    struct track {
        SVEC *sv;
        double x[4][2];  // the parameter rates (u, w) of orders 1 to 3
        vector P[4], N[4], n[4], M[4], m[4], O[4];
        double len[4], Mlen[4], rho[4];
        vector Npart[4][4];  // partials of N: i in u, j in w, i + j <= 3
    };

    // Entry steps shared by both entries, after the plane and the radii: the normals and the
    // signs; 0 when a contact has no normal.
    int set_normals(v_bl_contacts *slice, int convex);
    // Level k's stages: (1) the tangents' and N's derivatives; (2) the unit and in-plane
    // normals', the radii's (fixed width) and the centres', with the right-hand side; (3) the
    // solve and the writing. Each returns 0 when the level stops.
    int stage_tangents(int k);
    int stage_centres(int k);
    int stage_solve(int k, v_bl_contacts *slice);
    // The matrix of level 1; 0 when it is refused.
    int set_matrix(v_bl_contacts *slice);
    // The rates of the level-1 matrix for the right-hand side (B, b); 0 where a guard refuses.
    int rates(vector const &B, double b, double x[4]) const;
    // The plane row's right-hand side at level k (the centre's or the left contact's k-th
    // derivative formed with the newest rates at zero).
    double plane_rhs(int k, position const &Q) const;
    // The derivatives of order k of the unit and in-plane normals and the centres, from those of
    // the points and N (fixed width: also those of the radii).
    void unit_normals(track &t, int k) const;
    void centre(track &t, int k) const;
    void fw_radius_rates(int k);

    track side[2];
    double sys_scalars[5];  // a1 to a4, b: the plane row
    int fixed_width;
    int sign_product, sign_left, sign_right;
    vector T[4];  // the plane normal and its derivatives
    double S[4];  // fixed width: sqrt(1 - s nL.nR) and its derivatives
    double gcoef[4];  // fixed width: D' = -(g . x')
};
