// Relaxation onto the zero set, the boundary crossing of a step, and the extra seeds found in
// the regions of subdivision.

#include <math.h>

#include <memory>

#include "intersct/kernint/march/surf_func.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"

double flat_gradient_limit = 100 * resnor;

namespace {
// Shared by all surface functions; boundary_point_search refuses to nest further once it reaches
// 10.
constinit int boundary_search_depth = 0;

// Raised around a nested search; restored however the search ends.
struct depth_guard {
    depth_guard() { ++boundary_search_depth; }
    ~depth_guard() { --boundary_search_depth; }
    depth_guard(depth_guard const &) = delete;
    depth_guard &operator=(depth_guard const &) = delete;
};

// A surface without a finite parameter range, such as a plane, is measured by its bounded box
// instead.
double range_length(interval const &surf, interval const &bounded) {
    if (surf.finite() && surf.length() > 0)
        return surf.length();
    return bounded.length();
}
}  // namespace

int SFN_boundary_search_depth() { return boundary_search_depth; }

bool flat_gradient(FVAL_2V const &v) {
    return fabs(v.fu()) < flat_gradient_limit && fabs(v.fv()) < flat_gradient_limit;
}

bool svec_on_internal_boundary(BOUNDED_SURFACE *bsf, SVEC &sv) {
    for (int order = 1; order <= 2; ++order) {
        for (int i = 0, n = bsf->number_of_internal_u_boundaries(order); i < n; ++i)
            if (INTERNAL_BOUNDARY *b = bsf->internal_u_boundary(i, order))
                if (b->svec_on_boundary(sv, resabs) == BDY_SVEC_ON)
                    return true;
        for (int i = 0, n = bsf->number_of_internal_v_boundaries(order); i < n; ++i)
            if (INTERNAL_BOUNDARY *b = bsf->internal_v_boundary(i, order))
                if (b->svec_on_boundary(sv, resabs) == BDY_SVEC_ON)
                    return true;
    }
    return false;
}

// ---- relaxation

int SURF_FVAL::relax(position const &p, unit_vector const &n) {
    SURF_FUNC *f = sfn();
    f->evaluate(*this);
    BOUNDED_SURFACE *bs = base().bsf();
    double const ulen = range_length(bs->sf()->param_range_u(), bs->range().u_range());
    double const vlen = range_length(bs->sf()->param_range_v(), bs->range().v_range());
    // No step moves further than a tenth of the range, so a poor derivative cannot throw the point
    // across the surface.
    double const du_max = 0.1 * ulen, dv_max = 0.1 * vlen;
    bool const plane_given = !is_null_ref(n);

    unit_vector T = plane_given ? n : unit_vector();
    vector dTu, dTv;
    // The plane normal at the current point (when not given) and the error there.
    auto measure = [&](double &fv_, double &g, double &err) {
        if (!plane_given) {
            par_dir t = tangent();
            // With no plane given, T turns with the point and is renewed at each measurement;
            // where no tangent exists the relaxation gives up.
            if (tangents(T, dTu, dTv, f->map_norm_to_surf(par_vec(t.u, t.v))) != 1)
                return false;
        }
        fv_ = value();
        g = (p - P()) % T;
        err = fv_ * fv_ + g * g;
        return true;
    };

    double best = d3_large_value;
    double du = 0, dv = 0;
    par_pos prev = base().uv();
    for (int k = 0;; ++k) {
        double fval, g, err;
        if (!measure(fval, g, err))
            return 0;
        if (fval == 0 && g == 0)
            break;
        if (k > 0) {
            if (fabs(du) <= ulen * resnor && fabs(dv) <= vlen * resnor)
                break;
            if (k >= 100)
                break;
            if (err > best) {
                bool negligible = false;
                // The step made the error grow, so it is retried from prev at a reduced length.
                // The factor is below one half here: best 1 and err 3 give 0.25.
                for (int i = 0; i < 10 && err > best; ++i) {
                    double w = best / (err + best);
                    du *= w;
                    dv *= w;
                    overwrite_svec(prev + par_vec(du, dv));
                    if (!measure(fval, g, err))
                        return 0;
                    if (fabs(du) <= ulen * resnor && fabs(dv) <= vlen * resnor) {
                        negligible = true;
                        break;
                    }
                }
                if (err > best) {
                    overwrite_svec(prev);
                    break;
                }
                if (negligible)
                    break;
            }
        }
        best = err;
        double fu_ = sfu(), fv2 = sfv();
        double gu, gv;
        if (plane_given) {
            gu = -(base().Pu() % T);
            gv = -(base().Pv() % T);
        } else {
            vector w = p - P();
            // T varies with the point in this case, so the derivative of g has a second term from
            // the change of T.
            gu = w % dTu - base().Pu() % T;
            gv = w % dTv - base().Pv() % T;
        }
        double det = fu_ * gv - fv2 * gu;
        if (det == 0)
            break;
        // Cramer's rule with the division by det postponed. For fu = 2, fv = 0, gu = 0, gv = -1, f
        // = 4 and g = 3, det is -2, nu is 4 and nv is -6, so the step is (-2, 3) and both
        // equations vanish.
        double nu = fv2 * g - gv * fval, nv = fval * gu - g * fu_;
        // Comparing against the limits times det avoids dividing by a tiny determinant.
        if (fabs(nu) < fabs(det) * du_max && fabs(nv) < fabs(det) * dv_max) {
            du = nu / det;
            dv = nv / det;
        } else {
            double l = sqrt(nu * nu + nv * nv);
            if (l == 0)
                break;
            // An oversized step keeps its direction, and its length becomes the limit of the
            // parameter that exceeds its own by more, which leaves both components within bounds.
            // With both limits 0.5 and (nu, nv) = (3, 4), the step is (0.3, 0.4) for positive det.
            double len = fabs(nu) * dv_max > fabs(nv) * du_max ? du_max : dv_max;
            double sgn = det > 0 ? 1.0 : -1.0;
            du = sgn * nu / l * len;
            dv = sgn * nv / l * len;
        }
        prev = base().uv();
        overwrite_svec(prev + par_vec(du, dv));
    }
    double fval, g, err;
    // The exits for a negligible step and for 100 rounds come before the error comparison, so the
    // last step may have been a worse one. prev is where best was measured.
    if (measure(fval, g, err) && err > best && best < d3_large_value)
        overwrite_svec(prev);
    // Success depends on the function value alone; the remaining distance from the plane is not
    // tested.
    return zero() ? 1 : 0;
}

