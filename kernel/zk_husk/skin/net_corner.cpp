/*
 * Builds the grid of corner records where the curves of a net cross, held as corners[i][j] with i
 * below num_u and j below num_v. The parameters t_par and s_par must be in the corners before the
 * geometry is computed, because the curves are evaluated there. Parameter slopes need only those
 * parameters and the knots, while the twists also need the positions and first derivatives. Counts
 * and knots are checked on entry, since the later steps divide by knot differences.
 */
#include "kernel/zk_husk/skin/net_corner.h"

#include <math.h>

#include <vector>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/net_errmod.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kernutil/spline/nurbkit_bridge.h"

corner::corner()
    : t_par_(0.0), s_par_(0.0), dt_par_(0.0), ds_par_(0.0), pos_(0.0, 0.0, 0.0), dv_(0.0, 0.0, 0.0),
      ddv_(0.0, 0.0, 0.0), dddv_(0.0, 0.0, 0.0), du_(0.0, 0.0, 0.0), ddu_(0.0, 0.0, 0.0), dddu_(0.0, 0.0, 0.0),
      twist_(0.0, 0.0, 0.0) {}

// Leaves the parameters, their slopes and the twist alone, so filling in the geometry does not
// disturb the parameters it was evaluated at.
void corner::set_geometry(position const &pos, vector const &dv, vector const &ddv, vector const &dddv,
                          vector const &du, vector const &ddu, vector const &dddu) {
    pos_ = pos;
    dv_ = dv;
    ddv_ = ddv;
    dddv_ = dddv;
    du_ = du;
    ddu_ = ddu;
    dddu_ = dddu;
}

void corner::debug(char const *leader, int, FILE *fp) const {
    if (fp == nullptr)
        return;
    // A null leader must not reach the %s conversions below.
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "\n%st_par value is:  %f", leader, t_par_);
    obri_fprintf(fp, "\n%ss_par value is:  %f", leader, s_par_);
    obri_fprintf(fp, "\n%sdt_par value is:  %f", leader, dt_par_);
    obri_fprintf(fp, "\n%sds_par value is:  %f", leader, ds_par_);
    obri_fprintf(fp, "\n%spos value is:", leader);
    pos_.debug(fp);
    struct named {
        char const *name;
        vector const &v;
    } const vs[] = {{"dv", dv_}, {"ddv", ddv_}, {"dddv", dddv_}, {"du", du_},
                    {"ddu", ddu_}, {"dddu", dddu_}, {"twist", twist_}};
    for (named const &n : vs) {
        obri_fprintf(fp, "\n%s%s value is:", leader, n.name);
        n.v.debug(fp);
    }
}

void zk_check_net_counts(int num_v, int num_u) {
    if (num_v < 2 || num_u < 2)
        sys_error(BAD_UV_VALUE_NET);
}

void zk_check_net_knots(int n, double const *knots) {
    if (n < 2 || knots == nullptr)
        sys_error(BAD_UV_VALUE_NET);
    // Written as a negation so that equal knots and a NaN are refused as well as descending ones.
    for (int i = 1; i < n; ++i)
        if (!(knots[i] > knots[i - 1]))
            sys_error(outside_nurbkit_errmod.message_code(2));
}

// Returns num_u rows of num_v default corners, which the caller releases through
// zk_delete_corner_data with the same num_u.
corner **zk_create_corner_data(int num_v, int num_u) {
    zk_check_net_counts(num_v, num_u);
    corner **volatile rows = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        rows = new corner *[num_u]();
        // The row pointers start as null, so if a row fails to allocate, the cleanup meets only
        // finished rows and nulls, and delete[] accepts both.
        for (int i = 0; i < num_u; ++i)
            rows[i] = new corner[num_v];
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            zk_delete_corner_data(rows, num_u);
            rows = nullptr;
        }
    EXCEPTION_END
    return rows;
}

void zk_delete_corner_data(corner **corners, int num_u) {
    if (corners == nullptr)
        return;
    for (int i = 0; i < num_u; ++i)
        delete[] corners[i];
    delete[] corners;
}

