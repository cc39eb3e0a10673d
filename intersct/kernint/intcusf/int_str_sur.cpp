#include "intersct/kernint/intcusf/int_str_sur.h"

#include <math.h>

#include <typeinfo>

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/int_ell_sur.h"
#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

curve_surf_rel side(bool inside) { return inside ? cur_surf_inside : cur_surf_outside; }
curve_surf_rel touch(bool in) { return in ? cur_surf_in_tangent : cur_surf_out_tangent; }

// A record at P on the line, its parameter the line's.
curve_surf_int *record(curve_surf_int *next, straight const &s, position const &P, curve_surf_rel low,
                       curve_surf_rel high = cur_surf_unknown) {
    return new curve_surf_int(next, P, s.param(P), low, high);
}

void make_fuzzy(curve_surf_int *r, double w) {
    r->fuzzy = 1;
    r->low_param = r->param - w;
    r->high_param = r->param + w;
}

// Never a root of a negative number: tolerances make the arguments a little off at the edges.
double root(double x) { return x > 0.0 ? sqrt(x) : 0.0; }

curve_surf_int *line_plane(straight const &s, plane const &pl, curve_bounds &bounds, box const &region, bool own_cleanup);

// Through int_cur_sur, whose clean-up follows: with no bound on the plane that second clean-up
// gives the first one's list back unchanged (nothing to snap to a bound, no coincident
// stretch), so one is enough.
curve_surf_int *pla_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return line_plane(static_cast<straight const &>(c), static_cast<plane const &>(s), b, r, false);
}
curve_surf_int *con_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_str_con(static_cast<straight const &>(c), static_cast<cone const &>(s), b, r);
}
curve_surf_int *sph_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_str_sph(static_cast<straight const &>(c), static_cast<sphere const &>(s), b, r);
}
curve_surf_int *tor_entry(curve const &c, surface const &s, curve_bounds &b, box const &r) {
    return int_str_tor(static_cast<straight const &>(c), static_cast<torus const &>(s), b, r);
}

curve_surf_intersector const str_pla(1, 1, pla_entry);
curve_surf_intersector const str_con(1, 2, con_entry);
curve_surf_intersector const str_sph(1, 3, sph_entry);
curve_surf_intersector const str_tor(1, 4, tor_entry);

// The generator of the cone through its base point B, scaled by the sine, meets the line at
// B + f·g; the parameter of that point on the line, or false when the generator runs along
// the line or meets it beyond the apex.
// a_cs is the base's major axis length times the cosine.
[[gnu::always_inline]] inline bool carry_to_line(straight const &s, cone const &co, double a_cs, unit_vector const &e,
                                                 position const &B, position &X) {
    ellipse const &base = co.base;
    double const sn = co.sine_angle;
    vector const g = sn * (B - base.centre) + a_cs * base.normal;
    double const ge = g % e;
    if (fabs(ge) < resnor)
        return false;
    double const f = ((s.root_point - B) % e) / ge;
    if (f * sn < -1.0)
        return false;
    X = B + f * g;
    return true;
}

// s.param(X); for a straight line itself (`plain`, not a kind made from it) what its
// evaluator gives, with the same poll, without the call through the curve's table.
[[gnu::always_inline]] inline double line_param(straight const &s, bool plain, position const &X) {
    if (!plain)
        return s.param(X);
    curve_evaluator_poll();
    double const along = (X - s.root_point) % s.direction;
    return s.param_scale == 1.0 ? along : along / s.param_scale;
}

}  // namespace

void int_str_pla_anchor() {}
void int_str_con_anchor() {}
void int_str_sph_anchor() {}
void int_str_tor_anchor() {}

curve_surf_int *int_str_pla(straight const &s, plane const &pl, curve_bounds &bounds, box const &region) {
    return line_plane(s, pl, bounds, region, true);
}