// ---- the boundary crossing of a step

FVAL_2V &SURF_FUNC::boundary_point(FVAL_2V &inside, FVAL_2V &outside) { return boundary_point_search(inside, outside); }

FVAL_2V &SURF_FUNC::boundary_point_search(FVAL_2V &in_, FVAL_2V &out_) {
    SURF_FVAL &in = static_cast<SURF_FVAL &>(in_);
    SURF_FVAL &out = static_cast<SURF_FVAL &>(out_);
    BOUNDED_SURFACE *bs = out.base().bsf();
    BOUNDARY *B = nullptr;
    double dB = -1;
    par_pos const uo = out.base().uv(), ui = in.base().uv();
    // Picks the boundary that the outside point violates most; d is made positive on the side away
    // from the surface.
    for (int i = 0, n = bs->number_of_geometric_boundaries(); i < n; ++i) {
        BOUNDARY *b = bs->geometric_boundary(i);
        double d = b->distance(uo);
        if (!b->sf_on_left())
            d = -d;
        if (d > dB) {
            dB = d;
            B = b;
        }
    }
    if (!B)
        return NULL_REF;
    double di = B->distance(ui);
    // di is positive inside, the reverse of dB, so s is the linear estimate of the crossing: 3
    // inside and 1 outside give 0.75 of the way outwards. Equal and opposite distances would
    // divide by zero and take the middle.
    if (B->sf_on_left())
        di = -di;
    double s = di + dB != 0 ? di / (di + dB) : 0.5;
    // Points from outside to inside, so the sides chosen for v are those facing the inside point.
    vector h = in.P() - out.P();
    SURF_FVAL &v = surf_fval();
    v.overwrite_svec(interpolate(s, ui, uo), h);

    // Newton (secant where the derivative fails) along the boundary line, in r.
    interval const rr = B->r_range();
    double const rlen = rr.length();
    double const dr_max = 0.1 * rlen;
    par_pos rs = B->uv_to_rs(v.base().uv());
    double r = rs.u;
    double best_r = r, best_f = d3_large_value;
    for (int it = 0; it < 100; ++it) {
        // Holding the second coordinate at 0 keeps the iterate on the boundary line, leaving r as
        // the only unknown.
        v.overwrite_svec(B->rs_to_uv(par_pos(r, 0.0)), h);
        double fx = v.value();
        if (fx == null)
            break;
        if (fabs(fx) < fabs(best_f)) {
            best_f = fx;
            best_r = r;
        }
        if (fx == 0)
            break;
        double fr = 0, fs = 0;
        if (v.sfu() == null || v.sfv() == null)
            break;
        B->duv_to_drs(v.sfu(), v.sfv(), fr, fs);
        if (fr == 0)
            break;
        double dr = -fx / fr;
        if (fabs(dr) > dr_max)
            dr = dr > 0 ? dr_max : -dr_max;
        // Once the step is negligible, the search settles on the r with the smallest value met,
        // which need not be the last one.
        if (!(fabs(dr) > rlen * resnor)) {
            r = best_r;
            v.overwrite_svec(B->rs_to_uv(par_pos(r, 0.0)), h);
            break;
        }
        r += dr;
    }
    if (!v.zero())
        return NULL_REF;
    // The zero is on the line of B but beyond another boundary, as can happen near a corner. The
    // search restarts with this point as the outside one, so that the other boundary is chosen.
    if (out_of_bounds(v, null)) {
        if (boundary_search_depth >= 10)
            return NULL_REF;
        depth_guard guard;
        // v is the function's single working value, which the nested search overwrites, so its
        // outside point must be a copy.
        std::unique_ptr<FVAL_2V> at(v.copy());
        FVAL_2V *res = &boundary_point(in, *at);
        if (is_null_ref(*res))
            return NULL_REF;
        return *res;
    }
    return v;
}

