#pragma once
// var_blend_spl_sur: the common base of the variable-radius blends. At a spine parameter v the
// blend's kind solves one slice (set_save_slice, slice_derivs) into the blend's one cached
// slice; the slice becomes a rational Bezier section across the blend (u from 0 at the left
// contact to 1 at the right one), which is evaluated at u. The slicing plane at v passes
// through the defining curve's point with its tangent as normal, or, with a slicing curve,
// through the foot of that point on the slicing curve with the slicing curve's tangent there
// as normal. Plane normals are derivatives of the plane point, not unit vectors.

#include "kernel/kerngeom/splsur/blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/ratbez_section.h"
#include "kernel/zk_husk/vrbln/v_bl_contacts.h"
#include "outside/nurbkit/bs_handles.h"

class FACE;

// Handed out when solidcore loads.
extern int var_blend_spl_sur_type;

class var_blend_spl_sur : public blend_spl_sur {
protected:
    curve *slicing_curve;        // owned, may be null
    int convex_flag;
    v_bl_contacts *save_slice;   // owned with its chain; null only before restore

    // The empty blend of the kinds' restore.
    var_blend_spl_sur();
    // Its own slicing curve and a chainless copy of the save slice.
    var_blend_spl_sur(var_blend_spl_sur const &other);
    // From supports made elsewhere (taken over), for kinds that build their own supports.
    var_blend_spl_sur(blend_support *left, blend_support *right, curve const &def, interval const &v_range,
                      double left_offset, double right_offset, var_radius *left_rad, var_radius *right_rad,
                      var_cross_section const *section, closed_forms u_closure, closed_forms v_closure,
                      int convex = 0, curve *slicing = nullptr);

    // left_radius (left) or right_radius.
    void side_radius(int left, double v, double *r, double *r_v, double *r_vv, double *r_vvv) const;

public:
    // Supports on the faces' surfaces (reversed by the faces' senses), with a support curve
    // where one is given; takes the radius functions, the cross-section and the slicing curve,
    // copies the defining curve.
    var_blend_spl_sur(FACE *left_face, curve *left_curve, FACE *right_face, curve *right_curve, int convex,
                      curve *def, interval v_range, var_radius *left_rad, var_radius *right_rad,
                      var_cross_section *section, curve *slicing);
    var_blend_spl_sur &operator=(var_blend_spl_sur const &) = delete;
    ~var_blend_spl_sur() override;

    int convex() const { return convex_flag; }
    int explicit_radius() const;
    int implicit_radius() const;
    curve const *slicing() const { return slicing_curve; }
    v_bl_contacts const *saved_slice() const { return save_slice; }

    // ---- the kinds'
    char const *type_name() const override = 0;
    virtual v_bl_contacts *eval_springs(curve const &cu, int left, int nderiv, v_bl_contacts *guess, int,
                                        int) const = 0;
    // Solves the save slice at v; 1 when it holds a slice.
    virtual int set_save_slice(double v, int nderiv, v_bl_contacts *guess, int, int) const = 0;
    // Raises the slice's derivative level towards nderiv where the kind can.
    virtual void slice_derivs(int nderiv, v_bl_contacts *slice) const = 0;

    // ---- radii (every output may be null)
    virtual void radius(double v, double *r, double *r_v = nullptr, double *r_vv = nullptr,
                        double *r_vvv = nullptr) const;
    virtual void left_radius(double v, double *r, double *r_v = nullptr, double *r_vv = nullptr,
                             double *r_vvv = nullptr) const;
    virtual void right_radius(double v, double *r, double *r_v = nullptr, double *r_vv = nullptr,
                              double *r_vvv = nullptr) const;
    // At the start (at_start non-zero) or the end of the blend.
    double end_radius(int at_start) const;
    double end_rad_slope(int at_start) const;
    void calibrate_radius(double start, double end);
    // The most negative radius value found, 0 when all are positive.
    double minimum_radius() const;

    // ---- slicing planes
    void get_slicing_plane(double v, int nderiv, position *P, vector **derivs) const;
    void get_slicing_plane(double v, position *P, vector *d1 = nullptr, vector *d2 = nullptr) const;
    void param_from_plane_point(position X, double const &guess, double *v) const;

    // ---- slices
    // The save slice at v, solved where the cache cannot answer; null when none can be.
    v_bl_contacts *get_slice(double v, int nderiv, v_bl_contacts *guess = nullptr, int = 0, int = 0) const;
    // A chainless copy of that slice owned by the caller; null when there is none.
    v_bl_contacts *eval_springs(double v, int nderiv, v_bl_contacts *guess = nullptr, int = 0, int = 0) const;
    void compute_section(double v, int na, int nb, int want_normal, blend_section &rec, int side) const override;

    // ---- sections (owned by the caller)
    ratBez_section *get_section(v_bl_contacts *slice, int nd) const;
    ratBez_section *get_section_tbw(v_bl_contacts *slice, int nd) const;
    ratBez_section *get_section_r_chamf(v_bl_contacts *slice, int nd) const;
    void eval_thumbweights(double v, int nd, double *left, double *right) const;
    void eval_section(ratBez_section *section, double u, int nd, position &P, vector *d1, vector *d2,
                      vector *d3) const;
    bs3_curve make_cross_curve(ratBez_section *section) const;
    bs2_curve make_cross_pcurve(double v) const;

    // ---- saved form (var_blend_save.cpp)
    // Below 106 with "save_unknown_subtype_as_approx" on, the approximation; else the record.
    void save() const override;
    // 108 on the current record, 107 the older one (only a kind saved as "varblndsur" has a
    // reader for it); below, BAD_SAVE_FORMAT.
    void save_data() const override;
    // Reads the current record into an object of the kind's default constructor, then makes a
    // fresh save slice and the approximation from slices.
    void restore_data();
    void debug(char const *leader, int brief, FILE *fp) const override;
    void debug_data(char const *leader, int brief, FILE *fp) const;

    // ---- the approximation (var_blend_approx.cpp)
    // Rebuilds the approximation from slices placed along the spine (tol unused): 1 when the
    // blend has one afterwards or has no save slice, 0 when none could be made.
    int old_make_approximating_surface(double tol) override;

    // ---- the surface
    int operator==(subtype_object const &other) const override;
    void operator*=(transf const &t) override;
    void shift_v(double d) override;
    void split_v(double v, spl_sur *pieces[2]) override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    curve *u_param_line(double v, spline const &owner) const override;
    double blend_total_angle(position const &centre, unit_vector const &T, vector const &a, vector const &b,
                             double &sine_term = NULL_REF, double &cosine_term = NULL_REF) const override;
    double blend_angle(unit_vector const &T, vector const &a, vector const &b, double &sine_term = NULL_REF,
                       double &cosine_term = NULL_REF) const override;
};

// The point common to three planes (points and normals); 0 for near-parallel planes or a
// point 1/resabs or more from the origin.
int three_plane_point(position const &P1, vector const &N1, position const &P2, vector const &N2,
                      position const &P3, vector const &N3, position *X);
// The centre of a slice whose two offset directions are parallel; 1 when found.
int parallel_offset_centre(v_bl_contacts *slice, position const &c_left, position const &c_right, position *X);
// Moves S to the foot of X on its surface; the relaxation's success.
int relax_svec_to_point(SVEC *S, position const &X);
// The kinds' acceptance checks.
int check_new_slice(v_bl_contacts *slice, SVEC *S, position const &a, position const &b, position const &c);
int value_is_finite(double, double, double, double, double, double, double, double, double, double, double,
                    double, double, double, double const *x);