namespace {
curve_surf_int *line_plane(straight const &s, plane const &pl, curve_bounds &bounds, box const &region, bool own_cleanup) {
    fill_in_rels(bounds, region, pl);
    bool const on = bounds.start_kind == bound_on || bounds.end_kind == bound_on;
    unit_vector const &d = s.direction, &n = pl.normal;
    double const delta = d % n;
    // The parallel test's tolerance is resabs over the size of the bounds or the box where that
    // is above 1, else resnor: never above the larger of the two, so a line plainly across the
    // plane needs no size.
    auto tolerance = [&] {
        double L = 0.0;
        if (bounds.start_kind != bound_none && bounds.end_kind != bound_none)
            L = (bounds.end_point - bounds.start_point).len();
        // A box unbounded along an axis has no diagonal to measure by.
        if (!is_null_ref(region) && region.x_range().bounded() && region.y_range().bounded() &&
            region.z_range().bounded()) {
            double const diag = (region.high() - region.low()).len();
            if (L < diag)
                L = diag;
        }
        return L > 1.0 ? resabs / L : resnor;
    };
    if (fabs(delta) >= (resabs > resnor ? resabs : resnor) || fabs(delta) >= tolerance()) {
        double const t = ((pl.root_point - s.root_point) % n) / delta;
        curve_surf_int *r = record(nullptr, s, s.root_point + t * d, side(delta > 0.0));
        return own_cleanup || on ? cleanup_list(r, s, pl, bounds, region) : r;
    }
    if (!on && fabs((s.root_point - pl.root_point) % n) >= resabs)
        return nullptr;
    return construct_coincidence_list(region, bounds);
}
}  // namespace

curve_surf_int *int_str_sph(straight const &s, sphere const &sph, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, sph);
    unit_vector const &d = s.direction;
    vector const w = s.root_point - sph.centre;
    vector const v = w - (w % d) * d;
    position const F = sph.centre + v;
    double const e = v.len();
    double const r = fabs(sph.radius);
    bool const hollow = sph.hollow();
    curve_surf_list_owner held;
    curve_surf_int *&list = held.list;
    if (r + resabs < e)
        return nullptr;
    if (r - resabs > e) {
        double const h = sqrt(r * r - e * e);
        list = record(nullptr, s, F + h * d, side(!hollow));
        list = record(list, s, F - h * d, side(hollow));
    } else {
        list = record(nullptr, s, F, touch(hollow), touch(hollow));
        make_fuzzy(list, root(2.0 * r * (r + resabs - e)) / s.param_scale);
    }
    return trim_to_box(trim_to_range(held.release(), bounds, 0.0), region);
}

namespace {
curve_surf_int *line_cone(straight const &s, cone const &co, ellipse const &base, curve_bounds &bounds,
                          box const &region);
}  // namespace

curve_surf_int *int_str_con(straight const &s, cone const &co, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, co);
    // The base turning positively about the axis, whichever way its ratio runs it: the sides the
    // crossings come from are read along it. A base that already turns so and has no subset
    // range is such a copy in all but its parameter offset, which nothing reads: it is used as
    // it is.
    if (co.base.radius_ratio > 0.0 && !co.base.subsetted())
        return line_cone(s, co, co.base, bounds, region);
    ellipse const base(co.base.centre, co.base.normal, co.base.major_axis, fabs(co.base.radius_ratio), 0.0);
    return line_cone(s, co, base, bounds, region);
}