// ---- extra seeds from the regions

int SURF_FUNC::extra_help_points() {
    // Returns as soon as one seed is added. Regions already ticked are passed over, so a later
    // call carries on with the rest; 0 means that none gave a seed.
    for (REGION *R = regions(); R; R = R->next()) {
        if (R->visited())
            continue;
        R->tick();
        par_box const sb = R->pbox();
        SURF_FVAL &v = surf_fval();
        v.overwrite_svec(map_norm_to_surf(par_box_midpoint(sb)));
        FVAL_2V &np = nearpoint(v, sb);
        if (is_null_ref(np))
            continue;
        SURF_FVAL &z = static_cast<SURF_FVAL &>(np);
        // Counts regions whose near point is a degenerate, flat zero. One other near point with
        // both Pu and Pv non-zero sets the count to -1, which stops the counting here; a singular
        // base point leaves it unchanged.
        if (coincident_region_count >= 0) {
            if (z.degenerate() && z.zero() && flat_gradient(z))
                ++coincident_region_count;
            else if (!VEC_zero(z.base().Pu(), resabs) && !VEC_zero(z.base().Pv(), resabs))
                coincident_region_count = -1;
        }
        if ((flat_gradient(z) && z.degenerate()) || !internal(z, null) ||
            svec_on_internal_boundary(base_surface, z.base()))
            continue;
        REGION *use = R;
        // The near point may have left R. The region it landed in is then used and ticked, or the
        // point is dropped if that region was already visited.
        if (!R->in_region(z)) {
            set_current_region(z);
            use = current_region();
            if (use) {
                if (use->visited())
                    continue;
                use->tick();
            }
        }
        bool known = false;
        for (HELP_POINT *h = isolated_points(); h && !known; h = h->next())
            known = help_point_and_terminator_equal(z, *h->fval());
        if (known)
            continue;
        if (use) {
            set_fast_relaxation();
            // The turning point search may overwrite the working value, so the near point is saved
            // and put back when the search finds nothing.
            FVAL_2V *keep = z.copy();
            par_box b = use->pbox();
            // The box is extended to contain the starting point.
            b |= par_box(z.uv());
            FVAL_2V &tp = turning_point(z, b);
            set_robust_relaxation();
            // A turning point that is found replaces the near point as the seed, so the region is
            // finished even when nothing new was added.
            if (!is_null_ref(tp) && tp.zero()) {
                delete keep;
                if (internal(tp, null)) {
                    if (tp.isolated()) {
                        add_isolated_point(tp, null);
                    } else {
                        int made = 0;
                        add_terminator(tp, null, made, 0, nullptr);
                        if (made)
                            return 1;
                    }
                }
                continue;
            }
            surf_fval() = *keep;
            delete keep;
        }
        SURF_FVAL &c = surf_fval();
        if (BOUNDARY *bd = c.base().boundary(); bd && bd->degenerate()) {
            double len = bd->u_boundary() ? base_surface->range().u_range().length()
                                          : base_surface->range().v_range().length();
            // Points this near a degenerate boundary are not taken as seeds. For a range of length
            // 2 the bound is 0.001, or 0.1 when svec_type is 4.
            double bound = 0.0005 * len;
            if (static_cast<DEGENERATE_BOUNDARY *>(bd)->svec_type() == 4)
                bound *= 100;
            if (fabs(bd->distance(c.base().uv())) < bound)
                continue;
        }
        if (c.base().regular() && add_help_point(c, null))
            return 1;
    }
    return 0;
}
