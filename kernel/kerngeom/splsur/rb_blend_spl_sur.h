#pragma once
// rb_blend_spl_sur: the constant-radius rolling-ball blend. A ball of radius |left_offset|
// rolls in contact with two supports (or round one zero curve); its centre runs along the
// defining curve, and at each v the surface is the arc of the ball from the left contact L to
// the right contact R in the plane normal to the centre's path:
//
//     P(u, v) = K + cos(θ t) f + sin(θ t) (f × T),  f = L − K,  t = (u − u0) / (u1 − u0),
//
// with K the centre, T its unit tangent and θ the turn from f to R − K about −T (2π round a
// single zero curve). Evaluation is exact: four derivative levels with one support, three with
// two. Saved id "rbblnsur"; the saved form is the blend base's.

#include "kernel/kerngeom/splsur/blend_spl_sur.h"

class blend_support;
class extension_info;
class surface;
namespace blend_jets {
struct jet;
struct vjet;
}  // namespace blend_jets

class rb_blend_spl_sur : public blend_spl_sur {
protected:
    // The empty blend of restore.
    rb_blend_spl_sur();
    rb_blend_spl_sur(rb_blend_spl_sur const &other);
    // From supports made elsewhere (possibly one object for both sides); takes them.
    rb_blend_spl_sur(blend_support *left, blend_support *right, curve const &def, interval const &v_range,
                     double left_offset, double right_offset, closed_forms u_closure, closed_forms v_closure);

public:
    rb_blend_spl_sur(surface const &left, surface const &right, bs2_curve left_bs2, bs2_curve right_bs2,
                     curve const &def, interval const &v_range, double left_offset, double right_offset,
                     closed_forms u_closure, closed_forms v_closure);
    rb_blend_spl_sur(surface const &left, curve const &right, bs2_curve left_bs2, curve const &def,
                     interval const &v_range, double left_offset, double right_offset, closed_forms u_closure,
                     closed_forms v_closure);
    rb_blend_spl_sur(surface const &left, curve const &right, bs2_curve left_bs2, bs2_curve right_bs2,
                     curve const &def, interval const &v_range, double left_offset, double right_offset,
                     closed_forms u_closure, closed_forms v_closure);
    rb_blend_spl_sur(surface const &left, position const &right, bs2_curve left_bs2, curve const &def,
                     interval const &v_range, double left_offset, double right_offset, closed_forms u_closure,
                     closed_forms v_closure);
    rb_blend_spl_sur(curve const &left, surface const &right, bs2_curve right_bs2, curve const &def,
                     interval const &v_range, double left_offset, double right_offset, closed_forms u_closure,
                     closed_forms v_closure);
    rb_blend_spl_sur(curve const &left, surface const &right, bs2_curve left_bs2, bs2_curve right_bs2,
                     curve const &def, interval const &v_range, double left_offset, double right_offset,
                     closed_forms u_closure, closed_forms v_closure);
    rb_blend_spl_sur(curve const &left, curve const &right, curve const &def, interval const &v_range,
                     double left_offset, double right_offset, closed_forms u_closure, closed_forms v_closure);
    rb_blend_spl_sur(curve const &left, curve const &right, bs2_curve left_bs2, bs2_curve right_bs2,
                     curve const &def, interval const &v_range, double left_offset, double right_offset,
                     closed_forms u_closure, closed_forms v_closure);
    rb_blend_spl_sur(curve const &left, position const &right, curve const &def, interval const &v_range,
                     double left_offset, double right_offset, closed_forms u_closure, closed_forms v_closure);
    rb_blend_spl_sur(position const &left, surface const &right, bs2_curve right_bs2, curve const &def,
                     interval const &v_range, double left_offset, double right_offset, closed_forms u_closure,
                     closed_forms v_closure);
    rb_blend_spl_sur(position const &left, curve const &right, curve const &def, interval const &v_range,
                     double left_offset, double right_offset, closed_forms u_closure, closed_forms v_closure);
    // Round one zero curve: both offsets the radius, u periodic, one support for both sides.
    rb_blend_spl_sur(curve const &zero, curve const &def, interval const &v_range, double radius,
                     closed_forms v_closure);
    rb_blend_spl_sur &operator=(rb_blend_spl_sur const &) = delete;
    ~rb_blend_spl_sur() override;

    double radius() const { return left_offset; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    box bound(par_box const &range = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    double blend_total_angle(position const &centre, unit_vector const &T, vector const &a, vector const &b,
                             double &sine_term = NULL_REF, double &cosine_term = NULL_REF) const override;
    double blend_angle(unit_vector const &T, vector const &a, vector const &b, double &sine_term = NULL_REF,
                       double &cosine_term = NULL_REF) const override;
    void compute_section(double v, int spine_count, int support_count, int tangent, blend_section &rec,
                         int side) const override;

    friend subtype_object *restore_rb_blend_spl_sur();
    // The extender of crossings carries the defining curve and the blend along it.
    friend par_box rb_blend_spl_sur_extender(spl_sur &, par_box const &, int, extension_info &, extension_info &);

private:
    // The section turned to uv.u from the series that do not depend on u.
    int finish_evaluate(par_pos const &uv, position &P, vector **derivs, blend_jets::vjet const &K,
                        blend_jets::vjet const &f, blend_jets::vjet const &fxT, blend_jets::jet const &thj,
                        int levels) const;
};

// While one lives, an evaluation that meets the same section inputs as the one before (a row
// of samples at one v) takes the part of its work that does not depend on u from that one.
// Held round work that changes no blend.
class rb_row_scope {
public:
    rb_row_scope();
    ~rb_row_scope();
    rb_row_scope(rb_row_scope const &) = delete;
    rb_row_scope &operator=(rb_row_scope const &) = delete;
};

subtype_object *restore_rb_blend_spl_sur();

// The option "new_evaluator" (integer, 1): sections of a blend whose defining curve is an
// offset-surface intersection curve between two surface supports come from that curve's own
// evaluation of the centre and both feet.
extern option_header new_evaluator;
