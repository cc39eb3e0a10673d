// Extra start points of the surface-surface intersector, one region at a time: a start in
// the region's boxes relaxed onto both surfaces, the probe that tells coincident regions, the
// search for tangency points where the region asks for it, and the new help point.

#include <math.h>

#include <memory>

#include "intersct/kernint/march/ssi.h"
#include "intersct/kernint/march/ssi_help_points.h"
#include "intersct/kernint/march/ssi_region.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/fn2_relax.h"
#include "kernel/numeric/two_param/help_point.h"
#include "kernel/numeric/two_param/terminator.h"

namespace {

// Squared distance of p from the box (0 along an axis within its extent).
double squared_distance(position const &p, box const &b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) {
        interval const r = i == 0 ? b.x_range() : i == 1 ? b.y_range() : b.z_range();
        double const c = i == 0 ? p.x() : i == 1 ? p.y() : p.z();
        if (r.bounded_below() && c < r.start_pt())
            d += (r.start_pt() - c) * (r.start_pt() - c);
        else if (r.bounded_above() && c > r.end_pt())
            d += (c - r.end_pt()) * (c - r.end_pt());
    }
    return d;
}

bool points_apart(SVEC &a, SVEC &b, double eps) { return (a.P() - b.P()).len() > eps; }

// p moved by whole periods of the surface to lie in the box, or nearer it: the same point.
par_pos periods_towards(surface const *sf, par_box const &bx, par_pos p) {
    if (!sf)
        return p;
    auto shift = [](double x, double T, interval const &r) {
        if (!(T > 0) || !r.finite() || (x >= r.start_pt() && x <= r.end_pt()))
            return x;
        double const y = x + T * floor((r.mid_pt() - x) / T + 0.5);
        auto off = [&r](double z) {
            return z < r.start_pt() ? r.start_pt() - z : z > r.end_pt() ? z - r.end_pt() : 0.0;
        };
        return off(y) < off(x) ? y : x;
    };
    if (sf->periodic_u())
        p.u = shift(p.u, sf->param_period_u(), bx.u_range());
    if (sf->periodic_v())
        p.v = shift(p.v, sf->param_period_v(), bx.v_range());
    return p;
}

}  // namespace

void ssi_start_in_box(SVEC &sv, box const &bx, par_box const &pb) {
    interval const ur = pb.u_range(), vr = pb.v_range();
    double const ua = ur.start_pt() + 0.1 * ur.length(), ub = ur.end_pt() - 0.1 * ur.length();
    double const va = vr.start_pt() + 0.1 * vr.length(), vb = vr.end_pt() - 0.1 * vr.length();
    double const um = 0.5 * (ua + ub), vm = 0.5 * (va + vb);
    par_pos const tries[9] = {{um, vm}, {ua, va}, {ub, vb}, {ua, vb}, {ub, va}, {um, va}, {um, vb}, {ua, vm}, {ub, vm}};
    double best = d3_large_value;
    int best_i = 0;
    for (int i = 0; i < 9; ++i) {
        sv.overwrite(tries[i], 99, 99);
        double const d = squared_distance(sv.P(), bx);
        if (d < 1e-12)
            return;
        if (d < best) {
            best = d;
            best_i = i;
        }
    }
    sv.overwrite(tries[best_i], 99, 99);
    position const mid = bx.mid();
    sv.relax(mid, 0);
    if (!sv.unset())
        sv.overwrite(par_box_nearpoint(pb, sv.uv()), 99, 99);
}

void svec_step_off_boundary(SVEC &sv, int index, double dist) {
    BOUNDED_SURFACE *bs = sv.bsf();
    BOUNDARY *b = bs ? bs->boundary(index) : nullptr;
    if (!b)
        return;
    vector Pr, Ps;
    b->natural_derivs(sv, Pr, Ps);
    double L = Ps.len();
    if (!(L > resnor))
        L = 1.0;
    double ds = 1.5 * dist / L;
    if (!b->sf_on_left())
        ds = -ds;
    par_pos rs = b->uv_to_rs(sv.uv());
    rs.v += ds;
    sv.overwrite(b->rs_to_uv(rs), 99, 99);
}