namespace {
curve_surf_int *line_cone(straight const &s, cone const &co, ellipse const &base, curve_bounds &bounds,
                          box const &region) {
    position const &O = base.centre;
    unit_vector const &n = base.normal;
    unit_vector const &d = s.direction;
    double const sn = co.sine_angle, cs = co.cosine_angle;
    double const a = base.major_axis.len();
    bool const hollow = co.hollow();
    vector const g0 = sn * (O - s.root_point) - (a * cs) * n;
    vector const N = d * g0;
    double const N_len = N.len();
    if (N_len >= resnor) {
        // The plane through the line and the apex (for a cylinder, along the axis) meets the
        // base ellipse where the generators that reach the line start. Its normal is
        // normalise(N), divided by the length just taken.
        unit_vector const Nh = normalise_by(N, N_len);
        // The line's own direction in the cut, square to the line; worked out before the cut so
        // that the two overlap.
        unit_vector const e = normalise(Nh * d);
        double const a_cs = a * cs;
        // The ellipse's parameters of two crossings would only order them, and the records
        // are ordered along the line below; they are needed where the line gives a tie.
        bool parallel = false;
        curve_surf_int *found = ellipse_plane_cut_unless_parallel(base, a, s.root_point, Nh, false, parallel);
        bool const sharp_unordered = !parallel;
        if (parallel) {
            // The plane is only a root and a normal to the cut: no u axis is worked out for it.
            plane cut;
            cut.root_point = s.root_point;
            cut.normal = Nh;
            curve_bounds eb(base, nullptr, nullptr);
            found = int_ell_pla(base, cut, eb, NULL_REF);
        }
        bool const pair = sharp_unordered && found && found->next && !found->fuzzy;
        position const B_in = pair ? found->point : position(0, 0, 0);
        position const B_out = pair ? found->next->point : position(0, 0, 0);
        // Each record stays in the list it came in until it is done, so that a raise frees it;
        // the records kept are then taken in the reverse order.
        curve_surf_list_owner held(found);
        curve_surf_int *&list = held.list;
        bool const plain = typeid(s) == typeid(straight);
        for (curve_surf_int **at = &list; curve_surf_int *r = *at;) {
            position X;
            if (!carry_to_line(s, co, a_cs, e, r->point, X)) {
                *at = r->next;
                delete r;
                continue;
            }
            r->point = X;
            r->param = line_param(s, plain, X);
            if (r->fuzzy) {
                position X0, X1;
                bool const ok0 = carry_to_line(s, co, a_cs, e, base.eval_position(r->low_param), X0);
                bool const ok1 = carry_to_line(s, co, a_cs, e, base.eval_position(r->high_param), X1);
                double const t0 = ok0 ? line_param(s, plain, X0) : r->param;
                double const t1 = ok1 ? line_param(s, plain, X1) : r->param;
                r->low_param = t0 < t1 ? t0 : t1;
                r->high_param = t0 < t1 ? t1 : t0;
            } else {
                r->low_param = r->high_param = r->param;
            }
            if (r->low_rel == cur_surf_in_tangent || r->low_rel == cur_surf_out_tangent)
                r->low_rel = r->high_rel = touch(hollow);
            at = &r->next;
        }
        curve_surf_int *reversed = nullptr;
        while (curve_surf_int *r = list) {
            list = r->next;
            r->next = reversed;
            reversed = r;
        }
        list = reversed;
        if (list && list->next && !list->next->next) {
            curve_surf_int *first = list, *second = list->next;
            // As they came in ellipse order the crossing going in would be second here when its
            // ellipse parameter is the smaller (or equal); a tie along the line keeps that order.
            bool swap = first->param > second->param;
            if (pair && !swap && !(first->param < second->param))
                swap = (first->low_rel == cur_surf_inside) != (base.param(B_in) <= base.param(B_out));
            if (swap) {
                second->next = first;
                first->next = nullptr;
                list = second;
            }
        }
        return trim_to_box(trim_to_range(held.release(), bounds, 0.0), region);
    }
    if (co.cylinder()) {
        // Along the axis: on the wall or nowhere.
        if (bounds.start_kind == bound_on || bounds.end_kind == bound_on || co.test_point(s.root_point))
            return construct_coincidence_list(region, bounds);
        return nullptr;
    }
    // Through the apex. An elliptical cone is mapped onto the circular one of the same half
    // angle before the line's angle to the axis is measured.
    vector u = d;
    if (!co.circular()) {
        unit_vector const m = normalise(n * base.major_axis);
        double const um = u % m;
        u = u - um * m + (um / base.radius_ratio) * m;
    }
    double const alpha = atan2(fabs(sn), fabs(cs));
    double const beta = atan2((u * n).len(), fabs(u % n));
    curve_surf_rel low, high;
    if (alpha - resnor > beta) {
        bool const in_first = (co.positive() != 0) == ((u % n) > 0.0);
        low = side(in_first);
        high = side(!in_first);
    } else if (beta <= alpha + resnor) {
        return construct_coincidence_list(region, bounds);
    } else {
        low = high = side(hollow);
    }
    position const A = O - (a * cs / sn) * n;
    curve_surf_int *list = record(nullptr, s, A, low, high);
    return trim_to_box(trim_to_range(list, bounds, 0.0), region);
}
}  // namespace

