#pragma once
// offset_int_cur: a procedural curve offset from a base curve by a distance law d(t), in the
// direction of the in-plane perpendicular T x N turned about the tangent by the angle -w(t) of a
// twist law. Saved id "offsetintcur". offset_int_interp fits its approximation, and
// zk_point_on_offset evaluates the offset point with its first two derivatives for both.

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "outside/nurbkit/curve_interp.h"

class curve;
class intcurve;
class law;

class offset_int_cur : public int_cur {
    intcurve *base_;     // owned; null only while empty
    unit_vector normal_;
    interval range_;
    law *dist_;          // one use each; null only while empty
    law *twist_;

    friend subtype_object *restore_offset_int_cur();
    offset_int_cur();

public:
    // Takes approx; the base is held as an intcurve copy (made from the curve when it is none);
    // a use of each law is added.
    offset_int_cur(curve const &base, interval const &range, bs3_curve approx, double fit, unit_vector const &normal,
                   law *dist, law *twist);
    // As above with normal as the plane's normal; the held base is moved by (d(0) (dir . N)) N.
    offset_int_cur(curve const &base, interval const &range, bs3_curve approx, double fit, unit_vector const &dir,
                   unit_vector const &normal, law *dist, law *twist);
    offset_int_cur(offset_int_cur const &other);
    ~offset_int_cur() override;

    curve const *base() const;
    unit_vector const &normal() const { return normal_; }
    interval const &range() const { return range_; }
    law *dist_law() const { return dist_; }
    law *twist_law() const { return twist_; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    // The normal, the range and the laws are not compared.
    int operator==(subtype_object const &other) const override;
    void save() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    law *law_form() const override;
    // Both laws are composed with the parameter map, so the curve keeps its shape.
    void reparam(double a, double b) override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    void append(int_cur &other) override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    vector point_curvature(position const &P, parameter const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    // With approx_ok the approximation answers and no law is evaluated.
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const override;
    position eval_position(double t, int approx_ok = 0) const override;
    vector eval_deriv(double t, int approx_ok = 0) const override;
    // Zero where the first derivative vanishes.
    vector eval_curvature(double t, int approx_ok = 0) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;

    void restore_data();

private:
    void debug_own(char const *leader, int brief, FILE *fp) const;
};

subtype_object *restore_offset_int_cur();
// Called by the kernel's initialisation so that the registrations above are linked in.
void offset_int_cur_anchor();

// The offset point at t and, for each given output, its first and second derivatives. Where
// the base curve stands still (|B'| below resnor) the offset direction keeps only its part
// along N and every value stays finite. The range is not used.
void zk_point_on_offset(curve const &base, interval const &range, unit_vector N, double t, position &P,
                        vector &P1, vector &P2, law *dist, law *twist);

class offset_int_interp : public curve_interp {
    intcurve *base_;  // owned
    unit_vector normal_;
    interval range_;
    law *dist_;
    law *twist_;

public:
    // The arrays stay the caller's; uses of both laws are added.
    offset_int_interp(curve const &base, interval const &range, unit_vector const &normal, int n, position *points,
                      vector *directions, double *params, double fit, law *dist, law *twist);
    ~offset_int_interp() override;
    offset_int_interp(offset_int_interp const &) = delete;
    offset_int_interp &operator=(offset_int_interp const &) = delete;
    void true_point(double tol, point_data &pt) const override;
    // Periodic when the fit closes on a periodic base.
    int_cur *make_int_cur() override;
};