int ssi_region_coincident(SSI_REGION &R, SSI_FVAL &value) {
    SSI *s = value.ssi();
    std::unique_ptr<FVAL_2V> own(value.copy());
    SSI_FVAL &v = static_cast<SSI_FVAL &>(*own);
    double const eps = s->epsilon();
    BOUNDED_SURFACE *B = s->base_bsf(), *O = s->other_bsf();
    bool found = false;
    int clamps = 0;
    for (int step = 0; step < 25; ++step) {
        SVEC &b = v.base(), &o = v.other();
        // Each point off the boundaries it lies on, back onto the other surface.
        bool next_step = false;
        for (int k = 0; k < 2 && !next_step; ++k) {
            BOUNDED_SURFACE *S = k == 0 ? B : O;
            SVEC &mine = k == 0 ? b : o;
            SVEC &theirs = k == 0 ? o : b;
            int i1 = -1, i2 = -1;
            BSF_enclosure const e = S->on_boundary(mine, i1, i2, eps);
            if (e == BSF_OUTSIDE)
                return found ? 1 : 0;
            if (e != BSF_ON_BOUNDARY)
                continue;
            for (int i : {i1, i2})
                if (i >= 0)
                    svec_step_off_boundary(mine, i, eps);
            if (!S->internal(mine, eps)) {
                next_step = true;
                continue;
            }
            theirs.relax(mine.P(), 0);
            if (k == 1) {
                b.relax(o.P(), 0);
                o.relax(b.P(), 0);
                if (!B->internal(b, eps) || !O->internal(o, eps))
                    next_step = true;
            }
        }
        if (next_step)
            continue;
        if (points_apart(b, o, eps))
            return -1;
        if (!s->evaluate(v))
            return 0;
        found = true;
        par_vec n;
        if (v.flat()) {
            if (v.degenerate())
                return 1;
            par_dir const f = v.forward_tangent(), k = v.backward_tangent();
            par_vec d = f.u * k.u + f.v * k.v > 0 ? par_vec(f.u + k.u, f.v + k.v) : par_vec(f.u - k.u, f.v - k.v);
            n = par_vec(-d.v, d.u);
        } else {
            n = par_vec(v.fu(), v.fv());
        }
        double const a = n.u * (v.fuu() * n.u + v.fuv() * n.v) + n.v * (v.fuv() * n.u + v.fvv() * n.v);
        double const bq = v.fu() * n.u + v.fv() * n.v;
        // The step to where the quadratic model of f reaches -sgn eps (the nearer root, or with
        // far the other one); false without one.
        auto step_to = [&](double sgn, par_pos &to, bool far = false) {
            double const c = 2 * (v.value() + sgn * eps);
            double disc = bq * bq - a * c;
            if (disc < -resnor)
                return false;
            if (disc < 0)
                disc = 0;
            double const q = bq >= 0 ? sqrt(disc) : -sqrt(disc);
            if (bq + q == 0 || (far && a == 0))
                return false;
            double const t = far ? -(bq + q) / a : -c / (bq + q);
            to = periods_towards(B->sf(), R.base_box(), b.uv() + s->map_norm_to_surf(par_vec(t * n.u, t * n.v)));
            return true;
        };
        double const sgn = a > 0 ? -1.5 : 1.5;
        par_pos const old = b.uv();
        par_pos nu;
        if (!step_to(sgn, nu))
            break;
        // Either side of the zero set shows the surfaces apart: where the curve runs along
        // the region's edge the step out of the box is taken to the other side instead, or
        // the clamp would put the point back on the curve and the region would pass for
        // coincident.
        par_pos across;
        if (!(R.base_box() >> nu) && step_to(-sgn, across) && R.base_box() >> across)
            nu = across;
        // Where the surfaces only touch (an isolated point on the region's edge or corner) there
        // is no other side: the same level the other way along n.
        if (!(R.base_box() >> nu) && step_to(sgn, across, true) && R.base_box() >> across)
            nu = across;
        if (!(R.base_box() >> nu)) {
            if (clamps >= 2)
                break;
            nu = par_box_nearpoint(R.base_box(), nu);
            ++clamps;
        } else {
            clamps = 0;
        }
        if ((nu - periods_towards(B->sf(), R.base_box(), old)).len() < resnor)
            break;
        b.overwrite(nu, 99, 99);
        o.relax(b.P(), 0);
    }
    return found ? 1 : 0;
}

namespace {

// The tracer starts from a point found in these regions.
void started_in(REGION *a, REGION *b) {
    for (REGION *r : {a, b})
        if (r)
            static_cast<SSI_REGION *>(r)->set_fruitless(0);
}

}  // namespace