curve_surf_int *int_str_tor(straight const &s, torus const &tor, curve_bounds &bounds, box const &region) {
    fill_in_rels(bounds, region, tor);
    unit_vector const &d = s.direction, &n = tor.normal;
    position const &O = tor.centre, &P0 = s.root_point;
    double const R = tor.major_radius, r = fabs(tor.minor_radius);
    bool const hollow = tor.hollow();
    double const dn = d % n;
    double const cross = (d * n).len();
    curve_surf_list_owner held;
    curve_surf_int *&list = held.list;
    if (fabs(dn) >= resnor && cross >= resnor) {
        double const E = tor.lemon() ? r : r + R;
        vector const ext(E, E, E);
        double const m0 = P0 % static_cast<vector const &>(d);
        double lo, hi;
        if (is_null_ref(region)) {
            // The torus's box projected on the line as the box and interval arithmetic projects
            // it, step for step (each range scaled, ends swapped for a negative factor, summed).
            position const bl = O - ext, bh = O + ext;
            auto scaled = [](double a, double b, double u, double &s, double &e) {
                double const s0 = a < b ? a : b, e0 = a < b ? b : a;
                s = u >= 0.0 ? s0 * u : e0 * u;
                e = u >= 0.0 ? e0 * u : s0 * u;
            };
            double xs, xe, ys, ye, zs, ze;
            scaled(bl.x(), bh.x(), d.x(), xs, xe);
            scaled(bl.y(), bh.y(), d.y(), ys, ye);
            scaled(bl.z(), bh.z(), d.z(), zs, ze);
            lo = ((xs + ys) + zs) - m0;
            hi = ((xe + ye) + ze) - m0;
        } else {
            box const tb = box(O - ext, O + ext) & region;
            interval span = tb % d;
            span -= m0;
            lo = span.start_pt();
            hi = span.end_pt();
        }
        if (bounds.start_kind != bound_none) {
            double const b = (bounds.start_point % static_cast<vector const &>(d)) - m0;
            if (lo < b)
                lo = b;
        }
        if (bounds.end_kind != bound_none) {
            double const b = (bounds.end_point % static_cast<vector const &>(d)) - m0;
            if (hi > b)
                hi = b;
        }
        // Bounds beyond the torus's box: nothing there, and a backward range would give the
        // records in decreasing order.
        if (!(hi > lo))
            return nullptr;
        lo -= 1000.0 * resabs;
        hi += 1000.0 * resabs;
        double const mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
        auto stacked = [&](double p, double di) {
            small_poly c;
            c.deg = 1;
            c.c[0] = p + mid * di;
            c.c[1] = half * di;
            c.trim();
            return c;
        };
        bool made = false;
        list = int_poly_tor_stacked(stacked(P0.x(), d.x()), stacked(P0.y(), d.y()), stacked(P0.z(), d.z()),
                                    small_poly(1.0), -1.0, 1.0, tor, resabs, made);
        if (!made) {
            auto comp = [&](double p, double di) {
                double const c[2] = {p + mid * di, half * di};
                return polynomial(2, c);
            };
            rat_poly_vec const X(poly_vec(comp(P0.x(), d.x()), comp(P0.y(), d.y()), comp(P0.z(), d.z())));
            list = int_poly_tor(X, -1.0, 1.0, tor, resabs);
        }
        if (intcusf_module().level >= 35)
            debug_curve_surf_list("\tpoly intersection list:", list);
        for (curve_surf_int *c = list; c; c = c->next)
            c->param = c->low_param = c->high_param = s.param(c->point);
        list = set_int_list_fuzz(held.release(), s, tor);
        list = fix_torus_apex(held.release(), s, tor, region);
    } else if (fabs(dn) >= resnor) {
        // Parallel to the axis.
        vector const w = P0 - O;
        vector const v = w - (w % n) * n;
        double const rho = v.len();
        double const e = fabs(rho - R);
        if (r + resabs <= e)
            return nullptr;
        position const F = O + v;
        if (e <= r - resabs) {
            double const h = sqrt(r * r - e * e);
            list = record(nullptr, s, F + h * d, side(!hollow));
            list = record(list, s, F - h * d, side(hollow));
        } else if (rho >= resabs) {
            list = record(nullptr, s, F, touch(hollow), touch(hollow));
            make_fuzzy(list, sqrt(2.0 * r * resabs));
        } else {
            double const p = tor.apex_dist();
            list = record(nullptr, s, O + p * d, side(!hollow));
            list = record(list, s, O - p * d, side(hollow));
        }
    } else {
        // Parallel to the mid-plane: the plane of the line cuts the tube in circles about the
        // axis.
        vector const w = P0 - O;
        double const z = w % n;
        vector q = w - z * n;
        q = q - (q % d) * d;
        double const D = q.len();
        position const Q = O + z * n + q;
        double const az = fabs(z);
        if (r + resabs <= az)
            return nullptr;
        auto at = [&](double t) { return Q + t * d; };
        if (az <= r - resabs) {
            double const g = sqrt(r * r - z * z);
            double const ri = R - g, ro = R + g;
            double const m = resabs * r / g;
            if (D >= ro + m)
                return nullptr;
            if (D <= ro - m) {
                double const u = sqrt(ro * ro - D * D);
                list = record(nullptr, s, at(u), side(!hollow));
                if (D <= ri - m) {
                    double const b = sqrt(ri * ri - D * D);
                    list = record(list, s, at(b), side(hollow));
                    list = record(list, s, at(-b), side(!hollow));
                } else if (D < ri + m) {
                    if (ri > resabs) {
                        list = record(list, s, Q, touch(!hollow), touch(!hollow));
                        make_fuzzy(list, root(2.0 * ri * (m - (D - ri))));
                    } else {
                        list = record(list, s, Q, side(!hollow), side(!hollow));
                    }
                }
                list = record(list, s, at(-u), side(hollow));
            } else if (ro > resabs) {
                list = record(nullptr, s, Q, touch(hollow), touch(hollow));
                make_fuzzy(list, root(2.0 * ro * (m - (D - ro))));
            } else {
                list = record(nullptr, s, Q, side(hollow), side(hollow));
            }
        } else {
            // Along the top or the bottom of the tube.
            double const g = root(2.0 * r * (r + resabs - az));
            if (D >= R + g)
                return nullptr;
            if (D <= R - g && D < R) {
                double const h = sqrt(R * R - D * D);
                double const wd = sqrt(2.0 * r * resabs) * R / h;
                list = record(nullptr, s, at(h), touch(hollow), touch(hollow));
                make_fuzzy(list, wd);
                list = record(list, s, at(-h), touch(hollow), touch(hollow));
                make_fuzzy(list, wd);
            } else {
                list = record(nullptr, s, Q, touch(hollow), touch(hollow));
                make_fuzzy(list, root(2.0 * R * (R - D + g)));
            }
        }
    }
    return trim_to_box(trim_to_range(held.release(), bounds, 0.0), region);
}
