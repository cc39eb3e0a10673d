#pragma once
// tube_spl_sur: the procedural definition of a tube, the surface at a constant distance
// from a spine curve. The maker supplies a B-spline approximation, whose v is taken as a guess
// on the spine and whose u runs around; positions and normals are corrected onto the true tube
// through the spine's perpendicular, the parameterisation and most derivatives are the
// approximation's. Saved id "tubesur".
//
// The radius is signed: a negative radius turns the normal towards the spine, positions use
// its size. Evaluation goes through eval, so at most two derivative levels.
//
// Where a point lies on the spine itself there is no direction from the spine, and the
// enquiries answer from the approximation.

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spl_sur.h"

class tube_spl_sur : public spl_sur {
protected:
    double rad_data;      // signed
    curve *spine_data;    // owned

    // The empty tube of restore and split: no radius, spine or approximation.
    tube_spl_sur();

    // The spine's foot of P (guess: the v of guess when given); false when there is no spine.
    bool spine_foot(position const &P, par_pos const &guess, position &F, unit_vector &T, vector &k,
                    double &t) const;
    // The curvatures at the tube's point of normal N over a spine point of unit tangent T and
    // curvature vector k: round the spine (1 / radius; 0 for no radius), then along it.
    void tube_curvatures(unit_vector const &N, unit_vector const &T, vector const &k, unit_vector &dir1, double &cur1,
                         unit_vector &dir2, double &cur2) const;

    void debug_data(char const *leader, int brief, FILE *fp) const;

public:
    // Copies the spine, takes the approximation.
    tube_spl_sur(double radius, curve const *spine, bs3_surface approx, double fitol);
    tube_spl_sur(tube_spl_sur const &other);
    // Copies the base, the radius and the spine (a copy of its own, never the other's).
    tube_spl_sur &operator=(tube_spl_sur const &other);
    ~tube_spl_sur() override;

    double radius() const { return rad_data; }
    curve const *spine() const { return spine_data; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    // From 103 the base's data, the radius and the spine; before, only the base's data, so
    // that a reader of those versions takes the record as an exact spline.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    // Raises SHEAR_TUBE for a shear before changing anything.
    void operator*=(transf const &t) override;
    void split_u(double t, spl_sur *pieces[2]) override;
    void split_v(double t, spl_sur *pieces[2]) override;
    unit_vector point_normal(position const &P, par_pos const &guess = NULL_REF) const override;
    void point_prin_curv(position const &P, unit_vector &dir1, double &cur1, unit_vector &dir2, double &cur2,
                         par_pos const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &normal, surf_princurv &curv,
                    par_pos const &guess = NULL_REF, par_pos &param = NULL_REF) const override;
    // The correction loop stops after 50 passes with the last (u, v).
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    par_vec param_unitvec(unit_vector const &dir, par_pos const &uv) const override;
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    unit_vector eval_normal(par_pos const &uv) const override;
    void eval_prin_curv(par_pos const &uv, unit_vector &dir1, double &cur1, unit_vector &dir2,
                        double &cur2) const override;
    double eval_cross(par_pos const &uv, unit_vector const &dir) const override;
    int test_point_tol(position const &P, double tol, par_pos const &guess = NULL_REF,
                       par_pos &param = NULL_REF) const override;

    void restore_data();
    friend subtype_object *restore_tube_spl_sur();
};

subtype_object *restore_tube_spl_sur();