// Evaluates the curve at fraction x of its range and gives derivatives with respect to x. On a
// range from 2 to 6, x = 0.25 means parameter 3, and the first, second and third derivatives are
// multiplied by 4, 16 and 64. A null reference marks a result the caller does not want.
void remap_and_eval(curve const *c, double x, position &p, vector &d1, vector &d2, vector &d3) {
    interval const r = c->param_range();
    double const L = r.length();
    bool const w1 = !is_null_ref(d1), w2 = !is_null_ref(d2), w3 = !is_null_ref(d3);
    // The curve is asked for derivatives up to the highest wanted; lower unwanted ones land in
    // scratch.
    int const nd = w3 ? 3 : w2 ? 2 : w1 ? 1 : 0;
    vector s1(0.0, 0.0, 0.0), s2(0.0, 0.0, 0.0), s3(0.0, 0.0, 0.0);
    vector *derivs[3] = {w1 ? &d1 : &s1, w2 ? &d2 : &s2, w3 ? &d3 : &s3};
    // Wanted results are zeroed first, so one that the evaluation leaves unwritten reads as zero.
    if (w1)
        d1 = vector(0.0, 0.0, 0.0);
    if (w2)
        d2 = vector(0.0, 0.0, 0.0);
    if (w3)
        d3 = vector(0.0, 0.0, 0.0);
    position q;
    c->evaluate(r.start_pt() + x * L, is_null_ref(p) ? q : p, nd > 0 ? derivs : nullptr, nd, evaluate_curve_unknown);
    // By the chain rule each order of derivative brings one more factor L.
    if (w1)
        d1 *= L;
    if (w2)
        d2 *= L * L;
    if (w3)
        d3 *= L * L * L;
}

void zk_create_corner_data_helper(corner **corners, int j, int i, curve const *v_curve, curve const *u_curve,
                                  double t, double s) {
    position Pv, Pu;
    vector Dv1, Dv2, Dv3, Du1, Du2, Du3;
    remap_and_eval(v_curve, t, Pv, Dv1, Dv2, Dv3);
    remap_and_eval(u_curve, s, Pu, Du1, Du2, Du3);
    // The two curves need not meet exactly, so the corner lies halfway between their points.
    position const mid = Pv + 0.5 * (Pu - Pv);
    // The curve of row i passes through the corners of that row as j changes, so the u curve's
    // derivatives are stored as dv and the v curve's as du.
    corners[i][j].set_geometry(mid, Du1, Du2, Du3, Dv1, Dv2, Dv3);
}

// Each corner's own t_par is used on curve v_curves[j] and its s_par on u_curves[i], both as
// fractions of the curve's range.
void zk_create_corner_data(corner **corners, int num_v, int num_u, curve **v_curves, curve **u_curves) {
    zk_check_net_counts(num_v, num_u);
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j)
            zk_create_corner_data_helper(corners, j, i, v_curves[j], u_curves[i], corners[i][j].t_par(),
                                         corners[i][j].s_par());
}

void zk_create_corner_data(corner **corners, int num_v, int num_u, ENTITY_LIST *v_curves, ENTITY_LIST *u_curves) {
    zk_check_net_counts(num_v, num_u);
    // Longer lists are accepted and their extra entries ignored; a shorter one would be indexed
    // past its end.
    if (v_curves->count() < num_v || u_curves->count() < num_u)
        sys_error(BAD_UV_VALUE_NET);
    // The lists carry curve pointers in entity slots, hence the casts; the callers must have put
    // curves there.
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j)
            zk_create_corner_data_helper(corners, j, i, reinterpret_cast<curve const *>((*v_curves)[j]),
                                         reinterpret_cast<curve const *>((*u_curves)[i]), corners[i][j].t_par(),
                                         corners[i][j].s_par());
}

