#pragma once
// law_spl_sur: a spline-surface definition whose point at (u, v) is a law's value over a u and
// a v range. The spl_sur part keeps a bicubic Hermite approximation on a grid refined where
// cubic test curves miss the law. Evaluation goes through the law and is exact; feet and
// parameters start on the approximation and are corrected on the law. Saved id "lawsur".

#include <vector>

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/vector/interval.h"

class law;
class extension_info;

class law_spl_sur : public spl_sur {
    law *law_data_;  // one use held; null only while empty
    interval u_range_;
    interval v_range_;

    // The extender of crossings widens the ranges and builds the approximation again.
    friend class law_spl_sur_extender;
    friend par_box law_spl_sur_extender(spl_sur &, par_box const &, int, extension_info &, extension_info &);
    friend subtype_object *restore_law_spl_sur();

protected:
    law_spl_sur();

public:
    // The caller keeps its own use of l.
    law_spl_sur(law *l, interval const &u_range, interval const &v_range);
    ~law_spl_sur() override;

    law *law_of() const { return law_data_; }
    interval const &u_range() const { return u_range_; }
    interval const &v_range() const { return v_range_; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    // The same law object (not an equal one) and equal ranges.
    int operator==(subtype_object const &other) const override;
    void save() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    // The discontinuities are not copied.
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    // The law is composed with the opposite shift, so the surface keeps its points.
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    unit_vector point_normal(position const &P, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    // Retried without the guess when the first foot is not perpendicular.
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    // Refined by a minimisation on the law where the foot is poor; never fails.
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    // (0, 0) where the first derivatives are parallel.
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    // Each output optional; derivative laws are built for the call.
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    position eval_position(par_pos const &uv) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    double eval_cross(par_pos const &uv, unit_vector const &dir) const override;
    int evaluate(par_pos const &uv, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_surface_quadrant q = evaluate_surface_unknown) const override;
    int accurate_derivs(par_box const &range = NULL_REF) const override;
    int test_point_tol(position const &P, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;

    void restore_data();

private:
    void approximate();
    void split_dir(int in_u, double t, spl_sur *pieces[2]);
    void shift_dir(int in_u, double d);
};

// The approximation of the surface over its ranges (new; the caller's); fit gets its tolerance.
bs3_surface make_law_approx(law_spl_sur const &sur, double &fit);
// An estimate of the largest distance between the surface and approx over a 20 x 20 grid.
double surface_tolerance(law_spl_sur const &sur, bs3_surface &approx);
// The least and greatest value over [0, 1] of the cubic Hermite segment from p0 (slope d0) to
// p1 (slope d1).
void hermite_cubic_range(double p0, double d0, double p1, double d1, double &lo, double &hi);
// The bound, squared, of a cubic Hermite segment of vectors: the larger extreme squared, summed
// over the coordinates.
double hermite_error_bound(vector const &A, vector const &dA, vector const &B, vector const &dB);
// One direction of the grid (u when in_u), as make_law_approx builds it: the eight coarse
// parameters grown where the cubic through them misses the surface by more than fit.
std::vector<double> law_approx_params(law_spl_sur const &sur, int in_u, double fit);
subtype_object *restore_law_spl_sur();
// Called by the kernel's initialisation so that the registration is linked in.
void law_spl_sur_anchor();
