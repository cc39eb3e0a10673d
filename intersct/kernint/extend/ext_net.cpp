#include "intersct/kernint/extend/ext_net.h"

#include "intersct/kernint/extend/extend.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spl_sur_common.h"
#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "outside/nurbkit/bs3_surface.h"

// The net's own data, reached through the friend hook of the kind.
class net_surface_extender {
    // The present range grown to the request in one direction; a side that the request leaves
    // unbounded keeps its bound and reports 1, a bounded side is reached (0).
    static interval grown(interval const &req, interval const &now, int &lo_status, int &hi_status) {
        double lo = now.start_pt(), hi = now.end_pt();
        lo_status = hi_status = 0;
        if (req.empty())
            return now;
        if (req.bounded_below())
            lo = req.start_pt() < lo ? req.start_pt() : lo;
        else
            lo_status = 1;
        if (req.bounded_above())
            hi = req.end_pt() > hi ? req.end_pt() : hi;
        else
            hi_status = 1;
        return interval(lo, hi);
    }

    static void add_curve_discontinuities(curve const *c, int order, discontinuity_info &into) {
        if (c == nullptr)
            return;
        int m = 0;
        double const *d = c->discontinuities(m, order);
        for (int k = 0; k < m && d != nullptr; ++k)
            into.add_discontinuity(d[k], order);
    }

public:
    static par_box extend(net_spl_sur &net, par_box const &request, extension_info &u_ext, extension_info &v_ext) {
        par_box const now = net.param_range();
        int ulo = 0, uhi = 0, vlo = 0, vhi = 0;
        interval u = grown(request.u_range(), now.u_range(), ulo, uhi);
        interval v = grown(request.v_range(), now.v_range(), vlo, vhi);
        if (net.sur_data != nullptr && net.periodic_u()) {
            u = bs3_surface_range_u(net.sur_data);
            ulo = uhi = 1;
        }
        if (net.sur_data != nullptr && net.periodic_v()) {
            v = bs3_surface_range_v(net.sur_data);
            vlo = vhi = 1;
        }
        // Every direction's statuses are written: callers read them whatever the direction.
        set_extension_statuses(u_ext, ulo, uhi);
        set_extension_statuses(v_ext, vlo, vhi);

        double fit = 0.0;
        bs3_surface made = make_net_approx(net, u, v, fit);
        net.set_sur(made);
        bs3_surface_reparam_u(u.start_pt(), u.end_pt(), net.sur_data);
        bs3_surface_reparam_v(v.start_pt(), v.end_pt(), net.sur_data);
        net.fitol_data = surface_tolerance(net, net.sur_data);
        mark_spl_periodic(net.sur_data, net.u_disc_info, net.v_disc_info);

        // The curves along u (the v curves) give the u discontinuities, those along v the v
        // ones; the interior crossing parameters are joins of order 2.
        for (int order = 1; order <= 3; ++order) {
            for (int j = 0; j < net.num_v_curves; ++j)
                add_curve_discontinuities(net.v_curve(j), order, net.u_disc_info);
            for (int i = 0; i < net.num_u_curves; ++i)
                add_curve_discontinuities(net.u_curve(i), order, net.v_disc_info);
        }
        for (int j = 1; j < net.num_v_curves - 1; ++j)
            net.v_disc_info.add_discontinuity(net.v_knots[j], 2);
        for (int i = 1; i < net.num_u_curves - 1; ++i)
            net.u_disc_info.add_discontinuity(net.u_knots[i], 2);
        net.curve_add_discontinuities();
        return par_box(u, v);
    }
};

namespace {
splsur_extend_calculator net_entry(net_spl_sur::id(), net_spl_sur_extender);
}  // namespace

void net_spl_sur_extend_anchor() {}

par_box net_spl_sur_extender(spl_sur &def, par_box const &request, int, extension_info &u_ext,
                             extension_info &v_ext) {
    net_spl_sur *net = dynamic_cast<net_spl_sur *>(&def);
    if (net == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return def.param_range();
    }
    return net_surface_extender::extend(*net, request, u_ext, v_ext);
}
