/*
 * Keeps the sub-faces in one file-wide list and computes their bounds in the view. Limits are
 * merged from the sub-edges around each loop, so those must have theirs set first; some surfaces
 * then widen the depth, because their inside can reach beyond the boundary. The containment tests
 * work in the surface's parameter plane and allow for periodic directions.
 */
#include <math.h>

#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/torus.h"

namespace {

constinit phl_record_list<SFACE> sfaces;

constexpr int sphere_type = 3;
constexpr int torus_type = 4;
constexpr int spline_type = 10;

surface const *surface_of(SFACE const *f) { return f->hface ? f->hface->surface : nullptr; }

// value moved by whole periods into [low, high] when it can be.
double into_range(double value, interval const &range, double period) {
    if (!(period > 0.0) || !std::isfinite(value))
        return value;
    // Down first, then up. For the range 1 to 2 and period 4, 9.5 becomes 1.5, but 7 goes to -1
    // and then to 3, still outside, so callers must test the result again.
    if (value > range.end_pt())
        value -= period * ceil((value - range.end_pt()) / period);
    if (value < range.start_pt())
        value += period * ceil((range.start_pt() - value) / period);
    return value;
}

}  // namespace

SFACE::SFACE(HFACE *h, SLOOP *l)
    : next(nullptr), hface(h), next_of_hface(nullptr), sloop(l), sense(0), uv_box(), xy_box(), z_int() {
    if (h) {
        // The new sub-face goes to the front of its hface's chain.
        next_of_hface = h->sfaces;
        h->sfaces = this;
    }
    if (l)
        l->sface = this;
    sfaces.append(this);
}

void SFACE::set_view_limits() {
    if (sloop == nullptr)
        return;
    bool first = true;
    for (SLOOP const *l = sloop; l; l = l->next_of_sface) {
        COSEDGE const *start = l->cosedge;
        COSEDGE const *c = start;
        while (c) {
            SEDGE const *s = c->sedge;
            if (s && !s->z_int.empty()) {
                // The first usable sub-edge replaces the old limits instead of widening them, so a
                // repeated call does not accumulate. If none is usable, the limits stay as they
                // were.
                if (first) {
                    xy_box = s->xy_box;
                    z_int = s->z_int;
                    first = false;
                } else {
                    xy_box |= s->xy_box;
                    z_int |= s->z_int;
                }
            }
            c = c->next_in_loop;
            if (c == start)
                break;
        }
    }
    surface const *sf = surface_of(this);
    if (sf == nullptr || first)
        return;
    int const type = sf->type();
    // A range spanning the whole v period, within resabs, has no boundary to show how far the
    // surface bulges. The depth is therefore extended by the radius on the side given by sense: 3
    // to 5 becomes 3 to 7 for sr 2, and 1 to 5 for sr -2.
    if ((type == sphere_type || type == torus_type) && sf->periodic_v() &&
        sf->param_period_v() - resabs < uv_box.v_range().length()) {
        double const r = type == sphere_type ? static_cast<sphere const *>(sf)->radius
                                             : static_cast<torus const *>(sf)->minor_radius;
        double const sr = sense * r;
        z_int |= interval(sr > 0 ? z_int.end_pt() + sr : z_int.start_pt() + sr);
    } else if (type == spline_type) {
        // A spline can bulge anywhere between its edges, so 13 by 13 points, borders included, are
        // sampled. Only the depth is widened; xy_box keeps the limits of the edges.
        par_pos const low = uv_box.low();
        double const du = uv_box.u_range().length() / 12, dv = uv_box.v_range().length() / 12;
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) {
                position const p = position_in_view_space(sf->eval_position(par_pos(low.u + i * du, low.v + j * dv)));
                z_int |= interval(p.z());
            }
    }
}

int SFACE::contains_the_par_pos(par_pos &uv) const {
    if (uv_box >> uv)
        return 1;
    surface const *sf = surface_of(this);
    if (sf == nullptr)
        return 0;
    // Works on a copy, so that uv changes only when the answer is 1.
    par_pos moved = uv;
    if (sf->periodic_u())
        moved.u = into_range(moved.u, uv_box.u_range(), sf->param_period_u());
    if (sf->periodic_v())
        moved.v = into_range(moved.v, uv_box.v_range(), sf->param_period_v());
    if (uv_box >> moved) {
        uv = moved;
        return 1;
    }
    return 0;
}

int SFACE::contains_the_par_box(par_box const &b) const {
    if (uv_box >> b)
        return 1;
    surface const *sf = surface_of(this);
    if (sf == nullptr)
        return 0;
    // A face spanning a full u period covers every u, so only the v ranges need comparing. The
    // added resabs lets a range that falls short by rounding count as full.
    if (sf->periodic_u() && sf->param_period_u() < uv_box.u_range().length() + resabs &&
        (uv_box.v_range() >> b.v_range()))
        return 1;
    if (sf->periodic_v() && sf->param_period_v() < uv_box.v_range().length() + resabs &&
        (uv_box.u_range() >> b.u_range()))
        return 1;
    return 0;
}

SFACE *first_sface_of_list() { return sfaces.first; }
SFACE *last_sface_of_list() { return sfaces.last; }

void delete_list_of_sfaces() { sfaces.clear(); }
