#pragma once
// pcur_int_cur: the picture in a surface's parameter plane of a curve lying on the surface,
// t -> (u(t), v(t), 0), so that curve machinery works on edges drawn in a face's parameters.
// Its approximation is the pcurve's own B-spline lifted into space; exact points invert the
// space curve's point onto the surface. A working object: it is never saved, transformed or
// reparametrised ("pcurcur" has no restore entry).

#include "kernel/kerngeom/intcur/int_cur.h"

class pcurve;

class pcur_int_cur : public int_cur {
    curve *defining_curve;  // owned copy of the space curve
    pcurve *param_curve;    // owned copy of its pcurve, sharing the definition

    pcur_int_cur();

public:
    // The space curve and its pcurve share their parameter.
    pcur_int_cur(curve const &cu, pcurve const &pc);
    pcur_int_cur(pcur_int_cur const &other);
    pcur_int_cur &operator=(pcur_int_cur const &) = delete;
    ~pcur_int_cur() override;

    curve const *space_curve() const { return defining_curve; }
    pcurve const *picture_of() const { return param_curve; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    // Raise UNIMPL_PCUR_CUR.
    void save_data() const override;
    void operator*=(transf const &t) override;
    void reparam(double a, double b) override;
    // Only by the period of a periodic pcurve; otherwise UNIMPL_PCUR_CUR.
    void shift(double d) override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;
    int accurate_derivs(interval const &range = NULL_REF) const override;

    // With a nested leader: the space curve, the pcurve and the approximation.
    void debug_data(char const *leader, int brief, FILE *fp) const;
};

// The rates (x, y) that best express D as x Su + y Sv.
void pcur_int_cur_rates(vector const &D, vector const &Su, vector const &Sv, double &x, double &y);
