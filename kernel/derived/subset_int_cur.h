#pragma once
// subset_int_cur: a curve over an interval that may reach beyond its own range. Inside the
// range it is the curve; beyond an end it runs on along the end tangent ("tangent") or as the
// mirror image of the curve near the end in the plane normal to the end tangent ("curvature",
// which keeps position, tangent direction and curvature continuous). The approximation is a
// fit of the curve extended the same way. Saved id "subsetintcur".
//
// zk_extend_curve gives a curve equal to a given one over a new interval, through a subset
// curve only where the curve cannot simply be limited.

#include "kernel/kerngeom/intcur/int_cur.h"
#include "kernel/kernutil/heap/enum_table.h"

class curve;

enum CURVE_EXTENSION_TYPE : int32_t { CURVE_EXTENSION_CURVATURE = 0, CURVE_EXTENSION_TANGENT = 1 };
// "curvature" 0, "tangent" 1.
extern enum_table const curve_extension_type_table;

class subset_int_cur : public int_cur {
    CURVE_EXTENSION_TYPE ext_type;
    curve *subset_curve;  // owned: the given curve limited to its original range

    friend subtype_object *restore_subset_int_cur();

    subset_int_cur();
    bs3_curve make_sub_approx(interval const &range) const;
    void debug_data(char const *leader, int brief, FILE *fp) const;

public:
    // c limited to orig, continued over range by ext.
    subset_int_cur(curve const &c, interval const &orig, interval const &range, CURVE_EXTENSION_TYPE const &ext);
    subset_int_cur(subset_int_cur const &other);
    subset_int_cur &operator=(subset_int_cur const &) = delete;
    ~subset_int_cur() override;

    CURVE_EXTENSION_TYPE extension_type() const { return ext_type; }
    curve const *extended_curve() const { return subset_curve; }

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    // Below 106 with "save_unknown_subtype_as_approx" on, the approximation alone.
    void save() const override;
    // From 103 the int_cur data, the extension type and the curve; below, the layout of an
    // exact curve, which older readers take.
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    // A curve that is no intcurve first becomes an exact one.
    void reparam(double a, double b) override;
    void split(double t, position const &pos, int_cur **const pieces) override;
    void append(int_cur &other) override;
    unit_vector point_direction(position const &P, parameter const &guess = NULL_REF) const override;
    void point_perp(position const &P, position &foot, unit_vector &tangent, vector &curv,
                    parameter const &guess = NULL_REF, parameter &param = NULL_REF) const override;
    double param(position const &P, parameter const &guess = NULL_REF) const override;
    // With approx_ok, the approximation alone.
    void eval(double t, position &P, vector &D1 = NULL_REF, vector &D2 = NULL_REF, int approx_ok = 0) const override;
    vector eval_curvature(double t, int approx_ok = 0) const override;

    // An extension type read below 200 that is neither 0 nor 1 raises RESTORE_NO_ENUM; a null
    // curve UNIMPLEMENTED_CURVE.
    void restore_data();
};

// A new curve equal to c over range (c over orig continued by ext beyond it). A range inside
// orig, or "curvature" on a curve that is no intcurve, gives c limited to range; an exact
// intcurve comes back as an exact intcurve on the extended B-spline.
curve *zk_extend_curve(curve const &c, interval const &orig, interval const &range, CURVE_EXTENSION_TYPE ext);

subtype_object *restore_subset_int_cur();
// Called by the kernel's initialisation so that the registration is linked in.
void subset_int_cur_anchor();
