#pragma once
// The crossing records of a net surface and the functions that make and fill their array. The
// lofting library calls them in this order: the empty array, then it stores each crossing's
// normalised curve parameters, then the positions and curve derivatives, the surface-parameter
// derivatives and the twists. In every call the v count, curves and knots come before the u ones.
//
// The array holds num_u row pointers, each row num_v records: corners[i][j] is u curve i crossing
// v curve j. The u curves run in v, so dv holds the u curve's derivatives and du the v curve's.
// Whoever holds the array frees it with zk_delete_corner_data.

#include <stdio.h>

#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

class curve;
class ENTITY_LIST;

class corner {
  public:
    corner();

    double t_par() const { return t_par_; }
    double s_par() const { return s_par_; }
    double dt_par() const { return dt_par_; }
    double ds_par() const { return ds_par_; }
    void set_t_par(double v) { t_par_ = v; }
    void set_s_par(double v) { s_par_ = v; }
    void set_dt_par(double v) { dt_par_ = v; }
    void set_ds_par(double v) { ds_par_ = v; }

    vector pos() const { return pos_ - position(0.0, 0.0, 0.0); }
    vector du() const { return du_; }
    vector dv() const { return dv_; }
    vector ddu() const { return ddu_; }
    vector ddv() const { return ddv_; }
    vector dddu() const { return dddu_; }
    vector dddv() const { return dddv_; }
    vector twist() const { return twist_; }
    void set_twist(vector const &t) { twist_ = t; }
    void set_geometry(position const &pos, vector const &dv, vector const &ddv, vector const &dddv,
                      vector const &du, vector const &ddu, vector const &dddu);

    // The record's lines; brief changes nothing.
    void debug(char const *leader, int brief, FILE *fp) const;

  private:
    double t_par_;   // crossing on the v curve, normalised
    double s_par_;   // crossing on the u curve, normalised
    double dt_par_;  // d t_par / du along the v curve
    double ds_par_;  // d s_par / dv along the u curve
    position pos_;
    vector dv_, ddv_, dddv_;
    vector du_, ddu_, dddu_;
    vector twist_;
};

// Raises BAD_UV_VALUE_NET for fewer than two curves in a direction: a single curve leaves no span.
void zk_check_net_counts(int num_v, int num_u);
// Raises BS_BAD_KNOTS for knots that do not strictly increase.
void zk_check_net_knots(int n, double const *knots);

// A new array of num_u rows of num_v zero records.
corner **zk_create_corner_data(int num_v, int num_u);
// Frees every row, then the row array; null is allowed.
void zk_delete_corner_data(corner **corners, int num_u);

// Positions and curve derivatives of every record at its stored t_par and s_par.
void zk_create_corner_data(corner **corners, int num_v, int num_u, curve **v_curves, curve **u_curves);
void zk_create_corner_data(corner **corners, int num_v, int num_u, ENTITY_LIST *v_curves, ENTITY_LIST *u_curves);
void zk_create_corner_data_helper(corner **corners, int j, int i, curve const *v_curve, curve const *u_curve,
                                  double t, double s);

// dt_par and ds_par: slopes of graphs interpolating the corner parameters over the knots.
void zk_calculate_surface_parameter_derivatives(corner **corners, int num_v, int num_u, double const *v_knots,
                                                double const *u_knots);
// The twist of every record from its neighbours (clamped to the net).
void zk_calculate_twist_vectors(corner **corners, int num_v, int num_u, double const *v_knots,
                                double const *u_knots);

// c at the fraction x of its range; derivatives in x, written only when not NULL_REF. The curve
// is asked for derivatives up to the highest one wanted, none when none is.
void remap_and_eval(curve const *c, double x, position &p, vector &d1, vector &d2, vector &d3);