int SSI::extra_help_points() {
    for (REGION *reg = regions(); reg; reg = reg->next()) {
        if (reg->visited())
            continue;
        reg->tick();
        SSI_REGION &R = *static_cast<SSI_REGION *>(reg);
        R.set_fruitless(1);
        SSI_FVAL &v = ssi_fval();
        SVEC &b = v.base(), &o = v.other();
        ssi_start_in_box(b, R.model_box(), R.base_box());
        ssi_start_in_box(o, R.model_box(), R.other_box());

        FVAL_2V *z = &v;
        if (sf0().parametric() && sf1().parametric()) {
            position const mid = b.P() + (o.P() - b.P()) * 0.5;
            if (!v.relax(mid)) {
                o.relax(b.P(), 0);
                position const here = v.P();
                if (!v.relax(here))
                    continue;
            }
        } else {
            if (!o.relax(b.P(), 0) || !evaluate(v)) {
                if (!b.relax(R.model_box().mid(), 0) || !(R.base_box() >> b.uv()) || !o.relax(b.P(), 0) ||
                    !evaluate(v))
                    continue;
            }
            par_box nb = R.pbox();
            if (safe_range() >> v.uv())
                nb = nb & safe_range();
            FVAL_2V &np = nearpoint(v, nb);
            if (is_null_ref(np) || relax_termination() == FN2_RELAX_BLOCKED)
                continue;
            z = &np;
        }
        SSI_FVAL &w = static_cast<SSI_FVAL &>(*z);
        w.move_to_base_range();
        REGION *cur = reg;
        if (!R.in_region(w)) {
            set_current_region(w);
            cur = current_region();
            if (cur) {
                if (cur->visited())
                    continue;
                cur->tick();
                static_cast<SSI_REGION *>(cur)->set_fruitless(1);
            }
        }
        // A point on the edge it shares with a region the tracer has been through adds nothing
        // (a region this search gave up on has not been traced through: a contact on its edge
        // would be lost).
        bool seen = false;
        for (REGION *o = regions(); o && !seen; o = o->next())
            seen = o != reg && o != cur && o->visited() && !static_cast<SSI_REGION *>(o)->fruitless() &&
                   o->in_region(w);
        if (seen)
            continue;
        if (coincident_region_count >= 0 && cur) {
            int const c = ssi_region_coincident(*static_cast<SSI_REGION *>(cur), w);
            if (c == 1) {
                ++coincident_region_count;
                continue;
            }
            if (c == 0)
                continue;
            coincident_region_count = -1;
        }
        if ((w.flat() && w.degenerate()) || !internal(w, null))
            continue;
        bool known = false;
        for (HELP_POINT *h = isolated_points(); h && !known; h = h->next())
            known = h->fval()->flat() && !h->fval()->incomplete() ? help_point_and_terminator_equal(w, *h->fval())
                                                                    : help_points_equal(w, *h->fval());
        if (known)
            continue;
        // From here on the intersector's own value.
        SSI_FVAL &c = ssi_fval();
        if (&c != &w)
            static_cast<FVAL_2V &>(c) = w;
        if (cur && cur->seek_terminators()) {
            std::unique_ptr<FVAL_2V> keep(c.copy());
            par_box nb = cur->pbox();
            par_pos const at = c.uv();
            if (!(nb >> at))
                nb |= par_box(interval(at.u - 0.005, at.u + 0.005), interval(at.v - 0.005, at.v + 0.005));
            nb = nb & par_box(interval(0, 1), interval(0, 1));
            FVAL_2V &ax = axispoint(c, c.tangent(), nb);
            if (is_null_ref(ax) || !ax.zero()) {
                static_cast<FVAL_2V &>(c) = *keep;
            } else {
                set_fast_relaxation();
                FVAL_2V &tp = turning_point(ax, nb);
                set_robust_relaxation();
                if (is_null_ref(tp) || !tp.zero())
                    continue;
                SSI_FVAL &t = static_cast<SSI_FVAL &>(tp);
                par_vec const st = map_norm_to_surf(t.minimum_flat_extent_step());
                double const tol = (t.base().Pu() * st.u + t.base().Pv() * st.v).len();
                if (internal(t, tol)) {
                    if (t.conic_closed()) {
                        add_isolated_point(t, null);
                    } else {
                        int made = 0;
                        add_terminator(t, null, made, 0, nullptr);
                        if (made) {
                            started_in(reg, cur);
                            return 1;
                        }
                    }
                }
                continue;
            }
        }
        if (BOUNDARY *bd = c.base().boundary(); bd && bd->degenerate()) {
            double const len = bd->u_boundary() ? base_bsf()->range().u_range().length()
                                                : base_bsf()->range().v_range().length();
            double bound = 0.0005 * len;
            if (static_cast<DEGENERATE_BOUNDARY *>(bd)->svec_type() == 4)
                bound *= 100;
            if (fabs(bd->distance(c.base().uv())) < bound)
                continue;
        }
        if (c.base().regular() && c.other().regular() && add_help_point(c, null)) {
            started_in(reg, cur);
            return 1;
        }
    }
    return 0;
}
