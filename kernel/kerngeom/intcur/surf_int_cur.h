#pragma once
// surf_int_cur: a curve lying on one surface, held as its approximation, fit tolerance, the
// surface and its parameter-space curve in the first or the second slot. Saved id "surfcur".
// Until its exact evaluation joins, points come from the approximation. Without a given safe
// range it sets its own.

#include "kernel/kerngeom/intcur/int_cur.h"

class surf_int_cur : public int_cur {
public:
    surf_int_cur();
    // first: 1 puts the surface and its curve in the first slot, 0 in the second.
    surf_int_cur(bs3_curve cur, double fitol, surface const &s, bs2_curve p, int first,
                 interval const &safe = NULL_REF);
    surf_int_cur(surf_int_cur const &other) = default;

    static int id();
    int type() const override;
    char const *type_name() const override;
    subtrans_object *copy() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    int evaluate(double t, position &P, vector **derivs = nullptr, int nd = 0,
                 evaluate_curve_side side = evaluate_curve_unknown) const override;

    // Bounded where the surface's normal vanishes at an end of a curve that is not periodic.
    void set_safe_range() override;
    // Reads the base data; files without safe ranges get one computed.
    void restore_data();
};

subtype_object *restore_surf_int_cur();
