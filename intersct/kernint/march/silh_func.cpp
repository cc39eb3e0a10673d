#include "intersct/kernint/march/silh_func.h"

#include <math.h>

#include "intersct/kernint/march/surf_fval.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/bounded/svec.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/silh_int_cur.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

option_header silhouette_curves("silhouette_curves", 1);

// A vertex blend with a degenerate side needs a far looser zero.
bool irregular_vertex_blend(BOUNDED_SURFACE *bsf) {
    return bsf && bsf->sf() && SUR_is_vertex_blend(*bsf->sf()) && !bsf->regular();
}

// The unit normal and its derivatives to the second order. A surface whose third derivatives
// are not accurate (a skin or sweep evaluated procedurally) gives the normal's second
// derivatives by differences, without which no value of the silhouette function is usable.
int normal_derivs(SVEC &sv, unit_vector &N, vector *Nd) {
    int order = sv.normals(N, Nd, 2);
    if (order == 1 && sv.bsf() && sv.bsf()->accurate_derivs() < 3)
        order = sv.normals(N, Nd, 2, NULL_REF, 2);
    return order;
}

// Both bounds of the node's normal cone below the limit: no silhouette there. The upper
// bound is asked only when the lower one passes.
int cone_below(BISPAN &b, double limit) {
    if (!(b.cone_angle_lower() < limit))
        return 0;
    return b.cone_angle_upper() < limit ? 1 : 0;
}

// Hands over the parameter curves as the silhouette curve's definition requires: the
// definition keeps pc0, the caller gets a copy of it; pc1 stays the caller's.
void keep_copy(bs2_curve &pc0) {
    if (pc0)
        pc0 = bs2_curve_copy(pc0);
}

}  // namespace

option_header &silhouette_curves_option() { return silhouette_curves; }

// ---- parallel view

PARALLEL_SILH::PARALLEL_SILH(BOUNDED_SURFACE *bsf, unit_vector const &d, double s, box const &region, double fitol,
                             int completeness, int safe_area)
    : SURF_FUNC(bsf, region, fitol, 10 * resnor, completeness, safe_area), view_dir_(d), sin_taper_(s) {
    if (irregular_vertex_blend(bsf))
        set_epsilon(1000 * epsilon());
}

PARALLEL_SILH::PARALLEL_SILH() : SURF_FUNC(), view_dir_(z_axis), sin_taper_(0.0) {}
PARALLEL_SILH::~PARALLEL_SILH() {}

int PARALLEL_SILH::evaluate_surf_fval(SURF_FVAL &value) {
    unit_vector N;
    vector Nd[5];
    int order = normal_derivs(value.base(), N, Nd);
    value.set_to_null();
    vector const &d = view_dir_;
    double f = order >= 0 ? N % d - sin_taper_ : null;
    double fu = order >= 1 ? Nd[0] % d : null, fv = order >= 1 ? Nd[1] % d : null;
    double fuu = order >= 2 ? Nd[2] % d : null, fuv = order >= 2 ? Nd[3] % d : null;
    double fvv = order >= 2 ? Nd[4] % d : null;
    value.set_values(f, fu, fv, fuu, fuv, fvv, value.uv());
    return order >= 2 ? 1 : 0;
}

int PARALLEL_SILH::order_elevation() { return 1; }

int PARALLEL_SILH::no_root_in_bispan(BISPAN &b) {
    double alpha = VEC_acute_angle(b.cone_axis(), view_dir_);
    double limit = (HALF_PI - alpha) - sin_taper_ - resnor;
    return cone_below(b, limit);
}

intcurve *PARALLEL_SILH::make_nt_intcurve(bs3_curve bs3, double fitol, bs2_curve &pc0, bs2_curve &pc1,
                                          interval range) {
    if (!silhouette_curves.on())
        return SURF_FUNC::make_nt_intcurve(bs3, fitol, pc0, pc1, range);
    para_silh_int_cur *def = new para_silh_int_cur(view_dir_, sin_taper_, bs3, fitol, base_sf(), pc0, range);
    keep_copy(pc0);
    return new intcurve(def);
}

// ---- perspective view

PERSPECTIVE_SILH::PERSPECTIVE_SILH(BOUNDED_SURFACE *bsf, position const &eye, box const &region, double fitol,
                                   int completeness, int safe_area)
    : SURF_FUNC(bsf, region, fitol, resnor, completeness, safe_area), eye_(eye) {
    // The zero scales with the distance to the eye: the box's size when the eye is in it.
    double L = 10.0;
    bool bounded = region.x_range().finite() && region.y_range().finite() && region.z_range().finite();
    if (bounded) {
        double d = region >> eye ? (region.high() - region.low()).len() : (eye - region.mid()).len();
        if (d > L)
            L = d;
    }
    set_epsilon(resnor * L);
    if (irregular_vertex_blend(bsf))
        set_epsilon(1000 * epsilon());
}

PERSPECTIVE_SILH::PERSPECTIVE_SILH() : SURF_FUNC(), eye_(0, 0, 0) {}
PERSPECTIVE_SILH::~PERSPECTIVE_SILH() {}

int PERSPECTIVE_SILH::evaluate_surf_fval(SURF_FVAL &value) {
    SVEC &sv = value.base();
    unit_vector N;
    vector Nd[5];
    int order = normal_derivs(sv, N, Nd);
    value.set_to_null();
    double f = null, fu = null, fv = null, fuu = null, fuv = null, fvv = null;
    if (order >= 0) {
        vector w = eye_ - sv.P();
        f = N % w;
        if (order >= 1) {
            fu = Nd[0] % w;
            fv = Nd[1] % w;
        }
        if (order >= 2) {
            fuu = Nd[2] % w + N % sv.Puu();
            fuv = Nd[3] % w + N % sv.Puv();
            fvv = Nd[4] % w + N % sv.Pvv();
        }
    }
    value.set_values(f, fu, fv, fuu, fuv, fvv, value.uv());
    return order >= 2 ? 1 : 0;
}

int PERSPECTIVE_SILH::order_elevation() { return 1; }

int PERSPECTIVE_SILH::no_root_in_bispan(BISPAN &b) {
    box const &bx = b.bx();
    // The eye on the node's box counts as inside it: the corner distances below would vanish.
    if (bx >> eye_)
        return 0;
    unit_vector const &a = b.cone_axis();
    position lo = bx.low(), hi = bx.high();
    double m = 1.0;
    for (int k = 0; k < 8; ++k) {
        position c((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z());
        vector w = eye_ - c;
        double len = w.len();
        if (len < resabs)
            return 0;
        double x = fabs(w % a) / len;
        if (x < m)
            m = x;
    }
    double alpha = D3_acos(m);
    double limit = (HALF_PI - alpha) - resnor;
    return cone_below(b, limit);
}

intcurve *PERSPECTIVE_SILH::make_nt_intcurve(bs3_curve bs3, double fitol, bs2_curve &pc0, bs2_curve &pc1,
                                             interval range) {
    if (!silhouette_curves.on())
        return SURF_FUNC::make_nt_intcurve(bs3, fitol, pc0, pc1, range);
    persp_silh_int_cur *def = new persp_silh_int_cur(eye_, bs3, fitol, base_sf(), pc0, range);
    keep_copy(pc0);
    return new intcurve(def);
}
