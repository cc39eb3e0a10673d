#pragma once
// net_spl_sur: the surface through a net of two crossing families of curves. The u curves lie
// at fixed u (u curve i at u_knots[i]) and run in v; the v curves lie at fixed v and run in u.
// Inside each cell the surface is the Boolean sum of a cubic Hermite loft across the u curves
// and one across the v curves, minus the bicubic Hermite patch of the cell's four corner
// records. Curves are evaluated at normalised parameters in [0, 1] over their own ranges.
// Saved id "netsur".
//
// In every call the v count, curves and knots come before the u ones. The constructor takes
// over the corner array (corners[i][j]: u curve i crossing v curve j) only when it succeeds.

#include <stdio.h>

#include <vector>

#include "kernel/kerngeom/splsur/spl_sur.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/zk_husk/skin/net_basis.h"
#include "kernel/zk_husk/skin/net_corner.h"

class curve;
class net_spl_sur;

// The approximation of the net over the ranges, owned by the caller: equally spaced values (the
// curve counts + 4 in each direction) refined against the surface at resfit, then the grid.
// fit_error is resfit always.
bs3_surface make_net_approx(net_spl_sur const &sur, interval const &u_range, interval const &v_range,
                            double &fit_error);
// The measured distance of approx from the net.
double surface_tolerance(net_spl_sur const &sur, bs3_surface &approx);

class net_spl_sur : public spl_sur {
    friend bs3_surface make_net_approx(net_spl_sur const &, interval const &, interval const &, double &);
    friend subtype_object *restore_net_spl_sur();
    // The extender of crossings rebuilds nets over enlarged ranges through the members.
    friend class net_surface_extender;

protected:
    int num_u_curves;
    int num_v_curves;
    corner **corners;              // num_u_curves rows of num_v_curves records, or null
    ENTITY_LIST u_curves;          // owned curve copies; index i is u curve i
    ENTITY_LIST v_curves;
    std::vector<double> u_knots;   // num_u_curves values, increasing
    std::vector<double> v_knots;

    net_spl_sur();
    // Frees every curve, the knots and the corner array; the counts become 0.
    void release_data();
    // Copies the net data of other (not the spl_sur part) into this emptied net.
    void copy_net_data(net_spl_sur const &other);
    // split_u (in_u) or split_v at x.
    void split_in(int in_u, double x, spl_sur *pieces[2]);

    curve const *u_curve(int i) const { return reinterpret_cast<curve const *>(u_curves[i]); }
    curve const *v_curve(int j) const { return reinterpret_cast<curve const *>(v_curves[j]); }

    // The loft across the u curves (direction 1) or across the v curves (direction 0) in the
    // cell of the spans; p (NULL_REF allowed), first (d/du, d/dv) and second (uu, uv, vv)
    // written only when given.
    virtual void eval_loft(int v_span, int u_span, int direction, par_pos const &uv, bernstien_basis &v_basis,
                           bernstien_basis &u_basis, vector &p, vector *first, vector *second) const;
    // The bicubic Hermite patch of the cell's four corners.
    virtual void eval_tensor(int v_span, int u_span, par_pos const &uv, bernstien_basis &v_basis,
                             bernstien_basis &u_basis, vector &p, vector *first, vector *second) const;
    // The cross-boundary vectors along the two curves that bound the cell in the loft's
    // direction (d/du along u curves i, i + 1 for direction 1, d/dv along v curves j, j + 1 for
    // direction 0), blended by basis, then their first and second derivatives when asked.
    void compute_cubic_blend_vectors(int first, int second, int direction, int v_span, int u_span,
                                     double const *vk, double const *uk, bernstien_basis const &basis,
                                     vector &c0, vector &c1, vector &c0_d, vector &c1_d, vector &c0_dd,
                                     vector &c1_dd) const;

    void debug_data(char const *leader, int brief, FILE *fp) const;

public:
    // Reads what save_data writes (the restore function's step).
    void restore_data();

    net_spl_sur(int num_v, int num_u, curve **v_curves, curve **u_curves, double *v_knots, double *u_knots,
                corner **corners);
    net_spl_sur(net_spl_sur const &other);
    net_spl_sur &operator=(net_spl_sur const &) = delete;
    ~net_spl_sur() override;

    int get_num_u_curves() const { return num_u_curves; }
    int get_num_v_curves() const { return num_v_curves; }
    curve const *get_u_curve(int i) const { return i >= 0 && i < u_curves.count() ? u_curve(i) : nullptr; }
    curve const *get_v_curve(int j) const { return j >= 0 && j < v_curves.count() ? v_curve(j) : nullptr; }
    double const *get_u_knots() const { return u_knots.empty() ? nullptr : u_knots.data(); }
    double const *get_v_knots() const { return v_knots.empty() ? nullptr : v_knots.data(); }
    corner const *const *get_corners() const { return corners; }

    // The irregularities of the intcurves into the discontinuities: v curves to u, then u
    // curves to v (called by the extender of crossings as by the constructor).
    void curve_add_discontinuities();
    // The net's u (along_u) or v at which v curve k (or u curve k) reaches the fraction x of its
    // range: the evaluation's map through the crossings, inverted.
    double curve_fraction_param(int along_u, int k, double x) const;

    static int id();
    int type() const override;
    char const *type_name() const override;
    int operator==(subtype_object const &other) const override;
    void save() const override;
    void save_data() const override;
    void debug(char const *leader, int brief, FILE *fp) const override;
    subtrans_object *copy() const override;
    void operator*=(transf const &t) override;
    void shift_u(double d) override;
    void shift_v(double d) override;
    void split_u(double u, spl_sur *pieces[2]) override;
    void split_v(double v, spl_sur *pieces[2]) override;
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override;
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override;
    curve *u_param_line(double v, spline const &owner) const override;
    curve *v_param_line(double u, spline const &owner) const override;
};

subtype_object *restore_net_spl_sur();
