#pragma once
// compcurv: the curve kind of composite mesh curves (type 40, saved "compcurv"). It holds a
// use of a com_cur and a reversed flag: its parameter s is the definition's t, or -t when
// reversed. Beyond the ends of the definition eval extends along the end tangents. Saved only
// inside the record of its entity, with the entity list in hand.

#include "kernel/kerngeom/curve/curve.h"

class com_cur;
class ENTITY;
class ENTITY_LIST;

class compcurv : public curve {
    com_cur *cur_;  // one use
    int rev_;

    double to_def(double s) const { return rev_ ? -s : s; }
    evaluate_curve_side mapped(evaluate_curve_side side) const;

public:
    compcurv();
    // Takes a use of c; null gives an undefined curve.
    explicit compcurv(com_cur *c);
    compcurv(compcurv const &other);
    compcurv &operator=(compcurv const &other);
    ~compcurv() override;

    com_cur *get_com_cur() const { return cur_; }
    // Replaces a shared definition by a private copy.
    void make_single_ref();
    // Holds c (one use) in place of the definition, keeping the reversal and subset range.
    void set_com_cur(com_cur *c);
    int reversed() const { return rev_; }
    compcurv operator-() const;
    // Moves every holder of the shared definition.
    void hard_transform(transf const &t);
    void set_neighborhood(evaluate_curve_side side);
    void fix_pointers(ENTITY **array);

    curve *make_copy() const override;
    bool operator==(curve const &other) const override;
    curve &operator*=(transf const &t) override;
    curve &negate() override;
    int undef() const override;
    curve *split(double s, position const &pos = NULL_REF) override;
    box bound(box const &region, transf const &t = NULL_REF) const override;
    box bound(interval const &range, transf const &t = NULL_REF) const override;
    box bound(position const &p0, position const &p1, transf const &t = NULL_REF) const override;
    curve_tancone tangent_cone(interval const &range, int approx = 0, transf const &t = NULL_REF) const override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curvature,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    void eval(double s, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int repeat = 0,
              int approx_ok = 0) const override;
    position eval_position(double s, int repeat = 0, int approx_ok = 0) const override;
    vector eval_deriv(double s, int repeat = 0, int approx_ok = 0) const override;
    vector eval_curvature(double s, int repeat = 0, int approx_ok = 0) const override;
    double approx_error() const override;
    int evaluate(double s, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;
    int periodic() const override { return 0; }
    int closed() const override;
    double param_period() const override { return 0.0; }
    interval param_range(box const &region = NULL_REF) const override;
    double length(double s0, double s1) const override;
    double length_param(double s0, double len) const override;
    curve_extremum *find_extrema(unit_vector const &dir) const override;
    int test_point_tol(position const &P, double tol, parameter const &guess = NULL_REF,
                       parameter &param = NULL_REF) const override;
    curve_boundcyl enclosing_cylinder(interval const &range = NULL_REF) const override;
    int type() const override { return 40; }
    // In one static buffer that the next call overwrites.
    char const *type_name() const override;
    // Raises CANT_WRITE_MESH: the definition needs the entity list of the save.
    void save() const override;
    void debug(char const *leader, FILE *fp = debug_file_ptr) const override;

    virtual void lose();
    // CANT_WRITE_MESH below version 200, nothing written.
    virtual void save(ENTITY_LIST &list) const;
    void restore_data();
};

compcurv operator*(compcurv const &c, transf const &t);

curve *restore_compcurv();

// Set while a curve read by restore_curve is to be fixed at once (no entity to do it).
extern int compcurv_fix_on_restore;
