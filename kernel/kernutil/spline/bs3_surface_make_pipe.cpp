#include "kernel/kernutil/spline/bs3_surface_make_pipe.h"

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// Owns a fitted curve, so that a raise inside a later fit frees it.
struct fitted {
    bs3_curve c = nullptr;
    double err = 0.0;
    fitted() = default;
    fitted(fitted const &) = delete;
    fitted &operator=(fitted const &) = delete;
    ~fitted() { bs3_curve_delete(c); }
};

// The samples of one curve's fit. The library bounds a pipe's grid by its curves' control points
// (2^21 grid nodes over their number, at least 9), so curves past 2^21 / 9 control points in all
// only cost more; each fit (two control points a sample) keeps to a quarter of that.
size_t const most_samples = ((size_t)1 << 21) / 9 / 8;

// The curve over the spine's range when its own holds it (the library pairs guide and spine
// parameters by proportion, so like ranges give it good starts), else over its own range;
// false when unbounded.
bool fit_curve(curve const &c, interval const &spine_range, double tol, fitted &out) {
    interval r = c.param_range();
    if (spine_range.finite() && spine_range.length() > 0.0 &&
        (!r.finite() || (r.start_pt() <= spine_range.start_pt() && spine_range.end_pt() <= r.end_pt())))
        r = spine_range;
    if (!r.finite() || !(r.length() > 0.0))
        return false;
    out.c = bs3_curve_make_cur(c, r.start_pt(), r.end_pt(), tol, out.err, most_samples);
    return out.c != nullptr;
}

}  // namespace

bs3_surface bs3_surface_make_pipe(double r, curve const &spine, curve const &guide, interval const &u_range,
                                  double tol, double &err) {
    fitted s, g;
    interval const none;
    if (!fit_curve(spine, none, tol, s) || !fit_curve(guide, spine.param_range(), tol, g))
        return nullptr;
    double got = 0.0;
    bs3_surface made = bs3_surface_make_pipe(r, s.c, g.c, u_range, tol, got);
    if (made != nullptr)
        err = got + (s.err > g.err ? s.err : g.err);
    return made;
}

bs3_surface bs3_surface_make_pipe_boundary(double r, curve const &spine, curve const &b1, curve const &b2,
                                           double tol, double &err, bs2_curve &pc1, bs2_curve &pc2) {
    fitted s, c1, c2;
    interval const whole = spine.param_range();
    if (!fit_curve(spine, interval(), tol, s) || !fit_curve(b1, whole, tol, c1) || !fit_curve(b2, whole, tol, c2))
        return nullptr;
    double got = 0.0;
    bs3_surface made = bs3_surface_make_pipe_boundary(r, s.c, c1.c, c2.c, tol, got, pc1, pc2);
    if (made != nullptr) {
        double worst = s.err;
        if (c1.err > worst)
            worst = c1.err;
        if (c2.err > worst)
            worst = c2.err;
        err = got + worst;
    }
    return made;
}