namespace {

// The slope dy/dx at each of the n points (x[k], y[k]) of the graph interpolating them; a
// derivative with no x component (below resnor) gives slope 0.
void graph_slopes(int n, double const *x, double const *y, double *slope) {
    // The pointers are volatile because they change inside the trap and are read again in its
    // cleanup, which runs on success too and may find either of them null.
    EXCEPTION_BEGIN
        position *volatile pts = nullptr;
        intcurve *volatile graph = nullptr;
    EXCEPTION_TRY
        pts = new position[n];
        for (int k = 0; k < n; ++k)
            pts[k] = position(x[k], y[k], 0.0);
        double achieved = 0.0;
        bs3_curve bs = bs3_curve_interp(n, pts, NULL_REF, NULL_REF, 0.0, achieved);
        if (bs == nullptr)
            sys_error(outside_nurbkit_errmod.message_code(2));
        graph = new intcurve(bs, 0.0);
        for (int k = 0; k < n; ++k) {
            // The graph's own parameter need not equal x, so each point is first located on the
            // curve and the slope taken as a quotient: a derivative of (2, 1, 0) gives 0.5.
            double const t = graph->param(pts[k]);
            vector const d = graph->eval_deriv(t);
            slope[k] = fabs(d.x()) < resnor ? 0.0 : d.y() / d.x();
        }
    EXCEPTION_CATCH(true)
        delete graph;
        delete[] pts;
    EXCEPTION_END
}

}  // namespace

void zk_calculate_surface_parameter_derivatives(corner **corners, int num_v, int num_u, double const *v_knots,
                                                double const *u_knots) {
    zk_check_net_counts(num_v, num_u);
    zk_check_net_knots(num_v, v_knots);
    zk_check_net_knots(num_u, u_knots);
    std::vector<double> y, slope;
    // One pair of buffers serves both passes, so it is sized for the longer direction.
    y.resize(num_v > num_u ? num_v : num_u);
    slope.resize(y.size());
    // Along a row the v knots are the abscissae and s_par the ordinates, which gives the rate of s
    // per unit of v knot.
    for (int i = 0; i < num_u; ++i) {
        for (int j = 0; j < num_v; ++j)
            y[j] = corners[i][j].s_par();
        graph_slopes(num_v, v_knots, y.data(), slope.data());
        for (int j = 0; j < num_v; ++j)
            corners[i][j].set_ds_par(slope[j]);
    }
    // Down a column the same is done for t_par over the u knots.
    for (int j = 0; j < num_v; ++j) {
        for (int i = 0; i < num_u; ++i)
            y[i] = corners[i][j].t_par();
        graph_slopes(num_u, u_knots, y.data(), slope.data());
        for (int i = 0; i < num_u; ++i)
            corners[i][j].set_dt_par(slope[i]);
    }
}

// Estimates the mixed derivative from neighbouring corners: the change of dv across u, plus the
// change of du across v, minus the mixed difference of the positions. For a coordinate equal to u
// * v with knots 0, 1, 2 both ways, the middle corner gets 2/2 + 2/2 - 4/4 = 1, which is exact.
void zk_calculate_twist_vectors(corner **corners, int num_v, int num_u, double const *v_knots,
                                double const *u_knots) {
    zk_check_net_counts(num_v, num_u);
    zk_check_net_knots(num_v, v_knots);
    zk_check_net_knots(num_u, u_knots);
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j) {
            // At the border the missing neighbour is replaced by the corner itself, making the
            // difference one-sided. With at least two knots each way, the spans Du and Dv stay
            // positive.
            int const ip = i + 1 < num_u ? i + 1 : num_u - 1, im = i > 0 ? i - 1 : 0;
            int const jp = j + 1 < num_v ? j + 1 : num_v - 1, jm = j > 0 ? j - 1 : 0;
            vector Vm = corners[im][j].dv(), Vp = corners[ip][j].dv();
            vector Um = corners[i][jm].du(), Up = corners[i][jp].du();
            // A curve whose parameter falls as the index grows runs against the grid, so its
            // derivative is turned round before differencing. Each of the four vectors is tested
            // on its own curve, because neighbouring curves may run opposite ways.
            if (corners[im][jm].t_par() > corners[ip][jm].t_par())
                Um = -Um;
            if (corners[im][jp].t_par() > corners[ip][jp].t_par())
                Up = -Up;
            if (corners[im][jm].s_par() > corners[im][jp].s_par())
                Vm = -Vm;
            if (corners[ip][jm].s_par() > corners[ip][jp].s_par())
                Vp = -Vp;
            double const Du = u_knots[ip] - u_knots[im], Dv = v_knots[jp] - v_knots[jm];
            vector const mixed = (corners[ip][jp].pos() - corners[im][jp].pos()) -
                                 (corners[ip][jm].pos() - corners[im][jm].pos());
            corners[i][j].set_twist((Vp - Vm) / Du + (Up - Um) / Dv - mixed / (Du * Dv));
        }
}
